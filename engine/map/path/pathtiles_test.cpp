// The walkable tile map: the generator's layouts as gen_pathtiles.py
// rasterises them, on a map holding them and one cutting them; hand-made trapezoids on a 10 x 10-tile map (a row
// of 50 units marks the tile of its left x only, 100 units two, slanted
// sides move the rows, zero height marks nothing, trapezoids past the
// border are clipped) and the map rectangles refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/mem.h"
#include "engine/map/path.h"
#include "engine/map/path/pathtest.h"
#include "engine/map/path/pathtiles.h"
#include "pathtiles.inc"

// The generated layouts' include also lists cases and chunks other tests read.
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
}  // namespace

// The map core's rectangle (pathmove_test.cpp).
extern MathRect g_testMapRect;

namespace {

PathTrapezoid Trap(float topY, float tl, float tr, float bottomY, float bl, float br) {
  PathTrapezoid t{};
  t.portalLeft = t.portalRight = PATH_NO_PORTAL;
  t.topY = topY, t.topLeftX = tl, t.topRightX = tr;
  t.bottomY = bottomY, t.bottomLeftX = bl, t.bottomRightX = br;
  return t;
}

// Rows top first, '.' walkable, '#' not.
std::vector<std::string> Picture(const uint32_t dims[2], const std::vector<uint8_t>& tiles) {
  std::vector<std::string> rows;
  for (uint32_t y = 0; y < dims[1]; ++y) {
    std::string row;
    for (uint32_t x = 0; x < dims[0]; ++x)
      row += tiles[(size_t)y * dims[0] + x] ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

const MathRect kRect{0, 0, 960, 960};
const std::string kFull(10, '#');

TEST(PathTiles, TrapezoidsMarkTheirRows) {
  struct Case {
    const char*                what;
    std::vector<PathTrapezoid> traps;
    std::vector<std::string>   want;  // the rows that are not all '#', from the top
  } cases[] = {
      {"a row 50 wide across a tile border: its left tile", {Trap(960, 80, 130, 864, 80, 130)}, {".#########"}},
      {"a row 100 wide: two tiles", {Trap(960, 80, 180, 864, 80, 180)}, {"..########"}},
      {"a row exactly 96 wide from a border: two tiles", {Trap(960, 192, 288, 864, 192, 288)}, {"##..######"}},
      {"zero height: nothing", {Trap(500, 0, 960, 500, 0, 960)}, {}},
      {"slanted sides move right by a tile a row",
       {Trap(960, 0, 96, 672, 288, 384)},
       {"..########", "#..#######", "##..######"}},
      {"a lower band: rows 3 and 4",
       {Trap(672, 480, 500, 480, 480, 500)},
       {kFull, kFull, kFull, "#####.####", "#####.####"}},
      {"past every border: all tiles, nothing written outside",
       {Trap(1000, -50, 1000, -100, -50, 1000)},
       std::vector<std::string>(10, std::string(10, '.'))},
      // From column -6, 7 tiles for 640 units: columns -6..0.
      {"past the left and bottom: clipped",
       {Trap(192, -500, 140, -300, -500, 140)},
       {kFull, kFull, kFull, kFull, kFull, kFull, kFull, kFull, ".#########", ".#########"}},
      {"from far above the map: ends, marking its rows",
       {Trap(1e30f, 0, 96, 0, 0, 96)},
       std::vector<std::string>(10, std::string("..########"))},
      {"not finite: nothing", {Trap(960, NAN, 130, 864, 80, 130)}, {}},
  };
  for (const Case& c : cases) {
    uint32_t             dims[2];
    std::vector<uint8_t> tiles;
    ASSERT_TRUE(PathRasterizeTiles(c.traps.data(), (uint32_t)c.traps.size(), kRect, dims, &tiles)) << c.what;
    ASSERT_EQ(10u, dims[0]) << c.what;
    ASSERT_EQ(10u, dims[1]) << c.what;
    std::vector<std::string> want = c.want;
    want.resize(10, kFull);
    EXPECT_EQ(want, Picture(dims, tiles)) << c.what;
  }
}

TEST(PathTiles, MapRectanglesGiveTheirTileCounts) {
  struct Case {
    MathRect rect;
    bool     ok;
    uint32_t w, h;
  } cases[] = {
      {{0, 0, 960, 480}, true, 10, 5},
      {{-100, -100, 100, 100}, true, 2, 2},      // 2.08 rounds to 2
      {{0, 0, 96 * 2.5f, 96 * 3.5f}, true, 2, 4}, // ties to even
      {{0, 0, 96 * 4096, 96}, true, 4096, 1},
      {{0, 0, 96 * 4097, 96}, false, 0, 0},
      {{0, 0, 96, 96 * 5000}, false, 0, 0},
      {{0, 0, NAN, 96}, false, 0, 0},
      {{0, 0, 96, INFINITY}, false, 0, 0},
      {{100, 0, 0, 96}, false, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t             dims[2] = {7, 7};
    std::vector<uint8_t> tiles{1};
    PathTrapezoid        t = Trap(c.rect.y1, c.rect.x0, c.rect.x1, c.rect.y0, c.rect.x0, c.rect.x1);
    EXPECT_EQ(c.ok, PathRasterizeTiles(&t, 1, c.rect, dims, &tiles)) << c.rect.x1 << " " << c.rect.y1;
    EXPECT_EQ(c.w, dims[0]);
    EXPECT_EQ(c.h, dims[1]);
    EXPECT_EQ((size_t)c.w * c.h, tiles.size());
  }
}

TEST(PathTiles, LayoutsEqualThePythonRasterisation) {
  uint32_t checked = 0;
  for (const PathTilesCase& c : kPathTilesCases) {
    const PathTestLayout* layout = nullptr;
    for (const PathTestLayout& l : kPathLayouts)
      if (std::string(l.name) == c.layout)
        layout = &l;
    ASSERT_TRUE(layout) << c.layout;
    TestPath path(1);
    ASSERT_TRUE(path.Link(0, Records(*layout))) << c.layout;
    path.Finish();
    const MathRect saved = g_testMapRect;
    g_testMapRect        = c.rect;
    uint32_t dims[2]     = {0, 0};
    uint8_t* bytes       = nullptr;
    PathGetTileMap(path.path, dims, &bytes);
    g_testMapRect = saved;
    ASSERT_TRUE(bytes) << c.layout;
    ASSERT_EQ(c.w, dims[0]) << c.layout;
    ASSERT_EQ(c.h, dims[1]) << c.layout;
    std::string got;
    for (uint32_t i = 0; i < dims[0] * dims[1]; ++i)
      got += bytes[i] ? '#' : '.';
    MemFree(bytes);
    EXPECT_EQ(std::string(c.rows), got) << c.layout << " " << c.rect.x0;
    EXPECT_NE(std::string(c.rows).find('.'), std::string::npos) << c.layout;
    ++checked;
  }
  EXPECT_EQ(10u, checked);
}

}  // namespace
