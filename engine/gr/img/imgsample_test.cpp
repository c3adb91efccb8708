/*
 * Checks alpha sampling on DXT5 data built by hand. Single blocks with an index set at texel 0
 * test the interpolation arithmetic in both orders of the end alphas. Larger levels read 10
 * everywhere but at one marked texel, which reads 99, so a sample of 99 shows that the coordinates
 * reached exactly that texel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gr/img/imgdxt.h"

namespace {

unsigned Sample(const std::vector<uint8_t>& level, Coord2u d, float u, float v) {
  const float uv[2] = {u, v};
  return ImgSampleAlpha(level.data(), GR_FORMAT_DXT5, d, uv);
}

// A level whose only non-zero index is at texel (x, y).
std::vector<uint8_t> Marked(Coord2u d, uint32_t x, uint32_t y) {
  size_t cols = (d.x + 3) / 4, rows = (d.y + 3) / 4;
  std::vector<uint8_t> out(cols * rows * 16);
  for (size_t b = 0; b < cols * rows; ++b)
    out[16 * b] = 10, out[16 * b + 1] = 99;
  size_t b = (y / 4) * cols + x / 4;
  uint64_t idx = (uint64_t)1 << (3 * (4 * (y % 4) + x % 4));
  // Sixteen 3-bit indices fill 48 bits, so the low 6 bytes go in, right after the two end alphas.
  memcpy(&out[16 * b + 2], &idx, 6);
  return out;
}

}  // namespace

TEST(ImgSample, InterpolatesLikeThePalette) {
  struct {
    uint8_t a0, a1;
    unsigned m, want;
  } cases[] = {{200, 100, 2, 186}, {100, 200, 2, 120}, {100, 200, 6, 0}, {100, 200, 7, 255},
               {200, 100, 0, 200}, {200, 100, 1, 100}, {0, 255, 3, 102},  {255, 0, 7, 36}};
  for (const auto& c : cases) {
    uint8_t block[16] = {c.a0, c.a1};
    uint64_t idx = (uint64_t)c.m;  // texel 0
    memcpy(block + 2, &idx, 6);
    const float uv[2] = {0, 0};
    EXPECT_EQ(ImgSampleAlpha(block, GR_FORMAT_DXT5, {4, 4}, uv), c.want) << (int)c.a0 << " " << (int)c.a1 << " " << c.m;
  }
}

TEST(ImgSample, CoordinatesFloorOntoTheLevel) {
  const Coord2u d16 = {16, 16};
  EXPECT_EQ(Sample(Marked(d16, 15, 15), d16, 1, 1), 99u);
  // 0.99 * 15 = 14.85 floors to column 14; rounding would give 15.
  EXPECT_EQ(Sample(Marked(d16, 14, 0), d16, 0.99f, 0), 99u);
  // Two texels wide, eight high: row 5 lies in the second block.
  const Coord2u tall = {2, 8};
  EXPECT_EQ(Sample(Marked(tall, 1, 5), tall, 1, 5.0f / 7), 99u);
  // Computed coordinates outside 0..1 or NaN are taken in, not fatal.
  EXPECT_EQ(Sample(Marked(d16, 0, 0), d16, -0.5f, NAN), 99u);
  EXPECT_EQ(Sample(Marked(d16, 15, 0), d16, 7.0f, -1e30f), 99u);
  EXPECT_EQ(Sample(Marked(d16, 15, 15), d16, INFINITY, INFINITY), 99u);
}
