// Cubic image scaling: Keys' cubic convolution with parameter -sharpness,
// weighted by alpha, the image wrapping at its edges.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/math.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgops.h"

namespace {

// The four tap weights of fraction t (taps f - 1 .. f + 2).
inline void Weights(float w[4], float t, float s) {
  float t2 = t * t, t3 = t2 * t;
  w[0] = 2 * s * t2 - s * t3 - s * t;
  w[1] = (2 - s) * t3 + (s - 3) * t2 + 1;
  w[2] = s * t + (s - 2) * t3 + (3 - 2 * s) * t2;
  w[3] = s * t3 - s * t2;
}

inline float Clamp255(float v) { return v > 0 ? (v < 255 ? v : 255) : 0; }  // NaN to 0

// Round to nearest of a value in 0..255.
inline unsigned Round(float v) { return (unsigned)std::lrintf(v); }

// Sums of the 16 weighted taps: alpha, colour, colour weighted by alpha.
struct Sums {
  float a, c[3], ac[3];
};

inline void AddTap(Sums* sums, float w, uint32_t texel) {
  float a = (float)(texel >> 24);
  float wa = w * a;
  sums->a += wa;
  for (unsigned k = 0; k < 3; ++k) {
    float c = (float)((texel >> (8 * k)) & 0xFF);
    sums->c[k] += w * c;
    sums->ac[k] += wa * c;
  }
}

inline uint32_t Finish(const Sums& s) {
  float alpha = Clamp255(s.a);
  unsigned a = Round(alpha);
  uint32_t out = a << 24;
  for (unsigned k = 0; k < 3; ++k) {
    float c = a == 0 || a == 255 ? s.c[k] : s.ac[k] / alpha;
    out |= Round(Clamp255(c)) << (8 * k);
  }
  return out;
}

// Taps and weights of every destination position along one axis.
struct Axis {
  uint32_t* taps;  // 4 per position
  float*    weights;
};

Axis MakeAxis(uint32_t destSize, uint32_t sourceSize, float sharpness) {
  Axis axis;
  axis.taps = static_cast<uint32_t*>(ALLOC((size_t)destSize * 4 * sizeof(uint32_t)));
  axis.weights = static_cast<float*>(ALLOC((size_t)destSize * 4 * sizeof(float)));
  float inverse = 1.0f / (float)destSize;
  for (uint32_t i = 0; i < destSize; ++i) {
    float pos = ((float)i + 0.5f) * (float)sourceSize * inverse - 0.5f;
    float f = std::floor(pos);
    Weights(axis.weights + 4 * i, pos - f, sharpness);
    int64_t first = (int64_t)f - 1;
    for (unsigned k = 0; k < 4; ++k) {
      int64_t m = (first + k) % (int64_t)sourceSize;  // a true modulo: -1 is the last position
      axis.taps[4 * i + k] = (uint32_t)(m < 0 ? m + sourceSize : m);
    }
  }
  return axis;
}

void FreeAxis(Axis* axis) {
  FREE(axis->taps);
  FREE(axis->weights);
}

void CheckArgs(const void* dest, const Coord2u& destDims, const void* source, const Coord2u& sourceDims) {
  ASSERT(dest);
  ASSERT(source);
  ASSERT(destDims.x && destDims.y);
  ASSERT(sourceDims.x && sourceDims.y);
}

}  // namespace

void ImgScaleCubicGeneral(void* dest, const Coord2u& destDims, const void* source, const Coord2u& sourceDims,
                          float sharpness) {
  CheckArgs(dest, destDims, source, sourceDims);
  Axis xs = MakeAxis(destDims.x, sourceDims.x, sharpness), ys = MakeAxis(destDims.y, sourceDims.y, sharpness);
  const uint8_t* src = static_cast<const uint8_t*>(source);
  uint8_t* out = static_cast<uint8_t*>(dest);
  for (uint32_t i = 0; i < destDims.y; ++i)
    for (uint32_t j = 0; j < destDims.x; ++j) {
      Sums sums = {};
      for (unsigned r = 0; r < 4; ++r) {
        const uint8_t* row = src + (size_t)ys.taps[4 * i + r] * sourceDims.x * 4;
        float wy = ys.weights[4 * i + r];
        for (unsigned c = 0; c < 4; ++c)
          AddTap(&sums, wy * xs.weights[4 * j + c], ImgLoad32(row + (size_t)xs.taps[4 * j + c] * 4));
      }
      ImgStore32(out + ((size_t)i * destDims.x + j) * 4, Finish(sums));
    }
  FreeAxis(&xs);
  FreeAxis(&ys);
}

void ImgScaleCubic(void* dest, const Coord2u& destDims, const void* source, const Coord2u& sourceDims,
                   float sharpness) {
  CheckArgs(dest, destDims, source, sourceDims);
  if (!(MathIsPow2(destDims.x) && MathIsPow2(destDims.y) && sourceDims.x == 2 * destDims.x &&
        sourceDims.y == 2 * destDims.y)) {
    ImgScaleCubicGeneral(dest, destDims, source, sourceDims, sharpness);
    return;
  }
  // 2:1: the fraction is always one half; b weighs the two centre taps of
  // an axis, e the two outer ones (computed once, so they agree exactly).
  const float b = (sharpness + 4) / 8, e = -sharpness / 8;
  const float w[4] = {e, b, b, e};
  const uint32_t maskX = sourceDims.x - 1, maskY = sourceDims.y - 1;
  const uint8_t* src = static_cast<const uint8_t*>(source);
  uint8_t* out = static_cast<uint8_t*>(dest);
  for (uint32_t y = 0; y < destDims.y; ++y) {
    const uint8_t* rows[4];
    for (unsigned r = 0; r < 4; ++r)
      rows[r] = src + (size_t)((2 * y + r - 1) & maskY) * sourceDims.x * 4;
    for (uint32_t x = 0; x < destDims.x; ++x) {
      Sums sums = {};
      for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
          AddTap(&sums, w[r] * w[c], ImgLoad32(rows[r] + (size_t)((2 * x + c - 1) & maskX) * 4));
      ImgStore32(out + ((size_t)y * destDims.x + x) * 4, Finish(sums));
    }
  }
}
