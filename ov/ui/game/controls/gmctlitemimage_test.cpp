// The item image on the frame system over the recording graphics double:
// its quads by style and count, the stack digits, the rarity tints, PvP
// items without a picture, the loader child and the tooltips by item type.
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/testing/gmctl_doubles.h"
#include "ov/ui/testing/ctlcore_doubles.h"

// Declared outside the unnamed namespace, as a declaration inside it would name a different
// function with internal linkage.
void PrefSetFlag(uint32_t pref, uint32_t value);

namespace {

using GmCtlDoubles::Items;

// Each test creates real image frames under the fixture's parent and feeds them through the
// doubles: Items() is what the item client knows, Files() the files that are present, and
// Geometry() the geometry of composites. The tests then read back the recorded quads by layer: 1
// background, 2 icon, 4 frame, 5 overlays, key label and digits.
class GmItemImageTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    // The tests add to the doubles without removing anything, so each one has to start from a
    // reset.
    GmCtlDoubles::Reset();
  }
  // An item known to the item client whose icon file is present.
  static void AddItem(uint32_t id, uint32_t quantity, uint32_t flags = 0) {
    // The fields are the icon file, the flags and the quantity. The file is 5000 plus the id, so
    // item 9 is recognised by art 5009 in its icon quad.
    Items()[id] = {5000 + id, flags, quantity};
    GmCtlDoubles::Files().insert(5000 + id);
  }
  FrameId Image(uint32_t style, uint32_t item, uint32_t type = 0) {
    // The four words are style, kind, item and type. Kind stays 0 here.
    const GmItemImageParam param = {{style, 0, item, type}};
    FrameId image = FrameCreate(parent, 0, 1, GmCtlItemImageProc, (uintptr_t)&param, nullptr);
    FrameSetRectOrigin(image, FramePoint{10, 10}, FramePoint{54, 54});
    // The quads and the loader are made when the content is built, so the frame has to run before
    // a test can look at them.
    Run();
    return image;
  }
  static std::vector<uint32_t> Arts(FrameId image, uint32_t layer) { return UiArts(image, layer); }
};

TEST_F(GmItemImageTest, StackDigitsShowOneToFourPlacesAndLargeServerCountsShow9999) {
  struct Case {
    uint32_t              count;
    std::vector<uint32_t> digits;
  };
  // The counts sit on both sides of each threshold: 1 and 2, 9 and 10, 99 and 100, 9999 and 10000.
  // The zeros in 10, 100, 250 and 1000 check that later places are not dropped.
  const Case cases[] = {{0, {}},           {1, {}},
                        {2, {2}},          {9, {9}},
                        {10, {1, 0}},      {99, {9, 9}},
                        {100, {1, 0, 0}},  {250, {2, 5, 0}},
                        {1000, {1, 0, 0, 0}}, {9999, {9, 9, 9, 9}},
                        {10000, {9, 9, 9, 9}}, {0xFFFFFFFF, {9, 9, 9, 9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    uint32_t out[GM_ITEM_COUNT_DIGITS];
    uint32_t n = GmCtlItemImageDigits(c.count, out);
    EXPECT_EQ(c.digits, std::vector<uint32_t>(out, out + n));
  }
}

TEST_F(GmItemImageTest, StacksOf1And10And1000DrawNoneTwoAndFourDigitQuads) {
  for (uint32_t quantity : {1u, 10u, 1000u, 20000u}) {
    SCOPED_TRACE(quantity);
    AddItem(7, quantity);
    FrameId image = Image(GM_ITEM_IMAGE_STYLE_STACK, 7);
    size_t  digits = 0;
    std::vector<float> x;
    // The same art also serves as an overlay on this layer, but the style holds only the stack
    // bit, so each match is a digit.
    for (const UiDrawn& d : UiDrawing(image, 5))
      if (d.art == 107278) {
        ++digits;
        x.push_back(d.rect.x0);
      }
    // 20000 is capped at 9999 and so draws four digits, like 1000.
    EXPECT_EQ(quantity == 1 ? 0u : quantity == 10 ? 2u : 4u, digits);
    // Digit places 12/64 of the scaled square apart (54 x 10/9 = 60).
    for (size_t i = 1; i < x.size(); ++i)
      EXPECT_NEAR(60.0f * 12 / 64, x[i] - x[i - 1], 1.0f);
    FrameDestroy(image);
  }
}

TEST_F(GmItemImageTest, OverrideUpTo250AndMinusOneReturnsToTheQuantity) {
  AddItem(7, 40);
  FrameId  image = Image(GM_ITEM_IMAGE_STYLE_STACK, 7);
  uint32_t count = 0;
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_GET_COUNT, nullptr, &count);
  EXPECT_EQ(40u, count);
  // The value is cast into the pointer, which is how the message expects it. The maximum itself
  // must pass the assertion.
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_COUNT, (void*)(uintptr_t)ITEM_STACK_SIZE_MAX, nullptr);
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_GET_COUNT, nullptr, &count);
  EXPECT_EQ(250u, count);
  // All bits set removes the override, so the next answer is the item client's 40 again.
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_COUNT, (void*)(uintptr_t)0xFFFFFFFFu, nullptr);
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_GET_COUNT, nullptr, &count);
  EXPECT_EQ(40u, count);
  uint32_t item = 0;
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_GET_ITEM, nullptr, &item);
  EXPECT_EQ(7u, item);
}

TEST_F(GmItemImageTest, RarityTintsTheBackgroundOnlyWithPreference88) {
  struct Case {
    uint32_t flags, tint;
  };
  // The mixed flags fix the priority: 0x420010 has all three rarity bits and 0x10 wins, while in
  // 0x420000 the bit 0x400000 wins over 0x20000.
  const Case cases[] = {{0x10, 0xFF00FF00},          {0x10000010, 0xFFED1C24}, {0x400000, 0xFFAF78FF},
                        {0x20000, 0xFFFFD232},       {0x420010, 0xFF00FF00},   {0x420000, 0xFFAF78FF},
                        {0, 0xFFFFFFFF}};
  // The preference ends at 1, and the check after the loops needs that: with it off, the
  // background would be white for any style.
  for (uint32_t pref : {0u, 1u}) {
    PrefSetFlag(88, pref);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << pref << " " << std::hex << c.flags);
      AddItem(8, 1, c.flags);
      FrameId              image = Image(0, 8);
      std::vector<UiDrawn> bg    = UiDrawing(image, 1);
      ASSERT_EQ(1u, bg.size());
      EXPECT_EQ(108152u, bg[0].art);
      // A recorded colour of 0 is read as white, so an untinted quad passes in either form.
      EXPECT_EQ(pref ? c.tint : 0xFFFFFFFFu, bg[0].color == 0 ? 0xFFFFFFFFu : bg[0].color);
      FrameDestroy(image);
    }
  }
  // The selected and alternative backgrounds are never tinted.
  AddItem(8, 1, 0x10);
  // Flag 0x10 would tint cell 0 green, but the selected style uses cell 3, which stays white.
  FrameId image = Image(GM_ITEM_IMAGE_STYLE_SELECTED, 8);
  EXPECT_EQ(0xFFFFFFFFu, UiDrawing(image, 1).at(0).color);
}

TEST_F(GmItemImageTest, StylesPickBackgroundAndFrameCellsAndTheNoBackgroundBits) {
  AddItem(9, 1);
  struct Case {
    uint32_t style;
    bool     background;
    float    bgU, bgV, frameU, frameV;  // cells of 52 x 64 in 128 x 128
  };
  // Two cells of 52 fit in a row of 128, so cell 1 is at u 52/128, cell 2 at v 64/128 and cell 3
  // at both. Selected moves background and frame alike, while disabled and equipped change only
  // the frame. Bits 0x1 and 0x2 each remove the background and leave the frame at cell 0.
  const Case cases[] = {
      {0, true, 0, 0, 0, 0},
      {GM_ITEM_IMAGE_STYLE_SELECTED, true, 52.f / 128, 0.5f, 52.f / 128, 0.5f},
      {GM_ITEM_IMAGE_STYLE_ALT_BACKGROUND, true, 0, 0.5f, 0, 0},
      {GM_ITEM_IMAGE_STYLE_DISABLED, true, 0, 0, 0, 0.5f},
      {GM_ITEM_IMAGE_STYLE_EQUIPPED, true, 0, 0, 52.f / 128, 0},
      {0x1, false, 0, 0, 0, 0},
      {0x2, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    FrameId image = Image(c.style, 9);
    std::vector<UiDrawn> bg = UiDrawing(image, 1);
    ASSERT_EQ(c.background ? 1u : 0u, bg.size());
    if (c.background) {
      // The tolerance is half a texel of the 128-wide atlas, plus a little for rounding.
      EXPECT_NEAR(c.bgU, bg[0].u, 0.5f / 128 + 1e-4);
      EXPECT_NEAR(c.bgV, bg[0].v, 0.5f / 128 + 1e-4);
    }
    std::vector<UiDrawn> fr = UiDrawing(image, 4);
    ASSERT_EQ(1u, fr.size());
    EXPECT_EQ(108154u, fr[0].art);
    EXPECT_NEAR(c.frameU, fr[0].u, 0.5f / 128 + 1e-4);
    EXPECT_NEAR(c.frameV, fr[0].v, 0.5f / 128 + 1e-4);
    // The icon: alpha 192 while disabled.
    std::vector<UiDrawn> icon = UiDrawing(image, 2);
    // The icon is expected for every style in the table, including those without a background.
    ASSERT_EQ(1u, icon.size());
    EXPECT_EQ(5009u, icon[0].art);
    EXPECT_EQ(c.style == GM_ITEM_IMAGE_STYLE_DISABLED ? 0xC0FFFFFFu : 0xFFFFFFFFu, icon[0].color);
    FrameDestroy(image);
  }
}

TEST_F(GmItemImageTest, KeyLabelsByKeyCode) {
  AddItem(9, 1);
  FrameId image = Image(0, 9);
  struct Case {
    uint32_t key;
    int32_t  cell;
  };
  // The keys are the ends of the mapped ranges and codes just outside them: 44, 58 and 105. With
  // five cells per row, key 43 has cell 21, in column 1 of row 4, so its label starts at u 24/128
  // and v 96/128.
  const Case cases[] = {{49, 0}, {57, 8}, {48, 9}, {95, 9}, {32, 10}, {43, 21}, {96, 0}, {104, 8},
                        {0, -1}, {44, -1}, {58, -1}, {105, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_KEY, (void*)(uintptr_t)c.key, nullptr);
    // The message only invalidates the image; the label changes with the next build.
    Run();
    std::vector<UiDrawn> labels;
    for (const UiDrawn& d : UiDrawing(image, 5))
      if (d.art == 143031)
        labels.push_back(d);
    ASSERT_EQ(c.cell < 0 ? 0u : 1u, labels.size());
    if (c.cell >= 0) {
      EXPECT_NEAR((float)(c.cell % 5) * 24 / 128, labels[0].u, 0.5f / 128 + 1e-4);
      EXPECT_NEAR((float)(c.cell / 5) * 24 / 128, labels[0].v, 0.5f / 128 + 1e-4);
    }
  }
}

TEST_F(GmItemImageTest, UnknownItemsAndIndicesPastTheTablesDrawTheBlankIcon) {
  struct Case {
    uint32_t item, type;
  };
  // An item the item client does not know; unlock past the table.
  const Case cases[] = {{77, 0}, {ITEM_PVP_UNLOCK_COUNT + 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    FrameId image = Image(0, c.item, c.type);
    EXPECT_EQ(std::vector<uint32_t>{197730}, Arts(image, 2));
    FrameDestroy(image);
  }
}

TEST_F(GmItemImageTest, APvpItemWithoutAPictureShowsEmpty) {
  // PvP item rows: find one whose icon file is a composite id without
  // geometry, and one with a plain file.
  uint32_t composite = 0;
  // The search starts at 1 because item 0 means empty. Bit 4 of packed marks a composite id, whose
  // file comes from its geometry.
  for (uint32_t i = 1; i < ITEM_PVP_ITEM_COUNT && !composite; ++i)
    if (const ConstItemPvpItem* row = ConstItemPvpFindItem(i))
      if (row->item && (row->packed & 4))
        composite = i;
  ASSERT_NE(0u, composite);
  FrameId  image = Image(0, composite, 1);
  // Starts at 1 so that the 0 expected below must have been written by the message.
  uint32_t item  = 1;
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_GET_ITEM, nullptr, &item);
  EXPECT_EQ(0u, item);
  EXPECT_TRUE(Arts(image, 2).empty());
  EXPECT_FALSE(FrameHasTip(image));
  // With its geometry the item shows.
  GmCtlDoubles::Geometry()[ConstItemPvpFindItem(composite)->item] = 123;
  const uint32_t show[3] = {0, composite, 1};
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SHOW, (void*)show, nullptr);
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_GET_ITEM, nullptr, &item);
  EXPECT_EQ(composite, item);
  EXPECT_TRUE(FrameHasTip(image));
}

TEST_F(GmItemImageTest, TheLoaderWaitsForTheIconFileAndFadesWhenItArrives) {
  Items()[12] = {5012, 0, 1};  // its file is not there yet
  FrameId image  = Image(0, 12);
  FrameId loader = FrameGetChild(image, 0);
  ASSERT_NE(0u, loader);
  EXPECT_TRUE(FrameHasClass(loader, GmCtlItemImageLoaderProc));
  // Polls go by without the file, and the loader must neither vanish nor begin to fade.
  Run(20);
  EXPECT_EQ(loader, FrameGetChild(image, 0));
  EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(loader));
  GmCtlDoubles::Files().insert(5012);
  Run(10);  // the next poll finds it and starts the fade
  ASSERT_TRUE(FrameIsValid(loader));
  EXPECT_LT(FrameGetOpacity(loader), 1.0f);
  Run(60);  // 0.75 s later the loader is gone
  EXPECT_FALSE(FrameIsValid(loader));
  // The redraw after loading must not create another loader, as the file is now present.
  EXPECT_EQ(0u, FrameGetChild(image, 0));
  // A new item drops a waiting loader.
  Items()[13] = {5013, 0, 1};
  const uint32_t show[3] = {0, 13, 0};
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SHOW, (void*)show, nullptr);
  // SHOW alone creates no loader; it appears when the new item is first built.
  Run();
  loader = FrameGetChild(image, 0);
  ASSERT_NE(0u, loader);
  const uint32_t show2[3] = {0, 12, 0};
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SHOW, (void*)show2, nullptr);
  // Checked without a run in between, because SHOW destroys the old loader at once.
  EXPECT_FALSE(FrameIsValid(loader));
}

TEST_F(GmItemImageTest, TooltipsByItemTypeAndStyle) {
  AddItem(9, 1);
  struct Case {
    uint32_t style, item, type;
    bool     tip;
  };
  // A tooltip needs an item, a type below 3 and neither of the bits 0x400 and 0x8. The last case
  // shows that an unlock gets its tooltip from its id and type alone.
  const Case cases[] = {
      {0, 9, 0, true},   {0, 0, 0, false}, {0, 9, 3, false}, {0x400, 9, 0, false},
      {0x8, 9, 0, false}, {0, 5, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.item << " " << c.type);
    FrameId image = Image(c.style, c.item, c.type);
    EXPECT_EQ(c.tip, FrameHasTip(image));
    FrameDestroy(image);
  }
  // The kind by type: shown, the tooltip (the root's tooltip child) is made
  // by the type's procedure, the extended one with a count override.
  struct Kind {
    uint32_t  item, type, count;
    FrameProc proc;
  };
  uint32_t pvp = 0;  // a PvP item whose icon is a plain file
  // A plain file is needed here: a composite without geometry would be shown as empty and have no
  // tooltip.
  for (uint32_t i = 1; i < ITEM_PVP_ITEM_COUNT && !pvp; ++i)
    if (const ConstItemPvpItem* row = ConstItemPvpFindItem(i))
      if (row->item && !(row->packed & 4))
        pvp = i;
  ASSERT_NE(0u, pvp);
  const Kind kinds[] = {{9, 0, 0xFFFFFFFF, GmTipItemProc}, {9, 0, 5, GmTipItemExProc},
                        {pvp, 1, 0xFFFFFFFF, GmTipItemPvpProc}, {5, 2, 0xFFFFFFFF, GmTipItemUnlockProc}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.type);
    FrameId image = Image(0, k.item, k.type);
    // The image already has the plain item tooltip at this point, so the extended one must replace
    // it.
    if (k.count != 0xFFFFFFFF)
      FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_COUNT, (void*)(uintptr_t)k.count, nullptr);
    // Setting a tip only registers its procedure. The tooltip frame whose class is checked exists
    // once the tip is active.
    FrameSetActiveTip(image);
    FrameId tip = FrameGetChild(0, FRAME_CODE_TOOLTIP);
    ASSERT_NE(0u, tip);
    EXPECT_TRUE(FrameHasClass(tip, k.proc));
    // The tooltip is put away before its image is destroyed, so the next kind starts without one.
    FrameSetActiveTip(0);
    FrameDestroy(image);
    Run();
  }
  // An item that goes away takes its tooltip with it.
  FrameId image = Image(0, 9);
  ASSERT_TRUE(FrameHasTip(image));
  // Type 0 is valid here, so it is the item 0 alone that clears the tooltip.
  const uint32_t none[3] = {0, 0, 0};
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SHOW, (void*)none, nullptr);
  EXPECT_FALSE(FrameHasTip(image));
}

TEST_F(GmItemImageTest, MeasureAnswersTheSetSize) {
  AddItem(9, 1);
  FrameId     image = Image(0, 9);
  // Unequal sides show that width and height are kept apart, and the 500 x 500 offered below must
  // not affect the answer.
  const float size[2] = {40, 48};
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_SIZE, (void*)size, nullptr);
  FramePoint measured = {0, 0};
  FrameMeasure(&measured, image, FramePoint{500, 500});
  EXPECT_FLOAT_EQ(40, measured.x);
  EXPECT_FLOAT_EQ(48, measured.y);
}

}  // namespace
