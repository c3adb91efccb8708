// The external path engine's direction walk. The stop point is where the
// move's line meets the blocking edge's line, truncated towards zero and
// nudged a unit back to the walkable side of the edge; the slide goes on
// along the edge with the move's projection onto it.
#include "engine/map/pathengine/pewalk.h"

#include <cmath>
#include <cstdlib>

#include "base/rtl/log.h"
#include "base/rtl/math.h"

namespace {

// Coordinates the library takes: whole units within the signed 22-bit range.
constexpr double PE_COORD_MAX = 0x1FFFFF;

bool Rounds(double v, int32_t* out) {
  if (!(std::fabs(v) <= PE_COORD_MAX))
    return false;
  *out = MathFloatToFixed22S((float)v);
  return true;
}

// (x, y) strictly right of the edge from (x0, y0) along e.
bool RightOf(int64_t x, int64_t y, const int32_t edge[4], int64_t ex, int64_t ey) {
  return (x - edge[0]) * ey - (y - edge[1]) * ex > 0;
}

// One unit back: along x for edges steeper than 45 degrees, else along y.
void Nudge(int64_t ex, int64_t ey, double* x, double* y) {
  if (std::llabs(ex) < std::llabs(ey))
    *x += ey < 1 ? 1 : -1;
  else
    *y += ex < 0 ? -1 : 1;
}

}  // namespace

uint32_t PeWalk(PeWalkMesh* mesh, const PathPoint& start, const float move[2], bool stopAtCollision,
                uint32_t maxPoints, PathPoint* points) {
  uint32_t count = 0;
  auto     put   = [&](double x, double y) {
    if (count < maxPoints)
      points[count++] = PathPoint{(float)x, (float)y, 0, 0};
  };
  int32_t sx, sy;
  if (!Rounds(start.x, &sx) || !Rounds(start.y, &sy) || !std::isfinite(move[0]) || !std::isfinite(move[1])) {
    LogMsg(2, "Path engine: a walk from a point or by a move out of range refused");
    return 0;
  }
  PePosition pos = mesh->Locate(sx, sy);
  if (pos.cell == -1)
    return 0;
  double ax = move[0], ay = move[1];
  for (int pass = 0; pass < 2; ++pass) {
    int32_t tx, ty;
    if (!Rounds(pos.x + ax, &tx) || !Rounds(pos.y + ay, &ty))
      break;
    int32_t edge[4];
    if (!mesh->FirstCollision(pos, tx, ty, edge)) {
      put(tx, ty);
      break;
    }
    // The library's edge in the coordinate range, so that the products below
    // stay exact.
    bool inRange = true;
    for (int i = 0; i < 4; ++i)
      inRange = inRange && std::abs(edge[i]) <= (int32_t)PE_COORD_MAX;
    if (!inRange) {
      LogMsg(2, "Path engine: a blocking edge out of range ends the walk");
      break;
    }
    const int64_t ex = (int64_t)edge[2] - edge[0], ey = (int64_t)edge[3] - edge[1];
    const int64_t mx = (int64_t)tx - pos.x, my = (int64_t)ty - pos.y;
    const int64_t cross = ex * my - ey * mx;
    double        px = pos.x, py = pos.y;
    if (cross != 0) {
      const double g = (double)(mx * ((int64_t)edge[1] - pos.y) - my * ((int64_t)edge[0] - pos.x)) / (double)cross;
      px             = std::trunc(edge[0] + g * (double)ex);
      py             = std::trunc(edge[1] + g * (double)ey);
      // Lines all but parallel meet far away: the walk stops where it is.
      if (!(std::fabs(px) <= PE_COORD_MAX && std::fabs(py) <= PE_COORD_MAX))
        px = pos.x, py = pos.y;
    }
    if (RightOf((int64_t)px, (int64_t)py, edge, ex, ey))
      Nudge(ex, ey, &px, &py);
    put(px, py);
    // A blocking edge of no length has no direction to slide along.
    const int64_t length2 = ex * ex + ey * ey;
    if (stopAtCollision || length2 == 0)
      break;
    int32_t ix, iy;
    if (!Rounds(px, &ix) || !Rounds(py, &iy))
      break;
    pos = mesh->Locate(ix, iy);
    if (pos.cell == -1)
      break;
    const double k = ((double)ex * ax + (double)ey * ay) / (double)length2;
    ax             = (double)ex * k;
    ay             = (double)ey * k;
    if (RightOf((int64_t)(std::nearbyint(ax) + ix), (int64_t)(std::nearbyint(ay) + iy), edge, ex, ey))
      Nudge(ex, ey, &ax, &ay);
  }
  return count;
}
