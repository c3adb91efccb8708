/*
 * Checks the spring steppers and the pregame camera maths against tables from an included data
 * file, and the small wrap, clamp and mode rules against values written in place. The rows of the
 * tables are read through the two case structs, which is why these stand before the include. Both
 * table tests run the code on a row and compare through one helper with a tolerance, counting rows
 * so that a failure names its case.
 */
#include "ov/ui/uipregamemath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct SpringCase {
  float    t, value, target, velocity, dt;
  int      steps;
  float    expectValue, expectVelocity;
};
struct CameraCase {
  GrPoint3 anchor;
  float    pitch, yaw, distance, offsetX, offsetY, fov, a, b;
  GrPoint3 eye, target;
  float    visible;
  float    extent[2];
};
#include "ov/ui/testdata/pregame_camera.inc"

constexpr float EPS = 1e-5f;

// Within 1e-5, relative for large values.
void Near(float expect, float actual, const char* what, int i) {
  // An expected 250 may be off by 0.0025, while an expected 0.2 may be off by 0.00001, since the
  // scale never drops below 1.
  EXPECT_NEAR(expect, actual, EPS * std::fmax(1.0f, std::fabs(expect))) << what << " case " << i;
}

TEST(UiPregameMath, SpringsMatchTheScript) {
  int i = 0;
  for (const SpringCase& c : kSpringCases) {
    // The same case runs through the springs of one, two and three values, so they are held to the
    // same expected result.
    MathSpring1 one = {c.t, c.value, c.target, c.velocity};
    // The two-value spring steps both values with the shared factor; its
    // second value runs the mirrored case.
    MathSpring2 two = {c.t, {c.value, -c.value}, {c.target, -c.target}, {c.velocity, -c.velocity}};
    // The three-axis spring: the case, mirrored, and the case moved by 100.
    MathSpring3 three = {c.t, {c.value, -c.value, c.value + 100}, {c.target, -c.target, c.target + 100},
                         {c.velocity, -c.velocity, c.velocity}};
    // The springs carry value and velocity from step to step; the comparison comes after the last
    // one, so errors of single steps add up in it.
    for (int s = 0; s < c.steps; ++s) {
      MathSpringStep1(&one, c.dt);
      MathSpringStep2(&two, c.dt);
      MathSpringStep(&three, c.dt);
    }
    Near(c.expectValue, three.value[0], "red", i);
    Near(-c.expectValue, three.value[1], "green", i);
    // The shift by 100 costs float precision, so the tolerance is wider: for an expected value of
    // 0 it is 0.001 + 0.01 = 0.011.
    EXPECT_NEAR(c.expectValue + 100, three.value[2], 1e-3f + 1e-4f * std::fabs(c.expectValue + 100)) << i;
    Near(-c.expectVelocity, three.velocity[1], "velocity green", i);
    Near(c.expectValue, one.value, "value", i);
    Near(c.expectVelocity, one.velocity, "velocity", i);
    Near(c.expectValue, two.value[0], "x", i);
    Near(-c.expectValue, two.value[1], "y", i);
    Near(c.expectVelocity, two.velocity[0], "velocity x", i);
    Near(-c.expectVelocity, two.velocity[1], "velocity y", i);
    ++i;
  }
}

TEST(UiPregameMath, PoseFramingAndExtentMatchTheScript) {
  int i = 0;
  for (const CameraCase& c : kCameraCases) {
    GrPoint3 eye, target;
    UiPregamePose(c.anchor, c.pitch, c.yaw, c.distance, c.offsetX, c.offsetY, &eye, &target);
    Near(c.eye.x, eye.x, "eye x", i);
    Near(c.eye.y, eye.y, "eye y", i);
    Near(c.eye.z, eye.z, "eye z", i);
    Near(c.target.x, target.x, "target x", i);
    Near(c.target.y, target.y, "target y", i);
    Near(c.target.z, target.z, "target z", i);
    // Takes eye and target from the table, not the ones computed above, so an error in the pose
    // cannot spread into the framing checks.
    Near(c.visible, UiPregameVisibleHeight(c.anchor, c.eye, c.target, c.fov), "visible", i);
    float extent[2];
    UiPregameScreenExtent(c.anchor, c.eye, c.target, c.fov, c.a, c.b, extent);
    Near(c.extent[0], extent[0], "extent min", i);
    Near(c.extent[1], extent[1], "extent max", i);
    ++i;
  }
}

TEST(UiPregameMath, LookHeightWrapAndClamps) {
  // A small character whole and centred, a tall one from its head down.
  EXPECT_FLOAT_EQ(35.0f, UiPregameLookHeight(70, 121.75f));
  // With 60 of 70 visible the look point is 40, and half the view above it reaches the head at 70.
  EXPECT_FLOAT_EQ(70.0f - 30.0f, UiPregameLookHeight(70, 60));
  EXPECT_FLOAT_EQ(-3.0f, UiPregameWrapYaw(-3.0f));
  // 3.2 lies just above pi and wraps to about -3.083; the next check mirrors it.
  EXPECT_NEAR(3.2f - 6.2831853f, UiPregameWrapYaw(3.2f), 1e-6f);
  EXPECT_NEAR(-3.2f + 6.2831853f, UiPregameWrapYaw(-3.2f), 1e-6f);
  // Pitch and distance are both tried below, above and inside their limits.
  EXPECT_FLOAT_EQ(-0.24504423f, UiPregameClampPitch(-1));
  EXPECT_FLOAT_EQ(0.9424779f, UiPregameClampPitch(2));
  EXPECT_FLOAT_EQ(0.5f, UiPregameClampPitch(0.5f));
  EXPECT_FLOAT_EQ(85.0f, UiPregameClampDistance(10));
  EXPECT_FLOAT_EQ(250.0f, UiPregameClampDistance(1000));
  EXPECT_FLOAT_EQ(100.0f, UiPregameClampDistance(100));
  EXPECT_EQ(0u, UiPregameCameraControls(0));
  EXPECT_EQ((uint32_t)UI_PREGAME_CTL_HEADING, UiPregameCameraControls(1));
  EXPECT_EQ(7u, UiPregameCameraControls(2));
  EXPECT_EQ(7u, UiPregameCameraControls(3));
  // A mode without a case of its own allows no controls.
  EXPECT_EQ(0u, UiPregameCameraControls(9));
}

}  // namespace
