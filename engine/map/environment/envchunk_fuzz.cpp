// Fuzz target: an environment chunk (the bytes after the first two) with a
// name list of as many names as the first byte says (up to 16), loaded over
// a map rectangle; a loaded environment is updated at focus points and tag
// switches taken from the second byte on, and every name reference is
// balanced when it is destroyed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/map/environment/env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20))
    return 0;
  std::wstring names;
  for (uint32_t i = 0; i < (data[0] & 15u); ++i)
    names += L"Env\\Name" + std::to_wstring(i % 5) + (i & 1 ? L".DDS" : L".dds") + L'\0';
  names += L'\0';
  const MathRect rect{-6144, -6144, 6144, 6144};
  Environment*   env = EnvLoad(rect, (uint32_t)(size - 2), data + 2, names.c_str(), nullptr, nullptr);
  if (env) {
    uint32_t seed = data[1] * 2654435761u;
    for (int i = 0; i < 24; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // Focus points on, around and far off the map, some not finite.
      float x = (float)(int32_t)(seed >> 8 & 0x7FFF) - 16384.0f;
      float y = (float)(int32_t)(seed >> 1 & 0x7FFF) - 16384.0f;
      if ((seed & 0xFF) == 7)
        x = NAN;
      GrPoint3 view{(float)(seed & 3), 1.0f - (float)(seed >> 30), (seed & 8) ? 1.0f : 0.0f};
      EnvUpdate(env, nullptr, 0.05f * (float)(seed & 31), {x, y, -50}, view);
      if ((seed & 7) == 3)
        EnvFade(env, seed >> 16 & 15, seed >> 20 & 15, 1.0f);
      const EnvSettings& c = env->current;
      if (!(c.hazeColor[0] <= 255) || env->clouds.select.Count() > 2 || env->sky.select.Count() > 2)
        abort();
    }
    EnvDestroy(env);
  }
  if (EnvNameCount())
    abort();
  return 0;
}
