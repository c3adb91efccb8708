#pragma once
// The path debug view's geometry: the walls of path map 0 as horizontal
// pieces and sides of its trapezoids.

#include <vector>

#include "engine/map/path/pathint.h"

struct PathDebugSegment {
  float x0, y0, x1, y1;
};

// Appends the walls of a path map: sides without portals, top and bottom
// edges without neighbours, and the parts of an edge its neighbours do not
// cover; pieces of no length are left out.
void PathDebugCollectWalls(const PathMap& map, std::vector<PathDebugSegment>* out);

// The walls' bands: per wall (p, q) with ground altitudes a and b the
// vertices (p, a + 100), (p, a - 100), (q, b - 100), (q, b + 100) and the
// triangles (0, 1, 2), (0, 2, 3); a new batch before one would pass 60,000
// indices. Vertices as x, y, z floats.
struct PathDebugBatch {
  std::vector<float>    vertices;
  std::vector<uint16_t> indices;
};
void PathDebugWallGeometry(const std::vector<PathDebugSegment>& walls, float (*ground)(float x, float y),
                           std::vector<PathDebugBatch>* out);
