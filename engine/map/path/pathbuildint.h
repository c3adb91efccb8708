#pragma once
// The path map builder's internals, shared by its modules and tests: the
// segment cutting tree, the terrain tracing, the gathering of collision
// points and the builder of one path map.

#include <cstdint>
#include <vector>

#include "engine/map/path/pathbuild.h"
#include "engine/map/props.h"

// One cut of a new segment: t along it (0 at its start, 1 at its end); flag
// 1 when the point is no end point of an earlier segment.
struct PathCut {
  double   t;
  uint32_t flag;
  // The point itself where an earlier segment gives it exactly (its end,
  // or its line's y or x when it is horizontal or vertical); else A + t v.
  bool     exact;
  double   x, y;
};

// The segment cutting tree of one path map: a binary space partition whose
// splitting lines are the inserted segments, in insertion order.
struct PathBsp;
PathBsp* PathBspCreate(uint32_t mapIndex);
void     PathBspDestroy(PathBsp* tree);
// Cuts `segment` against the segments inserted before: the sorted cut list
// (empty when the segment lies wholly on earlier ones) and the segment
// clipped to its first and last cut, which is inserted into the tree.
void     PathBspCut(PathBsp* tree, const PathSegment& segment, PathSegment* clipped, std::vector<PathCut>* cuts);
// Whether t of the last cut segment lies strictly inside a stretch it shares
// with earlier collinear segments (the stretch from a shared start to an
// earlier segment's end stays in the cut list; its piece is no new wall).
bool     PathBspCovered(const PathBsp* tree, double t);

// Orders a segment's ends (start at the larger y, equal y the larger x; the
// later point when both are equal) and sets its vector; true when the ends
// were swapped (start = q).
bool PathOrderSegment(double px, double py, double qx, double qy, PathSegment* out);

// The portal extents that path maps register for the ones built after them,
// shared by every path map of one conversion.
struct PathPortalExtentTable;
PathPortalExtentTable* PathPortalExtentTableCreate();
void                   PathPortalExtentTableDestroy(PathPortalExtentTable* table);

// Builds path map `mapIndex` from its segments (their `portal` numbers index
// `portals`), portals and seeds and appends its ten sub-fields to `out`;
// false (logged) when it fails.
bool PathBuildMap(uint32_t stage, uint32_t mapIndex, uint32_t segmentCount, const PathSegment* segments,
                  uint32_t portalCount, const PathPortalDef* portals, uint32_t seedCount, const PathBuildSeed* seeds,
                  CMsProgress* progress, PathPortalExtentTable* extents, CArray<uint8_t>* out);

// Traces the terrain's walkable area from the start points into path map
// 0's segments (appended in a fixed shuffled order). The heights are
// samplesX x samplesY, row 0 at the top; the grid's origin is the map
// rectangle's (x0, y1); portal points come in pairs {x, y, x, y}. False
// (logged) for an odd portal point count or an unusable grid.
bool PathTraceTerrain(uint32_t mapKind, uint32_t samplesX, uint32_t samplesY, const float* heights, float gridX0,
                      float gridY1, uint32_t mapFlags, uint32_t startCount, const PathStartPoint* startPoints,
                      uint32_t portalPointCount, const float* portalPoints, CArray<PathSegment>* segments);

// Start points as seeds of path map 0, to the nearest multiple of 4 toward
// zero; points outside +-131,071 (or not finite) are left out, logged.
void PathAddStartSeeds(uint32_t count, const PathStartPoint* starts, CArray<PathBuildSeed>* seeds);
// Collision points (outline vertices, seeds and portal edges) into
// segments, portals and seeds.
void PathAddCollisionPoints(uint32_t count, const PropCollisionPoint* points, CArray<PathSegment>* segments,
                            CArray<PathPortalDef>* portals, CArray<PathBuildSeed>* seeds);
// The gathering from the map's data: the terrain traced, the start seeds,
// the collision points converted and the plane owners copied.
bool PathCollectFromData(uint32_t mapKind, const MathRect& mapRect, uint32_t mapFlags, uint32_t startCount,
                         const PathStartPoint* startPoints, uint32_t samplesX, uint32_t samplesY,
                         const float* heights, uint32_t pointCount, const PropCollisionPoint* points,
                         uint32_t portalPointCount, const float* portalPoints, uint32_t ownerCount,
                         const uint16_t* owners, CArray<PathSegment>* segments, CArray<PathPortalDef>* portals,
                         CArray<PathBuildSeed>* seeds, CArray<uint16_t>* propList);
