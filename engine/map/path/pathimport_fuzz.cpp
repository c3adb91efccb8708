// Fuzz target: an expanded path chunk; whatever imports answers queries on
// points taken from the input (every path map index, and past the count).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/map/map.h"
#include "engine/map/path/pathint.h"

uint32_t MapGetMissionId() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  const uint32_t guid[4] = {1, 2, 3, 4};
  PathState*     path    = PathCreateFromBloat(guid, (uint32_t)size, size ? data : nullptr, nullptr);
  if (!path)
    return 0;
  const uint32_t maps = path->staticData->map.Count();
  const MathRect rect = {-4096, -4096, 4096, 4096};
  for (size_t i = 0; i + 8 <= size && i < 64 * 8; i += 8) {
    PathPoint p;
    std::memcpy(&p.x, data + i, 4);
    std::memcpy(&p.y, data + i + 4, 4);
    p.plane     = (uint32_t)(i / 8) % (maps + 1);
    p.trapezoid = 0;
    PathPoint located;
    if (PathTrapezoid* t = PathLocatePoint(path, p, &located)) {
      if (located.plane != p.plane || !std::isfinite(located.x) || !std::isfinite(located.y) ||
          t->index >= path->staticData->trapezoidCount)
        abort();
    }
    PathIsWalkable(path, rect, p);
    PathIsNearWalkable(path, p);
    uint32_t prop, layer;
    if (PathGetProp(path, p.plane, &prop, &layer) && PathFindPortal(path, prop, layer) >= maps)
      abort();
  }
  for (uint32_t m = 0; m < maps; ++m) {
    PathBlockPortal(path, m);
    PathUnblockPortal(path, m);
  }
  PathDestroy(path);
  return 0;
}
