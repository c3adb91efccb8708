// The exploration fade's core on arbitrary dimensions, words and update
// rectangles: every read stays within the words and every write within the
// image (ASan), the image's size bounded by the tile.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "ov/ui/game/map/gmmapexplore.h"

namespace {
template <typename T>
T Take(const uint8_t** data, size_t* size) {
  T v{};
  const size_t n = *size < sizeof(T) ? *size : sizeof(T);
  if (n)
    memcpy(&v, *data, n);
  *data += n;
  *size -= n;
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t width  = Take<uint32_t>(&data, &size);
  const uint32_t height = Take<uint32_t>(&data, &size);
  const int64_t  x0 = Take<int32_t>(&data, &size), y0 = Take<int32_t>(&data, &size);
  const int64_t  x1 = Take<int32_t>(&data, &size), y1 = Take<int32_t>(&data, &size);
  const uint32_t tileShift = 2 + Take<uint8_t>(&data, &size) % 7;  // 4 .. 256 texels
  const uint32_t cols = 1 + Take<uint8_t>(&data, &size) % 4, rows = 1 + Take<uint8_t>(&data, &size) % 4;
  // The words that came, an exact-size copy so ASan sees any read beyond.
  std::vector<uint32_t> words(size / 4);
  if (!words.empty())
    memcpy(words.data(), data, words.size() * 4);
  const GmMapExploreBits bits{words.empty() ? nullptr : words.data(), (uint32_t)words.size(), width, height};
  const uint32_t         tile = 1u << tileShift;
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < cols; ++c) {
      GmMapTexelUpdate u;
      if (!GmMapExploreTileUpdate(x0, y0, x1, y1, c, r, tile, cols, rows, &u))
        continue;
      ASSERT(u.w >= 4 && u.w <= tile && u.h >= 4 && u.h <= tile);
      ASSERT(u.x + u.w <= tile * cols && u.y + u.h <= tile * rows);
      std::vector<uint8_t> image(u.w / 4 * (u.h / 4) * GM_MAP_DXT3_BLOCK);
      ASSERT(GmMapExploreFillImage(bits, u, image.data(), image.size()));
    }
  static GmMapChunkVertex v[GM_MAP_CHUNK_VERTICES];
  static uint16_t         idx[GM_MAP_CHUNK_INDICES];
  GmMapExploreChunkVertices(bits, 0, 0, 512, 512, x0, y0, v, idx);
  return 0;
}
