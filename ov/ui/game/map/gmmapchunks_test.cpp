// The chunk window: sizes and origins worked out by hand from the rule
// (size = ceil(extent / 512) + 1, origin = floor(corner / 512)), and the
// range clamped to the grid.
#include <gtest/gtest.h>

#include <limits>

#include "ov/ui/game/map/gmmapchunks.h"

namespace {

TEST(GmMapChunks, WindowAndRange) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float    x0, y0, x1, y1;
    bool     set;
    int64_t  cols, rows, col, row;
    uint32_t c0, r0, c1, r1;  // on a 16 x 32 grid
  } cases[] = {
      {0, 0, 1000, 600, true, 3, 3, 0, 0, 0, 0, 3, 3},
      {-10, 0, 990, 600, true, 3, 3, -1, 0, 0, 0, 2, 3},  // column -1 skipped
      {512, 1024, 1024, 1536, true, 2, 2, 1, 2, 1, 2, 3, 4},
      {7000, 15000, 8000, 16000, true, 3, 3, 13, 29, 13, 29, 16, 32},
      {8192, 0, 9000, 512, true, 3, 2, 16, 0, 0, 0, 0, 0},  // past the grid
      {-1e9f, -1e9f, 1e9f, 1e9f, true, 3906251, 3906251, -1953125, -1953125, 0, 0, 16, 32},  // clamped
      {0, 0, 0, 0, true, 0, 0, 0, 0, 0, 0, 0, 0},  // the size starts at 0: unchanged, no chunks
      {100, 100, 50, 50, true, 1, 1, 0, 0, 0, 0, 1, 1},  // inverted: no columns beyond the origin's
      {nan, 0, 10, 10, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, inf, 10, false, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1);
    GmMapChunkWindow w;
    EXPECT_EQ(GmMapChunkWindowSet(&w, c.x0, c.y0, c.x1, c.y1), c.set);
    EXPECT_EQ(w.cols, c.cols);
    EXPECT_EQ(w.rows, c.rows);
    EXPECT_EQ(w.originCol, c.col);
    EXPECT_EQ(w.originRow, c.row);
    const GmMapChunkRange r = GmMapChunkWindowRange(w, 16, 32);
    EXPECT_EQ(r.col0, c.c0);
    EXPECT_EQ(r.row0, c.r0);
    EXPECT_EQ(r.col1, c.c1);
    EXPECT_EQ(r.row1, c.r1);
  }
}

// The size follows changes above 0.01 only; the origin always follows.
TEST(GmMapChunks, SizeHysteresis) {
  GmMapChunkWindow w;
  ASSERT_TRUE(GmMapChunkWindowSet(&w, 0, 0, 1024, 512));
  EXPECT_EQ(w.cols, 3);
  EXPECT_EQ(w.rows, 2);
  ASSERT_TRUE(GmMapChunkWindowSet(&w, 600, 0, 1624.005f, 512.005f));
  EXPECT_EQ(w.cols, 3);
  EXPECT_EQ(w.rows, 2);
  EXPECT_EQ(w.viewW, 1024.0f);
  EXPECT_EQ(w.originCol, 1);
  ASSERT_TRUE(GmMapChunkWindowSet(&w, 600, 0, 1624.5f, 512));
  EXPECT_EQ(w.cols, 4);
}

}  // namespace
