// Path search and smoothing on the cases of tools/worldgen/chunks/pathsearch.py:
// ways on fixed layouts, 200 random mazes against the exact shortest way,
// a ground with a bridge plane (portals, a blocked door plane, a one-way
// portal); the fallbacks and the scratch left empty. Direction walks (stops,
// slides, portal crossings, the map rectangle) and the obstacle sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/map/map.h"
#include "engine/map/path/pathint.h"
#include "engine/map/path/pathsearchcases.h"
#include "engine/map/path/pathtest.h"

// The map core's rectangle, as the walks read it.
MathRect g_testMapRect = {-100000, -100000, 100000, 100000};
void     MapGetRect(MathRect* out) { *out = g_testMapRect; }

namespace {

constexpr float kTolerance = 0.02f;

PathPoint P0(float x, float y) { return PathPoint{x, y, 0, 0}; }

struct LayoutPath : TestPath {
  explicit LayoutPath(const PathTestLayout& l) : TestPath(1) {
    EXPECT_TRUE(Link(0, Records(l))) << l.name;
    Finish();
  }
};

// Every search leaves its scratch empty.
void ExpectClean(PathState* path) {
  EXPECT_EQ(path->openQueue.Count(), 0u);
  EXPECT_EQ(path->liveNodes.Count(), 0u);
  EXPECT_EQ(path->crossings.Count(), 0u);
  for (PathSearchNode* n : path->nodeTable)
    ASSERT_EQ(n, nullptr);
}

std::vector<PathPoint> Find(PathState* path, const PathPoint& s, const PathPoint& g, float maxLength = 1e9f,
                            uint32_t maxCount = 64) {
  std::vector<PathPoint> out(maxCount);
  uint32_t               n = 12345;
  PathFindPath(path, s, g, maxLength, maxCount, &n, out.data());
  EXPECT_LE(n, maxCount);
  out.resize(n);
  ExpectClean(path);
  return out;
}

bool InUnion(const MathRect* rects, uint32_t count, double x, double y) {
  for (uint32_t i = 0; i < count; ++i)
    if (rects[i].x0 - kTolerance <= x && x <= rects[i].x1 + kTolerance && rects[i].y0 - kTolerance <= y &&
        y <= rects[i].y1 + kTolerance)
      return true;
  return false;
}

// The segment stays in the union of the (slightly grown) rectangles: between
// the crossings of the rectangles' edge lines each piece is in one or not.
bool SegmentInUnion(const MathRect* rects, uint32_t count, const PathPoint& a, const PathPoint& b) {
  std::vector<double> ts = {0, 1};
  const double        dx = (double)b.x - a.x, dy = (double)b.y - a.y;
  for (uint32_t i = 0; i < count; ++i) {
    for (double x : {rects[i].x0 - kTolerance, rects[i].x1 + kTolerance})
      if (dx != 0 && (x - a.x) / dx > 0 && (x - a.x) / dx < 1)
        ts.push_back((x - a.x) / dx);
    for (double y : {rects[i].y0 - kTolerance, rects[i].y1 + kTolerance})
      if (dy != 0 && (y - a.y) / dy > 0 && (y - a.y) / dy < 1)
        ts.push_back((y - a.y) / dy);
  }
  std::sort(ts.begin(), ts.end());
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    const double m = (ts[i] + ts[i + 1]) / 2;
    if (!InUnion(rects, count, a.x + m * dx, a.y + m * dy))
      return false;
  }
  return true;
}

void ExpectPoints(const std::vector<PathPoint>& got, uint32_t count, const PathWayPoint* want, const char* name) {
  ASSERT_EQ(got.size(), count) << name;
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, kTolerance) << name << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, kTolerance) << name << " point " << i;
    EXPECT_EQ(got[i].map, (uint32_t)want[i].map) << name << " point " << i;
    EXPECT_NE(got[i].trapezoid, 0u) << name << " point " << i;
    if (i) {
      EXPECT_FALSE(got[i].x == got[i - 1].x && got[i].y == got[i - 1].y) << name << " point " << i;
    }
  }
}

TEST(PathSearch, WaysOnLayouts) {
  for (const PathWayCase& c : kPathWays) {
    LayoutPath p(c.layout);
    ExpectPoints(Find(p.path, PathPoint{c.start[0], c.start[1], 0, 0}, PathPoint{c.goal[0], c.goal[1], 0, 0}),
                 c.count, c.points, c.layout.name);
  }
  // maxCount 1 on the L: its corner only.
  const PathWayCase& l = kPathWays[1];
  LayoutPath         p(l.layout);
  std::vector<PathPoint> one = Find(p.path, PathPoint{l.start[0], l.start[1], 0, 0}, PathPoint{l.goal[0], l.goal[1], 0, 0},
                                    1e9f, 1);
  ExpectPoints(one, 1, l.points, "maxCount 1");
}

TEST(PathSearch, SameTrapezoidAndSnappedGoals) {
  LayoutPath corridor(kPathWays[0].layout);
  // In the start's trapezoid: the located goal alone, snapped when needed.
  std::vector<PathPoint> got = Find(corridor.path, PathPoint{100, 100, 0, 0}, PathPoint{700, 230, 0, 0});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 700.0f);
  EXPECT_EQ(got[0].y, 200.0f);
  EXPECT_NE(got[0].trapezoid, 0u);
  // A goal 30 units beside the L's far side is snapped onto it and reached.
  LayoutPath l(kPathWays[1].layout);
  PathPoint  located;
  ASSERT_NE(PathLocatePoint(l.path, PathPoint{1030, 900, 0, 0}, &located), nullptr);
  got = Find(l.path, PathPoint{100, 100, 0, 0}, PathPoint{1030, 900, 0, 0});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].x, 800.0f);
  EXPECT_EQ(got[0].y, 200.0f);
  EXPECT_EQ(got[1].x, located.x);
  EXPECT_EQ(got[1].y, located.y);
  // A start 50 units or more away, or not finite: nothing.
  EXPECT_TRUE(Find(l.path, PathPoint{100, -60, 0, 0}, PathPoint{900, 900, 0, 0}).empty());
  EXPECT_TRUE(Find(l.path, PathPoint{NAN, 100, 0, 0}, PathPoint{900, 900, 0, 0}).empty());
  EXPECT_TRUE(Find(l.path, PathPoint{100, 100, 1, 0}, PathPoint{900, 900, 0, 0}).empty());
  // A goal that is not finite gives no direction for the straight walk.
  EXPECT_TRUE(Find(l.path, PathPoint{100, 100, 0, 0}, PathPoint{INFINITY, 900, 0, 0}).empty());
}

TEST(PathSearch, RandomMazesAgainstTheExactWay) {
  uint32_t n = 0;
  double   worst = 0;
  for (const PathMazeCase& c : kPathMazes) {
    LayoutPath                   p(c.layout);
    const PathPoint              s   = {c.start[0], c.start[1], 0, 0};
    const std::vector<PathPoint> got = Find(p.path, s, PathPoint{c.goal[0], c.goal[1], 0, 0});
    ASSERT_FALSE(got.empty()) << c.layout.name;
    EXPECT_EQ(got.back().x, c.goal[0]) << c.layout.name;
    EXPECT_EQ(got.back().y, c.goal[1]) << c.layout.name;
    double    length = 0;
    PathPoint from   = s;
    for (const PathPoint& q : got) {
      EXPECT_TRUE(SegmentInUnion(c.rects, c.rectCount, from, q))
          << c.layout.name << " (" << from.x << "," << from.y << ")-(" << q.x << "," << q.y << ")";
      length += std::hypot((double)q.x - from.x, (double)q.y - from.y);
      from = q;
    }
    EXPECT_LE(length, c.length * 1.05 + 0.01) << c.layout.name;
    EXPECT_GE(length, c.length - 0.05) << c.layout.name;
    worst = std::max(worst, length / c.length);
    ++n;
  }
  EXPECT_EQ(n, 200u);
  printf("worst length ratio over the exact way: %.5f\n", worst);
}

PathState* ImportBridge(bool oneway) {
  const std::vector<uint8_t> b       = ReadChunk(oneway ? "ubridge_oneway" : "ubridge");
  const uint32_t             guid[4] = {1, 2, 3, 4};
  EXPECT_FALSE(b.empty());
  return PathCreateFromBloat(guid, (uint32_t)b.size(), b.data(), nullptr);
}

TEST(PathSearch, BridgeDoorAndOneWayPortal) {
  for (const PathBridgeCase& c : kPathBridgeWays) {
    PathState* path = ImportBridge(c.oneway);
    ASSERT_NE(path, nullptr) << c.name;
    if (c.blocked)
      PathBlockPortal(path, 1);
    ExpectPoints(Find(path, c.start, c.goal), c.count, c.points, c.name);
    PathDestroy(path);
  }
}

TEST(PathSearch, FallbacksWalkTowardTheGoal) {
  // No trapezoid holds the goal: a straight walk toward it, up to the wall.
  LayoutPath             corridor(kPathWays[0].layout);
  std::vector<PathPoint> got = Find(corridor.path, P0(100, 100), P0(500, 400));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].x, 100 + 100 * 4.0f / 3.0f, 0.05);
  EXPECT_EQ(got[0].y, 200);
  // A maximum length shorter than every way: the walk goes that far.
  PathState* path = ImportBridge(false);
  ASSERT_NE(path, nullptr);
  got = Find(path, P0(100, 100), P0(900, 100), 250);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].x, 350, 0.05);
  EXPECT_EQ(got[0].map, 0u);
  // Blocking the terrain does not stop a way on the terrain.
  PathBlockPortal(path, 0);
  got = Find(path, P0(100, 100), P0(900, 150));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().x, 900);
  EXPECT_EQ(got.back().y, 150);
  PathDestroy(path);
}

TEST(PathSearch, PortalWithoutPartnerIsAWall) {
  // The generator's "bridge" chunk: the first floor of prop 9 (path map 2)
  // has a door portal on its trapezoid 3 whose partner never comes.
  const std::vector<uint8_t> b       = ReadChunk("bridge");
  const uint32_t             guid[4] = {1, 2, 3, 4};
  PathState*                 path    = PathCreateFromBloat(guid, (uint32_t)b.size(), b.data(), nullptr);
  ASSERT_NE(path, nullptr);
  const PathMap& floor = path->staticData->map[2];
  ASSERT_NE(floor.trapezoids[3].portalRight, PATH_NO_PORTAL);
  ASSERT_EQ(floor.portals[floor.trapezoids[3].portalRight].pair, nullptr);
  const PathTrapezoid& t = floor.trapezoids[3];
  const PathPoint      s = {(t.topLeftX + t.topRightX) / 2, (t.topY + t.bottomY) / 2, 2, 0};
  // Across the floor: found, never through the door.
  const std::vector<PathPoint> got = Find(path, s, PathPoint{50, 50, 2, 0});
  ASSERT_FALSE(got.empty());
  for (const PathPoint& q : got)
    EXPECT_EQ(q.map, 2u);
  // Toward the ground (path map 0) only the door leads: no way through it.
  for (const PathPoint& q : Find(path, s, PathPoint{900, 900, 0, 0}))
    EXPECT_EQ(q.map, 2u);
  PathDestroy(path);
}

std::vector<PathPoint> Walk(PathState* path, const PathPoint& s, float dx, float dy, float distance, uint32_t stop,
                            uint32_t maxCount = 16) {
  std::vector<PathPoint> out(maxCount);
  uint32_t               n = 12345;
  PathMoveDir(path, s, GrPoint2{dx, dy}, distance, stop, maxCount, &n, out.data());
  EXPECT_LE(n, maxCount);
  out.resize(n);
  return out;
}

TEST(PathWalk, StraightAndAlongTheAxes) {
  LayoutPath corridor(kPathWays[0].layout);
  // Along x the direction becomes (0.999999, 0.001).
  std::vector<PathPoint> got = Walk(corridor.path, P0(100, 100), 1, 0, 100, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FLOAT_EQ(got[0].x, 100 + 100 * 0.999999f);
  EXPECT_FLOAT_EQ(got[0].y, 100 + 100 * 0.001f);
  EXPECT_NE(got[0].trapezoid, 0u);
  got = Walk(corridor.path, P0(100, 100), -1, 0, 50, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FLOAT_EQ(got[0].x, 100 - 50 * 0.999999f);
  EXPECT_FLOAT_EQ(got[0].y, 100 + 50 * 0.001f);
  // Stop mode: the first wall ends the walk, there.
  got = Walk(corridor.path, P0(900, 100), 1, 0, 500, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FLOAT_EQ(got[0].x, 1000);
  EXPECT_NEAR(got[0].y, 100.1f, 1e-3);
  // Ending exactly on the L's inner edge: that point alone.
  LayoutPath  l(kPathWays[1].layout);
  const float d = 100 / 0.999999f;
  got           = Walk(l.path, P0(900, 100), 0, 1, d, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].y, 200, 1e-3);
  // A start 50 units or more off the walkable area, or not finite: nothing.
  EXPECT_TRUE(Walk(corridor.path, P0(100, 260), 1, 0, 100, 1).empty());
  EXPECT_TRUE(Walk(corridor.path, P0(NAN, 100), 1, 0, 100, 1).empty());
  EXPECT_TRUE(Walk(corridor.path, P0(100, 100), NAN, 0, 100, 1).empty());
}

TEST(PathWalk, SlidesAlongWalls) {
  LayoutPath corridor(kPathWays[0].layout);
  // A shallow hit on the top wall: the rest of the distance along it.
  const float            n   = std::sqrt(1.25f);
  std::vector<PathPoint> got = Walk(corridor.path, P0(100, 100), 1 / n, 0.5f / n, 500, 0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[0].x, 300, 0.01);
  EXPECT_EQ(got[0].y, 200);
  EXPECT_NEAR(got[1].x, 300 + (500 - std::sqrt(50000.0)), 0.05);
  EXPECT_EQ(got[1].y, 200);
  // Straight down onto the bottom wall (side 1): sliding toward its start,
  // the bottom-right corner, that is along +x.
  got = Walk(corridor.path, P0(100, 100), 0, -1, 300, 0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[0].x, 100.1, 0.01);
  EXPECT_EQ(got[0].y, 0);
  EXPECT_NEAR(got[1].x, 100.1 + (300 - 100 / 0.999999), 0.05);
  EXPECT_EQ(got[1].y, 0);
  // Into the L's outer corner from below the bend: up the right wall after
  // the bottom segment, the walk goes on in the upper arm.
  LayoutPath l(kPathWays[1].layout);
  got = Walk(l.path, P0(700, 100), 1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f), 2000, 0);
  ASSERT_FALSE(got.empty());
  for (const PathPoint& q : got) {
    const bool lower = q.x >= -0.01f && q.x <= 1000.01f && q.y >= -0.01f && q.y <= 200.01f;
    const bool upper = q.x >= 799.99f && q.x <= 1000.01f && q.y >= 199.99f && q.y <= 1000.01f;
    EXPECT_TRUE(lower || upper) << q.x << "," << q.y;
  }
  EXPECT_NEAR(got.back().x, 1000, 0.01);
  EXPECT_GT(got.back().y, 200);
}

TEST(PathWalk, PortalsDoorsAndTheMapRectangle) {
  PathState* path = ImportBridge(false);
  ASSERT_NE(path, nullptr);
  // Over the bridge: both crossings recorded with the map entered.
  std::vector<PathPoint> got = Walk(path, P0(300, 100), 1, 0, 500, 1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].x, 400);
  EXPECT_EQ(got[0].map, 1u);
  EXPECT_EQ(got[1].x, 600);
  EXPECT_EQ(got[1].map, 0u);
  EXPECT_NEAR(got[2].x, 300 + 500 * 0.999999f, 0.01);
  EXPECT_EQ(got[2].map, 0u);
  // The door plane blocked: the walk stops at its side as at a wall.
  PathBlockPortal(path, 1);
  got = Walk(path, P0(300, 100), 1, 0, 500, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 400);
  EXPECT_EQ(got[0].map, 0u);
  PathUnblockPortal(path, 1);
  // An end more than 1,024 units outside the map rectangle is not recorded.
  g_testMapRect = {-5000, -5000, -1200, -1200};
  got           = Walk(path, P0(100, 100), 0, -1, 50, 1);
  EXPECT_TRUE(got.empty());
  g_testMapRect = {-5000, -5000, -900, -900};
  got           = Walk(path, P0(100, 100), 0, -1, 50, 1);
  EXPECT_EQ(got.size(), 1u);
  g_testMapRect = {-100000, -100000, 100000, 100000};
  PathDestroy(path);
}

TEST(PathWalk, PortalWithoutPartnerIsAWall) {
  const std::vector<uint8_t> b       = ReadChunk("bridge");
  const uint32_t             guid[4] = {1, 2, 3, 4};
  PathState*                 path    = PathCreateFromBloat(guid, (uint32_t)b.size(), b.data(), nullptr);
  ASSERT_NE(path, nullptr);
  const PathTrapezoid& t = path->staticData->map[2].trapezoids[3];
  const PathPoint      s = {(t.topLeftX + t.topRightX) / 2, (t.topY + t.bottomY) / 2, 2, 0};
  for (uint32_t stop : {1u, 0u})
    for (const PathPoint& q : Walk(path, s, 1, 0, 2000, stop)) {
      EXPECT_EQ(q.map, 2u);
      EXPECT_LE(q.x, t.topRightX + 0.01f);
    }
  PathDestroy(path);
}

// A path whose obstacle grid holds the placements (one cell per 1,024 units).
struct ObstaclePath : TestPath {
  MathRect rect = {0, 0, 2048, 1024};
  explicit ObstaclePath(std::initializer_list<PathObstacle> placements) : TestPath(1) {
    std::vector<PathObstacle> p(placements);
    EXPECT_TRUE(PathObstacleGridBuild(rect, (uint32_t)p.size(), p.data(), &path->staticData->obstacles));
  }
  float Sweep(float x, float y, float dx, float dy, float radius, GrPoint2* c, float* r) {
    return PathFindObstacle(path, rect, P0(x, y), GrPoint2{dx, dy}, radius, rect, c, r);
  }
};

TEST(PathObstacleSweep, FirstContactAlongTheMove) {
  GrPoint2 c;
  float    r;
  // Head on: contact after 300 - 100 - 20 - 10 = 170 of a 100-unit move.
  ObstaclePath one({{300, 500, 20}});
  EXPECT_FLOAT_EQ(one.Sweep(100, 500, 100, 0, 10, &c, &r), 1.7f);
  EXPECT_EQ(c.x, 300);
  EXPECT_EQ(r, 20);
  // Touching while approaching: 0; touching while leaving: not stopped.
  EXPECT_EQ(one.Sweep(275, 500, 10, 0, 10, &c, &r), 0.0f);
  EXPECT_EQ(one.Sweep(325, 500, 10, 0, 10, &c, &r), INFINITY);
  EXPECT_EQ(c.x, INFINITY);
  EXPECT_EQ(r, 0);
  // Missing it, a zero move, an empty search rectangle: none.
  EXPECT_EQ(one.Sweep(100, 600, 100, 0, 10, &c, &r), INFINITY);
  EXPECT_EQ(one.Sweep(100, 500, 0, 0, 10, &c, &r), INFINITY);
  EXPECT_EQ(PathFindObstacle(one.path, one.rect, P0(100, 500), GrPoint2{1, 0}, 10, MathRect{5000, 5000, 6000, 6000},
                             &c, &r),
            INFINITY);
  // In one cell the smaller t wins; equal t keeps the first in cell order.
  ObstaclePath two({{300, 500, 10}, {200, 500, 10}});
  EXPECT_FLOAT_EQ(two.Sweep(100, 500, 10, 0, 10, &c, &r), 8.0f);
  EXPECT_EQ(c.x, 200);
  ObstaclePath tie({{300, 510, 10}, {300, 490, 10}});
  EXPECT_NEAR(tie.Sweep(100, 500, 10, 0, 10, &c, &r), (200 - std::sqrt(300.0f)) / 10, 1e-4);
  EXPECT_EQ(c.y, 510);
  // The first cell along the ray with a contact ends the sweep, and cells
  // are visited in order along it.
  ObstaclePath cells({{1500, 500, 10}, {900, 500, 10}});
  EXPECT_NEAR(cells.Sweep(100, 500, 100, 0, 10, &c, &r), 7.8f, 1e-5);
  EXPECT_EQ(c.x, 900);
  // A path without a grid: none.
  TestPath empty(1);
  EXPECT_EQ(PathFindObstacle(empty.path, one.rect, P0(100, 500), GrPoint2{1, 0}, 10, one.rect, &c, &r), INFINITY);
}
}  // namespace
