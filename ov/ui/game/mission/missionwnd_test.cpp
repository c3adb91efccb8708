// The title labels and the cut scene layer on the frame system over the
// recording graphics back end, their neighbours doubles
// (testing/missionhud_doubles.h). Expected values are the rules worked out
// case by case: bar heights from the root's shape, the label's fade-in 3 s
// after arrival, its second line 1 s later and its fade-out 6 s after the
// first; and the server's messages out of order, which are dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/rtl/propctx.h"
#include "engine/controls/ctltest.h"
#include "engine/text/text.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/mission/missionwnd.h"
#include "ov/ui/game/mission/testing/missionhud_doubles.h"

using missionhud_doubles::W;

namespace {

struct SubtitleMsg {
  const wchar_t* text;
  uint32_t       ms;
};
struct TitleMsg {
  const wchar_t* text;
  const wchar_t* subText;
  uint32_t       ms;
};
struct FadeMsg {
  float    seconds;
  uint32_t colour;
  uint32_t mode;
};

class MissionWndTest : public CtlFixture {
 protected:
  void SetUp() override {
    prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(prop);
    CtlFixture::SetUp();
    missionhud_doubles::Reset();
    W().missionNames[5]   = 9001;
    W().missionNames[646] = 9002;
    view                  = Parent();
    FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{1920, 1080});
  }
  void TearDown() override {
    CtlFixture::TearDown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  FrameId Layer(uint32_t styles = 128) {
    FrameId fx = FrameCreate(view, styles, 1, GmCineFxProc, 0, nullptr);
    FrameSetLayer(fx, 5);
    Step();
    return fx;
  }
  // Frames of 1/20 s, so that fades end and their frames go.
  static void Run(float seconds) {
    for (int i = 0; i < (int)std::lround(seconds * 20); ++i)
      Advance(0.05f);
  }
  static void Broadcast(uint32_t msg, void* data = nullptr) { FrameBroadcastMessage(msg, data, nullptr); }
  static MathRect RectOf(FrameId frame) {
    MathRect r;
    FrameGetRect(&r, frame);
    return r;
  }
  static FrameId Child(FrameId frame, uint32_t code) { return FrameGetChild(frame, (int32_t)code); }
  FrameId      view = 0;
  PropContext* prop = nullptr;
};

TEST_F(MissionWndTest, ACutSceneShowsBarsSkipButtonAndBlackUntilItEnds) {
  const FrameId fx = Layer();
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_BOTTOM));
  Broadcast(0x10000075, nullptr);  // a start with data word 0
  Step();
  const FrameId bottom = Child(fx, GM_CINE_CHILD_BOTTOM), top = Child(fx, GM_CINE_CHILD_TOP);
  ASSERT_TRUE(bottom && top);
  const float b = 1080.0f / 16;  // wider than 1.85:1
  EXPECT_FLOAT_EQ(RectOf(bottom).y0, 0);
  EXPECT_FLOAT_EQ(RectOf(bottom).y1, b);
  EXPECT_FLOAT_EQ(RectOf(top).y0, 1080 - b);
  EXPECT_FLOAT_EQ(RectOf(top).x1, 1920);
  const FrameId skip = Child(fx, GM_CINE_CHILD_SKIP);
  ASSERT_TRUE(skip);
  EXPECT_FLOAT_EQ(RectOf(skip).x1, 1920);  // the bottom right corner
  EXPECT_FLOAT_EQ(RectOf(skip).y0, 0);
  EXPECT_TRUE(Child(fx, GM_CINE_CHILD_COUNT));
  const FrameId overlay = Child(fx, GM_CINE_CHILD_OVERLAY);
  ASSERT_TRUE(overlay);
  EXPECT_FLOAT_EQ(FrameGetOpacity(overlay), 1);  // black at once
  EXPECT_EQ(FrameGetLayer(overlay), -1);
  EXPECT_TRUE(Child(fx, GM_CINE_CHILD_LABEL));  // the loading title
  // The skip button asks the server once and disables itself.
  FrameNotify(skip, 6, 0, nullptr);
  EXPECT_EQ(W().skips, 1u);
  EXPECT_FALSE(FrameIsEnabled(skip));
  // The end: bars, buttons and title go, the black fades out in 0.5 s.
  Broadcast(0x10000079);
  Step();
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_BOTTOM));
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_TOP));
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_SKIP));
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_COUNT));
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_LABEL));
  Run(0.25f);
  ASSERT_TRUE(Child(fx, GM_CINE_CHILD_OVERLAY));
  EXPECT_NEAR(FrameGetOpacity(Child(fx, GM_CINE_CHILD_OVERLAY)), 0.5f, 0.1f);
  Run(0.5f);
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_OVERLAY));
  EXPECT_TRUE(FrameIsValid(fx));
}

TEST_F(MissionWndTest, BarHeightsFollowTheRootsShape) {
  const struct {
    uint32_t w, h;
    float    bar;
  } cases[] = {{1024, 768, (768 - 1024 / 1.85f) / 2}, {1920, 1080, 1080.0f / 16}, {1000, 1000, (1000 - 1000 / 1.85f) / 2}, {1000, 2500, 2500.0f / 4}};
  for (const auto& c : cases) {
    FrameOnSizeEvent(c.w, c.h);
    FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{(float)c.w, (float)c.h});
    const FrameId fx = Layer();
    uint32_t      on = 1;
    Broadcast(0x10000078, &on);
    Step();
    ASSERT_TRUE(Child(fx, GM_CINE_CHILD_BOTTOM));
    EXPECT_NEAR(RectOf(Child(fx, GM_CINE_CHILD_BOTTOM)).y1, c.bar, 0.01f) << c.w;
    MathRect insets;
    GmCinematicGetBarInsets(&insets);
    EXPECT_NEAR(insets.y0, c.bar, 0.01f);
    EXPECT_NEAR(insets.y1, c.bar, 0.01f);
    on = 0;
    Broadcast(0x10000078, &on);
    EXPECT_FALSE(Child(fx, GM_CINE_CHILD_BOTTOM));
    FrameDestroy(fx);
  }
}

TEST_F(MissionWndTest, AStartWithADataWordKeepsItsTitleAfterTheEnd) {
  const FrameId fx = Layer();
  Broadcast(0x10000075, reinterpret_cast<void*>(1));
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_OVERLAY));  // no black
  TitleMsg title = {TextEncode(9100), TextEncode(9101), 4000};
  Broadcast(0x10000077, &title);
  ASSERT_TRUE(Child(fx, GM_CINE_CHILD_LABEL));
  Broadcast(0x10000079);
  EXPECT_TRUE(Child(fx, GM_CINE_CHILD_LABEL));
}

TEST_F(MissionWndTest, MessagesOutOfTheServersOrderAreDropped) {
  // Started black (the view's entry cinematic): an end without a start,
  // a skip count before it and a fade-in without a fade leave the layer.
  const FrameId fx = Layer(128 | GM_CINE_STYLE_BLACK);
  ASSERT_TRUE(Child(fx, GM_CINE_CHILD_OVERLAY));
  EXPECT_FLOAT_EQ(FrameGetOpacity(Child(fx, GM_CINE_CHILD_OVERLAY)), 1);
  uint32_t votes[2] = {2, 4};
  Broadcast(0x10000074, votes);
  Broadcast(0x10000079);
  EXPECT_TRUE(Child(fx, GM_CINE_CHILD_OVERLAY));
  float seconds = 0.2f;
  Broadcast(0x1000007B, &seconds);
  Run(0.5f);
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_OVERLAY));
  // No overlay now: another fade-in touches nothing else.
  Broadcast(0x1000007B, &seconds);
  Run(0.5f);
  EXPECT_TRUE(FrameIsValid(fx));
  EXPECT_TRUE(FrameIsValid(view));
  // A second start reuses its children.
  Broadcast(0x10000075, reinterpret_cast<void*>(1));
  const FrameId skip = Child(fx, GM_CINE_CHILD_SKIP), count = Child(fx, GM_CINE_CHILD_COUNT);
  FrameEnable(skip, false);
  Broadcast(0x10000075, reinterpret_cast<void*>(1));
  EXPECT_EQ(Child(fx, GM_CINE_CHILD_SKIP), skip);
  EXPECT_EQ(Child(fx, GM_CINE_CHILD_COUNT), count);
  EXPECT_TRUE(FrameIsEnabled(skip));
  // The vote count shows only with votes.
  Broadcast(0x10000074, votes);
  EXPECT_TRUE(FrameIsShown(count));
  votes[0] = 0;
  Broadcast(0x10000074, votes);
  EXPECT_FALSE(FrameIsShown(count));
  Broadcast(0x1000007A);
  EXPECT_FALSE(FrameIsEnabled(skip));
  // Payloads missing are refused.
  for (uint32_t msg : {0x10000074u, 0x10000076u, 0x10000077u, 0x10000078u, 0x1000007Bu, 0x1000007Cu})
    Broadcast(msg, nullptr);
  EXPECT_TRUE(FrameIsValid(fx));
}

TEST_F(MissionWndTest, FadesOfAnyModeAndTime) {
  const FrameId fx = Layer();
  const struct {
    float    seconds;
    uint32_t mode;
    float    after;  // opacity at once
  } cases[] = {{0, 7, 1}, {-5, 99, 1}, {std::numeric_limits<float>::quiet_NaN(), 0xFFFFFFFF, 1},
               {std::numeric_limits<float>::infinity(), 3, 1}, {1, 7, 0}};
  for (const auto& c : cases) {
    FadeMsg m = {c.seconds, 0xFF204060, c.mode};
    Broadcast(0x1000007C, &m);
    const FrameId overlay = Child(fx, GM_CINE_CHILD_OVERLAY);
    ASSERT_TRUE(overlay);
    EXPECT_FLOAT_EQ(FrameGetOpacity(overlay), c.after) << c.seconds;
    FrameDestroy(overlay);
  }
  FadeMsg m = {1, 0xFF000000, 7};
  Broadcast(0x1000007C, &m);
  Run(0.5f);
  EXPECT_NEAR(FrameGetOpacity(Child(fx, GM_CINE_CHILD_OVERLAY)), 0.5f, 0.1f);
}

TEST_F(MissionWndTest, SubtitlesComeAndGoInTheBottomBar) {
  const FrameId fx = Layer();
  Broadcast(0x10000075, reinterpret_cast<void*>(1));
  const std::wstring first = TextEncode(9200);
  SubtitleMsg        m     = {first.c_str(), 1500};
  Broadcast(0x10000076, &m);
  Step();
  const FrameId subtitle = Child(fx, GM_CINE_CHILD_SUBTITLE);
  ASSERT_TRUE(subtitle);
  EXPECT_EQ(FrameGetTextStyle(subtitle), 11u);
  const MathRect r = RectOf(subtitle);
  EXPECT_NEAR((r.y0 + r.y1) / 2, 1080.0f / 32, 0.5f);  // centred in the bottom bar
  EXPECT_NEAR((r.x0 + r.x1) / 2, 960, 0.5f);
  Run(1.0f);
  EXPECT_TRUE(Child(fx, GM_CINE_CHILD_SUBTITLE));
  // A new subtitle replaces the old and restarts the time.
  m.ms = 1000;
  Broadcast(0x10000076, &m);
  Run(0.8f);
  EXPECT_TRUE(Child(fx, GM_CINE_CHILD_SUBTITLE));
  Run(0.3f);
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_SUBTITLE));
}

TEST_F(MissionWndTest, CtrlShiftBTogglesTheBarsOnlyWhilePrivileged) {
  const FrameId fx = Layer();
  EXPECT_TRUE(KeysOf(fx).empty());
  Key(fx, GM_CINE_KEY_BARS, 6);
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_BOTTOM));
  W().privileged = true;
  Broadcast(0x1000008A);
  EXPECT_EQ(KeysOf(fx).size(), 1u);
  Key(fx, GM_CINE_KEY_BARS, 2);  // Ctrl alone
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_BOTTOM));
  Key(fx, GM_CINE_KEY_BARS, 6);
  EXPECT_TRUE(Child(fx, GM_CINE_CHILD_BOTTOM));
  Key(fx, GM_CINE_KEY_BARS, 6);
  EXPECT_FALSE(Child(fx, GM_CINE_CHILD_BOTTOM));
  W().privileged = false;
  Broadcast(0x1000008A);
  EXPECT_TRUE(KeysOf(fx).empty());
}

TEST_F(MissionWndTest, TheMapsNameFadesInAfterThreeSecondsAndOutAfterSix) {
  GmLabelShowMapName(view);
  const FrameId label = Child(view, 0);
  ASSERT_TRUE(label);
  const FrameId text = Child(label, 0), sub = Child(label, 1);
  ASSERT_TRUE(text && sub);
  Run(2.9f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(text), 0);
  Run(0.2f);  // 3.1 s: the first line fades in over 2 s
  EXPECT_GT(FrameGetOpacity(text), 0);
  EXPECT_FLOAT_EQ(FrameGetOpacity(sub), 0);
  Run(1.0f);  // 4.1 s: the second line too
  EXPECT_GT(FrameGetOpacity(sub), 0);
  Run(4.8f);  // 8.9 s
  EXPECT_FLOAT_EQ(FrameGetOpacity(label), 1);
  Run(0.2f);  // 9.1 s: fading out over 2 s
  EXPECT_LT(FrameGetOpacity(label), 1);
  Run(2.0f);
  EXPECT_FALSE(FrameIsValid(label));
  EXPECT_EQ(GmLabelLiveCount(), 0u);
}

TEST_F(MissionWndTest, MapNamesByMissionAndKind) {
  const struct {
    uint32_t mission, map, kind, guild;
    bool     shown;
    uint32_t subStyle;
  } cases[] = {
      {5, 0, 0, 0, true, 9},  {646, 0, 0, 0, false, 0}, {5, 1, 0, 0, false, 0}, {5, 1, 2, 0, true, 9},
      {5, 1, 18, 0, true, 9}, {5, 0, 4, 3, true, 8},    {5, 0, 4, 0, true, 8},  {7, 0, 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    W().mission   = c.mission;
    W().map       = c.map;
    W().labelKind = c.kind;
    W().guild     = c.guild;
    GmLabelHideAll();
    Run(1.1f);
    GmLabelShowMapName(view);
    const FrameId label = Child(view, 0);
    EXPECT_EQ(label != 0, c.shown) << c.mission << " " << c.map << " " << c.kind;
    if (label && c.shown) {
      EXPECT_EQ(FrameGetTextStyle(Child(label, 1)), c.subStyle) << c.kind;
    }
  }
}

TEST_F(MissionWndTest, ANewLabelHidesTheOthersAndLongTitlesKeepTheirFade) {
  const std::wstring  a = TextEncode(9300);
  const GmLabelInfo   info{a.c_str(), nullptr, 0, 4294967.295f, 0xFFFFFFFF};
  const FrameId       first = GmLabelCreate(view, 4, info);
  ASSERT_TRUE(first);
  EXPECT_EQ(GmLabelLiveCount(), 1u);
  // A title of 4,294,967,295 ms keeps its 2-s fade.
  const FrameId second = GmLabelCreate(view, 4, info);
  EXPECT_EQ(GmLabelLiveCount(), 1u);
  Step();
  Run(0.5f);
  EXPECT_GT(FrameGetOpacity(Child(second, 0)), 0.1f);
  EXPECT_LT(FrameGetOpacity(Child(second, 0)), 0.4f);  // 2 s of fade, not 65,535
  Run(0.6f);
  EXPECT_FALSE(FrameIsValid(first));  // faded out over 1 s
  // A label hidden and then destroyed with its parent is found gone.
  GmLabelHideAll();
  FrameDestroy(second);
  EXPECT_EQ(GmLabelLiveCount(), 0u);
  const GmLabelInfo sub{a.c_str(), a.c_str(), 1, 0, 0};
  const FrameId     third = GmLabelCreate(view, 4, sub);
  EXPECT_EQ(FrameGetTextStyle(Child(third, 1)), 8u);
  FrameDestroy(third);
  EXPECT_EQ(GmLabelLiveCount(), 0u);
}

TEST_F(MissionWndTest, TheMapLabelShowsOnTheLayersParent) {
  GmMapLabelShow();  // no layer: logged
  EXPECT_FALSE(Child(view, 0));
  Layer();
  GmMapLabelShow();
  EXPECT_TRUE(Child(view, 0));
  GmMapLabelReset();
  EXPECT_EQ(GmLabelLiveCount(), 0u);
}

}  // namespace
