#include "engine/gr/grgridcull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/gr/grtest.h"

namespace {

struct P2 {
  double x, y;
};

// Convex hull (monotone chain), counter-clockwise.
std::vector<P2> Hull(std::vector<P2> p) {
  std::sort(p.begin(), p.end(), [](const P2& a, const P2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](const P2& o, const P2& a, const P2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<P2> h(2 * p.size());
  size_t          k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
      --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
      --k;
    h[k++] = p[i];
  }
  h.resize(k - 1);
  return h;
}

// Keeps the part of the polygon with sign * (y - limit) >= 0.
std::vector<P2> ClipY(const std::vector<P2>& poly, double limit, double sign) {
  std::vector<P2> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const P2 &a = poly[i], &b = poly[(i + 1) % poly.size()];
    double    da = sign * (a.y - limit), db = sign * (b.y - limit);
    if (da >= 0)
      out.push_back(a);
    if ((da >= 0) != (db >= 0)) {
      double t = da / (da - db);
      out.push_back({a.x + t * (b.x - a.x), limit});
    }
  }
  return out;
}

struct GrGridCull : GrFixture {};

// A square pyramid over the quad P1 P2 P3 P4 (counter-clockwise in xy) with
// the eye above at height 10: side planes face out and up, the far plane down.
void Pyramid(const P2 (&quad)[4], P2 eye, GrPoint3 points[5], GrPlane planes[5], double sideSign = 1) {
  points[0] = {(float)eye.x, (float)eye.y, 10};
  for (int i = 0; i < 4; ++i)
    points[i + 1] = {(float)quad[i].x, (float)quad[i].y, 0};
  // Plane k is the side from corner (k + 3) mod 4 to corner k.
  for (int k = 0; k < 4; ++k) {
    const P2 &u = quad[(k + 3) % 4], &v = quad[k];
    double    nx = v.y - u.y, ny = -(v.x - u.x), len = std::hypot(nx, ny);
    planes[k]    = {(float)(sideSign * nx / len), (float)(sideSign * ny / len), 0.5f, 0};
  }
  planes[4] = {0, 0, -1, 0};
}

}  // namespace

// For random cameras, every cell that the projected view volume touches lies
// inside its row's run, and the runs are not just the bounding box.
TEST_F(GrGridCull, RunsCoverEveryTouchedCell) {
  Create();
  std::mt19937                           rng(254);
  std::uniform_real_distribution<double> u(0, 1);
  int                                    narrower = 0;
  for (int pose = 0; pose < 300; ++pose) {
    GrPoint3 eye    = {(float)(u(rng) * 400 - 200), (float)(u(rng) * 400 - 200), (float)(u(rng) * 150 - 20)};
    double   yaw    = u(rng) * 6.283, pitch = (u(rng) - 0.6) * 2.4;  // not straight down: the up hint holds
    GrPoint3 target = {eye.x + (float)(std::cos(yaw) * std::cos(pitch)),
                       eye.y + (float)(std::sin(yaw) * std::cos(pitch)), eye.z + (float)std::sin(pitch)};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, GrPoint3{0, 0, 1});
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, (float)(0.4 + u(rng)), (float)(50 + u(rng) * 300),
                           (float)(1 + u(rng)), GR_PERSPECTIVE_VERTICAL);
    const float step[2] = {(float)(2 + u(rng) * 10), (float)(2 + u(rng) * 10)};
    int32_t     bounds[4];
    const int32_t none[2] = {0, 0};
    ASSERT_TRUE(GrCullGridLines(step, none, nullptr, bounds));
    const int32_t range[2] = {bounds[1] - 2, bounds[3] + 2};
    std::vector<int32_t> runs(2 * (range[1] - range[0]), -7);
    ASSERT_TRUE(GrCullGridLines(step, range, reinterpret_cast<int32_t(*)[2]>(runs.data()), nullptr));

    const GrPlane*  planes;
    const GrPoint3* points;
    IGrTransformStateGetFrustum(IGrTransformGetState(), &planes, &points);
    std::vector<P2> projected;
    for (int i = 0; i < 5; ++i)
      projected.push_back({points[i].x, points[i].y});
    std::vector<P2> hull = Hull(projected);
    for (int32_t j = range[0]; j < range[1]; ++j) {
      const int32_t* run = &runs[2 * (j - range[0])];
      if (j < bounds[1] || j >= bounds[3]) {
        EXPECT_EQ(run[0], 0);
        EXPECT_EQ(run[1], 0);
        continue;
      }
      std::vector<P2> strip = ClipY(ClipY(hull, (double)j * step[1], 1), (double)(j + 1) * step[1], -1);
      if (strip.empty())
        continue;
      double lo = strip[0].x, hi = strip[0].x;
      for (const P2& p : strip) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
      }
      const double eps = 1e-3 * (1 + std::fabs(lo) + std::fabs(hi));
      EXPECT_LE(run[0], (int32_t)std::floor((lo + eps) / step[0])) << "pose " << pose << " row " << j;
      EXPECT_GE(run[1], (int32_t)std::ceil((hi - eps) / step[0])) << "pose " << pose << " row " << j;
      narrower += run[1] - run[0] < bounds[2] - bounds[0];
    }
  }
  EXPECT_GT(narrower, 1000);
}

TEST_F(GrGridCull, SmallViewsAndRefusals) {
  Create();
  // Looking straight down from (12.5, 7.5, 10) to a far plane 5 below.
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{12.5f, 7.5f, 10}, GrPoint3{12.5f, 7.5f, 0}, GrPoint3{0, 1, 0});
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.5f, 5, 1, GR_PERSPECTIVE_VERTICAL);
  const float   step[2]  = {10, 10};
  const int32_t range[2] = {-1, 3};
  int32_t       runs[4][2], bounds[4];
  ASSERT_TRUE(GrCullGridLines(step, range, runs, bounds));
  EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 4), (std::vector<int32_t>{1, 0, 2, 1}));
  const int32_t want[4][2] = {{0, 0}, {1, 2}, {0, 0}, {0, 0}};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(runs[j][0], want[j][0]) << j;
    EXPECT_EQ(runs[j][1], want[j][1]) << j;
  }
  const float   zero[2]     = {0, 10};
  const float   nan[2]      = {10, NAN};
  const int32_t reversed[2] = {3, -1};
  EXPECT_FALSE(GrCullGridLines(zero, range, runs, bounds));
  EXPECT_FALSE(GrCullGridLines(nan, range, runs, bounds));
  EXPECT_FALSE(GrCullGridLines(step, reversed, runs, bounds));
  EXPECT_FALSE(GrCullGridLines(step, range, nullptr, bounds));  // rows asked without room for them
  const int32_t empty[2] = {3, 3};
  EXPECT_FALSE(GrCullGridLines(step, empty, nullptr, nullptr));
  EXPECT_TRUE(GrCullGridLines(step, empty, nullptr, bounds));
}

// Hand-made pyramids: a trapezoid's narrow rows get narrow runs; faces turned
// the wrong way (an outline that empties a row) give the whole box run; six
// silhouette edges keep five lines; huge coordinates clamp the cell numbers.
TEST(GrGridCullPyramid, OddOutlinesAreSurvived) {
  const P2      quad[4] = {{-10, 0}, {10, 0}, {5, 10}, {-5, 10}};
  GrPoint3      points[5];
  GrPlane       planes[5];
  const float   step[2]  = {1, 1};
  const int32_t range[2] = {0, 10};
  int32_t       runs[10][2], bounds[4];
  Pyramid(quad, {0, 5}, points, planes);
  ASSERT_TRUE(IGrCullGridLines(points, planes, step, range, runs, bounds));
  EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 4), (std::vector<int32_t>{-10, 0, 10, 10}));
  EXPECT_EQ(runs[0][0], -10);
  EXPECT_EQ(runs[0][1], 10);
  EXPECT_EQ(runs[9][0], -6);  // strip 9..10 reaches x = +-5.5
  EXPECT_EQ(runs[9][1], 6);

  Pyramid(quad, {0, 5}, points, planes, -1);
  ASSERT_TRUE(IGrCullGridLines(points, planes, step, range, runs, bounds));
  EXPECT_EQ(runs[9][0], -10);
  EXPECT_EQ(runs[9][1], 10);

  Pyramid(quad, {0, 5}, points, planes);
  planes[1].nz = planes[3].nz = -0.5f;  // every side-side edge and two far edges are silhouettes
  ASSERT_TRUE(IGrCullGridLines(points, planes, step, range, runs, bounds));
  for (auto& run : runs) {
    EXPECT_GE(run[0], -10);
    EXPECT_LE(run[1], 10);
  }

  const P2 huge[4] = {{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}};
  Pyramid(huge, {0, 0}, points, planes);
  const int32_t around[2] = {-1, 1};
  ASSERT_TRUE(IGrCullGridLines(points, planes, step, around, runs, bounds));
  EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 4),
            (std::vector<int32_t>{-0x1FFFFF, -0x1FFFFF, 0x1FFFFF, 0x1FFFFF}));
  EXPECT_EQ(runs[0][0], -0x1FFFFF);
  EXPECT_EQ(runs[1][1], 0x1FFFFF);
}
