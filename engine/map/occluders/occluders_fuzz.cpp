// Fuzz target: an occluder chunk; a loaded set gathers around points taken
// from the data, each found occluder giving four corners.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/map/occluders/occluders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  Occluders* set = OccludersCreateFromData((uint32_t)size, data);
  if (!set)
    return 0;
  float p[3] = {0, 0, 0};
  memcpy(p, data, size < sizeof p ? size : sizeof p);
  const GrPoint3 points[] = {{p[0], p[1], p[2]}, {0, 0, 0}, {NAN, 0, 0}, {1e30f, -1e30f, 0}};
  for (const GrPoint3& at : points) {
    CArray<GrPoint3> out;
    const uint32_t   n = OccludersGather(set, at, &out);
    if (out.Count() != 4 * n || n > set->occluders.size())
      abort();
  }
  OccludersDestroy(set);
  return 0;
}
