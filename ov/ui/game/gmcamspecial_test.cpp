// The cinematic, orbit, free-fly, overview and observer cameras on a state
// of their own; expected values from testdata/gen_gmcam_cases.py.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmcamint.h"
#include "ov/ui/game/testing/gmcam_doubles.h"

namespace {
constexpr float kInf = HUGE_VALF;
#include "gmcam_cases.inc"

using GmCamDoubles::S;
constexpr uint32_t kAgent = 7;

// A tolerance of 0 asks for exact equality, which the tests use where a value should have been
// copied and not computed.
void ExpectNear(const GrPoint3& got, const GrPoint3& want, float tolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

class GmCamSpecialTest : public testing::Test {
 protected:
  // The held keys and the speed scale are module values that outlive each controller, so they are
  // put back here. Otherwise a key left down in one test would move the camera in the next.
  void SetUp() override {
    GmCamDoubles::ResetWithAgent(kGridFlat, kWorld, kAgent, {100, 200, 0}, {1, 0});
    *GmCamFlyKeys()       = 0;
    *GmCamFlySpeedScale() = 1;
  }
  void Key(uint32_t key, bool down) {
    bool handled;
    down ? GmCamFlyKeyDown(key, &handled) : GmCamFlyKeyUp(key, &handled);
  }
  // Begins with the defaults, springs unset. Tests that need a view direction must set the eye and
  // the look point before they create the controller, because the constructors read them.
  CamState                       m_state;
  std::unique_ptr<CamController> m_ctl;
};

TEST_F(GmCamSpecialTest, CinematicCutJumpsEverythingInOneFrame) {
  m_ctl.reset(GmCamNewCinematic());
  // Each entry holds the eye, the look point, the field of view and the flags of one frame. Flags
  // of 0 make this one a cut.
  S().cine = {{{0, 0, -200}, {100, 50, -100}, 0.8f, 0}};
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, 0));
  ExpectNear(m_state.eye.position, {0, 0, -200}, 0);
  ExpectNear(m_state.reverseEye.position, {200, 100, -200}, 0);
  ExpectNear(m_state.lookAt.position, {100, 50, -100}, 0);
  EXPECT_EQ(m_state.fov, 0.8f);
  EXPECT_EQ(m_state.fovTarget, 0.8f);
  // Input is ignored.
  m_ctl->OnZoom(&m_state, 3);
  m_ctl->OnRotate(&m_state, 4, GrPoint2{50, 50});
  // The default zoom target is still in place, which shows that the notches had no effect.
  EXPECT_EQ(m_state.distanceTarget, 400);
}

TEST_F(GmCamSpecialTest, CinematicSmoothMovesAndSnapsAt500) {
  m_ctl.reset(GmCamNewCinematic());
  // The first frame cuts so that the springs have a known start, the second moves the goal by 10
  // and the third by 590, past the limit for a jump.
  S().cine = {{{0, 0, -200}, {100, 0, -100}, 0.8f, 0}, {{10, 0, -200}, {100, 0, -100}, 1.0f, 2},
              {{600, 0, -200}, {100, 0, -100}, 1.0f, 2}};
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, 0));
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, 0));
  EXPECT_GT(m_state.eye.position.x, 0);
  EXPECT_LT(m_state.eye.position.x, 10);
  // In 0.02 seconds the value covers a fifth of the gap between 0.8 and 1.0, which gives 0.84.
  EXPECT_NEAR(m_state.fov, 0.8f + 0.2f * 0.2f, 1e-6f);
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, 0));
  EXPECT_EQ(m_state.eye.position.x, 600);  // 590 from the last goal: snaps
  // The script's end switches the cinematic mode off.
  GmCamReset();
  // The mode is turned on first, so finding it off afterwards proves that the end bit did it.
  // Flags of 3 combine that bit with smooth movement.
  GmCamSetMode(GM_CAM_MODE_CINEMATIC, true);
  S().cine = {{{600, 0, -200}, {100, 0, -100}, 1.0f, 3}};
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, 0));
  EXPECT_FALSE(GmCamGetMode(GM_CAM_MODE_CINEMATIC));
}

TEST_F(GmCamSpecialTest, CinematicZeroFieldOfViewKeepsThePrevious) {
  m_ctl.reset(GmCamNewCinematic());
  // The first frame sets 0.8 and the others offer zero, NaN and a negative value. The NaN comes
  // with the smooth flag, so both branches of the update are covered.
  S().cine = {{{0, 0, -200}, {100, 0, -100}, 0.8f, 0}, {{0, 0, -200}, {100, 0, -100}, 0.0f, 0},
              {{0, 0, -200}, {100, 0, -100}, NAN, 2}, {{0, 0, -200}, {100, 0, -100}, -1.0f, 0}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, 0));
    EXPECT_EQ(m_state.fov, 0.8f) << i;
  }
}

TEST_F(GmCamSpecialTest, OrbitSpring) {
  for (const OrbitCase& c : kOrbitCases) {
    CamSpring sp = {c.position, c.oldGoal};
    GmCamOrbitSpringUpdate(&sp, c.dt, c.goal, c.centre);
    ASSERT_TRUE(std::isfinite(sp.position.x) && std::isfinite(sp.position.y) && std::isfinite(sp.position.z));
    ExpectNear(sp.position, c.expect, 0.01f);
    // The goal is compared exactly because the spring stores it unchanged on each of its paths,
    // snapping or not.
    ExpectNear(sp.goal, c.goal, 0);
  }
}

TEST_F(GmCamSpecialTest, OrbitStartsTheShortWay) {
  // The camera looks 3 radians to the left of the agent's facing (0): the
  // short way round is to the right (the yaw decreases).
  struct {
    float camera, direction;
  } cases[] = {{3.0f, -1}, {-3.0f, 1}, {1.0f, -1}, {-1.0f, 1}};
  // Each case builds its own state, as the orbit's constructor changes limits and targets that
  // would carry over to the next.
  for (const auto& c : cases) {
    CamState s;
    s.eye.position    = {0, 0, -100};
    s.lookAt.position = {std::cos(c.camera), std::sin(c.camera), -100};
    m_ctl.reset(GmCamNewOrbit(&s, kAgent));
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.minDistance, 150);
    EXPECT_EQ(s.distanceTarget, 700);
    EXPECT_NEAR(s.yawTarget, c.camera, 1e-6f);
    ASSERT_TRUE(m_ctl->Update(&s, 0.5f, kAgent));
    // Half a second at 0.04 radians a second is a turn of 0.02, in the direction the case expects.
    EXPECT_NEAR(s.yawTarget, GmCamWrapAngle(c.camera + c.direction * 0.02f), 1e-5f) << c.camera;
    // Input stops the orbit for good.
    m_ctl->OnZoom(&s, 1);
    EXPECT_EQ(s.type, 1);
    float y = s.yawTarget;
    ASSERT_TRUE(m_ctl->Update(&s, 0.5f, kAgent));
    EXPECT_EQ(s.yawTarget, y);
    m_ctl->OnDetach(&s);
    EXPECT_EQ(s.minDistance, 25);
  }
}

TEST_F(GmCamSpecialTest, OrbitHeightRisesAtMostAHundredASecond) {
  // A height of 100 puts the goal at -92, and half a second allows a change of 50. The steps are
  // therefore -50, then the remaining 42 to -92, and after the health flag 50 back towards 0,
  // which is -42.
  S().agents[kAgent].height = 100;
  m_state.eye.position      = {0, 0, -100};
  m_state.lookAt.position   = {1, 0, -100};
  m_ctl.reset(GmCamNewOrbit(&m_state, kAgent));
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.5f, kAgent));
  EXPECT_NEAR(m_state.heightTarget, -50, 1e-4f);
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.5f, kAgent));
  EXPECT_NEAR(m_state.heightTarget, -92, 1e-4f);
  S().agents[kAgent].healthFlags = 0x10;  // dead: back to the feet
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.5f, kAgent));
  EXPECT_NEAR(m_state.heightTarget, -42, 1e-4f);
  S().agents[kAgent].valid = false;
  // An agent that no longer validates ends the camera's update even though its id is unchanged.
  EXPECT_FALSE(m_ctl->Update(&m_state, 0.5f, kAgent));
}

TEST_F(GmCamSpecialTest, FreeFlyHoldingWForOneSecond) {
  struct {
    int   minus;
    // The second case presses the slower key twice, for a scale of 0.5625. Its speed after one
    // second is then 50 + 1750 * 0.5625, about 1034.
    float moved, speed;
  } cases[] = {{0, kFly1Moved, kFly1Speed}, {2, kFly2Moved, kFly2Speed}};
  for (const auto& c : cases) {
    CamState s;
    // The stored angle is zeroed too because the constructor copies it over the yaw target. With
    // yaw and pitch at 0 and the eye starting at x = 0, W flies straight along x, and the look
    // point's x is the distance covered.
    s.yaw = s.yawTarget = s.m_persistentAngle = 0;
    s.pitch = s.pitchTarget = 0;
    s.eye.position = s.eye.goal = {0, 0, -500};
    s.lookAt.position = s.lookAt.goal = {400, 0, -500};
    *GmCamFlySpeedScale() = 1;
    for (int i = 0; i < c.minus; ++i)
      Key(7, true);
    m_ctl.reset(GmCamNewFreeFly(&s));
    EXPECT_EQ(S().budget, 1u);
    EXPECT_TRUE(s.flags & CAM_FLAG_NO_SIGHT);
    EXPECT_TRUE(s.flags & CAM_FLAG_NO_TERRAIN);
    Key(87, true);
    for (int i = 0; i < 100; ++i)
      ASSERT_TRUE(m_ctl->Update(&s, 0.01f, kAgent));
    // The look point is the free-fly position.
    EXPECT_NEAR(s.lookAt.goal.x, c.moved, 0.05f);
    // One more frame at the speed reached.
    ASSERT_TRUE(m_ctl->Update(&s, 0.01f, kAgent));
    // At scale 1 the speed reached is 1800, so this single frame should add 18 units.
    EXPECT_NEAR(s.lookAt.goal.x - c.moved, c.speed * 0.01f, 0.05f);
    Key(87, false);
    m_ctl->OnDetach(&s);
    EXPECT_EQ(S().budget, 0u);
    EXPECT_FALSE(s.flags & (CAM_FLAG_NO_SIGHT | CAM_FLAG_NO_TERRAIN));
  }
  // Checks the generated numbers against a hand calculation. Steady acceleration from 50 to 1800
  // covers 925 in one second; since each frame uses the speed of the one before, the sum over 100
  // frames is 916.25, inside the tolerance of 10.
  EXPECT_NEAR(kFly1Moved, 925, 10);
  EXPECT_NEAR(kFly1Speed, 1800, 1e-2f);
}

TEST_F(GmCamSpecialTest, FreeFlyBeforeAnySolveStartsOverTheMap) {
  m_ctl.reset(GmCamNewFreeFly(&m_state));
  // W is held from the first frame, when the view direction still comes from unset springs. A NaN
  // taken into the position there would remain in every later frame.
  Key(87, true);
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, kAgent));
  Key(87, false);
  EXPECT_TRUE(std::isfinite(m_state.eye.position.x) && std::isfinite(m_state.eye.position.z));
  EXPECT_TRUE(std::isfinite(m_state.lookAt.position.y));
}

TEST_F(GmCamSpecialTest, FreeFlyKeys) {
  bool handled = false;
  GmCamFlyKeyDown(87, &handled);
  EXPECT_TRUE(handled);
  GmCamFlyKeyDown(83, &handled);  // S clears W
  // Only the bit for S is left. The next check adds 0x040 to it, which shows that the held
  // modifier does not disturb the movement keys.
  EXPECT_EQ(*GmCamFlyKeys(), 0x002u);
  GmCamFlyKeyDown(0, &handled);  // Alt: set, not handled
  EXPECT_FALSE(handled);
  EXPECT_EQ(*GmCamFlyKeys(), 0x042u);
  // Code 91 is turned away by the upper limit, while 77 below passes it and is then not found
  // among the keys.
  GmCamFlyKeyDown(91, &handled);
  EXPECT_FALSE(handled);
  GmCamFlyKeyDown(77, &handled);
  EXPECT_FALSE(handled);
  GmCamFlyKeyDown(8, &handled);
  EXPECT_TRUE(handled);
  EXPECT_NEAR(*GmCamFlySpeedScale(), 1 / 0.75f, 1e-6f);
  GmCamFlyKeyUp(8, &handled);
  EXPECT_FALSE(handled);
  GmCamFlyKeyUp(83, &handled);
  EXPECT_TRUE(handled);
  GmCamFlyKeyUp(0, &handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(*GmCamFlyKeys(), 0u);
  GmCamFlyRegisterKeys(3);
  // Comparing vectors checks the order as well, so this list has to follow the one in
  // GmCamFlyRegisterKeys.
  const std::vector<uint32_t> keys = {87, 65, 83, 68, 81, 69, 50, 90, 27, 26, 0, 7, 8};
  EXPECT_EQ(S().keys, keys);
}

TEST_F(GmCamSpecialTest, AltPrintsTheDebugLineOnce) {
  m_state.eye.position = m_state.eye.goal = {0, 0, -100};
  m_state.lookAt.position = m_state.lookAt.goal = {100, 0, -100};
  m_ctl.reset(GmCamNewFreeFly(&m_state));
  Key(0, true);
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, kAgent));
  ASSERT_EQ(S().chat.size(), 1u);
  EXPECT_EQ(S().chat[0].rfind(L"TargetPos: (", 0), 0u);
  EXPECT_NE(S().chat[0].find(L"Fov: (75)"), std::wstring::npos);
  Key(0, false);
  // A frame must run with the key up, because the latch is cleared in Update and not by the
  // release itself. Without this frame the second press would print nothing.
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, kAgent));
  Key(0, true);
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, kAgent));
  EXPECT_EQ(S().chat.size(), 2u);
}

TEST_F(GmCamSpecialTest, DebugLine) {
  m_state.eye.position    = {0, 0, 0};
  // Looking along -x gives a yaw of 0. The view drops by -400 over a length of 500, whose arcsine
  // is -53 degrees, and a field of view of 1 radian prints as 57.
  m_state.lookAt.position = {-300, 0, -400};
  m_state.fov             = 1.0f;
  GmCamDebugText(m_state);
  ASSERT_EQ(S().chat.size(), 1u);
  // The distance is the runtime's fast square root of 250,000.
  const std::wstring& line = S().chat[0];
  const std::wstring  head = L"TargetPos: (-300, 0, -400)    CameraPos: (0, 0, 0)    Angle: (0, -53)    ViewDistance: (";
  const std::wstring  tail = L")    Fov: (57)";
  ASSERT_GT(line.size(), head.size() + tail.size());
  EXPECT_EQ(line.substr(0, head.size()), head);
  // Reads the number between head and tail and allows 5 either way, since the fast root is only an
  // approximation.
  EXPECT_NEAR(std::stof(line.substr(head.size())), 500, 5);
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
}

TEST_F(GmCamSpecialTest, RingCentroid) {
  // Removes the fixture's own agent, which would otherwise be counted in the averages.
  S().agents.clear();
  uint32_t id = 100;
  for (const CrowdAgent& a : kCrowd) {
    GmCamDoubles::Agent g;
    g.position     = {a.x, a.y, a.z};
    g.token        = a.token;
    // This bit is part of the 0x88 mask that the centroid passes to its region query.
    g.kind         = 0x08;
    S().agents[id++] = g;
  }
  // Neither an agent nor a known marker is needed, as the test calls the centroid directly and
  // never runs Update.
  m_ctl.reset(GmCamNewObserver(&m_state, 0, 0));
  for (const RingCase& c : kRingCases)
    ExpectNear(GmCamRingCentroid(m_ctl.get(), c.centre, c.inner, c.outer, c.token), c.expect, 0.01f);
}

TEST_F(GmCamSpecialTest, OverviewOfAMissingMarkerStaysWhereItLooks) {
  m_state.lookAt.position = {300, 400, -150};
  m_state.eye.position    = {0, 0, -300};
  // No marker 55 has been set up, so the constructor falls back to the present look point, and the
  // spring starts and stays there.
  m_ctl.reset(GmCamNewOverview(&m_state, 0, 55));
  EXPECT_TRUE(m_state.flags & CAM_FLAG_GROUND);
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(m_ctl->Update(&m_state, 0.05f, 0));
  EXPECT_NEAR(m_state.lookAt.goal.x, 300, 1e-3f);
  EXPECT_NEAR(m_state.lookAt.goal.y, 400, 1e-3f);
  // A marker that exists is followed 100 above the ground.
  S().markers[56] = {-500, 700};
  m_ctl.reset(GmCamNewOverview(&m_state, 0, 56));
  // Twenty seconds of frames give the spring time to settle, since it starts at the old look point
  // and not at the marker.
  for (int i = 0; i < 400; ++i)
    ASSERT_TRUE(m_ctl->Update(&m_state, 0.05f, 0));
  ExpectNear(m_state.lookAt.goal, {-500, 700, -100}, 0.5f);
  m_ctl->OnDetach(&m_state);
  EXPECT_FALSE(m_state.flags & (CAM_FLAG_GROUND | CAM_FLAG_NO_SIGHT));
  EXPECT_EQ(m_state.maxDistance, 900);
}

TEST_F(GmCamSpecialTest, ObserverFollowingAMarkerDoesNotClimb) {
  S().agents.clear();
  S().markers[5] = {200, 300};
  m_ctl.reset(GmCamNewObserver(&m_state, 0, 5));
  // If the raised goal were raised again in each frame, 100 frames would add 10000 to the height
  // instead of leaving it at -100.
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(m_ctl->Update(&m_state, 0.05f, 0));
  ExpectNear(m_state.lookAt.goal, {200, 300, -100}, 0.01f);
}

TEST_F(GmCamSpecialTest, ObserverOfAMissingMarkerAndWithoutALookPoint) {
  // The state has neither a marker nor a look point nor a yaw, so the constructor must supply both
  // the map's centre and a finite yaw target.
  m_ctl.reset(GmCamNewObserver(&m_state, 0, 55));
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(m_ctl->Update(&m_state, 0.05f, 0));
  EXPECT_TRUE(std::isfinite(m_state.eye.position.x) && std::isfinite(m_state.lookAt.position.z));
}

TEST_F(GmCamSpecialTest, ObserverHoldsStillThenEasesIn) {
  // The flag makes the constructor frame the view afresh, which is where the distance target of
  // 500 comes from.
  m_state.flags           = CAM_FLAG_PERSISTENT;
  m_state.eye.position    = {0, -600, -300};
  m_state.lookAt.position = {0, 0, -100};
  S().agents[kAgent].position = {0, 0, 0};
  m_ctl.reset(GmCamNewObserver(&m_state, kAgent, 0));
  EXPECT_EQ(m_state.distanceTarget, 500);
  EXPECT_EQ(m_state.pitchTarget, 0.224f);
  // Forty frames of 0.05 seconds make up the 2 seconds in which the steering strength is still
  // zero.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(m_ctl->Update(&m_state, 0.05f, kAgent));
  EXPECT_EQ(m_state.pitchTarget, 0.224f);  // still within the first 2 s
  // Then towards the curve's pitch at 500 (pi/8), at a fifth of full
  // strength a second from 2 s on.
  float before = m_state.pitchTarget;
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.05f, kAgent));
  // Takes one frame off the timer because the observer computes its strength before GmCamUpdate
  // moves the time on.
  float scale = (m_state.sinceReset - 0.05f - 2) * 0.2f;
  EXPECT_NEAR(m_state.pitchTarget, before + 0.05f * scale * (0.3926991f - before), 1e-5f);
  // Ten more seconds take the timer well past 7, where the strength is full and the pitch can
  // settle on the curve.
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(m_ctl->Update(&m_state, 0.05f, kAgent));
  EXPECT_NEAR(m_state.pitchTarget, 0.3926991f, 1e-3f);
}

TEST_F(GmCamSpecialTest, ObserverLooksAheadAtAnOpposingGroup) {
  // A group 1500 away at 1.2 radians: 600 ahead at pi/2.
  S().agents.clear();
  GmCamDoubles::Agent me;
  me.token = 1;
  me.kind  = 0x08;
  S().agents[kAgent] = me;
  GmCamDoubles::Agent foe;
  foe.position = {1500 * std::cos(1.2f), 1500 * std::sin(1.2f), 0};
  // A token different from the agent's keeps this one in the outer ring's average, while the
  // agent's own team is left out.
  foe.token    = 2;
  foe.kind     = 0x08;
  S().agents[30] = foe;
  m_state.flags           = CAM_FLAG_PERSISTENT;
  // Beyond 7 seconds the ease-in is over, so the expected step contains no factor for it.
  m_state.sinceReset      = 20;
  m_state.eye.position    = {600, 0, -300};
  m_state.lookAt.position = {0, 0, -100};
  m_ctl.reset(GmCamNewObserver(&m_state, kAgent, 0));
  EXPECT_NEAR(m_state.yawTarget, CAM_PI, 1e-6f);
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.25f, kAgent));
  // The error to the goal atan2(600, -600) is -pi/4; the turn ramp grows to
  // 1.25 first.
  EXPECT_NEAR(m_state.yawTarget, CAM_PI + 0.25f * 1.25f * (-CAM_PI / 4), 1e-4f);
}

}  // namespace
