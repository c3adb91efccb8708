#pragma once
// Collision shapes of a map: closed outlines of blocking areas on the ground,
// read only while a map is expanded, for the path builder.

#include <cstdint>

#include "base/rtl/array.h"

constexpr uint32_t COLLISION_SIGNATURE    = 0xFA9A8550;
constexpr uint32_t COLLISION_HEADER_BYTES = 9;
constexpr uint32_t COLLISION_POINT_BYTES  = 9;

struct CollisionPoint {
  float    x, y;
  uint32_t flags;  // bits 0 and 1: the edge to the next point blocks
};

struct CollisionShape {
  uint32_t        index;
  uint32_t        count;
  CollisionPoint* points;
  uint32_t        one;
};

struct CollisionSet {
  CArray<CollisionShape*> shapes{64};
  CArray<CollisionPoint>  points{21};
};

// The path builder's records.
struct PathBuildVertex {
  float    x, y;
  uint32_t unused[2];
  uint32_t flags;
  int16_t  segment;
};
struct PathBuildPoint {
  float x, y;
};

CollisionSet* CollisionCreate();
// Without parse an empty set (a bloated map's load); with parse the shapes of
// the chunk, or null when the chunk is damaged.
CollisionSet* CollisionCreateFromData(uint32_t bytes, const void* data, bool parse);
void          CollisionDestroy(CollisionSet* set);
// Appends the shapes' vertices and their blocking segments (start, end pairs;
// a shape's last edge ends at its own first point).
void          CollisionAddToPathBuild(const CollisionSet* set, CArray<PathBuildVertex>* vertices,
                                      CArray<PathBuildPoint>* segments);
