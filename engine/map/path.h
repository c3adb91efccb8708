#pragma once
// The path's map chunk operations, as the map container calls them. Until
// path finding is built: no path is made and its chunks do not load.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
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
