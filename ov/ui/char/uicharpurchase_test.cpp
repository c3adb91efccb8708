// The purchase panel on the real frame system: the offer, art, border and
// texts for accounts of many masks and feature counts, and each themed
// variant's art, measure and texts, as gen_purchase_cases.py works them
// out; the layout and the clicks.
#include "engine/text/text.h"
#include "ov/ui/char/uichar.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/testing/rc2_doubles.h"

namespace {

#include "ov/ui/char/testdata/purchase_cases.inc"

// No variant tests bit 0x1, so sending NO_TESTED_FLAG ends the unset state and shows the plain
// offer panel.
enum : uint32_t { LAYER_ART = 1, NO_TESTED_FLAG = 0x1 };

class UiCharPurchaseTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    Rc2Doubles::Reset();
  }
  // Must be called before Panel, because the offer is chosen while the panel is being created. The
  // features are cleared first so that counts from the previous case do not carry over.
  static void Account(uint64_t access, uint64_t extra, const std::vector<std::pair<uint16_t, uint32_t>>& features) {
    Rc2Doubles::AccountState().access = access;
    Rc2Doubles::AccountState().extra  = extra;
    Rc2Doubles::AccountState().features.clear();
    for (const auto& f : features)
      Rc2Doubles::AccountState().features[f.first] = f.second;
  }
  // The size is that of the wide variant. The origin of 10, 10 is the leading 10 in the expected
  // positions of the layout tests.
  FrameId Panel() {
    FrameId panel = FrameCreate(parent, 0, 1, UiCtlPurchasePanelProc, 0, nullptr);
    FrameSetRectOrigin(panel, FramePoint{10, 10}, FramePoint{263, 392});
    return panel;
  }
  static void SetFlags(FrameId panel, uint32_t flags) {
    FrameSendMessage(panel, UI_PURCHASE_MSG_SET_FLAGS, (void*)(uintptr_t)flags, nullptr);
  }
  // Reads back the coded text, not the displayed string, so the comparison does not depend on how
  // a text id is rendered.
  static std::wstring CodedOf(FrameId panel, int32_t child) {
    CArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(panel, child), CTLTEXT_MSG_GET_CODED, nullptr, &coded);
    return coded.Ptr();
  }
  // Id 0 means that the panel sets no text, so the child is expected to be empty.
  static std::wstring Text(uint32_t id) { return id ? std::wstring(TextEncode(id)) : std::wstring(); }
  // Invalidates and steps first so that the drawing reflects the latest flag word. If nothing was
  // drawn the expectation fails, and an empty record is returned so that the caller does not index
  // an empty list.
  static UiDrawn Art(FrameId panel) {
    FrameInvalidate(panel);
    Step();
    std::vector<UiDrawn> drawn = UiDrawing(panel, LAYER_ART);
    EXPECT_EQ(1u, drawn.size());
    return drawn.empty() ? UiDrawn() : drawn[0];
  }
};

TEST_F(UiCharPurchaseTest, OffersFollowTheAccountsMasksAndFeatureCounts) {
  for (const PurchaseAccountCase& c : kPurchaseAccountCases) {
    SCOPED_TRACE(c.name);
    Account(c.access, c.extra, c.features);
    FrameId panel = Panel();
    SetFlags(panel, NO_TESTED_FLAG);
    FramePoint size = Measure(panel);
    // Only the offer's border decides the width here: a border of 48 gives 160, and one of 20
    // gives 216.
    EXPECT_EQ(256.0f - 2 * (float)c.border, size.x);
    EXPECT_EQ(256.0f, size.y);
    UiDrawn art = Art(panel);
    // For a border of 48 the left edge is expected at 48.5 / 256.
    EXPECT_EQ(c.art, art.art);
    // Texture coordinates sit on texel centres.
    EXPECT_FLOAT_EQ(((float)c.border + 0.5f) / 256, art.u);
    std::wstring headline = CodedOf(panel, 1);
    std::wstring expected = Text(c.headline);
    // Offers 7 and 14 name their product as the headline's parameter.
    if (c.offer == 7 || c.offer == 14)
      EXPECT_EQ(0u, headline.find(expected.substr(0, expected.size() - 1)));
    else
      EXPECT_EQ(expected, headline);
    EXPECT_EQ(Text(c.line), CodedOf(panel, 2));
    // Each case creates its panel under the same child code, so the old one is removed first.
    FrameDestroy(panel);
  }
}

TEST_F(UiCharPurchaseTest, ThemedVariantsChooseArtMeasureAndTexts) {
  // No row of the offer table yields 100, so this account matches none of them and whatever
  // appears comes from the variant. The assertion stops the test if the generated cases are
  // reordered.
  const PurchaseAccountCase& none = kPurchaseAccountCases[16];
  ASSERT_EQ(100u, none.offer);
  for (const PurchaseVariantCase& c : kPurchaseVariantCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags);
    Account(none.access, none.extra, none.features);
    FrameId panel = Panel();
    SetFlags(panel, c.flags);
    // Measured before any draw.
    FramePoint size = Measure(panel);
    EXPECT_EQ((float)c.width, size.x);
    EXPECT_EQ((float)c.height, size.y);
    UiDrawn art = Art(panel);
    EXPECT_EQ(c.art, art.art);
    // The wide variant starts at texel 249 of 512, the narrower strips at their border within 256.
    EXPECT_FLOAT_EQ(((float)c.sourceX + 0.5f) / (float)c.artDims, art.u);
    EXPECT_EQ(Text(c.headline), CodedOf(panel, 1));
    EXPECT_EQ(Text(c.line), CodedOf(panel, 2));
    if (c.offer) {
      // The offer stays: a flag word with no tested bit keeps the texts and
      // draws the offer's art with its border.
      SetFlags(panel, NO_TESTED_FLAG);
      EXPECT_EQ(c.art, Art(panel).art);
      EXPECT_EQ((float)c.width, Measure(panel).x);
      EXPECT_EQ(Text(c.headline), CodedOf(panel, 1));
    }
    FrameDestroy(panel);
  }
}

TEST_F(UiCharPurchaseTest, UntilTheFlagWordThereIsNoArtNoSizeAndNoPlacement) {
  FrameId panel = Panel();
  Step();
  EXPECT_TRUE(UiDrawing(panel, LAYER_ART).empty());
  FramePoint size = Measure(panel);
  EXPECT_EQ(0.0f, size.x);
  EXPECT_EQ(0.0f, size.y);
  MathRect unplaced, placed;
  FrameGetRect(&unplaced, FrameGetChild(panel, 0));
  // 25 is the panel's origin plus the bottom margin, where the button would sit if it had been
  // arranged.
  EXPECT_NE(10.0f + 15, unplaced.y0);
  SetFlags(panel, 0x20);
  Step();
  FrameGetRect(&placed, FrameGetChild(panel, 0));
  EXPECT_FLOAT_EQ(10.0f + 15, placed.y0);
}

TEST_F(UiCharPurchaseTest, TheWideVariantPlacesTheButtonAboveItsMarginAndTheTextsFromTheTop) {
  FrameId panel = Panel();
  SetFlags(panel, 0x04);
  Step();
  MathRect button, headline, line;
  FrameGetRect(&button, FrameGetChild(panel, 0));
  FrameGetRect(&headline, FrameGetChild(panel, 1));
  FrameGetRect(&line, FrameGetChild(panel, 2));
  // The button's bottom is the origin 10, the margin 15 and the wide variant's extra 110, which
  // makes 135.
  EXPECT_FLOAT_EQ(10 + 15 + 110, button.y0);
  // The side margins of 20 and 15 leave 228, so the centre lies at 10 + 20 + 114 = 144.
  EXPECT_FLOAT_EQ(10 + 20 + (263 - 35) / 2.0f, (button.x0 + button.x1) / 2);
  EXPECT_FLOAT_EQ(10 + 392 - 15, headline.y1);
  EXPECT_LT(line.y1, headline.y0);
}

TEST_F(UiCharPurchaseTest, TheButtonAndAPressOnThePanelNotifySix) {
  FrameId panel = Panel();
  SetFlags(panel, 0x20);
  Step();
  // Sent from the button child, so it reaches the panel as a child notification, while the two
  // presses below go to the panel directly.
  FrameNotify(FrameGetChild(panel, 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  uint32_t left = 0, right = 1;
  Send(panel, FRAME_MSG_MOUSE_DOWN, &left);
  Send(panel, FRAME_MSG_MOUSE_DOWN, &right);
  size_t clicks = 0;
  for (const CtlNote& note : Notes())
    clicks += note.child == panel && note.notifyId == UI_PURCHASE_NOTIFY_CLICKED;
  // Three inputs give two notifications: the press with button value 1 must not count.
  EXPECT_EQ(2u, clicks);
}

}  // namespace
