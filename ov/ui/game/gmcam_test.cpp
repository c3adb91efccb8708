// The camera service: mode switches and rebuilds, effects, look-behind,
// shake and the near-camera fade, over the doubles of its neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/rtl/rand.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmcamint.h"
#include "ov/ui/game/testing/gmcam_doubles.h"

namespace {
constexpr float kInf = HUGE_VALF;
#include "gmcam_cases.inc"

using GmCamDoubles::S;
constexpr uint32_t kAgent = 7;

// Each test starts with agent 7 at (100, 200, 0), facing along +y on flat ground, and without a
// controller. The members hold the view that the last frame wrote, so a test can preset m_eye and
// tell from it whether a frame wrote anything.
class GmCamTest : public testing::Test {
 protected:
  void SetUp() override {
    GmCamDoubles::ResetWithAgent(kGridFlat, kWorld, kAgent, {100, 200, 0}, {0, 1});
    S().focus              = kAgent;
    *GmCamFirstPersonGet() = {false, 0};
    // The reset does not reach the first-person latch, hence the line above; a latch left on would
    // hold a later follow camera at distances 1 to 2.
    GmCamReset();
    GmCamSetFovDegrees(75);
  }
  void TearDown() override { GmCamReset(); }
  // Frames until the springs have settled.
  void Settle(float seconds = 2) {
    for (float t = 0; t < seconds; t += 0.05f)
      GmCamFrame(0.05f, &m_eye, &m_target, &m_fov);
  }
  GrPoint3 m_eye = {}, m_target = {};
  float    m_fov = 0;
};

TEST_F(GmCamTest, ControllerChoiceByModeSwitches) {
  EXPECT_EQ(GmCamController(), nullptr);
  GmCamSetAgent(kAgent);
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_FOLLOW);
  ASSERT_NE(GmCamController(), nullptr);
  GmCamSetMode(GM_CAM_MODE_CINEMATIC, true);
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_CINEMATIC);
  // Free over cinematic, and back without touching the cinematic switch.
  GmCamSetMode(GM_CAM_MODE_FREE, true);
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_FREE);
  GmCamSetMode(GM_CAM_MODE_FREE, false);
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_CINEMATIC);
  EXPECT_TRUE(GmCamGetMode(GM_CAM_MODE_CINEMATIC));
  GmCamSetMode(GM_CAM_MODE_CINEMATIC, false);
  // The order decides: walk over steer, move over walk, orbit over move.
  GmCamSetMode(GM_CAM_MODE_STEER, true);
  // Nothing is switched off from here on, so each new kind shows that its switch outranks those
  // already on.
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_STEER);
  GmCamSetMode(GM_CAM_MODE_WALK, true);
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_WALK);
  GmCamSetMode(GM_CAM_MODE_MOVE, true);
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_MOVE);
  GmCamSetMode(GM_CAM_MODE_ORBIT, true);
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_ORBIT);
  GmCamSetMode(GM_CAM_MODE_OBSERVER, true);
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_OVERVIEW);
  GmCamSetMode(GM_CAM_MODE_OBSERVER_AUTO, true);
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_OBSERVER);
  EXPECT_TRUE(GmCamObserverGetMode(GM_CAM_MODE_OBSERVER_AUTO));
}

TEST_F(GmCamTest, SwitchesThatDoNotDecideNeverRebuild) {
  GmCamSetAgent(kAgent);
  GmCamSetMode(GM_CAM_MODE_WALK, true);
  // The address is compared and not the kind: a rebuild into the same kind would leave the kind
  // equal but lose the controller's own fields.
  CamController* c = GmCamController();
  GmCamSetMode(GM_CAM_MODE_MOUSE_LOOK, true);
  GmCamSetMode(GM_CAM_MODE_OUTPOST, true);
  GmCamSetMode(GM_CAM_MODE_MOUSE_LOOK, false);
  // The same kind keeps the controller (walk still decides over steer).
  GmCamSetMode(GM_CAM_MODE_STEER, true);
  EXPECT_EQ(GmCamController(), c);
}

TEST_F(GmCamTest, ObserverWithoutAgentOrMarkerIsFrozen) {
  GmCamSetMode(GM_CAM_MODE_OBSERVER, true);
  EXPECT_EQ(GmCamController(), nullptr);
  m_eye = {1, 2, 3};
  GmCamFrame(0.05f, &m_eye, &m_target, &m_fov);
  EXPECT_EQ(m_eye.x, 1);
  GmCamFollowMarker(12);  // a marker the server already removed
  ASSERT_NE(GmCamController(), nullptr);
  Settle(0.2f);
  EXPECT_TRUE(std::isfinite(m_eye.x) && std::isfinite(m_target.z));
}

TEST_F(GmCamTest, InvalidAgentFallsBackToAFollowCameraWithoutAView) {
  S().agents[kAgent].valid = false;
  GmCamSetMode(GM_CAM_MODE_ORBIT, true);
  GmCamSetAgent(kAgent);
  // The kind reports what the switches chose, even though the invalid agent gives no view; the
  // frame below therefore leaves m_eye alone.
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_ORBIT);
  ASSERT_NE(GmCamController(), nullptr);
  m_eye = {1, 2, 3};
  GmCamFrame(0.05f, &m_eye, &m_target, &m_fov);
  EXPECT_EQ(m_eye.x, 1);
  // Removing the followed agent rebuilds; another agent changes nothing.
  CamController* c = GmCamController();
  GmCamOnAgentRemoved(99);
  EXPECT_EQ(GmCamController(), c);
  GmCamOnAgentRemoved(kAgent);
  // Checked against null and not against c, because the allocator may hand the freed address to
  // the new controller.
  EXPECT_NE(GmCamController(), nullptr);
}

TEST_F(GmCamTest, PairEffectsOnlyInTheirMissions) {
  GmCamSetAgent(kAgent);
  S().mission = 687;
  // The first field is the skill, the last the id by which the effect is removed. Skill 2310
  // brings the pair view in mission 687, and removing id 41 ends it.
  GmCamEffectAdded(GmCamEffect{2310, 0, 41});
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_PAIR);
  GmCamEffectRemoved(41);
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_FOLLOW);
  S().mission = 685;
  GmCamEffectAdded(GmCamEffect{2310, 0, 42});
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_FOLLOW);
  // Mission and skill decide together. In mission 688 skill 2409 is refused between the accepted
  // 2408 and 2410, so the skills there form no single range; 2310 counts in 687 but not in 689.
  struct {
    uint32_t mission, skill;
    bool     pair;
  } cases[] = {{686, 2327, true}, {688, 2401, true}, {688, 2408, true}, {688, 2410, true}, {688, 2409, false},
               {688, 2328, false}, {689, 2310, false}, {686, 3433, false}};
  for (const auto& c : cases) {
    S().mission = c.mission;
    EXPECT_EQ(GmCamIsPairEffect(c.skill), c.pair) << c.mission << " " << c.skill;
  }
}

TEST_F(GmCamTest, RemovingAnUnknownEffectChangesNothing) {
  GmCamSetAgent(kAgent);
  S().mission = 687;
  // Pair mode comes from the switch here, with no effect behind it, so removing an id that was
  // never added must not take the mode away.
  GmCamSetMode(GM_CAM_MODE_PAIR, true);
  CamController* c = GmCamController();
  GmCamEffectRemoved(1234);
  EXPECT_EQ(GmCamController(), c);
  EXPECT_TRUE(GmCamGetMode(GM_CAM_MODE_PAIR));
}

TEST_F(GmCamTest, RepeatedEffectIdReplacesItsEntry) {
  GmCamSetAgent(kAgent);
  S().mission = 687;
  GmCamEffectAdded(GmCamEffect{2310, 0, 41});
  // Two entries under id 41 would leave one behind after the single removal, and the pair view
  // would stay on.
  GmCamEffectAdded(GmCamEffect{2310, 0, 41});
  GmCamEffectRemoved(41);
  EXPECT_FALSE(GmCamGetMode(GM_CAM_MODE_PAIR));
  EXPECT_EQ(GmCamControllerKind(), (uint32_t)CAM_KIND_FOLLOW);
}

TEST_F(GmCamTest, EffectsWithoutAControllerAreReplayedAtTheRebuild) {
  // There is no controller to take the effect yet, so the service has to keep it and hand it to
  // the follow camera once that is built.
  GmCamEffectAdded(GmCamEffect{2504, 0, 8});
  EXPECT_EQ(GmCamController(), nullptr);
  GmCamSetAgent(kAgent);
  Settle(0.1f);
  EXPECT_EQ(GmCamStateGet()->minDistance, 400);
  EXPECT_EQ(GmCamStateGet()->maxDistance, 550);
  // They survive a change of controller too, and end with their removal.
  GmCamSetMode(GM_CAM_MODE_STEER, true);
  Settle(0.1f);
  EXPECT_EQ(GmCamStateGet()->minDistance, 400);
  GmCamEffectRemoved(8);
  Settle(0.1f);
  EXPECT_EQ(GmCamStateGet()->minDistance, 25);
}

TEST_F(GmCamTest, LookBehindShowsTheReverseEyeButNotUnderTheFreeCamera) {
  GmCamSetAgent(kAgent);
  Settle();
  GrPoint3 front = m_eye;
  GmCamSetLookBehind(true);
  GmCamFrame(0.05f, &m_eye, &m_target, &m_fov);
  CamState* s = GmCamStateGet();
  EXPECT_EQ(m_eye.x, s->reverseEye.position.x);
  EXPECT_NE(m_eye.x, front.x);
  GrPoint3 v;
  // With false the look vector still runs from the real eye to the look point, though the reverse
  // eye is on show.
  GmCamGetLookVector(&v, false);
  EXPECT_NEAR(v.x, s->lookAt.position.x - s->eye.position.x, 1e-5f);
  GmCamSetMode(GM_CAM_MODE_FREE, true);
  GmCamSetLookBehind(false);
  GmCamSetLookBehind(true);  // ignored under the free camera
  GmCamGetView(&m_eye, &m_target, &m_fov);
  EXPECT_EQ(m_eye.x, s->eye.position.x);
}

TEST_F(GmCamTest, EyeStraightAboveReturnsThePreviousView) {
  GmCamSetAgent(kAgent);
  Settle();
  GrPoint3 eye = m_eye, target = m_target;
  CamState* s  = GmCamStateGet();
  // Height grows towards negative z, so this eye is 300 straight above the look point. With x and
  // y equal the view has no horizontal direction to turn by.
  s->eye.position = {s->lookAt.position.x, s->lookAt.position.y, s->lookAt.position.z - 300};
  GrPoint3 e, t;
  float    f;
  GmCamGetView(&e, &t, &f);
  EXPECT_EQ(e.x, eye.x);
  EXPECT_EQ(e.z, eye.z);
  EXPECT_EQ(t.y, target.y);
}

TEST_F(GmCamTest, NearCameraFadeOfTheFollowedCharacter) {
  GmCamSetAgent(kAgent);
  CamState* s = GmCamStateGet();
  s->flags |= CAM_FLAG_NO_SIGHT;
  // The distance is set with its target so that it need not glide there. Just over 60 gives half
  // alpha, 128, with the camera still outside; at 50 the alpha is 0 and the camera counts as
  // inside.
  s->distanceTarget = s->distance = 60.001f;
  Settle(3);
  EXPECT_EQ(S().maxAlpha[kAgent], 128);
  // Told outside at each change of alpha while the springs settle.
  ASSERT_FALSE(S().cameraInside.empty());
  EXPECT_EQ(std::count(S().cameraInside.begin(), S().cameraInside.end(), true), 0);
  S().cameraInside.clear();
  s->distanceTarget = s->distance = 50;
  Settle(3);
  EXPECT_EQ(S().maxAlpha[kAgent], 0);
  ASSERT_FALSE(S().cameraInside.empty());
  EXPECT_TRUE(S().cameraInside.back());
  S().cameraInside.clear();
  // Out again: full alpha and outside.
  s->distanceTarget = s->distance = 300;
  Settle(3);
  EXPECT_EQ(S().maxAlpha[kAgent], 255);
  EXPECT_EQ(S().cameraInside, std::vector<bool>{false});
  // Skill 2504 skips the fade.
  s->distanceTarget = s->distance = 50;
  GmCamEffectAdded(GmCamEffect{2504, 0, 3});
  Settle(3);
  EXPECT_EQ(S().maxAlpha[kAgent], 255);
}

TEST_F(GmCamTest, FieldOfViewSetting) {
  // Zero, negative, NaN and infinite settings fall back to 90 degrees, while finite positive ones
  // are clamped to 1 to 179: 0.25 becomes 1 and 500 becomes 179. Infinity is thus a bad value, not
  // a large one.
  struct {
    float degrees, radians;
  } cases[] = {{90, 90 * 3.14159265f / 180}, {0, 90 * 3.14159265f / 180}, {-20, 90 * 3.14159265f / 180},
               {NAN, 90 * 3.14159265f / 180}, {INFINITY, 90 * 3.14159265f / 180}, {0.25f, 3.14159265f / 180},
               {500, 179 * 3.14159265f / 180}};
  for (const auto& c : cases) {
    GmCamSetFovDegrees(c.degrees);
    EXPECT_NEAR(GmCamFovSetting(), c.radians, 1e-6f) << c.degrees;
  }
  // Controllers pass the setting each frame; the view follows.
  GmCamSetFovDegrees(60);
  GmCamSetAgent(kAgent);
  Settle(1);
  EXPECT_NEAR(m_fov, 60 * 3.14159265f / 180, 1e-4f);
  GmCamSetSensitivity(0);
  EXPECT_EQ(GmCamSensitivity(), 0.001f);
  GmCamSetSensitivity(2);
  EXPECT_EQ(GmCamSensitivity(), 2);
  GmCamSetSensitivity(1);
}

TEST_F(GmCamTest, ZeroFieldOfViewInTheStateKeepsTheLastView) {
  GmCamSetAgent(kAgent);
  Settle(1);
  const float good = m_fov;
  // NaN has a case of its own because ordered comparisons with it are false: a plain test for zero
  // or less would let it through.
  for (float bad : {0.0f, NAN, -1.0f}) {
    GmCamStateGet()->fov = bad;
    GrPoint3 e, t;
    float    f = 5;
    GmCamGetView(&e, &t, &f);
    EXPECT_EQ(f, good) << bad;
  }
}

TEST_F(GmCamTest, ViewForAPoint) {
  GmCamDoubles::Reset(kGridHill, kWorld);
  GrPoint3 eye, target;
  GmCamViewForPoint(GrPoint2{500, 300}, 1.0f, &eye, &target);
  float ground = GmCamDoubles::Height(500, 300);
  EXPECT_NEAR(target.z, ground - 80, 1e-3f);
  // The eye is 400 from the look point, back along the 1.0 rad direction and pitched up by 0.224
  // rad: about 390 away horizontally and 89 higher. The look point itself is 80 above the ground.
  EXPECT_NEAR(eye.x, 500 - 400 * std::cos(1.0f) * std::cos(0.224f), 1e-3f);
  EXPECT_NEAR(eye.z, ground - 80 - 400 * std::sin(0.224f), 1e-3f);
}

TEST_F(GmCamTest, InputReachesTheController) {
  GmCamSetAgent(kAgent);
  Settle(0.5f);
  CamState* s = GmCamStateGet();
  float     y = s->yawTarget, p = s->pitchTarget;
  GmCamSetInvertY(true);
  GmCamRotateInput(4, GrPoint2{10, 10});
  // Ten units make about 0.014 rad. The yaw falls as x grows; the pitch, which would fall with y
  // too, rises because y is inverted.
  EXPECT_NEAR(s->yawTarget, y - 10 * 0.0013962634f, 1e-5f);
  EXPECT_NEAR(s->pitchTarget, p + 10 * 0.0013962634f, 1e-5f);
  EXPECT_EQ(s->sinceInput, 0);
  GmCamSetInvertY(false);
  // Keyboard turning: rate x dt x 1600 as a right-button drag.
  y = s->yawTarget;
  // 0.01 x 0.05 x 1600 makes 0.8 units for this frame, about 0.0011 rad of yaw.
  GmCamSetTurnRates(GrPoint2{0.01f, 0});
  GmCamFrame(0.05f, &m_eye, &m_target, &m_fov);
  EXPECT_NEAR(s->yawTarget, GmCamWrapAngle(y - 0.01f * 0.05f * 1600 * 0.0013962634f), 1e-5f);
  GmCamSetTurnRates(GrPoint2{0, 0});
  float d = s->distanceTarget;
  GmCamZoomInput(-1);
  EXPECT_NEAR(s->distanceTarget, d + 93.75f, 1e-3f);
  GmCamNoteWalk();
  GmCamNoteClickMove();
  GmCamNoteSelect();
  EXPECT_EQ(s->sinceWalk, 0);
  EXPECT_EQ(s->sinceClickMove, 0);
  EXPECT_EQ(s->sinceSelect, 0);
  GmCamSetFreeLook(true);
  EXPECT_TRUE(GmCamGetFreeLook());
  EXPECT_TRUE(GmCamGetHold());
  GmCamSetFreeLook(false);
  EXPECT_FALSE(GmCamGetFreeLook());
  EXPECT_FALSE(GmCamGetHold());
  // A turn by keys beginning is the latest walking again.
  s->sinceWalk = 3;
  GmCamResetTurnFollow();
  EXPECT_EQ(s->sinceWalk, 0);
}

TEST_F(GmCamTest, TargetAgentToggles) {
  GmCamDoubles::Agent t;
  t.position    = {100, 900, 0};
  S().agents[9] = t;
  GmCamSetAgent(kAgent);
  CamController* c = GmCamController();
  GmCamSetTargetAgent(kAgent);  // the followed agent itself: nothing set
  EXPECT_EQ(GmCamController(), c);
  GmCamSetTargetAgent(9);
  Settle(0.1f);
  EXPECT_NEAR(GmCamStateGet()->yawTarget, CAM_PI / 2, 1e-5f);
  GmCamSetTargetAgent(9);  // again: cleared
  c = GmCamController();
  // Clearing a target that is already clear keeps the controller, which shows that the second call
  // with 9 did clear it.
  GmCamSetTargetAgent(0);
  EXPECT_EQ(GmCamController(), c);
}

TEST_F(GmCamTest, SmoothShakeFollowsItsCurve) {
  GmCamSetAgent(kAgent);
  GmCamStateGet()->flags |= CAM_FLAG_NO_SIGHT;
  Settle(4);
  GmCamFrame(0.05f, &m_eye, &m_target, &m_fov);
  const GrPoint3 still = m_eye;
  // Replays the draws of the shake: with the same seed, and x, y, z drawn in this order for three
  // points, p holds the offsets the service will draw. A draw in between would shift them.
  // Amplitude 8 spans -4 to 4.
  RandSeed(11, 12);
  GrPoint3 p[3];
  for (GrPoint3& q : p) {
    float x = RandGetFloat() - 0.5f, y = RandGetFloat() - 0.5f, z = RandGetFloat() - 0.5f;
    q       = {x * 8, y * 8, z * 8};
  }
  RandSeed(11, 12);
  GmCamShakeSmooth(8, 1.0f, 10);
  // A quarter-second frame brings the curve to phase 0.25, the value in the first column of the
  // weight row; the other three columns weigh the three points.
  GmCamFrame(0.25f, &m_eye, &m_target, &m_fov);
  const float* w = kShakeWeights[1];  // phase 0.25
  ASSERT_EQ(w[0], 0.25f);
  EXPECT_NEAR(m_eye.x - still.x, w[1] * p[0].x + w[2] * p[1].x + w[3] * p[2].x, 1e-3f);
  EXPECT_NEAR(m_eye.z - still.z, w[1] * p[0].z + w[2] * p[1].z + w[3] * p[2].z, 1e-3f);
  // At phase 0 the curve is the current point; it ends with the shake time.
  GmCamShake(0, 0);
  GmCamFrame(0.05f, &m_eye, &m_target, &m_fov);
  EXPECT_NEAR(m_eye.x, still.x, 1e-3f);
}

TEST_F(GmCamTest, RandomShakeStaysWithinItsAmplitude) {
  GmCamSetAgent(kAgent);
  GmCamStateGet()->flags |= CAM_FLAG_NO_SIGHT;
  Settle(4);
  GmCamFrame(0.05f, &m_eye, &m_target, &m_fov);
  const GrPoint3 still = m_eye;
  // Amplitude 10 is the full width, so x stays within 5 either way; the extra 0.001 in the bound
  // allows for rounding.
  GmCamShake(10, 0.5f);
  bool moved = false;
  for (int i = 0; i < 5; ++i) {
    GmCamFrame(0.05f, &m_eye, &m_target, &m_fov);
    EXPECT_LE(std::fabs(m_eye.x - still.x), 5.001f);
    moved |= m_eye.x != still.x;
  }
  EXPECT_TRUE(moved);
  for (int i = 0; i < 10; ++i)
    GmCamFrame(0.05f, &m_eye, &m_target, &m_fov);
  // The 15 frames make 0.75 s, past the shake's 0.5 s, so the eye is back at rest.
  EXPECT_NEAR(m_eye.x, still.x, 1e-3f);
}

}  // namespace
