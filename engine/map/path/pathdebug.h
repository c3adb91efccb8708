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
