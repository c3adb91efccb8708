#pragma once
// The conversion loop shared by the per-element path and the converters. The
// formats and the transform flag are either run-time words or compile-time
// constants (Fixed); with constants every flag test folds away and the loop
// becomes a straight copy over fixed-size records. One body for both keeps
// their results equal to the byte.

#include <cstdint>
#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/gr.h"

template <uint32_t V>
struct Fixed {
  constexpr operator uint32_t() const { return V; }
};

// out may be the input. The rows are written out by hand: a loop over them
// stays a loop at -O2 and sends each result through memory, which the next
// copy then waits for.
inline void FvfPoint(const GrMatrix& m, const float p[3], float out[3]) {
  float x = p[0], y = p[1], z = p[2];
  float a = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3];
  float b = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3];
  float c = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3];
  out[0] = a, out[1] = b, out[2] = c;
}
inline void FvfDirection(const GrMatrix& m, const float v[3], float out[3]) {
  float x = v[0], y = v[1], z = v[2];
  float a = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z;
  float b = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z;
  float c = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z;
  out[0] = a, out[1] = b, out[2] = c;
}
inline uint32_t FvfPackComponent(float c) {
  float    f = (float)(1.5 + 0.4999995231628418 * (double)c);
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return (bits >> 15) & 0xFF;
}
inline uint32_t FvfPack(const float v[3]) {
  return FvfPackComponent(v[0]) << 16 | FvfPackComponent(v[1]) << 8 | FvfPackComponent(v[2]);
}

// A direction element: read from the source when it has it, written to the
// destination when it has it (rotated when transforming, zero when absent).
template <class D, class S, class T>
inline void FvfVector(uint8_t*& d, const uint8_t*& s, D dFvf, S sFvf, T t, uint32_t bit, const GrMatrix* m,
                      float v[3]) {
  if (sFvf & bit) {
    memcpy(v, s, 12);
    s += 12;
    if (t)
      FvfDirection(*m, v, v);
  }
  if (dFvf & bit) {
    if (sFvf & bit)
      memcpy(d, v, 12);
    else
      memset(d, 0, 12);
    d += 12;
  }
}

template <class D, class S, class T>
inline uint8_t* FvfConvertRun(uint8_t* d, D dFvf, const uint8_t* s, S sFvf, T t, unsigned count,
                              const GrMatrix* matrices) {
  for (unsigned i = 0; i < count; ++i) {
    const GrMatrix* m = nullptr;
    if (t)
      m = &matrices[(sFvf & GR_FVF_GROUP) ? s[12] : 0];  // the group word's low byte
    float p[3] = {0, 0, 0};
    if (sFvf & GR_FVF_POSITION) {
      memcpy(p, s, 12);
      s += 12;
    }
    if (dFvf & GR_FVF_POSITION) {
      if (t && (sFvf & GR_FVF_POSITION)) {
        float q[3];
        FvfPoint(*m, p, q);
        memcpy(d, q, 12);
      } else {
        memcpy(d, p, 12);
      }
      d += 12;
    }
    uint32_t group = 0;
    if (sFvf & GR_FVF_GROUP) {
      memcpy(&group, s, 4);
      s += 4;
    }
    if (dFvf & GR_FVF_GROUP) {
      ASSERTMSG(!t, "!(destFvf & GR_FVF_GROUP)");
      memcpy(d, &group, 4);
      d += 4;
    }
    float n[3], tg[3], bt[3];
    FvfVector(d, s, dFvf, sFvf, t, GR_FVF_NORMAL, m, n);
    uint32_t color = 0;
    if (sFvf & GR_FVF_DIFFUSE) {
      memcpy(&color, s, 4);
      s += 4;
    }
    if (dFvf & GR_FVF_DIFFUSE) {
      memcpy(d, &color, 4);
      d += 4;
    }
    FvfVector(d, s, dFvf, sFvf, t, GR_FVF_TANGENT, m, tg);
    FvfVector(d, s, dFvf, sFvf, t, GR_FVF_BITANGENT, m, bt);
    if (dFvf & GR_FVF_TANGENT_FRAME) {
      if (sFvf & GR_FVF_TANGENT_FRAME) {
        memcpy(d, s, 12);  // copied unchanged, also when transforming
      } else if ((sFvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT)) ==
                 (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT)) {
        uint32_t w[3] = {FvfPack(n), FvfPack(tg), FvfPack(bt)};
        memcpy(d, w, 12);
      } else {
        memset(d, 0, 12);
      }
      d += 12;
    }
    if (sFvf & GR_FVF_TANGENT_FRAME)
      s += 12;
    // Unrolled, so that with constant formats the absent sets fold away.
#pragma GCC unroll 8
    for (unsigned k = 0; k < 8; ++k) {
      uint32_t bit = 0x100u << k;
      if (dFvf & bit) {
        if (sFvf & bit)
          memcpy(d, s, 8);
        else
          memset(d, 0, 8);
        d += 8;
      }
      if (sFvf & bit)
        s += 8;
    }
  }
  return d;
}
