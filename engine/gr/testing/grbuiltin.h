#pragma once
// Checks of a module's built-in material images and shader programs (its
// generator writes them into the build tree) against the rows of expected
// layers the generator worked out beside them
// (engine/gr/testdata/gen_builtinmat.py).

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/gr/dx9/shbin/dxshbin.h"
#include "engine/gr/grmatfile.h"

// The image passes the file check and reads back as the row: sort order,
// texture count, then each layer's operation, flags, coordinate set, texture
// slot and, where the row has them, texture transform. The header goes to *h
// for the caller's own checks. Wrap in ASSERT_NO_FATAL_FAILURE.
template <class Expect>
void GrExpectBuiltInImage(const uint8_t* data, uint32_t bytes, const Expect& e, GrMaterialHeader* h) {
  EXPECT_EQ(IGrMaterialFileCheck(data, bytes), nullptr);
  ASSERT_TRUE(IGrMaterialReadHeader(data, bytes, h));
  EXPECT_EQ(h->sortOrder, e.sortOrder);
  EXPECT_EQ(h->textureCount, e.textures);
  GrMaterialLayers l;
  ASSERT_TRUE(IGrMaterialReadLayers(data, bytes, &l));
  ASSERT_EQ(l.count, e.count);
  for (uint32_t k = 0; k < e.count; ++k) {
    EXPECT_EQ(l.ops[k], e.ops[k]) << "layer " << k;
    EXPECT_EQ(l.flags[k], e.flags[k]) << "layer " << k;
    EXPECT_EQ(l.texArray[k], e.sets[k]) << "layer " << k;
    if constexpr (requires { e.xforms; })
      EXPECT_EQ(l.texTransform[k], e.xforms[k]) << "layer " << k;
    EXPECT_EQ(l.value[k], e.values[k]) << "layer " << k << ": its texture slot";
  }
}

// The program is a whole shader model 1.1 token stream of its kind (0 pixel,
// 1 vertex).
inline void GrExpectShaderModel11(const uint8_t* data, uint32_t bytes, uint32_t kind) {
  ASSERT_EQ(bytes % 4, 0u);
  bool     pixel   = false;
  uint32_t version = 0;
  EXPECT_EQ(DxShbinWalkTokenBytes(data, bytes / 4, &pixel, &version), DxShbinResult::kOk);
  EXPECT_EQ(pixel, kind == 0);
  EXPECT_EQ(version, DxShaderVersion(1, 1));
}
