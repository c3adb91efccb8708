// Character records and the character view object over the doubles:
// shown stats, clamped changes, rescaled maxima, the readers, the reset of
// a non-party character, opacity, the health bar's rule, name colours and
// the selection mask test. Expected values from testdata/gen_char_cases.py.
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharanim.h"
#include "engine/agent/avcharops.h"
#include "ov/const/const.h"
#include "ov/agentview/testing/avtestview.h"

#include <array>
#include <vector>

#include "base/rtl/exe/file.h"
#include <cmath>

using namespace avdouble;
using IAgentView::CCharData;
using IAgentView::CharStat;

namespace {

struct AvCharTest : AvFixture {};

// Local changes are clamped against the shown value (the lesser of the
// two): from 0.4 shown, -0.5 leaves the local value at 0.
TEST_F(AvCharTest, StatChangesAreClamped) {
  struct Case {
    float server, local, amount, localAfter, shownAfter;
  } cases[] = {
      {0.4f, 0.7f, -0.5f, 0.0f, 0.0f},
      {0.4f, 0.7f, 0.1f, 0.5f, 0.400000006f},
      {1.0f, 1.0f, -0.25f, 0.75f, 0.75f},
      {0.0f, 0.5f, -0.2f, 0.0f, 0.0f},
      {-0.1f, 1.0f, 0.05f, -0.0500000007f, 0.0f},
      {0.9f, 0.95f, 0.5f, 1.0f, 0.899999976f},
  };
  for (const Case& c : cases) {
    AvCharIndexSetStatValue(7, AV_CHAR_STAT_HEALTH, c.server, 0);
    AvCharIndexSetStatFraction(7, AV_CHAR_STAT_HEALTH, 1);
    AvCharDataGet(7)->m_stats[AV_CHAR_STAT_HEALTH].localValue = c.local;
    AvCharIndexStatChange(7, AV_CHAR_STAT_HEALTH, c.amount, 0);
    const CharStat& s = AvCharDataFind(7)->m_stats[AV_CHAR_STAT_HEALTH];
    EXPECT_FLOAT_EQ(s.localValue, c.localAfter) << c.server << " " << c.local << " " << c.amount;
    EXPECT_FLOAT_EQ(s.Shown(), c.shownAfter);
  }
  // Flags bit 0 leaves the data unchanged; damage with flags bit 1 too.
  AvCharDataGet(7)->m_stats[AV_CHAR_STAT_HEALTH] = CharStat{};
  AvCharIndexStatChange(7, AV_CHAR_STAT_HEALTH, -0.5f, 1);
  AvCharIndexHealthDamage(7, -0.5f, 2);
  EXPECT_EQ(AvCharDataFind(7)->m_stats[AV_CHAR_STAT_HEALTH].localValue, 1.0f);
  AvCharIndexHealthDamage(7, -0.5f, 0);
  EXPECT_EQ(AvCharDataFind(7)->m_stats[AV_CHAR_STAT_HEALTH].localValue, 0.5f);
}

// A new maximum keeps the points; from a fresh record's 0 it is taken as it
// is (no division by 0: the values stay finite); 0 resets the block.
TEST_F(AvCharTest, StatMaximumRescales) {
  struct Case {
    float    value, rate;
    uint32_t old, maximum;
    float    valueAfter, rateAfter;
  } cases[] = {
      {1.0f, 0.01f, 100, 200, 1.0f, 0.00499999989f},
      {0.5f, 0.02f, 100, 200, 0.75f, 0.00999999978f},
      {0.5f, 0.02f, 200, 100, 0.0f, 0.0399999991f},
      {0.25f, 0.0f, 400, 500, 0.400000006f, 0.0f},
      {1.0f, 0.5f, 0, 480, 1.0f, 0.5f},
      {0.7f, 0.0f, 0, 0, 1.0f, 0.0f},
      {1.0f, 0.0f, 480, 480, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    CharStat s;
    s.serverValue = s.localValue = c.value;
    s.serverRate = s.localRate = c.rate;
    s.maximum                  = c.old;
    s.Rescale(c.maximum);
    EXPECT_FLOAT_EQ(s.serverValue, c.valueAfter) << c.value << " " << c.old << " " << c.maximum;
    EXPECT_FLOAT_EQ(s.localValue, c.valueAfter);
    EXPECT_FLOAT_EQ(s.localRate, c.rateAfter);
    EXPECT_EQ(s.maximum, c.maximum);
  }
  // The view form on a fresh record: health and energy stay readable.
  g_map = 0;
  AvCharView v(9, 0, 1, 0);
  v.SetStatMaximum(AV_CHAR_STAT_HEALTH, 480);
  AvCharStat out;
  ASSERT_TRUE(AvGetHealth(9, &out));
  EXPECT_EQ(out.fraction, 1.0f);
  EXPECT_EQ(out.maximum, 480.0f);
  EXPECT_EQ(v.Visible().m_stats[AV_CHAR_STAT_HEALTH].maximum, 480u);
}

// Readers: a dead character reports fraction 0 and regeneration 0, its
// value as stored (not below 0); an index without a record fraction 1.
TEST_F(AvCharTest, Readers) {
  AvCharStat out;
  EXPECT_FALSE(AvGetHealth(12, &out));
  EXPECT_EQ(out.fraction, 1.0f);
  EXPECT_EQ(out.maximum, 0.0f);
  EXPECT_EQ(AvGetLevel(12), 255u);
  AvCharIndexSetStatValue(12, AV_CHAR_STAT_ENERGY, -0.25f, 0.1f);
  AvCharIndexSetStatRegeneration(12, AV_CHAR_STAT_ENERGY, 0.5f);
  AvCharIndexSetStatMaximum(12, AV_CHAR_STAT_ENERGY, 30);
  ASSERT_TRUE(AvGetEnergy(12, &out));
  EXPECT_EQ(out.fraction, 0.0f);
  EXPECT_EQ(out.regeneration, 0.5f);
  EXPECT_EQ(out.value, 0.0f);
  EXPECT_EQ(out.maximum, 30.0f);
  AvCharIndexSetStatValue(12, AV_CHAR_STAT_HEALTH, 0.6f, 0);
  AvCharIndexSetStatRegeneration(12, AV_CHAR_STAT_HEALTH, 0.5f);
  AvCharIndexSetStatus(12, CHAR_STATUS_DEAD, 2, false);
  ASSERT_TRUE(AvGetHealth(12, &out));
  EXPECT_EQ(out.fraction, 0.0f);
  EXPECT_EQ(out.regeneration, 0.0f);
  EXPECT_FLOAT_EQ(out.value, 0.6f);
  EXPECT_EQ(out.flags, CHAR_STATUS_DEAD);
  AvCharIndexSetLevel(12, 20);
  EXPECT_EQ(AvGetLevel(12), 20u);
  AvCharIndexSetProfessions(12, 3, 4);
  uint32_t p, s;
  EXPECT_TRUE(AvGetProfessions(12, &p, &s));
  EXPECT_EQ(p * 10 + s, 34u);
  // Stat indices past health are refused, logged.
  AvLogCapture log;
  AvCharIndexSetStatFraction(12, 2, 0.5f);
  EXPECT_TRUE(log.Has(L"stat 2"));
}

// Status broadcasts: form 1 reports all of 0x80008892 as changed, form 2
// only the reported bits that changed, nothing when none did.
TEST_F(AvCharTest, StatusBroadcasts) {
  struct Case {
    uint32_t status, form;
    bool     sent;
    uint32_t reported, changed;
  } cases[] = {
      {0x10, 1, true, 0x10, 0x80008892}, {0x10, 2, false, 0, 0},         {0x14, 2, false, 0, 0},
      {0x8014, 2, true, 0x8010, 0x8000}, {0x4, 2, true, 0, 0x8010}, {0x80000004, 1, true, 0x80000000, 0x80008892},
  };
  for (const Case& c : cases) {
    g_broadcasts.clear();
    AvCharIndexSetStatus(5, c.status, c.form, true);
    auto b = Broadcasts(AV_MSG_CHAR_STATUS);
    ASSERT_EQ(b.size(), c.sent ? 1u : 0u) << std::hex << c.status;
    if (c.sent) {
      auto w = Payload<std::array<uint32_t, 3>>(b[0]);
      EXPECT_EQ(w[0], 5u);
      EXPECT_EQ(w[1], c.reported);
      EXPECT_EQ(w[2], c.changed);
    }
  }
}

// A non-party character's record is reset when its view goes (the stance
// kept); a party member's survives.
TEST_F(AvCharTest, ResetOfNonPartyCharacters) {
  g_map = 1;  // a game map: only the own character is a member here
  for (bool own : {false, true}) {
    AvCharIndexSetLevel(20, 15);
    AvCharIndexSetStance(20, 3);
    AvCharIndexSetStatValue(20, AV_CHAR_STAT_HEALTH, 0.3f, 0);
    {
      AvCharView v(20, 0, 1, own ? 1 : 2);  // the mission's player id is 1
      EXPECT_EQ((v.ViewFlags() & AV_CHAR_VIEW_PARTY) != 0, own);
      EXPECT_EQ(v.Visible().m_level, 15);
    }
    const CCharData* d = AvCharDataFind(20);
    EXPECT_EQ(d->m_level, own ? 15 : 255) << own;
    EXPECT_FLOAT_EQ(d->m_stats[AV_CHAR_STAT_HEALTH].serverValue, own ? 0.3f : 1.0f);
    EXPECT_EQ(d->m_stance, 3);
  }
  // A class's default level when none was reported.
  g_classFlags[77] = 0;
  AvCharView v(21, 77, 1, 0);
  EXPECT_EQ(v.Visible().m_level, 20);
}

// Opacity 0.5 toward 1 at 2 per second reaches 1 after 0.25 s and stops.
TEST_F(AvCharTest, OpacityReachesItsTarget) {
  AvCharView v(30, 0, 1, 0);
  v.SetAlphaTarget(0.5f, 100);
  v.Update(0.1f);
  EXPECT_EQ(v.AlphaValue(), 0.5f);
  EXPECT_EQ(v.MaxAlpha(), 127);
  EXPECT_TRUE(v.Flags() & AV_VIEW_OWN_ALPHA);
  v.SetAlphaTarget(1, 2);
  // {seconds, opacity after}
  const float steps[][2] = {{0.125f, 0.75f}, {0.125f, 1.0f}, {0.5f, 1.0f}};
  for (const auto& s : steps) {
    v.Update(s[0]);
    EXPECT_FLOAT_EQ(v.AlphaValue(), s[1]);
  }
  EXPECT_EQ(v.MaxAlpha(), 255);
  EXPECT_FALSE(v.Flags() & AV_VIEW_OWN_ALPHA);
}

// The bar moves for changes of 0.005 or more, and always to 0.
TEST_F(AvCharTest, HealthBarRule) {
  struct Case {
    float shown, bar;
    bool  rebuild;
  } cases[] = {
      {0.5f, 0.5f, false}, {0.504f, 0.5f, false}, {0.506f, 0.5f, true}, {0.494f, 0.5f, true},
      {0.0f, 0.003f, true}, {0.0f, 0.0f, false}, {1.0f, 0.2f, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AvHealthBarNeedsRebuild(c.shown, c.bar), c.rebuild) << c.shown << " " << c.bar;
}

// Without the bar's art (a missing texture) views have no health bar,
// logged once; they are made all the same.
TEST_F(AvCharTest, MissingBarArtGivesNoBar) {
  AvShutdown();
  AvLogCapture log;
  AvInit();
  AvCharView a(40, 0, 1, 0), b(41, 0, 1, 0);
  EXPECT_FALSE(a.HasHealthBar());
  EXPECT_FALSE(b.HasHealthBar());
  int lines = 0;
  for (auto& l : AvLogCapture::Lines())
    lines += l.find(L"health bar") != std::wstring::npos;
  EXPECT_EQ(lines, 1);
  ASSERT_TRUE(AvCharGetShared());
  EXPECT_EQ(AvCharGetShared()->Agent(), 0u);
}

// A view made for an agent (the agent API's creation calls) has the
// composite's model, the
// idle playing (animation 2 found in style d through style u's fallbacks,
// testdata/gen_anim_choice_cases.py) and, once drawn, a shadow; removal
// takes it away.
TEST_F(AvCharTest, CreatedFromTheAgents) {
  // A class without a record or model file: a view without a model.
  g_agents[59].position = {90, 0, 0, 0};
  AvCharCreateView(59, 0x20000009, 0);
  auto* bare = AvCharViewFind(59);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->Model());
  AvRemoveCharView(59);
  g_classFlags[0x20000001] = 0;  // the double's records have model file 9
  g_agents[60].position   = {100, 0, 0, 0};
  NextModel().sequenceIds = {0x8985FC28u};
  AvCreateMonsterView(60, 0x20000001);
  auto* v = AvCharViewFind(60);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Animation(), 2u);
  EXPECT_EQ(v->SequenceIndex(), 0);
  bool composite = false, played = false;
  for (const std::string& l : ModelLog()) {
    composite |= l == "composite monster 60 536870913";
    played |= l == "play 0 0";
  }
  EXPECT_TRUE(composite);
  EXPECT_TRUE(played);
  EXPECT_EQ(Broadcasts(AV_MSG_CHAR_CREATED).size(), 2u);  // both views
  EXPECT_FALSE(v->Shadow());
  Draw();
  EXPECT_TRUE(v->Shadow());
  // A player: its composite from the appearance, the own one controlled.
  g_agents[61].position = {120, 0, 0, 0};
  AvCreatePlayerView(61, 0x30000004, 1);
  auto* p = AvCharViewFind(61);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->ViewFlags() & AV_CHAR_VIEW_OWN);
  bool player = false, controlled = false;
  for (const std::string& l : ModelLog()) {
    player |= l == "composite player 2 61";
    controlled |= l == "composite controlled";
  }
  EXPECT_TRUE(player);
  EXPECT_TRUE(controlled);
  AvRemoveCharView(60);
  AvRemoveCharView(61);
  EXPECT_FALSE(ManagerFindAgent(60));
  EXPECT_FALSE(ManagerFindAgent(61));
}

// The health bar is drawn on a game map for a living character other than
// the own one, 100 to 3,000 units away, while hovered, targeted, the hidden
// automatic target or hurt; the marker only while targeted.
// The bar's and the marker's art (archive files 95099 and 104587): small
// uncompressed 32-bit TGAs of one colour, gone again with the fixture.
struct BarArt {
  BarArt() {
    for (uint32_t id : {95099u, 104587u}) {
      std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28};
      tga.resize(tga.size() + 64, 0xFF);
      HFile f = FileOpenIdStream(nullptr, id, 0, FILE_OPEN_WRITE, nullptr);
      EXPECT_TRUE(f && FileWriteAll(f, tga.data(), (uint32_t)tga.size()));
      if (f)
        FileClose(f);
    }
    AvShutdown();
    AvInit();
  }
  ~BarArt() {
    for (uint32_t id : {95099u, 104587u})
      FileDelete(nullptr, id);
  }
};

TEST_F(AvCharTest, HealthBarAndMarkerDrawn) {
  BarArt art;
  g_classFlags[0x20000001] = 0;
  g_classFlags[0x30000004] = 0;
  struct Case {
    const char* what;
    float       x;
    uint32_t    flags;
    float       health;
    bool        dead, own, gameMap, bar, marker;
  } cases[] = {
      {"full health", 500, 0, 1, false, false, true, false, false},
      {"hovered", 500, AV_VIEW_HOVER, 1, false, false, true, true, false},
      {"hidden target", 500, AV_VIEW_HIDDEN_AUTO_TARGET, 1, false, false, true, true, false},
      {"hurt", 500, 0, 0.5f, false, false, true, true, false},
      {"targeted", 500, AV_VIEW_TARGET, 1, false, false, true, true, true},
      {"dead", 500, AV_VIEW_TARGET, 0.5f, true, false, true, false, false},
      {"own", 500, AV_VIEW_TARGET, 0.5f, false, true, true, false, false},
      {"outpost", 500, AV_VIEW_TARGET, 0.5f, false, false, false, false, false},
      {"too near", 60, AV_VIEW_HOVER, 0.5f, false, false, true, false, false},
      {"near enough", 150, AV_VIEW_HOVER, 0.5f, false, false, true, true, false},
      {"too far", 3400, AV_VIEW_HOVER, 0.5f, false, false, true, false, false},
  };
  uint32_t agent = 200;
  for (const Case& c : cases) {
    ++agent;
    g_map = c.gameMap ? 1 : 0;
    AvMapInit();
    g_agents[agent].position = {c.x, 0, 0, 0};
    if (c.dead)
      AvCharIndexSetStatus(agent, CHAR_STATUS_DEAD, 2, false);
    if (c.own)
      AvCreatePlayerView(agent, 0x30000004, 1);
    else
      AvCreateMonsterView(agent, 0x20000001);
    AvCharView* v = AvCharViewFind(agent);
    ASSERT_TRUE(v && v->Model()) << c.what;
    v->SetStatFraction(AV_CHAR_STAT_HEALTH, c.health);
    v->SetFlag(c.flags, true);
    AvSetCamera({0, 0, -50}, {100, 0, -50});  // 78 units from x = 60
    AvUpdate(0.01f);
    Draw({0, 0, -50});
    EXPECT_EQ(v->HealthBarDrawn(), c.bar) << c.what;
    EXPECT_EQ(v->MarkerDrawn(), c.marker) << c.what;
    AvRemoveCharView(agent);
  }
}

// The bar's and the marker's vertices in the world, worked out by hand: a
// head at (100, 200, -50) seen along +x has the bar's x along -y (along +x
// seen along +y), 16 units above the head (z runs down), 2.25 times as
// large highlighted; the marker 29 units above the head, 2.5 higher at
// phase pi / 2, its square of 12 units.
TEST_F(AvCharTest, HealthBarAndMarkerVertices) {
  AvBarQuad quads[4];
  AvHealthBarQuads(1, false, quads);
  struct Case {
    float dx, dy;
    bool  highlighted;
    int   vertex;
    float x, y, z;
  } cases[] = {
      {1, 0, false, 0, 100, 213.5f, -67.5f},
      {1, 0, false, 3, 100, 213.071429f, -64.5f},
      {1, 0, false, 13, 100, 186.5f, -67.5f},
      {1, 0, true, 0, 100, 230.375f, -69.375f},
      {0, 1, false, 0, 86.5f, 200, -67.5f},
  };
  for (const Case& c : cases) {
    AvBarVertex v[16];
    AvHealthBarQuads(1, c.highlighted, quads);
    AvHealthBarVertices(quads, {100, 200, -50}, c.dx, c.dy, c.highlighted, v);
    EXPECT_NEAR(v[c.vertex].x, c.x, 1e-4) << c.vertex;
    EXPECT_NEAR(v[c.vertex].y, c.y, 1e-4) << c.vertex;
    EXPECT_NEAR(v[c.vertex].z, c.z, 1e-4) << c.vertex;
    // Each quad's corners take its texture rectangle's corners.
    const AvBarQuad& q = quads[c.vertex / 4];
    int              k = c.vertex % 4;
    EXPECT_EQ(v[c.vertex].u0, q.u0[k & 1]);
    EXPECT_EQ(v[c.vertex].v1, q.v1[k >> 1]);
  }
  AvBarVertex m[4];
  AvMarkerVertices({0, 0, -50}, 1, 0, 1.57079633f, m);
  EXPECT_NEAR(m[0].y, 6, 1e-4);
  EXPECT_NEAR(m[0].z, -87.5f, 1e-4);
  EXPECT_NEAR(m[3].y, -6, 1e-4);
  EXPECT_NEAR(m[3].z, -75.5f, 1e-4);
  EXPECT_EQ(m[0].v0, 0.0f);  // the texture's top row up
  EXPECT_EQ(m[3].v0, 1.0f);
  // The phase: 8 x seconds, modulo 2 pi, once per drawn frame (not per
  // update).
  float before = AvCharMarkerPhase();
  AvUpdate(0.1f);
  EXPECT_EQ(AvCharMarkerPhase(), before);
  CArray<HGrModel> models;
  AvRenderCollect(0.1f, {0, 0, -100}, &models);
  EXPECT_NEAR(AvCharMarkerPhase(), std::fmod(before + 0.8f, 6.28318531f), 1e-5);
  AvRenderCollect(1.0f, {0, 0, -100}, &models);
  EXPECT_NEAR(AvCharMarkerPhase(), std::fmod(before + 8.8f, 6.28318531f), 1e-4);
  for (HGrModel m : models)
    HandleClose(m);
}

// The focus view (the agent the camera follows) is marked as such at its
// update, and a pick that leaves the focus out (mask 0x2000000, as the game
// view's clicks) does not take it; another agent's view is not marked.
TEST_F(AvCharTest, FocusViewIsMarkedAndLeftOutOfPicks) {
  g_classFlags[0x20000001] = 0;
  g_agents[45].position = {100, 0, 0, 0};
  g_agents[46].position = {100, 40, 0, 0};
  AvCreateMonsterView(45, 0x20000001);
  AvCreateMonsterView(46, 0x20000001);
  AvCharView* v = AvCharViewFind(45);
  AvCharView* w = AvCharViewFind(46);
  ASSERT_TRUE(v && w);
  AvSetFocusAgent(45);
  AvUpdate(0.01f);
  EXPECT_TRUE(v->ViewFlags() & AV_CHAR_VIEW_FOCUS);
  EXPECT_FALSE(w->ViewFlags() & AV_CHAR_VIEW_FOCUS);
  float weight;
  EXPECT_FALSE(v->MatchKind(0x60026DB, &weight));
  EXPECT_TRUE(w->MatchKind(0x60026DB, &weight));
  AvSetFocusAgent(46);
  AvUpdate(0.01f);
  EXPECT_FALSE(v->ViewFlags() & AV_CHAR_VIEW_FOCUS);
  EXPECT_TRUE(w->ViewFlags() & AV_CHAR_VIEW_FOCUS);
}

// A view of the character kind that is not a character view (the agent
// view's own test views, or any other maker of kind 219) is not taken for
// one: the character queries answer as for an agent without a view.
TEST_F(AvCharTest, ViewsOfTheCharacterKindAreCheckedBeforeUse) {
  Add(40, 50, 0, AV_KIND_CHAR);
  EXPECT_TRUE(ManagerFindKind(40, AV_KIND_CHAR));
  EXPECT_FALSE(AvCharViewFind(40));
  EXPECT_EQ(AvGetPlayerId(40), 0u);
  EXPECT_EQ(AvGetCharViewFlags(40), 0u);
  g_agents[41].position = {60, 0, 0, 0};
  AvCharCreateView(41, 0x20000009, 0);
  EXPECT_TRUE(AvCharViewFind(41));
  EXPECT_FALSE(AvCharViewFind(0));
  EXPECT_FALSE(AvCharViewFind(42));
}

// The agent view's queries read the character views: the player id given at
// creation, the allegiance (an ally at creation, then the server's
// allegiance effect once played), the class flags; 7 and 0 without a view.
TEST_F(AvCharTest, QueriesReadTheViews) {
  g_agents[62].position = {130, 0, 0, 0};
  g_agents[63].position = {140, 0, 0, 0};
  g_classFlags[0x20000001] = 0x10000;
  AvCreatePlayerView(62, 0x30000005, 5);
  AvCreateMonsterView(63, 0x20000001);
  EXPECT_EQ(AvGetPlayerId(62), 5u);
  EXPECT_EQ(AvGetPlayerId(63), 0u);
  EXPECT_EQ(AvGetAllegiance(62), 1u);
  EXPECT_EQ(AvGetAllegiance(63), 1u);
  AvCharQueueAllegiance(63, 6);
  EXPECT_EQ(AvGetAllegiance(63), 1u);  // shown when played
  AvUpdate(0.001f);
  EXPECT_EQ(AvGetAllegiance(63), 6u);
  EXPECT_EQ(AvGetNameColor(63), 0xFFA0FF00u);  // allegiance 6
  AvCharQueueAllegiance(63, 3);
  AvUpdate(0.001f);
  EXPECT_EQ(AvGetAllegiance(63), 3u);
  EXPECT_EQ(AvGetNameColor(63), 0xFFFF0000u);  // an enemy
  AvCharSetTeamColor(63, 4);
  EXPECT_EQ(AvGetTeamColorIndex(63), 4u);
  AvCharQueueAllegiance(63, 9);  // outside 1..6: refused
  AvUpdate(0.001f);
  EXPECT_EQ(AvGetAllegiance(63), 3u);
  EXPECT_TRUE(AvCharRowsGet().classFlag(63, 0x10000));
  EXPECT_FALSE(AvCharRowsGet().classFlag(63, 0x10));
  AvRemoveCharView(62);
  AvRemoveCharView(63);
  EXPECT_EQ(AvGetAllegiance(63), 7u);
  EXPECT_EQ(AvGetNameColor(63), 0xFFFFFFFFu);
  EXPECT_EQ(AvGetTeamColorIndex(63), 7u);
  EXPECT_EQ(AvGetPlayerId(62), 0u);
  EXPECT_FALSE(AvCharRowsGet().classFlag(63, 0x10000));
}

// The idle's end (trigger 3, after the sequence's 1.5 s) starts a new
// variant; the fidget (trigger 9, within 15 s for a monster) plays 6, whose
// end returns to the idle. Keys of style d from
// testdata/gen_anim_choice_cases.py.
TEST_F(AvCharTest, IdleEndsAndFidgets) {
  g_classFlags[0x20000002] = 0;
  g_agents[70].position    = {100, 0, 0, 0};
  NextModel().sequenceIds  = {0x8985E66Au, 0x8985FC28u};  // fidget 6 (index 0), idle 2 (index 1)
  AvCharCreateView(70, 0x20000002, 0);
  auto* v = AvCharViewFind(70);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Animation(), 2u);
  auto plays = [] {
    int n = 0;
    for (const std::string& l : ModelLog())
      n += l == "play 1 0";
    return n;
  };
  EXPECT_EQ(plays(), 1);
  AvUpdate(1.6f);
  EXPECT_EQ(plays(), 2);  // a new variant of the idle
  EXPECT_EQ(v->Animation(), 2u);
  bool fidgeted = false, back = false;
  for (int i = 0; i < 200 && !back; ++i) {
    AvUpdate(0.1f);
    fidgeted |= v->Animation() == 6;
    back = fidgeted && v->Animation() == 2;
  }
  EXPECT_TRUE(fidgeted);
  EXPECT_TRUE(back);
  AvRemoveCharView(70);
  EXPECT_EQ(AvTriggerCount(), 0u);  // its triggers went with it
}

// Weapons set the style: an idle character replays its idle in the new
// style; a walking one keeps walking. Off-hand type 24 gives style 1 with a
// type-2 main hand. Keys from testdata/gen_anim_choice_cases.py. The
// character client's operations table reaches the view (equipment by view
// slot) and the record (the level).
TEST_F(AvCharTest, WeaponChangesIdleAndWalking) {
  g_classFlags[0x20000003] = 0;
  g_itemTypes              = {{501, 2}, {502, 24}, {503, 22}};
  g_agents[80].position    = {100, 0, 0, 0};
  NextModel().sequenceIds  = {0x8985FC38u, 0x8985FC39u, 0xC2416C88u};  // idle u, idle w, walk u
  AvCharCreateView(80, 0x20000003, 0);
  auto* v = AvCharViewFind(80);
  ASSERT_TRUE(v);
  // {slot, item (0 unequips), style, animation, sequence index}
  struct Step {
    uint32_t slot, item, style, animation;
    int32_t  index;
  } idle[] = {{0, 501, 2, 2, 1}, {1, 502, 1, 2, 0}, {1, 0, 2, 2, 1}, {0, 0, 0, 2, 0}};
  for (const Step& s : idle) {
    if (s.item)
      v->Equip(s.slot, s.item);
    else
      v->Unequip(s.slot);
    EXPECT_EQ(v->Style(), s.style) << s.slot << " " << s.item;
    EXPECT_EQ(v->Animation(), s.animation);
    EXPECT_EQ(v->SequenceIndex(), s.index) << s.slot << " " << s.item;
  }
  EXPECT_EQ(v->WeaponSound(), 0u);
  AvGetCharViewOps()->SetLevel(80, 17);
  EXPECT_EQ(AvGetLevel(80), 17u);
  AvGetCharViewOps()->Equip(81, 0, 501);  // no view: nothing
  EXPECT_FALSE(ManagerFindAgent(81));
  g_agents[80].vx         = 100;  // walking ahead
  g_agents[80].position.x = 101;
  v->Update(0.01f);
  EXPECT_EQ(v->Animation(), 17u);
  EXPECT_EQ(v->SequenceIndex(), 2);
  size_t before = ModelLog().size();
  v->Equip(0, 503);
  EXPECT_EQ(v->Style(), 7u);
  EXPECT_EQ(v->Animation(), 17u);
  for (size_t i = before; i < ModelLog().size(); ++i)
    EXPECT_NE(ModelLog()[i].rfind("play", 0), 0u) << ModelLog()[i];  // the walk goes on
  AvLogCapture log;
  v->Equip(0, 999);
  EXPECT_TRUE(log.Has(L"(AgentId=80) equipped unreported item #999"));
  EXPECT_EQ(avdouble::g_unknownItemQueries, 0u);  // the item client is not asked about it
  EXPECT_EQ(v->Style(), 7u);
  AvRemoveCharView(80);
}

// The world pack's animation set in play (tools/worldgen/models/anim.py's
// sequences and lookups): a two-handed character idles and walks in its
// own style's sequences; stepping back to the side plays the back step the
// set leaves that key to (its fallback row); a style the set lacks (4, of
// a type-5 weapon) idles in the first style of its list that the set has.
TEST_F(AvCharTest, WorldPackStylesAndFallbacksInPlay) {
#include "animset.inc"
  auto expected = [&](uint32_t style, uint32_t animation) -> int32_t {
    for (const auto& row : kAnimSetLookups)
      if ((uint32_t)row[0] == style && (uint32_t)row[1] == animation)
        return (int32_t)row[3];
    return -2;
  };
  std::vector<uint32_t> ids;
  for (const auto& q : kAnimSetSequences)
    ids.push_back(q[0]);
  g_classFlags[0x20000003] = 0;
  g_itemTypes              = {{601, 2}, {602, 5}};
  g_agents[82].position    = {100, 0, 0, 0};
  NextModel().sequenceIds  = ids;
  AvCharCreateView(82, 0x20000003, 0);
  auto* v = AvCharViewFind(82);
  ASSERT_TRUE(v);
  v->Equip(0, 601);
  ASSERT_EQ(v->Style(), 2u);
  EXPECT_EQ(v->Animation(), 2u);
  EXPECT_EQ(v->SequenceIndex(), expected(2, 2));
  EXPECT_NE(expected(2, 2), expected(0, 2));  // its own, not the unarmed one
  g_agents[82].vx         = 100;  // walking ahead
  g_agents[82].position.x = 101;
  v->Update(0.01f);
  EXPECT_EQ(v->Animation(), 17u);
  EXPECT_EQ(v->SequenceIndex(), expected(2, 17));
  EXPECT_NE(expected(2, 17), expected(0, 17));
  // Backward and to the side at a run: a back diagonal (19 or 20), whose
  // key the set leaves to the back step.
  g_agents[82].vx         = -200;
  g_agents[82].vy         = 200;
  g_agents[82].position.x = 90;
  for (int i = 0; i < 4; ++i) {
    g_agents[82].position.y += 5;
    v->Update(0.01f);
  }
  ASSERT_TRUE(v->Animation() == 19u || v->Animation() == 20u) << v->Animation();
  EXPECT_EQ(v->SequenceIndex(), expected(2, 18));
  EXPECT_EQ(expected(2, v->Animation()), expected(2, 18));
  // Standing again with a weapon of style 4, which the set has not.
  g_agents[82].vx = g_agents[82].vy = 0;
  g_agents[82].position.y += 5;
  v->Update(0.01f);
  v->Update(0.01f);
  v->Equip(0, 602);
  ASSERT_EQ(v->Style(), 4u);
  EXPECT_EQ(v->Animation(), 2u);
  EXPECT_EQ(v->SequenceIndex(), expected(4, 2));
  EXPECT_GE(expected(4, 2), 0);
  AvRemoveCharView(82);
}

// The health bar's quads: edges of 1/63 (half the value when it is below
// 1/31.5), the fill's rows 2 and 3, the frame's row 1 when highlighted.
TEST(AvCharBar, Quads) {
  struct Case {
    float value;
    bool  highlighted;
    int   quad;
    float q[10];
  } cases[] = {
      {1.0f, false, 0, -13.5f, -13.0714283f, 0.0078125f, 0.0234375f, 0.515625f, 0.734375f, 0.0078125f, 0.0234375f, 0.015625f, 0.234375f},
      {1.0f, false, 1, -13.0714283f, 13.0714283f, 0.0234375f, 0.9765625f, 0.515625f, 0.734375f, 0.0234375f, 0.9765625f, 0.015625f, 0.234375f},
      {1.0f, false, 2, 13.0714283f, 13.5f, 0.9765625f, 0.9921875f, 0.515625f, 0.734375f, 0.9765625f, 0.9921875f, 0.015625f, 0.234375f},
      {1.0f, false, 3, 13.5f, 13.5f, 0.9921875f, 0.9921875f, 0.765625f, 0.984375f, 0.9921875f, 0.9921875f, 0.015625f, 0.234375f},
      {0.5f, true, 0, -13.5f, -13.0714283f, 0.0078125f, 0.0234375f, 0.515625f, 0.734375f, 0.0078125f, 0.0234375f, 0.265625f, 0.484375f},
      {0.5f, true, 1, -13.0714283f, -0.428570747f, 0.0234375f, 0.484375f, 0.515625f, 0.734375f, 0.0234375f, 0.484375f, 0.265625f, 0.484375f},
      {0.5f, true, 2, -0.428571701f, -2.38418579e-07f, 0.9765625f, 0.9921875f, 0.515625f, 0.734375f, 0.484375f, 0.5f, 0.265625f, 0.484375f},
      {0.5f, true, 3, 0.0f, 13.5f, 0.5f, 0.9921875f, 0.765625f, 0.984375f, 0.5f, 0.9921875f, 0.265625f, 0.484375f},
      {0.02f, false, 0, -13.5f, -13.2299995f, 0.0078125f, 0.0176562499f, 0.515625f, 0.734375f, 0.0078125f, 0.0176562499f, 0.015625f, 0.234375f},
      {0.02f, false, 1, -13.2299995f, -13.2299995f, 0.0176562499f, 0.0176562499f, 0.515625f, 0.734375f, 0.0176562499f, 0.0176562499f, 0.015625f, 0.234375f},
      {0.02f, false, 2, -13.2299995f, -12.9599991f, 0.982343733f, 0.9921875f, 0.515625f, 0.734375f, 0.0176562499f, 0.0274999999f, 0.015625f, 0.234375f},
      {0.02f, false, 3, -12.96f, 13.500001f, 0.0274999999f, 0.9921875f, 0.765625f, 0.984375f, 0.0274999999f, 0.9921875f, 0.015625f, 0.234375f},
      {0.0f, true, 0, -13.5f, -13.5f, 0.0078125f, 0.0078125f, 0.515625f, 0.734375f, 0.0078125f, 0.0078125f, 0.265625f, 0.484375f},
      {0.0f, true, 1, -13.5f, -13.5f, 0.0078125f, 0.0078125f, 0.515625f, 0.734375f, 0.0078125f, 0.0078125f, 0.265625f, 0.484375f},
      {0.0f, true, 2, -13.5f, -13.5f, 0.9921875f, 0.9921875f, 0.515625f, 0.734375f, 0.0078125f, 0.0078125f, 0.265625f, 0.484375f},
      {0.0f, true, 3, -13.5f, 13.5f, 0.0078125f, 0.9921875f, 0.765625f, 0.984375f, 0.0078125f, 0.9921875f, 0.265625f, 0.484375f},
  };
  for (const Case& c : cases) {
    AvBarQuad out[4];
    AvHealthBarQuads(c.value, c.highlighted, out);
    const AvBarQuad& o       = out[c.quad];
    const float      got[10] = {o.x0, o.x1, o.u0[0], o.u0[1], o.v0[0], o.v0[1], o.u1[0], o.u1[1], o.v1[0], o.v1[1]};
    for (int i = 0; i < 10; ++i)
      EXPECT_NEAR(got[i], c.q[i], 2e-5) << c.value << " quad " << c.quad << " field " << i;
  }
}

// A character made in the stance plays a sequence of its stance key (the
// second, 0xD5AA4667) as animation 16 and is marked as made in it; status
// 0x4 adds model id 3.
TEST_F(AvCharTest, MadeInTheStance) {
  g_classFlags[0x20000004] = 0;
  g_agents[90].position    = {100, 0, 0, 0};
  AvCharIndexSetStance(90, 2);
  AvCharIndexSetStatus(90, 0x1000 | CHAR_STATUS_LOOK3, 2, false);
  NextModel().sequenceIds = {0x8985FC28u, 0xD5AA4667u, 0xD5AA4667u};
  AvCharCreateView(90, 0x20000004, 0);
  auto* v = AvCharViewFind(90);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Animation(), 16u);
  EXPECT_TRUE(v->SequenceIndex() == 1 || v->SequenceIndex() == 2) << v->SequenceIndex();
  EXPECT_TRUE(v->ViewFlags() & AV_CHAR_VIEW_STANCE_START);
  ASSERT_EQ(Find(v->Model())->ids.size(), 1u);
  EXPECT_EQ(Find(v->Model())->ids[0], 3);
  // Leaving it: the flag goes and 16 plays (settled).
  uint32_t flags = v->ViewFlags();
  EXPECT_EQ(AvCharLeaveStance(&flags), 16u);
  AvRemoveCharView(90);
  // Without a stance index: animation 16 of the style (none here: the idle
  // stays unplayed, the view is made all the same).
  AvCharIndexSetStance(91, 0);
  AvCharIndexSetStatus(91, 0x1000, 2, false);
  g_classFlags[0x20000005] = 0;
  g_agents[91].position    = {100, 0, 0, 0};
  NextModel().sequenceIds  = {0x8985FC28u};
  AvCharCreateView(91, 0x20000005, 0);
  auto* w = AvCharViewFind(91);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->ViewFlags() & AV_CHAR_VIEW_STANCE_START);
  EXPECT_EQ(w->Animation(), 63u);
  AvRemoveCharView(91);
}

// Linked models: a unique bundle (kind 3) linked twice stays one; a model
// not preloaded is not linked; an unlink waits for the model's sound (2 s)
// and then goes; kinds 5 and 7 link a model per hand.
TEST_F(AvCharTest, LinkedModels) {
  g_classFlags[0x20000006] = 0;
  g_agents[95].position    = {100, 0, 0, 0};
  NextModel().sequenceIds  = {0x8985FC28u};
  AvCharCreateView(95, 0x20000006, 0);
  auto* v = AvCharViewFind(95);
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->LinkModel(3, 7, L"bundle", 1, 3));
  EXPECT_FALSE(v->LinkModel(3, 7, L"bundle", 1, 3));
  EXPECT_EQ(v->LinkCount(3, true), 1u);
  Preloaded() = false;
  EXPECT_FALSE(v->LinkModel(8, 1, L"sword", 1, 0));
  Preloaded() = true;
  NextModel().ending = 2.0f;  // the linked model still sounds for 2 s
  EXPECT_TRUE(v->LinkModel(8, 1, L"sword", 1, 0));
  NextModel().ending = 0;
  EXPECT_TRUE(v->LinkModel(7, 2, L"pair", 1, 0));
  EXPECT_EQ(v->LinkCount(7, false), 1u);
  unsigned live = ModelsLive();
  v->UnlinkModel(8, 1);
  EXPECT_EQ(v->LinkCount(8, true), 1u);  // releasing, still shown
  EXPECT_EQ(v->LinkCount(8, false), 0u);
  EXPECT_EQ(ModelsLive(), live);
  AvUpdate(2.1f);
  EXPECT_EQ(v->LinkCount(8, true), 0u);
  EXPECT_EQ(ModelsLive(), live - 1);
  v->UnlinkModel(7, 2);  // both hands' models at once
  EXPECT_EQ(ModelsLive(), live - 3);
  int links = 0, unlinks = 0;
  for (const std::string& l : ModelLog()) {
    links += l.rfind("link ", 0) == 0;
    unlinks += l.rfind("unlink ", 0) == 0;
  }
  EXPECT_EQ(links, 4);
  EXPECT_EQ(unlinks, 3);
  AvRemoveCharView(95);  // the bundle goes with the view
  EXPECT_EQ(ModelsLive(), 0u);
}

// Held objects (status bits 16..30) and weapon replacements (0x8000): held
// kind 2 links its two models (kinds 9 and 10) with style 1; held kind 3
// with a type-5 weapon changes nothing; a replaced type-32 weapon links a
// model per hand (kind 7) and empties the composite's main hand.
TEST_F(AvCharTest, HeldObjectsAndReplacements) {
  g_itemTypes = {{601, 2}, {602, 5}, {603, 32}};
  struct Case {
    uint32_t status, item;
    uint32_t kind9, kind10, kind7, style;
  } cases[] = {
      {0x20000, 601, 1, 1, 0, 1},
      {0x30000, 602, 0, 0, 0, 4},
      {0x8000, 603, 0, 0, 1, 9},
      {0, 601, 0, 0, 0, 2},
  };
  uint32_t agent = 200;
  for (const Case& c : cases) {
    ++agent;
    g_classFlags[agent]      = 0;
    g_agents[agent].position = {100, 0, 0, 0};
    AvCharIndexSetStatus(agent, c.status, 2, false);
    NextModel().sequenceIds = {0x8985FC28u};
    AvCharCreateView(agent, agent, 0);
    auto* v = AvCharViewFind(agent);
    ASSERT_TRUE(v);
    ModelLog().clear();
    v->Equip(0, c.item);
    EXPECT_EQ(v->LinkCount(9, true), c.kind9) << std::hex << c.status;
    EXPECT_EQ(v->LinkCount(10, true), c.kind10) << std::hex << c.status;
    EXPECT_EQ(v->LinkCount(7, true), c.kind7) << std::hex << c.status;
    EXPECT_EQ(v->Style(), c.style) << std::hex << c.status;
    bool emptied = false, filled = false;
    for (const std::string& l : ModelLog()) {
      emptied |= l == "slot 0 0";
      filled |= l == "slot 0 " + std::to_string(c.item);
    }
    EXPECT_EQ(emptied, c.kind9 + c.kind7 > 0) << std::hex << c.status;
    EXPECT_EQ(filled, c.status == 0) << std::hex << c.status;
    AvRemoveCharView(agent);
  }
}

// Transformation: to a model that cannot be made keeps the current one;
// to a monster model takes its model and back again; going back without a
// composite keeps the model. All logged, none fatal.
TEST_F(AvCharTest, TransformAndBack) {
  g_classFlags[0x20000010] = 0;
  g_classFlags[0x20000050] = 0;
  g_agents[300].position   = {100, 0, 0, 0};
  NextModel().sequenceIds  = {0x8985FC28u};
  AvCharCreateView(300, 0x20000010, 0);
  auto* v = AvCharViewFind(300);
  ASSERT_TRUE(v);
  Model* own = Find(v->Model());
  AvLogCapture log;
  v->Transform(0x20000099);
  EXPECT_TRUE(log.Has(L"cannot take model"));
  EXPECT_EQ(Find(v->Model()), own);
  EXPECT_EQ(v->MonsterModelId(), 0u);
  v->Transform(0x20000050);
  EXPECT_NE(Find(v->Model()), own);
  EXPECT_EQ(v->MonsterModelId(), 0x20000050u);
  v->RevertTransform();
  EXPECT_EQ(Find(v->Model()), own);
  EXPECT_EQ(v->MonsterModelId(), 0u);
  AvRemoveCharView(300);
  // No composite of its own (a class without a model file).
  g_agents[301].position = {100, 0, 0, 0};
  AvCharCreateView(301, 0x20000077, 0);
  auto* w = AvCharViewFind(301);
  ASSERT_TRUE(w);
  w->Transform(0x20000050);
  ASSERT_TRUE(w->Model());
  Model* monster = Find(w->Model());
  w->RevertTransform();
  EXPECT_TRUE(log.Has(L"no own model to go back to"));
  EXPECT_EQ(Find(w->Model()), monster);
  AvRemoveCharView(301);
}

// Glows from the glow table (its colours / 255); an id past the table (11
// rows) attaches nothing, logged, where the table's lookup would stop.
TEST_F(AvCharTest, Glows) {
  g_classFlags[0x20000011] = 0;
  g_agents[310].position   = {100, 0, 0, 0};
  AvCharCreateView(310, 0x20000011, 0);
  auto* v = AvCharViewFind(310);
  ASSERT_TRUE(v);
  AvLogCapture log;
  v->SetGlow(11);
  EXPECT_TRUE(log.Has(L"glow 11 is not in the glow table"));
  EXPECT_EQ(v->ViewFlags() & 0xC00, 0u);
  EXPECT_TRUE(Find(v->Model())->ids.empty());
  ModelLog().clear();
  v->SetGlow(3);
  EXPECT_EQ(v->ViewFlags() & 0xC00, 0xC00u);
  ASSERT_EQ(Find(v->Model())->ids.size(), 1u);
  EXPECT_EQ(Find(v->Model())->ids[0], 10);
  uint32_t rgb = ConstGlowGet(3)->rgb;
  char     expected[64];
  std::snprintf(expected, sizeof(expected), "param 0 %g %g", (double)((float)(rgb >> 16 & 0xFF) / 255),
                (double)((float)(rgb >> 8 & 0xFF) / 255));
  bool found = false;
  for (const std::string& l : ModelLog())
    found |= l == expected;
  EXPECT_TRUE(found) << expected;
  AvRemoveCharView(310);
}

TEST(AvCharNames, NameColours) {
  struct Case {
    bool     dead;
    uint32_t allegiance;
    bool     player, own, gameMap;
    uint32_t groupCount;
    bool     teamColors;
    uint32_t teamColor;
    bool     enemy2;
    uint32_t color;
  } cases[] = {
      {false, 1, false, false, true, 1, false, 0x00000000u, false, 0xFF00FF00u},
      {false, 3, false, false, true, 1, false, 0x00000000u, false, 0xFFFF0000u},
      {false, 6, false, false, true, 1, false, 0x00000000u, false, 0xFFA0FF00u},
      {true, 3, false, false, true, 1, false, 0x00000000u, false, 0xFFA0A0A0u},
      {false, 1, true, true, false, 1, false, 0x00000000u, false, 0xFF40FF40u},
      {false, 1, true, false, false, 2, false, 0x00000000u, false, 0xFF6060FFu},
      {false, 1, true, false, false, 1, false, 0x00000000u, false, 0xFF9BBEFFu},
      {true, 1, true, false, false, 1, false, 0x00000000u, false, 0xFF9BBEFFu},
      {false, 1, true, false, true, 1, false, 0x00000000u, false, 0xFF00FF00u},
      {false, 3, false, false, true, 1, true, 0xFF2040C0u, false, 0xFF2040C0u},
      {true, 3, false, false, true, 1, true, 0xFF2040C0u, false, 0xFF183090u},
      {false, 3, false, false, true, 1, true, 0x00000000u, true, 0xFFA0A0A0u},
      {false, 3, false, false, true, 1, true, 0x00000000u, false, 0xFFFF0000u},
      {false, 3, false, false, false, 1, true, 0xFF2040C0u, true, 0xFFFF0000u},
  };
  for (const Case& c : cases) {
    AvNameColorInput in{c.dead, c.allegiance, c.player, c.own, c.gameMap, c.groupCount, c.teamColors, c.teamColor,
                        c.enemy2};
    EXPECT_EQ(AvCharNameColor(in), c.color) << c.dead << c.allegiance << c.player << c.own << c.gameMap;
  }
}

// The selection mask test as a table.
TEST_F(AvCharTest, MatchKind) {
  struct Case {
    uint32_t mask, allegiance;
    bool     player;
    uint32_t classFlags;
    bool     dead, bundle, look3, focus, match;
    float    weight;
  } cases[] = {
      {0x000000DBu, 1, false, 0x0u, false, false, false, false, true, 0.0f},
      {0x000000DBu, 3, false, 0x0u, false, false, false, false, true, 0.0f},
      {0x00000001u, 1, false, 0x0u, false, false, false, false, true, 0.0f},
      {0x00000002u, 2, false, 0x0u, false, false, false, false, true, 0.0f},
      {0x00000010u, 3, false, 0x0u, false, false, false, false, false, 0.0f},
      {0x00000008u, 3, false, 0x0u, false, false, false, false, true, 0.0f},
      {0x00000100u, 7, true, 0x0u, false, false, false, false, true, 0.0f},
      {0x00000100u, 7, false, 0x0u, false, false, false, false, false, 0.0f},
      {0x00000020u, 2, false, 0x10u, false, false, false, false, true, 0.0f},
      {0x00000004u, 2, false, 0x0u, false, true, false, false, true, 0.0f},
      {0x000000DBu, 1, false, 0x10000u, false, false, false, false, false, 0.0f},
      {0x000000DBu, 1, false, 0x0u, true, false, false, false, false, 0.0f},
      {0x000000DBu, 1, false, 0x8u, true, false, false, false, true, 0.0f},
      {0x000008DBu, 1, false, 0x8u, true, false, false, false, false, 0.0f},
      {0x040000DBu, 3, false, 0x8u, true, false, false, false, true, 1.0f},
      {0x000200DBu, 3, false, 0x8u, true, false, true, false, false, 0.0f},
      {0x000400DBu, 1, false, 0x0u, false, false, false, false, false, 0.0f},
      {0x001000DBu, 3, false, 0x0u, false, false, false, false, false, 0.0f},
      {0x020000DBu, 1, false, 0x0u, false, false, false, true, false, 0.0f},
      {0x080000DBu, 6, false, 0x0u, false, false, false, false, true, 1.0f},
      {0x00000080u, 6, false, 0x0u, false, false, false, false, true, 0.0f},
      {0x00000040u, 5, false, 0x0u, false, false, false, false, true, 0.0f},
      {0x000000FFu, 7, false, 0x0u, false, false, false, false, false, 0.0f},
      {0x00000400u, 1, false, 0x0u, false, false, false, false, false, 0.0f},
  };
  uint32_t agent = 100;
  for (const Case& c : cases) {
    ++agent;
    g_classFlags[agent] = c.classFlags;
    AvCharIndexSetStatus(agent, (c.dead ? (uint32_t)CHAR_STATUS_DEAD : 0u) | (c.look3 ? (uint32_t)CHAR_STATUS_LOOK3 : 0u), 2,
                         false);
    AvCharView v(agent, agent, c.allegiance, c.player ? 5 : 0);
    v.SetViewFlags(AV_CHAR_VIEW_BUNDLE, c.bundle);
    v.SetViewFlags(AV_CHAR_VIEW_FOCUS, c.focus);
    float w = -1;
    EXPECT_EQ(v.MatchKind(c.mask, &w), c.match) << std::hex << c.mask << " " << c.allegiance;
    EXPECT_EQ(w, c.weight) << std::hex << c.mask;
  }
}

}  // namespace
