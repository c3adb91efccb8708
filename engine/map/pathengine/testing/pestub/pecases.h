#pragma once
// Tests: walks, paths and altitudes over the test mesh against
// peoracle.py's answers (peexpect.inc), through the binding's object or the
// map core's queries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/map/pathengine.h"

// A file's bytes (the oracle's mesh, the generator's map); empty when it
// cannot be read.
inline std::string PeReadFile(const char* path) {
  std::string s;
  FILE*       f = fopen(path, "rb");
  if (!f)
    return s;
  char   buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    s.append(buf, n);
  fclose(f);
  return s;
}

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

// The cases through any answerer: walk(start, move, stop, max, count,
// points), path(start, goal, max, count, points), altitude(point, out) ->
// found.
template <class Walk, class Path, class Altitude>
void PeExpectAnswers(Walk walk, Path path, Altitude altitude) {
  for (const PeWalkCase& c : kPeWalks) {
    PathPoint points[4];
    uint32_t  n = 99;
    walk(PathPoint{c.start[0], c.start[1], 0, 0}, c.move, c.stop, c.max, &n, points);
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
    path(PathPoint{c.start[0], c.start[1], 0, 0}, PathPoint{c.goal[0], c.goal[1], 0, 0}, c.max, &n, points);
    SCOPED_TRACE(testing::Message() << "path from " << c.start[0] << ", " << c.start[1] << " max " << c.max);
    ASSERT_EQ(c.count, n);
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ((float)c.points[i][0], points[i].x);
      EXPECT_EQ((float)c.points[i][1], points[i].y);
    }
  }
  for (const PeAltitudeCase& c : kPeAltitudes) {
    float value = 99;
    SCOPED_TRACE(testing::Message() << "altitude at " << c.x << ", " << c.y);
    EXPECT_EQ(c.found, altitude(PathPoint{c.x, c.y, 0, 0}, &value));
    EXPECT_EQ(c.altitude, value);
  }
}

// The cases through the binding's object.
inline void PeExpectOracleAnswers(PeObject* pe) {
  ASSERT_TRUE(PeHasMesh(pe));
  PeExpectAnswers(
      [pe](const PathPoint& s, const float* m, bool stop, uint32_t max, uint32_t* n, PathPoint* p) {
        PeMoveDir(pe, s, m, stop, max, n, p);
      },
      [pe](const PathPoint& s, const PathPoint& g, uint32_t max, uint32_t* n, PathPoint* p) {
        PeFindPath(pe, s, g, max, n, p);
      },
      [pe](const PathPoint& at, float* out) { return PeQueryAltitude(pe, at, out); });
}
