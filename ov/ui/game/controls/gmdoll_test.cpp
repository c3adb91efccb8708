// The doll on the frame system over the recording graphics double, with its
// composites, models and items doubled (testing/gmdoll_doubles.cpp) and the
// UI's character-model helper built in: the mouse mask and wheel, zooming
// towards a framing, framings that wait for the model, the fade, the hold,
// the slots and the sound handling of refused framings, slots and models.
#include <cmath>

#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/controls/testing/gmdoll_doubles.h"

namespace {

using GmDollDoubles::Log;

// Each test starts from reset doubles and ends with a leak check. The next model's properties are
// set through GmDollDoubles before the message that builds it. Afterwards the tests read the doll
// back through State, and the calls it made on its composites through the log.
class GmDollTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    GmDollDoubles::Reset();
  }
  void TearDown() override {
    // The base goes first so that dolls a test left open are gone before the counts are taken; one
    // still alive would show up as a live model or composite.
    UiCtlEventFixture::TearDown();
    EXPECT_EQ(0u, GmDollDoubles::LiveModels());
    EXPECT_EQ(0u, GmDollDoubles::LiveComposites());
  }
  FrameId Doll(uint32_t style = 0) {
    FrameId doll = FrameCreate(parent, style, 1, GmDollProc, 0, nullptr);
    FrameSetRectOrigin(doll, FramePoint{10, 10}, FramePoint{200, 300});
    Run();
    return doll;
  }
  // The struct starts uninitialised and relies on the message filling it through the result
  // pointer, so the frame must be a doll.
  static GmDollState State(FrameId doll) {
    GmDollState s;
    FrameSendMessage(doll, DOLL_MSG_GET_STATE, nullptr, &s);
    return s;
  }
  static void Controls(FrameId doll, uint32_t rotation, uint32_t framing) {
    uint32_t words[3] = {rotation, 0, framing};
    FrameSendMessage(doll, DOLL_MSG_SET_CONTROLS, words, nullptr);
  }
  static void Framing(FrameId doll, uint32_t kind, uint32_t immediate) {
    uint32_t words[2] = {kind, immediate};
    FrameSendMessage(doll, DOLL_MSG_SET_FRAMING, words, nullptr);
  }
  // A negative delta travels as its unsigned bit pattern. One notch is 120 and is worth 0.24 of
  // zoom once a framing is chosen.
  static void Wheel(FrameId doll, int32_t delta) {
    FrameMouseMsg m = {(uint32_t)delta, 0, 0, 0, 1, 0, 0};
    Send(doll, FRAME_MSG_MOUSE_WHEEL, &m);
  }
  static void Appearance(FrameId doll, uint32_t word) {
    FrameSendMessage(doll, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)word, nullptr);
  }
  // Returns copies in log order, so a test can compare the order of the calls as well as their
  // arguments.
  static std::vector<std::string> LogOf(const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& l : Log())
      if (l.compare(0, strlen(prefix), prefix) == 0)
        out.push_back(l);
    return out;
  }
};

// The masks break down as 0x11 for the bare doll, 0x04 more with rotation and 0x22 more with a
// framing kind below DOLL_FRAMING_KINDS. Rotation 1 with kind 2 gives 0x11 + 0x04 + 0x22 = 0x37.
TEST_F(GmDollTest, WithoutAFramingTheWheelDoesNothingAndTheMaskHasNoWheelBit) {
  struct Case {
    uint32_t rotation, framing, mask;
  };
  const Case cases[] = {{1, 14, 0x15}, {0, 14, 0x11}, {1, 2, 0x37}, {0, 2, 0x33},
                        // Kinds past the framing table count as none.
                        {1, 7, 0x15}, {1, 13, 0x15}, {1, 15, 0x15}, {1, 0xFFFFFFFF, 0x15}};
  FrameId doll = Doll();
  Appearance(doll, 0x1000);
  Run();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation << " " << c.framing);
    Controls(doll, c.rotation, c.framing);
    EXPECT_EQ(c.mask, State(doll).mouseMask);
    EXPECT_EQ(c.mask, FrameGetRecord(doll)->mouse.mask & 0x3F);
    float before = State(doll).zoom;
    Wheel(doll, 120);
    EXPECT_NEAR(c.mask == 0x37 || c.mask == 0x33 ? std::fmin(before + 0.24f, 1.0f) : before, State(doll).zoom, 1e-6);
    // Five notches back are 5 * 0.24 = 1.2, more than the whole 0..1 range, so zoom gained in one
    // case is not carried into the next.
    Wheel(doll, -600);
  }
}

TEST_F(GmDollTest, ThreeNotchesZoom072AndMoveTheView72PercentToTheFraming) {
  GmDollDoubles::NextModel().point = {2, 4, -50};
  FrameId doll = Doll();
  Appearance(doll, 0x1000);
  Controls(doll, 1, 2);
  Run();
  ASSERT_EQ(0.0f, State(doll).zoom);
  for (int i = 0; i < 3; ++i)
    Wheel(doll, 120);
  // No frame runs between the wheel and this read, so the wheel messages themselves must move the
  // zoom, the view and the field of view.
  GmDollState s = State(doll);
  EXPECT_NEAR(0.72f, s.zoom, 1e-5);
  // Framing 2: the point with its z offset -9.5 taken off; the whole figure
  // looks at (0, 0, -40.12) with 52 degrees.
  const float p[3] = {2, 4, -50 + 9.5f}, base[3] = {0, 0, -40.12f};
  // At 0.72 the expected x is 2 * 0.72 = 1.44, y is 2.88 and z is -40.12 - 0.38 * 0.72 = -40.3936.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(base[i] + (p[i] - base[i]) * 0.72f, s.lookAt[i], 1e-4);
  // The angle is in radians, 0.9076 being the 52 degrees; 0.9076 - 0.3776 * 0.72 leaves about
  // 0.6357.
  EXPECT_NEAR(0.90757126f + (0.53f - 0.90757126f) * 0.72f, s.fov, 1e-5);
  // A fourth and fifth notch stop at the close-up.
  Wheel(doll, 120);
  Wheel(doll, 120);
  // The fourth notch reaches 0.96 and the fifth would make 1.20, so this checks the clamp.
  EXPECT_FLOAT_EQ(1, State(doll).zoom);
}

TEST_F(GmDollTest, AFramingSentBeforeTheModelIsReadyAppliesWhenItIs) {
  // This has to be set before the appearance message, which creates the model; later the test
  // changes the existing one through LastModel.
  GmDollDoubles::NextModel().valid = false;
  GmDollDoubles::NextModel().point = {0, 0, -70};
  FrameId doll = Doll();
  Appearance(doll, 0x1000);
  Framing(doll, 4, 1);
  EXPECT_EQ(4u, State(doll).pendingFraming);
  EXPECT_EQ(14u, State(doll).currentFraming);
  Run(3);
  EXPECT_FALSE(State(doll).modelReady);
  GmDollDoubles::LastModel()->valid = true;
  Run();
  GmDollState s = State(doll);
  EXPECT_TRUE(s.modelReady);
  // The waiting kind moves from pending to current, and pending falls back to 14,
  // DOLL_FRAMING_NONE.
  EXPECT_EQ(4u, s.currentFraming);
  EXPECT_EQ(14u, s.pendingFraming);
  EXPECT_FLOAT_EQ(0.09f, s.fovTarget);
  // The immediate flag must survive the wait: the angle is already at its target after a single
  // frame instead of springing towards it.
  EXPECT_NEAR(0.09f, s.fov, 1e-6);  // immediate
  EXPECT_NEAR(-70.0f, s.lookAt[2], 1e-4);
}

TEST_F(GmDollTest, Fade05GivesByte127AndHalfTheBackdropsAlpha) {
  FrameId doll = Doll(DOLL_STYLE_BACKGROUND);
  Appearance(doll, 0x1000);
  struct Case {
    float    value;
    uint32_t byte;
  };
  // The byte is the clamped value times 255 with the fraction cut off: 0.5 gives 127.5 and so 127,
  // 0.999 gives 254.7 and so 254. The backdrop's alpha keeps the clamped float.
  const Case cases[] = {{0.5f, 127}, {1, 255}, {0, 0}, {0.999f, 254}, {2, 255}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    FrameSendMessage(doll, DOLL_MSG_SET_FADE, (void*)&c.value, nullptr);
    EXPECT_EQ(c.byte, State(doll).fadeByte);
    EXPECT_FLOAT_EQ(std::fmin(std::fmax(c.value, 0.0f), 1.0f), State(doll).backdropAlpha);
  }
}

TEST_F(GmDollTest, ItemsAreIgnoredWithStyle0x20000AndSlotsPast8AreRefused) {
  GmDollDoubles::Items()[500] = 0;
  for (uint32_t style : {0u, (uint32_t)DOLL_STYLE_NO_ITEMS}) {
    SCOPED_TRACE(style);
    Log().clear();
    FrameId doll = Doll(style);
    Appearance(doll, 0x1000);
    // Building the composite may log slots too, so the log is cleared again to leave just what the
    // item messages cause.
    Log().clear();
    uint32_t item[3] = {500, 6, 0};
    FrameSendMessage(doll, DOLL_MSG_SET_ITEM, item, nullptr);
    EXPECT_EQ(style ? 0u : 500u, State(doll).slotItems[6]);
    EXPECT_EQ(style ? std::vector<std::string>{} : std::vector<std::string>{"slot 6 500 0"}, LogOf("slot"));
    // 9 is the first slot past DOLL_SLOTS, and 0xFFFFFFFF would pass a signed comparison as -1.
    // The slot log must still hold just the one good item afterwards.
    for (uint32_t slot : {9u, 10u, 0xFFFFFFFFu}) {
      uint32_t bad[3] = {500, slot, 0};
      FrameSendMessage(doll, DOLL_MSG_SET_ITEM, bad, nullptr);
    }
    EXPECT_EQ(style ? 0u : 1u, LogOf("slot").size());
    FrameDestroy(doll);
  }
}

TEST_F(GmDollTest, ATwoHandedItemInSlot0EmptiesSlot1) {
  GmDollDoubles::Items()[600] = ITEM_FLAG_TWO_HANDED;
  GmDollDoubles::Items()[601] = 0;
  GmDollDoubles::Items()[602] = 0;
  FrameId doll = Doll();
  Appearance(doll, 0x1000);
  uint32_t off[3] = {601, 1, 0};
  FrameSendMessage(doll, DOLL_MSG_SET_ITEM, off, nullptr);
  Log().clear();
  uint32_t weapon[3] = {600, 0, 7};
  FrameSendMessage(doll, DOLL_MSG_SET_ITEM, weapon, nullptr);
  // The off hand is emptied before the weapon goes in. Item 601 is hidden, not forgotten: the
  // one-handed 602 below brings it back, again with slot 1 handled before slot 0.
  EXPECT_EQ((std::vector<std::string>{"slot 1 0 0", "slot 0 600 7"}), LogOf("slot"));
  Log().clear();
  uint32_t one[3] = {602, 0, 0};
  FrameSendMessage(doll, DOLL_MSG_SET_ITEM, one, nullptr);
  EXPECT_EQ((std::vector<std::string>{"slot 1 601 0", "slot 0 602 0"}), LogOf("slot"));
}

TEST_F(GmDollTest, AHoldOf2SecondsPausesTheAnimation) {
  FrameId doll = Doll();
  Appearance(doll, 0x1000);
  Run();
  const float hold = 2;
  FrameSendMessage(doll, DOLL_MSG_HOLD, (void*)&hold, nullptr);
  // Steps from before the hold are dropped, so the leading zeros counted below belong to the hold
  // alone.
  GmDollDoubles::LastModel()->animated.clear();
  Run(150, 16);  // 2.4 s
  const std::vector<float>& steps = GmDollDoubles::LastModel()->animated;
  // Guards the loops below: without enough recorded steps they would have little to check. A 2 s
  // hold at 16 ms covers 125 of the 150 frames.
  ASSERT_GE(steps.size(), 140u);
  float paused = 0;
  size_t zero  = 0;
  while (zero < steps.size() && steps[zero] == 0)
    paused += 0.016f, ++zero;
  EXPECT_NEAR(2.0f, paused, 0.05f);
  // Once the animation resumes it must not stall again.
  for (size_t i = zero; i < steps.size(); ++i)
    EXPECT_GT(steps[i], 0.0f);
}

TEST_F(GmDollTest, AHandedInCompositeWithoutAModelDrawsNothing) {
  FrameId    doll      = Doll();
  HandleRec* composite = GmDollDoubles::NewComposite(false);
  FrameSendMessage(doll, DOLL_MSG_SET_COMPOSITE, &composite, nullptr);
  GmDollDoubles::Items()[500] = 0;
  uint32_t item[3] = {500, 0, 0};
  FrameSendMessage(doll, DOLL_MSG_SET_ITEM, item, nullptr);
  // A framing has no model to aim at here; the doll has to get through this message and the
  // following frames without one.
  Framing(doll, 3, 1);
  Run(3);
  GmDollState s = State(doll);
  EXPECT_FALSE(s.hasModel);
  EXPECT_FALSE(s.hasPlayer);
  EXPECT_TRUE(LogOf("slot").empty());
  // Appearance messages leave a handed-in composite alone.
  Appearance(doll, 0x2000);
  // The log is not cleared in this test, so this also shows that the earlier messages built no
  // composite of the doll's own.
  EXPECT_TRUE(LogOf("create").empty());
  // The test releases the reference it got from NewComposite; otherwise the live count in TearDown
  // would not reach zero.
  HandleRelease(composite);
}

TEST_F(GmDollTest, AHandedInCompositeKeepsOnlyItsHandsItems) {
  FrameId    doll      = Doll();
  HandleRec* composite = GmDollDoubles::NewComposite(true);
  GmDollDoubles::Items()[500] = 0;
  GmDollDoubles::Items()[501] = 0;
  FrameSendMessage(doll, DOLL_MSG_SET_COMPOSITE, &composite, nullptr);
  Log().clear();
  uint32_t armour[3] = {500, 4, 0};
  FrameSendMessage(doll, DOLL_MSG_SET_ITEM, armour, nullptr);
  uint32_t weapon[3] = {501, 0, 0};
  FrameSendMessage(doll, DOLL_MSG_SET_ITEM, weapon, nullptr);
  // Slot 4 is not a hand, so its item 500 reaches the composite as 0, while 501 goes into slot 0
  // unchanged. The slot 1 entry is the off hand being set again before the weapon.
  EXPECT_EQ((std::vector<std::string>{"slot 4 0 0", "slot 1 0 0", "slot 0 501 0"}), LogOf("slot"));
  // None handed in afterwards: the doll builds its own.
  HandleRec* none = nullptr;
  // The data is a pointer to a null handle, not a null pointer.
  FrameSendMessage(doll, DOLL_MSG_SET_COMPOSITE, &none, nullptr);
  EXPECT_TRUE(State(doll).hasPlayer);
  HandleRelease(composite);
}

TEST_F(GmDollTest, PartMaskEmblemTeamColourAndComponentsReachThePlayerComposite) {
  // 0x12000 is DOLL_STYLE_ALT_KIND with DOLL_STYLE_LOW_RES, which become the two 1s in the create
  // entry. No appearance was sent, so the composite starts from 0x1000. The mask -16 is
  // 0xFFFFFFF0, and its complement is the 0xf in the visibility entry.
  FrameId doll = Doll(0x12000);
  FrameSendMessage(doll, DOLL_MSG_SET_PART_MASK, (void*)(intptr_t)-16, nullptr);
  // The first part-mask message builds the composite (kind 7, half size).
  EXPECT_EQ((std::vector<std::string>{"create 1 1 0x1000", "noemblem", "visibility 0xf 0xffffffff 0xf 0xffffffff"}),
            (std::vector<std::string>{Log().begin(), Log().begin() + std::min<size_t>(3, Log().size())}));
  Log().clear();
  FrameSendMessage(doll, DOLL_MSG_SET_TEAM_COLOR, (void*)(uintptr_t)3, nullptr);
  FrameSendMessage(doll, DOLL_MSG_SET_TEAM_COLOR, (void*)(uintptr_t)3, nullptr);
  const uint32_t emblem[7] = {9, 1, 2, 3, 4, 5, 6};
  FrameSendMessage(doll, DOLL_MSG_SET_EMBLEM, (void*)emblem, nullptr);
  uint32_t options[2] = {1, 1};
  FrameSendMessage(doll, DOLL_MSG_SET_OPTIONS, options, nullptr);
  uint32_t component[3] = {3802, 5, 43};
  FrameSendMessage(doll, DOLL_MSG_SET_COMPONENT_ITEM, component, nullptr);
  uint32_t past[3] = {3803, 5, 43};
  FrameSendMessage(doll, DOLL_MSG_SET_COMPONENT_ITEM, past, nullptr);
  // The whole log is compared, so the repeated team colour and component item 3803, one past the
  // last valid index, must leave no entry.
  EXPECT_EQ((std::vector<std::string>{"team 3", "tabard 9 3", "noemblem", "component 3802 5 43"}), Log());
}

TEST_F(GmDollTest, AnAppearanceTheCompositeCannotTakeRebuildsIt) {
  FrameId doll = Doll();
  Appearance(doll, 0x1000);
  // Switched off after the first appearance, so that the composite exists and then refuses the
  // second word. The doll must try the change in place before it builds a new composite.
  GmDollDoubles::AppearanceInPlace() = false;
  Log().clear();
  Appearance(doll, 0x2000);
  EXPECT_EQ((std::vector<std::string>{"appearance 0x2000 0", "create 0 0 0x2000", "noemblem"}),
            (std::vector<std::string>{Log().begin(), Log().begin() + std::min<size_t>(3, Log().size())}));
  EXPECT_TRUE(State(doll).hasModel);
}

TEST_F(GmDollTest, NormalisedDollsScaleToAHeightOf72) {
  GmDollDoubles::NextModel().cylinder[1] = 90;
  GmDollDoubles::NextModel().cylinder[2] = 0;
  FrameId doll = Doll(DOLL_STYLE_NORMALISED);
  Appearance(doll, 0x1000);
  // The scale is logged in thousandths: 72 / 90 = 0.8 gives 800.
  EXPECT_EQ(std::vector<std::string>{"scale 800"}, LogOf("scale"));
}

TEST_F(GmDollTest, MouseLookTurnsAndDragsZoomOnlyWithAFraming) {
  FrameId doll = Doll();
  Appearance(doll, 0x1000);
  float         yaw = State(doll).yaw;
  FrameMouseMsg m   = {0, 0, 100, 50, 1, 0, 0};
  Send(doll, FRAME_MSG_MOUSE_LOOK_MOVE, &m);
  // Turning works without a controls message, at 0.002 per unit of movement: 100 * 0.002 = 0.2.
  // The same rate gives 50 * 0.002 = 0.1 of zoom once a framing is set.
  EXPECT_NEAR(yaw - 0.2f, State(doll).yaw, 1e-5);
  EXPECT_EQ(0.0f, State(doll).zoom);
  Controls(doll, 1, 1);
  Send(doll, FRAME_MSG_MOUSE_LOOK_MOVE, &m);
  EXPECT_NEAR(0.1f, State(doll).zoom, 1e-5);
}

}  // namespace
