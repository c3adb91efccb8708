// The realm's fight under Wine (uihost_run's "fight-play" case,
// ov/agentview/testing/uihost_fight_run.cpp) against the realm's fight world
// with its agents: the NPC's attacks on the player's character, on the
// steady clock. The server's burst (three attacks with their damage, then
// the death) shows the damage number over the player and, for the first hit
// (a health change), the damage ghost (the world pack's 9182, scaled to the
// player's height / 14, following it) bursting from its chest; the character falls
// and lies dead (the world pack's dying sequence held at its end, its
// shadow fading); the resurrection gets it up at full health.
#include <cstdio>

#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostFight : public UiHostInWorldPack {
 protected:
  const char* World() const override { return "fight"; }
};

TEST_F(UiHostFight, TheFightsHitDeathAndResurrectionAreShown) {
  ASSERT_EQ(0, Run("fight-play", L"-windowed", 300000)) << s_log;
  ASSERT_EQ(1u, Lines(s_log, "uihost: fight case done").size()) << s_log;
  EXPECT_EQ(1u, Lines(s_log, "uihost: fight ready").size()) << s_log;
  // The burst's damage all at once: the number over the player, dead; the
  // first hit's damage ghost on it, scaled to the character's height / 14
  // (about 74 units: 5.3), and still playing at the picture.
  float    health = -1, scale = 0;
  unsigned number = 0, ghosts = 0;
  ASSERT_EQ(4, sscanf(Field("fight hit health ").c_str(), "%f number %u ghost %u scale %f", &health, &number,
                      &ghosts, &scale))
      << s_log;
  EXPECT_EQ(0.0f, health);
  EXPECT_EQ(1u, number);
  EXPECT_EQ(1u, ghosts) << s_log;
  EXPECT_NEAR(74.0 / 14, scale, 0.3) << s_log;
  EXPECT_EQ("1", Field("fight hit picture ghost ")) << s_log;
  EXPECT_EQ("0.00", Field("fight dead health ")) << s_log;
  EXPECT_EQ("1.00", Field("fight raised health ")) << s_log;
  // Lying after the fall (dying, 62, held at its end), the shadow fading
  // out; standing again (an idle: 2, 3 or 7) with a steady shadow.
  unsigned animation = 0;
  double   fade      = -1;
  ASSERT_EQ(2, sscanf(Field("fight dead picture animation ").c_str(), "%u shadow %lf", &animation, &fade)) << s_log;
  EXPECT_EQ(62u, animation);
  EXPECT_TRUE(fade > 0.0 && fade < 1.0) << fade;
  ASSERT_EQ(2, sscanf(Field("fight raised picture animation ").c_str(), "%u shadow %lf", &animation, &fade)) << s_log;
  EXPECT_TRUE(animation == 2 || animation == 3 || animation == 7) << animation;
  EXPECT_EQ(1.0, fade);
  for (const char* fault : {"has no model file; not drawn", "could not be created", "cannot be made"})
    EXPECT_EQ(std::string::npos, s_log.find(fault)) << fault << "\n" << s_log;
  for (const char* picture : {"fight-hit", "fight-dead", "fight-raised"})
    ExpectPicture(picture, 3.0, 0.02, s_log);
}

}  // namespace
