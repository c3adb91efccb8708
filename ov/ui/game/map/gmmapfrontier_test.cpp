// The frontier field against testdata/gen_frontier_cases.py (numpy, exact
// square roots; the field takes the fast square root, within 0.4 %).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ov/ui/game/map/gmmapfrontier.h"

namespace {
#include "frontier_cases.inc"

TEST(GmMapFrontier, FalloffDerivedValues) {
  for (const FalloffCase& c : kFalloffs) {
    GmMapFalloff f;
    f.k = 1e9f;  // unlike any case, so each is stored
    ASSERT_TRUE(GmMapFrontierSetFalloff(&f, c.a, c.start, c.end, c.bias)) << c.a;
    EXPECT_FLOAT_EQ(f.k, c.k);
    EXPECT_FLOAT_EQ(f.startValue, c.m);
    EXPECT_FLOAT_EQ(f.slope, c.slope);
    EXPECT_FLOAT_EQ(f.intercept, c.intercept);
    EXPECT_FLOAT_EQ(f.endSquared, c.end * c.end);
    // Within the tolerances nothing changes.
    EXPECT_FALSE(GmMapFrontierSetFalloff(&f, c.a, c.start + 0.005f, c.end - 0.005f, c.bias + 0.00005f));
  }
  // Refused: start negative or not below end, NaN and infinite values, softness 0.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float refused[][4] = {{20, 500, 500, 0}, {20, 600, 500, 0}, {nan, 0, 1000, 0}, {20, nan, 1000, 0},
                              {20, 0, nan, 0},   {20, 0, 1000, nan}, {0, 0, 1000, 0},   {20, -inf, 1000, 0},
                              {20, 0, inf, 0},   {20, 0, 1e30f, 0},  {20, -10, -5, 0}};
  for (const auto& r : refused) {
    GmMapFalloff f;
    const GmMapFalloff before = f;
    EXPECT_FALSE(GmMapFrontierSetFalloff(&f, r[0], r[1], r[2], r[3])) << r[0] << " " << r[1] << " " << r[2];
    EXPECT_EQ(f.k, before.k);
    EXPECT_EQ(f.end, before.end);
  }
}

// Includes two points 400 apart (the field 0 midway for both kinds) and a
// sample on a control point (its own gradient share 0).
TEST(GmMapFrontier, Field) {
  for (const FieldCase& c : kFieldCases) {
    GmMapFalloff        f;
    const FalloffCase&  fc = kFalloffs[c.falloff];
    f.k                    = 1e9f;
    ASSERT_TRUE(GmMapFrontierSetFalloff(&f, fc.a, fc.start, fc.end, fc.bias));
    const PointSet&        set = kPointSets[c.set];
    const GmMapFieldSample s   = GmMapFrontierEvaluate(f, set.points, set.count, c.kind, c.x, c.y);
    SCOPED_TRACE(testing::Message() << "falloff " << c.falloff << " set " << c.set << " kind " << c.kind << " at "
                                    << c.x << "," << c.y);
    EXPECT_NEAR(s.value, c.value, 0.01);
    EXPECT_NEAR(s.other, c.other, 0.01 + 0.01 * c.other);
    EXPECT_NEAR(s.gx, c.gx, 1e-5 + 0.02 * std::fabs(c.gx));
    EXPECT_NEAR(s.gy, c.gy, 1e-5 + 0.02 * std::fabs(c.gy));
  }
  // Midway between a faction-0 and a faction-1 location the sides balance.
  GmMapFalloff f;
  GmMapFrontierSetFalloff(&f, 20, 500, 1000, 0);
  for (int32_t kind = 0; kind < 2; ++kind)
    EXPECT_NEAR(GmMapFrontierEvaluate(f, kPointSets[0].points, 2, kind, 200, 0).value, 0.0f, 1e-6f) << kind;
}

TEST(GmMapFrontier, Raster) {
  GmMapFalloff f;
  ASSERT_TRUE(GmMapFrontierSetFalloff(&f, 1, 0, 999, 0));
  ASSERT_TRUE(GmMapFrontierSetFalloff(&f, 1, 0, 1000, 0));
  for (const RasterCase& c : kRasterCases) {
    const PointSet& set = kPointSets[c.set];
    GmMapRaster     r;
    ASSERT_TRUE(GmMapFrontierRaster(f, set.points, set.count, 25, &r)) << c.set;
    EXPECT_FLOAT_EQ(r.x0, c.x0);
    EXPECT_FLOAT_EQ(r.y0, c.y0);
    EXPECT_FLOAT_EQ(r.x1, c.x1);
    EXPECT_FLOAT_EQ(r.y1, c.y1);
    EXPECT_EQ(r.nx, c.nx) << c.set;
    EXPECT_EQ(r.ny, c.ny) << c.set;
  }
  // No points, NaN or infinite coordinates, a raster too large: no frontier
  // (a NaN cell count would loop without end).
  const float       nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  GmMapControlPoint bad[][2] = {{{1, 0, nan, 0}, {2, 1, 400, 0}},
                                {{1, 0, 0, 0}, {2, 1, 0, nan}},
                                {{1, 0, inf, 0}, {2, 1, 400, 0}},
                                {{1, 0, -3e38f, 0}, {2, 1, 3e38f, 0}},
                                {{1, 0, -1e7f, 0}, {2, 1, 1e7f, 0}}};
  for (const auto& pts : bad) {
    GmMapRaster r{1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(GmMapFrontierRaster(f, pts, 2, 25, &r)) << pts[0].x << " " << pts[1].y;
    EXPECT_EQ(r.nx + r.ny, 0u);
  }
  GmMapRaster r;
  EXPECT_FALSE(GmMapFrontierRaster(f, kPointSets[0].points, 0, 25, &r));
  EXPECT_FALSE(GmMapFrontierRaster(f, kPointSets[0].points, 2, nan, &r));
  EXPECT_FALSE(GmMapFrontierRaster(f, kPointSets[0].points, 2, 0, &r));
}

}  // namespace
