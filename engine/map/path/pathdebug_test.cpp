// The path debug view's walls on the generator's layouts: a corridor's four
// sides, an L's seven walls (the piece of the lower arm's top that the upper
// arm leaves open), and for every layout the walls' total length equal to
// its outline's perimeter (worked out by hand from the layouts' rectangles).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/map/path/pathdebug.h"
#include "engine/map/path/pathtest.h"

namespace {
struct PathTestCase {
  int   layout;
  float x, y;
  int   direct, located;
  float lx, ly;
};
struct PathTestChunk {
  const char* name;
  int         maps, trapezoids, nodes, outOfSync;
};
#include "pathlayouts.inc"

// Segments as sorted text, each with its ends in order.
std::vector<std::string> Text(std::vector<PathDebugSegment> s) {
  std::vector<std::string> out;
  for (PathDebugSegment& g : s) {
    if (std::make_pair(g.x1, g.y1) < std::make_pair(g.x0, g.y0))
      std::swap(g.x0, g.x1), std::swap(g.y0, g.y1);
    char buf[96];
    snprintf(buf, sizeof buf, "%g,%g-%g,%g", g.x0, g.y0, g.x1, g.y1);
    out.push_back(buf);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<PathDebugSegment> Walls(const char* name) {
  std::vector<PathDebugSegment> walls;
  for (const PathTestLayout& l : kPathLayouts)
    if (std::string(l.name) == name) {
      TestPath path(1);
      EXPECT_TRUE(path.Link(0, Records(l))) << name;
      PathDebugCollectWalls(path.path->staticData->map[0], &walls);
      return walls;
    }
  ADD_FAILURE() << "no layout " << name;
  return walls;
}

TEST(PathDebug, WallsOfACorridorAndAnL) {
  EXPECT_EQ((std::vector<std::string>{"0,0-0,200", "0,0-1000,0", "0,200-1000,200", "1000,0-1000,200"}),
            Text(Walls("corridor")));
  EXPECT_EQ((std::vector<std::string>{"0,0-0,200", "0,0-1000,0", "0,200-800,200", "1000,0-1000,200",
                                      "1000,200-1000,1000", "800,1000-1000,1000", "800,200-800,1000"}),
            Text(Walls("l_shape")));
}

TEST(PathDebug, WallsAddUpToTheOutline) {
  struct Case {
    const char* layout;
    double      perimeter;
  } cases[] = {
      {"corridor", 2400},
      {"l_shape", 4000},
      // Rooms of 400 x 400 and 400 x 200 joined by a 200 x 100 corridor.
      {"two_rooms", 1600 + 1200 + 400 - 200},
      // A 400 x 200 box with a triangle of legs 200 * sqrt(2) on top.
      {"triangle", 400 + 200 + 200 + 2 * 200 * std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    double length = 0;
    for (const PathDebugSegment& s : Walls(c.layout))
      length += std::hypot((double)s.x1 - s.x0, (double)s.y1 - s.y0);
    EXPECT_NEAR(c.perimeter, length, 1e-3) << c.layout;
  }
}

}  // namespace

// The debug model over the graphics layer's recording back end, with the
// ground at altitude x / 10.
#include "base/rtl/handle.h"
#include "engine/map/path.h"

float MapQueryAltitudeSimple(const PathPoint& p, float) { return p.x / 10; }

namespace {

float Slope(float x, float) { return x / 10; }

TEST(PathDebug, WallBandsAtTheGround) {
  std::vector<PathDebugBatch> batches;
  PathDebugWallGeometry({{0, 0, 1000, 0}, {50, 10, 50, 90}}, Slope, &batches);
  ASSERT_EQ(1u, batches.size());
  EXPECT_EQ((std::vector<float>{0, 0, 100, 0, 0, -100, 1000, 0, 0, 1000, 0, 200,  //
                                50, 10, 105, 50, 10, -95, 50, 90, -95, 50, 90, 105}),
            batches[0].vertices);
  EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), batches[0].indices);
  // 10,000 quads take 60,000 indices: one batch; one more starts a second.
  for (uint32_t n : {10000u, 10001u}) {
    batches.clear();
    PathDebugWallGeometry(std::vector<PathDebugSegment>(n, {0, 0, 1, 1}), Slope, &batches);
    ASSERT_EQ(n == 10000 ? 1u : 2u, batches.size());
    EXPECT_EQ(60000u, batches[0].indices.size());
    EXPECT_EQ(40000u, batches[0].vertices.size() / 3);
    EXPECT_EQ(39999, batches[0].indices.back());
    if (n == 10001) {
      EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3}), batches[1].indices);
    }
  }
}

TEST(PathDebug, ModelBuiltRecolouredAndFreed) {
  const PathTestLayout* corridor = nullptr;
  for (const PathTestLayout& l : kPathLayouts)
    if (std::string(l.name) == "corridor")
      corridor = &l;
  ASSERT_TRUE(corridor);
  TestPath path(1);
  ASSERT_TRUE(path.Link(0, Records(*corridor)));
  CArray<HGrModel> models;
  EXPECT_EQ(nullptr, PathDebugCollectModel(path.path, &models));
  EXPECT_EQ(0u, models.Count());
  PathToggleDebugRender(path.path, 0xFFFF0000);
  HGrModel model = PathDebugCollectModel(path.path, &models);
  ASSERT_TRUE(model);
  ASSERT_EQ(1u, models.Count());
  EXPECT_EQ(model, models[0]);
  // A new colour keeps the model.
  PathDebugRender(path.path, 1, 0xFF00FF00);
  EXPECT_EQ(model, PathDebugCollectModel(path.path, &models));
  // Toggled again: freed.
  PathToggleDebugRender(path.path, 0xFF00FF00);
  EXPECT_EQ(nullptr, PathDebugCollectModel(path.path, &models));
  // Shown when the path is destroyed: released with it (the sanitizer's
  // leak check).
  PathToggleDebugRender(path.path, 0xFF00FF00);
  EXPECT_TRUE(PathDebugCollectModel(path.path, &models));
}

TEST(PathDebug, NoWallsNoModel) {
  // A path map of no trapezoids and no obstacles.
  TestPath path(1);
  PathDebugRender(path.path, 1, 0xFFFF0000);
  CArray<HGrModel> models;
  EXPECT_EQ(nullptr, PathDebugCollectModel(path.path, &models));
  // No path maps at all: nothing happens.
  TestPath none(0);
  PathDebugRender(none.path, 1, 0xFFFF0000);
  EXPECT_EQ(nullptr, PathDebugCollectModel(none.path, &models));
}

}  // namespace
