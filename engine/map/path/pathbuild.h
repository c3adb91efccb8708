#pragma once
// The path maps' generation, which the path chunk's conversion calls: the
// gathering of walkable outlines as segments, portals and seeds
// (pathcollect, pathcollectmap, pathtrace), and the per-map build loop that
// writes the path maps' sub-fields (pathbuildmaps, pathbuild, pathbsp,
// pathportal).

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/map/mapchunk.h"
#include "engine/map/path.h"

// One outline segment of a path map; start is the end with the larger y
// (equal y: the larger x).
struct PathSegment {
  double   startX, startY;
  double   endX, endY;
  double   vectorX, vectorY;  // end - start
  uint16_t map;
  int16_t  portal;  // the portal's number within its path map, -1: none
};
// A portal between two path maps as the gathering gives it to the builder.
struct PathPortalDef {
  uint16_t map;
  uint16_t targetMap;
  uint16_t id;
  uint8_t  direction;  // 1: closed the way the outline runs, 2: the other way
  float    reserved[2];
};
struct PathBuildSeed {
  double   x, y;
  uint32_t map;
};

// Gathers the segments, portals and seeds of every path map (in map order)
// and the props' prop list, one 16-bit prop index per path map.
bool PathCollectSegments(uint32_t mapKind, const MathRect& mapRect, uint32_t mapFlags, uint32_t startCount,
                         const PathStartPoint* startPoints, TrnTerrain* terrain, Props* props,
                         const CollisionSet* collision, CMsProgress* progress, CArray<PathSegment>* segments,
                         CArray<PathPortalDef>* portals, CArray<PathBuildSeed>* seeds, CArray<uint16_t>* propList);
// Writes the path map count and each path map's ten sub-fields (the payload
// of the expanded chunk's field 8) to the buffer; false when a path map
// fails to build or fewer path maps than prop list entries were built.
bool PathBuildMaps(uint32_t stage, uint32_t propListCount, uint32_t segmentCount, const PathSegment* segments,
                   uint32_t portalCount, const PathPortalDef* portals, uint32_t seedCount, const PathBuildSeed* seeds,
                   CMsProgress* progress, CArray<uint8_t>* buffer);
