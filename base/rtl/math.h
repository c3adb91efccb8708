#pragma once
// Small numeric helpers: float-to-integer conversions by magic-number
// addition, bit scans, table-driven reciprocal and square-root
// approximations, 2-D and 3-D geometry tests and vector normalisation.
// All floats are IEEE single precision. Points and vectors are arrays of two
// or three floats; a plane is {nx, ny, nz, d} with n . p + d = 0 on it.

#include <cstdint>

#include "base/rtl/err.h"

struct MathRect {
  float x0, y0, x1, y1;
};

inline bool MathRectIsValid(const MathRect& rect) { return rect.x1 >= rect.x0 && rect.y1 >= rect.y0; }

// Conversions (each asserts its range). Rounding is to nearest, ties to even.
// Signed forms accept -0x1FFFFF..0x1FFFFF.
float    MathRound(float val);
int32_t  MathFloatToFixed22S(float val);
float    MathCeil(float val);
int32_t  MathCeilToInt(float val);
float    MathFloor(float val);
int32_t  MathFloorToInt(float val);
// Unsigned forms accept -0.5..0x3FFFFF (MathFloorToUnsigned: 0..0x3FFFFF).
uint32_t MathFloatToFixed22(float val);
uint32_t MathCeilToUnsigned(float val);
uint32_t MathFloorToUnsigned(float val);

// Index of the highest set bit of (x | 1): 0 for 0 and 1.
unsigned MathHighBitPos(uint32_t x);
// Index of the lowest set bit; x must not be 0.
unsigned MathLowBitPos(uint32_t x);

// True for 1, 2, 4 ... 2^31; 0 is no power of two.
constexpr bool MathIsPow2(uint32_t x) { return x && !(x & (x - 1)); }
// The smallest multiple of a power of two that is at least value; a value
// within multiple - 1 of 2^32 wraps to 0.
inline uint32_t MathNextMultiplePow2(uint32_t value, uint32_t multiple) {
  ASSERT(multiple);
  ASSERT(MathIsPow2(multiple));
  return (value + multiple - 1) & ~(multiple - 1);
}

// Approximations within about 0.4 %, in place.
void MathFastRecip(float* x);
void MathFastRecipSqrt(float* x);  // x > 0
void MathFastSqrt(float* x);       // x >= 0

// The point of segment ab closest to p (3-D).
void  MathClosestPointOnSegment3(float out[3], const float p[3], const float a[3], const float b[3]);
// Squared 2-D distance from p to segment ab, and the parameter t in [0, 1]
// of the closest point. A segment whose ends coincide measures to a (t = 0).
float MathSegmentDistSq2(const float p[2], const float a[2], const float b[2]);
float MathSegmentDistSq2T(const float p[2], const float a[2], const float b[2], float* t);
// Crossing of the lines p + s d and q + t e; false when parallel.
bool  MathLineIntersect(const float p[2], const float d[2], const float q[2], const float e[2], float* s, float* t);
// True when both crossing parameters lie in [0, 1].
bool  MathSegmentsIntersect(const float p[2], const float d[2], const float q[2], const float e[2]);
// Parameters t0 <= t1 where p + t d meets the circle {cx, cy, r}; false when
// d is zero or the line misses.
bool  MathLineCircle(const float circle[3], const float p[2], const float d[2], float* t0, float* t1);
// As MathLineCircle, and true only when t0 or t1 lies in [0, 1] or the
// segment lies inside the circle.
bool  MathSegmentCircle(const float circle[3], const float p[2], const float d[2], float* t0, float* t1);
// The plane through three points: n = normalised (p2 - p1) x (p0 - p1),
// d = -(n . p0). False (and an all-zero plane) when the points do not span
// a plane.
bool  MathPlaneFromPoints(float plane[4], const float p0[3], const float p1[3], const float p2[3]);

// The vector divided by its length. A vector of length 0 (or one too small
// for its length to be measured) is returned unchanged.
void Vec2NormalizeTo(float out[2], const float v[2]);
void Vec3NormalizeTo(float out[3], const float v[3]);
void Vec2NormalizeInPlace(float v[2]);
void Vec3NormalizeInPlace(float v[3]);
// The approximate form: v times the table reciprocal square root of its
// squared length (rounded to a float first); the zero vector stays zero.
void Vec3Normalize(float out[3], const float v[3]);
