/*
 * Compares the pixel format queries, the width and blend tables and the single-colour converter
 * with the reference arrays that img_formats.inc defines. The include sits in an unnamed
 * namespace, which keeps those arrays private to this translation unit. Loops over the arrays give
 * broad coverage, and a few written-out values beside them pin down cases such as absent alpha.
 * Bad arguments are tried in child processes, because a failed ASSERT ends the program.
 */
#include <gtest/gtest.h>

#include "engine/gr/img/img.h"
#include "engine/gr/img/imgprec.h"

namespace {
#include "engine/gr/img/testdata/img_formats.inc"
}

TEST(ImgFmt, TableMatchesTheScript) {
  for (GrFormat f = 0; f < GR_FORMATS; ++f) {
    // Columns of a row: bit count, block side, alpha bits, class flags, then the blue, green, red
    // and alpha masks.
    const uint32_t* want = kFormatTable[f];
    Coord2u block;
    ImgChannelMasks m;
    EXPECT_EQ(ImgFmtGetBitCount(f), want[0]) << f;
    EXPECT_EQ(ImgFmtGetBlockSize(&block, f)->x, want[1]) << f;
    EXPECT_EQ(block.y, want[1]) << f;
    EXPECT_EQ(ImgFmtGetAlphaBits(f), want[2]) << f;
    EXPECT_EQ(ImgFmtClassify(f), want[3]) << f;
    if (!(want[3] & IMG_FMT_COMPRESSED) && f != GR_FORMAT_P_8) {
      ImgFmtGetMasks(&m, f);
      EXPECT_EQ(m.blue, want[4]) << f;
      EXPECT_EQ(m.green, want[5]) << f;
      EXPECT_EQ(m.red, want[6]) << f;
      EXPECT_EQ(m.alpha, want[7]) << f;
    }
    EXPECT_STREQ(ImgFmtGetName(f), kFormatNames[f]);
  }
}

TEST(ImgFmt, WidthAndBlendTablesMatchTheScript) {
  for (unsigned i = 0; i < IMG_PREC_ENTRIES; ++i)
    ASSERT_EQ(g_imgPrecTable[i], kPrecTable[i]) << i;
  for (unsigned a = 0; a < 16; ++a) {
    EXPECT_EQ(g_alphaExpandTable[a], 0x11000000u * a);
    for (unsigned v = 0; v < 256; ++v) {
      ASSERT_EQ(g_alphaBlendTable[a][v], kBlendTable[a][v]) << a << " " << v;
      // The shares for weights a and 15 - a must add up to v exactly, so rounding may not lose or
      // add a unit.
      ASSERT_EQ(g_alphaBlendTable[a][v] + g_alphaBlendTable[15 - a][v], v);
    }
  }
  // Weight 15 yields the first colour unchanged and weight 0 the second.
  EXPECT_EQ(ImgBlend(15, 77, 200), 77u);
  EXPECT_EQ(ImgBlend(0, 77, 200), 200u);
  // The start-up checks pass on the tables the program holds.
  ImgPrecCheck();
  ImgAlphaTablesCheck();
}

TEST(ImgFmt, ConvertColorMatchesTheScript) {
  // Each row holds the destination format, source format, input value and expected result.
  for (const auto& c : kConvertColor)
    ASSERT_EQ(ImgFmtConvertColor(c[0], c[1], c[2]), c[3]) << c[0] << " from " << c[1] << " of 0x" << std::hex << c[2];
  // Red 255 becomes 31 (0xF800) and green 128 becomes 32 (0x400); the alpha of 0x80 is dropped.
  EXPECT_EQ(ImgFmtConvertColor(GR_FORMAT_RGB_565, GR_FORMAT_ARGB_8888, 0x80FF8000), 0xFC00u);
  EXPECT_EQ(ImgFmtConvertColor(GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_565, 0xFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(ImgFmtConvertColor(GR_FORMAT_L_8, GR_FORMAT_ARGB_8888, 0x00306090), 96u);
  EXPECT_EQ(ImgFmtConvertColor(GR_FORMAT_AL_88, GR_FORMAT_AL_8, 0x5A), 0x5A5Au);
}

TEST(ImgFmt, FindByMasks) {
  EXPECT_EQ(ImgFmtFindByMasks({0x1F, 0x7E0, 0xF800, 0}, 0), GR_FORMAT_RGB_565);
  EXPECT_EQ(ImgFmtFindByMasks({0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 1), (GrFormat)GR_FORMATS);
  // RGB 888 has the same masks but a later row, so XRGB 8888 wins.
  EXPECT_EQ(ImgFmtFindByMasks({0xFF, 0xFF00, 0xFF0000, 0}, 0), GR_FORMAT_XRGB_8888);
  EXPECT_EQ(ImgFmtFindByMasks({0, 0, 0xFF, 0xFF}, 1), GR_FORMAT_AL_8);
  EXPECT_EQ(ImgFmtFindByMasks({0, 0, 0xFF, 0xFF00}, 1), GR_FORMAT_AL_88);
  // Every packed format finds itself or an earlier one with the same masks.
  for (GrFormat f = 0; f < GR_FORMATS; ++f) {
    uint32_t flags = ImgFmtClassify(f);
    if (!(flags & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)))
      continue;
    ImgChannelMasks m;
    GrFormat found = ImgFmtFindByMasks(*ImgFmtGetMasks(&m, f), flags & IMG_FMT_PACKED_LUMINANCE);
    EXPECT_LE(found, f);
  }
}

TEST(ImgFmtDeathTest, CallerErrors) {
  EXPECT_EXIT(ImgFmtClassify(GR_FORMATS), testing::ExitedWithCode(1), "format < GR_FORMATS");
  EXPECT_EXIT(ImgFmtGetName(99), testing::ExitedWithCode(1), "format < GR_FORMATS");
  EXPECT_EXIT(ImgFmtConvertColor(GR_FORMAT_DXT1, GR_FORMAT_ARGB_8888, 0), testing::ExitedWithCode(1),
              "IMG_FMT_PACKED_COLOR");
  // R 32F is neither packed colour nor packed luminance, so the source check fires here; the case
  // above trips the destination check.
  EXPECT_EXIT(ImgFmtConvertColor(GR_FORMAT_ARGB_8888, GR_FORMAT_R_32F, 0), testing::ExitedWithCode(1),
              "IMG_FMT_PACKED_COLOR");
}
