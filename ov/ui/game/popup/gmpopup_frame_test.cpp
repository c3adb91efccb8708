// The pop-up panels on the frame system over the recording graphics back
// end and the coded-text double, with the shell's frame queues; the
// panels' neighbours (clients, tables, the UI controls' looks, the doll, the
// skill image, sound and web links) are doubles in this file that record
// what they are asked. Times and texts expected are the panels' rules as
// gen_popups.py states them (4 s for 10 characters, 21 s, 7 s, ...).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/event/event.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/gr/gr.h"
#include "ov/account/acctcli.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charstat.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/popup/gmpopupint.h"
#include "ov/ui/game/popup/testing/popup_doubles.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/ui/uiplace.h"

using namespace popup_doubles;

namespace {

// Watches the broadcasts the panels send.
int Watcher(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_HINT_SHOWN_MSG)
    S().shownHints.push_back(*static_cast<const uint32_t*>(data));
  if (hdr->msgId == GM_PROMO_ROOT_DIALOG_MSG)
    S().rootDialog.push_back(*static_cast<const uint32_t*>(data));
  return FrameCallNextProc(hdr, data, result);
}

// A coded text of exactly n units: the double decodes one character each.
std::wstring Coded(unsigned n) {
  for (unsigned k = 0; k < n + 8; ++k) {
    std::wstring lit(k, L'a');
    std::wstring c = TextEncodeF(700, TEXT_PARAM_STR1, lit.c_str(), 0);
    if (c.size() == n)
      return c;
  }
  ADD_FAILURE() << "no coded text of " << n << " units";
  return TextEncode(700);
}

float TimerInterval(FrameId frame, uint32_t id) {
  Frame* f = IFrame::Get(frame);
  for (IFrame::TimerNode* t = f->timers.Head(); t; t = f->timers.Next(t))
    if (t->id == id)
      return t->interval;
  return -1;
}

class PopupTest : public testing::Test {
 protected:
  void SetUp() override {
    S()    = State();
    m_root = gmframes::Start(&m_prop);
    FrameId w = FrameCreate(m_root, 0, 99, Watcher, 0, nullptr);
    FrameRegisterMessage(w, GM_HINT_SHOWN_MSG);
    FrameRegisterMessage(w, GM_PROMO_ROOT_DIALOG_MSG);
  }
  void TearDown() override { gmframes::Stop(m_prop); }

  FrameId Queue(int32_t code, uint32_t priority = 0) {
    static uint32_t s_priority[128];
    s_priority[code & 127] = priority;
    FrameId q = FrameCreate(m_root, 0, code, UiFrameQueueProc, (uintptr_t)&s_priority[code & 127], nullptr);
    FrameSetRectOrigin(q, FramePoint{100, 100}, FramePoint{800, 300});
    return q;
  }
  static FrameId Enqueue(FrameId queue, int32_t code, FrameProc proc, const void* param) {
    UiPlacementItemCreate item = {0, code, proc, (uintptr_t)param};
    FrameId               made = 0;
    FrameSendMessage(queue, UI_QUEUE_MSG_ENQUEUE, &item, &made);
    return made;
  }
  static void Decode() {
    for (int i = 0; i < 3; ++i) {
      FrameLayoutPass();
      IFrame::ContentStep(0.0f);
      TextDouble::CompleteAll();
    }
    FrameLayoutPass();
  }
  static void Fire(FrameId frame, uint32_t id, float elapsed = 1) {
    FrameTimerMsg t = {id, elapsed};
    IFrame::Send(IFrame::Get(frame), FRAME_MSG_TIMER, &t, nullptr);
  }
  static void Click(FrameId frame, bool twice) {
    FrameMouseMsg m = {0, twice ? 1u : 0u, 5, 5, 1, 1, 0};
    IFrame::Send(IFrame::Get(frame), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  }
  static float FadeTarget(FrameId frame) { return IFrame::Get(frame)->content.fadeTarget; }
  static float FadeDuration(FrameId frame) { return IFrame::Get(frame)->content.fadeDuration; }
  static uint32_t FadeFlags(FrameId frame) { return IFrame::Get(frame)->content.fadeFlags; }
  static std::wstring CodedOf(FrameId text) {
    CArray<wchar_t> coded;
    FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }

  PropContext* m_prop = nullptr;
  FrameId      m_root = 0;
};

// ---- notice blurb ----
class BlurbTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    m_queue = Queue(94);
  }
  // The panel as the game view makes it.
  FrameId Panel() {
    const FrameId panel = Enqueue(m_queue, 0, GmBlurbProc, nullptr);
    EXPECT_TRUE(panel);
    return panel;
  }
  static void Notice(const std::wstring& text, uint32_t flags) {
    CharCliMessageMsg m = {text.c_str(), flags};
    FrameBroadcastMessage(GM_UI_MSG_NOTICE_ADDED, &m, nullptr);
  }
  static void Clear() { FrameBroadcastMessage(GM_UI_MSG_NOTICES_CLEARED, nullptr, nullptr); }
  // The lines in order: 'H' heading, 'b' with its bullet shown, '-' without.
  static std::string Shape(FrameId panel) {
    std::string s;
    FrameId     list = FrameGetChild(panel, 0);
    for (FrameId l = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); l; l = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, l)) {
      FrameId bullet = FrameGetChild(l, 1);
      s += !bullet ? 'H' : FrameIsShown(bullet) ? 'b' : '-';
    }
    return s;
  }
  FrameId m_queue = 0;
};

TEST_F(BlurbTest, NoticesPopUpInTurnWithBullets) {
  const FrameId panel = Panel();
  // Nothing to show: out of the queue, transparent.
  EXPECT_EQ(UiFrameQueueGetActive(), 0u);
  EXPECT_EQ(FrameGetOpacity(panel), 0.0f);
  const std::wstring one = TextEncode(710), two = TextEncode(711);
  Notice(one, 0);
  // Asked to be shown: fades in with the notice sound, 21 s.
  EXPECT_EQ(UiFrameQueueGetActive(), panel);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"bullet 0", "sound 144773 2d"}));
  EXPECT_EQ(FadeTarget(panel), 1.0f);
  EXPECT_EQ(FadeDuration(panel), 1.0f);
  EXPECT_EQ(TimerInterval(panel, 0), 21.0f);
  EXPECT_EQ(Shape(panel), "-");
  // A second notice while shown: both lines bulleted, no sound, 21 s anew.
  S().calls.clear();
  Fire(panel, 99);  // other timers are ignored
  Notice(two, 0);
  EXPECT_EQ(Count("sound"), 0u);
  EXPECT_EQ(Shape(panel), "bb");
  EXPECT_EQ(TimerInterval(panel, 0), 21.0f);
  // The line keeps a copy of its text.
  FrameId list = FrameGetChild(panel, 0);
  FrameId last = FrameGetRelative(list, FRAME_REL_CHILD_LAST, 0);
  EXPECT_EQ(CodedOf(FrameGetChild(last, 0)), two);
  // Display time over: fades out over 1 s, leaves the queue; then hidden.
  Fire(panel, 0);
  EXPECT_EQ(FadeTarget(panel), 0.0f);
  EXPECT_EQ(TimerInterval(panel, 1), 1.0f);
  EXPECT_EQ(TimerInterval(panel, 0), -1.0f);
  EXPECT_EQ(UiFrameQueueGetActive(), 0u);
  EXPECT_TRUE(FrameIsShown(panel));
  Fire(panel, 1);
  EXPECT_FALSE(FrameIsShown(panel));
  // Lines stay until a clear; the next notice shows it again without the
  // sound (the list was not empty).
  S().calls.clear();
  Notice(one, 0);
  EXPECT_EQ(UiFrameQueueGetActive(), panel);
  EXPECT_EQ(Shape(panel), "bbb");
}

TEST_F(BlurbTest, HeadingsReplaceAndClear) {
  const FrameId panel = Panel();
  Notice(TextEncode(710), GM_NOTICE_HEADING);
  EXPECT_EQ(Shape(panel), "H");
  FrameId text = FrameGetChild(FrameGetRelative(FrameGetChild(panel, 0), FRAME_REL_CHILD_FIRST, 0), 0);
  EXPECT_EQ(IFrame::Get(text)->textStyle, 8u);
  Notice(TextEncode(711), 0);
  Notice(TextEncode(712), 0);
  EXPECT_EQ(Shape(panel), "Hbb");
  // Replace: one line left.
  Notice(TextEncode(713), GM_NOTICE_REPLACE);
  EXPECT_EQ(Shape(panel), "-");
  // A clear fades the panel out at once and leaves the queue; the lines go
  // with the next notice, which plays the sound again.
  S().calls.clear();
  Clear();
  EXPECT_EQ(FadeTarget(panel), 0.0f);
  EXPECT_EQ(TimerInterval(panel, 1), 1.0f);
  EXPECT_EQ(UiFrameQueueGetActive(), 0u);
  EXPECT_EQ(Shape(panel), "-");
  Notice(TextEncode(714), 0);
  Notice(TextEncode(715), 0);
  EXPECT_EQ(Shape(panel), "bb");
  EXPECT_EQ(Count("sound 144773"), 1u);
  EXPECT_EQ(UiFrameQueueGetActive(), panel);
}

TEST_F(BlurbTest, ExistingNoticesBoundAndRefusedTexts) {
  // Created after notices arrived: their lines, enqueued (not dismissed).
  S().notices = {{TextEncode(710), 0}, {TextEncode(711), GM_NOTICE_HEADING}};
  const FrameId panel = Panel();
  EXPECT_EQ(Shape(panel), "bH");
  EXPECT_EQ(UiFrameQueueGetActive(), panel);
  // The newest 50 lines are kept.
  for (int i = 0; i < 60; ++i)
    Notice(TextEncode(720 + i), 0);
  const std::string shape = Shape(panel);
  EXPECT_EQ(shape, std::string(50, 'b'));
  FrameId first = FrameGetRelative(FrameGetChild(panel, 0), FRAME_REL_CHILD_FIRST, 0);
  EXPECT_EQ(CodedOf(FrameGetChild(first, 0)), std::wstring(TextEncode(730)));
  // A text that is not sound coded text, or empty, adds no line.
  const std::wstring bad = L"\x0001\x0002";
  Notice(bad, 0);
  Notice(L"", 0);
  CharCliMessageMsg none = {nullptr, 0};
  FrameBroadcastMessage(GM_UI_MSG_NOTICE_ADDED, &none, nullptr);
  EXPECT_EQ(Shape(panel).size(), 50u);
}

TEST_F(BlurbTest, RefusedNoticesDoNotShowAnEmptyPanel) {
  S().notices = {{L"\x0001", 0}};
  const FrameId panel = Panel();
  EXPECT_EQ(UiFrameQueueGetActive(), 0u);
  Notice(L"\x0001\x0002", 0);
  EXPECT_EQ(UiFrameQueueGetActive(), 0u);
  EXPECT_EQ(Shape(panel), "");
  EXPECT_EQ(Count("sound"), 0u);
}

TEST_F(BlurbTest, DoubleClickOrCloseDismisses) {
  const FrameId panel = Panel();
  Notice(TextEncode(710), 0);
  Click(panel, false);
  EXPECT_EQ(UiFrameQueueGetActive(), panel);
  Click(panel, true);
  EXPECT_EQ(UiFrameQueueGetActive(), 0u);
  EXPECT_EQ(FrameGetOpacity(panel), 0.0f);
  EXPECT_FALSE(FrameIsShown(panel));
  EXPECT_EQ(TimerInterval(panel, 0), -1.0f);
  // Shown again by a notice; a close request is vetoed and hides it.
  Notice(TextEncode(711), 0);
  uint32_t veto = 0;
  IFrame::Send(IFrame::Get(panel), FRAME_MSG_QUERY_CLOSE, nullptr, &veto);
  EXPECT_EQ(veto, 1u);
  EXPECT_TRUE(FrameIsValid(panel));
  EXPECT_EQ(UiFrameQueueGetActive(), 0u);
  EXPECT_EQ(Shape(panel), "bb");
}

TEST_F(BlurbTest, NeverWiderThan500) {
  const FrameId panel = Panel();
  Notice(TextEncodeF(700, TEXT_PARAM_STR1, std::wstring(400, L'w').c_str(), 0), 0);
  Decode();
  FramePoint size = {0, 0};
  FrameMeasure(&size, panel, FramePoint{2000, 2000});
  EXPECT_GT(size.x, 100.0f);
  EXPECT_LE(size.x, 500.0f);
  FrameMeasure(&size, panel, FramePoint{300, 2000});
  EXPECT_LE(size.x, 300.0f);
}

// ---- notify texts ----
class NotifyTextTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    m_queue = Queue(96);
  }
  std::vector<FrameId> Panels() {
    std::vector<FrameId> out;
    for (FrameId c = FrameGetRelative(m_queue, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(m_queue, FRAME_REL_CHILD_NEXT, c))
      out.push_back(c);
    return out;
  }
  FrameId m_queue = 0;
};

TEST_F(NotifyTextTest, ShownOnceDecodedForTimesByLength) {
  // Characters, then the first two shows' times (gen_popups.py).
  const struct {
    unsigned chars;
    float    first, second;
  } cases[] = {{10, 4.0f, 5.0f}, {40, 5.0f, 6.0f}, {26, 4.0f, 5.0f}, {100, 9.5f, 10.5f}};
  for (const auto& c : cases) {
    std::wstring text = Coded(c.chars);
    GmNotifyTextQueue(m_queue, text.c_str());
    text.assign(text.size(), L'x');  // the payload is gone after the broadcast
    std::vector<FrameId> panels = Panels();
    ASSERT_EQ(panels.size(), 1u);
    const FrameId p = panels[0];
    // Active, but no fade before the decoded text is known.
    EXPECT_EQ(UiFrameQueueGetActive(), p);
    EXPECT_EQ(FrameGetOpacity(p), 0.0f);
    EXPECT_EQ(TimerInterval(p, 0), -1.0f);
    Decode();
    EXPECT_EQ(FadeTarget(p), 1.0f) << c.chars;
    EXPECT_NEAR(TimerInterval(p, 0), c.first, 1e-4) << c.chars;
    FrameSendMessage(p, 70, nullptr, nullptr);  // each further show: a second more
    EXPECT_NEAR(TimerInterval(p, 0), c.second, 1e-4) << c.chars;
    // Over: fades out to be destroyed, leaves the queue.
    Fire(p, 0);
    EXPECT_EQ(FadeTarget(p), 0.0f);
    EXPECT_EQ(FadeFlags(p), 1u);
    EXPECT_EQ(UiFrameQueueGetActive(), 0u);
    FrameDestroy(p);
  }
}

TEST_F(NotifyTextTest, OneAfterAnotherAndBounded) {
  const std::wstring a = Coded(10), b = Coded(12);
  GmNotifyTextQueue(m_queue, a.c_str());
  GmNotifyTextQueue(m_queue, b.c_str());
  Decode();
  std::vector<FrameId> panels = Panels();
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(UiFrameQueueGetActive(), panels[0]);
  EXPECT_EQ(FrameGetOpacity(panels[1]), 0.0f);
  Fire(panels[0], 0);
  EXPECT_EQ(UiFrameQueueGetActive(), panels[1]);
  EXPECT_EQ(FadeTarget(panels[1]), 1.0f);
  // Many more while one shows: 16 wait at most, the oldest waiting go.
  std::vector<std::wstring> texts;
  for (int i = 0; i < 30; ++i)
    texts.push_back(TextEncodeF(700, TEXT_PARAM_NUM1, (uint32_t)i, 0));
  for (const std::wstring& t : texts)
    GmNotifyTextQueue(m_queue, t.c_str());
  uint32_t waiting = 0;
  for (FrameId c : Panels())
    waiting += FrameGetUserData(c) != UI_QUEUE_NOT_ENQUEUED && c != UiFrameQueueGetActive() && !FrameIsDestroying(c);
  EXPECT_EQ(waiting, 16u);
  // The newest is among them.
  CArray<wchar_t> coded;
  FrameSendMessage(FrameGetChild(Panels().back(), 0), CTLTEXT_MSG_GET_CODED, nullptr, &coded);
  EXPECT_EQ(std::wstring(coded.Ptr()), texts.back());
}

TEST_F(NotifyTextTest, EmptyAndUnsoundTextsAreDropped) {
  GmNotifyTextQueue(m_queue, nullptr);
  GmNotifyTextQueue(m_queue, L"");
  GmNotifyTextQueue(m_queue, L"\x0001");
  EXPECT_TRUE(Panels().empty());
  GmNotifyTextQueue(0, TextEncode(700));
  EXPECT_TRUE(Panels().empty());
}

TEST_F(NotifyTextTest, HiddenByTheQueue) {
  const std::wstring a = Coded(10);
  GmNotifyTextQueue(m_queue, a.c_str());
  Decode();
  const FrameId p = Panels()[0];
  uint32_t      mayHide = 1;
  FrameSendMessage(p, 71, nullptr, &mayHide);
  EXPECT_EQ(mayHide, 0u);
  EXPECT_EQ(TimerInterval(p, 0), -1.0f);
  EXPECT_EQ(FadeTarget(p), 0.0f);
  EXPECT_EQ(FadeFlags(p), 1u);
}

// ---- hints ----
class HintTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    m_queue = Queue(95);
  }
  FrameId Hint(uint32_t id, const std::wstring& text, uint32_t picture, uint32_t ms, uint32_t number) {
    CharCliHintMsg m = {id, text.empty() ? nullptr : text.c_str(), picture, ms, number};
    return Enqueue(m_queue, (int32_t)id, GmHintProc, &m);
  }
  FrameId m_queue = 0;
};

TEST_F(HintTest, TextOnlyTimesAndTheShownBroadcast) {
  // 4.5 s given: shown at once by the empty queue, 5.5 s from the fade-in;
  // the hint number broadcast.
  FrameId h = Hint(1, TextEncode(730), 0, 4500, 18);
  ASSERT_TRUE(h);
  EXPECT_FALSE(FrameGetChild(h, 1) || FrameGetChild(h, 2));
  EXPECT_EQ(IFrame::Get(h)->textStyle, 7u);
  EXPECT_NEAR(TimerInterval(h, 0), 5.5f, 1e-5);
  EXPECT_EQ(S().shownHints, (std::vector<uint32_t>{18}));
  EXPECT_EQ(FadeTarget(h), 1.0f);
  Fire(h, 0);
  EXPECT_EQ(FadeTarget(h), 0.0f);
  EXPECT_EQ(FadeFlags(h), (uint32_t)FRAME_FADE_DESTROY);  // gone after the fade
  EXPECT_EQ(UiFrameQueueGetActive(), 0u);
  for (int i = 0; i < 3; ++i)
    IFrame::ContentStep(1.0f);
  EXPECT_FALSE(FrameIsValid(h));
  // No time given: the decoded text's, 1 s + 0.075 s per character, and
  // the fade-in's second.
  const std::wstring text = Coded(20);
  FrameId            t    = Hint(2, text, 0, 0, 18);
  EXPECT_EQ(TimerInterval(t, 0), -1.0f);
  Decode();
  EXPECT_NEAR(TimerInterval(t, 0), 1.0f + 1.5f + 1.0f, 1e-4);
}

// No text and no time: the time of an empty text, so the queues go on.
TEST_F(HintTest, NeitherTextNorTime) {
  for (const std::wstring& text : {std::wstring(), std::wstring(L"\x0001")}) {
    FrameId h = Hint(1, text, 0, 0, 18);
    ASSERT_TRUE(h);
    EXPECT_EQ(UiFrameQueueGetActive(), h);
    EXPECT_NEAR(TimerInterval(h, 0), 2.0f, 1e-5);
    Fire(h, 0);
    EXPECT_EQ(UiFrameQueueGetActive(), 0u);
    FrameDestroy(h);
  }
}

TEST_F(HintTest, PictureOrSkillSlot) {
  FrameId pic = Hint(1, TextEncode(730), 4321, 3000, 18);
  EXPECT_TRUE(FrameGetChild(pic, 1));
  EXPECT_EQ(Count("texture 4321"), 1u);

  // Slot 3 (number 9) with a controlled agent and a skill there.
  S().controlled = 7;
  S().hotKeys[3] = 55;
  FrameId skill  = Hint(2, TextEncode(731), 4321, 3000, 9);
  EXPECT_TRUE(FrameGetChild(skill, 2));
  EXPECT_FALSE(FrameGetChild(skill, 1));  // slot hints have no picture
  EXPECT_EQ(Count("hot key 7 3"), 1u);
  EXPECT_EQ(Count("skill image 55"), 1u);
  // An empty slot: text only.
  FrameId empty = Hint(3, TextEncode(732), 0, 3000, 10);
  EXPECT_FALSE(FrameGetChild(empty, 2));
  // No controlled agent: text only, the skill bar not asked.
  S().controlled = 0;
  S().calls.clear();
  FrameId alone = Hint(4, TextEncode(733), 0, 3000, 13);
  EXPECT_FALSE(FrameGetChild(alone, 2));
  EXPECT_EQ(Count("hot key"), 0u);
  // Shown, the slot's number goes out.
  Fire(UiFrameQueueGetActive(), 0);
  FrameSendMessage(UiFrameQueueGetActive(), 70, nullptr, nullptr);
  EXPECT_EQ(S().shownHints.back(), 9u);
  // A picture id that names no archive file: text only.
  S().calls.clear();
  FrameId unnamed = Hint(5, TextEncode(730), 0xFFFFFFFFu, 3000, 18);
  EXPECT_FALSE(FrameGetChild(unnamed, 1));
  EXPECT_EQ(Count("texture"), 0u);
}

TEST_F(HintTest, PictureSideFollowsThePlacement) {
  FrameId h = Hint(1, TextEncode(730), 4321, 3000, 18);
  Decode();
  // The picture's distances from the panel's left and right edges: the
  // client area's inset on its side.
  auto Gaps = [h]() {
    MathRect panel, picture;
    FrameGetRect(&panel, h);
    FrameGetRect(&picture, FrameGetChild(h, 1));
    return std::pair<float, float>(picture.x0 - panel.x0, panel.x1 - picture.x1);
  };
  FrameMovedRecord leftSide = {10, 0, 300, 120, 1000, 500}, rightSide = {600, 0, 300, 120, 1000, 500};
  IFrame::Send(IFrame::Get(h), FRAME_MSG_MOVED, &leftSide, nullptr);
  FrameLayoutPass();
  const auto left = Gaps();
  EXPECT_EQ(left.first, 0.0f);
  EXPECT_GT(left.second, 4.0f);  // the gap and the text beside it
  IFrame::Send(IFrame::Get(h), FRAME_MSG_MOVED, &rightSide, nullptr);
  FrameLayoutPass();
  EXPECT_EQ(Gaps().second, 0.0f);
  EXPECT_EQ(Gaps().first, left.second);
  // Measured: the picture, 4 units and the text side by side.
  FramePoint size = {0, 0};
  FrameMeasure(&size, h, FramePoint{600, 1000});
  EXPECT_GE(size.x, 100.0f);
  EXPECT_GE(size.y, 96.0f);
}

// ---- unlock blurbs ----
class UnlockTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    m_queue       = Queue(97, 1);
    kMission.name = 910, kMission.description = 911;
    kSkill.name   = 912;
  }
  FrameId Unlock(uint32_t type, const void* data) {
    GmUnlockCreate c = {type, data};
    return Enqueue(m_queue, 0, UnlockBlurbProc, &c);
  }
  FrameId m_queue = 0;
};

TEST_F(UnlockTest, CustomUnlockTimesAndTheChatLineAtShow) {
  // No description: 6 s, the fade-out starts 7 s after the show.
  std::wstring           name = TextEncode(920);
  AccountCliUnlockNotice n    = {3, name.c_str(), nullptr, 777};
  const FrameId          u    = Unlock(GM_UNLOCK_CUSTOM, &n);
  ASSERT_TRUE(u);
  EXPECT_EQ(Count("ui texture 777"), 1u);
  EXPECT_TRUE(FrameGetChild(u, 0));
  // Shown at once (the queue was empty): the chat line now, channel 10.
  EXPECT_EQ(UiFrameQueueGetActive(), u);
  EXPECT_NEAR(TimerInterval(u, 0), 7.0f, 1e-5);
  ASSERT_EQ(S().chat.size(), 1u);
  EXPECT_EQ(S().chat[0].first, 10u);
  EXPECT_EQ(S().chat[0].second, std::wstring(TextEncodeF(1157, TEXT_PARAM_SEG1, TextEncode(920), 0)));
  // A second one waits: its chat line comes when it is shown, not queued.
  std::wstring           desc = Coded(200);
  AccountCliUnlockNotice n2   = {4, name.c_str(), desc.c_str(), 778};
  const FrameId          u2   = Unlock(GM_UNLOCK_CUSTOM, &n2);
  Decode();
  EXPECT_EQ(S().chat.size(), 1u);
  Fire(u, 0);
  EXPECT_EQ(FadeFlags(u), (uint32_t)FRAME_FADE_DESTROY);
  EXPECT_EQ(UiFrameQueueGetActive(), u2);
  EXPECT_EQ(S().chat.size(), 2u);
  // 200 characters: 16 s, the fade-out after 17.
  EXPECT_NEAR(TimerInterval(u2, 0), 17.0f, 1e-4);
  // A double click destroys it.
  Click(u2, true);
  EXPECT_FALSE(FrameIsValid(u2));
}

TEST_F(UnlockTest, HeroMissionAndSkill) {
  const uint32_t hero[4] = {5, 0, 6001, 6002};
  const FrameId  h       = Unlock(GM_UNLOCK_HERO, hero);
  ASSERT_TRUE(FrameGetChild(h, 1));
  EXPECT_EQ(Count("composite 6001 6002"), 1u);
  EXPECT_EQ(Count("doll 77 0 0"), 1u);
  EXPECT_EQ(Count("doll 82 3 1"), 1u);
  // The doll fades with the panel.
  S().calls.clear();
  FrameSetOpacity(h, 0.5f);
  FrameElapsedRecord e = {0.1f, 0.1f};
  IFrame::Send(IFrame::Get(h), FRAME_MSG_TIME_ELAPSED, &e, nullptr);
  EXPECT_EQ(Count("doll fade 0.5"), 1u);
  // Files that name nothing: the blurb without its figure.
  const uint32_t unnamed[4] = {5, 0, 0, 6002};
  S().calls.clear();
  const FrameId  bare       = Unlock(GM_UNLOCK_HERO, unnamed);
  EXPECT_FALSE(FrameGetChild(bare, 1));
  EXPECT_EQ(Count("composite"), 0u);
  EXPECT_EQ(CodedOf(FrameGetChild(bare, 5)), std::wstring(TextEncode(900)));
  const uint32_t mission[2] = {33, 1};
  const FrameId  m          = Unlock(GM_UNLOCK_MISSION, mission);
  EXPECT_TRUE(FrameGetChild(m, 3));
  EXPECT_EQ(Count("mission picture 33"), 1u);
  const uint32_t skill[2] = {44, 0};
  const FrameId  s        = Unlock(GM_UNLOCK_SKILL, skill);
  EXPECT_TRUE(FrameGetChild(s, 2));
  EXPECT_EQ(Count("skill image 44"), 1u);
  EXPECT_EQ(CodedOf(FrameGetChild(s, 5)), std::wstring(TextEncode(912)));
  EXPECT_EQ(CodedOf(FrameGetChild(s, 4)), std::wstring(TextEncode(1156)));
  EXPECT_EQ(FrameGetUserData(FrameGetChild(s, 5)), 3u);
}

TEST_F(UnlockTest, IdsNamingNothingGiveNoBlurb) {
  const uint32_t hero[4] = {999, 0, 1, 2}, none[4] = {0, 0, 1, 2}, mission[2] = {5000, 1}, skill[2] = {99999, 0};
  std::wstring           bad = L"\x0001";
  AccountCliUnlockNotice n   = {3, bad.c_str(), nullptr, 1};
  const struct {
    uint32_t    type;
    const void* data;
  } cases[] = {{GM_UNLOCK_HERO, hero}, {GM_UNLOCK_HERO, none}, {GM_UNLOCK_MISSION, mission},
               {GM_UNLOCK_SKILL, skill}, {GM_UNLOCK_CUSTOM, &n}, {7, hero}};
  for (const auto& c : cases) {
    const FrameId u = Unlock(c.type, c.data);
    ASSERT_TRUE(u);
    EXPECT_EQ(UiFrameQueueGetActive(), 0u) << c.type;
    EXPECT_FALSE(FrameIsShown(u));
    FrameSendMessage(u, 70, nullptr, nullptr);  // never shown
    EXPECT_TRUE(S().chat.empty());
    Fire(u, 1);
    EXPECT_FALSE(FrameIsValid(u)) << c.type;
  }
}

// ---- promotion notice ----
class PromotionTest : public PopupTest {
 protected:
  FrameId Promotion(uint32_t type, const uint32_t* payload) {
    GmPromotionCreate c = {type, payload};
    return FrameCreate(m_root, type == 0 ? 0x330 : 0x320, 270, GmPromotionProc, (uintptr_t)&c, nullptr);
  }
};

TEST_F(PromotionTest, TextsByFeatureAndType) {
  // No feature held: 132; type 0 of row 0.
  const uint32_t plain[1] = {0};
  FrameId        p        = Promotion(0, plain);
  EXPECT_EQ(CodedOf(FrameGetChild(p, 0)),
            std::wstring(TextEncodeF(81955, TEXT_PARAM_NUM1, 164429u, TEXT_PARAM_SEG1, TextEncode(91),
                                     TEXT_PARAM_SEG1 + 1, TextEncode(73491), 0)));
  EXPECT_EQ(TimerInterval(p, 0), -1.0f);  // no countdown in type 0
  FrameDestroy(p);
  // Account feature 68 held: code 79 (79 - 11), type 0 with its trailer.
  S().features = {68};
  p            = Promotion(0, plain);
  std::wstring expected = TextEncodeF(82405, TEXT_PARAM_NUM1, 164429u, TEXT_PARAM_SEG1, TextEncode(82764),
                                      TEXT_PARAM_SEG1 + 1, TextEncode(82766), 0);
  expected = TextConcatF(expected.c_str(), 82767, TEXT_PARAM_NUM1, 345011u, 0);
  EXPECT_EQ(CodedOf(FrameGetChild(p, 0)), expected);
  FrameDestroy(p);
  // Feature 78 (account feature 67), countdown of 59 s in row 7: seconds,
  // no appendix; a step a second down to 0, where it stops.
  S().features             = {67, 70};
  const uint32_t count[3] = {7, 59, 0};
  p                         = Promotion(2, count);
  auto Countdown = [](uint32_t seconds) {
    const std::wstring left = TextEncodeF(1635, TEXT_PARAM_NUM1, seconds, TEXT_PARAM_SEG1, TextEncode(1636), 0);
    return std::wstring(TextEncodeF(82800, TEXT_PARAM_NUM1, 326477u, TEXT_PARAM_SEG1, TextEncode(57877),
                                    TEXT_PARAM_SEG1 + 1, left.c_str(), 0));
  };
  EXPECT_EQ(CodedOf(FrameGetChild(p, 0)), Countdown(59));
  EXPECT_EQ(TimerInterval(p, 0), 1.0f);
  Fire(p, 0, 1.0f);
  EXPECT_EQ(CodedOf(FrameGetChild(p, 0)), Countdown(58));
  Fire(p, 0, 60.0f);
  EXPECT_EQ(CodedOf(FrameGetChild(p, 0)), Countdown(0));
  EXPECT_EQ(TimerInterval(p, 0), -1.0f);
  FrameDestroy(p);
  // Timed (type 1), feature 80 (account feature 69) with 3,660 s left:
  // the date, hours and minutes, the link and text 82765.
  S().features           = {69};
  const uint32_t timed[4] = {1, 3660, 0, 1000000};
  p                       = Promotion(1, timed);
  const std::wstring h    = TextEncodeF(1638, TEXT_PARAM_NUM1, 1u, 0), m = TextEncodeF(1637, TEXT_PARAM_NUM1, 1u, 0);
  const std::wstring hm   = TextEncodeF(59835, TEXT_PARAM_SEG1, h.c_str(), TEXT_PARAM_SEG1 + 1, m.c_str(), 0);
  const std::wstring date = ConstTimeFormatDate(TimeSecondsToFileTime(1000000));
  std::wstring t = TextEncodeF(81953, TEXT_PARAM_NUM1, 164431u, TEXT_PARAM_SEG1, TextEncode(92), TEXT_PARAM_SEG1 + 1,
                               date.c_str(), TEXT_PARAM_SEG1 + 2, hm.c_str(), 0);
  t = TextConcatCoded(t.c_str(), TextEncodeF(82406, TEXT_PARAM_SEG1, TextEncode(73491), 0));
  t = TextConcatCoded(t.c_str(), TextEncode(82765));
  EXPECT_EQ(CodedOf(FrameGetChild(p, 0)), t);
  FrameDestroy(p);
  // Type 2 with the flag: the account client's running promotion's row.
  S().currentPromotion       = 8;
  const uint32_t flagged[3] = {0, 100, 1};
  p                          = Promotion(2, flagged);
  EXPECT_EQ(CodedOf(FrameGetChild(p, 0)),
            std::wstring(TextEncodeF(83571, TEXT_PARAM_NUM1, 257830u, TEXT_PARAM_SEG1, TextEncode(82798),
                                     TEXT_PARAM_SEG1 + 1, TextEncode(73491), 0)));
}

TEST_F(PromotionTest, PromotionsPastTheTableGiveNoPanel) {
  for (uint32_t promotion : {10u, 11u, 0xFFFFFFFFu}) {
    const uint32_t w[4] = {promotion, 5, 0, 0};
    for (uint32_t type : {0u, 1u, 2u}) {
      FrameId p = Promotion(type, w);
      ASSERT_TRUE(p);
      EXPECT_FALSE(FrameIsShown(p));
      EXPECT_FALSE(FrameGetChild(p, 0));
      Fire(p, 1);
      EXPECT_FALSE(FrameIsValid(p)) << promotion << " type " << type;
    }
  }
}

TEST_F(PromotionTest, LinksOpenPagesOrTheDialogAfterTheNotification) {
  S().features           = {68};  // code 79: two pages
  const uint32_t plain[1] = {0};
  FrameId        p        = Promotion(0, plain);
  FrameNotify(FrameGetChild(p, 0), CTL_TEXTML_NOTIFY_LINK_CLICK, 0, nullptr);
  EXPECT_EQ(Count("url https://"), 2u);
  EXPECT_TRUE(FrameIsValid(p));
  FrameDestroy(p);
  S().features = {70};  // code 81: one page
  p            = Promotion(0, plain);
  S().calls.clear();
  FrameNotify(FrameGetChild(p, 0), CTL_TEXTML_NOTIFY_LINK_CLICK, 0, nullptr);
  EXPECT_EQ(Count("url https://"), 1u);
  FrameDestroy(p);
  // Any other feature: the root's dialog, and the panel goes once the text
  // control's notification has returned.
  S().features = {};
  p            = Promotion(0, plain);
  S().calls.clear();
  const FrameId text = FrameGetChild(p, 0);
  FrameNotify(text, CTL_TEXTML_NOTIFY_LINK_CLICK, 0, nullptr);
  EXPECT_EQ(S().rootDialog, (std::vector<uint32_t>{1}));
  EXPECT_EQ(Count("url"), 0u);
  EXPECT_TRUE(FrameIsValid(p));
  EXPECT_TRUE(FrameIsValid(text));
  FrameNotify(text, CTL_TEXTML_NOTIFY_LINK_CLICK, 0, nullptr);  // once only
  EXPECT_EQ(S().rootDialog.size(), 1u);
  Fire(p, 1);
  EXPECT_FALSE(FrameIsValid(p));
}

// ---- performance pane ----
TEST_F(PopupTest, PerfFiguresAndTheGraphsLife) {
  EXPECT_FALSE(GmPerfGraphExists());
  const FrameId a = FrameCreate(m_root, 0, 7, GmPerfProc, 0, nullptr);
  EXPECT_TRUE(GmPerfGraphExists());
  ASSERT_TRUE(S().timer);
  EXPECT_EQ(S().timerDelays, (std::vector<float>{0.0f}));
  const FrameId b = FrameCreate(m_root, 0, 8, GmPerfProc, 0, nullptr);
  EXPECT_EQ(S().timerDelays.size(), 1u);  // one graph and timer for all panes
  // A refresh: the line of text 1115 for every pane, again in 1 s.
  S().timer(nullptr, nullptr);
  EXPECT_EQ(S().timerDelays.back(), 1.0f);
  TextDouble::CompleteAll();
  const std::wstring line = TextEncodeF(1115, TEXT_PARAM_NUM1, 1202u, TEXT_PARAM_NUM1 + 1, 403u,
                                        TEXT_PARAM_NUM1 + 2, 5000u, 0);
  std::wstring decoded;
  for (wchar_t ch : line)
    decoded.push_back((wchar_t)((ch & ~WORD_BIT_MORE) - WORD_VALUE_BASE));
  EXPECT_EQ(std::wstring(GmPerfGetText(a)), decoded);
  EXPECT_EQ(std::wstring(GmPerfGetText(b)), decoded);
  // Each render adds a sample of the sound statistics (memory in MB).
  FrameRenderRecord render = {0.016f};
  watchSamples = true;
  IFrame::Send(IFrame::Get(a), FRAME_MSG_RENDER, &render, nullptr);
  watchSamples = false;
  ASSERT_EQ(S().samples.size(), 1u);
  EXPECT_EQ(S().samples[0], (std::vector<uint32_t>{4, 2, 1, 7, 3}));
  // The graph lives as long as a pane does.
  FrameDestroy(a);
  EXPECT_TRUE(GmPerfGraphExists());
  EXPECT_EQ(Count("kill timer"), 0u);
  FrameDestroy(b);
  EXPECT_FALSE(GmPerfGraphExists());
  EXPECT_EQ(Count("kill timer"), 1u);
  EXPECT_FALSE(S().timer);
}

}  // namespace
