// The hide-UI button inside an event context: the one-second grace, the
// ten-second countdown, input showing the interface again, unchecking and
// destruction, and its single input handler.
#include "engine/event/evtcontext.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/testing/rc1_doubles.h"

// The frame system's own broadcast, which also carries the hover change.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

class HideUiTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    Rc1Doubles::Reset();
    before = Handlers();
  }
  // The context's handlers of the three input events.
  uint32_t Handlers() {
    uint32_t n = 0;
    for (uint32_t id : {EVENT_KEY_DOWN, EVENT_MOUSE_DOWN, EVENT_MOUSE_MOVE})
      for (EvtHandlerNode* node = ctx->handler[id].Head(); node; node = ctx->handler[id].Next(node))
        ++n;
    return n;
  }
  FrameId Button() { return FrameCreate(parent, 0, 1, UiCtlHideUiProc, 0, nullptr); }
  void    Check(FrameId btn, bool on) { CtlSendValue(btn, UI_HIDE_UI_MSG_SET_CHECKED, on); }
  // Frames of 100 ms.
  void Seconds(float seconds) { Run((uint32_t)(seconds * 10 + 0.5f), 100); }
  void PressKey() {
    EventKey key = {65, 0, 0};
    Dispatch(EVENT_KEY_DOWN, &key, sizeof(key));
  }
  uint32_t before = 0;
};

TEST_F(HideUiTest, HidesAfterTheGraceAndCountdownAndInputRestarts) {
  FrameId btn = Button();
  Check(btn, true);
  EXPECT_EQ(before + 3, Handlers());
  Seconds(0.8f);
  EXPECT_EQ(0u, Rc1Doubles::CountdownSets());
  Seconds(0.4f);
  EXPECT_EQ(1u, Rc1Doubles::CountdownSets());
  EXPECT_EQ(-10, Rc1Doubles::CountdownStart());
  Seconds(9.6f);  // 10.8 s
  EXPECT_TRUE(FrameIsUiShown());
  Seconds(0.6f);  // 11.4 s
  EXPECT_FALSE(FrameIsUiShown());

  // A key shows it again and starts the whole wait anew.
  PressKey();
  EXPECT_TRUE(FrameIsUiShown());
  Seconds(0.8f);
  EXPECT_EQ(1u, Rc1Doubles::CountdownSets());
  Seconds(0.4f);
  EXPECT_EQ(2u, Rc1Doubles::CountdownSets());
  // Input during the countdown restarts the grace too.
  Seconds(5);
  PressKey();
  Seconds(0.8f);
  EXPECT_EQ(2u, Rc1Doubles::CountdownSets());
  Seconds(10.6f);
  EXPECT_FALSE(FrameIsUiShown());

  // Unchecking while hidden shows the interface: nothing else would.
  Check(btn, false);
  EXPECT_TRUE(FrameIsUiShown());
  EXPECT_EQ(before, Handlers());
  Seconds(12);
  EXPECT_TRUE(FrameIsUiShown());
  EXPECT_EQ(3u, Rc1Doubles::CountdownSets());
}

TEST_F(HideUiTest, RepeatedChecksLeaveNoHandlerBehind) {
  FrameId btn = Button();
  Check(btn, true);
  Check(btn, true);
  EXPECT_EQ(before + 3, Handlers());
  FrameDestroy(btn);
  EXPECT_EQ(before, Handlers());
  // Input after the button is gone reaches nothing of it.
  PressKey();
  EXPECT_TRUE(FrameIsUiShown());
}

TEST_F(HideUiTest, DestroyingWhileHiddenShowsTheInterface) {
  FrameId btn = Button();
  Check(btn, true);
  Seconds(11.5f);
  ASSERT_FALSE(FrameIsUiShown());
  FrameDestroy(btn);
  EXPECT_TRUE(FrameIsUiShown());
  EXPECT_EQ(before, Handlers());
}

TEST_F(HideUiTest, NewerButtonReplacesTheOlder) {
  FrameId first = Button();
  Check(first, true);
  FrameId second = FrameCreate(parent, 0, 2, UiCtlHideUiProc, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(first));
  EXPECT_TRUE(FrameIsValid(second));
  EXPECT_EQ(before, Handlers());
}

TEST_F(HideUiTest, ContainerIsTranslucentUntilTheMouseIsNear) {
  FrameId box   = FrameCreate(parent, 0, 3, UiCtlHideUiContainerProc, 0, nullptr);
  FrameId inner = FrameCreate(box, 0, 1, UiCtlHideUiProc, 0, nullptr);
  EXPECT_FLOAT_EQ(0.7f, FrameGetOpacity(box));
  auto& content = FrameGetRecord(box)->content;
  auto  hover   = [](FrameId now, FrameId before) {
    FrameHoverChangedMsg msg = {now, before};
    IFrameBroadcast(FRAME_MSG_HOVER_CHANGED, &msg, nullptr);
  };
  hover(inner, parent);
  EXPECT_EQ((std::vector<float>{0.7f, 1.0f, 0.2f}),
            (std::vector<float>{content.fadeSource, content.fadeTarget, content.fadeDuration}));
  content.fadeDuration = -1;
  hover(box, inner);
  EXPECT_EQ(-1.0f, content.fadeDuration);
  hover(parent, box);
  EXPECT_EQ((std::vector<float>{1.0f, 0.7f, 0.2f}),
            (std::vector<float>{content.fadeSource, content.fadeTarget, content.fadeDuration}));
}

}  // namespace
