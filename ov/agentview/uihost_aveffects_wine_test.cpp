// The agent effects drawn over the generated terrain in the program's own
// start-up under Wine (uihost_run's "aveffects-terrain" case,
// ov/agentview/testing/uihost_aveffects_run.cpp) in the realm's outpost with
// the world pack: footprints (the shader form) cut to the slope ahead, an
// arrow flying over the ridge ahead on its raised arc with its streak, and
// the streak of a blade turning about its axis, in one picture on the
// steady clock.
#include <cstdio>
#include <cstdlib>

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostAvEffects : public UiHostInWorldPack {};

TEST_F(UiHostAvEffects, FootprintsAnArrowAndATrailOverTheTerrain) {
  ASSERT_EQ(0, Run("aveffects-terrain", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Lines(s_log, "uihost: aveffects case done").size()) << s_log;
  unsigned laid = 0, steps = 0;
  double   rise = 0;
  ASSERT_EQ(3, sscanf(Field("aveffects footprints ").c_str(), "%u of %u rise %lf", &laid, &steps, &rise)) << s_log;
  // Every step on a surface that takes prints laid (30 units apart), up a
  // slope.
  EXPECT_EQ(steps, laid) << s_log;
  EXPECT_GT(laid, 6u) << s_log;
  EXPECT_GT(rise, 20.0) << s_log;
  // Wine's device has the programs: the prints in the picture are the
  // shader form's.
  EXPECT_EQ("shader", Field("aveffects footprint form ")) << s_log;
  EXPECT_EQ("1", Field("aveffects arrow launched ")) << s_log;
  double ridge = 0, clear = 0;
  ASSERT_EQ(2, sscanf(Field("aveffects arrow ridge ").c_str(), "%lf clear %lf", &ridge, &clear)) << s_log;
  // The terrain rises above the straight line, and the arc clears it.
  EXPECT_GT(ridge, 0.0) << s_log;
  EXPECT_GE(clear, 0.0) << s_log;
  EXPECT_EQ("1", Field("aveffects blade streak ")) << s_log;
  // The blade turns (its tip 62 units out).
  EXPECT_GT(atof(Field("aveffects blade tip moved ").c_str()), 20.0) << s_log;
  unsigned streaks = 0, segments = 0;
  ASSERT_EQ(2, sscanf(Field("aveffects streaks ").c_str(), "%u segments %u", &streaks, &segments)) << s_log;
  // The arrow's and the blade's.
  EXPECT_EQ(2u, streaks) << s_log;
  EXPECT_GT(segments, 64u) << s_log;
  EXPECT_NE("0", Field("aveffects chunks ")) << s_log;
  for (const char* fault : {"Weapon streak: class", "Projectile refused", "art not in"})
    EXPECT_EQ(std::string::npos, s_log.find(fault)) << fault << "\n" << s_log;
  ExpectPicture("aveffects", 3.0, 0.02, s_log);
}

}  // namespace
