// The follow controllers on a state of their own, over flat ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ov/ui/game/gmcamint.h"
#include "ov/ui/game/testing/gmcam_doubles.h"

namespace {
constexpr float kInf = HUGE_VALF;
#include "gmcam_cases.inc"

using GmCamDoubles::S;
constexpr uint32_t kAgent = 7;

// Drives one controller directly, without the camera service, so a test can set the state's timers
// and distances by hand and read back what a single Update made of them.
class GmCamFollowTest : public testing::Test {
 protected:
  void SetUp() override {
    GmCamDoubles::ResetWithAgent(kGridFlat, kWorld, kAgent, {100, 200, 0}, {0, 1});  // 100 high (the default)
    *GmCamFirstPersonGet() = {false, 0};
    m_state.flags = CAM_FLAG_NO_SIGHT;
  }
  void Run(float seconds, float dt = 0.02f) {
    // The 0.0001 s taken off keeps rounding in the summed t from adding a frame, so 0.1 s at 0.02
    // is five. The assertion ends only this helper when Update fails; the test that called it goes
    // on.
    for (float t = 0; t < seconds - 1e-4f; t += dt)
      ASSERT_TRUE(m_ctl->Update(&m_state, dt, kAgent));
  }
  CamState                       m_state;
  std::unique_ptr<CamController> m_ctl;
};

TEST_F(GmCamFollowTest, WheelToTheClosestZoomEntersFirstPerson) {
  m_ctl.reset(GmCamNewFollow(&m_state, 0));
  Run(0.1f);
  // One notch is 93.75 units, so the next one lands exactly on 25, the distance that sets the
  // latch.
  m_state.distanceTarget = 118.75f;
  m_ctl->OnZoom(&m_state, 1);
  EXPECT_EQ(m_state.distanceTarget, 25);
  EXPECT_TRUE(GmCamFirstPersonGet()->latch);
  // The character is turned to the camera's yaw.
  ASSERT_FALSE(S().facingSets.empty());
  EXPECT_NEAR(S().facingSets.back().x, std::cos(m_state.yawTarget), 1e-6f);
  Run(0.02f);
  EXPECT_EQ(m_state.minDistance, 1);
  EXPECT_EQ(m_state.maxDistance, 2);
  // The target of 25 lies outside the new range and is pulled down to its far end.
  EXPECT_EQ(m_state.distanceTarget, 2);
}

TEST_F(GmCamFollowTest, FirstPersonExitNeedsQuickNotches) {
  m_ctl.reset(GmCamNewFollow(&m_state, 0));
  *GmCamFirstPersonGet() = {true, 0};
  Run(0.1f);
  // One notch out, then 3 s: the counter decays and the view stays.
  m_ctl->OnZoom(&m_state, -1);
  EXPECT_EQ(GmCamFirstPersonGet()->counter, 1);
  // At 0.5 a second the single notch is used up after 2 s; the counter then stops at 0.
  Run(3);
  EXPECT_TRUE(GmCamFirstPersonGet()->latch);
  EXPECT_EQ(GmCamFirstPersonGet()->counter, 0);
  EXPECT_EQ(m_state.maxDistance, 2);
  // Zooming in does nothing while in the first-person view.
  m_ctl->OnZoom(&m_state, 2);
  EXPECT_EQ(GmCamFirstPersonGet()->counter, 0);
  // Three quick notches leave it: back to 25.
  m_ctl->OnZoom(&m_state, -1);
  m_ctl->OnZoom(&m_state, -1);
  m_ctl->OnZoom(&m_state, -1);
  // The counter stands at 3, past the limit of 2, so this frame's tick drops the latch and Limits,
  // later in the same Update, sets 25 to 900 again.
  Run(0.02f);
  EXPECT_FALSE(GmCamFirstPersonGet()->latch);
  EXPECT_EQ(m_state.minDistance, 25);
  EXPECT_EQ(m_state.distanceTarget, 25);
}

TEST_F(GmCamFollowTest, SkillLookAheadAndItsRange) {
  m_ctl.reset(GmCamNewFollow(&m_state, 0));
  m_ctl->OnEffectAdded(2504);
  m_state.distanceTarget = 300;
  Run(0.02f);
  EXPECT_EQ(m_state.minDistance, 400);
  EXPECT_EQ(m_state.maxDistance, 550);
  // The 300 set above is below the new minimum, and the update raises it to 400.
  EXPECT_EQ(m_state.distanceTarget, 400);
  // 150 ahead along the facing (0, 1), 180 above the feet.
  EXPECT_NEAR(m_state.lookAt.goal.x, 100, 1e-4f);
  EXPECT_NEAR(m_state.lookAt.goal.y, 350, 1e-4f);
  EXPECT_NEAR(m_state.lookAt.goal.z, -180, 1e-4f);
  m_ctl->OnEffectRemoved(2504);
  Run(0.02f);
  EXPECT_EQ(m_state.minDistance, 25);
  EXPECT_EQ(m_state.maxDistance, 900);
  // Skill 3401 raises the look point to 80 over the feet; others are
  // ignored.
  m_ctl->OnEffectAdded(3401);
  m_ctl->OnEffectAdded(1234);
  Run(0.02f);
  EXPECT_NEAR(m_state.lookAt.goal.z, -80, 1e-4f);
}

TEST_F(GmCamFollowTest, LookHeightOfTheFollowedCharacter) {
  m_ctl.reset(GmCamNewFollow(&m_state, 0));
  Run(0.02f);
  EXPECT_NEAR(m_state.lookAt.goal.z, -92, 1e-4f);
  // This view flag lowers the look point from 0.92 to 0.33 of the height: 33 above the feet for a
  // character 100 high.
  S().agents[kAgent].viewFlags = 0x2000;
  Run(0.02f);
  EXPECT_NEAR(m_state.lookAt.goal.z, -33, 1e-4f);
}

TEST_F(GmCamFollowTest, InvalidAgentHasNoView) {
  m_ctl.reset(GmCamNewFollow(&m_state, 0));
  S().agents[kAgent].valid = false;
  EXPECT_FALSE(m_ctl->Update(&m_state, 0.02f, kAgent));
  EXPECT_FALSE(m_ctl->Update(&m_state, 0.02f, 99));
}

TEST_F(GmCamFollowTest, MouseLookTurnsTheCharacterUnlessFreeLook) {
  m_ctl.reset(GmCamNewFollow(&m_state, 0));
  Run(0.1f);
  float before = m_state.yawTarget;
  m_ctl->OnRotate(&m_state, 4, GrPoint2{100, 0});
  EXPECT_NEAR(m_state.yawTarget, GmCamWrapAngle(before - 100 * 0.0013962634f), 1e-5f);
  // A turn by mouse is taken at once: the yaw equals its target without a frame in between.
  EXPECT_EQ(m_state.yaw, m_state.yawTarget);
  ASSERT_EQ(S().facingSets.size(), 1u);
  EXPECT_NEAR(std::atan2(S().facingSets[0].y, S().facingSets[0].x), m_state.yawTarget, 1e-5f);
  m_state.flags |= CAM_FLAG_FREE_LOOK;
  m_ctl->OnRotate(&m_state, 4, GrPoint2{100, 0});
  EXPECT_EQ(S().facingSets.size(), 1u);
  // Other buttons: the middle drags the zoom, slowed within 100 of the
  // closest distance; the left does nothing.
  m_state.distanceTarget = 100;
  m_ctl->OnRotate(&m_state, 2, GrPoint2{0, 0.1f});
  // At 100 the slowing factor is (100 - 25) / 375 = 0.2, so the drag moves 15 units and leaves 85.
  EXPECT_NEAR(m_state.distanceTarget, 100 - 0.1f * 750 * 0.2f, 1e-4f);
  EXPECT_EQ(m_state.sinceZoom, 0);
  float d = m_state.distanceTarget;
  m_ctl->OnRotate(&m_state, 1, GrPoint2{50, 50});
  EXPECT_EQ(m_state.distanceTarget, d);
}

TEST_F(GmCamFollowTest, TargetAgentFacesItWithTensionThree) {
  GmCamDoubles::Agent t;
  t.position     = {100, 500, 0};
  S().agents[9]  = t;
  m_ctl.reset(GmCamNewFollow(&m_state, 9));
  Run(0.02f);
  EXPECT_NEAR(m_state.yawTarget, std::atan2(300.0f, 0.0f), 1e-5f);
  EXPECT_EQ(m_state.tension, 3);
}

TEST_F(GmCamFollowTest, WalkingAlignedSetsTheCharacterFacing) {
  m_ctl.reset(GmCamNewFollow(&m_state, 0));
  Run(0.1f);
  // Sets up a walk that starts aligned: the controlled facing matches the yaw target, and the walk
  // timer is below the other two. The agent's own facing then differs, so the frame must pass (1,
  // 0) on to the character and, after a recent turn, to the camera.
  S().controlledFacing = {std::cos(m_state.yawTarget), std::sin(m_state.yawTarget)};
  S().agents[kAgent].facing = {1, 0};
  S().recentlyTurned = true;
  m_state.sinceWalk = 0;
  m_state.sinceInput = m_state.sinceClickMove = 5;
  Run(0.02f);
  ASSERT_FALSE(S().facingSets.empty());
  EXPECT_EQ(S().facingSets.back().x, 1);
  EXPECT_EQ(m_state.yawTarget, 0);  // turned recently: the camera faces it too
}

TEST_F(GmCamFollowTest, FollowWalkHoldsTheViewYawWithTensionEight) {
  S().prefFlags[91] = 1;
  // Both timers are past the one-second window, so the preference flag alone causes the hold.
  m_state.sinceInput = m_state.sinceReset = 10;
  m_ctl.reset(GmCamNewFollowWalk(&m_state, 0));
  Run(0.1f);
  float held = m_state.yawTarget;
  EXPECT_EQ(m_state.tension, 8);
  S().agents[kAgent].facing = {1, 0};
  Run(0.5f);
  EXPECT_EQ(m_state.yawTarget, held);
  // Without the hold the camera follows the agent's facing at 0.7.
  S().prefFlags[91] = 0;
  Run(0.02f);
  EXPECT_EQ(m_state.yawTarget, 0);
  EXPECT_NEAR(m_state.tension, 0.7f, 1e-6f);
  // The hold's start takes the view direction at once.
  float view = std::atan2(m_state.lookAt.position.y - m_state.eye.position.y,
                          m_state.lookAt.position.x - m_state.eye.position.x);
  S().prefFlags[91] = 1;
  // A single step, because the yaw is compared with the view as it stood before this frame. The
  // frame with the flag off has ended the earlier hold, so this one counts as new.
  ASSERT_TRUE(m_ctl->Update(&m_state, 0.02f, kAgent));
  EXPECT_EQ(m_state.yawTarget, view);
  EXPECT_EQ(m_state.tension, 8);
  // Rotation turns slowly whatever the button; zoom is ignored.
  float d = m_state.distanceTarget;
  m_ctl->OnZoom(&m_state, 3);
  EXPECT_EQ(m_state.distanceTarget, d);
  float y = m_state.yawTarget;
  m_ctl->OnRotate(&m_state, 1, GrPoint2{10, 0});
  // Button 1 does nothing in the default rotation, but this controller does not look at the
  // buttons.
  EXPECT_NEAR(m_state.yawTarget, y - 10 * 0.0013962634f, 1e-5f);
}

TEST_F(GmCamFollowTest, FollowMoveIgnoresWheelAndMouseLook) {
  m_ctl.reset(GmCamNewFollowMove(&m_state));
  Run(0.5f);
  float d = m_state.distanceTarget, y = m_state.yawTarget, p = m_state.pitchTarget;
  m_ctl->OnZoom(&m_state, 2);
  m_ctl->OnRotate(&m_state, 4, GrPoint2{300, 40});
  m_ctl->OnRotate(&m_state, 2, GrPoint2{0, 40});
  EXPECT_EQ(m_state.distanceTarget, d);
  EXPECT_EQ(m_state.yawTarget, y);
  EXPECT_EQ(m_state.pitchTarget, p);
  EXPECT_NEAR(m_state.tension, 0.8f, 1e-6f);
}

TEST_F(GmCamFollowTest, AutoZoomOnlyUntilTheFirstZoom) {
  m_state.sinceSelect = m_state.sinceClickMove = 100;
  // The persistent distance is set as well because the constructor copies it over distanceTarget.
  m_state.distanceTarget = m_state.persistentDistance = 400;
  m_ctl.reset(GmCamNewFollowSteer(&m_state));
  Run(1.0f);
  EXPECT_NEAR(m_state.distanceTarget, 395, 1e-3f);
  EXPECT_EQ(m_state.tension, 8);
  m_ctl->OnZoom(&m_state, -1);
  float d = m_state.distanceTarget;
  Run(1.0f);
  EXPECT_EQ(m_state.distanceTarget, d);
  // The move camera never creeps either once zoomed.
  m_ctl.reset(GmCamNewFollowMove(&m_state));
  Run(1.0f);
  // The new controller starts from the persistent distance, so this also shows that the wheel's
  // change was carried into it.
  EXPECT_EQ(m_state.distanceTarget, d);
}

TEST_F(GmCamFollowTest, AutoZoomStopsAt275) {
  m_state.sinceSelect = m_state.sinceClickMove = 100;
  m_state.distanceTarget = m_state.persistentDistance = 277;
  m_ctl.reset(GmCamNewFollowMove(&m_state));
  // Two seconds would creep by 10 units, to 267, if the last step were not cut short.
  Run(2.0f);
  EXPECT_NEAR(m_state.distanceTarget, 275, 1e-4f);
}

TEST_F(GmCamFollowTest, PairViewFramesBothCharacters) {
  GmCamDoubles::Agent partner;
  partner.position = {500, 200, 0};
  partner.token    = 0x6E6F6E63;
  partner.kind     = 0x80;
  // The partner is found by kind 0x80 and its token before the 0x08 pass runs; that second pass
  // would otherwise return the followed agent itself. The look point is then the midpoint, (100 +
  // 500) / 2 = 300.
  S().agents[kAgent].kind = 0x08;
  S().agents[20]   = partner;
  m_ctl.reset(GmCamNewPair(&m_state));
  Run(0.02f);
  EXPECT_EQ(m_state.minDistance, 600);
  EXPECT_EQ(m_state.maxDistance, 800);
  EXPECT_NEAR(m_state.lookAt.goal.x, 300, 1e-3f);
  EXPECT_NEAR(m_state.lookAt.goal.z, -92, 1e-3f);
  // Rotation and zoom free the pitch from the curve.
  m_state.type = 0;
  m_ctl->OnZoom(&m_state, 1);
  EXPECT_EQ(m_state.type, 1);
  // Without the partner: the character alone at 25..900.
  S().agents.erase(20);
  // Moves the followed agent out of the 0x08 pass. In the 0x80 pass it is skipped for want of the
  // pair token, so no partner is found.
  S().agents[kAgent].kind = 0x80;
  Run(0.02f);
  EXPECT_EQ(m_state.minDistance, 25);
  EXPECT_NEAR(m_state.lookAt.goal.x, 100, 1e-3f);
}

}  // namespace
