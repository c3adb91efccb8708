// Polygon helpers: winding number with truncated cross products, and the
// bounding circle of a point set.
#include "engine/services/polygon.h"

#include <gtest/gtest.h>

namespace {

TEST(Polygon, ContainsPointByWindingNumber) {
  const float square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    float x, y;
    bool  inside;
  };
  const Case cases[] = {{5, 5, true}, {1, 9, true}, {15, 5, false}, {-1, 5, false}, {5, -3, false}, {5, 10, false}};
  for (const Case& c : cases) {
    const float p[2] = {c.x, c.y};
    EXPECT_EQ(c.inside, PolygonContainsPoint(p, 4, square)) << c.x << ", " << c.y;
  }
  // Clockwise order winds the other way: still inside.
  const float clockwise[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const float mid[2]          = {5, 5};
  EXPECT_TRUE(PolygonContainsPoint(mid, 4, clockwise));
  // Coordinates whose cross products are far beyond 32-bit integers.
  const float big[3][2] = {{-3e5f, -3e5f}, {3e5f, -3e5f}, {0, 3e5f}};
  const float origin[2] = {0, 0};
  EXPECT_TRUE(PolygonContainsPoint(origin, 3, big));
  const float away[2] = {2.9e5f, 2.9e5f};
  EXPECT_FALSE(PolygonContainsPoint(away, 3, big));
}

// The right side of this polygon is an upward edge of length 2 along x = 0;
// a point left of it at distance d has the cross product 2 d there.
TEST(Polygon, CrossProductsUnderOneAreTruncatedAway) {
  const float poly[4][2] = {{0, 0}, {0, 2}, {-10, 2}, {-10, 0}};
  const float p04[2] = {-0.4f, 1}, p06[2] = {-0.6f, 1};
  EXPECT_FALSE(PolygonContainsPoint(p04, 4, poly));  // 0.8 truncates to 0
  EXPECT_TRUE(PolygonContainsPoint(p06, 4, poly));   // 1.2 truncates to 1
}

TEST(Polygon, BoundingCircleOfPoints) {
  const float pts[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
  float       c[2], r2;
  PointsBoundingCircle(4, pts, c, &r2);
  EXPECT_EQ(1.0f, c[0]);
  EXPECT_EQ(1.0f, c[1]);
  EXPECT_EQ(2.0f, r2);
  const float one[1][2] = {{7, -3}};
  PointsBoundingCircle(1, one, c, &r2);
  EXPECT_EQ(7.0f, c[0]);
  EXPECT_EQ(-3.0f, c[1]);
  EXPECT_EQ(0.0f, r2);
  // The mean, not the middle of the extremes: the farthest point decides.
  const float skew[3][2] = {{0, 0}, {0, 0}, {6, 0}};
  PointsBoundingCircle(3, skew, c, &r2);
  EXPECT_EQ(2.0f, c[0]);
  EXPECT_EQ(16.0f, r2);
}

}  // namespace
