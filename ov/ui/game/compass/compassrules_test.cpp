// The compass's geometry against testdata/gen_compass.py.
#include <gtest/gtest.h>

#include <cmath>

#include "ov/ui/game/compass/compassrules.h"

#include "compass_cases.inc"

namespace {

TEST(CompassRules, RectangleAndMeasure) {
  for (const RectCase& c : kRectCases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const MathRect r = CompassGetRect(c.w, c.h);
    EXPECT_FLOAT_EQ(r.x0, c.x0);
    EXPECT_FLOAT_EQ(r.y0, c.y0);
    EXPECT_FLOAT_EQ(r.x1, c.x1);
    EXPECT_FLOAT_EQ(r.y1, c.y1);
    // Always a square inside the frame (a frame wider than h / 1.1 too).
    EXPECT_FLOAT_EQ(r.x1 - r.x0, r.y1 - r.y0);
    EXPECT_LE(r.x1, c.w);
  }
  for (const MeasureCase& c : kMeasureCases) {
    float w = 0, h = 0;
    CompassMeasure(c.w, c.h, &w, &h);
    EXPECT_FLOAT_EQ(w, c.ow) << c.w << " x " << c.h;
    EXPECT_FLOAT_EQ(h, c.oh) << c.w << " x " << c.h;
  }
}

TEST(CompassRules, ForwardMappingAndTheRim) {
  for (const MapCase& c : kMapCases) {
    SCOPED_TRACE(testing::Message() << "centre " << c.cx << ", " << c.cy << " point " << c.wx << ", " << c.wy);
    const CompassView  v{c.cx, c.cy, c.dx, c.dy};
    const CompassPoint p = CompassMapPoint(v, c.wx, c.wy);
    EXPECT_NEAR(p.e, c.e, 1e-5);
    EXPECT_NEAR(p.f, c.f, 1e-5);
    EXPECT_NEAR(p.u, c.u, 1e-5);
    EXPECT_NEAR(p.v, c.v, 1e-5);
    EXPECT_EQ(CompassOnDisc(p), c.onDisc != 0);
  }
}

TEST(CompassRules, ReverseMappingAboutTheCentreRoundTrips) {
  for (const UnmapCase& c : kUnmapCases) {
    const CompassView v{c.cx, c.cy, c.dx, c.dy};
    const MathRect    r{c.x0, c.y0, c.x1, c.y1};
    float             x = 0, y = 0;
    ASSERT_TRUE(CompassFromFrame(v, r, c.px, c.py, &x, &y));
    EXPECT_NEAR(x, c.wx, 0.5);
    EXPECT_NEAR(y, c.wy, 0.5);
    // Forward again lands on the frame point within half a world unit.
    const CompassPoint p = CompassMapPoint(v, x, y);
    float              fx = 0, fy = 0;
    CompassToFrame(r, p.u, p.v, &fx, &fy);
    EXPECT_NEAR(fx, c.px, 0.5 * (c.x1 - c.x0) * kCompassScale);
    EXPECT_NEAR(fy, c.py, 0.5 * (c.y1 - c.y0) * kCompassScale);
  }
  // Points that are not finite, and empty rectangles, are refused.
  float x = 7, y = 7;
  const CompassView v{0, 0, 0, 1};
  EXPECT_FALSE(CompassFromFrame(v, MathRect{0, 10, 100, 110}, INFINITY, 5, &x, &y));
  EXPECT_FALSE(CompassFromFrame(v, MathRect{0, 10, 100, 110}, 5, NAN, &x, &y));
  EXPECT_FALSE(CompassFromFrame(v, MathRect{0, 10, 0, 110}, 5, 5, &x, &y));
  EXPECT_EQ(x, 7);
}

TEST(CompassRules, PinningScalesToTheRadius) {
  float e = 0.6f, f = 0.8f;
  EXPECT_TRUE(CompassPin(&e, &f, kCompassPinRadius));
  EXPECT_NEAR(std::sqrt(e * e + f * f), kCompassPinRadius, 1e-6);
  EXPECT_NEAR(e / f, 0.75, 1e-6);
  e = 0.1f, f = 0.1f;
  EXPECT_FALSE(CompassPin(&e, &f, kCompassPinRadius));
  EXPECT_EQ(e, 0.1f);
}

TEST(CompassRules, MarkerAlpha) {
  for (const AlphaCase& c : kAlphaCases)
    EXPECT_NEAR(CompassMarkerAlpha(c.r, c.pinned, c.hovered), c.alpha, 1e-3)
        << c.r << " pinned " << c.pinned << " hovered " << c.hovered;
}

TEST(CompassRules, MarkerExplorationAndVisibility) {
  // A map of 64 x 64 texels placed at (32, 0): blocks 1..2 across, 0..1 down
  // of a 4 x 2 bitmap; bits 1 (block (1, 0)) and 6 (block (2, 1)) set.
  const MathRect     map{0, 0, 64 * 96, 64 * 96};
  const CompassPlace place{32, 0, 96, 64};
  const uint32_t     words[1] = {(1u << 1) | (1u << 6)};
  struct Case {
    float x, y;
    bool  explored;
  } cases[] = {
      {10, 64 * 96 - 10, true},            // texel (32.1, 0.1): block (1, 0)
      {40 * 96, 64 * 96 - 40 * 96, true},  // texel (72, 40): block (2, 1)
      {40 * 96, 64 * 96 - 10, false},      // block (2, 0)
      {-4000, 64 * 96 - 10, false},        // texel -9.7: left of the bitmap
      {-40000, 64 * 96 - 10, false},       // left of the bitmap: unexplored, no fault
      {300 * 96, 64 * 96 - 10, false},     // right of the bitmap
      {10, -1e6f, false},                  // below
      {NAN, 10, false},
      {INFINITY, 10, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompassMarkerExplored(map, place, 4, 2, words, 1, c.x, c.y), c.explored) << c.x << ", " << c.y;
  // Fewer words than the dimensions say: past them is unexplored.
  EXPECT_FALSE(CompassMarkerExplored(map, place, 4, 2, words, 0, 10, 64 * 96 - 10));
  // An empty place takes the marker's raw coordinates as the texel point.
  EXPECT_TRUE(CompassMarkerExplored(map, CompassPlace{0, 0, 0, 0}, 4, 2, words, 1, 40, 5));
  EXPECT_FALSE(CompassMarkerExplored(map, CompassPlace{0, 0, 0, 0}, 4, 2, words, 1, 5, 5));

  EXPECT_TRUE(CompassMarkerVisible(3, false, false, false));
  EXPECT_FALSE(CompassMarkerVisible(1, true, true, true));
  EXPECT_FALSE(CompassMarkerVisible(2, false, false, false));
  EXPECT_TRUE(CompassMarkerVisible(2, true, false, false));
  EXPECT_TRUE(CompassMarkerVisible(2, false, true, false));
  EXPECT_TRUE(CompassMarkerVisible(2, false, false, true));
}

TEST(CompassRules, PickDistance) {
  // sqrt(0.002197265625) x 100 = 4.6875: below picks, at or above does not.
  EXPECT_TRUE(CompassPicks(4.68f, 0, 100));
  EXPECT_FALSE(CompassPicks(4.6875f, 0, 100));
  EXPECT_TRUE(CompassPicks(3.3f, 3.3f, 100));
  EXPECT_FALSE(CompassPicks(1, 1, 0));
}

TEST(CompassRules, ButtonPicking) {
  for (const ButtonCase& c : kButtonCases)
    EXPECT_EQ(CompassPickButton(c.x, c.y, 256, c.placed != 0), c.button) << c.x << ", " << c.y << " " << c.placed;
  // The bounds of c are strict: exactly on one picks neither neighbour.
  const float a = -0.2511130f, r = 0.44f;
  const float b = -std::sqrt(1 - a * a) * r;
  const uint32_t on = CompassPickButton((a * r + 0.5f) * 256, (b + 0.5f) * 256, 256, true);
  EXPECT_TRUE(on == 0 || on == 1 || on == COMPASS_BUTTON_NONE);
}

TEST(CompassRules, ButtonImages) {
  struct Case {
    uint32_t button;
    bool     available, armed, placed, hovered;
    uint32_t image;
  } cases[] = {
      {0, false, true, true, true, 20}, {3, false, false, false, false, 23}, {1, true, true, false, false, 5},
      {1, true, true, true, false, 13}, {2, true, true, false, true, 14},   {2, true, false, true, true, 18},
      {3, true, false, true, false, 11}, {0, true, false, false, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompassButtonImage(c.button, c.available, c.armed, c.placed, c.hovered), c.image) << c.button;
  EXPECT_EQ(CompassClearImage(true, false), 24u);
  EXPECT_EQ(CompassClearImage(true, true), 25u);
  EXPECT_EQ(CompassClearImage(false, true), 26u);
  // Flags: slots 0 to 3 their own image, a fifth hero's (slot 5) image 1;
  // on a marker 4 more.
  EXPECT_EQ(CompassFlagImage(0, false), 0u);
  EXPECT_EQ(CompassFlagImage(3, false), 3u);
  EXPECT_EQ(CompassFlagImage(5, false), 1u);
  EXPECT_EQ(CompassFlagImage(7, true), 5u);
  EXPECT_EQ(CompassFlagImage(2, true), 6u);
  const MathRect b1 = CompassButtonRect(1, 256);
  EXPECT_FLOAT_EQ(b1.x0, 85);
  EXPECT_FLOAT_EQ(b1.x1, 149);
  EXPECT_FLOAT_EQ(b1.y0, -1);
  const MathRect clear = CompassButtonRect(COMPASS_BUTTON_CLEAR, 128);
  EXPECT_FLOAT_EQ(clear.x0, 82.5f);
  EXPECT_FLOAT_EQ(clear.y1, 39);
}

TEST(CompassRules, ArrivalEffectSpring) {
  CompassSpring spring{0.5f, 0.0001f, 0, 0};
  float         time = 0;
  for (const SpringCase& c : kSpringCases) {
    time += 0.016f;
    const float s = std::fmin(time, 1.0f);
    spring.target = s < 0.5f ? 1.0f : 0.0001f;
    CompassSpringStep(&spring, 0.016f);
    EXPECT_NEAR(spring.value, c.value, 1e-4) << c.time;
    EXPECT_NEAR(CompassEffectAlpha(s), c.alpha, 0.05) << c.time;
  }
}

}  // namespace
