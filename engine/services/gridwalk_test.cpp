// Grid walker: entering, missing and stepping, checked against the cells
// that dense sampling of the segment finds (in double precision).
#include "engine/services/gridwalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;  // (col, row)

Cells Walk(GridWalker* w) {
  Cells out{{w->col, w->row}};
  while (PartitionWalkerStep(w))
    out.push_back({w->col, w->row});
  return out;
}

// The cells the segment passes through, in order, by sampling it densely.
Cells Sampled(const MathRect& r, int cols, int rows, const double from[2], const double to[2]) {
  Cells  out;
  double w = ((double)r.x1 - r.x0) / cols, h = ((double)r.y1 - r.y0) / rows;
  for (int i = 0; i <= 200000; ++i) {
    double t = i / 200000.0, x = from[0] + t * (to[0] - from[0]), y = from[1] + t * (to[1] - from[1]);
    if (!(x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1))
      continue;
    std::pair<int, int> c{(int)std::floor((x - r.x0) / w), (int)std::floor((r.y1 - y) / h)};
    if (out.empty() || out.back() != c)
      out.push_back(c);
  }
  return out;
}

// Whether the segment passes within d of a grid corner (where sampling
// cannot tell which neighbour comes first).
bool NearCorner(const MathRect& r, int cols, int rows, const double from[2], const double to[2], double d) {
  double w = ((double)r.x1 - r.x0) / cols, h = ((double)r.y1 - r.y0) / rows;
  for (int i = 0; i <= cols; ++i)
    for (int k = 0; k <= rows; ++k) {
      double px = r.x0 + i * w, py = r.y0 + k * h;
      double dx = to[0] - from[0], dy = to[1] - from[1], len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((px - from[0]) * dx + (py - from[1]) * dy) / len2 : 0;
      t        = std::fmin(1, std::fmax(0, t));
      double ex = from[0] + t * dx - px, ey = from[1] + t * dy - py;
      if (ex * ex + ey * ey < d * d)
        return true;
    }
  return false;
}

const MathRect kRect{0, 0, 100, 100};

TEST(GridWalker, StartsInTheCellHoldingAnInsidePoint) {
  GridWalker w;
  PartitionWalkerInit(&w, kRect, 10, 10);
  const float from[2] = {35, 72}, to[2] = {36, 72};
  ASSERT_TRUE(PartitionWalkerStart(&w, from, to));
  EXPECT_EQ(3, w.col);
  EXPECT_EQ(2, w.row);  // rows from the top: y 70..80 is row 2
  MathRect c = PartitionWalkerGetCell(&w);
  EXPECT_EQ(30.0f, c.x0);
  EXPECT_EQ(70.0f, c.y0);
  EXPECT_EQ(40.0f, c.x1);
  EXPECT_EQ(80.0f, c.y1);
  EXPECT_FALSE(PartitionWalkerStep(&w));  // the segment ends in the cell
  // A zero-length walk inside stands on its cell and goes nowhere.
  ASSERT_TRUE(PartitionWalkerStart(&w, from, from));
  EXPECT_FALSE(PartitionWalkerStep(&w));
}

TEST(GridWalker, EntersFromOutsideAndWalksAlongXOnly) {
  GridWalker w;
  PartitionWalkerInit(&w, kRect, 10, 10);
  const float from[2] = {-50, 55}, to[2] = {150, 55};
  ASSERT_TRUE(PartitionWalkerStart(&w, from, to));
  EXPECT_EQ(0.0f, w.pos[0]);
  EXPECT_EQ(55.0f, w.pos[1]);
  EXPECT_FLOAT_EQ(150.0f, w.remaining);
  Cells cells = Walk(&w);
  ASSERT_EQ(10u, cells.size());
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ((std::pair<int, int>{i, 4}), cells[i]);
  // Walking down from above the grid, in the other direction.
  const float down0[2] = {15, 130}, down1[2] = {15, 35};
  ASSERT_TRUE(PartitionWalkerStart(&w, down0, down1));
  EXPECT_EQ((Cells{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}), Walk(&w));
}

TEST(GridWalker, MissesTheGrid) {
  GridWalker w;
  PartitionWalkerInit(&w, kRect, 10, 10);
  const float cases[][4] = {
      {-50, 150, 150, 150},  // passes above
      {-50, 50, -150, 50},   // points away
      {-50, 50, -10, 50},    // ends before reaching it
      {-50, 50, -50, 50},    // outside, no direction
      {NAN, 50, 10, 50},     // not finite
      {10, 50, INFINITY, 50},
      {-10, -10, 110, -20},  // below
  };
  for (const auto& c : cases) {
    const float from[2] = {c[0], c[1]}, to[2] = {c[2], c[3]};
    EXPECT_FALSE(PartitionWalkerStart(&w, from, to)) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
  }
}

TEST(GridWalker, StepsThroughTheCellsSamplingFinds) {
  std::mt19937                          rng(7);
  std::uniform_real_distribution<float> coord(-60.0f, 160.0f);
  const MathRect                        rect{-20, 10, 80, 70};
  int                                   compared = 0;
  for (int n = 0; n < 400; ++n) {
    int   cols = 1 + (int)(rng() % 12), rows = 1 + (int)(rng() % 9);
    float from[2] = {coord(rng), coord(rng)}, to[2] = {coord(rng), coord(rng)};
    double f[2] = {from[0], from[1]}, t[2] = {to[0], to[1]};
    if (NearCorner(rect, cols, rows, f, t, 0.05))
      continue;
    Cells      expected = Sampled(rect, cols, rows, f, t);
    GridWalker w;
    PartitionWalkerInit(&w, rect, cols, rows);
    bool started = PartitionWalkerStart(&w, from, to);
    // Sampling may miss a segment that only grazes the grid.
    if (expected.empty()) {
      if (started) {
        EXPECT_LE(Walk(&w).size(), 1u);
      }
      continue;
    }
    ASSERT_TRUE(started) << n;
    Cells got = Walk(&w);
    // The last sampled cell may lie within rounding of the segment's end.
    if (got.size() == expected.size() + 1)
      got.pop_back();
    EXPECT_EQ(expected, got) << "case " << n;
    ++compared;
  }
  EXPECT_GT(compared, 150);
}

TEST(GridWalker, BoundedWalkStaysWithinItsClipRectangle) {
  GridWalker w;
  PartitionWalkerInit(&w, kRect, 10, 10);
  const float from[2] = {5, 95}, dir[2] = {1, -1};
  // Cells of columns 0..3 and rows 0..3: the diagonal (0,0) .. (3,3).
  ASSERT_TRUE(PartitionWalkerStartBounded(&w, from, dir, MathRect{0, 61, 39, 100}));
  EXPECT_EQ(0, w.limits[0]);
  EXPECT_EQ(0, w.limits[1]);
  EXPECT_EQ(4, w.limits[2]);
  EXPECT_EQ(4, w.limits[3]);
  Cells cells = Walk(&w);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ((std::pair<int, int>{0, 0}), cells.front());
  for (const auto& c : cells) {
    EXPECT_LT(c.first, 4);
    EXPECT_LT(c.second, 4);
  }
  EXPECT_EQ(3, cells.back().first);
  EXPECT_EQ(3, cells.back().second);
  // Unbounded length: the walk runs to the clip's edge from far outside.
  const float far[2] = {-1000, 55}, right[2] = {1, 0};
  ASSERT_TRUE(PartitionWalkerStartBounded(&w, far, right, MathRect{0, 0, 100, 100}));
  EXPECT_EQ(10u, Walk(&w).size());
  // A start outside the clip's cells fails, and so does a clip off the grid.
  const float inside[2] = {95, 5};
  EXPECT_FALSE(PartitionWalkerStartBounded(&w, inside, dir, MathRect{0, 61, 39, 100}));
  EXPECT_FALSE(PartitionWalkerStartBounded(&w, from, dir, MathRect{200, 200, 300, 300}));
}

}  // namespace
