// Fuzz target: a vis data chunk for a map of W x H terrain chunks (the
// first two bytes, each up to 63; 0 gives a map without a chunk grid),
// applied to every chunk of the map and a ring beyond it: tops only go down
// and stay finite. The same bytes also go through the light chunk reader.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/map/mapdata.h"
#include "engine/map/maplight.h"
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
    float blocks[2 * MAP_VISDATA_BLOCKS];
    for (int32_t y = -1; y <= (int32_t)h; ++y)
      for (int32_t x = -1; x <= (int32_t)w; ++x) {
        for (uint32_t i = 0; i < MAP_VISDATA_BLOCKS; ++i) {
          blocks[2 * i]     = 1000.0f - (float)i;
          blocks[2 * i + 1] = 5000.0f;
        }
        MapVisDataApplyHeights(vis, x, y, blocks);
        for (uint32_t i = 0; i < MAP_VISDATA_BLOCKS; ++i)
          if (!(blocks[2 * i] <= 1000.0f - (float)i) || !std::isfinite(blocks[2 * i]) || blocks[2 * i + 1] != 5000.0f)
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
