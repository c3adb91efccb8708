// Zone polygons against gen_zonepoly.py's geometric answers: the coverage
// grids (rectangle and bytes; a map-clipped zone; a zone inside one cell
// gets 0 everywhere), points inside or not, the same tree every time, and
// a segment touching a node's line is not split.
#include <gtest/gtest.h>

#include <vector>

#include "engine/map/zones/zonesint.h"

using namespace IZones;

namespace {

#include "zonepoly.inc"

TEST(ZonePolygons, CoverageGridsEqualTheGeometricOnes) {
  for (size_t k = 0; k < std::size(kPolyCases); ++k) {
    const PolyCase&      c = kPolyCases[k];
    std::vector<BspNode> nodes;
    const float*         xy   = kPolyVertices + 2 * c.first;
    uint32_t             root = BspBuild(&nodes, xy, c.count);
    std::vector<uint8_t> bitmap(3, 0xAA);  // a grid starts at the bitmap's end
    int32_t              rect[4];
    EXPECT_EQ(3u, CoverageCompute(nodes, root, xy, c.count, c.map, &bitmap, rect)) << k;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(c.rect[i], rect[i]) << k << " " << i;
    ASSERT_EQ(3u + c.bytes, bitmap.size()) << k;
    for (uint32_t b = 0; b < c.bytes; ++b)
      EXPECT_EQ(kPolyCoverage[c.cover + b], bitmap[3 + b]) << k << " byte " << b;
  }
  // The zone inside one cell: nothing.
  const PolyCase& small = kPolyCases[std::size(kPolyCases) - 1];
  for (uint32_t b = 0; b < small.bytes; ++b)
    EXPECT_EQ(0, kPolyCoverage[small.cover + b]);
}

TEST(ZonePolygons, PointsInsideOrNot) {
  std::vector<BspNode>  nodes;
  std::vector<uint32_t> roots;
  for (const PolyCase& c : kPolyCases)
    roots.push_back(BspBuild(&nodes, kPolyVertices + 2 * c.first, c.count));
  for (const PointCase& p : kPointCases)
    EXPECT_EQ(p.inside, BspPointInside(nodes, roots[p.poly], p.x, p.y)) << p.poly << " " << p.x << " " << p.y;
  // The same vertices give the same tree.
  std::vector<BspNode> again;
  const PolyCase&      c = kPolyCases[2];
  BspBuild(&again, kPolyVertices + 2 * c.first, c.count);
  ASSERT_EQ(again.size(), (size_t)(roots[3] - roots[2]));
  for (size_t i = 0; i < again.size(); ++i) {
    const BspNode &a = again[i], &b = nodes[roots[2] + i];
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.dy, b.dy);
    EXPECT_EQ(a.front < 0, b.front < 0);
    EXPECT_EQ(a.back < 0, b.back < 0);
  }
}

// A square (clockwise) from 0 to 100: a segment from a point on the line
// x = 0 outward is wholly outside, not split; one through is both.
TEST(ZonePolygons, SegmentsTouchingALineAreNotSplit) {
  const float          square[] = {0, 0, 0, 100, 100, 100, 100, 0};
  std::vector<BspNode> nodes;
  uint32_t             root = BspBuild(&nodes, square, 4);
  const struct {
    float s[2], d[2];
    bool  some, all;
  } cases[] = {{{0, 50}, {-50, 0}, false, false},
               {{-50, 50}, {200, 0}, true, false},
               {{10, 10}, {80, 80}, true, true},
               {{200, 200}, {10, 0}, false, false}};
  for (const auto& c : cases) {
    bool some, all;
    BspClassifySegment(nodes, root, c.s, c.d, &some, &all);
    EXPECT_EQ(c.some, some) << c.s[0] << " " << c.d[0];
    EXPECT_EQ(c.all, all) << c.s[0] << " " << c.d[0];
  }
}

// Inside and clear of the edges' lines: on a convex zone, inside and at
// least r from every edge line; a point outside never is.
TEST(ZonePolygons, ClearanceFromTheEdges) {
  const float          square[] = {0, 0, 0, 100, 100, 100, 100, 0};
  std::vector<BspNode> nodes;
  uint32_t             root = BspBuild(&nodes, square, 4);
  const struct {
    float x, y, r;
    bool  clear;
  } cases[] = {{50, 50, 10, true},  {50, 50, 49, true},  {50, 50, 51, false}, {5, 50, 10, false},
               {95, 95, 4, true},   {95, 95, 6, false},  {150, 50, 1, false}, {50, -5, 1, false},
               {50, 50, 0, true},   {99, 1, 0.5f, true}, {99, 1, 1.5f, false}};
  for (const auto& c : cases)
    EXPECT_EQ(c.clear, BspPointInsideClear(nodes, root, c.x, c.y, c.r)) << c.x << " " << c.y << " " << c.r;
}

}  // namespace
