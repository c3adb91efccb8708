// Fuzz target: a cube-map chunk; a loaded set answers nearest-sample and
// by-kind queries at points taken from the data.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/rtl/handle.h"
#include "engine/map/cubemap/cubemap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  CubeMapSet* set = CubeMapCreateFromData((uint32_t)size, data);
  if (!set)
    return 0;
  float p[3] = {0, 0, 0};
  memcpy(p, data, size < sizeof p ? size : sizeof p);
  CubeMapGetNearest(set, GrPoint3{p[0], p[1], p[2]});
  CubeMapGetNearest(set, GrPoint3{NAN, 0, 0});
  for (uint32_t kind = 0; kind < 3; ++kind)
    HandleRelease(CubeMapGetByKind(set, kind));
  CubeMapDestroy(set);
  return 0;
}
