/*
 * Answers the map, agent, character, cinematic, chat and key calls a game camera makes, so that
 * tests can script the answers and read back what was sent. Queries read one shared State, setters
 * write into it, and the altitude queries go through Height over a separate grid. Reset has to run
 * before the first height query, since it sizes and fills that grid. It also replaces the State,
 * so scripted values are set after it.
 */
#include "ov/ui/game/testing/gmcam_doubles.h"

#include <cmath>
#include <cstdarg>

#include "base/rtl/math.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/map/terrain/mapiter.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charrequest.h"
#include "ov/cinematic/cinecli.h"
#include "ov/comm/commcli.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"

namespace GmCamDoubles {
namespace {
State           s_state;
CTiled2d<float> s_grid;
float           s_world[4] = {0, 0, 0, 0};
constexpr uint32_t kCells = 64;
constexpr float    kCell  = 96;
}  // namespace

State& S() { return s_state; }

void Reset(const float* grid, const float world[4]) {
  s_state = State();
  s_grid.Init(Tiled2dDims{kCells, kCells});
  // The grid holds corner heights, so 64 cells take 65 values a side and both loops include
  // kCells. Corner (2, 1) comes from grid[1 * 65 + 2], that is grid[67].
  for (uint32_t j = 0; j <= kCells; ++j)
    for (uint32_t i = 0; i <= kCells; ++i)
      s_grid.At(i, j) = grid[j * (kCells + 1) + i];
  for (int k = 0; k < 4; ++k)
    s_world[k] = world[k];
}

void ResetWithAgent(const float* grid, const float world[4], uint32_t id, GrPoint3 position, GrPoint2 facing) {
  Reset(grid, world);
  Agent a;
  a.position         = position;
  a.facing           = facing;
  s_state.agents[id] = a;
}

float Height(float x, float y) {
  // Rows run down from the top edge, hence s_world[3] - y. In a world {0, 0, 6144, 6144} the point
  // (120, 6096) gives fx = 1.25 and fy = 0.5: cell (1, 0) with u = 0.25, v = 0.5.
  float  fx = (x - s_world[0]) / kCell, fy = (s_world[3] - y) / kCell;
  double fi = std::floor(fx), fj = std::floor(fy);
  // NaN fails both comparisons of the clamp below and would reach the int cast.
  if (std::isnan(fi) || std::isnan(fj))
    return 0;
  // Clamped as a double, because casting an out-of-range value to int is undefined. u and v stay
  // unclamped, so a point outside the world extends the plane of the edge cell.
  int    i = fi < 0 ? 0 : fi > kCells - 1 ? kCells - 1 : (int)fi;
  int    j = fj < 0 ? 0 : fj > kCells - 1 ? kCells - 1 : (int)fj;
  float  u = fx - (float)i, v = fy - (float)j;
  float  a = s_grid.At(i, j), b = s_grid.At(i + 1, j), c = s_grid.At(i, j + 1), d = s_grid.At(i + 1, j + 1);
  // On the diagonal u + v = 1 both formulas reduce to u * b + v * c, so the two triangles meet
  // without a step.
  if (u + v <= 1)
    return a + u * (b - a) + v * (c - a);
  return d + (1 - u) * (c - d) + (1 - v) * (b - d);
}

}  // namespace GmCamDoubles

using GmCamDoubles::S;

// ---- the map ----
void MapGetRect(MathRect* out) {
  const float* w = GmCamDoubles::s_world;
  *out           = {w[0], w[1], w[2], w[3]};
}
void MapTerrainFollowLine(const GrPoint2& start, const GrPoint2& end, CArray<GrPoint3>* points) {
  ++S().profileCalls;
  if (S().profileScripted) {
    for (const GrPoint3& p : S().profile)
      points->Add(p);
    return;
  }
  float    length = std::hypot(end.x - start.x, end.y - start.y);
  // At least one step, so a zero-length segment divides by 1 and yields its point twice. A length
  // of 20 gives n = 3, hence four points with both ends included.
  uint32_t n      = length > 8 ? (uint32_t)std::ceil(length / 8) : 1;
  for (uint32_t k = 0; k <= n; ++k) {
    float t = (float)k / (float)n;
    float x = start.x + t * (end.x - start.x), y = start.y + t * (end.y - start.y);
    points->Add(GrPoint3{x, y, GmCamDoubles::Height(x, y)});
  }
}
bool MapSightTest(const GrPoint3& from, const GrPoint3& to, uint32_t, float* distance, float) {
  if (S().sightFraction < 0 || (from.x == to.x && from.y == to.y && from.z == to.z))
    return false;
  *distance = S().sightFraction;
  return true;
}
float MapQueryAltitudeSimple(const PathPoint& p, float) { return GmCamDoubles::Height(p.x, p.y); }
float MapQueryTerrainAltitude(const GrPoint2& p, float) { return GmCamDoubles::Height(p.x, p.y); }
void  MapGetTerrainBounds(uint32_t rect[4]) {
  rect[0] = rect[1] = 0;
  rect[2] = rect[3] = 65;
}
CTiled2d<float>* MapGetTerrainRect(const uint32_t cellRect[4]) {
  // Only the limits are checked; the result is the whole grid, not a cut of it. The 65s from
  // MapGetTerrainBounds would be refused here.
  if (cellRect[2] > 64 || cellRect[3] > 64)
    return nullptr;
  return &GmCamDoubles::s_grid;
}
void MapSetTerrainBudget(uint32_t budget) { S().budget = budget; }

// ---- agents and their views ----
namespace {
GmCamDoubles::Agent* Find(uint32_t agent) {
  auto it = S().agents.find(agent);
  return it == S().agents.end() ? nullptr : &it->second;
}
}  // namespace
bool AvValidate(uint32_t agent) {
  GmCamDoubles::Agent* a = Find(agent);
  // An agent with valid cleared fails here, yet the getters below still answer for it.
  return a && a->valid;
}
bool AvGetPosition(float position[3], uint32_t agent) {
  GmCamDoubles::Agent* a = Find(agent);
  if (!a)
    return false;
  position[0] = a->position.x, position[1] = a->position.y, position[2] = a->position.z;
  return true;
}
GrPoint2 AvGetFacing(uint32_t agent) {
  GmCamDoubles::Agent* a = Find(agent);
  return a ? a->facing : GrPoint2{1, 0};
}
float AvGetHeight(uint32_t agent) {
  GmCamDoubles::Agent* a = Find(agent);
  return a ? a->height : 0;
}
uint32_t AvGetCharViewFlags(uint32_t agent) {
  GmCamDoubles::Agent* a = Find(agent);
  return a ? a->viewFlags : 0;
}
bool AvGetHealth(uint32_t agent, AvCharStat* out) {
  *out                   = {};
  GmCamDoubles::Agent* a = Find(agent);
  if (!a)
    return false;
  out->flags = a->healthFlags;
  return true;
}
void     AvSetMaxAlpha(uint32_t agent, uint8_t alpha) { S().maxAlpha[agent] = alpha; }
uint32_t AvGetFocusAgent() { return S().focus; }
void     AvEnumAgents(uint32_t mask, CArray<uint32_t>* out) {
  // Ids come out in ascending order, the map's own; one shared kind bit is enough to be listed.
  for (auto& [id, a] : S().agents)
    if (a.kind & mask)
      out->Add(id);
}
void AvRegionQuery(const MathRect& r, uint32_t mask, CArray<uint32_t>* out) {
  for (auto& [id, a] : S().agents)
    if ((a.kind & mask) && a.position.x >= r.x0 && a.position.x <= r.x1 && a.position.y >= r.y0 &&
        a.position.y <= r.y1)
      out->Add(id);
}
uint32_t AgentGetTeamToken(uint32_t agent) {
  GmCamDoubles::Agent* a = Find(agent);
  return a ? a->token : 0;
}

// ---- the character client ----
void CharCliGetControlledFacing(AgentVec2* dir) { *dir = {S().controlledFacing.x, S().controlledFacing.y}; }
void CharCliSetControlledFacing(AgentVec2 dir) {
  S().controlledFacing = {dir.x, dir.y};
  S().facingSets.push_back({dir.x, dir.y});
}
bool CharCliRecentlyTurned() { return S().recentlyTurned; }
void CharCliSetCameraInside(bool inside) { S().cameraInside.push_back(inside); }
bool CharCliGetMarker(uint32_t marker, CharCliMarkerInfo* out) {
  auto it = S().markers.find(marker);
  if (it == S().markers.end())
    return false;
  *out          = {};
  out->markerId = marker;
  out->position = {it->second.x, it->second.y, 0, 0};
  return true;
}

// ---- preferences, mission, cinematic, chat, keys, texts ----
uint32_t PrefGetFlag(uint32_t pref) {
  auto it = S().prefFlags.find(pref);
  return it == S().prefFlags.end() ? 0 : it->second;
}
uint32_t MissionCliGetMissionId() { return S().mission; }
void     CinematicCliUpdate(float, float position[3], float lookAt[3], float* fov, uint32_t* flags) {
  // Taken by value, because the erase below destroys the front element.
  GmCamDoubles::CineStep step = S().cine.empty() ? GmCamDoubles::CineStep{} : S().cine.front();
  if (S().cine.size() > 1)
    S().cine.erase(S().cine.begin());
  position[0] = step.eye.x, position[1] = step.eye.y, position[2] = step.eye.z;
  lookAt[0] = step.target.x, lookAt[1] = step.target.y, lookAt[2] = step.target.z;
  *fov   = step.fov;
  *flags = step.flags;
}
void CommCliPostCoded(uint32_t commType, const wchar_t* codedText) {
  if (commType == 10)
    S().chat.push_back(codedText);
}
void FrameRegisterKey(FrameId, uint32_t key, uint32_t flags) {
  if (flags == 4)
    S().keys.push_back(key);
}
// The literal text itself stands for its coded form.
const wchar_t* TextEncodeF(uint32_t textId, ...) {
  // One static buffer: each call overwrites the text that an earlier result points to.
  static std::wstring s_text;
  va_list             args;
  va_start(args, textId);
  // The first variable argument is read as the kind, so callers must pass one. Kinds other than
  // TEXT_PARAM_STR1 give an empty text.
  uint32_t kind = va_arg(args, uint32_t);
  s_text        = kind == TEXT_PARAM_STR1 ? va_arg(args, const wchar_t*) : L"";
  va_end(args);
  return s_text.c_str();
}
