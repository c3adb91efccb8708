// The camera state's solve over the heightfield double; expected values
// from testdata/gen_gmcam_cases.py.
#include <gtest/gtest.h>

#include <cmath>

#include "ov/ui/game/gmcamint.h"
#include "ov/ui/game/testing/gmcam_doubles.h"

namespace {
// The value an unset yaw is expected to hold; the reset test compares against it, so CAM_UNSET has
// to stay infinite.
constexpr float kInf = HUGE_VALF;
#include "gmcam_cases.inc"

// The tolerance applies per axis, so a point may be off by up to about 1.7 times that much in a
// straight line.
void ExpectNear(const GrPoint3& got, const GrPoint3& want, float tolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// One state runs through the whole table, so the frames depend on their order and an error in an
// early frame carries into later ones. The trace names the frame that failed.
TEST(GmCamState, SolveStepByStepOverTheTerrain) {
  GmCamDoubles::Reset(kGridOutpost, kWorld);
  CamState s;
  int      frame = 0;
  for (const SolveFrame& f : kSolveFrames) {
    SCOPED_TRACE(frame++);
    // A turn needs a yaw target that is already set: wrapping the infinite unset value would give
    // NaN.
    if (f.turn)
      s.yawTarget = GmCamWrapAngle(s.yawTarget + 1.2f);
    // The zoom writes the targets directly, leaving the clamp and the smoothing to the solve. At a
    // pitch of -0.3 the distance cap is 60 / sin(0.3), about 203, so the target of 180 stays
    // reachable.
    if (f.zoom)
      s.distanceTarget = 180, s.pitchTarget = -0.3f;
    GmCamUpdate(&s, f.dt, f.tension, f.look, f.facing, f.fov);
    ExpectNear(s.eye.position, f.eye, 0.05f);
    ExpectNear(s.reverseEye.position, f.reverse, 0.05f);
    ExpectNear(s.lookAt.position, f.lookAt, 0.05f);
    EXPECT_NEAR(s.yaw, f.yaw, 1e-4f);
    EXPECT_NEAR(s.pitch, f.pitch, 1e-4f);
    EXPECT_NEAR(s.distance, f.distance, 1e-2f);
    EXPECT_NEAR(s.fov, f.fovNow, 1e-5f);
    EXPECT_NEAR(s.tension, f.tensionNow, 1e-4f);
  }
}

// A zero facing still gives a usable yaw, because atan2(0, 0) is 0.
TEST(GmCamState, UnsetYawsTakeTheFacing) {
  GmCamDoubles::Reset(kGridFlat, kWorld);
  struct {
    GrPoint2 facing;
    float    yaw;
  } cases[] = {{{0.6f, 0.8f}, std::atan2(0.8f, 0.6f)}, {{0, 0}, 0.0f}, {{-1, 0}, std::atan2(0.0f, -1.0f)}};
  for (const auto& c : cases) {
    CamState s;
    s.flags = CAM_FLAG_NO_SIGHT;
    GmCamUpdate(&s, 0.02f, 6, GrPoint3{0, 0, -100}, c.facing, CAM_FOV_DEFAULT);
    // The target and the persistent angle take the atan2 result unchanged and can be compared
    // exactly; the yaw also passes through wrapping and smoothing, hence its tolerance.
    EXPECT_EQ(s.yawTarget, c.yaw);
    EXPECT_EQ(s.m_persistentAngle, c.yaw);
    EXPECT_NEAR(s.yaw, c.yaw, 1e-6f);
  }
}

// A tension other than 6 applies at once, while 6 closes only a dt-sized share of the gap: from 3,
// a 0.1 s frame gives 3 + 0.1 * 3 = 3.3.
TEST(GmCamState, TensionReturnsToSixByDtOfTheGap) {
  GmCamDoubles::Reset(kGridFlat, kWorld);
  CamState s;
  s.flags = CAM_FLAG_NO_SIGHT | CAM_FLAG_NO_TERRAIN;
  GmCamUpdate(&s, 0.1f, 3, GrPoint3{0, 0, -100}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  EXPECT_EQ(s.tension, 3);
  for (const auto& step : kTensionSteps) {
    GmCamUpdate(&s, step[0], 6, GrPoint3{0, 0, -100}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
    EXPECT_NEAR(s.tension, step[1], 1e-5f);
  }
}

TEST(GmCamState, DistanceCurve) {
  CamState s;
  for (const CurveCase& c : kCurveCases)
    EXPECT_NEAR(GmCamCurvePitch(s, c.distance), c.expect, 1e-5f) << c.distance;
  // Both ends compare exactly because the curve picks a fraction of 0 or 1 there instead of
  // dividing.
  EXPECT_EQ(GmCamCurvePitch(s, 25), s.curvePitchMin);
  EXPECT_EQ(GmCamCurvePitch(s, 900), s.curvePitchMax);
  // Below the curve's start (an overview's curve left behind) and not a
  // number: the start's pitch, never NaN.
  CamState o;
  // With the start at 150, a distance of 60 gives a base of 60 + 1 - 150 = -89, whose fractional
  // power would be NaN. NaN input fails the same base > 0 check.
  o.curveDistMin = 150;
  EXPECT_EQ(GmCamCurvePitch(o, 60), o.curvePitchMin);
  EXPECT_EQ(GmCamCurvePitch(o, NAN), o.curvePitchMin);
  // Type 0: a distance target above the maximum is clamped first.
  GmCamDoubles::Reset(kGridFlat, kWorld);
  // Type 0 rewrites the pitch target from the distance target on each update, so only the distance
  // is set here.
  s.type           = 0;
  s.flags          = CAM_FLAG_NO_SIGHT | CAM_FLAG_NO_TERRAIN;
  s.distanceTarget = 2000;
  GmCamUpdate(&s, 0.02f, 6, GrPoint3{0, 0, -100}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  EXPECT_EQ(s.distanceTarget, 900);
  EXPECT_EQ(s.pitchTarget, s.curvePitchMax);
  s.distanceTarget = 25;
  GmCamUpdate(&s, 0.02f, 6, GrPoint3{0, 0, -100}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  EXPECT_EQ(s.pitchTarget, s.curvePitchMin);
}

// The cap is applied after smoothing and is not itself smoothed, so a single frame shows it in
// full.
TEST(GmCamState, FreePitchBelowTheLookPointCutsTheDistance) {
  GmCamDoubles::Reset(kGridFlat, kWorld);
  CamState s;
  s.flags = CAM_FLAG_NO_SIGHT | CAM_FLAG_NO_TERRAIN;
  s.pitch = s.pitchTarget = -0.5f;
  GmCamUpdate(&s, 0.02f, 6, GrPoint3{0, 0, -500}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  EXPECT_NEAR(s.distance, 60 / std::sin(0.5f), 0.01f);
  EXPECT_NEAR(s.distance, 125.1f, 0.1f);
  // Never below the minimum distance.
  s.minDistance = 200;
  // Smoothing moves the distance from 125 towards its target, the cap cuts it back to about 125,
  // and the minimum is applied last, so 200 wins.
  GmCamUpdate(&s, 0.02f, 6, GrPoint3{0, 0, -500}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  EXPECT_EQ(s.distance, 200);
}

// Up is negative z here, so lifting a point makes its z smaller.
TEST(GmCamState, ZeroLevelFloors) {
  GmCamDoubles::Reset(kGridFlat, kWorld);
  // A look point at -5 is lifted to -20.
  CamState a;
  a.flags = CAM_FLAG_NO_SIGHT | CAM_FLAG_NO_TERRAIN;
  // This pitch puts the eye and reverse eye well above -20, so only the look point's own floor
  // acts and the joint shift stays zero.
  a.pitch = a.pitchTarget = 0.3f;
  GmCamUpdate(&a, 0.02f, 6, GrPoint3{0, 0, -5}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  EXPECT_EQ(a.lookAt.position.z, -20);
  // An eye that would end at -10 lifts eye, reverse eye and look point by 10.
  CamState b;
  b.flags = CAM_FLAG_NO_SIGHT | CAM_FLAG_NO_TERRAIN;
  b.distance = b.distanceTarget = 100;
  // Eye height is -30 - 100 * -0.2 = -10. The distance cap at this pitch is 60 / 0.2 = 300, so the
  // distance of 100 is untouched.
  b.pitch = b.pitchTarget = std::asin(-0.2f);
  GmCamUpdate(&b, 0.02f, 6, GrPoint3{0, 0, -30}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  EXPECT_NEAR(b.eye.position.z, -20, 1e-3f);
  EXPECT_NEAR(b.reverseEye.position.z, -20, 1e-3f);
  EXPECT_NEAR(b.lookAt.position.z, -40, 1e-3f);
}

TEST(GmCamState, TeleportSnapsAllThreeSprings) {
  GmCamDoubles::Reset(kGridFlat, kWorld);
  CamState s;
  s.flags = CAM_FLAG_NO_SIGHT | CAM_FLAG_NO_TERRAIN;
  GmCamUpdate(&s, 0.02f, 6, GrPoint3{0, 0, -100}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  // The first update snapped from the unset springs. This goal moves 10 units, and rate 10 over
  // 0.02 s covers a fifth of that, leaving the look point near 2.
  GmCamUpdate(&s, 0.02f, 6, GrPoint3{10, 0, -100}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  EXPECT_LT(s.lookAt.position.x, 10);  // a small move slides
  // The jump is measured from the previous goal, not from the sliding position: 610 - 10 = 600,
  // past the 500 limit.
  GmCamUpdate(&s, 0.02f, 6, GrPoint3{610, 0, -100}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  EXPECT_EQ(s.lookAt.position.x, 610);
  EXPECT_EQ(s.eye.position.x, s.eye.goal.x);
  EXPECT_EQ(s.reverseEye.position.x, s.reverseEye.goal.x);
}

// The rate of 10 per second gives a full step at 0.1 s and half a step at 0.05 s, so 0.9 towards
// 1.3 lands on 1.1.
TEST(GmCamState, FieldOfViewWithinOneFrameAtTenFps) {
  GmCamDoubles::Reset(kGridFlat, kWorld);
  CamState s;
  s.flags = CAM_FLAG_NO_SIGHT | CAM_FLAG_NO_TERRAIN;
  GmCamUpdate(&s, 0.1f, 6, GrPoint3{0, 0, -100}, GrPoint2{1, 0}, 0.9f);
  EXPECT_EQ(s.fov, 0.9f);
  GmCamUpdate(&s, 0.05f, 6, GrPoint3{0, 0, -100}, GrPoint2{1, 0}, 1.3f);
  EXPECT_NEAR(s.fov, 0.9f + 0.5f * 0.4f, 1e-6f);
}

TEST(GmCamState, SightPullInThenLift) {
  GmCamDoubles::Reset(kGridFlat, kWorld);
  CamState s;
  s.pitch = s.pitchTarget = 0.5f;
  s.yaw = s.yawTarget = 0;
  GmCamDoubles::S().sightFraction = 0.25f;
  // Unset springs snap to their goals, so one frame exposes the solved eye without spring lag.
  GmCamUpdate(&s, 0.02f, 6, GrPoint3{0, 0, -300}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  // A quarter of the way from the look point to the eye.
  EXPECT_NEAR(s.eye.position.x, -0.25f * 400 * std::cos(0.5f), 0.01f);
  // The expected height is that of the pull-in alone, so the sphere lift must leave this eye where
  // it is.
  EXPECT_NEAR(s.eye.position.z, -300 - 0.25f * 400 * std::sin(0.5f), 0.01f);
  // Without sight tests the eye stays at its full distance.
  CamState n;
  // The blocking fraction of 0.25 is still in force; this flag skips both the sight test and the
  // lift.
  n.flags = CAM_FLAG_NO_SIGHT;
  n.pitch = n.pitchTarget = 0.5f;
  n.yaw = n.yawTarget = 0;
  GmCamUpdate(&n, 0.02f, 6, GrPoint3{0, 0, -300}, GrPoint2{1, 0}, CAM_FOV_DEFAULT);
  EXPECT_NEAR(n.eye.position.x, -400 * std::cos(0.5f), 0.01f);
}

TEST(GmCamState, RotateAndZoomOperations) {
  CamState s;
  s.yawTarget = 3.0f, s.yaw = 3.0f;
  s.flags     = CAM_FLAG_PERSISTENT;
  // 3.0 + 0.5 passes pi and wraps to about -2.78. The yaw is then shifted by a full turn to about
  // -3.28, outside the usual range, so that smoothing covers 0.5 rather than nearly a whole
  // circle.
  GmCamRotateYaw(&s, 0.5f, false);
  EXPECT_NEAR(s.yawTarget, 3.5f - CAM_TWO_PI, 1e-6f);
  EXPECT_EQ(s.m_persistentAngle, s.yawTarget);
  EXPECT_NEAR(s.yaw, 3.0f - CAM_TWO_PI, 1e-6f);  // unwrapped towards the target
  // Rotating the pitch by hand also switches to type 1; under type 0 the next update would
  // overwrite the target from the distance curve.
  GmCamRotatePitch(&s, 2, true);
  EXPECT_EQ(s.type, 1);
  EXPECT_EQ(s.pitchTarget, 0.9424779f);
  EXPECT_EQ(s.pitch, 0.9424779f);
  EXPECT_EQ(s.persistentPitch, 0.9424779f);
  GmCamZoomBy(&s, 1000, false);
  EXPECT_EQ(s.distanceTarget, 900);
  EXPECT_EQ(s.persistentDistance, 900);
  s.distanceTarget = 118.75f;
  // One notch is 93.75 units, so 118.75 drops to exactly 25, and the distance follows without
  // smoothing.
  GmCamZoomNotches(&s, 1);
  EXPECT_EQ(s.distanceTarget, 25);
  EXPECT_EQ(s.distance, 25);
  EXPECT_EQ(s.sinceZoom, 0);
  s.sinceZoom = 5;
  // Zero notches returns early, so the zoom timer keeps running.
  GmCamZoomNotches(&s, 0);
  EXPECT_EQ(s.sinceZoom, 5);
}

TEST(GmCamState, SpringSpeedLimitAndUnsetStart) {
  CamSpring sp;
  GmCamSpringSetUnset(&sp);
  // An unset goal counts as an infinite jump, so the spring snaps despite a speed limit of 1 unit
  // for this frame.
  GmCamSpringUpdate(&sp, 0.1f, 10, 10, GrPoint3{1, 2, 3}, true);
  EXPECT_EQ(sp.position.x, 1);
  // Rate 10 at 0.1 s reaches the goal, but 10 units a second allow 1.
  GmCamSpringUpdate(&sp, 0.1f, 10, 10, GrPoint3{101, 2, 3}, true);
  EXPECT_NEAR(sp.position.x, 2, 1e-5f);
}

TEST(GmCamState, ResetKeepsTheTimersButTheReset) {
  CamState s;
  s.sinceZoom  = 1;
  s.flags      = CAM_FLAG_FREE_LOOK | CAM_FLAG_PERSISTENT;
  s.tension    = 0.2f;
  s.sinceReset = 9;
  GmCamStateReset(&s, 1.0f);
  EXPECT_EQ(s.flags, CAM_FLAG_PERSISTENT);
  EXPECT_EQ(s.sinceZoom, 1);
  EXPECT_EQ(s.sinceReset, 0);
  EXPECT_EQ(s.tension, 6);
  EXPECT_EQ(s.fov, 1.0f);
  // The unset yaw makes the next update start from the facing.
  EXPECT_EQ(s.yaw, kInf);
  EXPECT_FALSE(GmCamSpringIsSet(s.eye));
}

}  // namespace
