// The path debug view's walls. Horizontal pieces lie at a trapezoid's top
// edge: where its bottom meets trapezoids below, they draw the rest.
#include "engine/map/path/pathdebug.h"

namespace {

void Add(std::vector<PathDebugSegment>* out, float x0, float y0, float x1, float y1) {
  if (x0 == x1 && y0 == y1)
    return;
  out->push_back({x0, y0, x1, y1});
}

// A horizontal piece at y; none when its two x are equal.
void Piece(std::vector<PathDebugSegment>* out, float xa, float xb, float y) {
  if (xa != xb)
    out->push_back({xa, y, xb, y});
}

uint32_t Count(PathTrapezoid* const pair[2]) { return (pair[0] ? 1u : 0u) + (pair[1] ? 1u : 0u); }

}  // namespace

void PathDebugCollectWalls(const PathMap& map, std::vector<PathDebugSegment>* out) {
  for (uint32_t i = 0; i < map.trapezoidCount; ++i) {
    const PathTrapezoid& t      = map.trapezoids[i];
    const bool           wallL  = t.portalLeft == PATH_NO_PORTAL;
    const bool           wallR  = t.portalRight == PATH_NO_PORTAL;
    const float          y      = t.topY;
    if (wallL)
      Add(out, t.topLeftX, t.topY, t.bottomLeftX, t.bottomY);
    if (wallR)
      Add(out, t.topRightX, t.topY, t.bottomRightX, t.bottomY);
    const uint32_t above = Count(t.above), below = Count(t.below);
    if (!above) {
      if (t.topLeftX != t.topRightX)
        Piece(out, t.topLeftX, t.topRightX, t.topY);
      else if (!wallL && !wallR)
        Piece(out, t.bottomLeftX, t.bottomRightX, t.bottomY);
    }
    if (!below) {
      if (t.bottomLeftX != t.bottomRightX)
        Piece(out, t.bottomLeftX, t.bottomRightX, t.bottomY);
      else if (!wallL && !wallR)
        Piece(out, t.topLeftX, t.topRightX, t.topY);
    }
    if (above == 1) {
      const PathTrapezoid* n = t.above[0] ? t.above[0] : t.above[1];
      if (Count(n->below) < 2) {
        Piece(out, t.topLeftX, n->bottomLeftX, y);
        Piece(out, t.topRightX, n->bottomRightX, y);
      } else if (n->below[0] == &t) {
        Piece(out, t.topLeftX, n->bottomLeftX, y);
        Piece(out, t.topRightX, n->below[1]->topLeftX, y);
      } else {
        Piece(out, t.topRightX, n->bottomRightX, y);
      }
    } else if (above == 2) {
      const PathTrapezoid *n1 = t.above[0], *n2 = t.above[1];
      Piece(out, t.topLeftX, n1->bottomLeftX, y);
      Piece(out, n1->bottomRightX, n2->bottomLeftX, y);
      Piece(out, t.topRightX, Count(n2->below) == 2 ? n2->below[1]->topLeftX : n2->bottomRightX, y);
    }
  }
}
