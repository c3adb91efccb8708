// Character views' colours, the rebuild of the appearance and carried
// bundles over the doubles (the model and composite calls as the doubles
// log them).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/sound/testing/snddouble.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avfootprint.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avtrigger.h"
#include "ov/agentview/testing/avtestview.h"
#include "ov/const/constdata.h"

using namespace avdouble;

namespace {

struct AvCharLookTest : AvFixture {
  // A monster or player view at (200, 0), drawn once when asked.
  AvCharView* Make(uint32_t agent, bool player, bool drawn) {
    g_classFlags[0x20000001] = 0;
    g_classFlags[0x30000004] = 0;
    g_agents[agent].position = {200, 0, 0, 0};
    if (player)
      AvCreatePlayerView(agent, 0x30000004, 2);
    else
      AvCreateMonsterView(agent, 0x20000001);
    AvCharView* v = AvCharViewFind(agent);
    EXPECT_TRUE(v && v->Model());
    if (drawn)
      Draw();
    return v;
  }
  static bool HasId(AvCharView* v, uint8_t id) {
    const Model* m = v->Model() ? Find(v->Model()) : nullptr;
    return m && std::find(m->ids.begin(), m->ids.end(), id) != m->ids.end();
  }
  static std::vector<std::string> Since(size_t first) {
    std::vector<std::string>& log = ModelLog();
    return std::vector<std::string>(log.begin() + (ptrdiff_t)std::min(first, log.size()), log.end());
  }
  static std::string Param(uint32_t argb) {
    char text[64];
    snprintf(text, sizeof text, "param 0 %g %g", (double)((float)(argb >> 16 & 0xFF) / 255),
             (double)((float)(argb >> 8 & 0xFF) / 255));
    return text;
  }
};

// A non-player's team colour is model id 10 with the colour (the constant
// colour table's) as material parameter 0: only once the view has been
// drawn, only while the mission has team colours and the character a
// colour; hiding the team colour leaves a set colour shown.
TEST_F(AvCharLookTest, MonsterTeamColours) {
  struct Case {
    uint32_t missionFlags, color;
    bool     hidden, drawn, id10;
  } cases[] = {
      {0x40000, 2, false, true, true},  {0x40000, 2, false, false, false}, {0x40000, 0, false, true, false},
      {0, 2, false, true, false},       {0x40000, 2, true, true, true},    {0x40000, 0, true, true, false},
  };
  uint32_t agent = 300;
  for (const Case& c : cases) {
    ++agent;
    g_missionFlags = c.missionFlags;
    AvMapInit();
    AvCharView* v = Make(agent, false, c.drawn);
    ASSERT_TRUE(v);
    size_t first = ModelLog().size();
    AvCharSetTeamColorShown(agent, !c.hidden);
    AvCharSetTeamColor(agent, c.color);
    EXPECT_EQ(HasId(v, 10), c.id10) << agent;
    EXPECT_EQ((v->ViewFlags() & AV_CHAR_VIEW_TEAM_COLOR) != 0, c.id10) << agent;
    const std::vector<std::string> log = Since(first);
    EXPECT_EQ(std::count(log.begin(), log.end(), Param(ConstColorGetArgb(2))) > 0, c.id10) << agent;
    AvRemoveCharView(agent);
  }
  // The colour goes again when the character loses it.
  g_missionFlags = 0x40000;
  AvMapInit();
  AvCharView* v = Make(320, false, true);
  AvCharSetTeamColor(320, 5);
  EXPECT_TRUE(HasId(v, 10));
  AvCharSetTeamColor(320, 0);
  EXPECT_FALSE(HasId(v, 10));
  EXPECT_FALSE(v->ViewFlags() & AV_CHAR_VIEW_TEAM_COLOR);
}

// A player's composite: the emblem cleared, then the guild's tabard with
// the team colour while team colours are on (none otherwise), or the team
// colour alone without a tabard; a hidden team colour without one paints
// nothing. Without a view the record keeps the guild and colour.
TEST_F(AvCharLookTest, PlayerTabardsAndTeamColours) {
  g_tabards[7] = ConstTabard{0x11, 0x22, 0x33, 1, 2, 3, 0};
  struct Case {
    uint32_t    missionFlags, guild, color;
    bool        hidden;
    const char* painted;
  } cases[] = {
      {0x40000, 7, 3, false, "tabard 17 3"}, {0, 7, 3, false, "tabard 17 0"}, {0x40000, 0, 3, false, "team colour 3"},
      {0x40000, 8, 3, false, "team colour 3"}, {0, 0, 3, false, ""},         {0x40000, 7, 0, true, ""},
  };
  uint32_t agent = 400;
  for (const Case& c : cases) {
    ++agent;
    g_missionFlags = c.missionFlags;
    AvMapInit();
    AvCharView* v = Make(agent, true, true);
    ASSERT_TRUE(v);
    AvCharSetTeamColorShown(agent, !c.hidden);
    AvCharSetTeamColor(agent, c.color);
    size_t first = ModelLog().size();
    AvCharSetGuild(agent, c.guild);
    if (!c.guild)
      v->Recolor();
    const std::vector<std::string> log = Since(first);
    ASSERT_FALSE(log.empty()) << agent;
    EXPECT_EQ(log[0], "emblem removed") << agent;
    EXPECT_EQ(log.size() > 1 ? log[1] : std::string(), c.painted) << agent;
    AvRemoveCharView(agent);
  }
  AvCharSetGuild(450, 9);
  AvCharSetTeamColor(450, 4);
  ASSERT_TRUE(AvCharDataFind(450));
  EXPECT_EQ(AvCharDataFind(450)->m_guild, 9u);
  EXPECT_EQ(AvCharDataFind(450)->m_teamColor, 4u);
}

// The rebuild makes a new composite with the nine item slots written back
// (the double's slots hold slot + 100), the colours and what the status
// shows on the new model: model id 3 and the kind-6 link of status 0x200.
TEST_F(AvCharLookTest, RebuildKeepsSlotsColoursAndStatus) {
  g_missionFlags = 0x40000;
  AvMapInit();
  AvCharIndexSetStatus(500, CHAR_STATUS_LOOK3 | 0x200, 2, false);
  AvCharView* v = Make(500, false, true);
  ASSERT_TRUE(v);
  EXPECT_TRUE(HasId(v, 3));
  EXPECT_EQ(v->LinkCount(6, false), 1u);
  AvCharSetTeamColor(500, 2);
  size_t first  = ModelLog().size();
  AvCharRebuildAppearance(500);
  const std::vector<std::string> log = Since(first);
  for (uint32_t slot = 0; slot < 9; ++slot)
    EXPECT_EQ(std::count(log.begin(), log.end(), "slot " + std::to_string(slot) + " " + std::to_string(slot + 100)),
              1)
        << slot;
  EXPECT_TRUE(HasId(v, 3));
  EXPECT_TRUE(HasId(v, 10));
  EXPECT_EQ(v->LinkCount(6, false), 1u);
}

// The UI copy of a model stands at the origin (0x8985fc38, flags 0): a
// player's is made from its class's appearance (not the agent's) with the
// nine item slots of its composite, a monster's of its class, a
// transformed character's of its monster model. A class without a record
// gives none (logged), and so does an agent without a view.
TEST_F(AvCharLookTest, UiModels) {
  char stand[64];
  snprintf(stand, sizeof stand, "action %g 0", (double)0x8985fc38u);
  struct Case {
    uint32_t    agent;
    bool        player;
    uint32_t    transformTo;
    std::string composite;
  } cases[] = {
      {700, true, 0, "composite player 0 77"},
      {701, false, 0, "composite monster 701 536870913"},
      {702, false, 0x20000009, "composite monster 702 536870921"},
      {703, true, 0x20000009, "composite monster 703 536870921"},
  };
  g_classAppearances[0x30000004] = 77;
  g_classFlags[0x20000009]       = 0;
  for (const Case& c : cases) {
    AvCharView* v = Make(c.agent, c.player, true);
    ASSERT_TRUE(v);
    if (c.transformTo)
      v->Transform(c.transformTo);
    size_t     first     = ModelLog().size();
    HModel     model     = nullptr;
    HandleRec* composite = nullptr;
    ASSERT_TRUE(AvCharCreateUiModel(c.agent, &model, &composite)) << c.agent;
    ASSERT_TRUE(model && composite);
    EXPECT_NE(model, v->Model());
    const std::vector<std::string> log = Since(first);
    EXPECT_EQ(std::count(log.begin(), log.end(), c.composite), 1) << c.agent;
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(stand)), 1) << c.agent;
    size_t slots = 0;
    for (uint32_t slot = 0; slot < 9; ++slot)
      slots += (size_t)std::count(log.begin(), log.end(),
                                  "slot " + std::to_string(slot) + " " + std::to_string(slot + 100));
    EXPECT_EQ(slots, c.player && !c.transformTo ? 9u : 0u) << c.agent;
    const Model* m = Find(model);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->position.x, 0.0f);
    EXPECT_EQ(m->position.y, 0.0f);
    EXPECT_EQ(m->position.z, 0.0f);
    HandleClose(model);
    HandleClose(composite);
  }
  // The class's record gone (the server's class data damaged): none.
  g_classFlags.erase(0x20000001);
  AvLogCapture log;
  HModel     model     = reinterpret_cast<HModel>(1);
  HandleRec* composite = reinterpret_cast<HandleRec*>(1);
  EXPECT_FALSE(AvCharCreateUiModel(701, &model, &composite));
  EXPECT_FALSE(model || composite);
  int lines = 0;
  for (auto& l : AvLogCapture::Lines())
    lines += l.find(L"no UI model") != std::wstring::npos;
  EXPECT_EQ(lines, 1);
  model     = reinterpret_cast<HModel>(1);
  composite = reinterpret_cast<HandleRec*>(1);
  EXPECT_FALSE(AvCharCreateUiModel(799, &model, &composite));
  EXPECT_FALSE(model || composite);
}

// A bundle is link kind 3 of the bundle table's model, one at a time and
// once (unique); an id past the table carries nothing, logged; the drop
// takes it away.
TEST_F(AvCharLookTest, Bundles) {
  AvCharView* v = Make(600, true, true);
  ASSERT_TRUE(v);
  AvCharAttachBundle(600, 2);
  AvCharAttachBundle(600, 2);
  EXPECT_EQ(v->LinkCount(3, false), 1u);
  EXPECT_TRUE(v->ViewFlags() & AV_CHAR_VIEW_BUNDLE);
  AvCharAttachBundle(600, 5);
  EXPECT_EQ(v->LinkCount(3, false), 1u);
  AvLogCapture log;
  AvCharAttachBundle(600, (uint32_t)std::size(kNpcBangs));
  EXPECT_EQ(v->LinkCount(3, false), 1u);
  int lines = 0;
  for (auto& l : AvLogCapture::Lines())
    lines += l.find(L"bundle table") != std::wstring::npos;
  EXPECT_EQ(lines, 1);
  AvCharDetachBundle(600);
  EXPECT_EQ(v->LinkCount(3, false), 0u);
  EXPECT_FALSE(v->ViewFlags() & AV_CHAR_VIEW_BUNDLE);
}

// Footsteps: trigger 10 at the sequence's foot events (event key 2 for foot
// 0, 6 for foot 1, over the time scale), on a game map for party members
// and elsewhere for the own character only. A step plays the footstep of
// the model (its footstep sounds: the module's ids from 0x46540000) and
// lays a footprint; a new sequence schedules its steps afresh.
TEST_F(AvCharLookTest, FootstepsAtTheFootEvents) {
  struct Case {
    const char* what;
    uint32_t    map, playerId;
    uint32_t    steps;
  } cases[] = {
      {"outpost, own", 0, 1, 2},
      {"outpost, another player", 0, 2, 0},
      {"game map, own (a party member)", 1, 1, 2},
      {"game map, a monster", 1, 0, 0},
  };
  std::map<uint32_t, std::vector<std::wstring>> footsteps;
  for (uint32_t id = 0x46540000; id < 0x46541000; ++id)
    footsteps[id] = {std::to_wstring(id)};
  uint32_t agent = 700;
  for (const Case& c : cases) {
    ++agent;
    g_map = c.map;
    AvMapInit();
    g_classFlags[0x20000001] = 0;
    g_classFlags[0x30000004] = 0;
    g_agents[agent].position = {200, 0, 0, 0};
    NextModel().sequenceIds  = {0x8985FC28u};  // the idle of the first style tried
    NextModel().events[0]    = {{2, 0.25f}, {6, 0.75f}};
    NextModel().sounds       = footsteps;
    if (c.playerId)
      AvCreatePlayerView(agent, 0x30000004, c.playerId);
    else
      AvCreateMonsterView(agent, 0x20000001);
    NextModel().events.clear();
    NextModel().sounds.clear();
    AvCharView* v = AvCharViewFind(agent);
    ASSERT_TRUE(v && v->Model()) << c.what;
    EXPECT_EQ(v->PendingTriggers(CT_FOOTSTEP), c.steps) << c.what;
    if (!c.steps) {
      AvRemoveCharView(agent);
      continue;
    }
    EXPECT_NEAR(v->TriggerDue(CT_FOOTSTEP) - AvTriggerClock(), 0.25, 1e-4) << c.what;
    SndDouble::Reset();
    uint32_t chunks = AvFootprintChunkCount();
    AvUpdate(0.3f);
    EXPECT_EQ(v->PendingTriggers(CT_FOOTSTEP), 1u) << c.what;
    int plays = 0;
    for (auto& call : SndDouble::Calls())
      plays += call.what == "play3d";
    EXPECT_EQ(plays, 1) << c.what;
    EXPECT_GE(AvFootprintChunkCount(), std::max(chunks, 1u)) << c.what;
    // A new sequence takes the steps again.
    v->ScheduleFootsteps();
    EXPECT_EQ(v->PendingTriggers(CT_FOOTSTEP), 2u) << c.what;
    AvRemoveCharView(agent);
  }
  // A surface past the footstep table's rows (60: row 15) steps silently,
  // logged at most once.
  g_map = 0;
  AvMapInit();
  g_surface                = 60;
  g_agents[790].position   = {200, 0, 0, 0};
  NextModel().sequenceIds  = {0x8985FC28u};
  NextModel().events[0]    = {{2, 0.25f}, {6, 0.75f}};
  NextModel().sounds       = footsteps;
  AvCreatePlayerView(790, 0x30000004, 1);
  NextModel().events.clear();
  NextModel().sounds.clear();
  SndDouble::Reset();
  AvLogCapture log;
  AvUpdate(0.3f);
  AvUpdate(0.5f);
  int plays = 0;
  for (auto& call : SndDouble::Calls())
    plays += call.what == "play3d";
  EXPECT_EQ(plays, 0);
  int lines = 0;
  for (auto& l : AvLogCapture::Lines())
    lines += l.find(L"no footsteps") != std::wstring::npos;
  EXPECT_LE(lines, 1);
}

// Wading: below the map's water level (z runs down) the water flag, more
// than 24 units below the deep flag too. The focus entering the water
// places the splash and the ripple of the map's water kind (1: 43043 and
// 42631, 2: 74047 and 74046, 3: the ripple 143790 alone, 0: none; a kind
// past 3 none, logged); the ripple follows the agent, still while it
// stands and moving when it walks, and ends when it leaves the water.
// Other characters get the flags only.
TEST_F(AvCharLookTest, WadingSplashesAndRipples) {
  auto created = [](uint32_t file, const std::vector<std::string>& log) -> long {
    if (!file)
      return 0;
    wchar_t name[3];
    FileIdToName(file, name);
    std::string line = "create ";
    for (const wchar_t* p = name; *p; ++p)
      line += (char)*p;
    return std::count(log.begin(), log.end(), line + " 2 null");
  };
  auto action = [](uint32_t id, const std::vector<std::string>& log) {
    char line[64];
    snprintf(line, sizeof line, "action %g 0", (double)id);
    return std::count(log.begin(), log.end(), std::string(line));
  };
  constexpr uint32_t STILL = 0xc45a93e0, MOVING = 0x58ef8db8;
  // The feet at z (the view stands a unit above the ground; a ground
  // query follows a move).
  auto wade = [](uint32_t agent, float z) {
    g_altitude = z + 1;
    g_agents[agent].position.x += 1;
  };
  struct Case {
    uint32_t kind, splash, ripple;
  } cases[] = {{1, 43043, 42631}, {2, 74047, 74046}, {3, 0, 143790}, {0, 0, 0}, {9, 0, 0}};
  uint32_t agent = 720;
  g_classFlags[0x30000004] = 0;
  for (const Case& c : cases) {
    ++agent;
    g_envValue               = c.kind;
    g_agents[agent].position = {200, 0, 0, 0};
    wade(agent, -5);  // 5 above the level
    NextModel()              = Model{};
    NextModel().sequenceIds  = {0x8985FC28u};
    AvCreatePlayerView(agent, 0x30000004, 1);
    AvSetFocusAgent(agent);
    AvCharView* v = AvCharViewFind(agent);
    ASSERT_TRUE(v && v->Model());
    AvUpdate(0.1f);
    EXPECT_FALSE(v->ViewFlags() & (AV_CHAR_VIEW_IN_WATER | AV_CHAR_VIEW_DEEP_WATER)) << c.kind;
    size_t       first = ModelLog().size();
    AvLogCapture log;
    wade(agent, 10);
    AvUpdate(0.1f);
    EXPECT_TRUE(v->ViewFlags() & AV_CHAR_VIEW_IN_WATER) << c.kind;
    EXPECT_FALSE(v->ViewFlags() & AV_CHAR_VIEW_DEEP_WATER) << c.kind;
    std::vector<std::string> made = Since(first);
    EXPECT_EQ(created(c.splash, made), c.splash ? 1 : 0) << c.kind;
    EXPECT_EQ(created(c.ripple, made), c.ripple ? 1 : 0) << c.kind;
    CGhost* ripple = AvGhostFindWaterEffect(agent);
    EXPECT_EQ(ripple != nullptr, c.ripple != 0) << c.kind;
    int lines = 0;
    for (auto& l : AvLogCapture::Lines())
      lines += l.find(L"water kind") != std::wstring::npos;
    EXPECT_EQ(lines, c.kind > 3 ? 1 : 0) << c.kind;
    if (ripple) {
      first = ModelLog().size();
      AvUpdate(0.1f);
      EXPECT_GE(action(STILL, Since(first)), 1) << c.kind;
      EXPECT_EQ(action(MOVING, Since(first)), 0) << c.kind;
      g_agents[agent].vx = 200;  // and a step: the view takes the velocity on a move
      g_agents[agent].position.x += 10;
      first = ModelLog().size();
      AvUpdate(0.1f);
      EXPECT_GE(action(MOVING, Since(first)), 1) << c.kind;
      g_agents[agent].vx = 0;
    }
    // Deeper: the deep flag, and no second splash.
    first                      = ModelLog().size();
    wade(agent, 30);
    AvUpdate(0.1f);
    EXPECT_TRUE(v->ViewFlags() & AV_CHAR_VIEW_DEEP_WATER) << c.kind;
    made = Since(first);
    EXPECT_EQ(created(c.splash, made) + created(c.ripple, made), 0) << c.kind;
    // Out of the water: the flags clear and the ripple ends.
    wade(agent, -1);
    AvUpdate(0.1f);
    EXPECT_FALSE(v->ViewFlags() & (AV_CHAR_VIEW_IN_WATER | AV_CHAR_VIEW_DEEP_WATER)) << c.kind;
    EXPECT_FALSE(AvGhostFindWaterEffect(agent)) << c.kind;
    AvRemoveCharView(agent);
    AvGhostShutdown();
  }
  // A ripple whose model is still loading comes at a later update.
  g_envValue             = 1;
  g_agents[740].position = {200, 0, 0, 0};
  wade(740, 10);
  NextModel().sequenceIds = {0x8985FC28u};
  AvCreatePlayerView(740, 0x30000004, 1);
  AvSetFocusAgent(740);
  Preloaded() = false;
  AvUpdate(0.1f);
  ASSERT_TRUE(AvCharViewFind(740));
  EXPECT_TRUE(AvCharViewFind(740)->ViewFlags() & AV_CHAR_VIEW_IN_WATER);
  EXPECT_FALSE(AvGhostFindWaterEffect(740));
  Preloaded() = true;
  AvUpdate(0.1f);
  EXPECT_TRUE(AvGhostFindWaterEffect(740));
  AvRemoveCharView(740);
  AvGhostShutdown();
  // Another character in the water: the flags, no ghosts.
  g_classFlags[0x20000001] = 0;
  g_agents[741].position   = {200, 0, 0, 0};
  AvCreateMonsterView(741, 0x20000001);
  wade(741, 30);
  AvCharView* other = AvCharViewFind(741);
  ASSERT_TRUE(other);
  AvUpdate(0.1f);
  EXPECT_TRUE(other->ViewFlags() & AV_CHAR_VIEW_IN_WATER) << other->Position().z;
  EXPECT_TRUE(other->ViewFlags() & AV_CHAR_VIEW_DEEP_WATER);
  EXPECT_EQ(AvGhostActiveCount(), 0u);
}

// The focus's step on surface 4 places the splash (model file 9167) as a
// ghost of one play. A splash model without a play (its file missing: the
// model layer's placeholder has no sequence) ends in the update of the step
// and is never drawn; one with a play stays for it.
TEST_F(AvCharLookTest, TheFocusSplashOfAnEmptyPlayIsNeverDrawn) {
  struct Case {
    uint32_t sequences;
    bool     stays;
  } cases[] = {{0, false}, {1, true}};
  uint32_t agent = 760;
  for (const Case& c : cases) {
    ++agent;
    g_map = 0;
    AvMapInit();
    g_surface = 4;
    g_classFlags[0x30000004] = 0;
    g_agents[agent].position = {200, 0, 0, 0};
    NextModel()              = Model{};
    NextModel().sequenceIds  = {0x8985FC28u};
    NextModel().events[0]    = {{2, 0.25f}, {6, 0.75f}};
    AvCreatePlayerView(agent, 0x30000004, 1);
    AvSetFocusAgent(agent);
    AvCharView* v = AvCharViewFind(agent);
    ASSERT_TRUE(v && v->Model());
    // The splash's model as the model layer gives it.
    NextModel()            = Model{};
    NextModel().sequences  = c.sequences;
    NextModel().length     = 0.5f;
    AvUpdate(0.1f);
    ASSERT_TRUE(v->ViewFlags() & AV_CHAR_VIEW_FOCUS);
    const size_t first = ModelLog().size();
    AvUpdate(0.2f);
    const std::vector<std::string> made = Since(first);
    EXPECT_EQ(std::count_if(made.begin(), made.end(), [](const std::string& l) { return l.rfind("create ", 0) == 0; }),
              1)
        << c.sequences;
    EXPECT_EQ(AvGhostActiveCount(), c.stays ? 1u : 0u) << c.sequences;
    // The frame draws the ghosts after the update.
    CArray<HGrModel> drawn;
    EXPECT_EQ(AvGhostUpdateAll(0.01f, &drawn), c.stays) << c.sequences;
    AvRemoveCharView(agent);
    AvGhostShutdown();
  }
  g_surface = 0;
}

// A voice plays at the character (a player's with flag 0x2000, without
// 0x40 and the view's 0x10000) and drives the mouth while it plays: the
// mouth action's weight follows its level, at most 1; a voice while the last
// still plays is dropped; when it ends the voice goes and the mouth stops.
TEST_F(AvCharLookTest, VoicesAndLipSync) {
  AvCharView* v = Make(800, true, true);
  ASSERT_TRUE(v);
  SndDouble::Reset();
  v->PlayVoice(L"v1", 0x10000 | 0x40 | 0x1);
  auto plays = [] {
    std::vector<uint32_t> flags;
    for (auto& c : SndDouble::Calls())
      if (c.what == "play3d")
        flags.push_back(c.flags);
    return flags;
  };
  ASSERT_EQ(plays(), (std::vector<uint32_t>{0x2001}));
  ASSERT_TRUE(v->VoiceSound());
  ASSERT_TRUE(v->LipSyncSound());
  auto lines = [](const char* prefix, size_t first) {
    std::vector<std::string> out;
    for (const std::string& l : Since(first))
      if (l.rfind(prefix, 0) == 0)
        out.push_back(l);
    return out;
  };
  SndDouble::SetTimeLeft(1, 2.0f);
  g_soundLevel = 1.7f;
  size_t first = ModelLog().size();
  AvUpdate(0.05f);
  std::vector<std::string> weights = lines("weight ", first);
  ASSERT_EQ(weights.size(), 1u);
  EXPECT_EQ(weights[0].substr(weights[0].rfind(' ')), " 1");
  g_soundLevel = 0.25f;
  first        = ModelLog().size();
  AvUpdate(0.05f);
  weights = lines("weight ", first);
  ASSERT_EQ(weights.size(), 1u);
  EXPECT_EQ(weights[0].substr(weights[0].rfind(' ')), " 0.25");
  v->PlayVoice(L"v2", 0);
  EXPECT_EQ(plays().size(), 1u);  // dropped
  SndDouble::End(1);
  first = ModelLog().size();
  AvUpdate(0.05f);
  EXPECT_FALSE(v->VoiceSound());
  EXPECT_FALSE(v->LipSyncSound());
  EXPECT_EQ(lines("removeaction ", first).size(), 1u);
  v->PlayVoice(L"v3", 0);
  EXPECT_EQ(plays(), (std::vector<uint32_t>{0x2001, 0x2000}));
  EXPECT_FALSE(v->LipSyncSound());
  AvRemoveCharView(800);
  EXPECT_EQ(SndDouble::Live(), 0u);
}

// A scripted action plays the action key's sequence as 59, looping as 60;
// its end returns to the idle only from 60.
TEST_F(AvCharLookTest, ScriptedActions) {
  NextModel().sequenceIds = {0x8985FC28u};  // the idle of the first style tried
  AvCharView* v           = Make(810, false, true);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->Animation(), 2u);
  v->PlayScriptedAction(0x1234, false, 0);
  EXPECT_EQ(v->Animation(), 59u);
  v->EndScriptedAction();
  EXPECT_EQ(v->Animation(), 59u);
  v->PlayScriptedAction(0x1234, true, 1);
  EXPECT_EQ(v->Animation(), 60u);
  AvCharEndScriptedAction(810);
  EXPECT_EQ(v->Animation(), 2u);
}

}  // namespace
