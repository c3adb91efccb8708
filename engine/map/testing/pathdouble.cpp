// The path double: open flat ground with circular barriers.
#include "engine/map/testing/pathdouble.h"

#include <cmath>
#include <vector>

#include "engine/map/mapquery.h"

namespace pathdouble {
namespace {
// Answers path queries on flat ground by solving where a line meets the circles in one shared
// barrier list. Lengths and moves test a straight segment through FirstHit, while
// MapPathFindObstacle sweeps a moving circle. The list and the query counter persist between calls
// until Reset.
std::vector<Barrier> s_barriers;
uint32_t             s_queries;

// The first parameter t in [0, 1] at which the segment a + t d enters the
// circle, or -1 when it stays outside.
float SegmentEnters(float ax, float ay, float dx, float dy, const Barrier& b) {
  const float fx = ax - b.x, fy = ay - b.y;
  const float A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - b.r * b.r;
  // A start strictly inside is hit at once. On the rim, moving inward gives 0 from the root below
  // and moving outward gives -1.
  if (C < 0)
    return 0;
  // A segment of no length would divide by zero below.
  if (A <= 0)
    return -1;
  const float disc = B * B - 4 * A * C;
  if (disc < 0)
    return -1;
  // The smaller root is the entry point. From (0,0) to (10,0) with radius 2 at (5,0), A is 100, B
  // -100 and C 21, so t is 0.3.
  const float t = (-B - std::sqrt(disc)) / (2 * A);
  return t >= 0 && t <= 1 ? t : -1;
}

// The first barrier the segment meets: its parameter, or -1.
float FirstHit(const PathPoint& a, const PathPoint& b) {
  float best = -1;
  for (const Barrier& bar : s_barriers) {
    const float t = SegmentEnters(a.x, a.y, b.x - a.x, b.y - a.y, bar);
    if (t >= 0 && (best < 0 || t < best))
      best = t;
  }
  return best;
}
}  // namespace

void Reset() {
  s_barriers.clear();
  s_queries = 0;
}
void     AddBarrier(float x, float y, float r) { s_barriers.push_back(Barrier{x, y, r}); }
uint32_t ObstacleQueries() { return s_queries; }
}  // namespace pathdouble

using namespace pathdouble;

bool MapPathIsWalkable(const PathPoint& p) {
  for (const Barrier& b : s_barriers)
    if ((p.x - b.x) * (p.x - b.x) + (p.y - b.y) * (p.y - b.y) < b.r * b.r)
      return false;
  return true;
}

float MapGetPathLength(const PathPoint& a, const PathPoint& b, float limit, bool) {
  if (a.x == b.x && a.y == b.y)
    return 0;
  // A segment through a barrier has no path within any limit here.
  if (FirstHit(a, b) >= 0)
    return limit + 1;
  const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
  // Caps long distances: with limit 10, a distance of 30 returns 11, but 10.5 returns unchanged.
  return std::fmin(d, limit + 1);
}

void MapPathMoveTo(const PathPoint& start, const PathPoint& target, float, uint32_t maxCount, uint32_t* count,
                   PathPoint* points) {
  *count = 0;
  if (!maxCount)
    return;
  // The move stops at the first contact and does not go round the barrier, so one point is enough.
  const float t = FirstHit(start, target);
  points[0]     = target;
  if (t >= 0)
    points[0] = PathPoint{start.x + t * (target.x - start.x), start.y + t * (target.y - start.y), start.map, 0};
  *count = 1;
}

void MapPathMoveDir(const PathPoint& start, const GrPoint2& displacement, uint32_t, uint32_t maxCount, uint32_t* count,
                    PathPoint* points) {
  const PathPoint target = {start.x + displacement.x, start.y + displacement.y, start.map, 0};
  MapPathMoveTo(start, target, 0, maxCount, count, points);
}

// Only reports whether the point is walkable; it is never moved.
bool MapPathFixPoint(PathPoint* point) { return MapPathIsWalkable(*point); }

// Returns the contact time in units of v, or HUGE_VALF with both outputs untouched when nothing is
// hit.
float MapPathFindObstacle(const PathPoint& p, const GrPoint2& v, float radius, const MathRect& search,
                          GrPoint2* centre, float* obstacleRadius) {
  ++s_queries;
  float best = HUGE_VALF;
  for (const Barrier& b : s_barriers) {
    if (b.x + b.r < search.x0 || b.x - b.r > search.x1 || b.y + b.r < search.y0 || b.y - b.r > search.y1)
      continue;
    // Growing the barrier by the mover's radius reduces the sweep to a point against a circle.
    const float R = radius + b.r;
    const float fx = p.x - b.x, fy = p.y - b.y;
    const float A = v.x * v.x + v.y * v.y, B = fx * v.x + fy * v.y, C = fx * fx + fy * fy - R * R;
    float       t;
    if (C <= 0) {
      // Touching or inside: blocked now when moving toward the centre.
      if (!(B < 0))
        continue;
      t = 0;
    } else {
      // Standing still, or not closing in on the centre, can't lead to contact from outside.
      if (A <= 0 || B >= 0)
        continue;
      const float disc = B * B - A * C;
      if (disc < 0)
        continue;
      // B leaves out the usual factor 2. For v (2,0), R 4 and a barrier 10 ahead, A is 4, B -20
      // and C 84, giving t = 3.
      t = (-B - std::sqrt(disc)) / A;
      if (t < 0)
        continue;
    }
    if (t < best) {
      best            = t;
      *centre         = GrPoint2{b.x, b.y};
      *obstacleRadius = b.r;
    }
  }
  return best;
}

// Ground level everywhere: the given height.
float MapQueryAltitudeSimple(const PathPoint&, float z) { return z; }
