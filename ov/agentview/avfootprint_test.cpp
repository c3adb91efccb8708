// Footprints over the ground doubles (flat terrain, its normal and surface
// type) and the graphics recording back end: refused steps, the atlas rows
// and columns, the cut along the terrain's triangles, the chunk's vertex
// ring and the chunk limit. Piece and vertex counts from
// testdata/gen_aveffects.py.
#include <cmath>

#include "engine/gr/grmat.h"
#include "engine/gr/testing/grbuiltin.h"
#include "ov/agentview/avfootmat.h"
#include "ov/agentview/avfootprint.h"
#include "ov/agentview/testing/avtestview.h"

#include "avfootmat_expect.inc"

using namespace avdouble;

namespace {

struct AvFootprintTest : AvFixture {
  // Far apart from the last print unless told otherwise.
  static bool Step(float x, float y, float fx = 1, float fy = 0, float size = 1, uint32_t kind = 2,
                   uint32_t plane = 0) {
    return AvFootprintAdd({x, y, plane, 0}, {x, y, 0}, {fx, fy}, size, kind);
  }
  static AvFootprintChunkInfo Chunk(float x, float y) {
    AvFootprintChunkInfo info{};
    EXPECT_TRUE(AvFootprintGetChunk((int32_t)std::floor(x / 3072), (int32_t)std::floor(y / 3072), &info));
    return info;
  }
};

// The second of two steps 2 units apart leaves none; a bridge (plane 1),
// surfaces 8, 12, 28 and 40, the map's edge and values that are not finite
// neither.
TEST_F(AvFootprintTest, RefusedSteps) {
  EXPECT_TRUE(Step(1000, 1000));
  EXPECT_FALSE(Step(1002, 1000));
  EXPECT_TRUE(Step(1010, 1000));
  EXPECT_FALSE(Step(2000, 2000, 1, 0, 1, 2, 1));
  for (uint32_t surface : {8u, 12u, 28u, 40u}) {
    g_surface = surface;
    EXPECT_FALSE(Step(3000.0f + 100.0f * (float)surface, 1000)) << surface;
  }
  g_surface = 4;
  EXPECT_TRUE(Step(9000, 1000));
  EXPECT_FALSE(Step(12288 - 6, 0));  // within 7 x size of the edge
  EXPECT_TRUE(Step(12288 - 8, 0));
  EXPECT_FALSE(Step(NAN, 0));
  EXPECT_FALSE(Step(5000, 5000, 0, 0));  // no facing
  EXPECT_FALSE(Step(5100, 5000, 1, 0, INFINITY));
  EXPECT_FALSE(Step(5200, 5000, 1, 0, -1));
  EXPECT_FALSE(Step(5300, 5000, 1, 0, 1, 4));
}

// Rows: surfaces 24, 44 and 48 the first (v 0..0.5), the others the
// second; kinds 0 and 1 take u from 0.5, 2 and 3 from 0; 1 and 3 mirrored.
TEST_F(AvFootprintTest, AtlasRowsAndColumns) {
  struct Case {
    uint32_t surface, kind;
    float    vLow, uLow;
    bool     mirrored;
  } cases[] = {{24, 2, 0, 0, false}, {44, 3, 0, 0, true}, {48, 0, 0, 0.5f, false},
               {4, 1, 0.5f, 0.5f, true}, {0, 2, 0.5f, 0, false}, {52, 2, 0.5f, 0, false}};
  float x = 1000;
  for (const Case& c : cases) {
    AvFootprintShutdown();
    AvFootprintInit();
    g_surface = c.surface;
    ASSERT_TRUE(Step(x + 8, 1008, 1, 0, 1, c.kind)) << c.surface;
    AvFootprintChunkInfo info = Chunk(x, 1008);
    float vMin = 1, uMin = 1, uMax = 0;
    for (uint32_t i = 0; i < info.vertexCount; ++i) {
      vMin = std::fmin(vMin, info.vertices[i].v);
      uMin = std::fmin(uMin, info.vertices[i].u);
      uMax = std::fmax(uMax, info.vertices[i].u);
    }
    EXPECT_EQ(vMin, c.vLow) << c.surface;
    EXPECT_GE(uMin, c.uLow) << c.kind;
    EXPECT_LE(uMax, c.uLow + 0.5f) << c.kind;
    EXPECT_NEAR(uMax - uMin, 0.25f, 1e-6f);
    // The side vector S of a print facing +x on flat ground is -y: the +y
    // corners (-S) take the lower u unless mirrored.
    float uLeft = 0;
    for (uint32_t i = 0; i < info.vertexCount; ++i)
      if (info.vertices[i].y > 1010)
        uLeft = info.vertices[i].u;
    EXPECT_EQ(uLeft == uMin, !c.mirrored) << c.kind;
    x += 100;
  }
}

// A quad inside one cell is cut once, by its diagonal (at most two
// pieces); one over a cell corner is cut into pieces that each lie in one
// terrain triangle.
TEST_F(AvFootprintTest, CutAlongTheTerrain) {
  struct Case {
    float    x, y, fx, fy, size;
    uint32_t pieces, vertices;  // gen_aveffects.py
  } cases[] = {{1003.7f, 1001.3f, 1, 0.3f, 1, 2, 8}, {1008.2f, 1010.9f, 1, 0.1f, 1, 2, 8},
               {961.3f, 958.1f, 1, 0.3f, 1, 6, 22},   {958.9f, 961.7f, 1, 2.1f, 1, 6, 22},
               {1010.3f, 1001.7f, 3, 1, 4, 2, 8},     {1003.7f, 1001.3f, 1, 0.3f, 20, 20, 76}};
  for (const Case& c : cases) {
    AvFootprintShutdown();
    AvFootprintInit();
    ASSERT_TRUE(Step(c.x, c.y, c.fx, c.fy, c.size)) << c.x << " " << c.size;
    AvFootprintChunkInfo info = Chunk(c.x, c.y);
    // Cuts through a grid corner leave slivers whose number depends on the
    // last bits of the corner's coordinates: exact counts for prints of
    // size 1 to 4, the area for all.
    if (c.size <= 4) {
      EXPECT_EQ(AvFootprintLastPieces(), c.pieces) << c.x << " " << c.size;
      EXPECT_EQ(info.vertexCount, c.vertices) << c.x << " " << c.size;
    }
    double area = 0;
    for (uint32_t t = 0; t + 2 < info.indexCount; t += 3) {
      const AvFootprintVertex &a = info.vertices[info.indices[t]], &b = info.vertices[info.indices[t + 1]],
                              &d = info.vertices[info.indices[t + 2]];
      area += std::fabs((double)(b.x - a.x) * (d.y - a.y) - (double)(d.x - a.x) * (b.y - a.y)) / 2;
    }
    EXPECT_NEAR(area, 98.0 * c.size * c.size, 1e-3 * 98.0 * c.size * c.size) << c.x << " " << c.size;
    // Every triangle lies in one terrain triangle: its cell and the side of
    // the cell's diagonal hold all three corners.
    for (uint32_t t = 0; t + 2 < info.indexCount; t += 3) {
      const AvFootprintVertex* v[3] = {&info.vertices[info.indices[t]], &info.vertices[info.indices[t + 1]],
                                       &info.vertices[info.indices[t + 2]]};
      float cx = (v[0]->x + v[1]->x + v[2]->x) / 3, cy = (v[0]->y + v[1]->y + v[2]->y) / 3;
      float col = std::floor(cx / 96), row = std::floor(cy / 96);
      float side = (cy - cx) - 96 * (row - col);
      for (const AvFootprintVertex* p : v) {
        EXPECT_GE(p->x, col * 96 - 1e-3f);
        EXPECT_LE(p->x, col * 96 + 96 + 1e-3f);
        EXPECT_GE(p->y, row * 96 - 1e-3f);
        EXPECT_LE(p->y, row * 96 + 96 + 1e-3f);
        EXPECT_GE(((p->y - p->x) - 96 * (row - col)) * (side > 0 ? 1 : -1), -1e-3f);
      }
      EXPECT_EQ(v[0]->z, -1.0f);  // a unit over the flat ground
    }
  }
}

// A print larger than a chunk's 512 vertices is refused (logged once),
// whatever its size.
TEST_F(AvFootprintTest, TooLargeIsRefused) {
  // Size 100: some 1,400 vertices (gen_aveffects.py).
  for (float size : {100.0f, 10000.0f, 1e30f}) {
    EXPECT_FALSE(Step(1003.7f, 1001.3f, 1, 0.3f, size)) << size << " " << AvFootprintLastPieces();
    EXPECT_FALSE(Step(2000, 2000, 1, 0, 1, 2, 1));  // moves the last print away
  }
  EXPECT_EQ(AvFootprintChunkCount(), 0u);
  EXPECT_TRUE(Step(1003.7f, 1001.3f, 1, 0.3f, 20));
}

// 64 prints of 8 vertices fill a chunk's 512; each next one removes the
// oldest print of that chunk.
TEST_F(AvFootprintTest, RingRecyclesTheOldest) {
  for (int i = 0; i < 64; ++i)
    ASSERT_TRUE(Step(96.0f * (float)(i % 8) + 48 + 96, 96.0f * (float)(i / 8) + 48 + 96));
  AvFootprintChunkInfo info = Chunk(100, 100);
  EXPECT_EQ(info.vertexCount, 512u);
  EXPECT_EQ(info.prints, 64u);
  float oldX = info.vertices[0].x;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(Step(96.0f * (float)(i % 8) + 48 + 96 + 20, 96.0f * (float)(i / 8) + 48 + 96 + 30));
    info = Chunk(100, 100);
    EXPECT_EQ(info.vertexCount, 512u);
    EXPECT_EQ(info.prints, 64u);
    EXPECT_EQ(info.indexCount, 64u * 12u);  // two pieces of 3 + 5 or 4 + 4: four triangles
    for (uint32_t k = 0; k < info.indexCount; ++k)
      EXPECT_LT(info.indices[k], 512u);
  }
  EXPECT_NE(info.vertices[0].x, oldX);
  // A large print after small ones: the oldest make room for it.
  ASSERT_TRUE(Step(1503.7f, 1501.3f, 1, 0.3f, 20));
  info = Chunk(1500, 1500);
  EXPECT_LE(info.vertexCount, 512u);
  EXPECT_GE(info.prints, 1u);
}

// The 257th chunk destroys the least recently used one; drawing a chunk
// makes it recent.
TEST_F(AvFootprintTest, ChunkLimit) {
  g_rect = {-100000, -100000, 100000, 100000};
  auto at = [](int i) { return GrPoint2{3072.0f * (float)(i % 16) - 12288 + 1500, 3072.0f * (float)(i / 16) - 12288 + 1500}; };
  for (int i = 0; i < 256; ++i)
    ASSERT_TRUE(Step(at(i).x, at(i).y));
  EXPECT_EQ(AvFootprintChunkCount(), 256u);
  CArray<HGrModel> list;
  AvFootprintCollect({at(0).x, at(0).y, -100}, &list);
  EXPECT_GE(list.Count(), 1u);
  // Chunks 0, 1, 16 and 17 were drawn: chunk 2 is now the oldest.
  AvFootprintChunkInfo info;
  ASSERT_TRUE(Step(at(15).x + 3072, at(0).y));  // a new cell
  EXPECT_EQ(AvFootprintChunkCount(), 256u);
  EXPECT_TRUE(AvFootprintGetChunk((int32_t)std::floor(at(0).x / 3072), (int32_t)std::floor(at(0).y / 3072), &info));
  EXPECT_FALSE(AvFootprintGetChunk((int32_t)std::floor(at(2).x / 3072), (int32_t)std::floor(at(2).y / 3072), &info));
}

// The shader form's image (gen_avfootmat.py) reads back with the layer and
// header the generator worked out, and its programs' chunk passes the back
// end's checks.
TEST_F(AvFootprintTest, ShaderMaterialImage) {
  EXPECT_EQ(kAvFootMatImage.bytes, kAvFootMatExpect.bytes);
  GrMaterialHeader h;
  ASSERT_NO_FATAL_FAILURE(GrExpectBuiltInImage(kAvFootMatImage.data, kAvFootMatImage.bytes, kAvFootMatExpect, &h));
  GrMaterialChunk program;
  ASSERT_TRUE(IGrMaterialFindChunk(kAvFootMatImage.data, kAvFootMatImage.bytes, AMAT_CHUNK_DX9S, &program));
  EXPECT_EQ(DxShbinResult::kOk, DxShbinValidate(program.start, program.size + 8));
  unsigned             order = 0;
  uint32_t             flags = 0;
  const GrMaterialArgs args  = {nullptr, kAvFootMatExpect.textures, 0, 0};
  EXPECT_TRUE(IGrMaterialApplyHeader(h, args, &order, &flags));
}

// Device metric 19 with bits 0x808000 and without 0x200 takes the shader
// form: its surface table (row and depth by code / 4; codes past it row 0,
// depth 1) and every vertex's ground normal, S (mirrored for kinds 1 and 3)
// and -L times the depth. Other devices keep the fixed form. Values worked
// out by hand: a print of size 2 facing +x on flat ground has S = (0, -7,
// 0) and L = (14, 0, 0).
TEST_F(AvFootprintTest, ShaderFormWhereTheDeviceHasIt) {
  auto caps = [&](uint32_t c) {
    GrDeviceSetMetric(device, GrDeviceGetMode(device), 19, c);
    AvFootprintShutdown();
    AvFootprintInit();
  };
  for (uint32_t c : {0u, 0x800000u, 0x8000u, 0x808000u | 0x200u}) {
    caps(c);
    EXPECT_FALSE(AvFootprintShaderForm()) << c;
    ASSERT_TRUE(Step(1008, 1008));
    EXPECT_EQ(Chunk(1008, 1008).shaderVertices, nullptr);
  }
  struct Case {
    uint32_t surface, kind;
    float    side, back, vLow;
  } cases[] = {{16, 2, -28, -56, 0}, {16, 3, 28, -56, 0},    {48, 2, -28, -56, 0.5f}, {24, 2, -0.7f, -1.4f, 0},
               {0, 2, 0, 0, 0},      {52, 2, -7, -14, 0},    {9, 2, -7, -14, 0},      {44, 1, 1.05f, -2.1f, 0}};
  float x = 1000;
  for (const Case& c : cases) {
    caps(0x808000);
    ASSERT_TRUE(AvFootprintShaderForm());
    g_surface = c.surface;
    ASSERT_TRUE(Step(x + 8, 1008, 1, 0, 2, c.kind)) << c.surface;
    AvFootprintChunkInfo info = Chunk(x, 1008);
    ASSERT_NE(info.shaderVertices, nullptr);
    float vMin = 1;
    for (uint32_t i = 0; i < info.vertexCount; ++i) {
      const float* a = info.shaderVertices + 14 * i;
      const float  want[9] = {0, 0, -1, 0, c.side, 0, c.back, 0, 0};
      for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(a[3 + k], want[k], 1e-5f) << c.surface << " " << c.kind << " " << k;
      // The rest as the fixed form's vertex.
      const AvFootprintVertex& p = info.vertices[i];
      EXPECT_EQ(a[0], p.x);
      EXPECT_EQ(a[2], p.z);
      EXPECT_EQ(a[12], p.u);
      EXPECT_EQ(a[13], p.v);
      vMin = std::fmin(vMin, info.vertices[i].v);
    }
    EXPECT_EQ(vMin, c.vLow) << c.surface;
    x += 100;
  }
  // The ring keeps each print's attributes with its vertices.
  caps(0x808000);
  g_surface = 16;
  for (int i = 0; i < 70; ++i)
    ASSERT_TRUE(Step(96.0f * (float)(i % 8) + 48 + 96, 96.0f * (float)(i / 8 % 8) + 48 + 96 + (i >= 64 ? 20 : 0), 1,
                     0, 1, (i & 1) ? 3 : 2));
  AvFootprintChunkInfo info = Chunk(100, 100);
  EXPECT_EQ(info.vertexCount, 512u);
  for (uint32_t k = 0; k < info.indexCount; k += 3) {
    const float side = info.shaderVertices[14 * info.indices[k] + 7];
    EXPECT_EQ(std::fabs(side), 14.0f);
    for (int j = 1; j < 3; ++j)
      EXPECT_EQ(info.shaderVertices[14 * info.indices[k + j] + 7], side) << "a triangle of one print";
  }
}

}  // namespace
