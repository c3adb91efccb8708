#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgops.h"

namespace {

uint32_t s_seed = 5;
uint8_t Random8() { return (uint8_t)((s_seed = s_seed * 1664525u + 1013904223u) >> 24); }

std::vector<uint8_t> RandomBytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v)
    b = Random8();
  return v;
}


void FlipOne(uint8_t* level, GrFormat f, Coord2u dims, bool x, bool y) {
  void* table[1] = {level};
  ImgFlip({table, f, dims, 1, x, y});
}

// One level decoded to ARGB 8888.
std::vector<uint32_t> Decode(const uint8_t* level, GrFormat f, Coord2u dims) {
  std::vector<uint32_t> out((size_t)dims.x * dims.y);
  void* dest[1] = {out.data()};
  const void* source[1] = {level};
  ImgBltLevels(dest, nullptr, GR_FORMAT_ARGB_8888, nullptr, source, nullptr, f, nullptr, dims, 1, 0, nullptr);
  return out;
}

const GrFormat kBlockFormats[] = {GR_FORMAT_DXT1, GR_FORMAT_DXT2, GR_FORMAT_DXT3, GR_FORMAT_DXT4,
                                  GR_FORMAT_DXT5, GR_FORMAT_DXTA, GR_FORMAT_DXTL};
const bool kDirections[3][2] = {{false, true}, {true, false}, {true, true}};

}  // namespace

TEST(ImgFlip, TwentyFourRoutines) {
  EXPECT_EQ(ImgFlipRegistry().Count(), 24u);
  EXPECT_LE(ImgFlipRegistry().MaxSlotLoad(), 4u);
  for (unsigned kind : {0u, 1u, 2u, 3u, 8u, 16u, 24u, 32u})
    for (const auto& d : kDirections)
      EXPECT_NE(ImgFlipRegistry().Find(kind, d[0], d[1]), nullptr) << kind;
}

// Every packed width against a pixel-by-pixel mirror, odd sides.
TEST(ImgFlip, PixelsMirror) {
  for (GrFormat f : {GR_FORMAT_L_8, GR_FORMAT_RGB_565, GR_FORMAT_RGB_888, GR_FORMAT_ARGB_8888}) {
    unsigned n = ImgFmtUnitBytes(f);
    for (Coord2u dims : {Coord2u{5, 3}, Coord2u{3, 3}, Coord2u{1, 4}, Coord2u{6, 1}})
      for (const auto& d : kDirections) {
        std::vector<uint8_t> before = RandomBytes((size_t)dims.x * dims.y * n), level = before;
        FlipOne(level.data(), f, dims, d[0], d[1]);
        for (uint32_t y = 0; y < dims.y; ++y)
          for (uint32_t x = 0; x < dims.x; ++x) {
            uint32_t sx = d[0] ? dims.x - 1 - x : x, sy = d[1] ? dims.y - 1 - y : y;
            ASSERT_EQ(memcmp(&level[(y * dims.x + x) * n], &before[(sy * dims.x + sx) * n], n), 0)
                << ImgFmtGetName(f) << " " << dims.x << "x" << dims.y << " " << d[0] << d[1];
          }
      }
  }
}

// Whole blocks: decoding the flipped level equals flipping the decoded one,
// and flipping twice restores the bytes.
TEST(ImgFlip, BlocksMirrorWithoutDecoding) {
  for (GrFormat f : kBlockFormats)
    for (Coord2u dims : {Coord2u{12, 8}, Coord2u{4, 4}, Coord2u{8, 12}})
      for (const auto& d : kDirections) {
        std::vector<uint8_t> before = RandomBytes(ImgCalcFormatLevelSize(f, dims, 0)), level = before;
        std::vector<uint32_t> pixels = Decode(before.data(), f, dims);
        FlipOne(level.data(), f, dims, d[0], d[1]);
        FlipOne(reinterpret_cast<uint8_t*>(pixels.data()), GR_FORMAT_ARGB_8888, dims, d[0], d[1]);
        EXPECT_EQ(Decode(level.data(), f, dims), pixels) << ImgFmtGetName(f) << " " << d[0] << d[1];
        FlipOne(level.data(), f, dims, d[0], d[1]);
        EXPECT_EQ(level, before) << ImgFmtGetName(f) << " " << d[0] << d[1];
      }
}

TEST(ImgFlip, EdgeCases) {
  // Neither direction: untouched, even DXTN.
  uint8_t dxtn[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, copy[16];
  memcpy(copy, dxtn, 16);
  FlipOne(dxtn, GR_FORMAT_DXTN, {4, 4}, false, false);
  EXPECT_EQ(memcmp(dxtn, copy, 16), 0);

  // DXT1 4x4 top to bottom reverses the index bytes.
  uint8_t dxt1[8] = {0x11, 0x22, 0x33, 0x44, 0xA1, 0xB2, 0xC3, 0xD4};
  FlipOne(dxt1, GR_FORMAT_DXT1, {4, 4}, false, true);
  const uint8_t flipped[8] = {0x11, 0x22, 0x33, 0x44, 0xD4, 0xC3, 0xB2, 0xA1};
  EXPECT_EQ(memcmp(dxt1, flipped, 8), 0);
  // 1x1 flipped both ways: untouched.
  FlipOne(dxt1, GR_FORMAT_DXT1, {1, 1}, true, true);
  EXPECT_EQ(memcmp(dxt1, flipped, 8), 0);

  // DXT5 2x2 left to right: columns 0 and 1 of rows 0 and 1 trade fields,
  // the rest and the end alphas stay.
  uint8_t dxt5[16];
  for (uint8_t& b : dxt5)
    b = Random8();
  uint8_t was[16];
  memcpy(was, dxt5, 16);
  FlipOne(dxt5, GR_FORMAT_DXT5, {2, 2}, true, false);
  EXPECT_EQ(memcmp(dxt5, was, 2), 0);
  EXPECT_EQ(memcmp(dxt5 + 8, was + 8, 4), 0);
  uint64_t a0 = 0, a1 = 0;
  memcpy(&a0, was + 2, 6);
  memcpy(&a1, dxt5 + 2, 6);
  uint32_t c0 = ImgLoad32(was + 12), c1 = ImgLoad32(dxt5 + 12);
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 4; ++x) {
      unsigned sx = y < 2 && x < 2 ? 1 - x : x;
      EXPECT_EQ((a1 >> (3 * (4 * y + x))) & 7, (a0 >> (3 * (4 * y + sx))) & 7) << x << "," << y;
      EXPECT_EQ((c1 >> (2 * (4 * y + x))) & 3, (c0 >> (2 * (4 * y + sx))) & 3) << x << "," << y;
    }

  // DXT5 2x8 top to bottom: whole blocks; left to right: through the buffer.
  std::vector<uint8_t> tall = RandomBytes(32), t2 = tall;
  FlipOne(t2.data(), GR_FORMAT_DXT5, {2, 8}, false, true);
  uint8_t block[16];
  memcpy(block, tall.data() + 16, 16);
  FlipOne(block, GR_FORMAT_DXT5, {4, 4}, false, true);
  EXPECT_EQ(memcmp(t2.data(), block, 16), 0);
}

// A chain: whole-block levels, then levels inside one block, then (for
// partial blocks larger than one) the buffered path.
TEST(ImgFlip, ChainsChooseTheirPath) {
  // DXT1 8x4 top to bottom: level 0 by blocks, level 1 (4x2) inside its
  // block, level 2 (2x1) and smaller untouched.
  std::vector<uint8_t> l0 = RandomBytes(16), l1 = RandomBytes(8), l2 = RandomBytes(8), l3 = RandomBytes(8);
  std::vector<uint8_t> e0 = l0, e1 = l1, e2 = l2, e3 = l3;
  void* table[4] = {l0.data(), l1.data(), l2.data(), l3.data()};
  ImgFlip({table, GR_FORMAT_DXT1, {8, 4}, 4, false, true});
  FlipOne(e0.data(), GR_FORMAT_DXT1, {8, 4}, false, true);
  EXPECT_EQ(l0, e0);
  uint32_t i0 = ImgLoad32(e1.data() + 4), i1 = ImgLoad32(l1.data() + 4);
  EXPECT_EQ(i1, (i0 & 0xFFFF0000u) | (i0 & 0xFF) << 8 | ((i0 >> 8) & 0xFF));
  EXPECT_EQ(memcmp(l1.data(), e1.data(), 4), 0);
  EXPECT_EQ(l2, e2);
  EXPECT_EQ(l3, e3);

  // DXT3 24x24 top to bottom: 24x24 and 12x12 by blocks; 6x6, 3x3 (buffered
  // too, once the buffer path starts) and below through ARGB 8888.
  const Coord2u sizes[5] = {{24, 24}, {12, 12}, {6, 6}, {3, 3}, {1, 1}};
  std::vector<std::vector<uint8_t>> chain, expect;
  void* levels[5];
  for (unsigned i = 0; i < 5; ++i) {
    chain.push_back(RandomBytes(ImgCalcFormatLevelSize(GR_FORMAT_DXT3, sizes[i], 0)));
    expect.push_back(chain.back());
  }
  for (unsigned i = 0; i < 5; ++i)
    levels[i] = chain[i].data();
  ImgFlip({levels, GR_FORMAT_DXT3, {24, 24}, 5, false, true});
  for (unsigned i = 0; i < 5; ++i) {
    if (i < 2) {
      FlipOne(expect[i].data(), GR_FORMAT_DXT3, sizes[i], false, true);
    } else {
      std::vector<uint32_t> px = Decode(expect[i].data(), GR_FORMAT_DXT3, sizes[i]);
      FlipOne(reinterpret_cast<uint8_t*>(px.data()), GR_FORMAT_ARGB_8888, sizes[i], false, true);
      void* dest[1] = {expect[i].data()};
      const void* source[1] = {px.data()};
      ImgBltLevels(dest, nullptr, GR_FORMAT_DXT3, nullptr, source, nullptr, GR_FORMAT_ARGB_8888, nullptr, sizes[i], 1,
                   0, nullptr);
    }
    EXPECT_EQ(chain[i], expect[i]) << "level " << i;
  }
}

TEST(ImgFlipDeath, DxtnCannotFlip) {
  uint8_t block[16] = {};
  EXPECT_DEATH(FlipOne(block, GR_FORMAT_DXTN, {4, 4}, true, false), "No valid case");
}
