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

// Encoding ARGB 8888 into DXT1 and DXT5 gives each block what the block
// encoder gives it alone, for runs of equal blocks and blocks between them
// (a block like the one before reuses its bytes); the alpha of DXT5 alone
// replaces the alpha halves and keeps the colour halves.
TEST(ImgRow, BlockEncodingsMatchTheBlockEncoder) {
  const unsigned w = 32, h = 8;  // 8 x 2 blocks
  std::vector<uint32_t> argb(w * h);
  // Block kinds along each block row: A A B A A A C C, then a gradient row.
  const char kinds[] = "AABAAACC";
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      const unsigned b = x / 4, t = (y % 4) * 4 + x % 4;
      uint32_t v = 0;
      if (y < 4)
        v = kinds[b] == 'A' ? 0xFF204060u + t * 0x00030201u : kinds[b] == 'B' ? 0x80C02010u ^ t : 0x00FFFFFFu;
      else
        v = 0xFF000000u | (x * 7) << 16 | (y * 29) << 8 | 0x40;
      argb[y * w + x] = v;
    }
  const Coord2u dims = {w, h};
  for (GrFormat f : {GR_FORMAT_DXT1, GR_FORMAT_DXT5}) {
    const unsigned bytes = f == GR_FORMAT_DXT1 ? 8 : 16;
    std::vector<uint8_t> dest((w / 4) * (h / 4) * bytes, 0xCD);
    ImgBltFind({f, GR_FORMAT_ARGB_8888, 0})
        ->Blt(dest.data(), nullptr, nullptr, (int32_t)(w / 4 * bytes), reinterpret_cast<const uint8_t*>(argb.data()),
              nullptr, (int32_t)(w * 4), &dims);
    // The colour halves of the DXT5 blocks, before their alpha is replaced.
    const std::vector<uint8_t> encoded = dest;
    std::vector<uint32_t> alphaOnly(argb.size());
    for (size_t i = 0; i < argb.size(); ++i)
      alphaOnly[i] = (argb[(i + 5) % argb.size()] & 0xFF000000u) | 0x123456u;
    if (f == GR_FORMAT_DXT5)
      ImgBltFind({f, GR_FORMAT_ARGB_8888, GR_BLT_PRESERVE_DEST_RGB})
          ->Blt(dest.data(), nullptr, nullptr, (int32_t)(w / 4 * bytes), reinterpret_cast<const uint8_t*>(alphaOnly.data()),
                nullptr, (int32_t)(w * 4), &dims);
    for (unsigned by = 0; by < h / 4; ++by)
      for (unsigned bx = 0; bx < w / 4; ++bx) {
        uint32_t texels[16], words[4] = {};
        for (unsigned t = 0; t < 16; ++t)
          texels[t] = argb[(by * 4 + t / 4) * w + bx * 4 + t % 4];
        unsigned count = 0;
        ImgDxtEncodeBlock(words, &count, texels, f == GR_FORMAT_DXT1 ? DXT_ALPHA_NONE : DXT_ALPHA_INTERPOLATED,
                          DXT_COLOR_STRAIGHT);
        ASSERT_EQ(bytes / 4, count);
        const size_t at = (by * (w / 4) + bx) * bytes;
        EXPECT_EQ(0, memcmp(words, encoded.data() + at, bytes)) << f << " block " << bx << "," << by;
        if (f != GR_FORMAT_DXT5)
          continue;
        for (unsigned t = 0; t < 16; ++t)
          texels[t] = alphaOnly[(by * 4 + t / 4) * w + bx * 4 + t % 4];
        ImgDxtEncodeBlock(words, &count, texels, DXT_ALPHA_INTERPOLATED, DXT_COLOR_STRAIGHT);
        EXPECT_EQ(0, memcmp(words, dest.data() + at, 8)) << "alpha of block " << bx << "," << by;
        EXPECT_EQ(0, memcmp(encoded.data() + at + 8, dest.data() + at + 8, 8)) << "colour of block " << bx << "," << by;
      }
  }
}
