#pragma once
// The map's occluder polygons (chunk kind 21): read once with the map, filed
// in a search tree of centres and radii, and gathered each frame around the
// camera for the graphics layer's occlusion culling.

#include <cstdint>
#include <vector>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

enum : uint32_t {
  OCCLUDERS_SIGNATURE = 0x46554342,  // "BCUF"
  OCCLUDERS_VERSION   = 1,
  OCCLUDER_HEADER     = 5,   // vertex count (8 bits), value (32 bits)
  OCCLUDER_VERTEX     = 12,  // x, y, z floats
  OCCLUDER_CORNERS    = 4,   // what the culling reads per occluder
};
// How far from the camera occluders are gathered.
constexpr float OCCLUDERS_GATHER_RADIUS = 20000.0f;

struct Occluder {
  uint32_t              value = 0;
  std::vector<GrPoint3> vertices;
  GrPoint3              centre{};
};

// A node holds up to two occluders; the occluders of child A's subtree lie
// within radius A of A's centre, those of child B's within radius B of B's.
// Children are indices into the node pool (0: none; node 0 is the root).
struct OccluderNode {
  const Occluder* a = nullptr;
  const Occluder* b = nullptr;
  float           radiusA = 0, radiusB = 0;
  uint32_t        childA = 0, childB = 0;
};

struct Occluders {
  std::vector<Occluder*>    occluders;
  std::vector<OccluderNode> nodes;  // the tree; rebuilt when flagged
  bool                      rebuild = true;
};

Occluders* OccludersCreate();
// The chunk's occluders, or null (logged) when the chunk is refused.
// Occluders of other than four vertices, or with a vertex that is not
// finite, are left out (logged once for the chunk).
Occluders* OccludersCreateFromData(uint32_t bytes, const void* data);
void       OccludersDestroy(Occluders* occluders);
// Adds one occluder (copying its vertices) and flags the tree for a rebuild.
void       OccludersAdd(Occluders* occluders, uint32_t value, uint32_t vertexCount, const GrPoint3* vertices);
// Appends the vertices of the occluders within OCCLUDERS_GATHER_RADIUS of
// the point, in the order found; their number.
uint32_t   OccludersGather(Occluders* occluders, const GrPoint3& point, CArray<GrPoint3>* vertices);
// Occluders carry no models: appends nothing.
void       OccludersAddDebugModels(Occluders* occluders, CArray<HGrModel>* models);
// The developer command: occluder planes are not drawn in this build.
void       OccludersDebugRender();
