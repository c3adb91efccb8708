/*
 * Checks rectangle and whole-chain conversions between formats, comparing full destination levels
 * so that stray writes show up as well. Expected results come from included test data, from values
 * worked out by hand, or from a second conversion of the same source. Several tests also read the
 * pass count, which tells a direct blitter from a detour through ARGB 8888. The death tests rely
 * on a failed ASSERT ending the process with code 1 and printing text that holds the asserted
 * expression.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"

namespace {
#include "engine/gr/img/testdata/img_blt.inc"

// Owns a copy of a square ARGB mip chain and offers it as the pointer array ImgBlt takes. The
// pointers lead into levels, so those vectors must not be resized, and a copied Chain would still
// point at the first one's pixels.
struct Chain {
  std::vector<std::vector<uint32_t>> levels;
  void* bits[MAX_LEVEL_COUNT] = {};
  Chain(const uint32_t (*data)[256], unsigned count, unsigned size) {
    for (unsigned l = 0; l < count; ++l) {
      // Each data row has room for 256 pixels, of which only side * side are taken: 256, 64, 16, 4
      // and 1 for size 16.
      unsigned side = size >> l ? size >> l : 1;
      levels.emplace_back(data[l], data[l] + side * side);
    }
    // Taken in a second loop, once the outer vector has stopped growing.
    for (unsigned l = 0; l < count; ++l)
      bits[l] = levels[l].data();
  }
};

}  // namespace

// Copies the 4x4 corner of the source to varying positions. Pixels outside the copy are compared
// too, at each of the five levels.
TEST(ImgBlt, RectanglesOfMipChainsLikeTheScript) {
  for (const BltCase& c : kBltCases) {
    Chain source(c.source, 5, 16), dest(c.before, 5, 16);
    unsigned passes = 0;
    ImgBlt(dest.bits, nullptr, GR_FORMAT_ARGB_8888, {c.pos[0], c.pos[1]}, {16, 16}, nullptr, source.bits, nullptr,
           GR_FORMAT_ARGB_8888, {0, 0, 4, 4}, {16, 16}, nullptr, 5, 0, &passes);
    // Equal formats with no palettes on either side count as having equal palettes, so the copy is
    // direct.
    EXPECT_EQ(passes, 1u);
    for (unsigned l = 0; l < 5; ++l)
      for (size_t i = 0; i < dest.levels[l].size(); ++i)
        ASSERT_EQ(dest.levels[l][i], c.after[l][i]) << "pos " << c.pos[0] << " level " << l << " pixel " << i;
  }
}

// The 4x4 copy fills block 1 of level 0. At level 1 it starts half a block in, so the first whole
// block would be 1, which is also the inner end. The copy stops there and levels 1 to 4 are
// filtered from the destination.
TEST(ImgBlt, ArgbIntoDxt5RebuildsTheLevelsThatDrift) {
  const uint8_t* before[5] = {kBltDxtBefore0, kBltDxtBefore1, kBltDxtBefore2, kBltDxtBefore3, kBltDxtBefore4};
  const uint8_t* after[5] = {kBltDxtAfter0, kBltDxtAfter1, kBltDxtAfter2, kBltDxtAfter3, kBltDxtAfter4};
  std::vector<uint8_t> levels[5];
  void* bits[5];
  for (unsigned l = 0; l < 5; ++l) {
    size_t bytes = (size_t)ImgCalcFormatLevelSize(GR_FORMAT_DXT5, {16, 16}, l);
    levels[l].assign(before[l], before[l] + bytes);
    bits[l] = levels[l].data();
  }
  std::vector<uint32_t> source(kBltDxtSource, kBltDxtSource + 256);
  std::vector<uint32_t> small[5];
  const void* sourceBits[5];
  for (unsigned l = 0; l < 5; ++l) {
    // One flat marker colour for the lower source levels; if they were copied instead of rebuilt,
    // it would show in the result.
    small[l].assign(256 >> (2 * l), 0x12345678);
    sourceBits[l] = l ? small[l].data() : source.data();
  }
  ImgBlt(bits, nullptr, GR_FORMAT_DXT5, {4, 4}, {16, 16}, nullptr, sourceBits, nullptr, GR_FORMAT_ARGB_8888,
         {0, 0, 4, 4}, {16, 16}, nullptr, 5, 0, nullptr);
  for (unsigned l = 0; l < 5; ++l)
    for (size_t i = 0; i < levels[l].size(); ++i)
      ASSERT_EQ(levels[l][i], after[l][i]) << "level " << l << " byte " << i;
}

// Shows how the two palette pointers and the blend flag decide between one pass and two.
TEST(ImgBlt, PalettesAndPasses) {
  uint32_t paletteA[256], paletteB[256];
  // Opposite grey ramps: the colour at index i of one is at 255 - i of the other, which gives the
  // expected indices after the remap.
  for (unsigned i = 0; i < 256; ++i) {
    paletteA[i] = 0xFF000000u | i * 0x010101u;
    paletteB[i] = 0xFF000000u | (255 - i) * 0x010101u;
  }
  uint8_t source[16], dest[16];
  for (unsigned i = 0; i < 16; ++i)
    source[i] = (uint8_t)(i * 17);
  void* destBits[1] = {dest};
  const void* sourceBits[1] = {source};
  unsigned passes = 0;
  // The same pointer on both sides allows a direct copy, so the indices arrive unchanged.
  ImgBltLevels(destBits, paletteA, GR_FORMAT_P_8, nullptr, sourceBits, paletteA, GR_FORMAT_P_8, nullptr, {4, 4}, 1, 0,
               &passes);
  EXPECT_EQ(passes, 1u);
  EXPECT_EQ(memcmp(dest, source, 16), 0);
  // Different pointers force the detour: the colours are looked up in paletteA, then matched
  // against paletteB.
  ImgBltLevels(destBits, paletteB, GR_FORMAT_P_8, nullptr, sourceBits, paletteA, GR_FORMAT_P_8, nullptr, {4, 4}, 1, 0,
               &passes);
  EXPECT_EQ(passes, 2u);
  // Greys quantised through RGB 565 find the nearest entry of the other ramp.
  for (unsigned i = 0; i < 16; ++i)
    EXPECT_NEAR(dest[i], 255 - source[i], 4) << i;
  // The blend of P 8 over P 8 is direct even with two palettes.
  ImgBltLevels(destBits, paletteB, GR_FORMAT_P_8, nullptr, sourceBits, paletteA, GR_FORMAT_P_8, nullptr, {4, 4}, 1,
               GR_BLT_BLEND, &passes);
  EXPECT_EQ(passes, 1u);
  // Palettes of formats without one are ignored.
  uint32_t argb[16];
  void* argbBits[1] = {argb};
  ImgBltLevels(argbBits, paletteB, GR_FORMAT_ARGB_8888, nullptr, sourceBits, paletteA, GR_FORMAT_L_8, nullptr, {4, 4}, 1,
               0, &passes);
  EXPECT_EQ(passes, 1u);
  // source[1] is 17, or 0x11, repeated in each colour channel under full alpha.
  EXPECT_EQ(argb[1], 0xFF111111u);
}

TEST(ImgBlt, LevelsOfOddSizesAndLongChains) {
  // Three 1x1 levels convert.
  uint32_t a[3] = {0xFF102030, 0x80405060, 0x00708090};
  uint16_t b[3] = {};
  void* destBits[3] = {&b[0], &b[1], &b[2]};
  const void* sourceBits[3] = {&a[0], &a[1], &a[2]};
  ImgBltLevels(destBits, nullptr, GR_FORMAT_RGB_565, nullptr, sourceBits, nullptr, GR_FORMAT_ARGB_8888, nullptr, {1, 1},
               3, 0, nullptr);
  // 0x10, 0x20, 0x30 cut to 5, 6 and 5 bits are 2, 8 and 6: 0x1000 + 0x100 + 6.
  EXPECT_EQ(b[0], 0x1106);
  // The source alpha is 0, yet without the blend flag the colour is written all the same: 14, 32
  // and 18 pack to 0x7412.
  EXPECT_EQ(b[2], 0x7412);

  // A 13-level chain of a 4,096 side converts, DXT5 through ARGB 8888.
  void** source = ImgMemAlloc(GR_FORMAT_ARGB_8888, {4096, 4}, 0, nullptr);
  void** dest = ImgMemAlloc(GR_FORMAT_DXT5, {4096, 4}, 0, nullptr);
  // 4096 is 2 to the 12th, so halving down to 1 takes 12 steps and gives 13 levels.
  ASSERT_EQ(ImgCalcLevelCount({4096, 4}), 13u);
  for (unsigned l = 0; l < 13; ++l)
    memset(source[l], 0x7F, (size_t)ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, {4096, 4}, l));
  unsigned passes = 0;
  // Only level 0 is copied: the single row of blocks halves to no whole block at level 1, so the
  // other twelve levels come from the mip filter.
  ImgBlt(dest, nullptr, GR_FORMAT_DXT5, {0, 0}, {4096, 4}, nullptr, source, nullptr, GR_FORMAT_ARGB_8888,
         {0, 0, 4096, 4}, {4096, 4}, nullptr, 13, 0, &passes);
  EXPECT_EQ(passes, 1u);
  uint32_t texels[16];
  ImgDxtDecodeBlock(texels, dest[12], DXT_ALPHA_INTERPOLATED, DXT_COLOR_STRAIGHT);
  // The image is uniform, so its alpha must come through all the filtering unchanged, down to the
  // last level.
  EXPECT_EQ(texels[0] >> 24, 0x7Fu);
  ImgBltLevels(source, nullptr, GR_FORMAT_ARGB_8888, nullptr, dest, nullptr, GR_FORMAT_DXT5, nullptr, {4096, 4}, 13, 0,
               &passes);
  EXPECT_EQ(passes, 1u);
  FREE(dest);
  FREE(source);
}

TEST(ImgBlt, RectangleEndingPastItsSourceCopiesOnlyItsInside) {
  std::vector<uint32_t> source(16 * 16, 0xFFAABBCC), dest(32 * 32, 0);
  void* destBits[1] = {dest.data()};
  const void* sourceBits[1] = {source.data()};
  // The rectangle asks for 32x32 pixels, which the destination could hold, but the source has only
  // 8x8 from (8, 8) on. Without the cut the copy would read past the source vector.
  ImgBlt(destBits, nullptr, GR_FORMAT_ARGB_8888, {0, 0}, {32, 32}, nullptr, sourceBits, nullptr, GR_FORMAT_ARGB_8888,
         {8, 8, 40, 40}, {16, 16}, nullptr, 1, 0, nullptr);
  for (unsigned y = 0; y < 32; ++y)
    for (unsigned x = 0; x < 32; ++x)
      ASSERT_EQ(dest[y * 32 + x], x < 8 && y < 8 ? 0xFFAABBCCu : 0u) << x << "," << y;
}

TEST(ImgBlt, Pitches) {
  int32_t pitches[4];
  ImgBltCalcPitches(GR_FORMAT_DXT1, 16, 4, pitches);
  EXPECT_EQ(pitches[0], 32);
  EXPECT_EQ(pitches[2], 8);
  // Level 3 is 2 pixels wide but still takes one whole 4-pixel block, hence the same 8 bytes as
  // level 2.
  EXPECT_EQ(pitches[3], 8);
  ImgBltCalcPitches(GR_FORMAT_RGB_888, 5, 3, pitches);
  // Widths 5, 2 and 1 at 3 bytes a pixel; the odd width rounds down and rows are not padded.
  EXPECT_EQ(pitches[0], 15);
  EXPECT_EQ(pitches[1], 6);
  EXPECT_EQ(pitches[2], 3);
}

// Each call breaks one precondition, and the pattern names the assertion expected to stop it.
TEST(ImgBltDeathTest, CallerErrors) {
  std::vector<uint32_t> a(256), b(256);
  void* destBits[1] = {a.data()};
  const void* sourceBits[1] = {b.data()};
  auto blt = [&](GrFormat df, Coord2u pos, ImgRect rect, unsigned levels, uint32_t flags) {
    ImgBlt(destBits, nullptr, df, pos, {16, 16}, nullptr, sourceBits, nullptr, GR_FORMAT_ARGB_8888, rect, {16, 16},
           nullptr, levels, flags, nullptr);
  };
  // Position 16 equals the side, so it passes the position checks, but no pixels remain and level
  // 0 copies nothing.
  EXPECT_EXIT(blt(GR_FORMAT_ARGB_8888, {16, 0}, {0, 0, 4, 4}, 1, 0), testing::ExitedWithCode(1), "level");
  EXPECT_EXIT(blt(GR_FORMAT_DXT5, {2, 0}, {0, 0, 4, 4}, 1, 0), testing::ExitedWithCode(1), "destBlockMaskX");
  // A width of 6 ends inside the second 4-pixel block.
  EXPECT_EXIT(blt(GR_FORMAT_DXT5, {0, 0}, {0, 0, 6, 4}, 1, 0), testing::ExitedWithCode(1), "destBlockMaskX");
  // One level more than the 13 that the pitch arrays can hold.
  EXPECT_EXIT(blt(GR_FORMAT_ARGB_8888, {0, 0}, {0, 0, 4, 4}, 14, 0), testing::ExitedWithCode(1), "MAX_LEVEL_COUNT");
  EXPECT_EXIT(blt(GR_FORMAT_DXT1, {0, 0}, {0, 0, 4, 4}, 1, 6), testing::ExitedWithCode(1), "PRESERVE_DEST_ALPHA");
  EXPECT_EXIT(blt(GR_FORMAT_ARGB_8888, {0, 0}, {20, 0, 24, 4}, 1, 0), testing::ExitedWithCode(1),
              "sourceRect.x0 <= sourceDims.x");
  // ARGB 8888 to itself is found as the first pass; it is the second, into R 32F, that has no
  // blitter.
  EXPECT_EXIT(blt(GR_FORMAT_R_32F, {0, 0}, {0, 0, 4, 4}, 1, 0), testing::ExitedWithCode(1), "passTwo");
  EXPECT_EXIT(ImgBltLevels(destBits, nullptr, GR_FORMAT_P_8, nullptr, sourceBits, nullptr, GR_FORMAT_ARGB_8888,
                           nullptr, {4, 4}, 1, 0, nullptr),
              testing::ExitedWithCode(1), "destPalette");
}

TEST(ImgBlt, BlockSourceIntoPixelsLinesUpAcrossLevels) {
  // DXT5 {4, 4, 12, 12} to (2, 2) of ARGB 8888: at level 1 the source starts
  // half a block in, and the copy resumes at the next whole source block.
  void** source = ImgMemAlloc(GR_FORMAT_DXT5, {16, 16}, 3, nullptr);
  for (unsigned l = 0; l < 3; ++l) {
    uint8_t* p = static_cast<uint8_t*>(source[l]);
    // Varies the bytes by block and by level, so that a copy from the wrong place is likely to
    // differ.
    for (size_t i = 0; i < (size_t)ImgCalcFormatLevelSize(GR_FORMAT_DXT5, {16, 16}, l); ++i)
      p[i] = (uint8_t)(i * 37 + l * 101 + (i >> 4) * 7);
  }
  // The value 1 marks pixels that nothing has written.
  std::vector<uint32_t> levels[3] = {std::vector<uint32_t>(256, 1), std::vector<uint32_t>(64, 1),
                                     std::vector<uint32_t>(16, 1)};
  void* dest[3] = {levels[0].data(), levels[1].data(), levels[2].data()};
  ImgBlt(dest, nullptr, GR_FORMAT_ARGB_8888, {2, 2}, {16, 16}, nullptr, source, nullptr, GR_FORMAT_DXT5,
         {4, 4, 12, 12}, {16, 16}, nullptr, 3, 0, nullptr);
  // Whole decoded source levels.
  std::vector<uint32_t> decoded[2] = {std::vector<uint32_t>(256), std::vector<uint32_t>(64)};
  void* decodedBits[2] = {decoded[0].data(), decoded[1].data()};
  // Decodes the same source whole, to compare against. Two levels are enough: at level 2 the
  // destination starts at pixel 1/2 and the source at pixel 1, so the copy no longer lines up and
  // that level is filtered.
  ImgBltLevels(decodedBits, nullptr, GR_FORMAT_ARGB_8888, nullptr, source, nullptr, GR_FORMAT_DXT5, nullptr, {16, 16},
               2, 0, nullptr);
  for (unsigned y = 0; y < 8; ++y)
    for (unsigned x = 0; x < 8; ++x)
      ASSERT_EQ(levels[0][(2 + y) * 16 + 2 + x], decoded[0][(4 + y) * 16 + 4 + x]) << x << "," << y;
  // Level 1: source block 1 (pixels 4 and 5) lands on destination pixels 3 and 4.
  for (unsigned y = 0; y < 2; ++y)
    for (unsigned x = 0; x < 2; ++x)
      EXPECT_EQ(levels[1][(3 + y) * 8 + 3 + x], decoded[1][(4 + y) * 8 + 4 + x]) << x << "," << y;
  // The strips left and above were filtered from level 0; level 1 outside
  // the touched area is untouched.
  EXPECT_EQ(levels[1][1 * 8 + 1], ImgMipAverage4(levels[0][2 * 16 + 2], levels[0][2 * 16 + 3], levels[0][3 * 16 + 2],
                                                 levels[0][3 * 16 + 3]));
  // The touched area at level 1 runs from pixel 1 to pixel 4 on both axes, so the two opposite
  // corners keep their marker.
  EXPECT_EQ(levels[1][0], 1u);
  EXPECT_EQ(levels[1][7 * 8 + 7], 1u);
  FREE(source);
}
