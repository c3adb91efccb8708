// The mission status pane, the score boxes and the score summary on the
// frame system over the recording graphics back end, their neighbours
// doubles (testing/missionhud_doubles.h). Expected values are the rules
// worked out case by case: a countdown to 0:00 whose button 0 flashes from
// 30 s, the leader-wait line, the boxes hidden under lines 1 and 2, three
// lines at once, the mission clock re-read; boxes flashing on a changed
// value only, clocks, icons, ids out of range; the summary's halves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/controls/ctltest.h"
#include "engine/text/text.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/mission/missionwnd.h"
#include "ov/ui/game/mission/testing/missionhud_doubles.h"
#include "ov/ui/game/score/scorebox.h"

using missionhud_doubles::Duration;
using missionhud_doubles::W;

namespace {

std::vector<std::pair<uint32_t, uint32_t>>& Heard() {
  static std::vector<std::pair<uint32_t, uint32_t>> heard;
  return heard;
}

// Hears the pane's broadcasts and answers the button 2 query.
uint32_t g_button2Reply = 0;
int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == 0x10000186) {
    if (result)
      *static_cast<uint32_t*>(result) = g_button2Reply;
    return 1;
  }
  if (hdr->msgId == 0x10000187 || hdr->msgId == 0x100001A2) {
    Heard().push_back({hdr->msgId, data ? *static_cast<const uint32_t*>(data) : ~0u});
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

class MissionStatusTest : public CtlFixture {
 protected:
  void SetUp() override {
    prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(prop);
    CtlFixture::SetUp();
    missionhud_doubles::Reset();
    Heard().clear();
    g_button2Reply = 0;
    view           = Parent();
    FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{1920, 1080});
    watch = FrameCreate(view, 0, 50, WatchProc, 0, nullptr);
    for (uint32_t msg : {0x10000186u, 0x10000187u, 0x100001A2u})
      FrameRegisterMessage(watch, msg);
  }
  void TearDown() override {
    CtlFixture::TearDown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  FrameId Pane(float w = 800, float h = 600) {
    FrameId pane = FrameCreate(view, 0, 85, GmMissionStatusProc, 0, nullptr);
    FrameSetRectOrigin(pane, FramePoint{560, 400}, FramePoint{w, h});
    Step();
    return pane;
  }
  static void Run(float seconds) {
    for (int i = 0; i < (int)std::lround(seconds * 20); ++i)
      Advance(0.05f);
  }
  static void Broadcast(uint32_t msg, void* data = nullptr) { FrameBroadcastMessage(msg, data, nullptr); }
  static std::wstring CodedOf(FrameId text) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(text, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  static MathRect RectOf(FrameId frame) {
    MathRect r;
    FrameGetRect(&r, frame);
    return r;
  }
  static FrameId Child(FrameId frame, uint32_t code) { return FrameGetChild(frame, (int32_t)code); }
  void Wait(const wchar_t* text, uint32_t code, uint32_t line, uint32_t seconds) {
    MissionCliTournNotice n = {text, code, line, seconds};
    Broadcast(UI_MSG_TOURN_NOTICE, &n);
  }
  FrameId      view = 0, watch = 0;
  PropContext* prop = nullptr;
};

TEST_F(MissionStatusTest, ACountdownFlashesItsButtonInTheLastThirtySecondsAndStopsAtZero) {
  const FrameId      pane = Pane();
  const std::wstring text = TextEncode(9500);
  Wait(text.c_str(), 0x03, 12, 45);  // tint and button 0, button 1
  Step();
  const FrameId line = Child(pane, GM_STATUS_LINE_WAIT);
  ASSERT_TRUE(line);
  const FrameId clock = Child(line, GM_STATUS_CHILD_CLOCK);
  ASSERT_TRUE(clock);
  EXPECT_EQ(CodedOf(clock), Duration(45));
  EXPECT_TRUE(Child(line, GM_STATUS_CHILD_BUTTON1));
  EXPECT_TRUE(FrameHasClass(line, UiCtlTipProc));
  // Button 0 blinks (its timer 0) from 30 s left on.
  auto blinking = [&] { return TimerRunning(Child(line, GM_STATUS_CHILD_BUTTON0), 0); };
  ASSERT_TRUE(Child(line, GM_STATUS_CHILD_BUTTON0));
  EXPECT_FALSE(blinking());
  Run(10);
  EXPECT_EQ(CodedOf(clock), Duration(35));
  EXPECT_FALSE(blinking());
  Run(5.5f);  // 29.5 s left: still shown as 30, the check waits for a new value
  EXPECT_FALSE(blinking());
  Run(0.5f);  // 29 s left
  EXPECT_TRUE(blinking());
  Run(40);
  EXPECT_EQ(CodedOf(clock), Duration(0));  // stays at 0:00
  EXPECT_TRUE(blinking());
  // A later record with more than 30 s stops the flashing.
  Wait(text.c_str(), 0x03, 12, 90);
  EXPECT_FALSE(blinking());
  Run(1);
  EXPECT_FALSE(blinking());
  EXPECT_EQ(CodedOf(clock), Duration(89));
  const FrameId calm = Child(line, GM_STATUS_CHILD_BUTTON0);
  // Button 0 broadcasts its line id; button 1 disables itself and asks the
  // party once.
  FrameNotify(calm, 6, 0, nullptr);
  EXPECT_EQ(Heard(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x100001A2, 12}}));
  const FrameId cancel = Child(line, GM_STATUS_CHILD_BUTTON1);
  FrameNotify(cancel, 6, 0, nullptr);
  EXPECT_FALSE(FrameIsEnabled(cancel));
  EXPECT_EQ(W().statusRequests, 1u);
  // An empty text removes the line.
  Wait(nullptr, 0, 0, 0);
  EXPECT_FALSE(Child(pane, GM_STATUS_LINE_WAIT));
}

TEST_F(MissionStatusTest, PartyWaitFlagsMakeTheirButtons) {
  const FrameId      pane = Pane();
  const std::wstring text = TextEncode(9501);
  const struct {
    uint32_t f;
    bool     b0, b1, b2;
  } cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, false}, {4, false, false, true},
               {7, true, true, true}};
  for (const auto& c : cases) {
    Wait(text.c_str(), c.f, 3, 0);
    const FrameId line = Child(pane, GM_STATUS_LINE_WAIT);
    ASSERT_TRUE(line);
    EXPECT_EQ(Child(line, GM_STATUS_CHILD_BUTTON0) != 0, c.b0) << c.f;
    EXPECT_EQ(Child(line, GM_STATUS_CHILD_BUTTON1) != 0, c.b1) << c.f;
    EXPECT_EQ(Child(line, GM_STATUS_CHILD_BUTTON2) != 0, c.b2) << c.f;
    EXPECT_FALSE(Child(line, GM_STATUS_CHILD_CLOCK)) << c.f;  // no seconds: no clock
  }
  // Button 2 is enabled only when nobody answers the query, and follows
  // 0x10000188; pressed, it broadcasts its line id.
  const FrameId line = Child(pane, GM_STATUS_LINE_WAIT);
  EXPECT_TRUE(FrameIsEnabled(Child(line, GM_STATUS_CHILD_BUTTON2)));
  g_button2Reply = 1;
  Wait(text.c_str(), 4, 3, 0);
  EXPECT_FALSE(FrameIsEnabled(Child(line, GM_STATUS_CHILD_BUTTON2)));
  uint32_t zero = 0;
  Broadcast(0x10000188, &zero);
  EXPECT_TRUE(FrameIsEnabled(Child(line, GM_STATUS_CHILD_BUTTON2)));
  FrameNotify(Child(line, GM_STATUS_CHILD_BUTTON2), 6, 0, nullptr);
  EXPECT_EQ(Heard(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x10000187, 3}}));
}

TEST_F(MissionStatusTest, TheLeaderWaitLineAndTheScoreBoxesUnderIt) {
  const FrameId pane  = Pane();
  const FrameId boxes = Child(pane, GM_STATUS_CHILD_BOXES);
  ASSERT_TRUE(boxes);
  EXPECT_TRUE(FrameIsShown(boxes));
  // The leader never sees it.
  W().leader   = true;
  uint32_t one = 1;
  Broadcast(UI_MSG_PARTY_ENTERING, &one);
  EXPECT_FALSE(Child(pane, GM_STATUS_LINE_REDIRECT));
  // A member whose party enters the mission sees text 59834 with the
  // leader's name once the redirect line is cleared.
  W().leader    = false;
  W().entering  = true;
  W().names[77] = L"Ayla";
  const std::wstring redirect = TextEncode(9502);
  PartyMsgWaitText   wait     = {redirect.c_str(), 1, 0};
  Broadcast(UI_MSG_PARTY_WAIT_TEXT, &wait);
  FrameId line = Child(pane, GM_STATUS_LINE_REDIRECT);
  ASSERT_TRUE(line);
  EXPECT_FALSE(FrameIsShown(boxes));
  EXPECT_TRUE(Child(line, GM_STATUS_CHILD_BUTTON1));
  uint32_t zero = 0;
  Broadcast(UI_MSG_PARTY_WAIT, &zero);
  line = Child(pane, GM_STATUS_LINE_REDIRECT);
  ASSERT_TRUE(line);
  EXPECT_EQ(CodedOf(Child(line, GM_STATUS_CHILD_TEXT)), TextEncodeF(59834, TEXT_PARAM_STR1, L"Ayla", 0));
  EXPECT_FALSE(Child(line, GM_STATUS_CHILD_BUTTON1));
  // No name known: text 3; no leader entry (server order): text 3, logged.
  W().names.clear();
  Broadcast(UI_MSG_PARTY_ENTERING, &one);
  const std::wstring none = TextEncodeF(59834, TEXT_PARAM_SEG1, TextEncode(3), 0);
  EXPECT_EQ(CodedOf(Child(Child(pane, GM_STATUS_LINE_REDIRECT), GM_STATUS_CHILD_TEXT)), none);
  W().hasLeaderEntry = false;
  Broadcast(UI_MSG_PARTY_ENTERING, &one);
  EXPECT_EQ(CodedOf(Child(Child(pane, GM_STATUS_LINE_REDIRECT), GM_STATUS_CHILD_TEXT)), none);
  // Value 0 removes it and the boxes come back.
  Broadcast(UI_MSG_PARTY_ENTERING, &zero);
  EXPECT_FALSE(Child(pane, GM_STATUS_LINE_REDIRECT));
  EXPECT_TRUE(FrameIsShown(boxes));
  // The party-wait line hides them too, the clock line does not.
  const std::wstring text = TextEncode(9503);
  MissionCliClockMsg clock = {1, 0, text.c_str()};
  Broadcast(UI_MSG_CLOCK_CHANGED, &clock);
  EXPECT_TRUE(FrameIsShown(boxes));
  Wait(text.c_str(), 0, 1, 0);
  EXPECT_FALSE(FrameIsShown(boxes));
  Wait(nullptr, 0, 1, 0);
  EXPECT_TRUE(FrameIsShown(boxes));
}

TEST_F(MissionStatusTest, ThreeLinesAreAllLaidOut) {
  const FrameId      pane = Pane();
  const std::wstring text = TextEncode(9504);
  PartyMsgWaitText   wait = {text.c_str(), 0, 60};
  Broadcast(UI_MSG_PARTY_WAIT_TEXT, &wait);
  Wait(text.c_str(), 0, 1, 30);
  MissionCliClockMsg clock = {1, 0, text.c_str()};
  Broadcast(UI_MSG_CLOCK_CHANGED, &clock);
  Step();
  MathRect r[3];
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(Child(pane, i + 1)) << i;
    r[i] = RectOf(Child(pane, i + 1));
    EXPECT_GT(r[i].x1 - r[i].x0, 0) << i;
    EXPECT_GT(r[i].y1 - r[i].y0, 0) << i;
  }
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t j = i + 1; j < 3; ++j) {
      const bool apart = r[i].x1 <= r[j].x0 || r[j].x1 <= r[i].x0 || r[i].y1 <= r[j].y0 || r[j].y1 <= r[i].y0;
      EXPECT_TRUE(apart) << i << " " << j;
    }
  // Wide boxes: the lines sit in a row at the top: 1 left of the centre,
  // 3 right of it and 2 after 3.
  EXPECT_FLOAT_EQ(r[0].x1, 560 + 400 - 5);
  EXPECT_FLOAT_EQ(r[2].x0, 560 + 400 + 5);
  EXPECT_FLOAT_EQ(r[1].x0, r[2].x1 + 10);
}

TEST_F(MissionStatusTest, TheMissionClockIsReadEveryQuarterSecond) {
  const FrameId      pane = Pane();
  const std::wstring text = TextEncode(9505);
  W().hasClock            = true;
  W().clockMs             = 61500;
  MissionCliClockMsg clock = {0, 0, text.c_str()};
  Broadcast(UI_MSG_CLOCK_CHANGED, &clock);
  const FrameId line = Child(pane, GM_STATUS_LINE_CLOCK);
  ASSERT_TRUE(line);
  EXPECT_FALSE(FrameHasClass(line, UiCtlTipProc));  // a = 0: plain insets
  MathRect insets;
  FrameGetInsets(&insets, line);
  EXPECT_FLOAT_EQ(insets.x0, 7);
  EXPECT_FLOAT_EQ(insets.y0, 9);
  const FrameId shown = Child(line, GM_STATUS_CHILD_CLOCK);
  ASSERT_TRUE(shown);
  EXPECT_EQ(CodedOf(shown), Duration(62));  // 61.5 rounds to even
  W().clockMs = 0xFFFFFFFF;  // a 32-bit clock: kept within the shown range
  Run(0.3f);
  EXPECT_EQ(CodedOf(shown), Duration(0x3FFFFF));
  // b set: no clock; a set: the tip frame; in an outpost the waiting
  // leader gets button 1 unless the mission kind is 4.
  W().leader   = true;
  W().waiting  = true;
  clock        = {1, 1, text.c_str()};
  Broadcast(UI_MSG_CLOCK_CHANGED, &clock);
  EXPECT_FALSE(Child(line, GM_STATUS_CHILD_CLOCK));
  EXPECT_TRUE(FrameHasClass(line, UiCtlTipProc));
  EXPECT_TRUE(Child(line, GM_STATUS_CHILD_BUTTON1));
  W().missionKind = 4;
  Broadcast(UI_MSG_CLOCK_CHANGED, &clock);
  EXPECT_FALSE(Child(line, GM_STATUS_CHILD_BUTTON1));
  Broadcast(UI_MSG_CLOCK_REMOVED);
  EXPECT_FALSE(Child(pane, GM_STATUS_LINE_CLOCK));
}

TEST_F(MissionStatusTest, RecordsALineCannotUseAreMadeSafe) {
  const FrameId pane = Pane();
  const FrameId line = FrameCreate(pane, 0x300, GM_STATUS_LINE_CLOCK, GmMissionStatusLineProc, 0, nullptr);
  GmStatusLineRecord r = {20, 0, 0x10, nullptr, GM_TIMER_NONE, 0};  // seconds without a timer
  FrameSendMessage(line, 70, &r, nullptr);
  EXPECT_FALSE(Child(line, GM_STATUS_CHILD_CLOCK));
  r = {0, 0, 0x10, nullptr, GM_TIMER_COUNTDOWN, 0};  // a countdown of 0 shows 0:00
  FrameSendMessage(line, 70, &r, nullptr);
  ASSERT_TRUE(Child(line, GM_STATUS_CHILD_CLOCK));
  EXPECT_EQ(CodedOf(Child(line, GM_STATUS_CHILD_CLOCK)), Duration(0));
  r = {5, 0, 0x10, nullptr, 77, 0};  // an unknown timer type
  FrameSendMessage(line, 70, &r, nullptr);
  EXPECT_FALSE(Child(line, GM_STATUS_CHILD_CLOCK));
  r = {5, 0, 0x10, nullptr, GM_TIMER_COUNTUP, 0};  // counts up from 0
  FrameSendMessage(line, 70, &r, nullptr);
  Run(2.1f);
  EXPECT_EQ(CodedOf(Child(line, GM_STATUS_CHILD_CLOCK)), Duration(2));
}

// ---- score boxes ----

MissionCliScore Score(uint32_t flags, const wchar_t* title, const wchar_t* value, uint32_t icon, uint32_t colour) {
  return MissionCliScore{flags, 0, title, 0xFFFFFFFF, value, {0xFFFF0000, icon, colour}};
}

TEST_F(MissionStatusTest, AChangedValueFlashesButTheFirstShowingNever) {
  const FrameId      pane  = Pane();
  const FrameId      boxes = Child(pane, GM_STATUS_CHILD_BOXES);
  const std::wstring title = TextEncode(9600), a = TextEncode(9601), b = TextEncode(9602);
  MissionCliScore    s     = Score(0, title.c_str(), a.c_str(), 3, 2);
  UiMsgScoreSet      set   = {1, &s};
  Broadcast(UI_MSG_SCORE_SET, &set);
  const FrameId box = Child(boxes, 1);
  ASSERT_TRUE(box);
  EXPECT_EQ(W().effects, 0u);
  EXPECT_TRUE(Child(box, SCORE_BOX_CHILD_ICON));
  EXPECT_EQ(W().fills, std::vector<uint32_t>{2});
  EXPECT_EQ(CodedOf(Child(box, SCORE_BOX_CHILD_TITLE)), title);
  Broadcast(UI_MSG_SCORE_SET, &set);  // the same value: no flash
  EXPECT_EQ(W().effects, 0u);
  s.text2 = b.c_str();
  Broadcast(UI_MSG_SCORE_SET, &set);
  EXPECT_EQ(Child(boxes, 1), box);
  EXPECT_EQ(W().effects, 1u);
  ASSERT_TRUE(Child(box, SCORE_BOX_CHILD_EFFECT));
  EXPECT_FLOAT_EQ(W().effectSize, 2 * FrameGetFontHeight(Child(box, SCORE_BOX_CHILD_VALUE)));
  EXPECT_EQ(FrameGetLayer(Child(box, SCORE_BOX_CHILD_EFFECT)), 1);
  // Text style 10 with flag 0x01.
  s.flags = GM_SCORE_BOX_TEXT_LARGE;
  Broadcast(UI_MSG_SCORE_SET, &set);
  EXPECT_EQ(FrameGetTextStyle(Child(box, SCORE_BOX_CHILD_VALUE)), 10u);
  // An empty value removes the value text, an empty title the title.
  s.text2 = nullptr;
  s.text1 = nullptr;
  Broadcast(UI_MSG_SCORE_SET, &set);
  EXPECT_FALSE(Child(box, SCORE_BOX_CHILD_VALUE));
  EXPECT_FALSE(Child(box, SCORE_BOX_CHILD_TITLE));
  uint32_t id = 1;
  Broadcast(UI_MSG_SCORE_REMOVED, &id);
  EXPECT_FALSE(Child(boxes, 1));
}

TEST_F(MissionStatusTest, BoxClocksIconsAndIdsOutOfRange) {
  const FrameId      pane  = Pane();
  const FrameId      boxes = Child(pane, GM_STATUS_CHILD_BOXES);
  const std::wstring value = TextEncode(9603);
  W().scoreTimers[4]       = 125400;
  MissionCliScore s        = Score(GM_SCORE_BOX_CLOCK, nullptr, nullptr, 18, 2);
  UiMsgScoreSet   set      = {4, &s};
  Broadcast(UI_MSG_SCORE_SET, &set);
  const FrameId box = Child(boxes, 4);
  ASSERT_TRUE(box);
  ASSERT_TRUE(Child(box, SCORE_BOX_CHILD_CLOCK));
  EXPECT_EQ(CodedOf(Child(box, SCORE_BOX_CHILD_CLOCK)), Duration(125));
  EXPECT_TRUE(TimerRunning(box, 0));
  W().scoreTimers[4] = 124100;
  Run(0.55f);
  EXPECT_EQ(CodedOf(Child(box, SCORE_BOX_CHILD_CLOCK)), Duration(124));
  // The flag cleared stops the clock at once.
  s.flags = 0;
  Broadcast(UI_MSG_SCORE_SET, &set);
  EXPECT_FALSE(Child(box, SCORE_BOX_CHILD_CLOCK));
  EXPECT_FALSE(TimerRunning(box, 0));
  // Icons 11, 12, 13, 15 and 18 show none; a valid one does, untinted with
  // colour 0.
  for (uint32_t icon : {11u, 12u, 13u, 15u, 18u, 0xFFFFFFFFu}) {
    s.values[1] = icon;
    Broadcast(UI_MSG_SCORE_SET, &set);
    EXPECT_FALSE(Child(box, SCORE_BOX_CHILD_ICON)) << icon;
  }
  W().fills.clear();
  s.values[1] = 17;
  s.values[2] = 0;
  Broadcast(UI_MSG_SCORE_SET, &set);
  EXPECT_TRUE(Child(box, SCORE_BOX_CHILD_ICON));
  EXPECT_TRUE(W().fills.empty());
  // Box ids beyond 5 have no place: dropped.
  set.index = 6;
  Broadcast(UI_MSG_SCORE_SET, &set);
  set.index = 0xFFFFFFFF;
  Broadcast(UI_MSG_SCORE_SET, &set);
  EXPECT_FALSE(Child(boxes, 6));
  // A record missing is dropped too.
  UiMsgScoreSet empty = {2, nullptr};
  Broadcast(UI_MSG_SCORE_SET, &empty);
  EXPECT_FALSE(Child(boxes, 2));
}

TEST_F(MissionStatusTest, BoxesFollowTheContainersQuadrantAndShape) {
  // The container on its own, placed by the test.
  const FrameId      boxes = FrameCreate(view, 0x300, 0, ScoreBoxContainerProc, 0, nullptr);
  const std::wstring value = TextEncode(9604);
  MissionCliScore    s     = Score(0, nullptr, value.c_str(), 18, 1);
  for (uint32_t id : {0u, 1u, 3u}) {
    UiMsgScoreSet set = {id, &s};
    Broadcast(UI_MSG_SCORE_SET, &set);
  }
  // Placed on the view's upper half: the row at the container's top, box
  // 3 108 below it.
  FrameSetRectOrigin(boxes, FramePoint{0, 700}, FramePoint{466, 208});
  Step();
  Step();
  const MathRect c  = RectOf(boxes);
  MathRect       b0 = RectOf(Child(boxes, 0)), b1 = RectOf(Child(boxes, 1)), b3 = RectOf(Child(boxes, 3));
  EXPECT_FLOAT_EQ(b1.x0 - c.x0, 466 / 2.0f - (1.5f * 150 + 8));
  EXPECT_FLOAT_EQ(b0.x0 - b1.x0, 158);
  EXPECT_FLOAT_EQ(b0.y1 - c.y0, 208);  // at the top of its cell
  EXPECT_FLOAT_EQ(b3.y1 - c.y0, 208 - 108);
  // The lower half: the row at the bottom edge and box 3 above it.
  FrameSetRectOrigin(boxes, FramePoint{0, 100}, FramePoint{466, 208});
  Step();
  Step();
  const MathRect c2 = RectOf(boxes);
  b0                = RectOf(Child(boxes, 0));
  b3                = RectOf(Child(boxes, 3));
  EXPECT_FLOAT_EQ(b0.y1 - c2.y0, 100);
  EXPECT_FLOAT_EQ(b3.y1 - c2.y0, 208);
  // Taller than wide: a column, at the left edge in the left half.
  FrameSetRectOrigin(boxes, FramePoint{0, 100}, FramePoint{308, 316});
  Step();
  Step();
  const MathRect c3 = RectOf(boxes);
  b0                = RectOf(Child(boxes, 0));
  b1                = RectOf(Child(boxes, 1));
  EXPECT_FLOAT_EQ(b0.x0 - c3.x0, 0);
  EXPECT_FLOAT_EQ(b1.x0 - c3.x0, 0);
  EXPECT_FLOAT_EQ(RectOf(Child(boxes, 3)).x0 - c3.x0, 158);
  EXPECT_NE(b0.y0, b1.y0);
}

// ---- score summary ----

TEST_F(MissionStatusTest, TheSummarysSingleLineAndItsHalves) {
  const std::wstring a = TextEncode(9700), b = TextEncode(9701), c = TextEncode(9702);
  ScoreSummaryMsg    m = {0, a.c_str(), 0, b.c_str(), 0};
  const FrameId      s = FrameCreate(view, 0x100, 100, GmScoreSummaryProc, (uintptr_t)&m, nullptr);
  FrameSetRectOrigin(s, FramePoint{0, 900}, FramePoint{800, 100});
  Step();
  ASSERT_TRUE(Child(s, SCORE_SUMMARY_CHILD_LINE));
  EXPECT_FALSE(Child(s, SCORE_SUMMARY_CHILD_A));
  EXPECT_EQ(CodedOf(Child(s, SCORE_SUMMARY_CHILD_LINE)), a);
  // Team colours add the halves above the line, which stays.
  m = {1, a.c_str(), 2, b.c_str(), 0};
  FrameSendMessage(s, 70, &m, nullptr);
  Step();
  ASSERT_TRUE(Child(s, SCORE_SUMMARY_CHILD_A));
  ASSERT_TRUE(Child(s, SCORE_SUMMARY_CHILD_B));
  EXPECT_TRUE(Child(s, SCORE_SUMMARY_CHILD_LINE));
  const MathRect ra = RectOf(Child(s, SCORE_SUMMARY_CHILD_A)), rb = RectOf(Child(s, SCORE_SUMMARY_CHILD_B));
  const MathRect rl = RectOf(Child(s, SCORE_SUMMARY_CHILD_LINE));
  EXPECT_FLOAT_EQ(ra.x1, 400);
  EXPECT_FLOAT_EQ(rb.x0, 400);
  EXPECT_FLOAT_EQ(ra.y0, rl.y1);
  EXPECT_EQ(W().effects, 0u);  // side A's text was the line's: no change
  // Side A changes: it flashes 12 inside its left end.
  m.textA = c.c_str();
  FrameSendMessage(s, 70, &m, nullptr);
  EXPECT_EQ(W().effects, 1u);
  ASSERT_TRUE(Child(s, SCORE_SUMMARY_CHILD_FLASH_A));
  EXPECT_FALSE(Child(s, SCORE_SUMMARY_CHILD_FLASH_B));
  EXPECT_FLOAT_EQ(W().effectSize, 2 * std::max(ra.y1 - ra.y0, 24.0f));
  // Both colours 0 again remove the halves.
  m = {0, b.c_str(), 0, nullptr, 0};
  FrameSendMessage(s, 70, &m, nullptr);
  EXPECT_FALSE(Child(s, SCORE_SUMMARY_CHILD_A));
  EXPECT_FALSE(Child(s, SCORE_SUMMARY_CHILD_B));
  EXPECT_EQ(CodedOf(Child(s, SCORE_SUMMARY_CHILD_LINE)), b);
}

}  // namespace
