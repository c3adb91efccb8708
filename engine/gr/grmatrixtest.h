#pragma once
// Expected values of the matrix and transform tests, written by
// testdata/gen_matrix_vectors.py with numpy, and helpers to compare them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/gr/gr.h"

namespace GrMatrixVectors {

struct InverseCase {
  float in[12], out[12];
};
struct MultiplyCase {
  float a[12], b[12], product[12];
};
struct InversePointCase {
  float m[12], p[3], expected[3];
};
struct RayCase {
  float sphere[4], origin[3], dir[3], expected;
};
struct PerspectiveCase {
  int   type;
  float fov, far, aspect, rows[12];
};
struct FovCase {
  float fov, aspect;
  int   from, to;
  float expected;
};
struct UnprojectCase {
  float eye[3], target[3], fov, far, aspect, x, y, nearPoint[3], farPoint[3], ray[3];
};
struct DeviceCase {
  float m[12], d[16];
};

#include "engine/gr/testdata/grmatrix_vectors.inc"

inline GrMatrix Rows(const float v[12]) {
  GrMatrix m;
  memcpy(m.m, v, sizeof(m.m));
  m.flags = 0;
  return m;
}

// Each value within tol of the expected one, relative to the largest.
inline void ExpectNear(const float* got, const float* expected, unsigned n, float tol) {
  float scale = 1;
  for (unsigned i = 0; i < n; ++i)
    scale = std::fmax(scale, std::fabs(expected[i]));
  for (unsigned i = 0; i < n; ++i)
    EXPECT_NEAR(got[i], expected[i], tol * scale) << "value " << i;
}

}  // namespace GrMatrixVectors
