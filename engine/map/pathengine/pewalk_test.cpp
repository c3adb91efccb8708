// The external path engine's direction walk over a scripted mesh: a start
// off the mesh, a free walk to the rounded target, a blocked walk stopping
// on the edge (the meeting point truncated towards zero, nudged back to the
// edge's side), the slide along the edge, the point limit, and a blocking
// edge of zero length (the walk ends at the stop point). Expected points
// worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "engine/map/pathengine/pewalk.h"

namespace {

// On the mesh within 1,000 units of the origin; collisions answered in
// order from a script (none once it is used up).
class ScriptedMesh : public PeWalkMesh {
 public:
  std::deque<std::array<int32_t, 4>> edges;
  std::vector<std::array<int32_t, 4>> asked;  // from x, y, to x, y
  PePosition Locate(int32_t x, int32_t y) override {
    return PePosition{x, y, (x > 1000 || x < -1000 || y > 1000 || y < -1000) ? -1 : 7};
  }
  bool FirstCollision(const PePosition& from, int32_t x, int32_t y, int32_t edge[4]) override {
    asked.push_back({from.x, from.y, x, y});
    if (edges.empty())
      return false;
    for (int i = 0; i < 4; ++i)
      edge[i] = edges.front()[i];
    edges.pop_front();
    return true;
  }
};

struct Case {
  const char*                          what;
  PathPoint                            start;
  std::array<float, 2>                 move;
  bool                                 stop;
  uint32_t                             max;
  std::vector<std::array<int32_t, 4>>  edges;
  std::vector<std::array<float, 2>>    want;
};

TEST(PeWalk, Walks) {
  const Case cases[] = {
      {"start off the mesh", {1500, 0, 0, 0}, {10, 0}, false, 4, {}, {}},
      {"free: the rounded target only", {0.4f, 0.6f, 0, 0}, {10.4f, -3.6f}, false, 4, {}, {{10, -3}}},
      // The move's line meets the edge at (10.66, -3.198): truncated.
      {"blocked, stop flag: on the edge", {0, 0, 0, 0}, {20, -6}, true, 4, {{11, -10, 10, 10}}, {{10, -3}}},
      // Then along e = (-1, 20): the move projected is (0.349, -6.983), to
      // (10, -10) unblocked.
      {"blocked, slides along the edge",
       {0, 0, 0, 0},
       {20, -6},
       false,
       4,
       {{11, -10, 10, 10}},
       {{10, -3}, {10, -10}}},
      {"slide cut by the point limit", {0, 0, 0, 0}, {20, -6}, false, 1, {{11, -10, 10, 10}}, {{10, -3}}},
      // The meeting point (0.94, 0.59) truncates to (0, 0), right of the
      // edge (0, 10)-(2, -10): one unit in x brings it onto the edge.
      {"truncated past the edge: nudged back", {-5, 0, 0, 0}, {10, 1}, true, 4, {{0, 10, 2, -10}}, {{1, 0}}},
      {"an edge of zero length: stops at the start", {3, 4, 0, 0}, {10, 0}, false, 4, {{5, 5, 5, 5}}, {{3, 4}}},
      // Nearly parallel: the lines would meet 2^31 units away, so the stop
      // point is the start, right of the edge: a unit up, (0, 1). The slide's
      // move (999.99975, 0.0005) ends right of the edge too and moves a unit
      // up: to (1000, 2).
      {"an edge all but parallel: stops at the start, then slides",
       {0, 0, 0, 0}, {1000, 0}, false, 4, {{-1000000, 1, 1000000, 2}}, {{0, 1}, {1000, 2}}},
      {"an edge out of range: the walk ends", {0, 0, 0, 0}, {10, 0}, false, 4, {{5, -2147483647, 5, 10}}, {}},
      {"a move not finite: nothing", {0, 0, 0, 0}, {NAN, 0}, false, 4, {}, {}},
      {"a start out of range: nothing", {1e30f, 0, 0, 0}, {1, 0}, false, 4, {}, {}},
  };
  for (const Case& c : cases) {
    ScriptedMesh mesh;
    mesh.edges.assign(c.edges.begin(), c.edges.end());
    PathPoint points[4] = {};
    uint32_t  n         = PeWalk(&mesh, c.start, c.move.data(), c.stop, c.max, points);
    ASSERT_EQ(c.want.size(), n) << c.what;
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ(c.want[i][0], points[i].x) << c.what << " point " << i;
      EXPECT_EQ(c.want[i][1], points[i].y) << c.what << " point " << i;
      EXPECT_EQ(0u, points[i].map) << c.what;
      EXPECT_EQ(0u, points[i].trapezoid) << c.what;
    }
  }
}

TEST(PeWalk, SlideStartsAtTheStopPoint) {
  ScriptedMesh mesh;
  mesh.edges.push_back({11, -10, 10, 10});
  PathPoint  points[2];
  const float move[2] = {20, -6};
  ASSERT_EQ(2u, PeWalk(&mesh, {0, 0, 0, 0}, move, false, 2, points));
  ASSERT_EQ(2u, mesh.asked.size());
  EXPECT_EQ((std::array<int32_t, 4>{0, 0, 20, -6}), mesh.asked[0]);
  EXPECT_EQ((std::array<int32_t, 4>{10, -3, 10, -10}), mesh.asked[1]);
}

}  // namespace
