#pragma once
// The external path engine's direction walk, over the two mesh queries it
// needs: where a point lies on the mesh and the first edge that blocks a
// straight move. Points are whole units.

#include <cstdint>

#include "engine/map/path.h"

struct PePosition {
  int32_t x, y, cell;  // cell -1: not on the mesh
};

class PeWalkMesh {
 public:
  virtual ~PeWalkMesh() = default;
  // The position of (x, y) on the mesh (cell -1 when not on it).
  virtual PePosition Locate(int32_t x, int32_t y) = 0;
  // True with the blocking edge (x0, y0, x1, y1) when the straight move from
  // the position to (x, y) is blocked.
  virtual bool FirstCollision(const PePosition& from, int32_t x, int32_t y, int32_t edge[4]) = 0;
};

// Up to two passes: the rounded target when nothing blocks, else the stop
// point on the blocking edge, then (without stopAtCollision) a slide along
// the edge. A start off the mesh, or not finite, gives 0 points; an edge of
// zero length ends the walk at the stop point. Returns the count written.
uint32_t PeWalk(PeWalkMesh* mesh, const PathPoint& start, const float move[2], bool stopAtCollision,
                uint32_t maxPoints, PathPoint* points);
