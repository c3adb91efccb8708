/*
 * Checks that filters and unpackers are found by format, then runs ImgMipGenerate and ImgUnpack on
 * small buffers and compares the results with stored tables and hand-worked texels. Levels are
 * passed as arrays of pointers with no pitches, so rows are packed. Spy stands in for a real
 * filter by registering itself in the shared registry, which shows the operation chosen for each
 * level without any texel work. The registry is global to the program, so a test that adds an
 * entry must drop it before another test counts entries. The death tests match the text of the
 * failed condition.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmip.h"

namespace {
#include "engine/gr/img/testdata/img_mips.inc"

// Records which operation ran.
struct Spy : ImgMipFilter {
  // The base constructor links the object into the mip registry, so ImgMipGenerate finds it like
  // any other filter while it lives.
  explicit Spy(GrFormat f) : ImgMipFilter(f) {}
  void ShrinkXY(uint8_t*, int32_t, const Coord2u* d, const uint8_t*, int32_t) const override { Note('B', d); }
  void ShrinkX(uint8_t*, int32_t, const Coord2u* d, const uint8_t*, int32_t) const override { Note('X', d); }
  void ShrinkY(uint8_t*, int32_t, const Coord2u* d, const uint8_t*, int32_t) const override { Note('Y', d); }
  // Appends the letter, the new size and a space, such as "B4x1 ", so one string keeps the order
  // of the calls.
  void Note(char c, const Coord2u* d) const {
    char buf[32];
    snprintf(buf, sizeof(buf), "%c%ux%u ", c, d->x, d->y);
    s_log += buf;
  }
  // Static because the operations are const and cannot write to a plain member. It outlives each
  // Spy, so it has to be cleared before every run.
  static std::string s_log;
};
std::string Spy::s_log;

}  // namespace

TEST(ImgMip, RegisteredFiltersAndUnpackers) {
  const GrFormat with[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21};
  for (GrFormat f : with)
    EXPECT_NE(ImgMipFind(f), nullptr) << f;
  for (GrFormat f : {GR_FORMAT_R_32F, GR_FORMAT_P_8, GR_FORMAT_VU_88, GR_FORMAT_DXTN})
    EXPECT_EQ(ImgMipFind(f), nullptr) << f;
  // An exact count also catches a format registered twice or one added without being listed above.
  // It holds only while no Spy is alive.
  EXPECT_EQ(ImgMipRegistry().Count(), arrsize(with));
  EXPECT_LE(ImgMipRegistry().MaxSlotLoad(), 4u);
  // Two formats times two halves.
  EXPECT_EQ(ImgUnpackRegistry().Count(), 4u);
  for (unsigned half = 0; half < 2; ++half) {
    EXPECT_NE(ImgUnpackFind(GR_FORMAT_ARGB_8888, half), nullptr);
    EXPECT_NE(ImgUnpackFind(GR_FORMAT_DXT5, half), nullptr);
    EXPECT_EQ(ImgUnpackFind(GR_FORMAT_DXT3, half), nullptr);
  }
  EXPECT_EQ(ImgUnpackFind(GR_FORMAT_DXT5, 2), nullptr);  // the switch is compared exactly
}

TEST(ImgMip, LevelsLikeTheScript) {
  for (const MipCase& c : kMipCases) {
    Coord2u dims = {c.dims[0], c.dims[1]};
    std::vector<std::vector<uint8_t>> store(c.levels);
    // A case may have at most 16 levels, the length of this array.
    void* levels[16];
    // The expected bytes start at level 1 and run on level after level without gaps; this is the
    // position of the current level in them.
    uint32_t expectedOffset = 0;
    for (unsigned i = 0; i < c.levels; ++i) {
      uint64_t bytes = ImgCalcFormatLevelSize(c.format, dims, i);
      // Each level gets a buffer of its exact size, and the filler makes a byte the filter failed
      // to write likely to show up in the comparison.
      store[i].assign((size_t)bytes, 0xCD);
      levels[i] = store[i].data();
    }
    ASSERT_EQ(store[0].size(), c.level0Bytes);
    memcpy(levels[0], c.level0, c.level0Bytes);
    ImgMipGenerate(levels, c.format, &dims, nullptr, 1, c.levels);
    for (unsigned i = 1; i < c.levels; ++i) {
      // Stops before the comparison would read past the end of the expected bytes.
      ASSERT_LE(expectedOffset + store[i].size(), c.expectedBytes);
      for (size_t b = 0; b < store[i].size(); ++b)
        ASSERT_EQ(store[i][b], c.expected[expectedOffset + b])
            << "format " << c.format << " " << dims.x << "x" << dims.y << " level " << i << " byte " << b;
      expectedOffset += (uint32_t)store[i].size();
    }
    // All expected bytes must be used up, so a table with too many levels fails as well.
    EXPECT_EQ(expectedOffset, c.expectedBytes);
  }
}

TEST(ImgMip, OperationsByShape) {
  Spy spy(GR_FORMAT_VU_88);  // a format without a filter of its own; unlinked when the test ends
  uint8_t buf[64];
  // All levels can share one buffer because Spy neither reads nor writes texels.
  void* levels[5] = {buf, buf, buf, buf, buf};
  auto run = [&](Coord2u dims, unsigned provided, unsigned requested) {
    Spy::s_log.clear();
    ImgMipGenerate(levels, GR_FORMAT_VU_88, &dims, nullptr, provided, requested);
    return Spy::s_log;
  };
  EXPECT_EQ(run({4, 1}, 1, 3), "X2x1 X1x1 ");
  EXPECT_EQ(run({1, 2}, 1, 2), "Y1x1 ");
  // 8x2 halves on both sides once; after that the height stays 1 and only the width shrinks.
  EXPECT_EQ(run({8, 2}, 1, 4), "B4x1 X2x1 X1x1 ");
  // With two levels provided, the first one made comes from 4x4, not from 8x8.
  EXPECT_EQ(run({8, 8}, 2, 4), "B2x2 B1x1 ");
  // Nothing is left to make, so no operation runs.
  EXPECT_EQ(run({8, 8}, 3, 3), "");
}

TEST(ImgMip, TexelRules) {
  // ARGB 8888: alphas 255, 255, 255, 0 give 191 and the opaque texels' colour.
  EXPECT_EQ(ImgMipAverage4(0xFF300000, 0xFF600000, 0xFF900000, 0x00FFFFFF), 0xBF600000u);
  // Equal alphas take the plain average, and the alpha stays 0x80.
  EXPECT_EQ(ImgMipAverage2(0x80102030, 0x80304050), 0x80203040u);
  EXPECT_EQ(ImgUnpremultiply(0x80400000), 0x807F0000u);
  EXPECT_EQ(ImgUnpremultiply(0x00400000), 0x00400000u);
  // Makes one level from prev. The cast is needed because the level table holds non-const
  // pointers; level 0 is only read.
  auto run = [](GrFormat f, const void* src, Coord2u prev, void* out) {
    void* levels[2] = {const_cast<void*>(src), out};
    ImgMipGenerate(levels, f, &prev, nullptr, 1, 2);
  };
  // ARGB 1555 2x2: one opaque texel gives a transparent texel of its colour,
  // two give an opaque texel of their floored average.
  const uint16_t one[4] = {0x8000 | 3 << 10, 0, 0, 0}, two[4] = {0x8000 | 3 << 10, 0x8000 | 4 << 10, 0x1F, 0x1F};
  uint16_t out16 = 0;
  run(GR_FORMAT_ARGB_1555, one, {2, 2}, &out16);
  EXPECT_EQ(out16, 3 << 10);
  run(GR_FORMAT_ARGB_1555, two, {2, 2}, &out16);
  // Red is (3 + 4) / 2, floored to 3; the blue of the two transparent texels does not count.
  EXPECT_EQ(out16, 0x8000 | 3 << 10);
  // ARGB 4444 alphas 15, 15, 0, 0: alpha 7, the opaque colours averaged.
  const uint16_t w4444[4] = {0xF123, 0xF345, 0x0FFF, 0x0FFF};
  run(GR_FORMAT_ARGB_4444, w4444, {2, 2}, &out16);
  // Each colour is the mean of the two opaque texels, such as (1 + 3) / 2 = 2, and the alpha is 30
  // / 4 = 7.
  EXPECT_EQ(out16, 0x7234);
  // RGB 555 writes bit 15 clear.
  const uint16_t w555[2] = {0xFFFF, 0xFFFF};
  run(GR_FORMAT_RGB_555, w555, {2, 1}, &out16);
  EXPECT_EQ(out16, 0x7FFF);
  // The plain rule rounds: 1 and 2 give 2; 1, 1, 1, 2 give 1.
  const uint8_t b2[2] = {1, 2}, b4[4] = {1, 1, 1, 2};
  uint8_t out8 = 0;
  run(GR_FORMAT_L_8, b2, {2, 1}, &out8);
  EXPECT_EQ(out8, 2);
  run(GR_FORMAT_L_8, b4, {2, 2}, &out8);
  EXPECT_EQ(out8, 1);
}

TEST(ImgMip, Unpacking) {
  uint32_t texels[4] = {0x7F000000, 0x80000000, 0x00123456, 0xFF000000};
  void* levels[3] = {texels, texels, texels};
  Coord2u one = {1, 1};
  ImgUnpack(levels, GR_FORMAT_ARGB_8888, &one, 1, 1);
  EXPECT_EQ(texels[0], 0xFE000000u);
  Coord2u four = {4, 1};
  // Half 1 doubles the alpha and caps it at 255: 0x40 gives 0x80, 0x7F gives 0xFE and 0x80 already
  // gives 0xFF. A texel with alpha 0 keeps its colour.
  uint32_t low[4] = {0x7F000000, 0x80000000, 0x00123456, 0x40000000};
  levels[0] = low;
  ImgUnpack(levels, GR_FORMAT_ARGB_8888, &four, 1, 1);
  EXPECT_EQ(low[0], 0xFE000000u);
  EXPECT_EQ(low[1], 0xFF000000u);
  EXPECT_EQ(low[2], 0x00123456u);
  EXPECT_EQ(low[3], 0x80000000u);
  // Half 0 stretches what lies above 0x80: 0x81 gives 2 and 0xFF gives 254, while 0x80 and below
  // give 0.
  uint32_t high[4] = {0x7F000000, 0x80000000, 0x81000000, 0xFF000000};
  levels[0] = high;
  ImgUnpack(levels, GR_FORMAT_ARGB_8888, &four, 1, 0);
  EXPECT_EQ(high[0], 0u);
  EXPECT_EQ(high[1], 0u);
  EXPECT_EQ(high[2], 0x02000000u);
  EXPECT_EQ(high[3], 0xFE000000u);

  // DXT5: a block transparent throughout is left alone; a0 = 0 with a1 = 200
  // still holds visible alpha and is unpacked.
  uint8_t blocks[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                        0, 200, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t before[32];
  memcpy(before, blocks, 32);
  Coord2u dims = {8, 4};
  levels[0] = blocks;
  ImgUnpack(levels, GR_FORMAT_DXT5, &dims, 1, 1);
  EXPECT_EQ(memcmp(blocks, before, 16), 0);
  uint32_t alphas[16] = {};
  ImgDxtDecodeAlpha(alphas, blocks + 16);
  // The index bytes 0x49, 0x92, 0x24 hold code 1 sixteen times over, which selects the second end
  // point, 200. Doubling it passes 255, so it is capped.
  EXPECT_EQ(alphas[0] >> 24, 255u);  // 200 in the low half's map
  // The last 8 bytes of a DXT5 block are its colour part, which unpacking alpha must leave as it
  // was.
  EXPECT_EQ(memcmp(blocks + 24, before + 24, 8), 0);
}

// The block test looks at the first four bytes only: with both end points 0
// and the first index bits 0, later texels of code 7 still decode to 255, yet
// neither unpacker touches the block (the high half would make them 254).
TEST(ImgMip, Dxt5UnpackSkipsBlocksStartingWithFourZeroBytes) {
  const uint8_t block[16] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
  uint32_t alphas[16] = {};
  ImgDxtDecodeAlpha(alphas, block);
  // The end points are equal, which selects the mode where code 7 means 255. The set bits begin at
  // bit 16 of the indices, so texels 6 to 15 have code 7.
  ASSERT_EQ(alphas[15] >> 24, 255u);  // visible alpha in the block
  for (unsigned half : {0u, 1u}) {
    uint8_t level[16];
    memcpy(level, block, 16);
    void* levels[1] = {level};
    Coord2u dims = {4, 4};
    ImgUnpack(levels, GR_FORMAT_DXT5, &dims, 1, half);
    EXPECT_EQ(memcmp(level, block, 16), 0) << "half " << half;
  }
}

// EXPECT_EXIT runs each call in a child process, so one failed assertion does not end the others.
// Rewording a condition in the tested code means changing the text matched here.
TEST(ImgMipDeathTest, CallerErrors) {
  uint8_t buf[64] = {};
  void* levels[4] = {buf, buf, buf, buf};
  Coord2u dims = {4, 4}, odd = {3, 3}, line = {1, 1};
  EXPECT_EXIT(ImgMipGenerate(levels, GR_FORMAT_P_8, &dims, nullptr, 1, 2), testing::ExitedWithCode(1), "PALETTED");
  EXPECT_EXIT(ImgMipGenerate(levels, GR_FORMAT_ARGB_8888, &dims, nullptr, 0, 2), testing::ExitedWithCode(1),
              "levelsProvided");
  EXPECT_EXIT(ImgMipGenerate(levels, GR_FORMAT_ARGB_8888, &dims, nullptr, 3, 2), testing::ExitedWithCode(1),
              "levelsProvided <= levelsRequested");
  // No level has to be made here, yet the call fails, because the filter is looked up before the
  // loop.
  EXPECT_EXIT(ImgMipGenerate(levels, GR_FORMAT_DXTN, &dims, nullptr, 1, 1), testing::ExitedWithCode(1), "shrink");
  EXPECT_EXIT(ImgMipGenerate(levels, GR_FORMAT_ARGB_8888, &odd, nullptr, 1, 2), testing::ExitedWithCode(1),
              "prevDims.x == 1");
  // A 1x1 level has no smaller one to follow it.
  EXPECT_EXIT(ImgMipGenerate(levels, GR_FORMAT_ARGB_8888, &line, nullptr, 1, 2), testing::ExitedWithCode(1),
              "prevDims.y > nextDims.y");
  EXPECT_EXIT(ImgUnpack(levels, GR_FORMAT_DXT3, &dims, 1, 0), testing::ExitedWithCode(1), "unpack");
}
