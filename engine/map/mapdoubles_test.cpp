// Recording doubles of the modules the map container calls (mapdoubles.h).
#include "engine/map/mapdoubles.h"

#include <cstring>

#include "engine/map/environment/env.h"
#include "engine/map/mapdata.h"
#include "engine/map/path.h"
#include "engine/map/pathengine.h"
#include "engine/map/props.h"
#include "engine/map/sight.h"
#include "engine/map/terrain.h"
#include "engine/map/zones.h"

struct TrnTerrain {
  int unused;
};
struct ZoneSet {
  // Set by ZonesSetTerrain and null until then. The strip and sight doubles compare it with the
  // terrain they are given to tell whether the zones were attached first.
  TrnTerrain* terrain = nullptr;
};
struct Props {
  int unused;
};
struct PathState {
  int unused;
};
struct PeObject {
  // Fixed at creation: PeCreate leaves it false, and PeCreateFromData copies the engineMesh
  // setting.
  bool mesh = false;
};
struct Sight {
  int unused;
};

// The local static is built on first use, so even static initializers can call this. All tests in
// the process share the one instance, and its flags and call list last until a test resets them.
MapDoubles& MapDoublesGet() {
  static MapDoubles s;
  return s;
}

namespace {
// Records even while the doubles are off, so the order of calls can be checked in both modes.
void Call(const char* what) { MapDoublesGet().calls.push_back(what); }
bool On() { return MapDoublesGet().on; }
// An expanded chunk: the stripped bytes behind a marker.
bool Expand(const char* marker, uint32_t bytes, const void* data, CArray<uint8_t>* out) {
  // The length leaves out the terminating zero, so the data follows the marker directly: "trn:"
  // with 3 bytes of data adds 7 bytes. With no data only the marker is added, and the data pointer
  // is not read.
  out->Add((uint32_t)strlen(marker), reinterpret_cast<const uint8_t*>(marker));
  if (bytes)
    out->Add(bytes, static_cast<const uint8_t*>(data));
  return true;
}
}  // namespace

// The environment's cloud layers read a terrain's heights: a double has none.
namespace {
void NoHeights(const TrnTerrain* t, uint32_t* w, uint32_t* d, CArray<float>* heights) {
  // Only while the doubles are on can a terrain be one of the objects made here; otherwise the
  // environment's own function answers.
  if (!On())
    return EnvTerrainHeights(t, w, d, heights);
  *w = *d = 0;
  heights->SetCount(0);
}
// The comma expression runs the assignment during static initialization, so the hook is in place
// without a test having to install it. The bool exists only to carry that side effect.
const bool s_noHeights = (g_envTerrainHeights = NoHeights, true);
}  // namespace

TrnTerrain* TerrainCreate(const MathRect&, uint32_t) {
  Call("TerrainCreate");
  return On() ? new TrnTerrain{} : nullptr;
}
TrnTerrain* TerrainCreateFromData(const MathRect&, uint32_t, uint32_t, const void*, const wchar_t*, CMsProgress*) {
  Call("TerrainCreateFromData");
  return On() ? new TrnTerrain{} : nullptr;
}
void TerrainDestroy(TrnTerrain* t) {
  Call("TerrainDestroy");
  delete t;
}
bool TrnBloat(const MathRect&, uint32_t bytes, const void* data, CMsProgress*, CArray<uint8_t>* out) {
  Call("TrnBloat");
  // While off, the && stops before Expand, so the result is false and the output array stays as
  // the caller passed it. The other Bloat doubles work the same way.
  return On() && Expand("trn:", bytes, data, out);
}

ZoneSet* ZonesCreate(const MathRect&, uint32_t) {
  Call("ZonesCreate");
  return On() ? new ZoneSet : nullptr;
}
ZoneSet* ZonesCreateFromData(const MathRect&, uint32_t, uint32_t, const void*, const wchar_t*) {
  Call("ZonesCreateFromData");
  return On() ? new ZoneSet : nullptr;
}
bool ZonesBloat(const MapConvertState*, uint32_t bytes, const void* data, CArray<uint8_t>* out) {
  Call("ZonesBloat");
  return On() && Expand("zon:", bytes, data, out);
}
void ZonesDestroy(ZoneSet* z) {
  Call("ZonesDestroy");
  delete z;
}
// The zone set must not be null, so this can't be called with what ZonesCreate returns while the
// doubles are off.
void ZonesSetTerrain(ZoneSet* z, TrnTerrain* t) {
  Call("ZonesSetTerrain");
  z->terrain = t;
}
void ZonesSetEnvironment(ZoneSet*, Environment*) { Call("ZonesSetEnvironment"); }

Props* PropsCreate(const MathRect&) {
  Call("PropsCreate");
  return On() ? new Props{} : nullptr;
}
Props* PropsCreateFromData(const MathRect&, uint32_t, const void*, const wchar_t*, bool) {
  Call("PropsCreateFromData");
  return On() ? new Props{} : nullptr;
}
bool PropsBloat(uint32_t bytes, const void* data, const wchar_t*, CMsProgress*, CArray<uint8_t>* out) {
  Call("PropsBloat");
  return On() && Expand("prp:", bytes, data, out);
}
void PropsDestroy(Props* p) {
  Call("PropsDestroy");
  delete p;
}

PathState* PathCreate(const uint32_t*, uint32_t, const PathStartPoint*) {
  Call("PathCreate");
  return On() ? new PathState{} : nullptr;
}
PathState* PathCreateFromBloat(const uint32_t*, uint32_t, const void*, CMsProgress*) {
  Call("PathCreateFromBloat");
  return On() ? new PathState{} : nullptr;
}
// The recorded text carries the check: the longer form appears only if the zone set exists and
// already holds the very terrain passed here. Attaching it afterwards leaves the short form in the
// list.
bool PathCreateFromStrip(uint32_t, const MathRect&, uint32_t, uint32_t bytes, const void* data, TrnTerrain* terrain,
                         Props*, ZoneSet* zones, const CollisionSet*, CMsProgress*, CArray<uint8_t>* out) {
  // The placements the path reads exist only once the zones have their
  // terrain.
  Call(zones && zones->terrain == terrain ? "PathCreateFromStrip(zones on terrain)" : "PathCreateFromStrip");
  return On() && Expand("pth:", bytes, data, out);
}
void PathDestroy(PathState* p) {
  Call("PathDestroy");
  delete p;
}

PeObject* PeCreate() {
  Call("PeCreate");
  return On() ? new PeObject{} : nullptr;
}
PeObject* PeCreateFromData(uint32_t, const void*) {
  Call("PeCreateFromData");
  // The setting is read now, so changing engineMesh later affects only objects made after the
  // change.
  return On() ? new PeObject{MapDoublesGet().engineMesh} : nullptr;
}
void PeDestroy(PeObject* p) {
  Call("PeDestroy");
  delete p;
}
// Not recorded, so mesh checks don't show up among the expected calls. A null object counts as
// having no mesh.
bool PeHasMesh(const PeObject* p) { return p && p->mesh; }
// The engine's answers: the walk's target, the goal after the start, and
// altitude 7 above the point's x.
void PeMoveDir(PeObject*, const PathPoint& s, const float move[2], bool stop, uint32_t, uint32_t* count,
               PathPoint* points) {
  // The stop flag changes only the recorded text, not the answer. From (2, 3) with a move of (4,
  // -1) the single point is (6, 2).
  Call(stop ? "PeMoveDir stop" : "PeMoveDir");
  points[0] = PathPoint{s.x + move[0], s.y + move[1], 0, 0};
  *count    = 1;
}
void PeFindPath(PeObject*, const PathPoint& s, const PathPoint& g, uint32_t max, uint32_t* count, PathPoint* points) {
  Call("PeFindPath");
  // The start is written whatever max is, so the caller's array needs room for at least one point.
  points[0] = PathPoint{s.x, s.y, 0, 0};
  *count    = 1;
  // The goal needs a second slot: max 1 yields the start alone, max 2 or more yields both points.
  if (max > 1)
    points[(*count)++] = PathPoint{g.x, g.y, 0, 0};
}
bool PeQueryAltitude(PeObject*, const PathPoint& p, float* altitude) {
  Call("PeQueryAltitude");
  *altitude = p.x - 7;
  // A negative x makes the query fail, which lets a test reach the failure path by its choice of
  // point. The altitude has been written by then in either case.
  return p.x >= 0;
}

Sight* SightCreate(const MathRect&, const MathRect&) {
  Call("SightCreate");
  return On() ? new Sight{} : nullptr;
}
Sight* SightCreateFromData(const MathRect&, const MathRect&, uint32_t, const void*) {
  Call("SightCreateFromData");
  return On() ? new Sight{} : nullptr;
}
bool SightBloat(const MapConvertState* state, uint32_t bytes, const void* data, CArray<uint8_t>* out) {
  // The state itself must exist, but its zones may be null, which records the short form.
  Call(state->zones && state->zones->terrain == state->terrain ? "SightBloat(zones on terrain)" : "SightBloat");
  return On() && Expand("sgt:", bytes, data, out);
}
void SightDestroy(Sight* s) {
  Call("SightDestroy");
  delete s;
}
