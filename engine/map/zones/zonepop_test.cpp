// Population's reproducible pieces against gen_zonepop.py, which works them
// out from the rules (float32 rounding where they name it): cell seeds,
// pattern noise, pattern values and the draws they take, scales,
// orientations; and the spacing test against coarser cells.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/map/zones/zonepop.h"

using namespace IZones;

namespace {

#include "zonepop.inc"

TEST(ZonePopulation, SeedsNoiseAndPatternValuesMatchTheReference) {
  for (const SeedCase& c : kSeedCases)
    EXPECT_EQ(c.value, CellSeed(c.level, c.cx, c.cy, c.seed)) << c.cx << " " << c.cy;
  for (const NoiseCase& c : kNoiseCases)
    EXPECT_EQ(c.n, PatternNoise(c.px, c.py, c.f)) << c.px << " " << c.py << " " << c.f;
  // Pattern 0 takes one draw, the others none: the draw after tells.
  for (const PatternCase& c : kPatternCases) {
    RandSeq seq;
    RandSeqInit(&seq, c.seed);
    EXPECT_EQ(c.v, PatternValue(c.pattern, c.px, c.py, &seq)) << c.pattern << " " << c.px << " " << c.py;
    EXPECT_EQ(c.next, RandSeqFloat(&seq)) << c.pattern;
  }
}

TEST(ZonePopulation, ScalesAndOrientationsMatchTheReference) {
  for (const ScaleCase& c : kScaleCases)
    EXPECT_EQ(c.scale, PropScale(c.v, c.r, c.down)) << c.v << " " << c.r << " " << c.down;
  for (const OrientCase& c : kOrientCases) {
    float f[3], u[3];
    PropOrient(c.flags, c.n, c.a, f, u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.forward[i], f[i]) << std::hex << c.flags << " " << c.n[0] << " " << c.n[2] << " " << c.a << " " << i;
      EXPECT_EQ(c.up[i], u[i]) << std::hex << c.flags << " " << c.n[0] << " " << c.n[2] << " " << c.a << " " << i;
    }
  }
  // On level ground (up the normal (0, 0, -1)) a turn by a faces (sin a, -cos a, 0).
  const float n[3] = {0, 0, -1};
  float       f[3], u[3];
  PropOrient(ZONE_MODEL_UP_IS_NORMAL, n, 1.0f, f, u);
  EXPECT_NEAR(std::sin(1.0f), f[0], 1e-2f);
  EXPECT_NEAR(-std::cos(1.0f), f[1], 1e-2f);
  EXPECT_NEAR(-1.0f, u[2], 1e-2f);
}

// Props of coarser levels: spacing sp plus their layer's clearance keeps a
// new point away; cells halve toward zero; the neighbours' reaching
// candidates 0 (from below) and 1 (from the left) count.
TEST(ZonePopulation, SpacingTestLooksAtTheCoarserCells) {
  ZoneMap     map;
  const float rect[4] = {-6144, -6144, 6144, 6144};
  ZoneMapInit(&map, rect, 0, 1);
  for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l) {
    ZoneLevel& level = map.levels[l];
    std::copy(level.mapCells, level.mapCells + 4, level.window);
    level.window[2] = std::min(level.window[2], level.window[0] + (int32_t)level.w);
    level.window[3] = std::min(level.window[3], level.window[1] + (int32_t)level.h);
    level.origin[0] = level.window[0], level.origin[1] = level.window[1];
  }
  ZoneLayer layer{};
  layer.clearance = 10;
  auto prop = [&](uint8_t level, float x, float y) {
    ZoneProp p{};
    p.mipLevel = level;
    p.position[0] = x, p.position[1] = y;
    p.layer = &layer;
    return p;
  };
  // Level 1 cell (0, 0): one prop at (100, 100).
  ZoneProp a = prop(1, 100, 100);
  CellFill(&map, 1, 0, 0, 1, 0x4, &a);
  // Level 0 cell (-1, -1) halves to level 1 cell (0, 0), not (-1, -1).
  EXPECT_TRUE(SpacingCollides(&map, 0, -1, -1, 100 + 14.9f, 100, 5));  // within 5 + 10
  EXPECT_FALSE(SpacingCollides(&map, 0, -1, -1, 100 + 15.1f, 100, 5));
  EXPECT_TRUE(SpacingCollides(&map, 0, 1, 1, 100, 100 - 14, 5));
  EXPECT_FALSE(SpacingCollides(&map, 0, -3, 1, 100, 100 - 14, 5));  // halves to (-1, 0)
  // Level 2 cell (0, 0) with candidate 0, whose square reaches into the
  // cell above. A level 1 point of cell (1, 2) (parity 1) halves to (0, 1)
  // and also looks below at (0, 0)'s candidate 0; one of (0, 3) (parity 2)
  // does not.
  ZoneProp b = prop(2, 500, 500);
  CellFill(&map, 2, 0, 0, 1, 0x1, &b);
  EXPECT_TRUE(SpacingCollides(&map, 1, 1, 2, 505, 505, 5));
  EXPECT_FALSE(SpacingCollides(&map, 1, 0, 3, 505, 505, 5));
  // Candidate 1 of the left neighbour: level 2 cell (2, 0) with candidates 0
  // and 1: its second prop is candidate 1's.
  ZoneProp c[2] = {prop(2, 2000, 2000), prop(2, 1000, 300)};
  CellFill(&map, 2, 2, 0, 2, 0x3, c);
  // Level 1 cell (6, 0): parity 0, halves to (3, 0), looks left at (2, 0)'s second prop.
  EXPECT_TRUE(SpacingCollides(&map, 1, 6, 0, 1000, 305, 5));
  EXPECT_FALSE(SpacingCollides(&map, 1, 6, 0, 2000, 2005, 5));  // the first prop is not candidate 1
  ZoneMapEmpty(&map);
}

}  // namespace
