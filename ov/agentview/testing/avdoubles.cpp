/*
 * Answers the agent, map, model, composite, item and client calls of the agent view from plain
 * data, so that it can run without the real modules. A caller sets the globals of avdouble to
 * choose the answers, runs the code, then reads back the logs, counters and recorded messages.
 * Models are handle objects that copy the record behind NextModel when they are created, so that
 * record has to be prepared before the creating call. Reset restores the answers and empties the
 * logs, and so comes before any setup; live models, overlays and the quiet switch pass through it
 * unchanged.
 */
#include "ov/agentview/testing/avdoubles.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/agent/avcharops.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/char/charcli.h"
#include "ov/char/charsend.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/composite/composite.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/agentview/testing/avgadgetdoubles.h"

namespace avdouble {
std::unordered_map<uint32_t, Agent>       g_agents;
// The milliseconds of each AgentAdvanceTime call, in call order.
std::vector<uint32_t>                     g_advanced;
float                                     g_altitude  = 0;
// Up is negative z here, so this is flat ground.
float                                     g_normal[3] = {0, 0, -1};
// When false, MapQueryAltitude fails without writing its outputs and MapTerrainFollowLine adds no
// points; the other ground queries still answer.
bool                                      g_groundOk  = true;
// Counts the MapQueryAltitude calls, failed ones too, but not the simple or terrain queries.
uint32_t                                  g_groundQueries;
float                                     g_waterLevel;
uint32_t                                  g_envValue;
MathRect                                  g_rect = {-12288, -12288, 12288, 12288};
// When set, gives the heights for MapQueryTerrainAltitude and MapTerrainFollowLine; the other
// altitude queries stay at g_altitude.
float (*g_terrain)(float x, float y) = nullptr;
uint32_t g_surface = 0;
std::vector<Broadcast>                    g_broadcasts;
std::vector<std::pair<uint32_t, uint32_t>> g_sent191;
uint32_t                                  g_map = 1;
uint32_t                                  g_missionFlags = 0;
uint32_t                                  g_missionType  = 0;
std::map<uint32_t, ConstTabard>           g_tabards;
float                                     g_soundLevel = 0;
uint32_t                                  g_playerAgent;
int32_t                                   g_shadowPref;
// An entry here is what makes a class exist for CharCliGetClassRecordById; the appearance and
// profession maps only add to it.
std::map<uint32_t, uint32_t>              g_classFlags;
std::map<uint32_t, uint32_t>              g_classAppearances;
std::map<uint32_t, uint32_t>              g_itemTypes;
// The pair is indexed by the kind passed to CharCliGetAgentValue, 0 or 1.
std::map<uint32_t, std::array<uint32_t, 2>> g_agentWeapons;
// Raised by ItemCliGetData for an unknown item; ItemCliValidate may ask about one without being
// counted.
uint32_t                                    g_unknownItemQueries;
// Names for which ModelCreate returns null, matched exactly.
std::vector<std::wstring>                 g_missingModels;
std::map<uint32_t, uint32_t>              g_classProfessions;
// Overlays alive: both create calls raise it and MapOverlayDestroy lowers it, so a leak shows as a
// count that does not return.
int                                       g_overlays;
std::vector<std::string>                  g_overlayCalls;
}  // namespace avdouble

using namespace avdouble;

namespace {
// ModelCreate and Get have to pass the same key for the lookup to match.
constexpr uint32_t KEY = HandleKey("mdl ");
// The template of each new model. It is copied at construction, so later edits do not reach models
// that exist.
Model              s_next;
std::vector<std::string> s_log;
unsigned           s_live;
bool               s_preloaded = true;
// Silences Log only; lines pushed straight to s_log still appear.
bool               s_quiet;

// The object behind an HModel: its own copy of the template, and one drawable quad for each of the
// template's grModels. It owns the handles in gr and closes them when it is destroyed.
struct CModel : CHandleObject {
  Model                 m;
  std::vector<HGrModel> gr;
  CModel() : m(s_next) {
    ++s_live;
    // Unit quads facing up (z down), at the origin until placed.
    const float v[4][6] = {{-0.5f, -0.5f, 0, 0, 0, -1},
                           {0.5f, -0.5f, 0, 0, 0, -1},
                           {0.5f, 0.5f, 0, 0, 0, -1},
                           {-0.5f, 0.5f, 0, 0, 0, -1}};
    // Wound to agree with the normals: the first triangle has edges (1, 1, 0) and (1, 0, 0), whose
    // cross product is (0, 0, -1).
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    uint32_t       argb       = 0xFFFFFFFF;
    for (uint32_t i = 0; i < m.grModels; ++i) {
      HGrGeoset   geoset   = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL, v, 6, indices, 0);
      HGrMaterial material = GrBuildSpriteColored(&argb, 0, 0);
      gr.push_back(GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr));
      // The geoset and material handles are given up in each pass, which leaves the handles in gr
      // as the ones the destructor must close.
      HandleClose(geoset);
      HandleClose(material);
    }
  }
  ~CModel() override {
    for (HGrModel g : gr)
      HandleClose(g);
    --s_live;
    // Written when the object itself dies, not when one of several handles is released, so the log
    // shows when the last holder let go.
    s_log.push_back("free");
  }
};
CModel* Get(HModel model) { return HandleGet<CModel>(model, KEY); }
// The arguments travel as doubles, so a format may use %g and the like but not %u or %d. With %g
// six significant digits remain: the id 0x8985fc38, 2307259448, is logged as 2.30726e+09.
// Arguments the format does not use are ignored.
void    Log(const char* format, double a = 0, double b = 0, double c = 0) {
  if (s_quiet)
    return;
  char line[160];
  std::snprintf(line, sizeof(line), format, a, b, c);
  s_log.push_back(line);
}
}  // namespace

namespace avdouble {
Model&                    NextModel() { return s_next; }
// The pointer leads into the model object and is valid only while that object lives.
Model*                    Find(HModel model) { return model ? &Get(model)->m : nullptr; }
std::vector<std::string>& ModelLog() { return s_log; }
unsigned                  ModelsLive() { return s_live; }
bool&                     Preloaded() { return s_preloaded; }
bool&                     Quiet() { return s_quiet; }
// Sets up a benchmark: the device comes first, then the default answers, then quiet, so that Log
// does not format and store a line per call while timing. The caller closes the returned device.
HGrDevice                 BenchStart() {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  Reset();
  s_quiet = true;
  return device;
}
// Bakes the model's position into its quads, using the world transform as scratch space. Facing
// and scale are not applied.
void                      PlaceGrModels(HModel model) {
  CModel* c = Get(model);
  for (HGrModel g : c->gr) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, c->m.position);
    GrModelSetTransform(g, 0);
    GrModelCaptureTransforms(g);
    // Put back to identity so that whatever is drawn next is not shifted by this model's position.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
  }
}
// Runs its body once per process and leaves the archive open as the default one; later calls from
// Reset return at once.
void OpenArchive() {
  static HArchive s_archive;
  if (s_archive)
    return;
  const wchar_t* name = L"agentview_test.dat";
  // A file left by an earlier run is deleted first, so each process begins with a new archive.
  FileDeletePath(name, nullptr);
  s_archive = ArchiveFileOpen(name, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  FileSetDefaultArchive(s_archive);
}
// Restores the defaults between tests. Models and overlays still held are not destroyed, their
// counts stay as they are, and the rows in s_viewOps also remain.
void                      Reset() {
  OpenArchive();
  g_agents.clear();
  g_advanced.clear();
  g_altitude  = 0;
  g_normal[0] = g_normal[1] = 0;
  g_normal[2]               = -1;
  g_terrain                 = nullptr;
  g_surface                 = 0;
  g_groundOk                = true;
  g_groundQueries           = 0;
  g_waterLevel              = 0;
  g_envValue                = 0;
  g_rect                    = {-12288, -12288, 12288, 12288};
  g_broadcasts.clear();
  g_sent191.clear();
  g_map         = 1;
  g_missionFlags = 0;
  g_missionType  = 0;
  g_tabards.clear();
  g_soundLevel   = 0;
  g_playerAgent = 0;
  g_shadowPref  = 0;
  g_classFlags.clear();
  g_classAppearances.clear();
  g_itemTypes.clear();
  g_agentWeapons.clear();
  g_unknownItemQueries = 0;
  g_missingModels.clear();
  g_classProfessions.clear();
  g_overlayCalls.clear();
  // Discards what was set through NextModel, so a test prepares its model after Reset, not before.
  s_next = Model{};
  s_log.clear();
  s_preloaded = true;
  Order().clear();
  ActionOrderStale() = false;
  avgdouble::Reset();
}
// The list is a local static, built at the first call, so it is usable even from another file's
// static initialisation.
std::vector<std::string>& Order() {
  static std::vector<std::string> s;
  return s;
}
bool& ActionOrderStale() {
  static bool s;
  return s;
}

// Points the camera for drawing tests. It overwrites the view and projection transforms and leaves
// them set; the up vector is (0, 0, -1) because z grows downwards.
void LookAt(const GrPoint3& eye, const GrPoint3& target) {
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, GrPoint3{0, 0, -1});
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 48000.0f, 4.0f / 3.0f, GR_PERSPECTIVE_HORIZONTAL);
}
}  // namespace avdouble

// ---- agents ----
void AgentGetPosition(PathPoint* out, uint32_t agent) {
  // An unknown agent stands at infinity, so its distance from any finite point is infinite and
  // range tests leave it out.
  auto it = g_agents.find(agent);
  *out    = it == g_agents.end() ? PathPoint{INFINITY, INFINITY, 0, 0} : it->second.position;
}
void AgentGetDirection(AgentVec2* out, uint32_t agent) {
  // An unknown agent faces along x, which keeps the direction a unit vector.
  auto it = g_agents.find(agent);
  *out    = it == g_agents.end() ? AgentVec2{1, 0} : AgentVec2{it->second.fx, it->second.fy};
}
void AgentGetVelocity(float* x, float* y, uint32_t agent) {
  auto it = g_agents.find(agent);
  *x      = it == g_agents.end() ? 0 : it->second.vx;
  *y      = it == g_agents.end() ? 0 : it->second.vy;
}
bool    AgentIsValid(uint32_t agent) { return g_agents.count(agent) != 0; }
// Only records the step; agents do not move by their velocity, so a test changes their positions
// itself.
int32_t AgentAdvanceTime(uint32_t ms) {
  g_advanced.push_back(ms);
  return 0;
}
void AgentsClear(bool) { s_log.push_back("AgentsClear"); }

// ---- map ----
bool MapQueryAltitude(const PathPoint&, float, float* altitude, GrPoint3* normal) {
  // Counted before the failure test, so that refused queries are included.
  ++g_groundQueries;
  if (!g_groundOk)
    return false;
  *altitude = g_altitude;
  *normal   = {g_normal[0], g_normal[1], g_normal[2]};
  return true;
}
float MapQueryAltitudeSimple(const PathPoint&, float) { return g_altitude; }
float MapQueryTerrainAltitude(const GrPoint2& p, float) { return g_terrain ? g_terrain(p.x, p.y) : g_altitude; }
void  MapGetGroundNormal(const PathPoint&, float, GrPoint3* normal) { *normal = {g_normal[0], g_normal[1], g_normal[2]}; }
uint32_t MapGetSurfaceType(const PathPoint&) { return g_surface; }
void  MapTerrainFollowLine(const GrPoint2& start, const GrPoint2& end, CArray<GrPoint3>* points) {
  if (!g_groundOk)
    return;
  float    len = std::hypot(end.x - start.x, end.y - start.y);
  // Pieces are at most 48 units long: a line of 100 gives ceil(2.08) = 3 pieces and 4 points. The
  // minimum of 1 keeps the division below defined; a line of no length yields its point twice.
  uint32_t n   = std::max(1u, (uint32_t)std::ceil(len / 48.0f));
  for (uint32_t i = 0; i <= n; ++i) {
    float t = (float)i / (float)n, x = start.x + t * (end.x - start.x), y = start.y + t * (end.y - start.y);
    points->Add({x, y, g_terrain ? g_terrain(x, y) : g_altitude});
  }
}
// Reports no hit and leaves the output distance unwritten, so callers take their path for a clear
// line.
bool  MapIntersectTerrain(const GrPoint3&, const GrPoint3&, float*) { return false; }
void  MapGetRect(MathRect* out) { *out = g_rect; }
float MapGetWaterLevel() { return g_waterLevel; }
uint32_t MapEnvGetValue() { return g_envValue; }

// Carries just the number by which the log tells overlays apart.
struct HMapOverlayRec {
  int id;
};
// Reset does not rewind this, so the numbers keep rising over a whole run and are not reused.
static int s_overlayIds;
static void OverlayCall(const char* what, HMapOverlay o, double v = 0) {
  char line[96];
  // A null overlay is logged as number 0; real ones begin at 1.
  std::snprintf(line, sizeof(line), "%s %d %g", what, o ? o->id : 0, v);
  g_overlayCalls.push_back(line);
}
HMapOverlay MapOverlayCreate(float size, uint32_t layers, const HGrTexture*, const uint32_t* flags) {
  ++g_overlays;
  auto* o = new HMapOverlayRec{++s_overlayIds};
  char  line[96];
  // Reads the first flag word, so flags must point to at least one.
  std::snprintf(line, sizeof(line), "create %d %g %u %u", o->id, size, layers, flags[0]);
  g_overlayCalls.push_back(line);
  return o;
}
void MapOverlayDestroy(HMapOverlay o) {
  // Null is accepted and leaves neither a log line nor a change in the count.
  if (!o)
    return;
  // Logged before the delete because the line reads the overlay's id.
  OverlayCall("destroy", o);
  --g_overlays;
  delete o;
}
// Only x reaches the log; a move along y alone produces the same line again.
void MapOverlaySetPosition(HMapOverlay o, const PathPoint& p, const GrPoint2&) { OverlayCall("position", o, p.x); }
void MapOverlaySetParam(HMapOverlay o, uint32_t count, const MapOverlayParam*) { OverlayCall("param", o, count); }
void MapOverlaySetColor(HMapOverlay o, const uint8_t c[4]) {
  char line[64];
  // The bytes are packed with the first one lowest: {1, 2, 3, 4} is logged as 04030201.
  std::snprintf(line, sizeof(line), "tint %d %08X", o ? o->id : 0,
                (uint32_t)c[3] << 24 | (uint32_t)c[2] << 16 | (uint32_t)c[1] << 8 | c[0]);
  g_overlayCalls.push_back(line);
}
void MapOverlaySetAlpha(HMapOverlay o, uint8_t alpha) { OverlayCall("alpha", o, alpha); }
void MapOverlaySetScale(HMapOverlay o, float scale) { OverlayCall("scale", o, scale); }
void MapOverlayShow(HMapOverlay o) { OverlayCall("show", o); }
HMapOverlay MapOverlayCreateRect(const MathRect& rect, uint32_t layers, const HGrTexture*, const uint32_t* flags) {
  ++g_overlays;
  auto* o = new HMapOverlayRec{++s_overlayIds};
  char  line[128];
  std::snprintf(line, sizeof(line), "rect %d %g %g %g %g %u %u", o->id, rect.x0, rect.y0, rect.x1, rect.y1, layers,
                flags[0]);
  g_overlayCalls.push_back(line);
  return o;
}
void MapOverlaySetRect(HMapOverlay o, const MathRect& rect) {
  char line[128];
  std::snprintf(line, sizeof(line), "setrect %d %g %g %g %g", o ? o->id : 0, rect.x0, rect.y0, rect.x1, rect.y1);
  g_overlayCalls.push_back(line);
}
void MapOverlaySetRadius(HMapOverlay o, float size) { OverlayCall("radius", o, size); }
void MapOverlaySetLayerTexture(HMapOverlay o, uint32_t layer, HGrTexture) { OverlayCall("texture", o, layer); }
void MapOverlayHide(HMapOverlay o) { OverlayCall("hide", o); }

// ---- UI, clients, constants ----
void FrameBroadcastMessage(uint32_t id, void* data, void*) {
  // The message carries no length, so the size is chosen by id. An id not listed copies 4 bytes,
  // and the sender must have at least that many at data; a message with a larger body needs its
  // own case here for a test to see all of it.
  size_t size = 4;
  switch (id) {
    case AV_MSG_NAME_SHOW:
    case AV_MSG_NAME_UPDATE:
      size = sizeof(AvNameTagMsg);
      break;
    case AV_MSG_TARGET:
      size = 24;
      break;
    case AV_MSG_FOCUS_MARKER:
      size = 20;
      break;
    case AV_MSG_TEXT_FLOATER:
      size = sizeof(AvTextFloaterMsg);
      break;
    case AV_MSG_FLOATER:
    case AV_MSG_EFFECT_FLOATER:
      size = sizeof(AvFloaterMsg);
      break;
    case AV_MSG_CHAR_STATUS:
    case AV_MSG_CHAR_PROFESSIONS:
      size = 12;
      break;
    case AV_MSG_CHAR_LEVEL:
    case AV_MSG_DAMAGE_NUMBER:
    case AV_MSG_MARKER:
    case AV_MSG_SKILL_RELEASE:
    case AV_MSG_SKILL_INTERRUPT:
    case AV_MSG_INVISIBLE_HIT:
      size = 8;
      break;
    case AV_MSG_SKILL_START:
      size = 16;
      break;
  }
  // With no data the range is empty, so the message is recorded with an empty body and nothing is
  // read.
  if (!data)
    size = 0;
  // The bytes are copied because the sender's struct may be a local that is gone when the test
  // looks.
  Broadcast b{id, std::vector<uint8_t>((uint8_t*)data, (uint8_t*)data + size)};
  g_broadcasts.push_back(b);
}
int32_t  PrefGetEnum(uint32_t pref) { return pref == 4 ? g_shadowPref : 0; }
void     CharMsgSend191(uint32_t a, uint32_t b) { g_sent191.push_back({a, b}); }
uint32_t CharCliGetPlayerAgent(uint32_t) { return g_playerAgent; }
const CharCliClassRecord* CharCliGetClassRecordById(uint32_t classId) {
  // One record serves all classes: the returned pointer shows the new class after the next
  // successful call, so two classes cannot be held side by side.
  static CharCliClassRecord s_record;
  auto                      it = g_classFlags.find(classId);
  if (it == g_classFlags.end())
    return nullptr;
  // Cleared first, or a class without an appearance or profession entry would show those of the
  // class asked for before it.
  s_record              = {};
  s_record.flags        = it->second;
  s_record.defaultLevel = 20;
  s_record.modelFileId  = 9;
  auto a                = g_classAppearances.find(classId);
  if (a != g_classAppearances.end())
    s_record.appearance = a->second;
  auto p                = g_classProfessions.find(classId);
  if (p != g_classProfessions.end())
    s_record.professionValue = s_record.defaultProfession = p->second;
  return &s_record;
}
const wchar_t* CharCliGetPlayerCharName(uint32_t playerId) { return playerId ? L"Aria" : nullptr; }
// Answers with the agent id itself, so a test can tell from the value whose appearance was used.
uint32_t       CharCliGetAgentPackedAppearance(uint32_t agent) { return agent; }
uint32_t       CharCliGetAgentValue(uint32_t agent, uint32_t kind) {
  auto i = avdouble::g_agentWeapons.find(agent);
  // Kinds above 1 return 0 without touching the pair, which has two entries.
  return i != avdouble::g_agentWeapons.end() && kind < 2 ? i->second[kind] : 0;
}
bool           AvIsCinematic() { return false; }
// The items the doubles know (the real item client stops on any other).
namespace {
// Looks for a full record in avgdouble::g_items first, then for a bare type in g_itemTypes. The
// second path fills one shared static, so its result is overwritten by the next such lookup, while
// a full record is returned in place.
const ItemCliData* KnownItem(uint32_t item) {
  static ItemCliData s_item;
  auto               full = avgdouble::g_items.find(item);
  if (full != avgdouble::g_items.end())
    return &full->second;
  auto it = g_itemTypes.find(item);
  if (it == g_itemTypes.end())
    return nullptr;
  s_item      = {};
  s_item.type = (uint8_t)it->second;
  return &s_item;
}
}  // namespace
bool ItemCliValidate(uint32_t item) { return KnownItem(item) != nullptr; }
const ItemCliData* ItemCliGetData(uint32_t item) {
  const ItemCliData* d = KnownItem(item);
  if (!d)
    ++avdouble::g_unknownItemQueries;
  return d;
}
// The character client's table of the agent view's operations: the rows
// the character views fill, none without them.
namespace {
// Zeroed rows are null until something fills them: MannequinInit writes its three through
// AvCharViewOpsFill, and MannequinShutdown copies the null ones back from s_noViewOps.
AvCharViewOps       s_viewOps{};
const AvCharViewOps s_noViewOps{};
}  // namespace
const AvCharViewOps* AvGetCharViewOps() { return &s_viewOps; }
AvCharViewOps*       AvCharViewOpsFill() { return &s_viewOps; }
const AvCharViewOps* AvCharViewOpsAbsent() { return &s_noViewOps; }
void CompositeBuildFromAgent(HandleRec*, uint32_t agent) { Log("composite refresh %g", agent); }
uint32_t CompositeGetItemClassFlags(HandleRec*, uint32_t) { return 0; }
void CompositeSetSlotItem(HandleRec*, uint32_t slot, uint32_t item, uint32_t) {
  s_log.push_back("slot " + std::to_string(slot) + " " + std::to_string(item));
}
// A made-up item that differs per slot, so slot 3 answers 103 and a mixed-up slot shows in the
// log. It does not reflect what CompositeSetSlotItem was given.
uint32_t CompositeGetSlotItem(HandleRec*, uint32_t slot) { return slot + 100; }
void CompositeSetTabard(HandleRec*, const uint32_t* tabard, uint32_t color) {
  // Only the first word of the tabard is logged, 0 when there is none.
  s_log.push_back("tabard " + std::to_string(tabard ? tabard[0] : 0) + " " + std::to_string(color));
}
void CompositeSetTeamColor(HandleRec*, uint32_t color) { s_log.push_back("team colour " + std::to_string(color)); }
void CompositeRemoveEmblem(HandleRec*) { s_log.push_back("emblem removed"); }

// Composites: a model of the next model's record each ("composite"), the
// calls logged.
namespace {
// Keeps its own handle on the model, so the model lives at least as long as the composite does.
struct CCompositeDouble : CHandleObject {
  HModel model = nullptr;
  ~CCompositeDouble() override { HandleRelease(model); }
};
constexpr uint32_t COMPOSITE_KEY = HandleKey("cmp ");
HandleRec* MakeComposite(const GrPoint3& position, HModel* model, float* scale) {
  auto* c  = new CCompositeDouble;
  c->model = ModelCreate(L"composite", position, 0, nullptr);
  // The caller gets a second handle and must release it itself. MannequinBuild relies on this: its
  // Free releases composite and model separately, and the model dies after both.
  if (model)
    *model = HandleDuplicate(c->model);
  if (scale)
    *scale = 1.0f;
  return HandleCreate(c, "HComposite", COMPOSITE_KEY);
}
}  // namespace
HComposite CompositeCreateMonster(uint32_t agent, uint32_t classId, const GrPoint3& position, HModel* model,
                                  float* scale) {
  s_log.push_back("composite monster " + std::to_string(agent) + " " + std::to_string(classId));
  return MakeComposite(position, model, scale);
}
// Differs from the monster form only in the logged line; the appearance is logged and has no
// effect on the model.
HCompositePlayer CompositeCreatePlayer(uint32_t flags, uint32_t, uint32_t appearance, const GrPoint3& position,
                                       HModel* model, float* scale) {
  s_log.push_back("composite player " + std::to_string(flags) + " " + std::to_string(appearance));
  return MakeComposite(position, model, scale);
}
void CompositeSetControlledPlayer(HandleRec*) { s_log.push_back("composite controlled"); }
HModel CompositeGetModel(HandleRec* composite) {
  auto* c = HandleGet<CCompositeDouble>(composite, COMPOSITE_KEY);
  // Each call hands out a new handle that the caller has to release.
  return c && c->model ? HandleDuplicate(c->model) : nullptr;
}
uint32_t MissionCliGetPlayerId() { return 1; }
bool     MissionCliIsObserver() { return false; }
bool     MissionCliIsAltContentTerritory() { return false; }
uint32_t MissionCliGetMap() { return g_map; }
uint32_t MissionCliGetMissionId() { return 0; }
// The mission id is ignored. A mission exists once a test sets its flags or its type; with both 0
// the answer is null. The shared record is refreshed on each call.
const ConstMission* ConstMissionFind(uint32_t) {
  static ConstMission s_mission;
  s_mission.flags = g_missionFlags;
  s_mission.type  = g_missionType;
  return g_missionFlags || g_missionType ? &s_mission : nullptr;
}
bool  SndIsPlaying(HSound sound) { return SndGetTimeLeft(sound) > 0; }
// The level set by the test counts only while the sound has time left; a finished sound is silent
// whatever g_soundLevel says.
float SndGetLevel(HSound sound) { return SndIsPlaying(sound) ? g_soundLevel : 0.0f; }
const ConstTabard* GuildCliGetGuildTabard(uint32_t guild) {
  auto it = g_tabards.find(guild);
  // Points into g_tabards, so it dangles once that entry is erased or Reset runs.
  return it == g_tabards.end() ? nullptr : &it->second;
}
const ConstSkill*   ConstSkillFind(uint32_t skill) {
  static ConstSkill s_skill{};
  s_skill.name = 77;
  // Skill 42 is the only one that exists. Its name is text 77, which TextEncode turns into
  // "skill77", so a test can follow the name from skill to message.
  return skill == 42 ? &s_skill : nullptr;
}
const wchar_t* TextEncode(uint32_t textId) { return textId == 77 ? L"skill77" : L"?"; }
// Texts with their id and first number: "text <id> <number>".
const wchar_t* TextEncodeTo(CArray<wchar_t>* buffer, uint32_t textId) { return TextEncodeToF(buffer, textId, 0); }
const wchar_t* TextEncodeToF(CArray<wchar_t>* buffer, uint32_t textId, ...) {
  va_list args;
  va_start(args, textId);
  // The first variable argument is a parameter kind, and a kind of 0 means that no value follows,
  // so none is read. Otherwise the value must be fetched with the type that was passed: a string
  // pointer for the string kinds, an unsigned number for the rest. Only this first parameter is
  // rendered; TextEncodeTo for text 5 gives "text 5 0".
  unsigned     kind = va_arg(args, unsigned);
  std::wstring param;
  if (kind >= TEXT_PARAM_STR1 && kind < TEXT_PARAM_PLAYER1)
    param = va_arg(args, const wchar_t*);
  else
    param = std::to_wstring(kind ? va_arg(args, unsigned) : 0);
  va_end(args);
  std::wstring text = L"text " + std::to_wstring(textId) + L" " + param;
  // Emptied first, so the text replaces the buffer's content instead of being appended to it.
  buffer->SetCount(0);
  for (wchar_t c : text)
    buffer->Add(c);
  // The terminator is added as an element, so the buffer's count is one more than the text's
  // length. The returned pointer belongs to the buffer and lasts only until that changes.
  buffer->Add(0);
  return buffer->Ptr();
}

// ---- models ----
HModel ModelCreate(const wchar_t* name, const GrPoint3& position, uint32_t flags, const HGrTexture* blit) {
  std::string n;
  // Narrows each character for the log, which suits plain ASCII names; a null name gives an empty
  // one.
  for (const wchar_t* p = name; p && *p; ++p)
    n += (char)*p;
  // Logged before the check for missing models, so failed attempts are visible as well.
  s_log.push_back("create " + n + " " + std::to_string(flags) + (blit ? " blit" : " null"));
  for (const std::wstring& missing : g_missingModels)
    if (name && missing == name)
      return nullptr;
  HModel h = HandleCreate(new CModel, "HModel", KEY);
  // The constructor copied the template, so the position and file of this call are written over it
  // afterwards.
  Get(h)->m.position = position;
  Get(h)->m.file     = name ? name : L"";
  return h;
}
uint32_t ModelPreload(const wchar_t*) { return s_preloaded ? 1 : 0; }
void     ModelGetFiles(HModel model, uint32_t key, CArray<const wchar_t*>* files) {
  if (CModel* m = Get(model)) {
    auto it = m->m.sounds.find(key);
    if (it != m->m.sounds.end())
      for (const std::wstring& f : it->second)
        files->Add(f.c_str());
  }
}
float    ModelGetSkeletonScale(HModel model) { return (void)Get(model), 1.0f; }
void     ModelLink(HModel parent, uint32_t key, HModel child, uint32_t) {
  (void)Get(parent), (void)Get(child);
  // The link is logged and not stored, so it does not keep the child alive.
  Log("link %g", key);
}
void ModelUnlink(HModel parent, uint32_t key, HModel child) {
  (void)Get(parent), (void)Get(child);
  Log("unlink %g", key);
}
uint32_t ModelGetFlags(HModel model) { return Get(model)->m.flags; }
void     ModelGetBoundCylinder(HModel model, unsigned i, float* radius, float* top, float* bottom) {
  Model& m = Get(model)->m;
  *radius  = m.radius[i];
  *top     = m.top[i];
  *bottom  = m.bottom[i];
}
uint32_t ModelSetPosition(HModel model, const GrPoint3& position, const GrPoint3& forward, const GrPoint3& up) {
  Model& m   = Get(model)->m;
  m.position = position;
  m.forward  = forward;
  m.up       = up;
  // Counts only full placements. ModelSetPositionOnly neither counts nor logs, and
  // ModelSetPositionDir logs a "place" line without counting.
  ++m.placements;
  return 1;
}
void ModelSetPositionOnly(HModel model, const GrPoint3& position) { Get(model)->m.position = position; }
void ModelSetPositionDir(HModel model, const GrPoint3& position, const GrPoint3& forward) {
  Get(model)->m.position = position;
  Get(model)->m.forward  = forward;
  Log("place %g %g %g", position.x, position.y, position.z);
}
void ModelSetOpacity(HModel model, uint32_t opacity) {
  Get(model)->m.opacity = opacity;
  Log("opacity %g", opacity);
}
// The scale goes to the log alone; ModelGetScale keeps returning the value from the template.
void ModelSetScale(HModel model, float scale) { Log("scale %g", scale), (void)Get(model); }
float ModelGetScale(HModel model) { return Get(model)->m.scale; }
void  ModelGetSequences(HModel model, CArray<uint32_t>* ids) {
  for (uint32_t id : Get(model)->m.sequenceIds)
    ids->Add(id);
}
void ModelGetAttachKeys(HModel model, CArray<uint32_t>* keys) {
  for (uint32_t k : Get(model)->m.attachKeys)
    keys->Add(k);
}
void ModelGetFileName(HModel model, unsigned maxChars, wchar_t* out) {
  const std::wstring& f = Get(model)->m.file;
  unsigned            n = 0;
  // The bound n + 1 leaves room for the terminator: with maxChars 4, "abcdef" becomes "abc". With
  // maxChars 0 nothing is written.
  for (; maxChars && n + 1 < maxChars && n < f.size(); ++n)
    out[n] = f[n];
  if (maxChars)
    out[n] = 0;
}
void ModelAddId(HModel model, uint8_t id) { Get(model)->m.ids.push_back(id); }
void ModelRemoveId(HModel model, uint8_t id) {
  auto& ids = Get(model)->m.ids;
  // Removes the first match only, since ModelAddId keeps duplicates; an id added twice needs two
  // removals.
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) {
      ids.erase(ids.begin() + (long)i);
      break;
    }
}
uint32_t ModelGetAttachPoints(HModel model, uint32_t key, CArray<GrPoint3>* positions, CArray<GrPoint3>*) {
  auto& pts = Get(model)->m.points;
  auto  it  = pts.find(key);
  if (it == pts.end())
    return 0;
  // Appends to the caller's array without clearing it; the return value counts only the points
  // added here.
  for (const GrPoint3& p : it->second)
    positions->Add(p);
  return (uint32_t)it->second.size();
}
void ModelSetSequenceFallbacks(uint32_t count, const ModelSequenceFallback*) { Log("fallbacks %g", count); }
bool ModelQuerySequence(HModel model, uint32_t index, ModelSequenceData* out) {
  *out = {index, Get(model)->m.length, 0};
  // The index is not checked against the count: a model with any sequence accepts every index and
  // reports the same length.
  return Get(model)->m.sequences != 0;
}
void ModelGetActionSequences(HModel model, uint32_t action, uint32_t* count, uint32_t* first) {
  const Model& m = Get(model)->m;
  *count         = m.sequences;
  *first         = 0;
  // With no actions listed, each action owns all sequences from index 0. Once one is listed, the
  // others have none. The map's pair is the count, then the first index.
  if (!m.actions.empty()) {
    auto it = m.actions.find(action);
    *count  = it == m.actions.end() ? 0 : it->second.first;
    *first  = it == m.actions.end() ? 0 : it->second.second;
  }
}
uint32_t ModelGetSequenceInfo(HModel model, uint32_t index, CArray<ModelSequenceKey>* keys) {
  auto it = Get(model)->m.events.find(index);
  if (it == Get(model)->m.events.end())
    return 0;
  // Null keys are allowed for callers that want just the number of events.
  if (keys)
    for (auto& [key, time] : it->second)
      keys->Add(ModelSequenceKey{key, time});
  return (uint32_t)it->second.size();
}
void ModelPlaySequence(HModel model, uint32_t index, float offset, float blend, float in, float out, float ratio) {
  (void)Get(model);
  (void)offset;
  (void)blend, (void)in, (void)out;
  Log("overlay %g %g", index, ratio);
}
// Only index 1 has an end time, taken from the record's ending; the others give 0.
float    ModelGetSoundTime(HModel model, uint32_t index) { return index == 1 ? Get(model)->m.ending : 0; }
void     ModelPlaySequenceByIndex(HModel model, uint32_t index, uint32_t flags) {
  (void)Get(model);
  Log("play %g %g", index, flags);
}
void ModelPlayAction(HModel model, uint32_t id, float ratio, uint32_t flags) {
  (void)Get(model);
  Log("faceaction %g %g %g", id, ratio, flags);
}
uint32_t ModelRemoveAction(HModel model, uint32_t id) {
  (void)Get(model);
  Log("removeaction %g", id);
  return 1;
}
void ModelSetSequenceWeight(HModel model, uint32_t id, float weight) {
  (void)Get(model);
  Log("weight %g %g", id, weight);
}
void ModelPlaySequenceById(HModel model, uint32_t id, uint32_t flags) {
  (void)Get(model);
  Log("action %g %g", id, flags);
}
void     ModelSetRenderFlags(HModel model, uint32_t value) { Log("renderflags %g", value), (void)Get(model); }
void     ModelSetMaterialParam(HModel model, uint32_t index, const float v[4]) {
  (void)Get(model);
  Log("param %g %g %g", index, v[0], v[1]);
}
// The first key among the attach points, or 0 when the model has none.
uint32_t ModelGetSkeletonValue(HModel model) { return Get(model)->m.points.empty() ? 0 : Get(model)->m.points.begin()->first; }
// No time passes in the model: the seconds are only logged. The handles added are the model's own,
// not duplicates, so the list must not close them or outlive the model.
void     ModelAnimate(HModel model, float seconds, CArray<HGrModel>* list, uint32_t flags) {
  Log("animate %g %g", seconds, flags);
  for (HGrModel g : Get(model)->gr)
    list->Add(g);
}
