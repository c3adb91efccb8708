#include <gtest/gtest.h>

#include <cstring>

#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"
#include "engine/gr/img/imgreg.h"

namespace {

constexpr bool kPtr32 = sizeof(void*) == 4;

ptrdiff_t Offset(void** bits, unsigned level) { return static_cast<char*>(bits[level]) - reinterpret_cast<char*>(bits); }

unsigned Levels(void** bits) {
  unsigned n = 0;
  while (bits[n])
    ++n;
  return n;
}

}  // namespace

TEST(ImgCalc, LevelCountsAndSizes) {
  static const uint32_t counts[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 4}, {7, 4},
                                       {8, 4}, {12, 5}, {256, 9}, {4096, 13}, {0x80000000u, 32}};
  for (const auto& c : counts) {
    EXPECT_EQ(ImgCalcLevelCount({c[0], 1}), c[1]) << c[0];
    EXPECT_EQ(ImgCalcLevelCount({1, c[0]}), c[1]) << c[0];
  }
  EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_DXT1, {1, 1}, 0), 8u);
  EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_DXT5, {2, 2}, 0), 16u);
  EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_RGB_888, {3, 1}, 0), 9u);
  EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, {256, 64}, 8), 4u);
  // Sizes past 4 GB are not cut to 32 bits.
  EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, {65536, 32768}, 0), 0x200000000ull);
}

TEST(ImgMem, LayoutOfPlainAndPalettedBlocks) {
  void** one = ImgMemAlloc(GR_FORMAT_ARGB_8888, {1, 1}, 0, nullptr);
  EXPECT_EQ(Levels(one), 1u);
  for (unsigned i = 1; i < 12; ++i)
    EXPECT_EQ(one[i], nullptr);
  EXPECT_EQ(Offset(one, 0), kPtr32 ? 48 : 96);
  FREE(one);

  void** wide = ImgMemAlloc(GR_FORMAT_ARGB_8888, {256, 64}, 0, nullptr);
  EXPECT_EQ(Levels(wide), 9u);
  EXPECT_EQ(Offset(wide, 8), kPtr32 ? 56 : 112);
  EXPECT_EQ(Offset(wide, 7), Offset(wide, 8) + 4);    // 2x1
  EXPECT_EQ(Offset(wide, 0) - Offset(wide, 1), 128 * 32 * 4);
  FREE(wide);

  void** dxt = ImgMemAlloc(GR_FORMAT_DXT1, {8, 8}, 0, nullptr);
  ASSERT_EQ(Levels(dxt), 4u);
  EXPECT_EQ(Offset(dxt, 2) - Offset(dxt, 3), 8);
  EXPECT_EQ(Offset(dxt, 1) - Offset(dxt, 2), 8);
  EXPECT_EQ(Offset(dxt, 0) - Offset(dxt, 1), 8);
  FREE(dxt);

  uint32_t* palette = nullptr;
  void** p8 = ImgMemAlloc(GR_FORMAT_P_8, {16, 16}, 0, &palette);
  EXPECT_EQ(reinterpret_cast<char*>(palette) - reinterpret_cast<char*>(p8), kPtr32 ? 48 : 96);
  EXPECT_EQ(Offset(p8, 4), kPtr32 ? 1072 : 1120);
  EXPECT_EQ(Offset(p8, 3), Offset(p8, 4) + 4);  // a 1-byte level is followed at the next multiple of 4
  EXPECT_TRUE(ImgMemValidate({p8, GR_FORMAT_P_8, {16, 16}, 0, palette}));
  EXPECT_FALSE(ImgMemValidate({p8, GR_FORMAT_P_8, {16, 16}, 0, nullptr}));
  FREE(p8);

  palette = reinterpret_cast<uint32_t*>(1);
  void** rgb = ImgMemAlloc(GR_FORMAT_RGB_565, {16, 16}, 2, &palette);
  EXPECT_EQ(palette, nullptr);
  EXPECT_EQ(Levels(rgb), 2u);
  FREE(rgb);
}

TEST(ImgMem, ValidateAcceptsOnlyItsOwnLayout) {
  void** bits = ImgMemAlloc(GR_FORMAT_DXT5, {64, 32}, 0, nullptr);
  EXPECT_TRUE(ImgMemValidate({bits, GR_FORMAT_DXT5, {64, 32}, 0, nullptr}));
  EXPECT_TRUE(ImgMemValidate({bits, GR_FORMAT_DXT5, {64, 32}, 7, nullptr}));
  EXPECT_FALSE(ImgMemValidate({bits, GR_FORMAT_DXT5, {64, 32}, 3, nullptr}));
  EXPECT_FALSE(ImgMemValidate({bits, GR_FORMAT_DXT1, {64, 32}, 0, nullptr}));
  EXPECT_FALSE(ImgMemValidate({bits, GR_FORMAT_DXT5, {128, 32}, 0, nullptr}));
  EXPECT_FALSE(ImgMemValidate({nullptr, GR_FORMAT_DXT5, {64, 32}, 0, nullptr}));
  // A table too short for the level count is refused, not a fatal error.
  void** few = ImgMemAlloc(GR_FORMAT_ARGB_8888, {2, 2}, 0, nullptr);
  EXPECT_FALSE(ImgMemValidate({few, GR_FORMAT_ARGB_8888, {4096, 4096}, 0, nullptr}));
  EXPECT_FALSE(ImgMemValidate({few, GR_FORMAT_ARGB_8888, {4096, 1}, 0, nullptr}));
  // A stray pointer after the last level is refused.
  bits[7] = bits[0];
  EXPECT_FALSE(ImgMemValidate({bits, GR_FORMAT_DXT5, {64, 32}, 0, nullptr}));
  FREE(few);
  FREE(bits);

  void*** cube = ImgMemAllocCube(GR_FORMAT_ARGB_4444, {16, 16}, 0);
  EXPECT_TRUE(ImgMemValidateCube(cube, GR_FORMAT_ARGB_4444, {16, 16}, 0));
  EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB_4444, {16, 16}, 2));
  EXPECT_EQ(reinterpret_cast<char*>(cube[0]) - reinterpret_cast<char*>(cube), kPtr32 ? 24 : 48);
  // Faces follow one another; the last level 0 ends the block (up to the
  // alignment of a face).
  ptrdiff_t faceBytes = reinterpret_cast<char*>(cube[1]) - reinterpret_cast<char*>(cube[0]);
  EXPECT_EQ(reinterpret_cast<char*>(cube[5]) - reinterpret_cast<char*>(cube[0]), 5 * faceBytes);
  ptrdiff_t end = reinterpret_cast<char*>(cube[5][0]) + 16 * 16 * 2 - reinterpret_cast<char*>(cube);
  EXPECT_LE(end, (ptrdiff_t)(6 * sizeof(void*)) + 6 * faceBytes);
  EXPECT_GT(end + (ptrdiff_t)sizeof(void*), (ptrdiff_t)(6 * sizeof(void*)) + 6 * faceBytes);
  cube[3] = nullptr;
  EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB_4444, {16, 16}, 0));
  FREE(cube);
}

TEST(ImgMem, ResizeKeepsTheLevelsThatStay) {
  // Shrink: old level 1 becomes level 0, in place.
  void** bits = ImgMemAlloc(GR_FORMAT_ARGB_8888, {256, 256}, 0, nullptr);
  for (unsigned i = 0; i < 9; ++i)
    memset(bits[i], (int)(0x10 + i), (size_t)ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, {256, 256}, i));
  void* level1 = bits[1];
  void** shrunk = ImgMemResize(bits, GR_FORMAT_ARGB_8888, {128, 128}, 0);
  ASSERT_EQ(Levels(shrunk), 8u);
  // In place the levels keep their addresses (a heap that shrinks in place
  // may keep the block's old size, which validation would count as slack).
  if (shrunk == bits) {
    EXPECT_EQ(shrunk[0], level1);
  } else {
    EXPECT_TRUE(ImgMemValidate({shrunk, GR_FORMAT_ARGB_8888, {128, 128}, 0, nullptr}));
  }
  for (unsigned i = 0; i < 8; ++i)
    EXPECT_EQ(*static_cast<uint8_t*>(shrunk[i]), 0x11 + i) << i;

  // Grow: a 1-level 4x4 block to 3 levels of 16x16; the old data becomes level 2.
  void** small = ImgMemAlloc(GR_FORMAT_ARGB_8888, {4, 4}, 1, nullptr);
  for (unsigned i = 0; i < 16; ++i)
    static_cast<uint32_t*>(small[0])[i] = 0xA0000000u + i;
  void** grown = ImgMemResize(small, GR_FORMAT_ARGB_8888, {16, 16}, 3);
  ASSERT_EQ(Levels(grown), 3u);
  for (unsigned i = 0; i < 16; ++i)
    EXPECT_EQ(static_cast<uint32_t*>(grown[2])[i], 0xA0000000u + i);
  EXPECT_TRUE(ImgMemValidate({grown, GR_FORMAT_ARGB_8888, {16, 16}, 3, nullptr}));
  EXPECT_EQ(ImgMemResize(grown, GR_FORMAT_ARGB_8888, {16, 16}, 3), grown);

  // More levels than the table holds: copied into a new block; a new level
  // larger than the old one it comes from copies only the old level.
  void** many = ImgMemResize(grown, GR_FORMAT_ARGB_8888, {4096, 4096}, 0);
  ASSERT_EQ(Levels(many), 13u);
  EXPECT_EQ(static_cast<uint32_t*>(many[12])[0], 0xA0000000u);
  FREE(many);
  FREE(shrunk);
}

TEST(ImgMemDeathTest, CallerErrors) {
  EXPECT_EXIT(ImgMemAlloc(GR_FORMATS, {1, 1}, 0, nullptr), testing::ExitedWithCode(1), "format < GR_FORMATS");
  EXPECT_EXIT(ImgMemAlloc(GR_FORMAT_ARGB_8888, {0, 1}, 0, nullptr), testing::ExitedWithCode(1), "dims.x");
  EXPECT_EXIT(ImgMemAllocBits(8, {3, 1}, {4, 4}, 0, nullptr), testing::ExitedWithCode(1), "MathIsPow2");
  EXPECT_EXIT(ImgMemAllocCube(GR_FORMAT_P_8, {4, 4}, 0), testing::ExitedWithCode(1), "IMG_FMT_PALETTED");
  EXPECT_EXIT(ImgMemAlloc(GR_FORMAT_ARGB_8888, {65536, 32768}, 1, nullptr), testing::ExitedWithCode(1), "MAX_ALLOC");
  void* empty[12] = {};
  EXPECT_EXIT(ImgMemResize(empty, GR_FORMAT_ARGB_8888, {4, 4}, 0), testing::ExitedWithCode(1), "prevLevels");
}

namespace {

uint32_t BltLikeHash(const uint32_t* k) { return ((k[1] << 3 | k[0]) << 3) | k[2]; }

struct TestEntry : IGrRegistryEntry {
  TestEntry(IGrRegistry* r, uint32_t a, uint32_t b, uint32_t c, int tag) : IGrRegistryEntry(r, a, b, c), m_tag(tag) {}
  int m_tag;
};

}  // namespace

TEST(ImgRegistry, FindsExactKeysAndKeepsTheFirst) {
  IGrRegistry registry(3, BltLikeHash);
  EXPECT_EQ(registry.SlotCount(), 8u);
  TestEntry a(&registry, 8, 0, 0, 1);
  EXPECT_EQ(registry.Find(0, 1, 0), nullptr);  // same hash, other key
  TestEntry b(&registry, 0, 1, 0, 2);
  TestEntry c(&registry, 0, 1, 0, 3);  // a second entry under a key present
  EXPECT_EQ(static_cast<TestEntry*>(registry.Find(8, 0, 0))->m_tag, 1);
  EXPECT_EQ(static_cast<TestEntry*>(registry.Find(0, 1, 0))->m_tag, 2);
  {
    // Five flags-0 entries double the eight slots.
    TestEntry d(&registry, 1, 1, 0, 4), e(&registry, 2, 2, 0, 5);
    EXPECT_EQ(registry.SlotCount(), 16u);
    EXPECT_EQ(registry.Count(), 5u);
    EXPECT_LE(registry.MaxSlotLoad(), 4u);
  }
  // An entry unlinked when it dies is no longer found.
  EXPECT_EQ(registry.Find(1, 1, 0), nullptr);
  EXPECT_EQ(registry.Count(), 3u);
}

TEST(ImgRegistry, SlotsStayShortUpToTheLimit) {
  IGrRegistry registry(3, BltLikeHash);
  static TestEntry* entries[200];
  unsigned n = 0;
  for (uint32_t d = 0; d < 23 && n < 200; ++d)
    for (uint32_t s = 0; s < 23 && n < 200; s += 3)
    {
      entries[n] = new TestEntry(&registry, d, s, (d + s) % 6, (int)n);
      ++n;
    }
  EXPECT_EQ(registry.Count(), n);
  EXPECT_LE(registry.MaxSlotLoad(), 4u);
  for (unsigned i = 0; i < n; ++i)
    EXPECT_EQ(registry.Find(entries[i]->Key()), entries[i]);
  for (unsigned i = 0; i < n; ++i)
    delete entries[i];
  EXPECT_EQ(registry.Count(), 0u);
}
