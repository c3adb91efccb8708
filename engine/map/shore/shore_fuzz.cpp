// Fuzz target: a shore chunk (the bytes after the first) with a two-name
// list over a 12 x 12-chunk map; a loaded shore follows camera moves taken
// from the first byte on (on, off and far off the map, some not finite),
// animates and renders each frame with every cell visible.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/map/mapkinds.h"
#include "engine/map/shore/shore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20))
    return 0;
  const MathRect rect{0, 0, 12 * SHORE_CELL, 12 * SHORE_CELL};
  Shore* shore = ShoreCreateFromData(rect, (uint32_t)(size - 1), data + 1, L"Shore\\a.tga\0Shore\\b.tga\0");
  if (!shore)
    return 0;
  uint32_t       seed    = data[0] * 2654435761u;
  const uint32_t bits[25] = {0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF,
                             0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF,
                             0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF,
                             0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF, 0x1FFFFFF};
  CArray<HGrModel> models;
  for (int i = 0; i < 12; ++i) {
    seed    = seed * 1664525u + 1013904223u;
    float x = (float)(seed >> 8 & 0xFFFF) - 8192.0f;
    float y = (float)(seed >> 1 & 0xFFFF) - 8192.0f;
    if ((seed & 0xFF) == 7)
      x = NAN;
    if ((seed & 0xFF) == 9)
      y = INFINITY;
    ShoreUpdate(shore, 0.05f * (float)(seed & 31), (seed & 4) ? -30.0f : 20.0f, GrPoint3{x, y, -100});
    models.Clear();
    ShoreRenderBits(shore, bits, &models);
    for (const ShoreCell& c : shore->cells)
      if (!c.modelA != !c.modelB || c.periods.empty() != !c.modelA)
        abort();
  }
  ShoreDestroy(shore);
  return 0;
}
