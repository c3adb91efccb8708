// The re-authentication panel: a cancel re-enables its button, a login keeps
// it disabled; the box and its dialog are the real error box over the
// dialog doubles.
#include <gtest/gtest.h>

#include "ov/ui/testing/uierror_doubles.h"
#include "ov/ui/testing/uiframetest.h"
#include "ov/ui/uireauth.h"

// The game button: a plain frame of 120 x 30.
int UiCtlBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    auto* m    = static_cast<FrameMeasureRecord*>(data);
    m->size[0] = 120;
    m->size[1] = 30;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {

class UiReauth : public UiFrameTest {
 protected:
  UiReauth() : UiFrameTest(L"ov_uireauth_test.dat") {}
  void ResetDoubles() override { UiErrorDoubles::Reset(); }
  void SetUp() override {
    UiFrameTest::SetUp();
    FrameId owner = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{1024, 768});
    panel         = FrameCreate(owner, 128, 0, UiReauthPanelProc, 0, nullptr);
    button = FrameGetChild(panel, UI_REAUTH_CHILD_BUTTON);
  }
  // Presses the button; the dialog the box opened.
  FrameId Press() {
    FrameNotify(button, 6, 0, nullptr);
    EXPECT_FALSE(FrameIsEnabled(button));
    EXPECT_TRUE(FrameGetChild(panel, UI_REAUTH_CHILD_BOX));
    return UiErrorDoubles::AuthDialogs().empty() ? 0 : UiErrorDoubles::AuthDialogs().back();
  }
  FrameId panel = 0, button = 0;
};

TEST_F(UiReauth, CancelReenablesTheButtonLoginKeepsItDisabled) {
  struct Case {
    uint32_t dialogAnswer;  // the dialog's own: 6 logged in, 7 cancelled
    bool     enabledAfter;
  } cases[] = {{7, true}, {6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogAnswer);
    FrameEnable(button, true);
    FrameId dialog = Press();
    ASSERT_TRUE(dialog);
    FrameNotify(dialog, c.dialogAnswer, 0, nullptr);
    EXPECT_FALSE(FrameGetChild(panel, UI_REAUTH_CHILD_BOX));
    EXPECT_EQ(FrameIsEnabled(button), c.enabledAfter);
  }
}

// The panel fills its owner (style 128): 1024 x 768.
TEST_F(UiReauth, LayoutCentresTheButtonUnderTheText) {
  FrameLayoutPass();
  FrameLayoutPass();
  FramePoint pos, size;
  FrameGetMetrics(FrameGetChild(panel, UI_REAUTH_CHILD_TEXT), &pos, &size, nullptr, nullptr);
  EXPECT_FLOAT_EQ(pos.x, 128);
  EXPECT_FLOAT_EQ(pos.y, 345.6f);
  EXPECT_FLOAT_EQ(size.x, 768);
  EXPECT_FLOAT_EQ(size.y, 384);
  FrameGetMetrics(button, &pos, &size, nullptr, nullptr);
  EXPECT_FLOAT_EQ(pos.x, 452);
  EXPECT_FLOAT_EQ(pos.y, 192);
  EXPECT_FLOAT_EQ(size.x, 120);
}

}  // namespace
