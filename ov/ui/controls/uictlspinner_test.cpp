// The game spinner on the frame system: its two arrows only, the range
// given at creation, one notification per arrow press (6 down, 7 up).
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"

namespace {

class UiCtlSpinnerTest : public CtlFixture {};

TEST_F(UiCtlSpinnerTest, ArrowsNotifyOncePerPress) {
  FrameId parent  = Parent();
  FrameId spinner = FrameCreate(parent, 0x8000, 1, UiCtlSpinnerProc, 0, nullptr);
  ASSERT_TRUE(spinner);
  EXPECT_TRUE(FrameTestStyles(spinner, CTL_SCROLL_STYLE_ARROWS_ONLY));
  const CtlScrollRange range = {0, 1};
  FrameSendMessage(spinner, CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
  CtlScrollRange back = {-5, -5};
  FrameSendMessage(spinner, CTL_SCROLL_MSG_GET_RANGE, nullptr, &back);
  EXPECT_EQ(back.min, 0);
  EXPECT_EQ(back.max, 1);
  FrameSetRectOrigin(spinner, FramePoint{0, 0}, FramePoint{12, 24});
  Step();

  // The lower arrow is down (6), the upper one up (7); a press released at
  // once tells its owner once.
  const struct {
    FramePoint at;
    uint32_t   note;
  } presses[] = {{{6, 3}, UI_SPINNER_NOTIFY_DOWN}, {{6, 21}, UI_SPINNER_NOTIFY_UP}, {{6, 3}, UI_SPINNER_NOTIFY_DOWN}};
  for (const auto& p : presses) {
    Notes().clear();
    Press(spinner, p.at);
    Release(spinner, true, p.at);
    ASSERT_EQ(Notes().size(), 1u) << p.at.y;
    EXPECT_EQ(Notes()[0].notifyId, p.note) << p.at.y;
    EXPECT_EQ(Notes()[0].child, spinner);
  }
}

// Created without the arrows-only style, it is still only arrows.
TEST_F(UiCtlSpinnerTest, AlwaysArrowsOnly) {
  FrameId spinner = FrameCreate(Parent(), CTL_SCROLL_STYLE_HORIZONTAL, 1, UiCtlSpinnerProc, 0, nullptr);
  EXPECT_TRUE(FrameTestStyles(spinner, CTL_SCROLL_STYLE_ARROWS_ONLY));
  EXPECT_FALSE(FrameTestStyles(spinner, CTL_SCROLL_STYLE_HORIZONTAL));
}

}  // namespace
