#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"

namespace {
#include "engine/gr/img/testdata/img_rows.inc"
}

TEST(ImgRow, EveryKeyOnceInShortSlots) {
  const IGrRegistry& registry = ImgBltRegistry();
  ImgBltFind({0, 0, 0});  // the first lookup links every registering source in
  for (const auto& k : kRowKeys) {
    const CImgBlitter* b = ImgBltFind({k[0], k[1], k[2]});
    ASSERT_NE(b, nullptr) << k[0] << " from " << k[1] << " / " << k[2];
    EXPECT_EQ(b->Key()[0], k[0]);
    EXPECT_EQ(b->Key()[1], k[1]);
    EXPECT_EQ(b->Key()[2], k[2]);
  }
  unsigned count = 0;
  for (const IGrRegistryEntry* e = registry.First(); e; e = registry.Next(e)) {
    ++count;
    unsigned same = 0;
    for (const IGrRegistryEntry* o = registry.First(); o; o = registry.Next(o))
      same += !memcmp(o->Key(), e->Key(), 12);
    EXPECT_EQ(same, 1u) << e->Key()[0] << " from " << e->Key()[1] << " / " << e->Key()[2];
  }
  EXPECT_EQ(count, arrsize(kRowKeys) + 54);  // and the blending blitters
  EXPECT_LE(registry.MaxSlotLoad(), 4u);
  // Destination 8 from source 0 and destination 0 from source 1 share a hash.
  const CImgBlitter* a = ImgBltFind({8, 0, 0});
  const CImgBlitter* b = ImgBltFind({0, 1, 0});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Hash(), b->Hash());
  EXPECT_NE(a, b);
  EXPECT_EQ(ImgBltFind({GR_FORMAT_R_32F, GR_FORMAT_ARGB_8888, 0}), nullptr);
}

TEST(ImgRow, EveryKeyConvertsLikeTheScript) {
  uint8_t* inverse = ImgPalInverseCreate(kRowDestPalette);
  for (const RowCase& c : kRowCases) {
    const CImgBlitter* b = ImgBltFind({c.key[0], c.key[1], c.key[2]});
    ASSERT_NE(b, nullptr);
    std::vector<uint8_t> dest(c.destBefore, c.destBefore + c.bytes);
    Coord2u dims = {c.dims[0], c.dims[1]};
    b->Blt(dest.data(), kRowDestPalette, inverse, c.destPitch, c.source, kRowSourcePalette, c.sourcePitch, &dims);
    for (uint32_t i = 0; i < c.bytes; ++i)
      ASSERT_EQ(dest[i], c.destAfter[i]) << c.key[0] << " from " << c.key[1] << " / " << c.key[2] << ", " << c.dims[0]
                                         << "x" << c.dims[1] << ", byte " << i;
  }
  ImgPalInverseFree(inverse);
}

TEST(ImgRow, EdgeCases) {
  auto run = [](uint32_t d, uint32_t s, uint32_t f, void* dest, const void* source, Coord2u dims) {
    const CImgBlitter* b = ImgBltFind({d, s, f});
    ASSERT_NE(b, nullptr);
    b->Blt(static_cast<uint8_t*>(dest), nullptr, nullptr, 64, static_cast<const uint8_t*>(source), nullptr, 64, &dims);
  };
  uint32_t argb[16] = {0x08080808, 0x07070707};
  uint16_t w16[16] = {};
  run(GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, 0, w16, argb, {2, 1});
  EXPECT_EQ(w16[0], 0x1111);
  EXPECT_EQ(w16[1], 0x0000);
  run(GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_4444, 0, argb, w16, {1, 1});
  EXPECT_EQ(argb[0], 0x11111111u);
  argb[0] = 0xFFFFFFFF;
  run(GR_FORMAT_RGB_565, GR_FORMAT_ARGB_8888, 0, w16, argb, {1, 1});
  EXPECT_EQ(w16[0], 0xFFFF);
  run(GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_565, 0, argb, w16, {1, 1});
  EXPECT_EQ(argb[0], 0xFFFFFFFFu);

  // Blends: alpha 0 keeps the destination colour and the larger alpha,
  // alpha 255 takes the source colour.
  uint32_t over[2] = {0x00FF0000, 0xFF00FF00}, under[2] = {0x400000FF, 0x400000FF};
  run(GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_8888, GR_BLT_BLEND, under, over, {2, 1});
  EXPECT_EQ(under[0], 0x400000FFu);
  EXPECT_EQ(under[1], 0xFF00FF00u);

  // A 2x2 DXT1 level encodes from 4 pixels; the rest repeat the last one read.
  uint32_t four[32] = {};
  four[0] = 0xFF000000;
  four[1] = 0xFFFFFFFF;
  four[16] = 0xFFFF0000;
  four[17] = 0xFF0000FF;
  uint8_t block[8];
  run(GR_FORMAT_DXT1, GR_FORMAT_ARGB_8888, 0, block, four, {2, 2});
  uint32_t back[16];
  ImgDxtDecodeBlock(back, block, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  EXPECT_EQ(back[2], back[1]);
  EXPECT_EQ(back[3], back[1]);
  EXPECT_EQ(back[15], back[5]);
  EXPECT_EQ(back[8], back[5]);

  // R 32F outside 0..1 and NaN stay within the grey scale.
  float values[4] = {2.0f, -3.0f, NAN, 1.0f};
  uint32_t greys[4];
  run(GR_FORMAT_ARGB_8888, GR_FORMAT_R_32F, 0, greys, values, {4, 1});
  EXPECT_EQ(greys[0], 0xFFFFFFFFu);
  EXPECT_EQ(greys[1], 0xFF000000u);
  EXPECT_EQ(greys[2], 0xFF000000u);
  EXPECT_EQ(greys[3], 0xFFFFFFFFu);
}

TEST(ImgRow, Dxt1KeepingColourTakesTransparencyFromTheSource) {
  // Destination: four opaque colours. Source: three-colour, index 3 in texel 1.
  uint8_t dest[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  const uint8_t source[8] = {0x00, 0x00, 0xFF, 0xFF, 0x0C, 0x00, 0x00, 0x00};
  uint32_t before[16], after[16];
  ImgDxtDecodeBlock(before, dest, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  Coord2u dims = {4, 4};
  ImgBltFind({GR_FORMAT_DXT1, GR_FORMAT_DXT1, GR_BLT_PRESERVE_DEST_RGB})
      ->Blt(dest, nullptr, nullptr, 8, source, nullptr, 8, &dims);
  ImgDxtDecodeBlock(after, dest, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  EXPECT_EQ(after[1] >> 24, 0u);
  for (unsigned t = 0; t < 16; ++t) {
    if (t == 1)
      continue;
    EXPECT_EQ(after[t] >> 24, 255u) << t;
    // The end colours survive re-encoding (the two between them cannot: a
    // block with a transparent texel holds three colours).
    if (t % 4 < 2) {
      for (unsigned s = 0; s < 24; s += 8)
        EXPECT_NEAR((int)((after[t] >> s) & 0xFF), (int)((before[t] >> s) & 0xFF), 8) << t;
    }
  }
}
