/*
 * Checks the numeric helpers against the C library where it has an equivalent, and against
 * hand-computed values elsewhere. Rounding and the table approximations are swept over many bit
 * patterns, because their errors depend on the mantissa and on the parity of the exponent. Range
 * violations are tested in child processes, since a failed assertion ends the process. The
 * geometry cases concentrate on ends, parallel lines and degenerate input.
 */
#include "base/rtl/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

float FromBits(uint32_t b) {
  float x;
  memcpy(&x, &b, 4);
  return x;
}

// True when every conversion of x agrees with the C library.
bool RoundingAgrees(float x) {
  // nearbyint follows the current rounding mode, by default to nearest with ties to even, which is
  // the rule the helpers keep.
  bool ok = MathRound(x) == std::nearbyint(x) && MathFloatToFixed22S(x) == (int32_t)std::nearbyint(x) &&
            MathCeilToInt(x) == (int32_t)std::ceil(x) && MathFloorToInt(x) == (int32_t)std::floor(x) &&
            MathCeil(x) == std::ceil(x) && MathFloor(x) == std::floor(x);
  // Below these limits the unsigned forms would assert. Floor has the stricter one because the
  // floor of -0.5 is already -1.
  if (x >= -0.5f)
    ok = ok && MathFloatToFixed22(x) == (uint32_t)std::nearbyint(x) && MathCeilToUnsigned(x) == (uint32_t)std::ceil(x);
  if (x >= 0)
    ok = ok && MathFloorToUnsigned(x) == (uint32_t)std::floor(x);
  return ok;
}

// FAIL returns from the enclosing function, so a sweep stops at its first mismatch instead of
// reporting a flood of them. This also means that the macro fits only functions returning void.
#define CHECK_ROUNDING(x)                         \
  do {                                            \
    float value = (x);                            \
    if (!RoundingAgrees(value))                   \
      FAIL() << "rounding of " << value;          \
  } while (0)

}  // namespace

TEST(Math, RoundingAgainstTheCLibrary) {
  // Every 397th float below 2^12 in magnitude (both signs) ...
  for (uint32_t b = 0; b <= 0x45800000u; b += 397) {
    // The first two patterns, 0 and 397, are zero and a denormal. The odd stride keeps the low
    // mantissa bits varying.
    CHECK_ROUNDING(FromBits(b));
    CHECK_ROUNDING(-FromBits(b));
  }
  // ... and integers, halves and their neighbours over the whole range
  // (every one near 0, every third beyond).
  for (int32_t k = -0x1FFFFF; k <= 0x1FFFFF; k += (k < -0x10000 || k > 0x10000) ? 3 : 1) {
    float x = (float)k;
    CHECK_ROUNDING(x);
    // Half above 0x1FFFFF would lie outside the range that the signed forms assert.
    if (k < 0x1FFFFF) {
      CHECK_ROUNDING(x + 0.5f);
      CHECK_ROUNDING(std::nextafter(x + 0.5f, 0x1FFFFF));
      CHECK_ROUNDING(std::nextafter(x + 0.5f, -0x1FFFFF));
      CHECK_ROUNDING(std::nextafter(x, 0x1FFFFF));
    }
  }
  // The unsigned forms reach 0x3FFFFF.
  for (uint32_t k = 0x1FFFFF; k <= 0x3FFFFF; k += 3) {
    float x = (float)k;
    ASSERT_EQ(MathFloatToFixed22(x), k);
    ASSERT_EQ(MathFloorToUnsigned(x), k);
    // x - 0.5 is a tie. For odd k it rounds down to the even k - 1 and needs the correction
    // upward; for even k it rounds straight to k. The stride of 3 alternates between the two.
    ASSERT_EQ(MathCeilToUnsigned(x - 0.5f), k);
  }
  EXPECT_EQ(MathRound(2.5f), 2.0f);
  EXPECT_EQ(MathRound(3.5f), 4.0f);
  EXPECT_EQ(MathCeilToInt(-1.5f), -1);
  EXPECT_EQ(MathFloorToInt(-1.5f), -2);
  EXPECT_EQ(MathFloatToFixed22S(0x1FFFFF), 2097151);
  EXPECT_EQ(MathFloatToFixed22(-0.5f), 0u);
  EXPECT_EQ(MathCeilToUnsigned(-0.5f), 0u);
}

// The pattern must match the text of the failed condition, which shows which bound stopped the
// call and not merely that one did. Most values lie just past a limit.
TEST(MathDeathTest, RangeAssertions) {
  EXPECT_EXIT(MathFloatToFixed22S(0x200000), testing::ExitedWithCode(1), "val <= 0x001FFFFF");
  EXPECT_EXIT(MathRound(-0x200000), testing::ExitedWithCode(1), "val >= -0x001FFFFF");
  EXPECT_EXIT(MathFloatToFixed22(-0.75f), testing::ExitedWithCode(1), "val >= -0.5f");
  EXPECT_EXIT(MathCeilToUnsigned(0x400000), testing::ExitedWithCode(1), "val <= 0x003FFFFF");
  // The other unsigned forms accept -0.25; only floor refuses it.
  EXPECT_EXIT(MathFloorToUnsigned(-0.25f), testing::ExitedWithCode(1), "val >= 0");
  EXPECT_EXIT(MathRound(NAN), testing::ExitedWithCode(1), "val");
  EXPECT_EXIT(MathLowBitPos(0), testing::ExitedWithCode(1), "x");
  EXPECT_EXIT(MathNextMultiplePow2(5, 0), testing::ExitedWithCode(1), "multiple");
  // 6 is not zero, so it passes the first assertion and reaches the second. The parentheses are
  // escaped because the text is a regular expression.
  EXPECT_EXIT(MathNextMultiplePow2(5, 6), testing::ExitedWithCode(1), "MathIsPow2\\(multiple\\)");
}

TEST(Math, PowersOfTwo) {
  EXPECT_FALSE(MathIsPow2(0));
  EXPECT_TRUE(MathIsPow2(1));
  EXPECT_TRUE(MathIsPow2(0x80000000u));
  EXPECT_FALSE(MathIsPow2(6));
  EXPECT_FALSE(MathIsPow2(0xFFFFFFFFu));
  // Each row is value, multiple, expected result. For {5, 4, 8}, 5 + 3 = 8 has its low two bits
  // clear already; a multiple of 1 leaves the value as it is.
  static const uint32_t cases[][3] = {{0, 4, 0}, {1, 4, 4}, {4, 4, 4}, {5, 4, 8}, {3, 1, 3}, {17, 16, 32}};
  for (const auto& c : cases)
    EXPECT_EQ(MathNextMultiplePow2(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(Math, BitScans) {
  EXPECT_EQ(MathHighBitPos(0), 0u);
  EXPECT_EQ(MathHighBitPos(1), 0u);
  EXPECT_EQ(MathHighBitPos(0x80000000u), 31u);
  EXPECT_EQ(MathHighBitPos(0x00012345u), 16u);
  EXPECT_EQ(MathLowBitPos(0x80000000u), 31u);
  EXPECT_EQ(MathLowBitPos(0x00012340u), 6u);
}

TEST(Math, ApproximationsWithinTheirError) {
  float x = 1.0f;
  MathFastRecip(&x);
  // 1.0 is the lower end of its table interval while the entry is exact at the middle, so the
  // result is 256 / 256.5.
  EXPECT_NEAR(x, 0.99805f, 0.00001f);
  x = 2.0f;
  MathFastSqrt(&x);
  // The square-root entries are exact at the upper end of their interval, so 2.0 gets the root of
  // 2 * 129 / 128.
  EXPECT_NEAR(x, 1.41973f, 0.00001f);
  x = 4.0f;
  MathFastRecipSqrt(&x);
  EXPECT_NEAR(x, 0.5f * 0.99614f, 0.0001f);
  // Every third mantissa over two exponents, and a spread of exponents.
  double worst[3] = {0, 0, 0};
  for (int e = -40; e <= 40; ++e) {
    // Exponents 0 and 1 together reach both halves of the square-root tables, so they get the
    // dense sweep. The others mainly test the exponent arithmetic, yet a step of 4093 still lands
    // in every table interval.
    uint32_t step = (e == 0 || e == 1) ? 3 : 4093;
    for (uint32_t m = 0; m < 0x800000; m += step) {
      float v = std::ldexp(1.0f + m / 8388608.0f, e);
      float r = v, s = v, q = v;
      MathFastRecip(&r);
      MathFastRecipSqrt(&s);
      MathFastSqrt(&q);
      // Relative errors, computed in double so that the check adds almost no rounding of its own.
      worst[0] = std::fmax(worst[0], std::fabs(r * (double)v - 1));
      worst[1] = std::fmax(worst[1], std::fabs(s * std::sqrt((double)v) - 1));
      worst[2] = std::fmax(worst[2], std::fabs(q / std::sqrt((double)v) - 1));
      float n = -v;
      MathFastRecip(&n);
      // Exact equality holds because the sign bit does not influence the table index or the
      // exponent.
      ASSERT_EQ(n, -r);
    }
  }
  // The reciprocal is off by at most half an interval, about 1/512. The roots are off by a whole
  // interval of 1/128, which the square root halves to about 1/256.
  EXPECT_LT(worst[0], 0.0021);
  EXPECT_LT(worst[1], 0.0040);
  EXPECT_LT(worst[2], 0.0040);
}

TEST(Math, Segments) {
  const float a[2] = {0, 0}, b[2] = {4, 0};
  // Columns are the point, the squared distance and t. For (6, 1) the projection is 24 / 16 = 1.5,
  // clamped to 1, which leaves 2 * 2 + 1 * 1 = 5.
  struct Case { float px, py, dist, t; } cases[] = {
    {2, 3, 9, 0.5f}, {-1, 0, 1, 0}, {6, 1, 5, 1}, {0, 0, 0, 0}, {4, -2, 4, 1},
  };
  for (const Case& c : cases) {
    float p[2] = {c.px, c.py}, t = -1;
    EXPECT_FLOAT_EQ(MathSegmentDistSq2T(p, a, b, &t), c.dist);
    EXPECT_FLOAT_EQ(t, c.t);
    EXPECT_FLOAT_EQ(MathSegmentDistSq2(p, a, b), c.dist);
  }
  // A segment whose ends coincide measures to that point.
  float p[2] = {3, 4}, t = -1;
  EXPECT_FLOAT_EQ(MathSegmentDistSq2T(p, a, a, &t), 25);
  EXPECT_EQ(t, 0);
  float p3[3] = {1, 5, 0}, a3[3] = {0, 0, 0}, b3[3] = {2, 0, 0}, out[3];
  MathClosestPointOnSegment3(out, p3, a3, b3);
  EXPECT_FLOAT_EQ(out[0], 1);
  EXPECT_FLOAT_EQ(out[1], 0);
  MathClosestPointOnSegment3(out, p3, a3, a3);
  EXPECT_EQ(out[0], 0);
  float far3[3] = {9, 9, 9};
  // The projection, 18, exceeds the squared length, 4, so the far end is returned.
  MathClosestPointOnSegment3(out, far3, a3, b3);
  EXPECT_EQ(out[0], 2);
}

TEST(Math, Intersections) {
  const float p[2] = {0, 0}, d[2] = {2, 2}, q[2] = {0, 2}, e[2] = {2, -2};
  float s, t;
  ASSERT_TRUE(MathLineIntersect(p, d, q, e, &s, &t));
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  // The cross product of d and e is -8 here and +8 with the segments swapped below, so the two
  // calls take different branches.
  EXPECT_TRUE(MathSegmentsIntersect(p, d, q, e));
  EXPECT_TRUE(MathSegmentsIntersect(q, e, p, d));  // either sign of the cross product
  const float far[2] = {5, 5};
  EXPECT_FALSE(MathSegmentsIntersect(far, e, p, d));
  const float touching[2] = {2, 2};
  // The scaled parameters are exactly c and 0, so this fails if either comparison becomes strict.
  EXPECT_TRUE(MathSegmentsIntersect(touching, e, p, d));  // ends count
  EXPECT_FALSE(MathLineIntersect(p, d, q, d, &s, &t));     // parallel
  EXPECT_FALSE(MathSegmentsIntersect(p, d, q, d));

  const float circle[3] = {0, 0, 1};
  const float from[2] = {-2, 0}, dir[2] = {4, 0};
  float t0, t1;
  ASSERT_TRUE(MathLineCircle(circle, from, dir, &t0, &t1));
  EXPECT_FLOAT_EQ(t0, 0.25f);
  EXPECT_FLOAT_EQ(t1, 0.75f);
  EXPECT_TRUE(MathSegmentCircle(circle, from, dir, &t0, &t1));
  const float inside[2] = {-0.1f, 0}, shortDir[2] = {0.2f, 0};
  // The roots are about -4.5 and 5.5, on either side of [0, 1].
  EXPECT_TRUE(MathSegmentCircle(circle, inside, shortDir, &t0, &t1));  // wholly inside
  const float before[2] = {-5, 0};
  // The roots are about 20 and 30: the line meets the circle, as the next check confirms, but far
  // beyond the segment's end.
  EXPECT_FALSE(MathSegmentCircle(circle, before, shortDir, &t0, &t1));
  EXPECT_TRUE(MathLineCircle(circle, before, shortDir, &t0, &t1));
  const float zero[2] = {0, 0}, miss[2] = {-2, 3};
  EXPECT_FALSE(MathLineCircle(circle, from, zero, &t0, &t1));
  EXPECT_FALSE(MathLineCircle(circle, miss, dir, &t0, &t1));
}

TEST(Math, PlanesAndNormalising) {
  float plane[4];
  const float p0[3] = {0, 0, 5}, p1[3] = {1, 0, 5}, p2[3] = {0, 1, 5};
  ASSERT_TRUE(MathPlaneFromPoints(plane, p0, p1, p2));
  // n = (p2 - p1) x (p0 - p1) = (-1, 1, 0) x (-1, 0, 0) = (0, 0, 1)
  EXPECT_FLOAT_EQ(plane[2], 1);
  EXPECT_FLOAT_EQ(plane[3], -5);
  EXPECT_FALSE(MathPlaneFromPoints(plane, p0, p0, p2));  // coincident points
  // The earlier valid plane has been overwritten with zeros, not left in place.
  EXPECT_EQ(plane[0], 0);
  const float q2[3] = {2, 0, 5};
  EXPECT_FALSE(MathPlaneFromPoints(plane, p0, p1, q2));  // collinear
  EXPECT_FALSE(std::isnan(plane[3]));

  float v[3] = {3, 0, 4}, out[3];
  Vec3NormalizeTo(out, v);
  EXPECT_FLOAT_EQ(out[0], 0.6f);
  EXPECT_FLOAT_EQ(out[2], 0.8f);
  float w[2] = {0, -2};
  Vec2NormalizeInPlace(w);
  EXPECT_EQ(w[1], -1);
  float zero[3] = {0, 0, 0};
  Vec3NormalizeInPlace(zero);
  EXPECT_EQ(zero[0], 0);
  // The sign checks here and below show that a zero vector is copied through, keeping the sign of
  // each zero.
  EXPECT_FALSE(std::signbit(zero[0]));
  float negZero[2] = {-0.0f, 0}, out2[2];
  Vec2NormalizeTo(out2, negZero);  // no NaN from a zero-length vector
  EXPECT_EQ(out2[0], 0);
  EXPECT_TRUE(std::signbit(out2[0]));
  EXPECT_FALSE(std::isnan(out2[1]));
  MathRect r{0, 0, 1, 1}, bad{0, 2, 1, 1};
  EXPECT_TRUE(MathRectIsValid(r));
  EXPECT_FALSE(MathRectIsValid(bad));
}

// The approximate normalisation: the table reciprocal square root of the
// squared length; the zero vector stays zero.
TEST(Math, Vec3NormalizeIsTheApproximateForm) {
  const float v[3] = {3, 0, 4}, zero[3] = {0, 0, 0};
  float       out[3];
  Vec3Normalize(out, v);
  float r = 25;
  MathFastRecipSqrt(&r);
  // Exact equality is intended: both sides multiply by the same table value, since 25 is
  // represented exactly.
  EXPECT_EQ(3 * r, out[0]);
  EXPECT_EQ(4 * r, out[2]);
  // The approximate result is about 0.5985, so the tolerance must be wider than the error of
  // 0.0015.
  EXPECT_NEAR(0.6f, out[0], 2e-3f);
  Vec3Normalize(out, zero);
  EXPECT_EQ(0.0f, out[0] + out[1] + out[2]);
}
