// The occluders' search tree and the per-frame gather. Insert and query
// walk the tree without recursion: occluders with equal centres form one
// long chain (ties go to side B), and a chunk may hold 65,535 of them.
#include <cmath>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/occluders/occluders.h"

namespace {

float Dist2(const GrPoint3& a, const GrPoint3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

void Insert(std::vector<OccluderNode>& nodes, const Occluder* o) {
  uint32_t at = 0;
  for (;;) {
    OccluderNode& n = nodes[at];
    if (!n.a) {
      n.a = o;
      return;
    }
    if (!n.b) {
      n.b = o;
      return;
    }
    const float dA    = Dist2(o->centre, n.a->centre);
    const float dB    = Dist2(o->centre, n.b->centre);
    const bool  sideA = dA < dB;
    const float d2    = sideA ? dA : dB;
    float&      r     = sideA ? n.radiusA : n.radiusB;
    if (r * r < d2)
      r = std::sqrt(d2);
    uint32_t child = sideA ? n.childA : n.childB;
    if (!child) {
      child = (uint32_t)nodes.size();
      (sideA ? n.childA : n.childB) = child;
      nodes.emplace_back();  // n is not used past this point
    }
    at = child;
  }
}

void Rebuild(Occluders* set) {
  set->rebuild = false;
  set->nodes.assign(1, OccluderNode{});
  for (const Occluder* o : set->occluders)
    Insert(set->nodes, o);
}

}  // namespace

uint32_t OccludersGather(Occluders* set, const GrPoint3& point, CArray<GrPoint3>* vertices) {
  ASSERTMSG(set, "occluders");
  ASSERTMSG(vertices, "vertices");
  if (set->rebuild)
    Rebuild(set);
  const float r  = OCCLUDERS_GATHER_RADIUS;
  const float r2 = r * r;
  uint32_t    found = 0;
  // Work items: a node and the side to visit next. Side A's subtree is
  // visited whole before side B, as a recursive walk would.
  struct Item {
    uint32_t node;
    uint32_t side;
  };
  std::vector<Item> stack{{0, 0}};
  while (!stack.empty()) {
    const Item          item = stack.back();
    stack.pop_back();
    const OccluderNode& n     = set->nodes[item.node];
    const Occluder*     o     = item.side ? n.b : n.a;
    if (!o)
      continue;
    if (!item.side)
      stack.push_back({item.node, 1});
    const float d2 = Dist2(point, o->centre);
    if (r2 >= d2) {
      for (const GrPoint3& v : o->vertices)
        vertices->Add(v);
      ++found;
    }
    const uint32_t child  = item.side ? n.childB : n.childA;
    const float    radius = item.side ? n.radiusB : n.radiusA;
    if (child && std::sqrt(d2) <= r + radius)
      stack.push_back({child, 0});
  }
  return found;
}

void OccludersAddDebugModels(Occluders*, CArray<HGrModel>*) {}

void OccludersDebugRender() { LogMsg(0, "Occlusion plane rendering is only enabled for Dev. build versions."); }
