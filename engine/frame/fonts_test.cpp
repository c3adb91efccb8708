#include "engine/frame/frametest.h"

using namespace FrameTest;

namespace {

class FrameFonts : public Fixture {
 protected:
  struct Got {
    HGrFont  font;
    float    height;
    uint32_t flags;
  };
  Got Font(uint32_t index) {
    Got g;
    FrameGetFont(index, &g.font, &g.height, &g.flags);
    fonts.push_back(g.font);
    return g;
  }
  void TearDown() override {
    for (HGrFont f : fonts)
      HandleRelease(f);
    Fixture::TearDown();
    EXPECT_EQ(GrDouble::Live("font"), 0u);
  }
  std::vector<HGrFont> fonts;
};

const wchar_t* const  kFiles[3]  = {L"latin.fnt", L"", L"cjk.fnt"};
const FrameFontRange  kRanges[3] = {{0x20, 0x24F}, {0x250, 0x2FF}, {0x3000, 0x9FFF}};

TEST_F(FrameFonts, WithoutFontDataEveryIndexIsTheDefaultFont) {
  FrameOnSizeEvent(1000, 700);  // pixel size 1 / 0.9
  Got a = Font(0), b = Font(5);
  EXPECT_TRUE(GrDouble::Font(a.font).isDefault);
  EXPECT_EQ(&GrDouble::Font(a.font), &GrDouble::Font(b.font));
  EXPECT_FLOAT_EQ(a.height, 14 / 0.9f);
  EXPECT_FLOAT_EQ(b.height, 14 / 0.9f);
  EXPECT_FLOAT_EQ(FrameGetFontScale(), 1);
}

TEST_F(FrameFonts, IndicesFallBackToTheLastRegisteredFontAndSetsToSetZero) {
  FrameRegisterFont(0, 0, 0, 0x8, GrPoint2{8, 16}, 3, kFiles, kRanges);
  FrameRegisterFont(0, 0, 1, 0x1, GrPoint2{10, 20}, 0, nullptr, nullptr);
  FrameRegisterFont(0, 0, 3, 0x2, GrPoint2{15, 30}, 0, nullptr, nullptr);  // index 2 stays a gap
  Got f0 = Font(0);
  EXPECT_FLOAT_EQ(f0.height, 16);
  EXPECT_EQ(f0.flags, 0x8u);
  GrDouble::FontInfo& info = GrDouble::Font(f0.font);
  EXPECT_FALSE(info.isDefault);
  ASSERT_EQ(info.ranges.size(), 2u);  // the empty file name is left out
  EXPECT_EQ(info.ranges[1].file, L"cjk.fnt");
  EXPECT_EQ(info.ranges[1].first, 0x3000u);
  // Index 7 is past the end: the last font serves, without its flags; the
  // gap at index 2 falls to index 1.
  Got f7 = Font(7), f3 = Font(3), f2 = Font(2), f1 = Font(1);
  EXPECT_EQ(&GrDouble::Font(f7.font), &GrDouble::Font(f3.font));
  EXPECT_FLOAT_EQ(f7.height, 30);
  EXPECT_EQ(f7.flags, 0u);
  EXPECT_EQ(f3.flags, 0x2u);
  EXPECT_EQ(&GrDouble::Font(f2.font), &GrDouble::Font(f1.font));
  EXPECT_FLOAT_EQ(f2.height, 20);
  EXPECT_EQ(f2.flags, 0u);
  EXPECT_EQ(f1.flags, 0x1u);
  EXPECT_TRUE(GrDouble::Font(f1.font).isDefault);  // no files: the default font at the data's height
  // Set 4 does not exist: set 0 serves.
  FrameSetFontScale(4, 0);
  EXPECT_FLOAT_EQ(Font(1).height, 20);
}

TEST_F(FrameFonts, NewSetsAndStepsCreateFontsAgainAndScaleTheScreen) {
  FrameRegisterFont(0, 0, 0, 0, GrPoint2{8, 16}, 0, nullptr, nullptr);
  FrameRegisterFont(0, 1, 0, 0, GrPoint2{10, 20}, 0, nullptr, nullptr);
  FrameRegisterFont(2, 0, 0, 0, GrPoint2{12, 24}, 1, kFiles, kRanges);
  Got before = Font(0);
  FrameSetFontScale(2, 0);
  Got after = Font(0);
  EXPECT_NE(&GrDouble::Font(before.font), &GrDouble::Font(after.font));
  EXPECT_FLOAT_EQ(FrameGetFontScale(), 1.5f);  // 24 / 16
  EXPECT_FLOAT_EQ(after.height, 24 / 1.5f);    // in UI units, which grew with the scale
  // Set 2 has one step: step 1 clamps to it.
  FrameSetUiScale(1);
  EXPECT_FLOAT_EQ(FrameGetFontScale(), 1.5f);
  FrameSetFontScale(0, 0);
  EXPECT_FLOAT_EQ(FrameGetFontScale(), 1.25f);  // 20 / 16
  EXPECT_FLOAT_EQ(Font(0).height, 20 / 1.25f);  // the UI units shrink with the scale
  FramePoint screen;
  FrameGetScreenSize(&screen);
  EXPECT_FLOAT_EQ(screen.x, 1920 / 1.25f);
  FrameSetUiScale(-3);
  EXPECT_FLOAT_EQ(FrameGetFontScale(), 0.7f);
  EXPECT_FLOAT_EQ(Font(0).height, 16 / 0.7f);  // step 0 of the set
}

using FrameFontsDeathTest = FrameFonts;

TEST_F(FrameFontsDeathTest, RefusesBadRegistrations) {
  EXPECT_DEATH(FrameRegisterFont(0, 0, 0, 0, GrPoint2{8, 0}, 0, nullptr, nullptr), "extents.y");
  EXPECT_DEATH(FrameRegisterFont(0, 0, 0, 0, GrPoint2{8, 8}, 1, nullptr, kRanges), "filenames");
  EXPECT_DEATH(FrameRegisterFont(0, 0, 0, 0, GrPoint2{8, 8}, 1, kFiles, nullptr), "charRange");
  FrameRegisterFont(0, 0, 0, 0, GrPoint2{8, 8}, 1, kFiles, kRanges);
  EXPECT_DEATH(FrameRegisterFont(0, 0, 0, 0, GrPoint2{8, 8}, 1, kFiles, kRanges), "data->fileCount == 0");
  EXPECT_DEATH(FrameSetUiScale(-10), "s_curScale > -10");
}

}  // namespace
