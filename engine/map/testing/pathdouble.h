#pragma once
// A stand-in for the map's path queries in tests: a flat world where every
// point is walkable except the inside of circular barriers; obstacle times
// are the closed-form first contact of a moving circle with a barrier.
// It defines MapPathIsWalkable, MapGetPathLength, MapPathMoveTo,
// MapPathMoveDir (a move to start + displacement), MapPathFixPoint (false
// inside a barrier) and MapPathFindObstacle (engine/map/mapquery.h).

#include <cstdint>

namespace pathdouble {
struct Barrier {
  float x, y, r;
};
// Removes every barrier and zeroes the counters.
void     Reset();
void     AddBarrier(float x, float y, float r);
// Calls of MapPathFindObstacle since the last reset.
uint32_t ObstacleQueries();
}  // namespace pathdouble
