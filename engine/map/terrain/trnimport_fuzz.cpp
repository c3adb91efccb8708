// Expanded terrain chunks from map files: any bytes are imported or refused
// without a crash, a hang or a leak, and what imports holds its invariants.
#include <cstddef>
#include <cstdint>

#include "engine/map/terrain.h"
#include "engine/map/terrain/trnimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 22)
    return 0;
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  const MathRect rect{0, 0, 6144, 6144};
  TrnTerrain* t = TerrainImport(rect, 0x28, (uint32_t)size, size ? data : nullptr, L"s\0a\0", &progress);
  if (!t)
    return 0;
  // Every tile id names a type and a surface; every shadow decodes or fails.
  const uint32_t rect4[4] = {0, 0, t->dims.x, t->dims.y};
  TrnMapTileIter it;
  TrnMapInitTileIter(&it, t, rect4);
  for (uint32_t i = 0; i < t->dims.x * t->dims.y; ++i, Tiled2dCursorNext(&it))
    (void)TrnMapGetSurfaceType(t, it.x, it.y);
  static uint8_t image[TRN_SHADOW_BYTES];
  for (uint32_t y = 0; y < t->chunks.y; ++y)
    for (uint32_t x = 0; x < t->chunks.x; ++x)
      (void)TrnShadowStoreDecode(&t->mapMgr.shadows, x, y, image);
  TerrainDestroy(t);
  return 0;
}
