// The obstacle grid: building it from ground-cover placements, its stored
// form, and whether a point lies inside an obstacle.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/path/pathint.h"
#include "engine/services/gridwalk.h"

// Looks in one cell only, which is enough because the build lists an obstacle in each cell its
// surrounding box overlaps. Points on the rectangle's edge count as outside.
int32_t PathPointInObstacle(const PathObstacleGrid& grid, const MathRect& r, const PathPoint& p) {
  if (!(p.x > r.x0 && p.x < r.x1 && p.y > r.y0 && p.y < r.y1))
    return 0;
  // Columns run from the left edge and rows from the top edge down. With 1,024-unit cells and the
  // rectangle (0, 0)-(2048, 1024), the point (1500, 500) is in column 1, row 0.
  const float column = std::floor((p.x - r.x0) / PATH_OBSTACLE_CELL);
  const float row    = std::floor((r.y1 - p.y) / PATH_OBSTACLE_CELL);
  // Checked as floats before the conversion to unsigned; this also turns away a grid with no
  // cells.
  if (column < 0.0f || row < 0.0f || column >= (float)grid.columns || row >= (float)grid.rows)
    return 0;
  const PathObstacleCell& cell = grid.cells[(uint32_t)row * grid.columns + (uint32_t)column];
  for (uint32_t i = 0; i < cell.count; ++i) {
    const PathObstacle& o = cell.first[i];
    // Strict, so a point exactly on the circle is not inside.
    if (o.radius * o.radius > (o.x - p.x) * (o.x - p.x) + (o.y - p.y) * (o.y - p.y))
      return 1;
  }
  return 0;
}

namespace {
// Widens the box in which an obstacle is listed. The sweep reads only the cells its centre line
// passes, so an obstacle must also appear in cells it merely comes near.
constexpr float    OBSTACLE_MARGIN   = 100.0f;
constexpr uint32_t STORED_CELL_MAX   = 255;
constexpr uint32_t STORED_GRID_MAX   = 0xFFFF;
// Columns and rows are stored in 16 bits each.
constexpr float    GRID_SIDE_MAX     = 65535.0f;

// Low byte first; bits above the 16th are lost, so callers keep v at or below 0xFFFF.
void Put16(CArray<uint8_t>* out, uint32_t v) {
  out->Add((uint8_t)v);
  out->Add((uint8_t)(v >> 8));
}
// Stores the float's bit pattern, low byte first whatever the machine's byte order.
void PutFloat(CArray<uint8_t>* out, float v) {
  uint32_t u;
  memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i)
    out->Add((uint8_t)(u >> (8 * i)));
}
}  // namespace

// Works in two passes: obstacles are first linked into per-cell lists, then copied cell by cell
// into one array. An obstacle spanning several cells is copied into each. A bad rectangle returns
// false and leaves the grid empty.
bool PathObstacleGridBuild(const MathRect& r, uint32_t count, const PathObstacle* placements, PathObstacleGrid* grid) {
  ASSERT(grid && (!count || placements));
  grid->columns = grid->rows = 0;
  grid->cells.Clear();
  grid->obstacles.Clear();
  const float columns = std::ceil((r.x1 - r.x0) / PATH_OBSTACLE_CELL);
  const float rows    = std::ceil((r.y1 - r.y0) / PATH_OBSTACLE_CELL);
  // Written as a negated test so that NaN bounds fail too. The side limit must hold before the
  // conversions below, and it keeps the product of columns and rows within 32 bits.
  if (!(r.x0 <= r.x1 && r.y0 <= r.y1 && std::isfinite(r.x1 - r.x0) && std::isfinite(r.y1 - r.y0)) ||
      columns > GRID_SIDE_MAX || rows > GRID_SIDE_MAX) {
    LogMsg(1, "Path: Bad map rectangle for the obstacle grid");
    return false;
  }
  grid->columns = (uint32_t)columns;
  grid->rows    = (uint32_t)rows;
  const uint32_t cellCount = grid->columns * grid->rows;
  // Each cell's obstacles as placement indices, linked in placement order.
  struct Entry {
    uint32_t placement, next;
  };
  // Links are indices, not pointers, so they stay valid while the array grows.
  CArray<Entry>    entries;
  CArray<uint32_t> heads, tails;
  heads.SetCount(cellCount);
  tails.SetCount(cellCount);
  for (uint32_t i = 0; i < cellCount; ++i)
    heads[i] = tails[i] = PATH_INDEX_NONE;
  uint32_t skipped = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const PathObstacle& p = placements[i];
    // A zero radius is passed over silently; negative or non-finite values are counted and logged.
    if (p.radius == 0.0f)
      continue;
    if (!(p.radius > 0.0f) || !std::isfinite(p.radius) || !std::isfinite(p.x) || !std::isfinite(p.y)) {
      ++skipped;
      continue;
    }
    const float reach = p.radius + OBSTACLE_MARGIN;
    const float left = std::fmax(p.x - reach, r.x0), right = std::fmin(p.x + reach, r.x1);
    const float bottom = std::fmax(p.y - reach, r.y0), top = std::fmin(p.y + reach, r.y1);
    // After clipping, an empty box means the obstacle and its margin lie outside the rectangle.
    if (!(left < right && bottom < top))
      continue;
    const uint32_t row0 = (uint32_t)std::floor((r.y1 - top) / PATH_OBSTACLE_CELL);
    const uint32_t row1 = (uint32_t)std::ceil((r.y1 - bottom) / PATH_OBSTACLE_CELL);
    // The end column and row are exclusive. With 1,024-unit cells from x = 0, an obstacle at x =
    // 1000 with radius 20 reaches from 880 to 1120, giving col0 = 0 and col1 = 2, so it is listed
    // in columns 0 and 1.
    const uint32_t col0 = (uint32_t)std::floor((left - r.x0) / PATH_OBSTACLE_CELL);
    const uint32_t col1 = (uint32_t)std::ceil((right - r.x0) / PATH_OBSTACLE_CELL);
    for (uint32_t row = row0; row < row1 && row < grid->rows; ++row)
      for (uint32_t col = col0; col < col1 && col < grid->columns; ++col) {
        const uint32_t cell = row * grid->columns + col;
        const uint32_t e    = entries.Count();
        entries.Add(Entry{i, PATH_INDEX_NONE});
        if (tails[cell] == PATH_INDEX_NONE)
          heads[cell] = e;
        else
          entries[tails[cell]].next = e;
        tails[cell] = e;
      }
  }
  if (skipped)
    LogMsg(1, "Path: %u obstacles with a bad position or radius skipped", skipped);
  grid->cells.SetCount(cellCount);
  // Sized in full before the cells take pointers into it; resizing this array later could leave
  // those pointers dangling.
  grid->obstacles.SetCount(entries.Count());
  uint32_t at = 0;
  for (uint32_t c = 0; c < cellCount; ++c) {
    grid->cells[c].first = grid->obstacles.Ptr() + at;
    grid->cells[c].count = 0;
    for (uint32_t e = heads[c]; e != PATH_INDEX_NONE; e = entries[e].next) {
      grid->obstacles[at++] = placements[entries[e].placement];
      ++grid->cells[c].count;
    }
  }
  return true;
}

// Appends columns, rows and total, then a count and first index for each cell, then three floats
// for each obstacle. Two cells with three obstacles take 6 + 6 + 36 = 48 bytes.
void PathObstacleGridWrite(const PathObstacleGrid& grid, CArray<uint8_t>* out) {
  // The stored counts are 8 bits a cell and 16 bits in all: the first
  // obstacles of each cell are kept while they fit.
  CArray<uint32_t> kept;
  kept.SetCount(grid.cells.Count());
  uint32_t total = 0, dropped = 0;
  for (uint32_t c = 0; c < grid.cells.Count(); ++c) {
    uint32_t n = grid.cells[c].count;
    n          = n > STORED_CELL_MAX ? STORED_CELL_MAX : n;
    // With 65,500 already kept, a cell of 100 keeps 35 and the later cells keep none.
    n          = n > STORED_GRID_MAX - total ? STORED_GRID_MAX - total : n;
    kept[c]    = n;
    dropped += grid.cells[c].count - n;
    total += n;
  }
  if (dropped)
    LogMsg(1, "Path: %u obstacles past the stored limits dropped", dropped);
  Put16(out, grid.columns);
  Put16(out, grid.rows);
  Put16(out, total);
  uint32_t first = 0;
  for (uint32_t c = 0; c < grid.cells.Count(); ++c) {
    out->Add((uint8_t)kept[c]);
    Put16(out, first);
    first += kept[c];
  }
  // Must visit the cells in the same order as the loop above, or the stored first indices would
  // not match.
  for (uint32_t c = 0; c < grid.cells.Count(); ++c)
    for (uint32_t i = 0; i < kept[c]; ++i) {
      const PathObstacle& o = grid.cells[c].first[i];
      PutFloat(out, o.x);
      PutFloat(out, o.y);
      PutFloat(out, o.radius);
    }
}

// Sweeps a circle along move and returns the contact as a multiple of move, which may exceed 1.
// Without a contact it returns INFINITY, with an infinite centre and radius 0.
float PathFindObstacle(PathState* path, const MathRect& mapRect, const PathPoint& start, const GrPoint2& move,
                       float radius, const MathRect& searchRect, GrPoint2* obstacleCenter, float* obstacleRadius) {
  ASSERT(obstacleCenter && obstacleRadius);
  *obstacleCenter = GrPoint2{INFINITY, INFINITY};
  *obstacleRadius = 0;
  const PathObstacleGrid& grid = path->staticData->obstacles;
  const float             dd   = move.x * move.x + move.y * move.y;
  // A zero move has no direction and would divide by zero below.
  if (!(dd > 0.0f) || !std::isfinite(dd) || !grid.columns || !grid.rows || !std::isfinite(radius))
    return INFINITY;
  GridWalker walker;
  PartitionWalkerInit(&walker, mapRect, (int32_t)grid.columns, (int32_t)grid.rows);
  const float from[2] = {start.x, start.y}, dir[2] = {move.x, move.y};
  if (!PartitionWalkerStartBounded(&walker, from, dir, searchRect))
    return INFINITY;
  do {
    // In a do loop, continue still runs the walker's step in the condition.
    if (walker.col < 0 || walker.row < 0 || (uint32_t)walker.col >= grid.columns || (uint32_t)walker.row >= grid.rows)
      continue;
    const PathObstacleCell& cell = grid.cells[(uint32_t)walker.row * grid.columns + (uint32_t)walker.col];
    float                   best = INFINITY;
    const PathObstacle*     hit  = nullptr;
    for (uint32_t i = 0; i < cell.count; ++i) {
      const PathObstacle& o  = cell.first[i];
      const float         wx = start.x - o.x, wy = start.y - o.y;
      const float         b  = wx * move.x + wy * move.y;
      if (b >= 0.0f)
        continue;  // moving away from its centre
      const float reach = radius + o.radius, ww = wx * wx + wy * wy;
      // Already overlapping and approaching: no contact can come earlier, so the sweep ends at
      // once.
      if (reach * reach > ww) {
        *obstacleCenter = GrPoint2{o.x, o.y};
        *obstacleRadius = o.radius;
        return 0.0f;
      }
      const float c = ww - reach * reach;
      // Solves for the t at which the centres are reach apart. Start (100, 500), move (100, 0),
      // radius 10 and an obstacle of radius 20 at (300, 500) give b = -20000, c = 39100 and D =
      // 9000000, so t = (20000 - 3000) / 10000 = 1.7.
      const float D = b * b - dd * c;
      // A path that only grazes the circle counts as a miss.
      if (D <= 0.0f)
        continue;
      const float t = (-b - sqrtf(D)) / dd;
      // Strict, so on equal t the obstacle listed first in the cell stays.
      if (t < 0.0f || !(t < best))
        continue;
      best = t;
      hit  = &o;
    }
    if (hit) {
      *obstacleCenter = GrPoint2{hit->x, hit->y};
      *obstacleRadius = hit->radius;
      return best;
    }
  } while (PartitionWalkerStep(&walker));
  return INFINITY;
}
