#pragma once
// The external path engine as the map core calls it: the chunk's object
// (made with the map's chunks, destroyed with them) and the three queries
// it answers instead of the program's own path code while it holds a mesh.
// Built in engine/map/pathengine.

#include <cstdint>

#include "engine/map/path.h"

struct PeObject;

// An object without a mesh (loads the library when it can).
PeObject* PeCreate();
// An object with the chunk's mesh; none when the library gave no mesh.
PeObject* PeCreateFromData(uint32_t dataLength, const void* data);
void      PeDestroy(PeObject* object);
// True while the object holds a mesh (asked before every routed query).
bool PeHasMesh(const PeObject* object);
// Up to two points of a walk from start by the move vector (whole units);
// with stopAtCollision the walk ends on the first blocking edge.
void PeMoveDir(PeObject* object, const PathPoint& start, const float move[2], bool stopAtCollision,
               uint32_t maxCount, uint32_t* count, PathPoint* points);
// The path's points from start to goal (0 when either is off the mesh).
void PeFindPath(PeObject* object, const PathPoint& start, const PathPoint& goal, uint32_t maxCount, uint32_t* count,
                PathPoint* points);
// True and the altitude at the point, or false and 0 off the mesh.
bool PeQueryAltitude(PeObject* object, const PathPoint& point, float* altitude);
