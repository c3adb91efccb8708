// The obstacle grid: whether a point lies inside a ground-cover obstacle.
#include <cmath>

#include "engine/map/path/pathint.h"

int32_t PathPointInObstacle(const PathObstacleGrid& grid, const MathRect& r, const PathPoint& p) {
  if (!(p.x > r.x0 && p.x < r.x1 && p.y > r.y0 && p.y < r.y1))
    return 0;
  const float column = std::floor((p.x - r.x0) / PATH_OBSTACLE_CELL);
  const float row    = std::floor((r.y1 - p.y) / PATH_OBSTACLE_CELL);
  if (column < 0.0f || row < 0.0f || column >= (float)grid.columns || row >= (float)grid.rows)
    return 0;
  const PathObstacleCell& cell = grid.cells[(uint32_t)row * grid.columns + (uint32_t)column];
  for (uint32_t i = 0; i < cell.count; ++i) {
    const PathObstacle& o = cell.first[i];
    if (o.radius * o.radius > (o.x - p.x) * (o.x - p.x) + (o.y - p.y) * (o.y - p.y))
      return 1;
  }
  return 0;
}
