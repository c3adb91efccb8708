/*
 * Turns floats into integers by adding a large constant and reading the low mantissa bits,
 * approximates reciprocals and square roots from tables, and solves small geometry problems. The
 * rounding functions check their range first, because the bit trick yields wrong integers outside
 * it; ceil and floor then correct the nearest integer by at most one. The fast functions pick a
 * table entry by the leading mantissa bits and get the exponent by integer arithmetic.
 * Vec3Normalize is the one geometry routine that goes through those tables.
 */
#include "base/rtl/math.h"

#include <cmath>
#include <cstring>

#include "base/rtl/err.h"

namespace {

inline uint32_t Bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, 4);
  return b;
}

inline float FromBits(uint32_t b) {
  float x;
  std::memcpy(&x, &b, 4);
  return x;
}

// Adding 1.75 * 2^23 leaves round(x) + 0x200000 in the low 22 bits.
inline int32_t RoundSigned(float val) {
  // The sum lies in [2^23, 2^24), where floats are one apart, so the addition itself rounds, ties
  // to even: -2.5 gives 14680061.5, stored as 14680062, hence -2. volatile forces the sum into
  // single precision before its bits are read.
  volatile float y = val + 14680064.0f;
  return (int32_t)(Bits(y) & 0x3FFFFF) - 0x200000;
}

// Adding 1.5 * 2^23 leaves round(x) in the low 22 bits.
inline uint32_t RoundUnsigned(float val) {
  volatile float y = val + 12582912.0f;
  return Bits(y) & 0x3FFFFF;
}

inline void CheckSigned(float val) {
  // A NaN fails both comparisons, so it is stopped here too.
  ASSERT(val >= -0x001FFFFF);
  ASSERT(val <= 0x001FFFFF);
}

inline void CheckUnsigned(float val) {
  ASSERT(val >= -0.5f);
  ASSERT(val <= 0x003FFFFF);
}

// Square root by Newton's method, so that the tables are built at compile
// time.
constexpr double ConstSqrt(double x) {
  double r = x > 1 ? x : 1;
  for (int i = 0; i < 64; ++i)
    r = 0.5 * (r + x / r);
  return r;
}

// The bit pattern of a positive normal float nearest to x.
constexpr uint32_t ConstFloatBits(double x) {
  int exponent = 0;
  // x must be above zero, or the second loop would not end. For 0.75 it gives 1.5 with exponent
  // -1, hence 0x3F400000.
  while (x >= 2) {
    x /= 2;
    ++exponent;
  }
  while (x < 1) {
    x *= 2;
    --exponent;
  }
  double scaled = (x - 1) * 8388608.0;
  uint32_t mantissa = (uint32_t)(scaled + 0.5);
  uint32_t bits = ((uint32_t)(exponent + 127) << 23);
  return bits + mantissa;  // a mantissa that rounds up to 2^23 carries into the exponent
}

struct Tables {
  uint32_t recip[256];
  uint32_t rsqrt[256];
  uint32_t sqrt[256];
};

constexpr Tables MakeTables() {
  Tables t{};
  for (int i = 0; i < 256; ++i) {
    // Exact at the middle of each interval [1 + i/256, 1 + (i+1)/256).
    double v = 2.0 / (1.0 + (i + 0.5) / 256.0);
    t.recip[i] = (uint32_t)((v - 1.0) * 8388608.0 + 0.5);
    // Exponent field 128 (inputs in [2, 4)) for i below 128, else 127
    // ([1, 2)); the value at the upper end of the interval.
    int m = i % 128;
    double x = i < 128 ? 2.0 * (1.0 + (m + 1) / 128.0) : 1.0 + (m + 1) / 128.0;
    double root = ConstSqrt(x);
    // The subtracted exponent leaves a field of 0 or 1 above the mantissa. That extra step makes
    // up for the exponent bit which the fast functions lose when they halve the exponent.
    t.rsqrt[i] = ConstFloatBits(1.0 / root) - ((i < 128 ? 125u : 126u) << 23);
    t.sqrt[i] = ConstFloatBits(root) - ((i < 128 ? 127u : 126u) << 23);
  }
  return t;
}

constexpr Tables s_tables = MakeTables();

inline float Dot2(const float a[2], const float b[2]) { return a[0] * b[0] + a[1] * b[1]; }
inline float Cross2(const float a[2], const float b[2]) { return a[0] * b[1] - a[1] * b[0]; }

}  // namespace

float MathRound(float val) {
  CheckSigned(val);
  return (float)RoundSigned(val);
}

int32_t MathFloatToFixed22S(float val) {
  CheckSigned(val);
  return RoundSigned(val);
}

int32_t MathCeilToInt(float val) {
  CheckSigned(val);
  int32_t r = RoundSigned(val);
  // The nearest integer may lie below val: 1.2 rounds to 1 and becomes 2. The cast back to float
  // is exact in the checked range.
  return (float)r < val ? r + 1 : r;
}

float MathCeil(float val) { return (float)MathCeilToInt(val); }

int32_t MathFloorToInt(float val) {
  CheckSigned(val);
  int32_t r = RoundSigned(val);
  return (float)r > val ? r - 1 : r;
}

float MathFloor(float val) { return (float)MathFloorToInt(val); }

uint32_t MathFloatToFixed22(float val) {
  CheckUnsigned(val);
  return RoundUnsigned(val);
}

uint32_t MathCeilToUnsigned(float val) {
  CheckUnsigned(val);
  uint32_t r = RoundUnsigned(val);
  return (float)r < val ? r + 1 : r;
}

uint32_t MathFloorToUnsigned(float val) {
  // Stricter than CheckUnsigned: -0.25 rounds to 0, and stepping down from there would wrap to
  // 0xFFFFFFFF.
  ASSERT(val >= 0);
  ASSERT(val <= 0x003FFFFF);
  uint32_t r = RoundUnsigned(val);
  return (float)r > val ? r - 1 : r;
}

// The builtin is undefined for 0, hence the | 1.
unsigned MathHighBitPos(uint32_t x) { return 31u - (unsigned)__builtin_clz(x | 1); }

unsigned MathLowBitPos(uint32_t x) {
  ASSERT(x);
  return (unsigned)__builtin_ctz(x);
}

// The result's exponent field is 253 minus the input's, and subtracting the sign bit modulo 2^32
// keeps the sign. Zero gives a large finite number, not infinity.
void MathFastRecip(float* x) {
  uint32_t b = Bits(*x);
  uint32_t index = (b >> 15) & 0xFF;
  *x = FromBits(s_tables.recip[index] - (b & 0xFF800000) + 0x7E800001);
}

void MathFastRecipSqrt(float* x) {
  uint32_t b = Bits(*x);
  // The index is the lowest exponent bit followed by seven mantissa bits, so odd and even
  // exponents use different table halves. For 4.0 (field 129) it is 128, and the result is about
  // 0.498.
  uint32_t index = (b >> 16) & 0xFF;
  *x = FromBits(s_tables.rsqrt[index] - ((b >> 24) << 23) + 0x5E800000);
}

// The input must not be negative, as its sign bit would be shifted into the exponent. Zero gives
// about 7.7e-20 rather than 0.
void MathFastSqrt(float* x) {
  uint32_t b = Bits(*x);
  uint32_t index = (b >> 16) & 0xFF;
  *x = FromBits(s_tables.sqrt[index] + (((b >> 24) + 63) << 23));
}

void MathClosestPointOnSegment3(float out[3], const float p[3], const float a[3], const float b[3]) {
  float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  float along = (p[0] - a[0]) * u[0] + (p[1] - a[1]) * u[1] + (p[2] - a[2]) * u[2];
  float length = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
  // Coincident ends make along 0, so a is returned before any division. Both along and length
  // carry the same factor, the squared length of ab.
  if (along <= 0) {
    out[0] = a[0], out[1] = a[1], out[2] = a[2];
  } else if (along >= length) {
    out[0] = b[0], out[1] = b[1], out[2] = b[2];
  } else {
    float t = along / length;
    out[0] = a[0] + t * u[0];
    out[1] = a[1] + t * u[1];
    out[2] = a[2] + t * u[2];
  }
}

float MathSegmentDistSq2T(const float p[2], const float a[2], const float b[2], float* t) {
  float u[2] = {b[0] - a[0], b[1] - a[1]};
  float w[2] = {p[0] - a[0], p[1] - a[1]};
  float length = Dot2(u, u);
  float s = 0;
  // A segment whose ends coincide has no direction: measure to a.
  if (length > 0) {
    s = Dot2(w, u) / length;
    s = s < 0 ? 0 : s > 1 ? 1 : s;
  }
  float dx = w[0] - s * u[0];
  float dy = w[1] - s * u[1];
  if (t)
    *t = s;
  return dx * dx + dy * dy;
}

float MathSegmentDistSq2(const float p[2], const float a[2], const float b[2]) {
  return MathSegmentDistSq2T(p, a, b, nullptr);
}

bool MathLineIntersect(const float p[2], const float d[2], const float q[2], const float e[2], float* s, float* t) {
  float c = Cross2(d, e);
  if (c == 0)
    return false;
  float w[2] = {q[0] - p[0], q[1] - p[1]};
  *s = Cross2(w, e) / c;
  *t = Cross2(w, d) / c;
  return true;
}

bool MathSegmentsIntersect(const float p[2], const float d[2], const float q[2], const float e[2]) {
  // Here w runs from q to p, and s and t are the crossing parameters still multiplied by c: s
  // belongs to the segment from q, t to the one from p. Comparing them with 0 and c avoids
  // dividing, but a negative c reverses the inequalities.
  float c = Cross2(d, e);
  if (c == 0)
    return false;
  float w[2] = {p[0] - q[0], p[1] - q[1]};
  float s = Cross2(d, w);
  float t = Cross2(e, w);
  if (c > 0)
    return s >= 0 && s <= c && t >= 0 && t <= c;
  return s <= 0 && s >= c && t <= 0 && t >= c;
}

bool MathLineCircle(const float circle[3], const float p[2], const float d[2], float* t0, float* t1) {
  float f[2] = {p[0] - circle[0], p[1] - circle[1]};
  float a = Dot2(d, d);
  float b = 2 * Dot2(f, d);
  float c = Dot2(f, f) - circle[2] * circle[2];
  float disc = b * b - 4 * a * c;
  // With a above zero the smaller root comes first, and a tangent line gives two equal roots. The
  // outputs are left untouched on failure.
  if (a == 0 || disc < 0)
    return false;
  float root = std::sqrt(disc);
  *t0 = (-b - root) / (2 * a);
  *t1 = (-b + root) / (2 * a);
  return true;
}

bool MathSegmentCircle(const float circle[3], const float p[2], const float d[2], float* t0, float* t1) {
  if (!MathLineCircle(circle, p, d, t0, t1))
    return false;
  bool in0 = *t0 >= 0 && *t0 <= 1;
  bool in1 = *t1 >= 0 && *t1 <= 1;
  // The last case is a segment wholly inside the circle, whose line meets it before the start and
  // after the end. t0 and t1 are written even when the segment misses but its line does not.
  return in0 || in1 || (*t0 < 0 && *t1 > 1);
}

bool MathPlaneFromPoints(float plane[4], const float p0[3], const float p1[3], const float p2[3]) {
  float u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  float v[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
  float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Coincident or collinear points span no plane.
  if (!(length > 0) || !std::isfinite(length)) {
    plane[0] = plane[1] = plane[2] = plane[3] = 0;
    return false;
  }
  plane[0] = n[0] / length;
  plane[1] = n[1] / length;
  plane[2] = n[2] / length;
  plane[3] = -(plane[0] * p0[0] + plane[1] * p0[1] + plane[2] * p0[2]);
  return true;
}

// out may be v itself, as the in-place forms rely on: the length is complete before the first
// write. The negated test also sends a NaN length to the plain copy.
void Vec2NormalizeTo(float out[2], const float v[2]) {
  float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (!(length > 0)) {
    out[0] = v[0], out[1] = v[1];
    return;
  }
  out[0] = v[0] / length;
  out[1] = v[1] / length;
}

void Vec3NormalizeTo(float out[3], const float v[3]) {
  float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(length > 0)) {
    out[0] = v[0], out[1] = v[1], out[2] = v[2];
    return;
  }
  out[0] = v[0] / length;
  out[1] = v[1] / length;
  out[2] = v[2] / length;
}

void Vec2NormalizeInPlace(float v[2]) { Vec2NormalizeTo(v, v); }
void Vec3NormalizeInPlace(float v[3]) { Vec3NormalizeTo(v, v); }

void Vec3Normalize(float out[3], const float v[3]) {
  // Summing in double postpones rounding and overflow to the one conversion to float. For (3, 0,
  // 4), r goes from 25 to about 0.1995, giving about (0.5985, 0, 0.798).
  float r = (float)((double)v[0] * v[0] + (double)v[1] * v[1] + (double)v[2] * v[2]);
  if (!(r > 0)) {
    out[0] = v[0], out[1] = v[1], out[2] = v[2];
    return;
  }
  MathFastRecipSqrt(&r);
  out[0] = v[0] * r, out[1] = v[1] * r, out[2] = v[2] * r;
}
