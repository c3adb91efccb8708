#pragma once
// Tests: the binding's walks, paths and altitudes over the test mesh
// against peoracle.py's answers (peexpect.inc), for an object that holds
// the mesh.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/map/pathengine.h"

struct PeWalkCase {
  float    start[2], move[2];
  bool     stop;
  uint32_t max, count;
  int32_t  points[4][2];
};
struct PePathCase {
  float    start[2], goal[2];
  uint32_t max, count;
  int32_t  points[8][2];
};
struct PeAltitudeCase {
  float x, y;
  bool  found;
  float altitude;
};
#include "peexpect.inc"

inline void PeExpectOracleAnswers(PeObject* pe) {
  ASSERT_TRUE(PeHasMesh(pe));
  for (const PeWalkCase& c : kPeWalks) {
    PathPoint points[4];
    uint32_t  n = 99;
    PeMoveDir(pe, PathPoint{c.start[0], c.start[1], 0, 0}, c.move, c.stop, c.max, &n, points);
    SCOPED_TRACE(testing::Message() << "walk from " << c.start[0] << ", " << c.start[1] << " max " << c.max);
    ASSERT_EQ(c.count, n);
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ((float)c.points[i][0], points[i].x);
      EXPECT_EQ((float)c.points[i][1], points[i].y);
      EXPECT_EQ(0u, points[i].map);
    }
  }
  for (const PePathCase& c : kPePaths) {
    PathPoint points[8];
    uint32_t  n = 99;
    PeFindPath(pe, PathPoint{c.start[0], c.start[1], 0, 0}, PathPoint{c.goal[0], c.goal[1], 0, 0}, c.max, &n,
               points);
    SCOPED_TRACE(testing::Message() << "path from " << c.start[0] << ", " << c.start[1] << " max " << c.max);
    ASSERT_EQ(c.count, n);
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ((float)c.points[i][0], points[i].x);
      EXPECT_EQ((float)c.points[i][1], points[i].y);
    }
  }
  for (const PeAltitudeCase& c : kPeAltitudes) {
    float altitude = 99;
    SCOPED_TRACE(testing::Message() << "altitude at " << c.x << ", " << c.y);
    EXPECT_EQ(c.found, PeQueryAltitude(pe, PathPoint{c.x, c.y, 0, 0}, &altitude));
    EXPECT_EQ(c.altitude, altitude);
  }
}
