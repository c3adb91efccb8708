#pragma once
// Test helpers: the search cases of tools/worldgen/chunks/pathsearch.py
// (layouts, start and goal pairs, their exact ways), for the tests and the
// benchmark.
#include "engine/map/path/pathtest.h"

struct PathMazeCase {
  PathTestLayout  layout;
  const MathRect* rects;
  uint32_t        rectCount;
  float           start[2], goal[2];
  double          length;  // the exact shortest way
};
struct PathWayPoint {
  float x, y;
  int   map;
};
struct PathWayCase {
  PathTestLayout layout;
  float          start[2], goal[2];
  uint32_t       count;
  PathWayPoint   points[4];
};
struct PathBridgeCase {
  const char*  name;
  PathPoint    start, goal;
  int          blocked, oneway;
  uint32_t     count;
  PathWayPoint points[6];
};
#include "pathsearch.inc"
