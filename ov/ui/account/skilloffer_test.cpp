// The concise skill text offer: either answer records the choice, ends the
// pending offer, tells the parent and closes the dialog.
#include <gtest/gtest.h>

#include <vector>

#include "ov/pref/pref.h"
#include "ov/ui/account/account.h"
#include "ov/ui/testing/ctlcore_doubles.h"
#include "ov/ui/testing/uiframetest.h"
#include "ov/ui/testing/uinotes.h"

extern std::vector<std::pair<uint32_t, bool>> g_skillDescriptionCalls;

namespace {


class UiSkillOffer : public UiFrameTest {
 protected:
  UiSkillOffer() : UiFrameTest(L"ov_uiskilloffer_test.dat") {}
  void ResetDoubles() override {
    CtlCoreDoubles::Reset();
    UiNotes::Received().clear();
    g_skillDescriptionCalls.clear();
  }
};

// Runs both answers through the same steps: press the button, then check the stored flags, the
// parent's note and the closed dialog.
TEST_F(UiSkillOffer, EitherAnswerIsRecordedAndEndsTheOffer) {
  struct Case {
    int32_t  button;
    // The first case presses child 0 and expects flag 50 to be 1 and note 6; the second presses
    // child 1 and expects 0 and note 7.
    uint32_t concise, note;
  } cases[] = {{0, 1, 6}, {1, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    PrefSetFlag(37, 1);
    // Preset to the opposite of the expected answer, so the later check fails unless the press
    // really writes the flag.
    PrefSetFlag(50, 1 - c.concise);
    UiNotes::Received().clear();
    FrameId parent = FrameCreate(0, 0, 0, UiNotes::ParentProc, 0, nullptr);
    FrameId offer  = FrameCreate(parent, 0, 7, UiSkillOfferProc, 0, nullptr);
    EXPECT_EQ(FrameTestStyles(offer, 0x30), 0x30u);
    // The concise sample is created before the full one, which fixes the order of these two calls.
    EXPECT_EQ((std::vector<std::pair<uint32_t, bool>>{{345, true}, {345, false}}), g_skillDescriptionCalls);
    // Cleared so that the second case compares just its own pair of calls.
    g_skillDescriptionCalls.clear();
    for (int32_t child = 0; child < 5; ++child)
      EXPECT_TRUE(FrameGetChild(offer, child)) << child;
    FrameNotify(FrameGetChild(offer, c.button), 6, 0, nullptr);
    EXPECT_EQ(PrefGetFlag(50), c.concise);
    EXPECT_EQ(PrefGetFlag(37), 0u);
    EXPECT_EQ((std::vector<uint32_t>{c.note}), UiNotes::Received());
    EXPECT_FALSE(FrameIsValid(offer));
    FrameDestroy(parent);
  }
}

// Offers of 100 and 2000 must give the same height, because the text width comes from the 400
// minimum and the button widths, not from the space available.
TEST_F(UiSkillOffer, NarrowLayoutsStillMeasureTheTextsAtFourHundred) {
  FrameId    offer = FrameCreate(0, 0, 7, UiSkillOfferProc, 0, nullptr);
  FramePoint narrow, wide;
  FrameMeasure(&narrow, offer, FramePoint{100, 2000});
  FrameMeasure(&wide, offer, FramePoint{2000, 2000});
  EXPECT_FLOAT_EQ(narrow.y, wide.y);
  // Six line heights are the gaps alone; anything above that comes from the children.
  EXPECT_GT(narrow.y, 6 * FrameGetFontHeight(offer));
}

}  // namespace
