// Terrain clearance over the heightfield double and scripted profiles;
// expected values from testdata/gen_gmcam_cases.py.
#include <gtest/gtest.h>

#include <cmath>

#include "ov/ui/game/gmcamint.h"
#include "ov/ui/game/testing/gmcam_doubles.h"

namespace {
constexpr float kInf = HUGE_VALF;
#include "gmcam_cases.inc"

TEST(GmCamTerrain, SphereLiftMatchesTheSweepOverTheGrid) {
  for (const LiftCase& c : kLiftCases) {
    GmCamDoubles::Reset(c.grid, kWorld);
    GrPoint3 got = GmCamSphereLift(c.p, 50);
    SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y << ", " << c.p.z);
    EXPECT_EQ(got.x, c.p.x);
    EXPECT_EQ(got.y, c.p.y);
    EXPECT_NEAR(got.z, c.expect.z, 0.1f);  // the sweep starts 10,000 above
  }
}

TEST(GmCamTerrain, EyeInsideAHillRestsOnTheSlope) {
  // The plane rises 0.5 per unit of x: a 50-unit sphere's centre rests
  // 50 x sqrt(1.25) above it.
  GmCamDoubles::Reset(kGridHill, kWorld);
  float    ground = GmCamDoubles::Height(500, 300);
  GrPoint3 got    = GmCamSphereLift(GrPoint3{500, 300, ground + 20}, 50);
  EXPECT_NEAR(got.z, ground - 50 * std::sqrt(1.25f), 0.01f);
  // Terrain below the sphere never pulls the eye down.
  EXPECT_EQ(GmCamSphereLift(GrPoint3{500, 300, ground - 200}, 50).z, ground - 200);
}

TEST(GmCamTerrain, OutsideTheMapOrNotFiniteUnchanged) {
  GmCamDoubles::Reset(kGridOutpost, kWorld);
  for (GrPoint3 p : {GrPoint3{kWorld[0] - 1, 0, 100}, GrPoint3{0, kWorld[3], 100}, GrPoint3{kWorld[2], 0, 100},
                     GrPoint3{NAN, 0, 100}, GrPoint3{0, 0, NAN}}) {
    GrPoint3 got = GmCamSphereLift(p, 50);
    EXPECT_TRUE(memcmp(&got, &p, sizeof(p)) == 0);
  }
}

TEST(GmCamTerrain, SlopeWalksOverProfiles) {
  GmCamDoubles::Reset(kGridFlat, kWorld);
  CamState s;
  for (const SlopeCase& c : kSlopeCases) {
    SCOPED_TRACE(c.name);
    GmCamDoubles::S().profileScripted = true;
    GmCamDoubles::S().profile.assign(c.points, c.points + c.count);
    // The profile runs along +x: the eye lies towards -direction.
    float got = GmCamTerrainSlope(&s, GrPoint2{-1, 0}, c.a0, c.D, c.look);
    ASSERT_TRUE(std::isfinite(got));
    EXPECT_NEAR(got, c.expect, 1e-3f);
  }
}

TEST(GmCamTerrain, ZeroDistanceKeepsTheSlopeWithoutAskingTheMap) {
  GmCamDoubles::Reset(kGridFlat, kWorld);
  CamState s;
  EXPECT_EQ(GmCamTerrainSlope(&s, GrPoint2{1, 0}, -0.3f, 0, GrPoint3{0, 0, -50}), -0.3f);
  EXPECT_EQ(GmCamDoubles::S().profileCalls, 0u);
}

TEST(GmCamTerrain, PitchOverFlatGroundAndItsGuards) {
  GmCamDoubles::Reset(kGridFlat, kWorld);
  CamState s;
  const GrPoint3 look = {0, 0, -100};
  EXPECT_EQ(GmCamTerrainPitch(&s, GrPoint2{1, 0}, 0.3f, 400, look), 0.3f);
  EXPECT_EQ(GmCamTerrainPitch(&s, GrPoint2{0, 0}, -0.4f, 400, look), -0.4f);
  // A pitch that would sink the eye into flat ground is raised over it.
  float raised = GmCamTerrainPitch(&s, GrPoint2{1, 0}, -0.4f, 400, look);
  EXPECT_GT(raised, -0.4f);
  s.flags = CAM_FLAG_NO_TERRAIN;
  EXPECT_EQ(GmCamTerrainPitch(&s, GrPoint2{1, 0}, -0.4f, 400, look), -0.4f);
}

TEST(GmCamTerrain, ProfileListKeepsItsStorage) {
  GmCamDoubles::Reset(kGridOutpost, kWorld);
  CamState s;
  GmCamTerrainSlope(&s, GrPoint2{1, 0}, -0.1f, 400, GrPoint3{0, 0, -700});
  const GrPoint3* storage = s.m_lineList.Ptr();
  GmCamTerrainSlope(&s, GrPoint2{0, 1}, -0.1f, 300, GrPoint3{10, 0, -700});
  EXPECT_EQ(s.m_lineList.Ptr(), storage);
}

TEST(GmCamTerrain, SweptSphereAgainstOneTriangle) {
  // A flat triangle at z = 0 (up is -z) under a sphere of radius 10 that
  // starts at z = -100 and moves down: contact after 90.
  const GrPoint3 tri[3] = {{0, 0, 0}, {100, 0, 0}, {0, -100, 0}};
  float          t      = 0;
  ASSERT_TRUE(GmCamSweepSphereTriangle(GrPoint3{10, -10, -100}, 10, GrPoint3{0, 0, 1}, 1000, tri, &t));
  EXPECT_NEAR(t, 90, 1e-4f);
  // Out of reach, and past an edge: the edge is met by the sphere's side.
  EXPECT_FALSE(GmCamSweepSphereTriangle(GrPoint3{10, -10, -100}, 10, GrPoint3{0, 0, 1}, 80, tri, &t));
  ASSERT_TRUE(GmCamSweepSphereTriangle(GrPoint3{-6, -10, -100}, 10, GrPoint3{0, 0, 1}, 1000, tri, &t));
  EXPECT_NEAR(t, 100 - 8, 1e-3f);
  // A sphere that starts below the plane never touches it.
  EXPECT_FALSE(GmCamSweepSphereTriangle(GrPoint3{10, -10, 5}, 10, GrPoint3{0, 0, 1}, 1000, tri, &t));
}

}  // namespace
