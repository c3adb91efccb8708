#pragma once
// Path finding: the path chunk's operations, as the map container calls
// them, and the movement queries of the map core (engine/map/path).

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/mapchunk.h"

struct PathState;
struct TrnTerrain;
struct Props;
struct ZoneSet;
struct CollisionSet;

struct PathStartPoint {
  float x, y;
};

PathState* PathCreate(const uint32_t guid[4], uint32_t startCount, const PathStartPoint* startPoints);
PathState* PathCreateFromBloat(const uint32_t guid[4], uint32_t bloatDataLength, const void* bloatData,
                               CMsProgress* progress);
// Appends the expanded path chunk built from a stripped one and the
// conversion's terrain, props, zones and collision shapes.
bool       PathCreateFromStrip(uint32_t mapKind, const MathRect& mapRect, uint32_t mapFlags, uint32_t stripDataLength,
                               const void* stripData, TrnTerrain* terrain, Props* props, ZoneSet* zones,
                               const CollisionSet* collision, CMsProgress* progress, CArray<uint8_t>* buffer);
void       PathDestroy(PathState* path);

// A point on the walkable surface: path map 0 is the terrain, the others
// are props' walkable planes.
struct PathPoint {
  float    x, y;
  uint32_t map;
  uint32_t trapezoid;
};

// Walks from the located start along a unit direction for `length` units;
// with `stop` set the walk ends at the first wall, else it slides along
// walls. Writes at most maxCount points (0: the walk failed).
void     PathMoveDir(PathState* path, const PathPoint& start, const GrPoint2& unitDirection, float length,
                     uint32_t stop, uint32_t maxCount, uint32_t* count, PathPoint* points);
// The way from start to target, no longer than `limit`, pulled tight; an
// unreachable target gives the way to the reached place that holds its
// position, or a straight walk toward it. 0 points: no way, no walk.
void     PathFindPath(PathState* path, const PathPoint& start, const PathPoint& target, float limit,
                      uint32_t maxCount, uint32_t* count, PathPoint* points);
bool     PathIsWalkable(PathState* path, const MathRect& mapRect, const PathPoint& point);
// The fraction of `move` after which a circle of `radius` at start first
// touches a ground-cover obstacle in the cells of searchRect along the move;
// 0 when it overlaps one already, +inf (centre +inf, radius 0) when none.
float    PathFindObstacle(PathState* path, const MathRect& mapRect, const PathPoint& start, const GrPoint2& move,
                          float radius, const MathRect& searchRect, GrPoint2* obstacleCenter, float* obstacleRadius);
// True for a path with no path maps (a map without path data).
bool     PathIsEmpty(PathState* path);
// Locates a point on its path map; a point found only within the 50-unit
// buffer is moved onto the found trapezoid's boundary. The located point is
// the input with the trapezoid filled in (none, 0, when not found).
struct PathTrapezoid;
PathTrapezoid* PathLocatePoint(PathState* path, const PathPoint& point, PathPoint* located);
// Whether the point lies on its path map or within 50 units of it.
bool           PathIsNearWalkable(PathState* path, const PathPoint& point);
// The reachable-tile map, one byte a 96-unit tile; the caller frees *bytes
// with MemFree.
void     PathGetTileMap(PathState* path, uint32_t dims[2], uint8_t** bytes);
uint32_t PathFindPortal(PathState* path, uint32_t propIndex, uint32_t layer);
void     PathBlockPortal(PathState* path, uint32_t portal);
void     PathUnblockPortal(PathState* path, uint32_t portal);
bool     PathGetProp(PathState* path, uint32_t plane, uint32_t* propIndex, uint32_t* layer);
bool     PathIsInSync(PathState* path);
// The debug view of path map 0's walls (bands 200 units high about the
// ground) and obstacles (cylinders 100 units deep): enable 0 releases it;
// otherwise it is built, or only recoloured when it exists (colour ARGB).
void     PathDebugRender(PathState* path, uint32_t enable, uint32_t colour);
void     PathToggleDebugRender(PathState* path, uint32_t colour);
// Appends the debug model, when there is one, to the models drawn this
// frame; returns it.
HGrModel PathDebugCollectModel(PathState* path, CArray<HGrModel>* models);
