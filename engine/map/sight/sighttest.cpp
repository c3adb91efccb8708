// Segment and swept-sphere queries. The tree walk splits the segment at the
// nodes' split lines only to choose the nodes it visits; every placement is
// tested against the whole query segment, so a hit's fraction is along that
// segment and the nearest hit wins whatever the walk's order.
#include <algorithm>

#include "base/rtl/err.h"
#include "engine/map/sight/sightint.h"

namespace {

struct Vec {
  float x, y, z;
  float operator[](uint32_t a) const { return a == 0 ? x : a == 1 ? y : z; }
};

Vec ToModel(const StPlacement& p, const Vec& v) {
  Vec out;
  out.x = p.rows[0][0] * v.x + p.rows[0][1] * v.y + p.rows[0][2] * v.z + p.rows[0][3];
  out.y = p.rows[1][0] * v.x + p.rows[1][1] * v.y + p.rows[1][2] * v.z + p.rows[1][3];
  out.z = p.rows[2][0] * v.x + p.rows[2][1] * v.y + p.rows[2][2] * v.z + p.rows[2][3];
  return out;
}

// The fraction along A..B where the segment (radius 0) or the sphere enters
// the solid's planes at byte offset `at`; false when it does not.
bool HitSolid(const std::vector<uint8_t>& models, uint64_t at, const Vec& a, const Vec& b, float radius,
              float* fraction) {
  uint32_t planes = SightU32(models, at + 4);
  if (!planes) {
    *fraction = 0;
    return radius > 0;
  }
  const bool swept    = radius > 0;
  float      enter    = -1, exit = 1;
  bool       startOut = false, endOut = false;
  for (uint32_t i = 0; i < planes; ++i) {
    uint64_t p  = at + 8 + (uint64_t)i * 16;
    float    nx = SightF32(models, p), ny = SightF32(models, p + 4), nz = SightF32(models, p + 8);
    float    d  = SightF32(models, p + 12) - radius;
    float    t  = nx * a.x + ny * a.y + nz * a.z + d;
    float    u  = nx * b.x + ny * b.y + nz * b.z + d;
    if (t > 0 && u > 0)
      return false;
    if (t > 0)
      startOut = true;
    // Every plane bounds the sphere's way in and out, as the segment's: a
    // sphere limited by the planes it moves into only would be stopped by
    // solids it passes far from (outside one plane at its start, another at
    // its end).
    if (!(t < 0 && u < 0)) {
      if (t > u)
        enter = std::max(enter, (t - 1e-8f) / (t - u));
      else
        exit = std::min(exit, (t + 1e-8f) / (t - u));
    }
    if (u > 0)
      endOut = true;
  }
  if (!startOut) {
    // A segment starting inside is not stopped; a sphere is, at once.
    *fraction = 0;
    return swept;
  }
  if ((enter >= exit && endOut) || enter <= -1)
    return false;
  *fraction = std::max(enter, 0.0f);
  return true;
}

void TestPlacements(Sight* sight, uint64_t node, const Vec& from, const Vec& to, uint32_t flags, float radius,
                    float* fraction) {
  const std::vector<uint8_t>& models = sight->models;
  uint32_t                    count  = SightU32(sight->nodes, node + 12);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = SightU32(sight->nodes, node + SIGHT_NODE_SIZE + (uint64_t)i * 4);
    if (sight->stamps[index] == sight->query)
      continue;
    sight->stamps[index]    = sight->query;
    const StPlacement& p    = sight->placements[index];
    uint32_t           value = sight->flagValues[index];
    Vec                a    = ToModel(p, from), b = ToModel(p, to);
    uint32_t           solids = SightU32(models, p.model);
    for (uint32_t s = 0; s < solids; ++s) {
      uint32_t solid      = SightU32(models, (uint64_t)p.model + 4 + (uint64_t)s * 4);
      uint32_t solidFlags = SightU32(models, solid);
      if (!(solidFlags & flags & 0xC) || ((solidFlags & 1) && value != 1) || ((solidFlags & 2) && value != 2))
        continue;
      float f;
      if (HitSolid(models, solid, a, b, radius, &f) && f < *fraction)
        *fraction = f;
    }
  }
}

SightVisit MakeVisit(uint32_t node, uint32_t axis, const Vec& a, const Vec& b) {
  return {node, axis, {a.x, a.y, a.z}, {b.x, b.y, b.z}};
}

}  // namespace

bool SightTest(Sight* sight, const GrPoint3& from, const GrPoint3& to, uint32_t flags, float* distance, float limit) {
  ASSERT(sight && distance);
  if (sight->nodes.empty())
    return false;
  if (!flags)
    flags = 8;
  *distance = 1;
  if (++sight->query == 0) {
    // The stamps would repeat: start them over.
    std::fill(sight->stamps.begin(), sight->stamps.end(), 0);
    sight->query = 1;
  }
  const float radius = limit > 0 ? limit : 0;
  const Vec   A{from.x, from.y, from.z}, B{to.x, to.y, to.z};
  // The loader checked that children come after their parents and that no
  // node is reached twice: the walk visits each node at most once.
  std::vector<SightVisit>& open = sight->open;
  open.clear();
  open.push_back(MakeVisit(0, 0, A, B));
  while (!open.empty()) {
    SightVisit s = open.back();
    open.pop_back();
    const Vec a{s.a[0], s.a[1], s.a[2]}, b{s.b[0], s.b[1], s.b[2]};
    TestPlacements(sight, s.node, A, B, flags, radius, distance);
    uint32_t low = SightU32(sight->nodes, s.node), high = SightU32(sight->nodes, (uint64_t)s.node + 4);
    float    split = SightF32(sight->nodes, (uint64_t)s.node + 8);
    float    t = a[s.axis] - split, u = b[s.axis] - split;
    uint32_t next = (s.axis + 1) % 2;
    if (t > radius && u > radius) {
      if (high)
        open.push_back(MakeVisit(high, next, a, b));
    } else if (t <= -radius && u <= -radius) {
      if (low)
        open.push_back(MakeVisit(low, next, a, b));
    } else if (t == u) {
      // Along the split line, within the radius of it: both sides.
      if (high)
        open.push_back(MakeVisit(high, next, a, b));
      if (low)
        open.push_back(MakeVisit(low, next, a, b));
    } else {
      float f = t / (t - u);
      Vec   m{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
      // The high side's piece, then the low side's (visited first).
      if (high)
        open.push_back(t < u ? MakeVisit(high, next, m, b) : MakeVisit(high, next, a, m));
      if (low)
        open.push_back(t < u ? MakeVisit(low, next, a, m) : MakeVisit(low, next, m, b));
    }
  }
  return *distance < 1;
}

void SightSetFlags(Sight* sight, uint32_t key, uint32_t value) {
  ASSERT(sight);
  auto range = sight->keys.equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    sight->flagValues[it->second] = value;
}
