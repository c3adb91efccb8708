#pragma once
// Doubles of the agent view's neighbours for its tests: agents, the map's
// ground and overlays, the UI broadcasts, the character and mission
// clients, message 191 and the models, each recording what it is asked.
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/path.h"
#include "engine/model/model.h"
#include "ov/const/const.h"

namespace avdouble {

struct Agent {
  PathPoint position{};
  float     fx = 1, fy = 0;
  float     vx = 0, vy = 0;
};
// Hashed, as the agents' own table is indexed: the benchmark measures the
// views, not the lookups.
extern std::unordered_map<uint32_t, Agent> g_agents;
extern std::vector<uint32_t>     g_advanced;  // AgentAdvanceTime's milliseconds
// The ground: altitude and normal everywhere, and whether queries succeed.
extern float                    g_altitude;
extern float                    g_normal[3];
extern bool                     g_groundOk;
extern uint32_t                 g_groundQueries;
extern float                    g_waterLevel;
extern uint32_t                 g_envValue;  // MapEnvGetValue
extern MathRect                 g_rect;  // MapGetRect
// The terrain's height (z; up is -z) under a point, for
// MapTerrainFollowLine: points every 48 units along the line and its ends
// (null: flat at the altitude; fewer than two points while g_groundOk is
// false).
extern float (*g_terrain)(float x, float y);
// MapGetSurfaceType's answer.
extern uint32_t g_surface;
struct Broadcast {
  uint32_t             id;
  std::vector<uint8_t> data;
};
extern std::vector<Broadcast> g_broadcasts;
// Message 191's fields, in order.
extern std::vector<std::pair<uint32_t, uint32_t>> g_sent191;
extern uint32_t                                   g_map;  // MissionCliGetMap
extern uint32_t                                   g_missionFlags;  // the mission row's flags (none: no row)
extern uint32_t                                   g_missionType;   // the mission row's type (none: no row)
extern std::map<uint32_t, ConstTabard>            g_tabards;       // GuildCliGetGuildTabard by guild
// The sound layer beyond the recording double: a sound plays while it has
// time left (SndDouble::SetTimeLeft), at this output level.
extern float                                      g_soundLevel;
extern uint32_t                                   g_playerAgent;
extern int32_t                                    g_shadowPref;  // enum preference 4
// Character classes known to the character client: flags by class id
// (default level 20).
extern std::map<uint32_t, uint32_t>               g_classFlags;
// The appearance word of class records (0 when not listed).
extern std::map<uint32_t, uint32_t>               g_classAppearances;
// Items known to the item client: types by item id.
extern std::map<uint32_t, uint32_t>               g_itemTypes;
// Queries of items the item client does not know (the real one stops on
// them): a test's code under test should make none.
extern uint32_t                                   g_unknownItemQueries;
// The weapons of character agents (main hand, off hand).
extern std::map<uint32_t, std::array<uint32_t, 2>> g_agentWeapons;
// Model files that cannot be made (ModelCreate answers null).
extern std::vector<std::wstring>                  g_missingModels;
// The profession of character classes (none when not listed).
extern std::map<uint32_t, uint32_t>               g_classProfessions;
// Overlays: live count, and the calls as text.
extern int                      g_overlays;
extern std::vector<std::string> g_overlayCalls;

// Models: the bound cylinders, flags and action points of the next models
// made, and what was done to them.
struct Model {
  float                                       radius[3] = {10, 10, 10};
  float                                       top[3]    = {72, 72, 72};
  float                                       bottom[3] = {0, 0, 0};
  uint32_t                                    flags     = 0;
  std::map<uint32_t, std::vector<GrPoint3>>   points;
  uint32_t                                    opacity = 255;
  std::vector<uint8_t>                        ids;
  uint32_t                                    sequences = 1;  // of every action
  float                                       length    = 1.5f;
  float                                       ending    = 0;  // ModelGetSoundTime(1)
  uint32_t                                    grModels  = 1;
  GrPoint3                                    position{};
  GrPoint3                                    forward{}, up{};
  uint32_t                                    placements = 0;
  float                                       scale      = 1.0f;  // ModelGetScale
  std::vector<uint32_t>                       sequenceIds;     // ModelGetSequences
  std::vector<uint32_t>                       attachKeys;      // ModelGetAttachKeys
  std::wstring                                file;            // ModelGetFileName (the created name)
  // Sound files by sound id (ModelGetFiles).
  std::map<uint32_t, std::vector<std::wstring>> sounds;
  // Sequence event keys and times by sequence index.
  std::map<uint32_t, std::map<uint32_t, float>> events;
  // When set, the sequences (count, first) of these actions only.
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> actions;
};
Model&                    NextModel();
Model*                    Find(HModel model);
std::vector<std::string>& ModelLog();
unsigned                  ModelsLive();
bool&                     Preloaded();
// No model log (the benchmark).
bool&                     Quiet();
// The benchmarks' start: a windowed device of the recording back end (its
// view marks the seen chunks), the doubles reset and quiet.
HGrDevice                 BenchStart();
// Places the model's graphics models (its unit quads facing up) at its
// position; needs a graphics device.
void                      PlaceGrModels(HModel model);

void Reset();
// The calls of the agent view's modules not built yet, by name, in order
// (testing/avorder.cpp), and what the character views' action order test
// answers.
std::vector<std::string>& Order();
bool&                     ActionOrderStale();
// The graphics layer's view from the eye toward the target (up is -z, a
// field of view of 1 rad across, far 48,000): the frustum that the drawing
// pass marks the seen chunks with.
void LookAt(const GrPoint3& eye, const GrPoint3& target);
// An empty data archive in the working folder (once), for the textures
// the agent view loads.
void OpenArchive();
template <class T>
T Payload(const Broadcast& b) {
  T t{};
  if (b.data.size() >= sizeof(T))
    std::memcpy(&t, b.data.data(), sizeof(T));
  return t;
}
}  // namespace avdouble
