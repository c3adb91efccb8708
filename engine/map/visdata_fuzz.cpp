// Fuzz target: a vis data chunk for a map of W x H terrain chunks (the
// first two bytes, each up to 63; 0 gives a map without a chunk grid),
// applied to every chunk of the map and chunks beyond it: tops only go down
// and stay finite. The same bytes also go through the light chunk reader.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/map/mapdata.h"
#include "engine/map/maplight.h"
#include "engine/map/mapvis.h"
#include "engine/map/visdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20))
    return 0;
  uint32_t  w = data[0] % 64, h = data[1] % 64;
  MapParams params{};
  params.rect = MathRect{-1536.0f * w, -1536.0f * h, 1536.0f * w, 1536.0f * h};
  MapVisData* vis = MapVisDataCreate(params, (uint32_t)(size - 2), data + 2);
  if (vis) {
    if (vis->width != w || vis->height != h || !std::isfinite(vis->margin))
      abort();
    MapVisBlock blocks[MAP_VISDATA_BLOCKS];
    for (uint32_t y = 0; y <= h + 1; ++y)
      for (uint32_t x = 0; x <= w + 1; ++x) {
        for (uint32_t i = 0; i < MAP_VISDATA_BLOCKS; ++i)
          blocks[i] = MapVisBlock{1000.0f - (float)i, 5000.0f};
        // The ring beyond the map, and far beyond it.
        uint32_t cx = x == w + 1 ? 0xFFFFFFFFu : x, cy = y == h + 1 ? 1000000u : y;
        MapVisDataApplyHeights(vis, cx, cy, blocks);
        for (uint32_t i = 0; i < MAP_VISDATA_BLOCKS; ++i)
          if (!(blocks[i].top <= 1000.0f - (float)i) || !std::isfinite(blocks[i].top) || blocks[i].bottom != 5000.0f)
            abort();
      }
    MapVisDataDestroy(vis);
  }
  MapLight* lights = MapLightCreate();
  if (MapLightLoad(lights, (uint32_t)(size - 2), data + 2)) {
    uint32_t count = data[2 + 5] | data[2 + 6] << 8;
    if (lights->entries.Count() != count || lights->lights.Count() != count)
      abort();
  }
  MapLightDestroy(lights);
  return 0;
}
