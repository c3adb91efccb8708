#pragma once
// Grid walker: visits, in order along a ray, the cells of a rectangle cut
// into cols x rows equal cells. Columns count from the left (x0), rows from
// the top (y1) down.

#include <cstdint>

#include "base/rtl/math.h"

struct GridWalker {
  bool     bounded;
  int32_t  limits[4];  // bounded walks: col0, row0, col1, row1 (half-open)
  float    remaining;  // length left along the ray
  int32_t  cols, rows;
  MathRect rect;
  float    pos[2], dir[2];
  int32_t  col, row;
  // The current cell's edges, each a start point and a vector:
  // 0 top {x0, y1, +w, 0}, 1 bottom {x1, y0, -w, 0}, 2 left {x0, y0, 0, +h},
  // 3 right {x1, y1, 0, -h}.
  float    edges[4][4];
  float    cellW, cellH;
};

// An unbounded walker over the rectangle.
void     PartitionWalkerInit(GridWalker* walker, const MathRect& rect, int32_t cols, int32_t rows);
// Walks from `from` towards `to`; false when the segment misses the grid.
bool     PartitionWalkerStart(GridWalker* walker, const float from[2], const float to[2]);
// Walks without a length limit from `from` along `direction`, within the
// cells that the clip rectangle covers; false when the ray misses them.
bool     PartitionWalkerStartBounded(GridWalker* walker, const float from[2], const float direction[2],
                                     const MathRect& clip);
// Moves into the next cell along the ray; false at the end of the walk.
bool     PartitionWalkerStep(GridWalker* walker);
MathRect PartitionWalkerGetCell(const GridWalker* walker);
