// Grid walker. A crossing of a cell edge is solved in the edge's own
// parameter, with a small tolerance so that a ray through a corner, or a
// position rounded onto a cell border, does not end the walk early.
#include "engine/services/gridwalk.h"

#include <cmath>

#include "base/rtl/err.h"

namespace {

constexpr float EDGE_TOLERANCE = 1e-5f;

// The ray pos + t dir against the edge {start, vector}: true with t when it
// crosses the edge within 0..maxT.
bool CrossEdge(const GridWalker* w, const float e[4], float maxT, float* t) {
  // Solves pos + t dir = start + u vector with cross products. From (35, 72) along (1, 0) against
  // the right edge {40, 80, 0, -10}: denom is -10, t is 5 and u is 0.8, which is the point (40,
  // 72). A denom of zero means a parallel ray or no direction.
  float denom = w->dir[0] * e[3] - w->dir[1] * e[2];
  if (denom == 0)
    return false;
  float wx = e[0] - w->pos[0], wy = e[1] - w->pos[1];
  float tt = (wx * e[3] - wy * e[2]) / denom;
  float u  = (wx * w->dir[1] - wy * w->dir[0]) / denom;
  // The direction has unit length, so t is a distance and its slack scales with the cell: 0.002
  // for 10 x 10 cells. A slightly negative t passes the test and becomes 0. The negated condition
  // also turns NaN away.
  float slack = 1e-4f * (w->cellW + w->cellH);
  if (!(u >= -EDGE_TOLERANCE && u <= 1 + EDGE_TOLERANCE && tt >= -slack && tt <= maxT))
    return false;
  *t = tt > 0 ? tt : 0;
  return true;
}

void SetEdges(GridWalker* w) {
  // Computed afresh from the indexes, so rounding does not build up from step to step.
  float x0 = w->rect.x0 + w->col * w->cellW, x1 = x0 + w->cellW;
  float y1 = w->rect.y1 - w->row * w->cellH, y0 = y1 - w->cellH;
  const float edges[4][4] = {
      {x0, y1, w->cellW, 0}, {x1, y0, -w->cellW, 0}, {x0, y0, 0, w->cellH}, {x1, y1, 0, -w->cellH}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k)
      w->edges[i][k] = edges[i][k];
}

bool InLimits(const GridWalker* w, int32_t col, int32_t row) {
  if (w->bounded)
    return col >= w->limits[0] && col < w->limits[2] && row >= w->limits[1] && row < w->limits[3];
  return col >= 0 && col < w->cols && row >= 0 && row < w->rows;
}

// Clamps into 0..count - 1: offset 100 with size 10 and count 10 gives 10, hence cell 9. NaN and
// negatives give 0, and the upper bound is compared as float so that a huge value is never cast.
int32_t CellIndex(float offset, float size, int32_t count) {
  float c = floorf(offset / size);
  if (!(c >= 0))
    return 0;
  return c > (float)(count - 1) ? count - 1 : (int32_t)c;
}

bool Enter(GridWalker* w) {
  const MathRect& r = w->rect;
  float x = w->pos[0], y = w->pos[1];
  if (!(x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)) {
    if (w->dir[0] == 0 && w->dir[1] == 0)
      return false;
    float width = r.x1 - r.x0, height = r.y1 - r.y0;
    const float sides[4][4] = {
        {r.x0, r.y1, width, 0}, {r.x1, r.y0, -width, 0}, {r.x0, r.y0, 0, height}, {r.x1, r.y1, 0, -height}};
    bool  hit  = false;
    float best = 0;
    // A line through the rectangle crosses two sides; the smaller t is where it comes in.
    for (const auto& side : sides) {
      float t;
      if (CrossEdge(w, side, w->remaining, &t) && (!hit || t < best)) {
        hit  = true;
        best = t;
      }
    }
    if (!hit)
      return false;
    w->pos[0] += best * w->dir[0];
    w->pos[1] += best * w->dir[1];
    w->remaining -= best;
  }
  // Rounding in the move above can leave the point just outside the rectangle.
  w->pos[0] = fminf(fmaxf(w->pos[0], r.x0), r.x1);
  w->pos[1] = fminf(fmaxf(w->pos[1], r.y0), r.y1);
  w->col    = CellIndex(w->pos[0] - r.x0, w->cellW, w->cols);
  w->row    = CellIndex(r.y1 - w->pos[1], w->cellH, w->rows);
  if (!InLimits(w, w->col, w->row))
    return false;
  SetEdges(w);
  return true;
}

bool Finite2(const float v[2]) { return std::isfinite(v[0]) && std::isfinite(v[1]); }

void SetRay(GridWalker* w, const float from[2], float dx, float dy, float length) {
  w->pos[0] = from[0];
  w->pos[1] = from[1];
  // Without length the direction is zero, which CrossEdge treats as crossing nothing.
  if (length > 0) {
    w->dir[0] = dx / length;
    w->dir[1] = dy / length;
  } else {
    w->dir[0] = w->dir[1] = 0;
  }
}

}  // namespace

void PartitionWalkerInit(GridWalker* w, const MathRect& rect, int32_t cols, int32_t rows) {
  ASSERT(cols > 0 && rows > 0);
  ASSERT(rect.x1 > rect.x0 && rect.y1 > rect.y0);
  *w         = GridWalker{};
  w->rect    = rect;
  w->cols    = cols;
  w->rows    = rows;
  w->cellW   = (rect.x1 - rect.x0) / cols;
  w->cellH   = (rect.y1 - rect.y0) / rows;
  w->bounded = false;
}

bool PartitionWalkerStart(GridWalker* w, const float from[2], const float to[2]) {
  if (!Finite2(from) || !Finite2(to))
    return false;
  float dx = to[0] - from[0], dy = to[1] - from[1];
  float length = sqrtf(dx * dx + dy * dy);
  // Finite ends can still be so far apart that the squares overflow.
  if (!std::isfinite(length))
    return false;
  w->bounded   = false;
  w->remaining = length;
  SetRay(w, from, dx, dy, length);
  return Enter(w);
}

bool PartitionWalkerStartBounded(GridWalker* w, const float from[2], const float direction[2], const MathRect& clip) {
  if (!Finite2(from) || !Finite2(direction))
    return false;
  const MathRect& r = w->rect;
  float x0 = fmaxf(clip.x0, r.x0), x1 = fminf(clip.x1, r.x1), y0 = fmaxf(clip.y0, r.y0), y1 = fminf(clip.y1, r.y1);
  if (!(x0 <= x1 && y0 <= y1))
    return false;
  // Rounds outwards to whole cells, the end exclusive: 0..39 with size 10 gives 0 and 4. A span of
  // no width on a border, such as 20..20, would give 2 and 2, so the end is raised to 3.
  auto axis = [](float lo, float hi, float size, int32_t count, int32_t* first, int32_t* last) {
    int32_t a = CellIndex(lo, size, count);
    float   b = ceilf(hi / size);
    *first    = a;
    *last     = b > (float)count ? count : (int32_t)b;
    if (*last <= a)
      *last = a + 1;
  };
  axis(x0 - r.x0, x1 - r.x0, w->cellW, w->cols, &w->limits[0], &w->limits[2]);
  // Rows count down from the top, so the upper y gives the first row.
  axis(r.y1 - y1, r.y1 - y0, w->cellH, w->rows, &w->limits[1], &w->limits[3]);
  float dx = direction[0], dy = direction[1];
  float length = sqrtf(dx * dx + dy * dy);
  if (!std::isfinite(length))
    return false;
  w->bounded   = true;
  // Subtracting steps from infinity leaves infinity, so the limits end the walk, not the length.
  w->remaining = INFINITY;
  SetRay(w, from, dx, dy, length);
  return Enter(w);
}

// Tests just the edges that the ray is heading for, so the one it came in by is not crossed again.
// Through a corner it takes two steps: from (5, 95) along the falling diagonal with 10 x 10 cells,
// the row changes at (10, 90), then the column at t near 0, where the edge tolerance still accepts
// the corner.
bool PartitionWalkerStep(GridWalker* w) {
  float   t;
  int32_t col = w->col, row = w->row;
  if (w->dir[1] > 0 && CrossEdge(w, w->edges[0], w->remaining, &t))
    --row;
  else if (w->dir[1] < 0 && CrossEdge(w, w->edges[1], w->remaining, &t))
    ++row;
  else if (w->dir[0] > 0 && CrossEdge(w, w->edges[3], w->remaining, &t))
    ++col;
  else if (w->dir[0] < 0 && CrossEdge(w, w->edges[2], w->remaining, &t))
    --col;
  else
    return false;
  // Checked before anything is changed: after a false return the walker still stands on its last
  // cell, and a further step fails again.
  if (!InLimits(w, col, row))
    return false;
  w->pos[0] += t * w->dir[0];
  w->pos[1] += t * w->dir[1];
  w->remaining -= t;
  w->col = col;
  w->row = row;
  SetEdges(w);
  return true;
}

// The left edge starts at the lower left corner and the right edge at the upper right one, which
// together are the rectangle.
MathRect PartitionWalkerGetCell(const GridWalker* w) {
  return MathRect{w->edges[2][0], w->edges[2][1], w->edges[3][0], w->edges[3][1]};
}
