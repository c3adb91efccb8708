#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgops.h"

namespace {
#include "engine/gr/img/testdata/img_adj.inc"

ImgAdjMatrix Matrix(const float (&m)[3][4]) {
  ImgAdjMatrix out;
  memcpy(out.m, m, sizeof(out.m));
  return out;
}

// Bytes of level 0 of dims.
size_t LevelBytes(GrFormat f, Coord2u dims) { return (size_t)ImgCalcFormatLevelSize(f, dims, 0); }

}  // namespace

TEST(ImgAdj, SeventeenFormatsRegistered) {
  EXPECT_EQ(ImgAdjRegistry().Count(), 17u);
  EXPECT_LE(ImgAdjRegistry().MaxSlotLoad(), 4u);
  for (GrFormat f : {GR_FORMAT_R_32F, GR_FORMAT_A_8, GR_FORMAT_P_8, GR_FORMAT_VU_88, GR_FORMAT_DXTA, GR_FORMAT_DXTN})
    EXPECT_EQ(ImgAdjRegistry().Find(f), nullptr) << f;
}

// Every format and matrix, random, extreme (1e9, infinities, NaN) and ones
// that make a block's end colours meet or trade order, on two levels.
TEST(ImgAdj, EveryFormatAdjustsLikeTheScript) {
  const Coord2u dims = {8, 6};
  for (const AdjCase& c : kAdjCases) {
    std::vector<uint8_t> data(c.before, c.before + c.bytes);
    size_t first = LevelBytes(c.format, dims);
    void* levels[2] = {data.data(), data.data() + first};
    ImgAdjMatrix m = Matrix(kAdjMatrices[c.matrix]);
    ImgAdjApply(levels, c.format, dims, 2, &m);
    for (uint32_t i = 0; i < c.bytes; ++i)
      ASSERT_EQ(data[i], c.after[i]) << ImgFmtGetName(c.format) << ", matrix " << c.matrix << ", byte " << i;
  }
}

TEST(ImgAdj, BuildersGiveTheirChannels) {
  struct {
    float brightness, contrast;
    uint8_t in, out;
  } cases[] = {{0, 0, 17, 128}, {0, 0, 250, 128}, {1, 1, 0, 255}, {0.5f, 1, 20, 148}, {0.5f, 1, 200, 255},
               {0, 2, 100, 72}, {-0.25f, 1, 10, 0}};
  for (const auto& c : cases) {
    ImgAdjMatrix m;
    ImgAdjIdentity(&m);
    ImgAdjBrightnessContrast(c.brightness, c.contrast, &m);
    uint8_t px[4] = {c.in, c.in, c.in, 77};
    void* levels[1] = {px};
    ImgAdjApply(levels, GR_FORMAT_ARGB_8888, {1, 1}, 1, &m);
    EXPECT_EQ(px[0], c.out) << c.brightness << " " << c.contrast << " " << (int)c.in;
    EXPECT_EQ(px[2], c.out);
    EXPECT_EQ(px[3], 77);  // alpha never changes
  }

  // Steps apply in the order they are built: scale by 2, then contrast 0.5.
  ImgAdjMatrix m;
  ImgAdjIdentity(&m);
  const float two[3] = {2, 2, 2};
  ImgAdjScale(two, &m);
  ImgAdjBrightnessContrast(0, 0.5f, &m);
  EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(m.m[0][3], 64.0f);
  // Concat: second becomes first x second.
  ImgAdjMatrix a, b;
  ImgAdjIdentity(&a);
  ImgAdjIdentity(&b);
  const float b3[3] = {0.25f, 0, 0};
  ImgAdjChannelBrightnessContrast(b3, 1, &a);  // blue + 64
  ImgAdjScale(two, &b);
  ImgAdjConcat(a, &b);  // scale, then add
  EXPECT_FLOAT_EQ(b.m[0][0], 2.0f);
  EXPECT_FLOAT_EQ(b.m[0][3], 64.0f);
  EXPECT_FLOAT_EQ(b.m[1][3], 0.0f);

  // A full turn of hue at saturation and value 1 is the identity.
  ImgAdjIdentity(&m);
  ImgAdjHueSaturation(6.2831853f, 1, 1, &m);
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 4; ++j)
      EXPECT_NEAR(m.m[i][j], i == j ? 1.0f : 0.0f, 1e-4f) << i << "," << j;
  // Saturation 0 leaves grey.
  ImgAdjIdentity(&m);
  ImgAdjHueSaturation(1, 0, 1, &m);
  uint8_t px[3] = {30, 90, 240};
  void* levels[1] = {px};
  ImgAdjApply(levels, GR_FORMAT_RGB_888, {1, 1}, 1, &m);
  EXPECT_NEAR(px[0], px[1], 1);
  EXPECT_NEAR(px[1], px[2], 1);
}

// Blocks keep their colour mode and, in DXT1, their transparent texels,
// whatever the matrix; ends that meet in a four-colour block leave it
// opaque.
TEST(ImgAdj, BlocksKeepTheirMode) {
  uint32_t seed = 99;
  auto rnd = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (GrFormat f : {GR_FORMAT_DXT1, GR_FORMAT_DXT3, GR_FORMAT_DXT5}) {
    unsigned off = f == GR_FORMAT_DXT1 ? 0 : 8;
    ImgDxtKind kind = ImgDxtKindOf(f);
    for (unsigned round = 0; round < 200; ++round) {
      uint8_t block[16];
      for (uint8_t& b : block)
        b = (uint8_t)(rnd() >> 24);
      ImgAdjMatrix m;
      for (auto& row : m.m)
        for (float& e : row)
          e = (float)((int)(rnd() >> 16) % 600 - 300) / (round % 3 ? 100.0f : 1.0f);
      uint8_t before[16];
      memcpy(before, block, 16);
      void* levels[1] = {block};
      ImgAdjApply(levels, f, {4, 4}, 1, &m);
      EXPECT_EQ(memcmp(block, before, off), 0);
      bool fourBefore = ImgDxtIsFourColor(before + off), fourAfter = ImgDxtIsFourColor(block + off);
      uint32_t was[16], now[16];
      ImgDxtDecodeBlock(was, before, kind.alphaEnc, kind.colorMode);
      ImgDxtDecodeBlock(now, block, kind.alphaEnc, kind.colorMode);
      bool meet = ImgLoad16(block + off) == ImgLoad16(block + off + 2);
      if (!(fourBefore && meet)) {
        EXPECT_EQ(fourBefore, fourAfter) << ImgFmtGetName(f) << " round " << round;
      }
      for (unsigned t = 0; t < 16; ++t)
        EXPECT_EQ(was[t] >> 24, now[t] >> 24) << ImgFmtGetName(f) << " round " << round << " texel " << t;
    }
  }
}

// A three-colour half (made by "DXT3 from DXT1") whose ends swap keeps its
// midpoint texels at indices 2 and 3.
TEST(ImgAdj, ThreeColorHalvesKeepTheirOrder) {
  // Blue-ish c0 = 0x001F below red c1 = 0xF800; indices 0, 1, 2, 3 in row 0.
  uint8_t block[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
  ImgAdjMatrix m = Matrix({{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}});  // red and blue trade
  uint32_t was[16], now[16];
  ImgDxtDecodeBlock(was, block, DXT_ALPHA_EXPLICIT, DXT_COLOR_STRAIGHT);
  void* levels[1] = {block};
  ImgAdjApply(levels, GR_FORMAT_DXT3, {4, 4}, 1, &m);
  ImgDxtDecodeBlock(now, block, DXT_ALPHA_EXPLICIT, DXT_COLOR_STRAIGHT);
  EXPECT_FALSE(ImgDxtIsFourColor(block + 8));
  for (unsigned t = 0; t < 4; ++t) {
    uint32_t w = was[t], n = now[t];
    EXPECT_EQ(n & 0xFF00FF00u, w & 0xFF00FF00u) << t;
    EXPECT_EQ(n & 0xFF, (w >> 16) & 0xFF) << t;
    EXPECT_EQ((n >> 16) & 0xFF, w & 0xFF) << t;
  }
}

TEST(ImgAdjDeath, FormatsWithoutAdjuster) {
  ImgAdjMatrix m;
  ImgAdjIdentity(&m);
  uint8_t px[4] = {};
  void* levels[1] = {px};
  EXPECT_DEATH(ImgAdjApply(levels, GR_FORMAT_A_8, {1, 1}, 1, &m), "adj");
  EXPECT_DEATH(ImgAdjApply(levels, GR_FORMAT_P_8, {1, 1}, 1, &m), "PALETTED");
}
