/*
 * Compares the colour conversions with a table of RGB and HSL values, then converts each result
 * back to RGB to check the round trip. Exact cases cover upward rounding, greys, hue wrapping and
 * clamping.
 */
#include "base/services/color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct ColorVector {
  float r, g, b, h, s, l;
};
const ColorVector kColors[] = {
#include "base/services/testdata/color_vectors.inc"
};
}  // namespace

TEST(Color, Average) {
  const uint8_t two[] = {0, 10, 255, 1, 11, 255};
  uint8_t out[3];
  ColorAverage(2, two, out);
  EXPECT_EQ(out[0], 1);   // mean 0.5 rounds up
  EXPECT_EQ(out[1], 11);
  EXPECT_EQ(out[2], 255);
  // The means are 1/3, 2/3 and 1, and all must come out as 1.
  const uint8_t three[] = {0, 0, 0, 0, 0, 0, 1, 2, 3};
  ColorAverage(3, three, out);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 1);
  ColorAverage(1, three + 6, out);
  EXPECT_EQ(out[2], 3);
  EXPECT_DEATH(ColorAverage(0, three, out), "count");
}

TEST(Color, AgreesWithIndependentHsl) {
  for (const ColorVector& c : kColors) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
    float h, s, l;
    ColorRgbToHsl(c.r, c.g, c.b, &h, &s, &l);
    // Hue differences of 1 are the same hue; the thirds are 0.333333 and
    // 0.666666, a little off 1/3 and 2/3.
    float dh = std::fabs(h - c.h);
    // Hue is circular: 0.999999 and 0 differ by almost 1 but lie next to each other, so the
    // shorter way round is measured.
    EXPECT_LT(std::fmin(dh, 1 - dh), 2e-6f);
    EXPECT_NEAR(s, c.s, 2e-6f);
    EXPECT_NEAR(l, c.l, 1e-6f);
    float r, g, b;
    ColorHslToRgb(h, s, l, &r, &g, &b);
    // The tolerance is wider than for HSL because the errors of both conversions add up.
    EXPECT_NEAR(r, c.r, 1e-5f);
    EXPECT_NEAR(g, c.g, 1e-5f);
    EXPECT_NEAR(b, c.b, 1e-5f);
  }
  float h, s, l, r, g, b;
  // With red and blue equal their terms cancel, which leaves the bare constant for a third.
  ColorRgbToHsl(0, 1, 0, &h, &s, &l);
  EXPECT_FLOAT_EQ(h, 0.333333f);
  ColorRgbToHsl(0.4f, 0.4f, 0.4f, &h, &s, &l);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  ColorHslToRgb(h, s, l, &r, &g, &b);
  EXPECT_EQ(r, 0.4f);
  EXPECT_EQ(b, 0.4f);
  EXPECT_EQ(ColorHueToChannel(0.2f, 0.8f, 1.4f), 0.8f);   // wraps to 0.4
  // At 0.25 the curve is on its plateau and yields q = 2, which is cut to 1.
  EXPECT_EQ(ColorHueToChannel(-1.0f, 2.0f, 0.25f), 1.0f);  // clamped
}
