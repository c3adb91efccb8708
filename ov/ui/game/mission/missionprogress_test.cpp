// The mission progress pane on the frame system over the recording
// graphics back end, its neighbours doubles (testing/missionhud_doubles.h).
// Expected values are the rules worked out case by case: bars stacked from
// the pane's corner by its quadrant and shape, fades in and out, the spring
// of mission 467 (about 91 % after 1 s at 20 frames a second, from
// gen_missionhud.py's spring), and server values kept within range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/rtl/propctx.h"
#include "engine/controls/ctltest.h"
#include "engine/text/text.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/mission/missionwnd.h"
#include "ov/ui/game/mission/testing/missionhud_doubles.h"

using missionhud_doubles::W;

namespace {

// The property context is current before the base fixture starts and goes away only after it has
// shut down, so frames are created and torn down with a context in place. The view is 1920 by
// 1080, so a pane's quadrant is judged against the point 960, 540.
class MissionProgressTest : public CtlFixture {
 protected:
  void SetUp() override {
    prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(prop);
    CtlFixture::SetUp();
    missionhud_doubles::Reset();
    view = Parent();
    FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{1920, 1080});
    // Ids 1, 2 and 5 get 0.25, 0.5 and 1.25; the last lies above 1 so that the upper limit is
    // tested. This has to follow the doubles' Reset.
    for (uint32_t id : {1u, 2u, 5u}) {
      W().progress[id].label = TextEncode(9800 + id);
      W().progress[id].value = 0.25f * (float)id;
    }
  }
  void TearDown() override {
    CtlFixture::TearDown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  FrameId Pane(FramePoint pos, FramePoint size) {
    FrameId pane = FrameCreate(view, 0, 84, GmMissionProgressProc, 0, nullptr);
    FrameSetRectOrigin(pane, pos, size);
    Step();
    return pane;
  }
  static void Add(uint32_t id) { FrameBroadcastMessage(UI_MSG_PROGRESS_ADDED, &id, nullptr); }
  static void Remove(uint32_t id) { FrameBroadcastMessage(UI_MSG_PROGRESS_REMOVED, &id, nullptr); }
  static void Changed(uint32_t id) { FrameBroadcastMessage(UI_MSG_PROGRESS_CHANGED, &id, nullptr); }
  // Time passes in steps of 0.05 s, so Run(0.1f) makes 2 steps. Rounding keeps a product just
  // under a whole number from losing one.
  static void Run(float seconds) {
    for (int i = 0; i < (int)std::lround(seconds * 20); ++i)
      Advance(0.05f);
  }
  // Takes off the pane's own corner, so expected values hold wherever the pane stands.
  static MathRect RelRect(FrameId frame, FrameId to) {
    MathRect r, o;
    FrameGetRect(&r, frame);
    FrameGetRect(&o, to);
    return MathRect{r.x0 - o.x0, r.y0 - o.y0, r.x1 - o.x0, r.y1 - o.y0};
  }
  // Reads the bar itself, two levels below the item, on the scale of 2,048. An unanswered message
  // also reads as 0, so an expected 0 is weaker evidence than any other value.
  static uint32_t Value(FrameId item) {
    uint32_t v = 0;
    FrameSendMessage(FrameGetChild(FrameGetChild(item, 0), 0), CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &v);
    return v;
  }
  static std::wstring Label(FrameId item) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(FrameGetChild(item, 1), &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  FrameId      view = 0;
  PropContext* prop = nullptr;
};

// The pane's centre is 1600, 900: right of 960 and, as y grows upward, above 540. Being wider than
// tall, it stacks lying bars, 3 apart.
TEST_F(MissionProgressTest, WideUpperRightStacksDownFromTheTopRight) {
  const FrameId pane = Pane(FramePoint{1400, 800}, FramePoint{400, 200});
  Add(1);
  Add(2);
  Step();
  Step();
  const FrameId a = FrameGetChild(pane, 1), b = FrameGetChild(pane, 2);
  ASSERT_TRUE(a && b);
  const MathRect ra = RelRect(a, pane), rb = RelRect(b, pane);
  EXPECT_FLOAT_EQ(ra.y1, 200);  // the first at the top
  EXPECT_FLOAT_EQ(ra.x1, 400);
  EXPECT_FLOAT_EQ(rb.y1, ra.y0 - 3);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(a, 1)));  // labelled
  EXPECT_EQ(Label(a), W().progress[1].label);
  EXPECT_EQ(Value(a), 512u);  // 0.25 x 2,048
  EXPECT_EQ(Value(b), 1024u);
}

// Id 2 is added before id 1 and takes the corner, so the order of arrival decides the place, not
// the id.
TEST_F(MissionProgressTest, WideLowerLeftStacksUpFromTheBottomLeft) {
  const FrameId pane = Pane(FramePoint{100, 100}, FramePoint{400, 200});
  Add(2);
  Add(1);
  Step();
  Step();
  const MathRect first = RelRect(FrameGetChild(pane, 2), pane), second = RelRect(FrameGetChild(pane, 1), pane);
  EXPECT_FLOAT_EQ(first.y0, 0);
  EXPECT_FLOAT_EQ(first.x0, 0);
  EXPECT_FLOAT_EQ(second.y0, first.y1 + 3);
}

// The centre 1750, 300 is right and low. The first bar spans 84 to 100; the second starts its
// stack offset at 16 + 2 = 18 and so ends at 82.
TEST_F(MissionProgressTest, TallerThanWideShowsStandingBarsWithoutLabels) {
  const FrameId pane = Pane(FramePoint{1700, 100}, FramePoint{100, 400});
  Add(1);
  Add(5);
  Step();
  Step();
  const FrameId a = FrameGetChild(pane, 1), b = FrameGetChild(pane, 5);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(a, 1)));
  const MathRect ra = RelRect(a, pane), rb = RelRect(b, pane);
  EXPECT_FLOAT_EQ(ra.x1, 100);  // from the right edge leftward
  EXPECT_FLOAT_EQ(ra.x1 - ra.x0, 16);
  EXPECT_FLOAT_EQ(rb.x1, ra.x0 - 2);
  EXPECT_FLOAT_EQ(ra.y0, 0);  // lower half: at the bottom
  EXPECT_FLOAT_EQ(ra.y1, 400);
  EXPECT_EQ(Value(b), 2048u);  // 1.25 kept at 1
}

TEST_F(MissionProgressTest, ItemsFadeInAndOutAndComeBackDuringTheFade) {
  const FrameId pane = Pane(FramePoint{1400, 800}, FramePoint{400, 200});
  Add(1);
  const FrameId item = FrameGetChild(pane, 1);
  EXPECT_FLOAT_EQ(FrameGetOpacity(item), 0);
  // The bounds are wide on purpose: they ask for a fade under way after two steps, not for one
  // exact curve.
  Run(0.1f);
  EXPECT_GT(FrameGetOpacity(item), 0.2f);
  EXPECT_LT(FrameGetOpacity(item), 0.8f);
  Run(0.2f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(item), 1);
  Remove(1);
  Run(0.2f);
  EXPECT_GT(FrameGetOpacity(item), 0);
  EXPECT_LT(FrameGetOpacity(item), 1);
  Add(1);  // reported again: from 0, and it stays
  EXPECT_EQ(FrameGetChild(pane, 1), item);
  EXPECT_FLOAT_EQ(FrameGetOpacity(item), 0);
  // A removed item is gone within 0.5 s, so a full second would expose a removal still pending
  // after the second Add.
  Run(1);
  EXPECT_TRUE(FrameIsValid(item));
  EXPECT_FLOAT_EQ(FrameGetOpacity(item), 1);
  Remove(1);
  Run(0.5f);
  EXPECT_FALSE(FrameGetChild(pane, 1));
  // Ids beyond the client's 32 are refused.
  Add(32);
  EXPECT_FALSE(FrameGetChild(pane, 32));
}

TEST_F(MissionProgressTest, MissionSmoothingGlidesAndOthersJump) {
  W().progress[2].value = 0;
  W().mission           = GM_PROGRESS_SMOOTH_MISSION;
  const FrameId pane    = Pane(FramePoint{1400, 800}, FramePoint{400, 200});
  Add(2);
  const FrameId item = FrameGetChild(pane, 2);
  EXPECT_EQ(Value(item), 0u);
  W().progress[2].value = 1;
  Changed(2);
  // The spring starts at rest: its first 0.05 s step reaches only about 0.0175, or 36 of 2,048.
  EXPECT_LT(Value(item), 100u);  // no jump
  Run(1);
  const float shown = (float)Value(item) / 2048;
  // With a rate of 4 per second, the distance left after 1 s is about 5 x exp(-4) = 0.092, which
  // puts the bar near 0.908.
  EXPECT_GT(shown, 0.85f);
  EXPECT_LT(shown, 0.95f);
  Run(3);
  EXPECT_GT(Value(item), 2030u);
  // Another mission: the value at once.
  W().mission = 5;
  // The old item must be gone before the next Add, or that would bring back the same frame with
  // its spring state.
  Remove(2);
  Run(0.5f);
  W().progress[2].value = 0.5f;
  Add(2);
  EXPECT_EQ(Value(FrameGetChild(pane, 2)), 1024u);
}

TEST_F(MissionProgressTest, DataThatFailsKeepsTheLastValuesWithAnEmptyLabel) {
  const FrameId pane = Pane(FramePoint{1400, 800}, FramePoint{400, 200});
  Add(1);
  const FrameId item = FrameGetChild(pane, 1);
  EXPECT_EQ(Value(item), 512u);
  W().progress[1].value = std::numeric_limits<float>::quiet_NaN();
  Changed(1);
  EXPECT_EQ(Value(item), 0u);
  W().progress[1].value = -3;
  Changed(1);
  EXPECT_EQ(Value(item), 0u);
  W().progress[1].value = 0.5f;
  Changed(1);
  EXPECT_EQ(Value(item), 1024u);
  // With the record gone the lookup fails, which differs from a bad number: NaN and -3 empty the
  // bar, while a failed lookup leaves 1,024 standing.
  W().progress.erase(1);
  Changed(1);
  EXPECT_EQ(Value(item), 1024u);
  EXPECT_TRUE(Label(item).empty());
  // A label missing: empty; orientations of 2 and more are refused.
  W().progress[1].value = 0.75f;
  Changed(1);
  EXPECT_EQ(Value(item), 1536u);
  // Both the item and its bar get the bad orientation. A standing item hides its label, so a label
  // still shown means the item stayed horizontal.
  uint32_t o = 2;
  FrameSendMessage(item, 70, &o, nullptr);
  FrameSendMessage(FrameGetChild(item, 0), 70, &o, nullptr);
  Step();
  EXPECT_TRUE(FrameIsShown(FrameGetChild(item, 1)));
}

}  // namespace
