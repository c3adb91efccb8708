#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/img/imgops.h"

namespace {
#include "engine/gr/img/testdata/img_scale.inc"

// Largest difference of one channel between two images.
int MaxDiff(const uint32_t* a, const uint32_t* b, size_t n) {
  int most = 0;
  for (size_t i = 0; i < n; ++i)
    for (unsigned k = 0; k < 32; k += 8) {
      int d = std::abs((int)((a[i] >> k) & 0xFF) - (int)((b[i] >> k) & 0xFF));
      most = d > most ? d : most;
    }
  return most;
}

}  // namespace

// Power-of-two and other sides, halving, enlarging and same size, at
// sharpness 0.2, 0.5 and 1.0: within 1 of the numpy version; the 2:1 path
// within 1 of the general one.
TEST(ImgScale, CubicLikeTheScript) {
  for (const ScaleCase& c : kScaleCases) {
    Coord2u sd = {c.source[0], c.source[1]}, dd = {c.dest[0], c.dest[1]};
    size_t n = (size_t)dd.x * dd.y;
    std::vector<uint32_t> out(n), general(n);
    ImgScaleCubic(out.data(), dd, c.pixels, sd, c.sharpness);
    EXPECT_LE(MaxDiff(out.data(), c.expect, n), 1)
        << sd.x << "x" << sd.y << " to " << dd.x << "x" << dd.y << " at " << c.sharpness;
    ImgScaleCubicGeneral(general.data(), dd, c.pixels, sd, c.sharpness);
    EXPECT_LE(MaxDiff(out.data(), general.data(), n), 1) << sd.x << "x" << sd.y << " at " << c.sharpness;
  }
}

TEST(ImgScale, EdgeCases) {
  // 2x2 halved at sharpness 1: all four texels, each at the centre weight
  // sum (every tap wraps), so an opaque image gives their plain mean.
  const uint32_t four[4] = {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
  uint32_t one = 0;
  ImgScaleCubic(&one, {1, 1}, four, {2, 2}, 1.0f);
  EXPECT_EQ(one, 0xFF404040u);

  // A clear image keeps alpha 0 and the unweighted colour mix.
  const uint32_t clear[4] = {0x00100000, 0x00100000, 0x00100000, 0x00100000};
  ImgScaleCubic(&one, {1, 1}, clear, {2, 2}, 0.5f);
  EXPECT_EQ(one, 0x00100000u);

  // Colour of a part-transparent mix comes from the visible texels only.
  const uint32_t half[4] = {0xFFFF0000, 0x0000FF00, 0xFFFF0000, 0x0000FF00};
  ImgScaleCubic(&one, {1, 1}, half, {2, 2}, 0.5f);
  EXPECT_EQ(one & 0xFFFFFF, 0xFF0000u);
  EXPECT_NEAR((double)(one >> 24), 127.5, 0.6);

  // Upscaling a 3-wide row wraps its left neighbour to the last column,
  // not to column 0 (-1 taken modulo 3 as a true modulo).
  const uint32_t row[3] = {0xFF000000, 0xFF000000, 0xFFFFFFFF};
  uint32_t wide[6];
  ImgScaleCubic(wide, {6, 1}, row, {3, 1}, 0.5f);
  // Texel 0 (fraction 0.75 after tap -1) takes the white column at the
  // weight w(0) = 0.2265625; wrapped as unsigned it would read column 0.
  EXPECT_EQ(wide[0] & 0xFF, 58u);
}
