// Projectiles over the terrain double (MapTerrainFollowLine), the model
// double and the sound double: refused launches, the arc over flat ground
// and over a hill, the flight's placement and facing, the streak, and the
// arrival sound. Expected arcs from testdata/gen_aveffects.py.
#include <cmath>

#include "engine/sound/testing/snddouble.h"
#include "ov/agentview/avprojectile.h"
#include "ov/agentview/avstreak.h"
#include "ov/agentview/testing/avtestview.h"

using namespace avdouble;

namespace {

float Hill(float height, float x) { return -height * std::exp(-((x - 300.0f) / 80.0f) * ((x - 300.0f) / 80.0f)); }
float Hill400(float x, float) { return Hill(400, x); }
float Hill2000(float x, float) { return Hill(2000, x); }

constexpr uint32_t ARROW = 7001;

struct AvProjectileTest : AvFixture {
  void SetUp() override {
    AvFixture::SetUp();
    SndDouble::Reset();
  }
  void TearDown() override {
    AvProjectileShutdown();
    AvStreakShutdown();
    AvFixture::TearDown();
  }
  static AvProjectileInfo Info(uint32_t i = 0) {
    AvProjectileInfo info{};
    EXPECT_TRUE(AvProjectileGetInfo(i, &info));
    return info;
  }
  static Model* Flying(uint32_t i = 0) { return Find((HModel)Info(i).model); }
  static void Step(float seconds) {
    CArray<HGrModel> list;
    AvProjectileUpdateAll(seconds, &list);
    for (HGrModel m : list)
      (void)m;
  }
};

// Horizontal distances of 11 and 5,001 units, flight times of 0, below or
// not finite and points that are not finite launch nothing (server values);
// a file not preloaded neither. 12 and 5,000 units fly.
TEST_F(AvProjectileTest, RefusedLaunches) {
  struct Case {
    GrPoint3 from, to;
    float    flight;
    bool     flies;
  } cases[] = {
      {{0, 0, 0}, {11, 0, 0}, 1, false},          {{0, 0, 0}, {5001, 0, 0}, 1, false},
      {{0, 0, 0}, {12, 0, 0}, 1, true},           {{0, 0, 0}, {3000, 4000, 0}, 1, true},
      {{0, 0, 0}, {0, 0, -300}, 1, false},         // straight above: no horizontal way
      {{0, 0, 0}, {600, 0, 0}, 0, false},         {{0, 0, 0}, {600, 0, 0}, -1, false},
      {{0, 0, 0}, {600, 0, 0}, NAN, false},       {{0, 0, 0}, {600, 0, 0}, INFINITY, false},
      {{INFINITY, 0, 0}, {600, 0, 0}, 1, false},  {{0, 0, 0}, {600, NAN, 0}, 1, false},
      {{0, 0, NAN}, {600, 0, 0}, 1, false},       {{0, 0, 0}, {600, 0, INFINITY}, 1, false},
  };
  for (const Case& c : cases) {
    AvProjectileShutdown();
    EXPECT_EQ(AvProjectileLaunch(1, ARROW, c.from, c.to, c.flight, 0), c.flies) << c.to.x << " " << c.flight;
    EXPECT_EQ(AvProjectileCount(), c.flies ? 1u : 0u);
  }
  AvProjectileShutdown();
  Preloaded() = false;
  EXPECT_FALSE(AvProjectileLaunch(1, ARROW, {0, 0, 0}, {600, 0, 0}, 1, 0));
  Preloaded() = true;
  EXPECT_FALSE(AvProjectileLaunch(1, 0, {0, 0, 0}, {600, 0, 0}, 1, 0));
  // No terrain along the line: no arc.
  g_groundOk = false;
  EXPECT_FALSE(AvProjectileLaunch(1, ARROW, {0, 0, 0}, {600, 0, 0}, 1, 0));
  EXPECT_EQ(AvProjectileCount(), 0u);
  EXPECT_EQ(ModelsLive(), 0u);
}

// Flat ground: a 1 s flight of 600 units rises 180 at mid-flight (a = 720);
// the model faces along the velocity with up perpendicular to it.
TEST_F(AvProjectileTest, FlatArc) {
  ASSERT_TRUE(AvProjectileLaunch(1, ARROW, {0, 0, 0}, {600, 0, 0}, 1, 0));
  AvProjectileInfo info = Info();
  EXPECT_FLOAT_EQ(info.a, 720.0f);
  EXPECT_FLOAT_EQ(info.vz, -720.0f);
  EXPECT_FLOAT_EQ(info.vx, 600.0f);
  EXPECT_NEAR(info.vy, 0.0f, 1e-3f);
  Step(0.25f);
  Step(0.25f);
  Model* m = Flying();
  EXPECT_NEAR(m->position.x, 300.0f, 1e-3f);
  EXPECT_NEAR(m->position.z, -180.0f, 1e-3f);
  // At the top the velocity is level.
  EXPECT_NEAR(m->forward.x, 1.0f, 1e-5f);
  EXPECT_NEAR(m->forward.z, 0.0f, 1e-5f);
  EXPECT_NEAR(m->up.z, -1.0f, 1e-5f);
  Step(0.25f);
  m = Flying();
  float dot = m->forward.x * m->up.x + m->forward.y * m->up.y + m->forward.z * m->up.z;
  EXPECT_NEAR(dot, 0.0f, 1e-5f);
  EXPECT_GT(m->forward.z, 0.0f);  // falling
  EXPECT_LT(m->up.z, 0.0f);       // up points up
}

// A hill between the points raises the arc (up to 7,200); a flight of
// 0.25 s or less is never raised; a pull beyond the limits launches nothing.
TEST_F(AvProjectileTest, HillRaisesTheArc) {
  struct Case {
    float (*terrain)(float, float);
    float flight;
    bool  flies;
    float a;  // gen_aveffects.py
  } cases[] = {{Hill400, 1.0f, true, 1481.01513671875f},
               {Hill2000, 0.5f, true, 7200.0f},
               {Hill400, 0.2f, true, 720.0f},
               {Hill400, 0.25f, true, 720.0f},
               {Hill2000, 1.0f, false, 0}};
  for (const Case& c : cases) {
    AvProjectileShutdown();
    g_terrain = c.terrain;
    ASSERT_EQ(AvProjectileLaunch(1, ARROW, {0, 0, 0}, {600, 0, 0}, c.flight, 0), c.flies) << c.flight;
    if (c.flies)
      EXPECT_NEAR(Info().a, c.a, c.a * 1e-5f) << c.flight;
  }
  // The raised arc passes over every terrain point of the line (13 steps
  // of 600 / 13 units), and through the one that raised it most.
  AvProjectileShutdown();
  g_terrain = Hill400;
  ASSERT_TRUE(AvProjectileLaunch(1, ARROW, {0, 0, 0}, {600, 0, 0}, 1, 0));
  AvProjectileInfo info = Info();
  float            least = INFINITY;
  for (int i = 1; i < 13; ++i) {
    float x = 600.0f * (float)i / 13.0f, t = x / info.vx, z = t * (info.vz + info.a * t);
    EXPECT_LE(z, Hill(400, x) + 1e-2f) << x;
    least = std::fmin(least, Hill(400, x) - z);
  }
  EXPECT_NEAR(least, 0.0f, 1e-2f);
}

// Arrival: the model's arrival sound at the end of the flight, unless the
// frame overshoots by a second or more (a stall); the record is reused.
TEST_F(AvProjectileTest, ArrivalSound) {
  NextModel().sounds = {{0x300F0AA8, {L"thud"}}};
  for (float stall : {0.5f, 2.0f}) {
    SndDouble::Reset();
    ASSERT_TRUE(AvProjectileLaunch(1, ARROW, {0, 0, 0}, {600, 0, 0}, 1, 0));
    Step(0.6f);
    Step(stall);
    EXPECT_EQ(AvProjectileCount(), 0u);
    size_t played = 0;
    for (auto& c : SndDouble::Calls())
      if (c.what == "play3d") {
        ++played;
        EXPECT_EQ(c.name, L"thud");
        EXPECT_NEAR(c.position[0], 600.0f, 1e-2f);
        EXPECT_NEAR(c.position[2], 0.0f, 1e-2f);
      }
    EXPECT_EQ(played, stall < 1.0f ? 1u : 0u) << stall;
  }
  NextModel().sounds.clear();
  EXPECT_EQ(ModelsLive(), 0u);
}

// A streak class starts a streak on the model's first frame for the rest of
// the flight; classes past the table give none.
TEST_F(AvProjectileTest, Streak) {
  NextModel().points[STREAK_TRAIL_KEY] = {{0, 0, 0}, {-20, 0, 0}};
  ASSERT_TRUE(AvProjectileLaunch(1, ARROW, {0, 0, 0}, {600, 0, 0}, 1, 5));
  ASSERT_TRUE(AvProjectileLaunch(1, ARROW, {0, 0, 0}, {600, 0, 0}, 1, 40));
  NextModel().points.clear();
  EXPECT_EQ(Info(1).streakClass, 0u);
  Step(0.1f);
  EXPECT_EQ(AvStreakCount(), 1u);
  Step(0.1f);
  EXPECT_EQ(AvStreakCount(), 1u);
}

// Flights whose arc would need a rise beyond 5,000 a second launch nothing;
// a frame far past the arrival recycles the projectile without a sound.
TEST_F(AvProjectileTest, HugeValues) {
  NextModel().sounds = {{0x300F0AA8, {L"thud"}}};
  EXPECT_FALSE(AvProjectileLaunch(1, ARROW, {0, 0, 0}, {600, 0, 0}, 50, 0));
  EXPECT_FALSE(AvProjectileLaunch(1, ARROW, {-4e4f, 0, 0}, {-4e4f + 4999, 0, 0}, 1e30f, 0));
  ASSERT_TRUE(AvProjectileLaunch(1, ARROW, {0, 0, 0}, {600, 0, 0}, 5, 0));
  Step(1e38f);
  Step(INFINITY);
  EXPECT_EQ(AvProjectileCount(), 0u);
  EXPECT_TRUE(SndDouble::Calls().empty());
  NextModel().sounds.clear();
}

}  // namespace
