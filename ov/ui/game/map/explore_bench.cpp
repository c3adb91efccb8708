// The exploration fade's alpha rewrite: every satellite tile of world 0
// (8 x 16 tiles of 128 texels: the whole 1,024 x 2,048-texel texture) from
// an exploration bitmap, beside libsquish compressing the same alpha (and a
// constant colour) to DXT3. The goal: at least 5 times faster.
#include <squish.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/rtl/bench.h"
#include "ov/ui/game/map/gmmapexplore.h"

int main() {
  const uint32_t cols = 8, rows = 16, side = 128;
  const uint32_t width = cols * side / 4, height = rows * side / 4;  // blocks
  // A bitmap of explored patches: blocks inside a few discs.
  std::vector<uint32_t> words(width / 32 * height, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const int dx = (int)(x % 64) - 32, dy = (int)(y % 96) - 48;
      if (dx * dx + dy * dy < 26 * 26)
        words[y * (width / 32) + x / 32] |= 1u << (x % 32);
    }
  const GmMapExploreBits bits{words.data(), (uint32_t)words.size(), width, height};
  std::vector<uint8_t>   image(side / 4 * (side / 4) * GM_MAP_DXT3_BLOCK);
  const double ours = BenchTime([&] {
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t c = 0; c < cols; ++c) {
        GmMapTexelUpdate u;
        if (GmMapExploreTileUpdate(0, 0, cols * side, rows * side, c, r, side, cols, rows, &u))
          GmMapExploreFillImage(bits, u, image.data(), image.size());
      }
  });
  // libsquish: the same alpha as texels of a tile, compressed to DXT3.
  std::vector<uint8_t> rgba(side * side * 4);
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      uint32_t alpha[2];
      GmMapExploreAlpha(GmMapExploreMask(bits, x / 4, y / 4), alpha);
      const uint32_t k = (y % 4) * 4 + x % 4;
      uint8_t*       p = &rgba[(y * side + x) * 4];
      p[0] = 90, p[1] = 120, p[2] = 60;
      p[3] = (uint8_t)(((alpha[k / 8] >> (k % 8 * 4)) & 15) * 17);
    }
  std::vector<uint8_t> out(squish::GetStorageRequirements(side, side, squish::kDxt3));
  const double squishTime = BenchTime([&] {
    for (uint32_t t = 0; t < cols * rows; ++t)
      squish::CompressImage(rgba.data(), side, side, out.data(), squish::kDxt3 | squish::kColourRangeFit);
  });
  printf("%-40s %9.3f ms   libsquish DXT3 %9.3f ms   %.1fx\n", "alpha of every tile (128 of 128 x 128)",
         ours * 1e3, squishTime * 1e3, squishTime / ours);
  return 0;
}
