// The continent renderer's device-free rules, worked by hand from the rules:
// footprint cells of 12 units, quads 8 units wide, the marker's fade.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ov/ui/game/map/gmmapview.h"

namespace {

// The 240 x 240 rectangle holds 20 x 20 cells of 12 units, with columns counted from the left edge
// and rows from y = 440 downwards. Point (125, 415) is 25 units in on both axes, and 25 / 12
// rounds down to cell (2, 2). Points outside clamp to the nearest edge cell, while an empty grid
// or a NaN is refused.
TEST(GmMapView, FootprintCell) {
  const GmMapMissionRect rect{100, 200, 340, 440};  // 20 x 20 cells
  const float            nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float    px, py;
    uint32_t w, h;
    bool     ok;
    uint32_t col, row;
  } cases[] = {{100, 440, 20, 20, true, 0, 0},   {125, 415, 20, 20, true, 2, 2}, {99, 441, 20, 20, true, 0, 0},
               {1e6f, -1e6f, 20, 20, true, 19, 19}, {340, 200, 5, 7, true, 4, 6}, {150, 300, 0, 20, false, 0, 0},
               {150, 300, 20, 0, false, 0, 0},     {nan, 300, 20, 20, false, 0, 0}};
  for (const auto& c : cases) {
    uint32_t col = 0, row = 0;
    EXPECT_EQ(GmMapFootprintCell(c.px, c.py, rect, c.w, c.h, &col, &row), c.ok) << c.px << "," << c.py;
    EXPECT_EQ(col, c.col) << c.px << "," << c.py;
    EXPECT_EQ(row, c.row) << c.px << "," << c.py;
  }
}

TEST(GmMapView, FootprintQuads) {
  static GmMapFootprintVertex v[GM_MAP_FOOTPRINT_MAX_QUADS * 4];
  static uint16_t             idx[GM_MAP_FOOTPRINT_MAX_QUADS * 6];
  const GmMapMissionRect      rect{100, 200, 340, 440};
  // Cell (1, 2) at sub-position (63, 0), cell (0, 0) at (0, 63).
  uint16_t grid[3 * 2] = {};
  // The low six bits hold the sub-position in x and the next six the one in y. A value of 63 spans
  // the full 12 units, and the zero entries yield no quad.
  grid[0]              = 63 << 6;
  grid[2 * 2 + 1]      = 63;
  ASSERT_EQ(GmMapFootprintQuads(grid, 2, 3, rect, v, idx), 2u);
  // (0, 0): x = 100, y = 440 - 12 = 428 -> (96, -432) to (104, -424).
  const float want[8][2] = {{96, -432}, {104, -432}, {96, -424}, {104, -424},
                            // (1, 2): x = 100 + 24 = 124, y = 440 - 24 = 416.
                            {120, -420}, {128, -420}, {120, -412}, {128, -412}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, want[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, want[i][1]) << i;
    EXPECT_EQ(v[i].u, (float)(i & 1)) << i;
    EXPECT_EQ(v[i].v, (float)((i >> 1) & 1)) << i;
  }
  const uint16_t wantIdx[12] = {0, 3, 2, 0, 1, 3, 4, 7, 6, 4, 5, 7};
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(idx[i], wantIdx[i]) << i;
  // A large grid full of footprints stops at 16,384 quads; every index fits.
  std::vector<uint16_t> full(200 * 100, 1);
  // The 20,000 filled cells exceed the limit, so the count is cut to what 16-bit indices can
  // address.
  ASSERT_EQ(GmMapFootprintQuads(full.data(), 200, 100, rect, v, idx), (uint32_t)GM_MAP_FOOTPRINT_MAX_QUADS);
  // The last quad starts at vertex 65,532 and its fifth index adds 1, which gives 65,533.
  EXPECT_EQ(idx[GM_MAP_FOOTPRINT_MAX_QUADS * 6 - 2], 65535 - 2);
  // An empty grid: none.
  EXPECT_EQ(GmMapFootprintQuads(nullptr, 0, 0, rect, v, idx), 0u);
}

// The expected values fit a fade radius of 36 times the amount: 200 x 30 / 36 = 166.7 truncates to
// 166, and an amount of 0.5 ends the fade at 18, so distance 30 keeps 200.
TEST(GmMapView, MarkerAlpha) {
  const struct {
    uint32_t alpha;
    float    amount, dx, dy;
    uint32_t out;
  } cases[] = {{200, 1, 30, 0, 166}, {200, 1, 18, 24, 166}, {200, 1, 36, 0, 200}, {200, 1, 37, 0, 200},
               {200, 0.5f, 30, 0, 200}, {200, 1, 0, 0, 0},  {255, 1, 0, 9, 63}};
  for (const auto& c : cases)
    EXPECT_EQ(GmMapMarkerAlpha(c.alpha, c.amount, c.dx, c.dy), c.out) << c.alpha << " " << c.dx << "," << c.dy;
}

}  // namespace
