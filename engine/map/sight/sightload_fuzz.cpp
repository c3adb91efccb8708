// Fuzz target: a sight chunk, expanded form; a loaded one answers 100
// segment and sphere queries taken from the chunk's first bytes (some not
// finite), with flag values switched on the way.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/map/sight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16))
    return 0;
  const MathRect rect{-3072, -3072, 3072, 3072};
  Sight*         sight = SightCreateFromData(rect, rect, (uint32_t)size, size ? data : nullptr);
  if (!sight)
    return 0;
  uint32_t seed = 0x9E3779B9u;
  for (size_t i = 0; i < size && i < 64; ++i)
    seed = seed * 31 + data[i];
  for (int q = 0; q < 100; ++q) {
    float v[7];
    for (float& f : v) {
      seed = seed * 1664525u + 1013904223u;
      f    = (float)(int32_t)(seed >> 16 & 0x1FFF) - 4096.0f;
    }
    if ((seed & 0xFF) == 3)
      v[2] = NAN;
    if ((seed & 0xFF) == 5)
      v[4] = INFINITY;
    float radius   = (seed & 1) ? 0.0f : std::fabs(v[6]) / 64.0f;
    float fraction = 2;
    bool  hit      = SightTest(sight, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, seed >> 8 & 0x1F, &fraction, radius);
    if (hit && !(fraction >= 0 && fraction < 1))
      __builtin_trap();
    SightSetFlags(sight, seed >> 3 & 7, seed >> 6 & 3);
  }
  SightDestroy(sight);
  return 0;
}
