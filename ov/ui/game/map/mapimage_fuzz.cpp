// Mission images of any size and format through the tiling: a refused image
// gives no tiles; an accepted one reads only its own blocks (an exact-size
// copy under ASan) and writes only whole tiles.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "ov/ui/game/map/gmmapwindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6)
    return 0;
  const uint32_t format = data[0] & 1 ? 15 : data[0] >> 1;  // mostly DXT1
  uint16_t       w, h;
  memcpy(&w, data + 1, 2);
  memcpy(&h, data + 3, 2);
  const uint32_t side = (data[5] & 0x80) ? 0x10000u : 1u;  // now and then beyond the limit
  data += 6;
  size -= 6;
  const std::vector<uint8_t> source(data, data + size);
  GmMapImageTiles            tiles;
  if (!GmMapImageTiling(format, w * side, h, source.size(), &tiles)) {
    ASSERT(!tiles.cols && !tiles.rows);
    return 0;
  }
  ASSERT(tiles.cols && tiles.rows && tiles.cols <= 32 && tiles.rows <= 32);
  std::vector<uint8_t> tile(GM_MAP_TILE_BYTES);
  for (uint32_t r = 0; r < tiles.rows; ++r)
    for (uint32_t c = 0; c < tiles.cols; ++c)
      GmMapImageCopyTile(source.empty() ? nullptr : source.data(), w * side, h, c, r, tile.data());
  return 0;
}
