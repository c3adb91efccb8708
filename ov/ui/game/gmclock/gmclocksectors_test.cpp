// The timer pie's triangles against testdata/gen_agenttext.py of the texts
// over agents (corners found there by casting rays from the centre).
#include <gtest/gtest.h>

#include <cmath>

#include "ov/ui/game/gmclock/gmclocksectors.h"

namespace {
#include "agenttext_cases.inc"

float Area(const GmClockPoint t[GM_CLOCK_MAX_TRIANGLES][3], uint32_t n) {
  float s = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const GmClockPoint &a = t[i][0], &b = t[i][1], &c = t[i][2];
    s += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  return s;
}

TEST(GmClockSectors, SquareAndTwoToOneAgainstTheScript) {
  for (const PieCase& c : kPieCases) {
    SCOPED_TRACE(testing::Message() << c.x1 - c.x0 << "x" << c.y1 - c.y0 << " at " << c.elapsed << "/" << c.total);
    GmClockPoint   tri[GM_CLOCK_MAX_TRIANGLES][3];
    const uint32_t n = GmClockSectors({c.x0, c.y0, c.x1, c.y1}, c.elapsed, c.total, tri);
    ASSERT_EQ(n, c.count);
    for (uint32_t i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(tri[i][k].x, c.tri[i][k][0], 1e-3f) << i << " " << k;
        EXPECT_NEAR(tri[i][k].y, c.tri[i][k][1], 1e-3f) << i << " " << k;
      }
    }
    EXPECT_NEAR(Area(tri, n), c.area, 1e-4f * c.area + 1e-3f);
  }
}

TEST(GmClockSectors, ClampedTimeAndEmptyTotals) {
  GmClockPoint   tri[GM_CLOCK_MAX_TRIANGLES][3];
  const MathRect r{0, 0, 40, 40};
  // Elapsed past the total: time is up, nothing covered (no NaN, no stale
  // overlay); a total of 0 or below covers nothing.
  EXPECT_EQ(GmClockSectors(r, 9, 4, tri), 0u);
  EXPECT_EQ(GmClockSectors(r, 0, 0, tri), 0u);
  EXPECT_EQ(GmClockSectors(r, 0, -1, tri), 0u);
  EXPECT_EQ(GmClockSectors(r, 0, NAN, tri), 0u);
  // Negative elapsed counts as 0: the whole face.
  EXPECT_EQ(GmClockSectors(r, -3, 4, tri), 5u);
  EXPECT_NEAR(Area(tri, 5), 1600, 1e-2f);
  // An empty rectangle covers nothing.
  EXPECT_EQ(GmClockSectors({5, 5, 5, 9}, 0, 4, tri), 0u);
}
}  // namespace
