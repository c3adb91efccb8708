// Battle music over character views and the sound double's music mode:
// the intensity sums, the battle's start and end, the outpost, the
// callback and the cues. Intensities from testdata/gen_aveffects.py.
#include <cmath>
#include <vector>

#include "engine/sound/testing/snddouble.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avmusic.h"
#include "ov/const/const.h"
#include "ov/agentview/testing/avtestview.h"

using namespace avdouble;

namespace {

struct AvMusicTest : AvFixture {
  void SetUp() override {
    AvFixture::SetUp();
    g_map = AV_MAP_GAME;
    AvMapInit();
    SndDouble::Reset();
    SndDouble::MusicMode() = 0;
  }
  void TearDown() override {
    while (ManagerAlertIsSet())
      ManagerAlertLower();
    AvFixture::TearDown();
  }
  // A character view of the allegiance (1 party, 3 foe) and shown level at
  // x on the camera's ground.
  AvCharView* View(uint32_t agent, uint32_t allegiance, uint32_t level, float x, bool party = false,
                   bool glow = false) {
    g_agents[agent].position = {x, 0, 0, 0};
    auto* v                  = new AvCharView(agent, 0, allegiance, 0);
    AvAddView(v);
    v->VisibleMut().m_level = (uint8_t)level;
    v->SetViewFlags(AV_CHAR_VIEW_PARTY, party);
    v->SetViewFlags(0x800, glow);
    return v;
  }
  static uint32_t Global(uint32_t key) {
    uint32_t value = ~0u;
    for (auto& c : SndDouble::Calls())
      if (c.what == "global" && c.flags == key)
        value = c.value;
    return value;
  }
  static void Frames(int n, float seconds = 0.25f) {
    for (int i = 0; i < n; ++i)
      AvMusicUpdate(seconds);
  }
};

// Intensity: foes' levels (four times when glowing, a third beyond 1,200)
// over the party's, recomputed once a second.
TEST_F(AvMusicTest, Intensity) {
  struct Foe {
    float x;
    bool  glow;
  };
  struct Case {
    std::vector<Foe> foes;
    float            intensity;  // gen_aveffects.py
  } cases[] = {{{{1000, false}, {1000, false}, {-1000, false}}, 1.5f},
               {{{1500, false}, {1500, false}, {-1500, false}}, 0.45f},
               {{{1000, true}, {1000, false}, {-1000, false}}, 3.0f},
               {{{1500, true}}, 0.65f},
               {{{2500, false}}, 0.0f}};
  for (const Case& c : cases) {
    AvShutdown();
    AvInit();
    AvMapInit();
    View(1, 1, 20, 0, true);
    uint32_t agent = 10;
    for (const Foe& f : c.foes)
      View(agent++, 3, 10, f.x, false, f.glow);
    AvMusicUpdate(0.5f);
    EXPECT_EQ(AvMusicIntensity(), 0.0f);  // not yet a second
    AvMusicUpdate(0.5f);
    EXPECT_NEAR(AvMusicIntensity(), c.intensity, 1e-6f) << c.foes.size();
  }
  // Without a party member the party counts 1.
  AvShutdown();
  AvInit();
  AvMapInit();
  View(10, 3, 10, 500);
  AvMusicUpdate(1.0f);
  EXPECT_NEAR(AvMusicIntensity(), 10.0f, 1e-6f);
}

// Battle starts with the party in combat, a recent combat event and an
// intensity of 0.5: the music turns to mode 2; at 0.45 (foes at 1,500) it
// does not. The strong-foe and intensity variables go with the return.
TEST_F(AvMusicTest, BattleStartsAndEnds) {
  View(1, 1, 20, 0, true);
  View(10, 3, 10, 1500);
  View(11, 3, 10, 1500);
  View(12, 3, 10, -1500);
  ManagerAlertRaise();
  AvMusicResetTotal();
  Frames(8);
  EXPECT_NEAR(AvMusicIntensity(), 0.45f, 1e-6f);
  EXPECT_FALSE(AvMusicInBattle());
  EXPECT_EQ(Global(MUSIC_VAR_IN_BATTLE), 0u);
  // Closer: 1.5.
  for (uint32_t a : {10u, 11u, 12u})
    g_agents[a].position.x = g_agents[a].position.x > 0 ? 1000.0f : -1000.0f;
  AvUpdate(0.01f);  // the views follow their agents
  SndDouble::Reset();
  Frames(4);
  EXPECT_NEAR(AvMusicIntensity(), 1.5f, 1e-6f);
  EXPECT_TRUE(AvMusicInBattle());
  EXPECT_EQ(SndDouble::MusicMode(), 2u);
  EXPECT_EQ(Global(MUSIC_VAR_STRONG_FOE), 0u);
  EXPECT_EQ(Global(MUSIC_VAR_IN_BATTLE), 1u);
  // The party leaves combat: 30 s after the last event the battle ends.
  ManagerAlertLower();
  Frames(4 * 25);
  EXPECT_TRUE(AvMusicInBattle());
  SndDouble::Reset();
  Frames(4 * 5);
  EXPECT_FALSE(AvMusicInBattle());
  EXPECT_EQ(SndDouble::MusicMode(), 0u);
  EXPECT_EQ(Global(MUSIC_VAR_INTENSE), 1u);  // 1.5
  EXPECT_EQ(Global(MUSIC_VAR_IN_BATTLE), 0u);
}

// In an outpost the intensity is 0: no battle starts, and a running one
// ends once 5 s have passed since the last combat event.
TEST_F(AvMusicTest, Outpost) {
  View(1, 1, 20, 0, true);
  View(10, 3, 50, 500);
  ManagerAlertRaise();
  AvMusicResetTotal();
  Frames(4);
  ASSERT_TRUE(AvMusicInBattle());
  g_map = AV_MAP_OUTPOST;
  AvMapInit();
  Frames(1);
  EXPECT_EQ(AvMusicIntensity(), 0.0f);
  EXPECT_TRUE(AvMusicInBattle());  // 1.25 s since the event
  Frames(14);                      // 4.75 s
  EXPECT_TRUE(AvMusicInBattle());
  Frames(1);  // 5 s
  EXPECT_FALSE(AvMusicInBattle());
  AvMusicResetTotal();
  Frames(8);
  EXPECT_FALSE(AvMusicInBattle());
}

// The sound system's callback ends a battle whose intensity fell to 0.2
// while battle music plays.
TEST_F(AvMusicTest, Callback) {
  View(1, 1, 20, 0, true);
  View(10, 3, 20, 500);
  ManagerAlertRaise();
  AvMusicResetTotal();
  Frames(4);
  ASSERT_TRUE(AvMusicInBattle());
  ASSERT_TRUE(SndDouble::InvokeHandler(MUSIC_HANDLER));
  EXPECT_TRUE(AvMusicInBattle());  // intensity 1
  AvCharViewFind(10)->VisibleMut().m_level = 4;  // 0.2
  Frames(4);
  EXPECT_TRUE(AvMusicInBattle());
  ASSERT_TRUE(SndDouble::InvokeHandler(MUSIC_HANDLER));
  EXPECT_FALSE(AvMusicInBattle());
  EXPECT_EQ(SndDouble::MusicMode(), 0u);
  AvMusicShutdown();
  EXPECT_FALSE(SndDouble::InvokeHandler(MUSIC_HANDLER));
  AvMusicInit();
}

// Cues -1 and 23 change nothing; 22 sets mode 0 with its cue, 0 mode 4.
TEST_F(AvMusicTest, Cues) {
  SndDouble::MusicMode() = 7;
  for (int32_t index : {-1, 23, 1000, INT32_MIN})
    AvMusicPlayCue(index);
  EXPECT_EQ(SndDouble::MusicMode(), 7u);
  EXPECT_TRUE(SndDouble::Calls().empty());
  uint32_t mode, cue;
  ASSERT_TRUE(ConstMusicGetCue(22, &mode, &cue));
  AvMusicPlayCue(22);
  EXPECT_EQ(SndDouble::MusicMode(), 0u);
  EXPECT_EQ(SndDouble::Calls().back().value, cue);
  AvMusicPlayCue(0);
  EXPECT_EQ(SndDouble::MusicMode(), 4u);
}

}  // namespace
