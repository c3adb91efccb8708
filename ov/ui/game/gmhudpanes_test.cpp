// The heads-up panes' rules against testdata/gen_hudpanes.py: the weapon
// bar's layout at the aspect ties, its overlap, measure and slot origins,
// the glyph cell of every key, the highlight ramp and drawing, the hit
// test and cycling (an active set from the server past the four included);
// the level bar's fill at a step's ends, at the curve's top and outside its
// step, its measure and the hint's side by quadrant; the match-up's circle,
// delays and order by rank.
#include <gtest/gtest.h>

#include <cmath>

#include "ov/ui/game/gmhudpanes.h"

namespace {

struct WeaponLayoutCase {
  float    w, h;
  uint32_t columns, rows;
  float    size, measureW, measureH;
  float    origins[4][2];
};
struct RampCase {
  float t;
  float dt;
  int   active;
  float next, x, y, scale, alpha;
};
struct HitCase {
  float x, y, t, scale;
  int   inside;
};
struct CycleCase {
  int32_t  active;
  int      forward;
  uint32_t mask, expected;
};
struct LevelFillCase {
  uint32_t xp, start, end, maximum, value;
};
struct LevelPlaceCase {
  float    x, y, w, h;
  uint32_t bits;
  float    measureW, measureH, hintX, hintY, hintW;
};
struct MatchCircleCase {
  uint32_t n, teams;
  float    radius, x, y, delay;
};
struct MatchOrderCase {
  uint32_t count;
  uint32_t ranks[8];
  uint32_t order[8];
};
#include "hudpanes_cases.inc"

// Single precision against the script's doubles.
void Near(float actual, float expected, const char* what, int line) {
  EXPECT_NEAR(actual, expected, 1e-4f * (1 + std::fabs(expected))) << what << " case line " << line;
}

TEST(GmWeaponBar, LayoutMeasureAndOrigins) {
  for (const WeaponLayoutCase& c : kWeaponLayouts) {
    const int            line = int(&c - kWeaponLayouts);
    const GmWeaponLayout l    = GmWeaponBarLayout(c.w, c.h);
    EXPECT_EQ(l.columns, c.columns) << c.w << "x" << c.h;
    EXPECT_EQ(l.rows, c.rows) << c.w << "x" << c.h;
    Near(l.size, c.size, "size", line);
    float mw, mh;
    GmWeaponBarMeasure(l, &mw, &mh);
    Near(mw, c.measureW, "measure w", line);
    Near(mh, c.measureH, "measure h", line);
    for (uint32_t n = 0; n < GM_WEAPON_SETS; ++n) {
      float x, y;
      GmWeaponBarSlotOrigin(l, c.h, n, &x, &y);
      Near(x, c.origins[n][0], "origin x", line);
      Near(y, c.origins[n][1], "origin y", line);
    }
  }
}

TEST(GmWeaponBar, KeyGlyphCells) {
  for (uint32_t key = 0; key <= GM_WEAPON_KEYS; ++key)
    EXPECT_EQ(GmWeaponKeyGlyph(key), kWeaponGlyphs[key]) << key;
  EXPECT_EQ(GmWeaponKeyGlyph(0xFFFFFFFF), (uint32_t)GM_WEAPON_GLYPH_NONE);
  for (uint32_t g = 0; g <= GM_WEAPON_GLYPH_NONE; ++g) {
    float u, v;
    GmWeaponGlyphOffset(g, &u, &v);
    Near(u, kWeaponGlyphOffsets[g][0], "u", (int)g);
    Near(v, kWeaponGlyphOffsets[g][1], "v", (int)g);
  }
}

TEST(GmWeaponBar, HighlightRampAndDrawing) {
  for (const RampCase& c : kWeaponRamp) {
    const int   line = int(&c - kWeaponRamp);
    const float next = GmWeaponHighlightStep(c.t, c.active, c.dt);
    Near(next, c.next, "next", line);
    const GmWeaponSlotDraw d = GmWeaponHighlightDraw(c.next, 60, 40);
    Near(d.x, c.x, "x", line);
    Near(d.y, c.y, "y", line);
    Near(d.scale, c.scale, "scale", line);
    EXPECT_NEAR((float)d.alpha, c.alpha, 0.5001f) << line;
  }
  // The ends: an inactive slot is transparent, the active one opaque.
  EXPECT_EQ(GmWeaponHighlightDraw(0.75f, 52, 52).alpha, 0u);
  EXPECT_EQ(GmWeaponHighlightDraw(1.0f, 52, 52).alpha, 255u);
}

TEST(GmWeaponBar, HitTest) {
  for (const HitCase& c : kWeaponHits)
    EXPECT_EQ(GmWeaponSlotHit(c.x, c.y, c.t, c.scale), (bool)c.inside) << c.x << "," << c.y << " t " << c.t;
}

TEST(GmWeaponBar, CyclingTakesAnUnknownActiveSetAsSetZero) {
  for (const CycleCase& c : kWeaponCycles)
    EXPECT_EQ(GmWeaponBarCycle(c.active, c.forward, c.mask), c.expected)
        << c.active << " " << c.forward << " " << c.mask;
}

TEST(GmLevelProgress, FillClampedToItsStep) {
  for (const LevelFillCase& c : kLevelFills) {
    uint32_t maximum = 0, value = 0;
    GmLevelProgressFill(c.xp, c.start, c.end, &maximum, &value);
    EXPECT_EQ(maximum, c.maximum) << c.xp;
    EXPECT_EQ(value, c.value) << c.xp;
    EXPECT_LE(value, maximum) << c.xp;
  }
}

TEST(GmLevelProgress, MeasureAndHintSide) {
  for (const LevelPlaceCase& c : kLevelPlaces) {
    const int line = int(&c - kLevelPlaces);
    EXPECT_EQ(GmLevelProgressBits(c.x, c.y, c.w, c.h, 1000, 800), c.bits) << line;
    float mw, mh;
    GmLevelProgressMeasure(c.w, c.h, &mw, &mh);
    Near(mw, c.measureW, "measure w", line);
    Near(mh, c.measureH, "measure h", line);
    float x, y, w;
    GmLevelHintPlace(c.bits, c.w, c.h, 120, 24, &x, &y, &w);
    Near(x, c.hintX, "hint x", line);
    Near(y, c.hintY, "hint y", line);
    Near(w, c.hintW, "hint w", line);
  }
}

TEST(GmMatch, CircleAndDelays) {
  for (const MatchCircleCase& c : kMatchCircles) {
    const int line = int(&c - kMatchCircles);
    Near(GmMatchRadius(c.teams), c.radius, "radius", line);
    float x, y;
    GmMatchPanelCentre(c.n, c.teams, 1000, 800, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-3f) << line;
    EXPECT_NEAR(y, c.y, 1e-3f) << line;
    Near(GmMatchDelay(c.n, c.teams), c.delay, "delay", line);
  }
}

TEST(GmMatch, OrderByRankUnrankedLast) {
  for (const MatchOrderCase& c : kMatchOrders) {
    uint32_t order[8] = {};
    GmMatchOrder(c.ranks, c.count, order);
    for (uint32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(order[i], c.order[i]) << int(&c - kMatchOrders) << " " << i;
  }
}

}  // namespace
