// Recording doubles of the facade's neighbours (mapfacadetest.h). Each
// group stands in for a whole absent object of the product (the terrain's,
// props', zones', path's and sight's frame work and queries; the later map
// modules' frame calls; the visibility grid; the models), so that the
// product's forms are never linked into the test.
#include "engine/map/mapfacadetest.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/map/map.h"
#include "engine/map/mapkinds.h"
#include "engine/map/mapvis.h"
#include "engine/map/props.h"
#include "engine/map/sight.h"
#include "engine/map/terrain.h"
#include "engine/map/zones.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"

namespace FacadeDoubles {

// The state is a function-local static, built on the first call and shared by the doubles in both
// double files and by the tests. One list of calls therefore holds the order across neighbours,
// which the order tests compare as a whole.
State& Get() {
  static State s;
  return s;
}
// Assigning a fresh State drops the recorded calls, the hooks and the counters together. The
// terrain preferences live outside State and outlast this, so the fixture sets them back through
// MapSetPref.
void Reset() { Get() = State{}; }
// Copies the recorded calls whose text starts with the prefix, in the order they were made. A
// short prefix gathers a whole family: "Path" gives both "PathMoveDir 50.5" and "PathFindPath
// 1000". No match gives an empty list, and the recorded list itself is unchanged.
std::vector<std::string> Calls(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& c : Get().calls)
    if (c.compare(0, prefix.size(), prefix) == 0)
      out.push_back(c);
  return out;
}

}  // namespace FacadeDoubles

namespace {
using FacadeDoubles::Get;

// Formats one line and appends it to the shared list. The tests compare these texts literally, so
// changing a format string in any double changes what they must expect. Text beyond 199 characters
// is cut off by vsnprintf, which still terminates it.
void Call(const char* format, ...) {
  char    text[200];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  Get().calls.push_back(text);
}
// Indexed by preference id, 0 to 2. The array keeps its values between tests in one process
// because FacadeDoubles::Reset does not touch it.
uint32_t s_terrainPrefs[3];
}  // namespace

// Terrain.
void TerrainUpdate(TrnTerrain*, const GrPoint3&, const GrPoint3&, uint32_t flag) { Call("TerrainUpdate %u", flag); }
// The pass number is part of the recorded text, which lets the tests tell the main pass (0) from
// the reflection pass (1).
void TerrainRender(TrnTerrain*, uint32_t pass, CArray<HGrModel>*) { Call("TerrainRender %u", pass); }
void TerrainFlush(TrnTerrain*) { Call("TerrainFlush"); }
void TerrainSetBudget(TrnTerrain*, uint32_t budget) { Call("TerrainSetBudget %u", budget); }
void TerrainEnableUpdate(TrnTerrain*, bool on) { Call("TerrainEnableUpdate %d", on); }
// %g prints the shortest form within six digits, so a scale of 10 is recorded as "10", not
// "10.000000".
void TerrainSetDetailScale(TrnTerrain*, float scale) { Call("TerrainSetDetailScale %g", scale); }
void TerrainSetViewScale(uint32_t scale) { Call("TerrainSetViewScale %u", scale); }
// Records nothing, so a call here does not show up in the lists the tests compare.
void TerrainApplyPrefs(TrnTerrain*) {}
void TerrainSetLighting(TrnTerrain*, const uint8_t*, float, const uint8_t*, float, const GrPoint3&) {
  Call("TerrainSetLighting");
}
// Records just whether a texture was given, 1 or 0, because a handle's address would differ from
// run to run.
void       TerrainSetOverlayTexture(TrnTerrain*, HGrTexture t) { Call("TerrainSetOverlayTexture %d", t != nullptr); }
void       TerrainSetDisplayMode(TrnTerrain*, uint32_t mode) { Call("TerrainSetDisplayMode %u", mode); }
// The null result looks the same as a refusal by the facade. The recorded sample position is what
// proves that the terrain was asked.
HGrTexture TerrainGetChunkLight(TrnTerrain*, uint32_t x, uint32_t y, int32_t*) {
  Call("TerrainGetChunkLight %u %u", x, y);
  return nullptr;
}
bool       TerrainConvertTexture(uint32_t, const void*, CArray<uint8_t>*) { return false; }
// The query is recorded before terrainFound is looked at, so one that finds no ground still counts
// as a call. On false both outputs keep the caller's values.
bool       TerrainQueryAltitude(TrnTerrain*, const TrnCircle& p, float* altitude, GrPoint3* normal) {
  Call("TerrainQueryAltitude %g %g", p.x, p.y);
  if (!Get().terrainFound)
    return false;
  *altitude = Get().terrainAltitude;
  // The normal is optional: the altitude tests also query with a null pointer here.
  if (normal)
    *normal = Get().terrainNormal;
  return true;
}
// The distance is both the limit on entry and the result on return. With a limit of 500, a
// terrainHit of 100 is reported and stored, while 500 or more is no hit and leaves the limit as it
// was. Zero or less means no ground in the way.
bool TerrainIntersectRay(TrnTerrain*, const GrPoint3&, const GrPoint3&, float* distance) {
  if (Get().terrainHit <= 0 || Get().terrainHit >= *distance)
    return false;
  *distance = Get().terrainHit;
  return true;
}
// The result is a fraction of the segment, not a distance. Unlike the ray query, this does not
// compare with the value already in t, so keeping the nearer of two hits is up to the caller.
bool TerrainIntersectSegment(TrnTerrain*, const GrPoint3&, const GrPoint3&, float* t) {
  if (Get().terrainSegmentHit <= 0)
    return false;
  *t = Get().terrainSegmentHit;
  return true;
}
bool     TrnQueryPointToSample(TrnTerrain*, const GrPoint2&, uint32_t*) { return false; }
// The end points come back with heights 1 and 2. A test can thus tell the terrain's answer from
// the flat line at height 0 that the facade gives without a map.
bool     TerrainFollowLine(TrnTerrain*, const GrPoint2& a, const GrPoint2& b, CArray<GrPoint3>* out) {
  Call("TerrainFollowLine %g %g %g %g", a.x, a.y, b.x, b.y);
  out->Add(GrPoint3{a.x, a.y, 1});
  out->Add(GrPoint3{b.x, b.y, 2});
  return true;
}
// Each element gets its own size with unequal sides, for example 1 by 2 for element 0.
void     TrnQueryElementSize(GrPoint2* out, uint32_t element) { *out = {element + 1.0f, element + 2.0f}; }
// An id of 3 or more reads as 0 instead of reaching past the array.
uint32_t TerrainGetPref(uint32_t pref) { return pref < 3 ? s_terrainPrefs[pref] : 0; }
void     TerrainSetPref(uint32_t pref, uint32_t value) {
  // The bounds are asserted before anything is stored. The facade has to refuse a bad value
  // itself, since one passed on to here would trip the assertion.
  ASSERTMSG(pref != 1 || value < MAP_PREF_REFLECTIONS_TERM, "s_prefs.reflections < MAP_PREF_REFLECTIONS_TERM");
  ASSERTMSG(pref != 2 || value < MAP_PREF_TEX_QUALITY_TERM, "s_prefs.texQuality < MAP_PREF_TEX_QUALITY_TERM");
  // Higher ids are dropped silently, matching the 0 that TerrainGetPref gives for them.
  if (pref < 3)
    s_terrainPrefs[pref] = value;
}

// Props and zones.
void PropsUpdate(Props*, const GrPoint3&, const GrPoint3&, float) { Call("PropsUpdate"); }
// The second number tells whether the caller passed a list for extra models: "PropsRender 0 1" is
// the main pass with one, "PropsRender 1 0" the reflection pass without.
void PropsRender(Props*, uint32_t pass, float, uint32_t, CArray<HGrModel>*, CArray<HGrModel>* extra) {
  Call("PropsRender %u %d", pass, extra != nullptr);
}
void     PropsSetStreaming(Props*, bool on) { Call("PropsSetStreaming %d", on); }
void     PropsSetDistanceScale(uint32_t scale) { Call("PropsSetDistanceScale %u", scale); }
void     PropsEnableOcclusionFade(Props*, bool on) { Call("PropsEnableOcclusionFade %d", on); }
// The prop queries from here on describe an empty set: no index, a count of 0, no model and no
// hits. They leave their outputs untouched, so a caller must go by the return value.
int32_t  PropsFindById(Props*, uint32_t) { return -1; }
uint32_t PropsGetCount(Props*) { return 0; }
HModel   PropsGetModel(Props*, uint32_t) { return nullptr; }
bool     PropsPickBounds(Props*, uint32_t, const GrPoint3&, const GrPoint3&, float*) { return false; }
bool     PropsPickModel(Props*, uint32_t, const GrPoint3&, const GrPoint3&, float*) { return false; }
bool     PropsIntersectSegment(Props*, const GrPoint3&, const GrPoint3&, float*, uint32_t*, uint32_t*) { return false; }
bool     PropsQueryAltitude(Props*, uint32_t, uint32_t, const GrPoint3&, float, float*) { return false; }
void     ZonesUpdate(ZoneSet*, const GrPoint3&, const GrPoint3&) { Call("ZonesUpdate"); }
void     ZonesRender(ZoneSet*, uint32_t pass, float, float, uint32_t, CArray<HGrModel>*) { Call("ZonesRender %u", pass); }
void     ZonesSetStreaming(ZoneSet*, bool on) { Call("ZonesSetStreaming %d", on); }

// Path and sight.
void PathMoveDir(PathState*, const PathPoint& start, const GrPoint2& dir, float length, uint32_t, uint32_t maxCount,
                 uint32_t* count, PathPoint* points) {
  // The length is the one argument recorded; start and direction go to the hook, which can check
  // or use them.
  Call("PathMoveDir %g", length);
  // Without a hook the move yields no points, which a caller sees as a count of 0.
  std::vector<PathPoint> p = Get().moveDir ? Get().moveDir(start, dir, length) : std::vector<PathPoint>{};
  *count                   = 0;
  // The count was zeroed first because it doubles as the write index. Points beyond maxCount are
  // dropped, which keeps the caller's array within its bounds.
  for (const PathPoint& q : p)
    if (*count < maxCount)
      points[(*count)++] = q;
}
void PathFindPath(PathState*, const PathPoint& start, const PathPoint& target, float limit, uint32_t maxCount,
                  uint32_t* count, PathPoint* points) {
  // The recorded limit is the one handed to the search, which can differ from the one the test
  // gave the facade.
  Call("PathFindPath %g", limit);
  // Without a hook the search finds nothing, which is how the tests produce the case of no path.
  std::vector<PathPoint> p = Get().findPath ? Get().findPath(start, target, limit) : std::vector<PathPoint>{};
  *count                   = 0;
  // Same rule as in PathMoveDir: at most maxCount points are written and the rest dropped.
  for (const PathPoint& q : p)
    if (*count < maxCount)
      points[(*count)++] = q;
}
bool PathIsWalkable(PathState*, const MathRect&, const PathPoint&) { return true; }
bool PathIsEmpty(PathState*) { return false; }
PathTrapezoid* PathLocatePoint(PathState*, const PathPoint& point, PathPoint* located) {
  Call("PathLocatePoint");
  // The block merely supplies a non-null address for the result. No trapezoid is ever built in it,
  // so the pointer may be tested or passed on but not read through.
  alignas(8) static char s_trapezoid[64];
  *located = point;
  return reinterpret_cast<PathTrapezoid*>(s_trapezoid);
}
float PathFindObstacle(PathState*, const MathRect&, const PathPoint&, const GrPoint2&, float, const MathRect&,
                       GrPoint2* centre, float* radius) {
  // An infinite distance and centre with radius 0 stand for no obstacle at all.
  Call("PathFindObstacle");
  *centre = GrPoint2{HUGE_VALF, HUGE_VALF};
  *radius = 0;
  return HUGE_VALF;
}
// Each call allocates a new block and hands it to the caller; nothing here keeps or frees it. The
// size is worked out in size_t, and the extra byte keeps the request above zero when a side is 0.
void PathGetTileMap(PathState*, uint32_t dims[2], uint8_t** bytes) {
  dims[0] = Get().tileDims[0];
  dims[1] = Get().tileDims[1];
  *bytes  = static_cast<uint8_t*>(MemAlloc((size_t)dims[0] * dims[1] + 1, 2, __FILE__, __LINE__));
}
uint32_t PathFindPortal(PathState*, uint32_t, uint32_t) { return 0; }
void     PathBlockPortal(PathState*, uint32_t) {}
void     PathUnblockPortal(PathState*, uint32_t) {}
bool     PathGetProp(PathState*, uint32_t, uint32_t* prop, uint32_t* layer) {
  *prop = *layer = 0;
  return false;
}
bool PathIsInSync(PathState*) { return true; }
HGrModel PathDebugCollectModel(PathState*, CArray<HGrModel>*) {
  Call("PathDebugCollectModel");
  return nullptr;
}
// The hit is a fraction of the segment. With sightHit at 0 the line is clear and the fraction is
// 1, its far end; 0.5 blocks it halfway. The call is not recorded.
bool SightTest(Sight*, const GrPoint3&, const GrPoint3&, uint32_t, float* fraction, float) {
  *fraction = Get().sightHit > 0 ? Get().sightHit : 1.0f;
  return Get().sightHit > 0;
}
void SightSetFlags(Sight*, uint32_t, uint32_t) {}

// The later map modules.
void EnvUpdate(Environment*, MapWater*, float, const GrPoint3&, const GrPoint3&) { Call("EnvUpdate"); }
// Reads the same field as MapWaterGetLevel, so the environment and the water cannot disagree about
// the level within a test.
float EnvGetWaterLevel(Environment*) { return Get().waterLevel; }
void  EnvGetLighting(Environment*, EnvLighting* out) { *out = EnvLighting{{1, 2, 3}, 0.25f, {4, 5, 6}, 0.75f, 0}; }
void  EnvGetLightDirection(Environment*, GrPoint3* out) { *out = {0, 0, 1}; }
float EnvGetDrawDistance(Environment*) { return 5000; }
float EnvGetPropFade(Environment*) { return 1; }
void  EnvRender(Environment*, const GrPoint3&, CArray<HGrModel>*) { Call("EnvRender"); }
void  EnvSelectLightZone(Environment*, uint32_t zone) { Call("EnvSelectLightZone %u", zone); }
// The top byte is 0, so the 0xFF in the clear colour expected from MapRender must be added by the
// facade.
uint32_t EnvGetHazeColor(Environment*) { return 0x00123456; }
bool     EnvGetReflectionFlag(Environment*) { return Get().reflectionFlag; }
uint32_t EnvGetWaterFlags(Environment*) { return Get().waterFlags; }
uint32_t EnvGetWaterKind(Environment*) { return Get().waterKind; }
void     EnvSetHazeScale(float scale) { Call("EnvSetHazeScale %g", scale); }
float    MapWaterGetLevel(MapWater*) { return Get().waterLevel; }
void     MapWaterAddToRenderList(MapWater*, CArray<HGrModel>*) { Call("MapWaterAddToRenderList"); }
// The count is kept as a number as well as in the text. A count of 0 is still a recorded call.
void     MapWaterRenderReflection(MapWater*, uint32_t count, const HGrModel*) {
  Call("MapWaterRenderReflection %u", count);
  Get().reflectionCount = count;
}
void ShoreUpdate(Shore*, float, float, const GrPoint3&) { Call("ShoreUpdate"); }
void ShoreSetLighting(Shore*, const GrPoint3&, const uint8_t*, float, const uint8_t*, float) {
  Call("ShoreSetLighting");
}
void     ShoreRender(Shore*, CArray<HGrModel>*) { Call("ShoreRender"); }
void     MapSoundUpdate(MapSound*, const GrPoint3&) { Call("MapSoundUpdate"); }
void     MapSoundSetEnabled(MapSound*, uint32_t layer, bool on) { Call("MapSoundSetEnabled %u %d", layer, on); }
void     MapOverlayMarkAllDirty(MapOverlayList*) { Call("MapOverlayMarkAllDirty"); }
void     MapOverlayRenderAll(MapOverlayList*, float, CArray<HGrModel>*) { Call("MapOverlayRenderAll"); }
void     OccludersAddDebugModels(Occluders*, CArray<HGrModel>*) { Call("OccludersAddDebugModels"); }
// Returns no points and leaves the list as it is, so a pass continues as if nothing hid the scene.
uint32_t OccludersGather(Occluders*, const GrPoint3&, CArray<GrPoint3>*) {
  Call("OccludersGather");
  return 0;
}

// Sound.
void SndStopAll(uint32_t ms) { Call("SndStopAll %u", ms); }
// Keeps the position, which the listener test compares as numbers instead of parsing text; the
// second vector is ignored.
void SndSetListener(const float position[3], const float[3]) {
  Call("SndSetListener");
  Get().listener = {position[0], position[1], position[2]};
}
void SndUpdate() { Call("SndUpdate"); }
// The fireworks' sound: no display starts in these tests.
HSound SndPlay(const wchar_t*, uint32_t) { return nullptr; }

// Models: the whole absent set, the counters and view recorded.
bool MdlBloatFile(uint32_t, uint32_t, const void*, void** state) {
  // Clears the caller's state before reporting failure, so no stale pointer is left to pass to
  // MdlBloatAbort.
  if (state)
    *state = nullptr;
  return false;
}
void MdlBloatAbort(void** state) {
  if (state)
    *state = nullptr;
}
// Keeps a running sum, so equal raises and lowers end at 0 again. A facade that raised twice for
// one setting would show 2.
void ModelPushRenderMode(int delta) {
  Get().renderMode += delta;
  Call("ModelPushRenderMode %d", delta);
}
// Summed in the same way as the render mode, but separately, so each can be checked for balance by
// itself.
void ModelPushMaxDetail(int delta) {
  Get().maxDetail += delta;
  Call("ModelPushMaxDetail %d", delta);
}
void ModelImpostorInitialize() {}
void ModelImpostorShutdown() {}
// Both outputs are written without a check, so neither may be null.
void ModelGetActionSequences(HModel, uint32_t, uint32_t* count, uint32_t* first) { *count = *first = 0; }
// The result is zeroed although the answer is false, so a caller that reads it anyway gets defined
// values.
bool ModelQuerySequence(HModel, uint32_t, ModelSequenceData* out) {
  *out = {};
  return false;
}
void  ModelPlaySequenceByIndex(HModel, uint32_t, uint32_t) {}
void  ModelSetView(const GrPoint3& eye, const GrPoint3&) { Call("ModelSetView %g %g %g", eye.x, eye.y, eye.z); }
// Zeroes the bounds and reports false, so no model has any extent here.
bool  GrBoundTestModel(GrBoundTest* test) {
  test->radius = test->lowest = test->bottom = test->top = 0;
  return false;
}
