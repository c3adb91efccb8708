// The agent grid of a world: cells of 2048 units, each a set of agent
// indices, in two links (agents that collide; every agent). Cell rectangles
// are kept in 32 bits.
#include <algorithm>
#include <cmath>

#include "engine/agent/agentint.h"

namespace agent {

namespace {
// The limits keep the conversion to int32_t defined for far positions and leave room for the step
// of one cell that GridAgentRect adds.
int32_t CellFloor(double v) {
  const double f = std::floor(v);
  return f < -2e9 ? -2000000000 : f > 2e9 ? 2000000000 : (int32_t)f;
}
int32_t CellCeil(double v) {
  const double f = std::ceil(v);
  return f < -2e9 ? -2000000000 : f > 2e9 ? 2000000000 : (int32_t)f;
}
}  // namespace

// Cells are stored row by row. Old memberships are lost, so callers must also reset the rectangles
// stored in their agents.
void GridSetDims(Grid* g, const CellRect& dims) {
  g->dims          = dims;
  const size_t n   = dims.Empty() ? 0 : (size_t)(dims.x1 - dims.x0) * (size_t)(dims.y1 - dims.y0);
  for (uint32_t link = 0; link < LINKS; ++link) {
    g->cells[link].clear();
    g->cells[link].resize(n);
  }
}

// A rectangle wholly outside the grid collapses onto an edge and becomes empty.
CellRect GridClamp(const Grid& g, CellRect r) {
  r.x0 = std::clamp(r.x0, g.dims.x0, g.dims.x1);
  r.x1 = std::clamp(r.x1, g.dims.x0, g.dims.x1);
  r.y0 = std::clamp(r.y0, g.dims.y0, g.dims.y1);
  r.y1 = std::clamp(r.y1, g.dims.y0, g.dims.y1);
  return r;
}

// The result is half open. For x = 3000 and r = 100, ceil(1.42) - 1 = 1 and floor(1.51) + 1 = 2,
// one column. An extent ending exactly on a cell border takes the cells on both sides.
CellRect GridAgentRect(const Grid& g, const PathPoint& p, float r) {
  CellRect c;
  c.x0 = CellCeil(((double)p.x - r) / CELL_SIZE) - 1;
  c.y0 = CellCeil(((double)p.y - r) / CELL_SIZE) - 1;
  c.x1 = CellFloor(((double)p.x + r) / CELL_SIZE) + 1;
  c.y1 = CellFloor(((double)p.y + r) / CELL_SIZE) + 1;
  return GridClamp(g, c);
}

bool GridUpdate(Grid* g, uint32_t link, uint32_t agent, CellRect* stored, CellRect next) {
  // Every empty form becomes the zero rectangle, so the comparison below sees them as equal.
  next = next.Empty() ? CellRect{} : GridClamp(*g, next);
  if (next.Empty())
    next = CellRect{};
  if (next == *stored)
    return false;
  const int32_t width = g->dims.x1 - g->dims.x0;
  if (!stored->Empty())
    for (int32_t y = stored->y0; y < stored->y1; ++y)
      for (int32_t x = stored->x0; x < stored->x1; ++x)
        g->cells[link][(size_t)(y - g->dims.y0) * width + (x - g->dims.x0)].Clear(agent);
  if (!next.Empty())
    for (int32_t y = next.y0; y < next.y1; ++y)
      for (int32_t x = next.x0; x < next.x1; ++x)
        g->cells[link][(size_t)(y - g->dims.y0) * width + (x - g->dims.x0)].Set(agent);
  *stored = next;
  return true;
}

// Replaces the contents of out. An agent lying in several cells appears once, and the result is by
// cell, so callers still test distances.
void GridQuery(const Grid& g, BitSet* out, uint32_t link, CellRect r) {
  out->words.clear();
  r = GridClamp(g, r);
  if (r.Empty())
    return;
  const int32_t width = g.dims.x1 - g.dims.x0;
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x)
      out->OrWith(g.cells[link][(size_t)(y - g.dims.y0) * width + (x - g.dims.x0)]);
}

}  // namespace agent
