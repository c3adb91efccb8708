// The observer windows on the frame system over the recording graphics back
// end and the real coded-text encoder, with doubles of their neighbours
// (testing/ob_doubles.cpp): the browser's refresh, selection, observing
// and automatic observing, the categories' collapse, the card, and the
// HUD panels. Texts are compared as coded strings made from text ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/char/cli/charscore.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/observe/obint.h"
#include "ov/ui/game/observe/observe.h"
#include "ov/ui/game/observe/testing/ob_doubles.h"
#include "ov/ui/game/testing/gmframes.h"

// The frame system's own broadcast (hover changes are not UI messages).
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

using namespace ob_doubles;
using Keys = std::vector<uint32_t>;

enum : int32_t { SEL_LIST = 1, SEL_EMPTY = 2, SEL_OBSERVE = 4, SEL_AUTO = 5 };

std::wstring Coded(FrameId text) {
  CArray<wchar_t> coded;
  CtlTextGetCodedText(text, &coded);
  return coded.Count() ? std::wstring(coded.Ptr()) : L"";
}

FrameId Page(FrameId view) {
  FrameId page = 0;
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

std::vector<FrameId> Children(FrameId parent) {
  std::vector<FrameId> out;
  for (FrameId f = FrameGetRelative(parent, FRAME_REL_CHILD_FIRST, 0); f;
       f = FrameGetRelative(parent, FRAME_REL_CHILD_NEXT, f))
    out.push_back(f);
  return out;
}

class ObserveTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearWorld();
    *ObRotationGet() = ObRotation();
    m_root = gmframes::Start(&m_prop);
  }
  void TearDown() override {
    gmframes::Stop(m_prop);
    ClearWorld();
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      TextDouble::CompleteAll();
      FrameLayoutPass();
    }
  }
  FrameId Open() {
    m_window = FrameCreate(m_root, 0, 44, GmObserveSelectProc, 0, L"ObserveSelect");
    FrameSetRectOrigin(m_window, FramePoint{0, 0}, FramePoint{500, 480});
    Settle();
    return m_window;
  }
  void Listed() {
    FrameBroadcastMessage(UI_MSG_OBSERVE_LIST, nullptr, nullptr);
    Settle();
  }
  FrameId List() const { return FrameGetChild(m_window, SEL_LIST); }
  FrameId Categories() const { return Page(FrameGetChild(List(), 0)); }
  FrameId Card() const { return FrameGetChild(List(), 1); }
  Keys    KeysOf(uint32_t kind) const {
    Keys      keys;
    ObKeysMsg msg = {kind, &keys};
    FrameSendMessage(List(), OB_LIST_KEYS, &msg, nullptr);
    return keys;
  }
  // The categories' codes in list order.
  Keys Order() const {
    Keys out;
    for (FrameId c : Children(Categories()))
      out.push_back((uint32_t)FrameGetChildCode(c));
    return out;
  }
  FrameId Category(uint32_t c) const { return FrameGetChild(Categories(), (int32_t)c); }
  Keys    EntriesOf(uint32_t c) const {
    Keys out;
    for (FrameId e : Children(FrameGetChild(Category(c), 1)))
      out.push_back((uint32_t)FrameGetChildCode(e));
    return out;
  }
  bool ObserveEnabled() const { return FrameIsEnabled(FrameGetChild(m_window, SEL_OBSERVE)); }
  void Click(FrameId button) { FrameSendMessage(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }
  static void Fire(FrameId frame, uint32_t id) {
    FrameTimerMsg t = {id, 1};
    IFrame::Send(IFrame::Get(frame), FRAME_MSG_TIMER, &t, nullptr);
  }
  static void Elapse(FrameId frame, float seconds) {
    FrameElapsedRecord e = {seconds, seconds};
    IFrame::Send(IFrame::Get(frame), FRAME_MSG_TIME_ELAPSED, &e, nullptr);
  }

  PropContext* m_prop   = nullptr;
  FrameId      m_root   = 0;
  FrameId      m_window = 0;
};

TEST_F(ObserveTest, RefreshGroupsOrdersAndFollowsTheTable) {
  AddGame(5, 2, 0, 30);    // category 3
  AddGame(3, 2, 0, 10);    // category 3, started later: first
  AddGame(9, 0, 7, 5);     // special event: category 0
  AddGame(12, 0, 0, 1);    // category 10
  AddGame(20, 0, 40, 1);   // category 12
  AddGame(30, 11, 0, 1);   // unknown type: category 13
  AddGame(31, 6, 0, 1);    // type 6: category 9
  Open();
  EXPECT_EQ(W().listRequests, 1u);
  EXPECT_FALSE(FrameIsShown(List()));
  Listed();
  EXPECT_TRUE(FrameIsShown(List()));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(m_window, SEL_EMPTY)));
  EXPECT_EQ(Order(), (Keys{0, 3, 9, 10, 12, 13}));
  EXPECT_EQ(EntriesOf(3), (Keys{3, 5}));
  // The default game: the first category's first game, with the button.
  EXPECT_TRUE(ObserveEnabled());
  EXPECT_EQ(KeysOf(OB_KEYS_ALL).size(), 7u);
  // Games go and come: removals and additions, an emptied category goes.
  RemoveGame(9);
  RemoveGame(5);
  AddGame(4, 2, 0, 50);
  Listed();
  EXPECT_EQ(Order(), (Keys{3, 9, 10, 12, 13}));
  EXPECT_EQ(EntriesOf(3), (Keys{3, 4}));
  // The selection (game 9) went: the default is taken again.
  EXPECT_TRUE(ObserveEnabled());
  W().games.clear();
  Listed();
  EXPECT_FALSE(FrameIsShown(List()));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(m_window, SEL_EMPTY)));
  EXPECT_TRUE(Order().empty());
}

TEST_F(ObserveTest, ObserveSendsAndWaitsForTheAnswer) {
  AddGame(7, 2, 0, 3);
  AddGame(8, 2, 0, 4);
  Open();
  Listed();
  ASSERT_TRUE(ObserveEnabled());
  Click(FrameGetChild(m_window, SEL_OBSERVE));
  EXPECT_EQ(W().observeSent, (Keys{7}));
  EXPECT_FALSE(ObserveEnabled());
  // Selecting another game keeps it disabled while the request is pending.
  CtlFrameListSelectItem(FrameGetChild(Category(3), 1), 8);
  EXPECT_FALSE(ObserveEnabled());
  FrameBroadcastMessage(UI_MSG_OBSERVE_REQUEST_ENDED, nullptr, nullptr);
  EXPECT_TRUE(ObserveEnabled());
  // A game gone between its selection and the press is not asked for: the
  // list is refreshed instead.
  RemoveGame(8);
  Click(FrameGetChild(m_window, SEL_OBSERVE));
  EXPECT_EQ(W().observeSent, (Keys{7}));
  Settle();
  EXPECT_EQ(EntriesOf(3), (Keys{7}));
  EXPECT_TRUE(ObserveEnabled());
  // A double click on an entry observes it.
  FrameMouseMsg twice = {0, 1, 5, 5, 1, 1, 0};
  IFrame::Send(IFrame::Get(FrameGetChild(FrameGetChild(Category(3), 1), 7)), FRAME_MSG_MOUSE_DOWN, &twice, nullptr);
  EXPECT_EQ(W().observeSent, (Keys{7, 7}));
}

TEST_F(ObserveTest, CollapsedCategoriesAreKeptAndExcluded) {
  AddGame(7, 2, 0, 3);   // category 3
  AddGame(8, 1, 0, 4);   // category 7
  AddGame(9, 0, 0, 4);   // category 10: no preference
  Open();
  Listed();
  FrameId header = FrameGetChild(Category(3), 0);
  FrameNotify(FrameGetChild(header, 0), CTL_BTN_NOTIFY_UNCHECKED, 0, nullptr);
  Settle();
  EXPECT_EQ(W().prefs[27 + 3], 1u);
  EXPECT_EQ(KeysOf(OB_KEYS_COLLAPSED), (Keys{7}));
  EXPECT_EQ(KeysOf(OB_KEYS_EXPANDED), (Keys{8, 9}));
  EXPECT_EQ(ObRotationGet()->excluded, (Keys{7}));
  FrameDestroy(m_window);
  Open();
  Listed();
  EXPECT_EQ(KeysOf(OB_KEYS_COLLAPSED), (Keys{7}));
  // The category with no preference always starts open.
  FrameNotify(FrameGetChild(FrameGetChild(Category(10), 0), 0), CTL_BTN_NOTIFY_UNCHECKED, 0, nullptr);
  FrameDestroy(m_window);
  Open();
  Listed();
  EXPECT_EQ(KeysOf(OB_KEYS_COLLAPSED), (Keys{7}));
}

TEST_F(ObserveTest, CardShowsTheGameAndHidesAGoneOne) {
  Game& g = AddGame(7, 2, 0, 3);
  (void)g;
  AddGame(8, 2, 0, 300, 3);  // three teams: text 3, no capes
  Open();
  Listed();
  FrameId card = Card();
  FrameId time = FrameGetChild(card, 4);
  ASSERT_TRUE(FrameIsShown(time));
  EXPECT_EQ(Coded(time), std::wstring(TextEncodeF(829, TEXT_PARAM_SEG1, TextEncodeF(9001, TEXT_PARAM_NUM1, 3, 0), 0)));
  EXPECT_EQ(Coded(FrameGetChild(card, 3)), std::wstring(TextEncode(5010)));
  // 59 s: nothing; 60 s: a minute more.
  W().nowMs += 59999;
  Fire(card, 0);
  EXPECT_EQ(Coded(time), std::wstring(TextEncodeF(829, TEXT_PARAM_SEG1, TextEncodeF(9001, TEXT_PARAM_NUM1, 3, 0), 0)));
  W().nowMs += 1;
  Fire(card, 0);
  EXPECT_EQ(Coded(time), std::wstring(TextEncodeF(829, TEXT_PARAM_SEG1, TextEncodeF(9001, TEXT_PARAM_NUM1, 4, 0), 0)));
  FrameSendMessage(card, OB_CARD_SHOW, (void*)(uintptr_t)8, nullptr);
  EXPECT_EQ(Coded(FrameGetChild(card, 0)), std::wstring(TextEncode(3)));
  // A mission the tables do not have (ids of 877 and more from the server):
  // text 3, no row asked for.
  AddGame(9, 2, 0, 1, 2, 900);
  FrameSendMessage(card, OB_CARD_SHOW, (void*)(uintptr_t)9, nullptr);
  EXPECT_EQ(Coded(FrameGetChild(card, 3)), std::wstring(TextEncode(3)));
  // The table lost the game before the list did: the card hides.
  RemoveGame(7);
  FrameSendMessage(card, OB_CARD_SHOW, (void*)(uintptr_t)7, nullptr);
  EXPECT_FALSE(FrameIsShown(time));
  // Entries whose records are gone sort last without stopping.
  FrameSendMessage(FrameGetChild(Category(3), 1), CTL_FRAMELIST_MSG_RESORT, nullptr, nullptr);
  EXPECT_EQ(EntriesOf(3), (Keys{8, 7}));
}

TEST_F(ObserveTest, AutomaticObservingPicksAfter15Seconds) {
  W().prefs[OB_PREF_AUTO_OBSERVE] = 1;
  AddGame(7, 2, 0, 3);
  Open();
  Listed();
  FrameId autoObserve = FrameGetChild(m_window, SEL_AUTO);
  FrameId text        = FrameGetChild(autoObserve, 1);
  ASSERT_TRUE(text);
  CArray<wchar_t> expected;
  const float     start = -15;
  TextEncodeTo(&expected, 50511);
  TextAppendCodedTo(&expected, TextEncodeF(8, TEXT_PARAM_STR1, L" ", 0));
  TextAppendCodedTo(&expected, TextEncodeF(1130, TEXT_PARAM_STR1, L"00", TEXT_PARAM_STR1 + 1, L"15", 0));
  EXPECT_EQ(Coded(text), std::wstring(expected.Ptr()));
  (void)start;
  Elapse(autoObserve, 14.5f);
  EXPECT_TRUE(W().observeSent.empty());
  Elapse(autoObserve, 0.5f);
  EXPECT_EQ(W().observeSent, (Keys{7}));
  FrameBroadcastMessage(UI_MSG_OBSERVE_REQUEST_ENDED, nullptr, nullptr);
  // One game only: the next pick finds none and the countdown restarts.
  FrameSendMessage(autoObserve, 70, nullptr, nullptr);
  Elapse(autoObserve, 15);
  EXPECT_EQ(W().observeSent, (Keys{7}));
  Elapse(autoObserve, 15);
  EXPECT_EQ(W().observeSent, (Keys{7}));
  // Turned off: no countdown, the preference cleared.
  FrameNotify(FrameGetChild(autoObserve, 0), CTL_BTN_NOTIFY_UNCHECKED, 0, nullptr);
  EXPECT_FALSE(FrameGetChild(autoObserve, 1));
  EXPECT_EQ(W().prefs[OB_PREF_AUTO_OBSERVE], 0u);
}

TEST_F(ObserveTest, CameraToggleSendsAndKeepsThePreference) {
  FrameId panel = FrameCreate(m_root, 0, 86, ObAutoProc, 0, L"ObserveAuto");
  Settle();
  FrameNotify(FrameGetChild(panel, 0), CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
  EXPECT_EQ(W().autoCamera, (Keys{1}));
  EXPECT_TRUE(W().cameraMode8);
  EXPECT_EQ(W().prefs[OB_PREF_AUTO_CAMERA], 1u);
  FrameNotify(FrameGetChild(panel, 0), CTL_BTN_NOTIFY_UNCHECKED, 0, nullptr);
  EXPECT_EQ(W().autoCamera, (Keys{1, 0}));
  EXPECT_FALSE(W().cameraMode8);
  FrameNotify(FrameGetChild(panel, 1), CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
  EXPECT_EQ(W().prefs[OB_PREF_HIDE_UI], 1u);
}

TEST_F(ObserveTest, PartiesPanelShowsRostersSideBySide) {
  W().teamParty = {{101, 1}, {102, 2}, {103, 3}};
  FrameId hud   = FrameCreate(m_root, 0, 88, ObPartiesHudProc, 0, L"ObservedPartiesHud");
  FrameSetRectOrigin(hud, FramePoint{0, 0}, FramePoint{1000, 300});
  FrameBroadcastMessage(UI_MSG_PARTY_OBSERVING, nullptr, nullptr);
  FrameBroadcastMessage(UI_MSG_PARTY_OBSERVING, nullptr, nullptr);
  FrameId panel = FrameGetChild(hud, 0);
  ASSERT_TRUE(panel);
  EXPECT_EQ(Children(hud).size(), 1u);
  EXPECT_EQ(W().recomputes, 1u);
  EXPECT_FALSE(FrameIsShown(panel));
  const uint32_t       tokens[] = {102, 999, 101, 103};
  CharCliObserverRankMsg msg    = {4, tokens};
  FrameBroadcastMessage(CHAR_UI_OBSERVER_RANK, &msg, nullptr);
  Settle();
  EXPECT_TRUE(FrameIsShown(panel));
  Keys shown;
  for (FrameId r : Children(panel))
    if (FrameIsShown(r))
      shown.push_back((uint32_t)FrameGetChildCode(r) - OB_ROSTER_CODE_BASE);
  EXPECT_EQ(shown, (Keys{2, 1, 3}));
  // A report while the mouse is over the panel is dropped.
  FrameHoverChangedMsg over = {Children(panel)[0], 0};
  IFrameBroadcast(FRAME_MSG_HOVER_CHANGED, &over, nullptr);
  CharCliObserverRankMsg none = {0, nullptr};
  FrameBroadcastMessage(CHAR_UI_OBSERVER_RANK, &none, nullptr);
  EXPECT_TRUE(FrameIsShown(panel));
  FrameHoverChangedMsg away = {m_root, 0};
  IFrameBroadcast(FRAME_MSG_HOVER_CHANGED, &away, nullptr);
  FrameBroadcastMessage(CHAR_UI_OBSERVER_RANK, &none, nullptr);
  EXPECT_FALSE(FrameIsShown(panel));
}

}  // namespace
