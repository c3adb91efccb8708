#pragma once
// Shared by the effects' tests: drawing a dynamic source into arrays and
// comparing its vertices with expected ones.

#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/grlightning.h"

struct EffectOutput {
  std::vector<GrEffectVertex> v;
  std::vector<uint16_t>       i;
};

inline EffectOutput EffectDraw(CIGrDynamicSource* s, const GrMatrix* view = nullptr, uint32_t renderFlags = 0) {
  EffectOutput o;
  uint32_t     transformed = 7;
  o.v.resize(s->GetVertexCount());
  o.i.resize(s->GetIndexCount());
  EXPECT_TRUE(s->OutputVertices(o.v.size(), o.v.data(), 0x109, o.i.size(), o.i.data(), nullptr, view, &transformed,
                                renderFlags));
  EXPECT_EQ(transformed, 0u);
  return o;
}

// Positions within tolerance, texture u within 1e-4, v exact, colour
// channels within 1.
inline void EffectExpectVertices(const std::vector<GrEffectVertex>& got, const GrEffectVertex* want, size_t count,
                                 float tolerance) {
  ASSERT_EQ(got.size(), count);
  for (size_t k = 0; k < count; ++k) {
    EXPECT_NEAR(got[k].x, want[k].x, tolerance) << k;
    EXPECT_NEAR(got[k].y, want[k].y, tolerance) << k;
    EXPECT_NEAR(got[k].z, want[k].z, tolerance) << k;
    EXPECT_NEAR(got[k].u, want[k].u, 1e-4) << k;
    EXPECT_EQ(got[k].v, want[k].v) << k;
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_NEAR(got[k].color >> shift & 0xFF, want[k].color >> shift & 0xFF, 1) << k;
  }
}
