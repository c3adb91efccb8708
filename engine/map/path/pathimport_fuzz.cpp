// Fuzz target: an expanded path chunk; whatever imports answers queries on
// points taken from the input (every path map index, and past the count):
// location, searches between them, walks both ways of stopping, sweeps.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/map/map.h"
#include "engine/map/path/pathint.h"

uint32_t MapGetMissionId() { return 0; }
// The same rectangle as the one passed to the queries below; keep the two equal.
void     MapGetRect(MathRect* out) { *out = MathRect{-4096, -4096, 4096, 4096}; }

namespace {
// Output points: at most maxCount, on existing path maps, no two alike.
void CheckPoints(PathState* path, uint32_t count, uint32_t maxCount, const PathPoint* points) {
  if (count > maxCount)
    abort();
  for (uint32_t i = 0; i < count; ++i) {
    if (points[i].map >= path->staticData->map.Count())
      abort();
    // Compares neighbours by position only; equal points farther apart in the list are let
    // through.
    if (i && points[i].x == points[i - 1].x && points[i].y == points[i - 1].y)
      abort();
  }
  // A query must leave these scratch arrays empty, or the next one would start from leftovers.
  if (path->openQueue.Count() || path->liveNodes.Count() || path->crossings.Count())
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The limit also keeps the cast of size to 32 bits below lossless.
  if (size > (1u << 20))
    return 0;
  const uint32_t guid[4] = {1, 2, 3, 4};
  PathState*     path    = PathCreateFromBloat(guid, (uint32_t)size, size ? data : nullptr, nullptr);
  if (!path)
    return 0;
  const uint32_t maps = path->staticData->map.Count();
  const MathRect rect = {-4096, -4096, 4096, 4096};
  // The chunk's own bytes double as points, 8 a point and at most 64 points. They are taken as raw
  // bits, so NaN and infinity can occur too.
  for (size_t i = 0; i + 8 <= size && i < 64 * 8; i += 8) {
    PathPoint p;
    std::memcpy(&p.x, data + i, 4);
    std::memcpy(&p.y, data + i + 4, 4);
    // With 2 path maps the indices run 0, 1, 2, 0, where 2 is one past the last.
    p.map     = (uint32_t)(i / 8) % (maps + 1);
    p.trapezoid = 0;
    PathPoint located;
    if (PathTrapezoid* t = PathLocatePoint(path, p, &located)) {
      if (located.map != p.map || !std::isfinite(located.x) || !std::isfinite(located.y) ||
          t->index >= path->staticData->trapezoidCount)
        abort();
    }
    PathIsWalkable(path, rect, p);
    PathIsNearWalkable(path, p);
    uint32_t prop, layer;
    // The prop and layer reported for a path map must lead back to an existing one.
    if (PathGetProp(path, p.map, &prop, &layer) && PathFindPortal(path, prop, layer) >= maps)
      abort();
    if (i >= 8) {
      PathPoint from;
      std::memcpy(&from.x, data + i - 8, 4);
      std::memcpy(&from.y, data + i - 4, 4);
      // Same formula as for p with the previous index, so this is exactly the point tried one
      // round earlier.
      from.map       = (uint32_t)(i / 8 - 1) % (maps + 1);
      from.trapezoid = 0;
      PathPoint points[8];
      uint32_t  count = 0;
      PathFindPath(path, from, p, 5000.0f, 8, &count, points);
      CheckPoints(path, count, 8, points);
      float dx = p.x - from.x, dy = p.y - from.y, l = std::sqrt(dx * dx + dy * dy);
      // The direction is divided by the length, so coinciding points and distances that are not
      // finite are skipped.
      if (l > 0 && std::isfinite(l)) {
        for (uint32_t stop = 0; stop < 2; ++stop) {
          PathMoveDir(path, from, GrPoint2{dx / l, dy / l}, l < 5000 ? l : 5000, stop, 8, &count, points);
          CheckPoints(path, count, 8, points);
        }
      }
      GrPoint2 centre;
      float    radius;
      const float t = PathFindObstacle(path, rect, from, GrPoint2{dx, dy}, 10, rect, &centre, &radius);
      if (t < 0)
        abort();
    }
  }
  for (uint32_t m = 0; m < maps; ++m) {
    PathBlockPortal(path, m);
    PathUnblockPortal(path, m);
  }
  PathDestroy(path);
  return 0;
}
