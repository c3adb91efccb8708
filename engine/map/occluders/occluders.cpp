// Occluder chunk reader: the occluders are read once with the map.
#include "engine/map/occluders/occluders.h"

#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/chunkreader.h"

namespace {

// Builds an occluder set from a map chunk: a usable record becomes a heap-allocated occluder with
// its vertices and their average as centre. The set owns its occluders and frees them on
// destruction, while the tree nodes merely point at them. Loading and adding file nothing in the
// tree; they raise the rebuild flag. A malformed chunk destroys the partly filled set and returns
// null, whereas a single unusable occluder is skipped and counted.
bool Finite(const GrPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

Occluders* Refuse(Occluders* set, const char* why) {
  LogMsg(2, "Occluders: %s; the chunk is not loaded", why);
  OccludersDestroy(set);
  return nullptr;
}

}  // namespace


Occluders* OccludersCreate() {
  Occluders* set = new Occluders;
  // Node 0 is the root and exists even in an empty set.
  set->nodes.assign(1, OccluderNode{});
  return set;
}

void OccludersDestroy(Occluders* set) {
  if (!set)
    return;
  for (Occluder* o : set->occluders)
    delete o;
  delete set;
}

void OccludersAdd(Occluders* set, uint32_t value, uint32_t vertexCount, const GrPoint3* vertices) {
  ASSERTMSG(set, "occluders");
  ASSERTMSG(vertexCount && vertices, "vertexCount && vertices");
  Occluder* o = new Occluder;
  o->value    = value;
  o->vertices.assign(vertices, vertices + vertexCount);
  GrPoint3 sum{0, 0, 0};
  for (const GrPoint3& v : o->vertices) {
    sum.x += v.x;
    sum.y += v.y;
    sum.z += v.z;
  }
  const float n = (float)vertexCount;
  o->centre     = GrPoint3{sum.x / n, sum.y / n, sum.z / n};
  set->occluders.push_back(o);
  set->rebuild = true;
}

Occluders* OccludersCreateFromData(uint32_t bytes, const void* data) {
  Occluders* set = OccludersCreate();
  if (!data)
    return Refuse(set, "no data");
  MapChunkReader r{static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes};
  uint16_t count;
  if (const char* why = r.Header(OCCLUDERS_SIGNATURE, OCCLUDERS_VERSION, &count))
    return Refuse(set, why);
  uint32_t skipped = 0;
  GrPoint3 vertices[255];
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t  n;
    uint32_t value;
    // This size check covers all n vertices, so the F32 results below need no check; n is 8 bits
    // wide, so it fits the 255 slots.
    if (!r.U8(&n) || !r.U32(&value) || r.Left() < (size_t)n * OCCLUDER_VERTEX)
      return Refuse(set, "an occluder record runs past the data");
    bool finite = true;
    for (uint32_t v = 0; v < n; ++v) {
      r.F32(&vertices[v].x);
      r.F32(&vertices[v].y);
      r.F32(&vertices[v].z);
      finite = finite && Finite(vertices[v]);
    }
    if (n != OCCLUDER_CORNERS || !finite) {
      // The culling reads four corners per occluder: any other count would
      // shift every occluder after it, and none would divide by zero.
      ++skipped;
      continue;
    }
    OccludersAdd(set, value, n, vertices);
    // Finite corners can still sum to infinity: two x values of 3e38 already pass the float limit
    // of about 3.4e38. The occluder just added is taken back before any tree node can point to it.
    if (!Finite(set->occluders.back()->centre)) {
      delete set->occluders.back();
      set->occluders.pop_back();
      ++skipped;
    }
  }
  if (const char* why = r.EndTag())
    return Refuse(set, why);
  if (skipped)
    LogMsg(2, "Occluders: %u of %u occluders left out (not four finite corners)", skipped, (unsigned)count);
  set->rebuild = true;
  return set;
}
