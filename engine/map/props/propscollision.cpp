// The collision pass of the props chunk's expansion: each prop's model
// outline (its collision file's outline entries) simplified, turned, scaled
// and placed, its layers and portals numbered map-wide, and the plane-owner
// table that says which prop owns each plane.
#include <cmath>
#include <cstring>
#include <cwctype>
#include <unordered_map>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/map/props/propsint.h"

namespace {

// Plane and portal numbers fill 16-bit fields of the path builder.
constexpr uint32_t NUMBER_MAX = 65535;
// Outline coordinates are rounded in 22 bits; the world lies well inside.
constexpr float COORD_MAX = 2000000.0f;

// One model's entries are count elements of Pass::outlines from first on. They are kept as
// positions, not pointers, because that vector can move when the next model is appended.
struct CacheEntry {
  uint32_t first = 0, count = 0;
  float    radius = 0;
};

// State carried from prop to prop. planeBase and portalBase are the highest numbers given out so
// far; a model's own numbers start at 1 and are added to them, and 0 stays the ground or no
// portal.
struct Pass {
  uint32_t                                    planeBase = 0, portalBase = 0;
  std::vector<uint16_t>*                      owners;
  // Kept apart so that the ground points of all props come before the layer points in the result.
  std::vector<PropCollisionPoint>             layer, ground;
  std::unordered_map<std::wstring, CacheEntry> cache;
  std::vector<ModelOutlineEntry>              outlines;
  std::vector<ModelOutlineEntry>              tmp;
};

bool Fail(const char* what) {
  LogMsg(2, "Props: the props chunk does not convert: %s", what);
  return false;
}

// Returns the model's outline range and radius, reading the file on the first use of a name only.
// Names are compared in lower case, so spellings that differ in case share one entry.
const CacheEntry& Lookup(Pass* pass, const wchar_t* name) {
  std::wstring key(name);
  for (wchar_t& ch : key)
    ch = (wchar_t)std::towlower(ch);
  auto it = pass->cache.find(key);
  if (it != pass->cache.end())
    return it->second;
  // The entry is stored before the file is looked for, so a missing or unreadable model is
  // remembered as empty and not tried or logged again for the next prop.
  CacheEntry& e = pass->cache[key];
  e.first       = (uint32_t)pass->outlines.size();
  // A model the archive should hold but does not: no outline, radius 0.
  uint32_t stream;
  uint32_t id = ExtractArchiveFileId(name, &stream);
  if (id && !FileExists(nullptr, id, stream)) {
    LogMsg(2, "Prop FileExists: %08x", id);
    return e;
  }
  if (HFile f = ModelOpenCollisionFile(name, nullptr)) {
    CArray<ModelOutlineEntry>    outlines;
    CArray<ModelCollisionRecord> records;
    ModelReadCollisionInfo(f, nullptr, nullptr, &outlines, &records);
    FileClose(f);
    pass->outlines.insert(pass->outlines.end(), outlines.begin(), outlines.end());
    e.count = outlines.Count();
    // Takes the radius of the first record of kind 0, or of the last record if none has that kind.
    // With no records it stays 0.
    for (const ModelCollisionRecord& r : records) {
      e.radius = r.radius;
      if (r.kind == 0)
        break;
    }
  }
  return e;
}

bool SameBytes(const ModelOutlineEntry& a, const ModelOutlineEntry& b) {
  return a.plane == b.plane && a.flags == b.flags && a.portal == b.portal;
}

// Entries within 2 units of the line from the last kept entry to the entry
// after them are dropped; seed points and outline ends start no run.
void Simplify(const ModelOutlineEntry* e, uint32_t n, std::vector<ModelOutlineEntry>* out) {
  // Each round keeps entry a and then skips the run after it. For a (0, 0), p (5, 1) and b (10, 0)
  // the distance is 1, so p is dropped and b is tested next, still from a. The last entry has none
  // after it and is therefore kept.
  uint32_t i = 0;
  while (i < n) {
    const ModelOutlineEntry& a = e[i];
    out->push_back(a);
    ++i;
    if (a.flags & (MODEL_FLAG_COLLISION_POINT | MODEL_FLAG_COLLISION_END))
      continue;
    while (i + 1 < n && !(e[i].flags & MODEL_FLAG_COLLISION_END) && SameBytes(e[i], a)) {
      const ModelOutlineEntry &p = e[i], &b = e[i + 1];
      float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      float px = p.x - a.x, py = p.y - a.y, dist;
      if (len2 > 0) {
        float r = len2;
        MathFastRecipSqrt(&r);
        dist = fabsf(px * (dy * r) - py * (dx * r));
      } else {
        dist = sqrtf(px * px + py * py);  // the line is a point: the distance from it
      }
      // Written as a negation so that a distance that is not a number ends the run and keeps the
      // entry.
      if (!(dist < 2.0f))
        break;
      ++i;
    }
  }
}

// Places one model's simplified outline in the world and gives its planes and portals map-wide
// numbers. The bases move only after the last entry, so the whole outline is numbered from the
// same start.
bool BuildOutline(Pass* pass, uint32_t propIndex, const CacheEntry& file, const GrPoint3& pos, float fx, float fy,
                  float s) {
  pass->tmp.clear();
  Simplify(pass->outlines.data() + file.first, file.count, &pass->tmp);
  // Infinity equals no accepted coordinate, so the first point is never taken for a repeat.
  float    lx = INFINITY, ly = INFINITY, lz = INFINITY;
  uint32_t lplane = 255, lflags = 0, maxPlane = 0, maxPortal = 0;
  for (const ModelOutlineEntry& e : pass->tmp) {
    // Turns the model so that its +y axis points along forward: with forward (1, 0) and scale 1,
    // model point (0, 1) is moved by (1, 0). Forward (0, 1) leaves it unturned.
    const float xf = pos.x + s * (fy * e.x + fx * e.y), yf = pos.y + s * (fy * e.y - fx * e.x);
    if (!(fabsf(xf) < COORD_MAX && fabsf(yf) < COORD_MAX))
      return Fail("a prop's model outline lies outside the world's range");
    const float x = (float)MathFloatToFixed22S(xf), y = (float)MathFloatToFixed22S(yf), z = pos.z + s * e.z;
    // Rounding can put neighbours on one spot, and these are emitted once. After an outline's end
    // the point is kept even there, since it begins the next outline.
    if (x == lx && y == ly && z == lz && e.plane == lplane && !(lflags & MODEL_FLAG_COLLISION_END))
      continue;
    // Must come before the casts below, which would cut larger numbers to 16 bits.
    if (e.plane + pass->planeBase > NUMBER_MAX || e.otherPlane + pass->planeBase > NUMBER_MAX ||
        e.portal + pass->portalBase > NUMBER_MAX)
      return Fail("more than 65,535 planes or portals");
    PropCollisionPoint p{x, y, z, e.plane ? e.plane + pass->planeBase : 0, e.flags, 0, 0};
    if (e.portal) {
      p.portal     = (uint16_t)(e.portal + pass->portalBase);
      p.otherPlane = (uint16_t)(e.otherPlane ? e.otherPlane + pass->planeBase : 0);
      p.flags |= 0x04;
    }
    (e.plane ? pass->layer : pass->ground).push_back(p);
    lx = x, ly = y, lz = z, lplane = e.plane, lflags = e.flags;
    maxPlane  = e.plane > maxPlane ? e.plane : maxPlane;
    maxPortal = e.portal > maxPortal ? e.portal : maxPortal;
  }
  pass->tmp.clear();
  pass->portalBase += maxPortal;
  if (maxPlane) {
    // The table is indexed by plane number, so it needs one entry more than the highest plane.
    // With planeBase 2 and two new planes it grows to 5, and entries 3 and 4 get this prop. It
    // stays empty until a model has a layer.
    pass->owners->resize(pass->planeBase + maxPlane + 1, 0);
    for (uint32_t k = 1; k <= maxPlane; ++k)
      (*pass->owners)[pass->planeBase + k] = (uint16_t)propIndex;
    pass->planeBase += maxPlane;
  }
  return true;
}

}  // namespace

// Walks the records once, writing each radius back into its record, and then joins the collected
// points. On failure points and portalEnds are left empty, but planeOwners may hold the props
// before the fault, so callers must not use it.
bool PropsCollisionPass(uint32_t propCount, uint8_t* records, uint32_t bytes, const wchar_t* stringPack,
                        CMsProgress* progress, std::vector<PropCollisionPoint>* points,
                        std::vector<uint16_t>* planeOwners, std::vector<GrPoint3>* portalEnds) {
  points->clear(), planeOwners->clear(), portalEnds->clear();
  if (propCount && !stringPack)
    return Fail("props without a string pack");
  PropsStringPack pack;
  pack.Index(stringPack);
  Pass pass;
  pass.owners = planeOwners;
  float    done = 0, step = propCount ? 1.0f / (float)propCount : 0;
  uint32_t at   = 0;
  for (uint32_t i = 0; i < propCount; ++i) {
    // The checks of the round before keep at within bytes, so this unsigned difference cannot
    // wrap.
    if (bytes - at < PROPS_BLOAT_RECORD)
      return Fail("a prop record past the chunk");
    uint8_t*       rec = records + at;
    const uint32_t n   = rec[47];
    if (bytes - at - PROPS_BLOAT_RECORD < 8u * n)
      return Fail("a prop's outline past the chunk");
    const wchar_t* name = pack.Get(MapGet16(rec));
    if (!name)
      return Fail("a model name that names no string");
    const GrPoint3 pos{MapGetFloat(rec + 2), MapGetFloat(rec + 6), MapGetFloat(rec + 10)};
    const float    fx = MapGetFloat(rec + 26), fy = MapGetFloat(rec + 30), scale = MapGetFloat(rec + 38);
    const uint32_t flags = rec[46];
    const CacheEntry file = Lookup(&pass, name);
    for (uint32_t k = 0; k < n; ++k) {
      const uint8_t* p = rec + PROPS_BLOAT_RECORD + 8 * k;
      // A prop's own points are already in world units: they are neither turned nor rounded, and
      // go to the ground with plane 0.
      pass.ground.push_back({MapGetFloat(p), MapGetFloat(p + 4), 0, 0, k + 1 == n ? 0x02u : 0u, 0, 0});
    }
    const float radius = scale * file.radius;
    memcpy(rec + PROPS_BLOAT_RADIUS, &radius, 4);
    // The flag drops only the model's outline; the radius above is written in either case.
    if (file.count && !(flags & PROP_NO_OUTLINE) && !BuildOutline(&pass, i, file, pos, fx, fy, scale))
      return false;
    done += step;
    if (progress && progress->m_tasks.Count()) {
      const MsProgressTask t = *progress->m_tasks.Top();
      // Maps the share done onto the current task: with ten props in a task from 0 to 0.5, each
      // prop adds 0.05.
      progress->current      = t.start + (t.end - t.start) * done;
      if (progress->callback)
        progress->callback(0, progress->user, progress->current);
    }
    at += PROPS_BLOAT_RECORD + 8 * n;
  }
  points->assign(pass.ground.begin(), pass.ground.end());
  points->insert(points->end(), pass.layer.begin(), pass.layer.end());
  // A portal runs from its flagged ground point to the ground point after it, so this needs the
  // final order of the ground list. Layer points with a portal add no ends.
  for (size_t k = 0; k < pass.ground.size(); ++k) {
    const PropCollisionPoint& g = pass.ground[k];
    if (!(g.flags & 0x04))
      continue;
    if (k + 1 == pass.ground.size()) {
      LogMsg(2, "Props: the last ground point begins a portal; its end is skipped");
      continue;
    }
    const PropCollisionPoint& h = pass.ground[k + 1];
    portalEnds->push_back({g.x, g.y, g.z});
    portalEnds->push_back({h.x, h.y, h.z});
  }
  return true;
}
