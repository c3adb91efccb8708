#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/grmatfile.h"

namespace {

#include "engine/gr/testdata/gr_matfile.inc"

std::vector<std::string> s_log;
void Sink(int, const wchar_t* text) { s_log.emplace_back(text, text + wcslen(text)); }

struct Bytes : std::vector<uint8_t> {
  Bytes& W(uint32_t w) {
    for (int i = 0; i < 4; ++i)
      push_back((uint8_t)(w >> (8 * i)));
    return *this;
  }
  Bytes& B(std::initializer_list<uint8_t> b) {
    insert(end(), b);
    return *this;
  }
  Bytes& Chunk(uint32_t id, const Bytes& data) {
    W(id).W((uint32_t)data.size());
    insert(end(), data.begin(), data.end());
    return *this;
  }
};

Bytes File() { return Bytes().W(AMAT_SIGNATURE).W(AMAT_VERSION); }

// Header data: texture range, count, transform range, sort class, flags,
// cube mask, four preload masks.
Bytes Header(uint8_t texRange = 2, uint8_t texCount = 2, uint8_t xfRange = 1, uint8_t sortClass = 1,
             uint16_t flags = 0) {
  Bytes b;
  b.B({texRange, texCount, xfRange, sortClass, (uint8_t)flags, (uint8_t)(flags >> 8), 0x5, 0});
  return b.W(1).W(3).W(7).W(15);
}

// A layer chunk's data with its five arrays back to back.
Bytes Layers(const std::vector<std::vector<uint32_t>>& arrays) {
  uint32_t n = (uint32_t)arrays[0].size();
  Bytes    b;
  b.W(n);
  for (uint32_t k = 0; k < 5; ++k)
    b.W(24 + 4 * n * k - (4 + 4 * k));
  for (const auto& a : arrays)
    for (uint32_t w : a)
      b.W(w);
  return b;
}

struct MatFileTest : testing::Test {
  void SetUp() override {
    s_log.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override { LogSinkUnregister(Sink); }
};

}  // namespace

TEST_F(MatFileTest, SignatureAndVersion) {
  struct Case {
    Bytes       bytes;
    const char* reason;
  };
  const Case cases[] = {
      {Bytes(), "No or insufficient data"},
      {Bytes().B({'A'}), "No or insufficient data"},
      {Bytes().B({'A', 'M', 'A', 'T', 4, 0, 0}), "No or insufficient data"},  // 7 bytes
      {Bytes().B({'T', 'A', 'M', 'A'}).W(4), "Incorrect signature"},
      {Bytes().W(AMAT_SIGNATURE).W(3), "Incorrect version"},
      {File(), nullptr},
  };
  for (const Case& c : cases) {
    const char* r = IGrMaterialFileCheck(c.bytes.data(), c.bytes.size());
    EXPECT_STREQ(r, c.reason) << c.bytes.size();
  }
}

TEST_F(MatFileTest, ChunkWalkStaysInside) {
  GrMaterialChunk chunk;
  Bytes           empty = File();
  EXPECT_FALSE(IGrMaterialFindChunk(empty.data(), empty.size(), AMAT_CHUNK_HEADER, &chunk));
  // The second chunk is found; a chunk ending exactly at the end counts.
  Bytes two = File().Chunk(AMAT_CHUNK_LAYERS, Bytes().W(9)).Chunk(AMAT_CHUNK_DX9S, Bytes().W(1).W(2));
  ASSERT_TRUE(IGrMaterialFindChunk(two.data(), two.size(), AMAT_CHUNK_DX9S, &chunk));
  EXPECT_EQ(chunk.start, two.data() + 20);
  EXPECT_EQ(chunk.size, 8u);
  // A size past the end ends the walk, sizes that wrap included.
  for (uint32_t size : {9u, 0xFFFFFFF8u, 0xFFFFFFFFu, 0x80000000u}) {
    Bytes bad = File().W(AMAT_CHUNK_LAYERS).W(size).W(0).W(AMAT_CHUNK_DX9S).W(0);
    EXPECT_FALSE(IGrMaterialFindChunk(bad.data(), bad.size(), AMAT_CHUNK_DX9S, &chunk)) << size;
  }
  // A chunk head cut short is not read.
  Bytes cut = File().W(AMAT_CHUNK_DX9S).B({0, 0});
  EXPECT_FALSE(IGrMaterialFindChunk(cut.data(), cut.size(), AMAT_CHUNK_DX9S, &chunk));
}

TEST_F(MatFileTest, Header) {
  for (uint32_t cls = 0; cls < 14; ++cls)
    EXPECT_EQ(IGrMaterialSortOrder(cls), kMatSortOrders[cls]) << cls;
  EXPECT_EQ(IGrMaterialSortOrder(255), 2u);

  Bytes            file = File().Chunk(AMAT_CHUNK_HEADER, Header(3, 2, 1, 4, 0x188));
  GrMaterialHeader h;
  ASSERT_TRUE(IGrMaterialReadHeader(file.data(), file.size(), &h));
  EXPECT_EQ(h.texArrayRange, 3u);
  EXPECT_EQ(h.textureCount, 2u);
  EXPECT_EQ(h.texTransformRange, 1u);
  EXPECT_EQ(h.sortOrder, 7u);
  EXPECT_EQ(h.shaderFlags, 0x300000u | 0x4000000u | 0x400000u);
  EXPECT_EQ(h.textureTypes, 5u);
  EXPECT_EQ(h.textureMasks[0], 1u);
  EXPECT_EQ(h.textureMasks[3], 15u);
  EXPECT_EQ(IGrMaterialHeaderShaderFlags(0x1 | 0x4 | 0x10 | 0x20 | 0x40), 0x4000u | 0x80000u | 0x40000000u |
                                                                            0x20000u | 0x100000u);

  struct Bad {
    Bytes       file;
    const char* log;
  };
  const Bad bad[] = {
      {File(), "Failed to load material: no header chunk."},
      {File().Chunk(AMAT_CHUNK_HEADER, Bytes().W(0).W(0).W(0).W(0).W(0)), "Failed to load material: header chunk too short."},
      {File().Chunk(AMAT_CHUNK_HEADER, Header(9)), "Material texArrayRange 9 invalid."},
      {File().Chunk(AMAT_CHUNK_HEADER, Header(2, 2, 200)), "Material texTransformRange 200 invalid."},
  };
  for (const Bad& b : bad) {
    s_log.clear();
    EXPECT_FALSE(IGrMaterialReadHeader(b.file.data(), b.file.size(), &h));
    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_EQ(s_log[0], b.log);
  }
}

TEST_F(MatFileTest, LayerConversions) {
  for (const MatFlagCase& c : kMatFlagCases)
    EXPECT_EQ(IGrMaterialLayerFlags(c.word), c.flags) << std::hex << c.word;
  for (uint32_t code = 0; code < 20; ++code)
    EXPECT_EQ(IGrMaterialLayerOp(code), kMatOps[code]) << code;
  EXPECT_EQ(IGrMaterialLayerOp(0xFFFFFFFF), 0u);
  const int32_t in[]  = {5, 0, -1, -2, -3, -4, INT32_MIN};
  const int32_t out[] = {5, 0, -1, -2, -3, -2, -2};
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(IGrMaterialTexIndex(in[i]), out[i]);
}

TEST_F(MatFileTest, LayerChunkBounds) {
  GrMaterialLayers layers;
  Bytes good = File().Chunk(AMAT_CHUNK_LAYERS, Layers({{0, 6}, {0, (uint32_t)-4}, {(uint32_t)-1, 0}, {0, 0x401}, {7, 8}}));
  ASSERT_TRUE(IGrMaterialReadLayers(good.data(), good.size(), &layers));
  EXPECT_EQ(layers.count, 2u);
  EXPECT_EQ(layers.ops[1], 7u);
  EXPECT_EQ(layers.texArray[1], -2);
  EXPECT_EQ(layers.texTransform[0], -1);
  EXPECT_EQ(layers.flags[1], 0x800u);  // an op bit without argument goes
  EXPECT_EQ(layers.value[1], 8);

  // Arrays that start before the chunk data or run past it, counts of 0,
  // 33 and ones whose arrays would wrap.
  auto withWord = [&](size_t at, uint32_t w) {
    Bytes b = good;
    memcpy(b.data() + 8 + 8 + at, &w, 4);
    return b;
  };
  struct Bad {
    Bytes       file;
    const char* log;
  };
  const Bad bad[] = {
      {File(), "Failed to load material: no layer chunk."},
      {File().Chunk(AMAT_CHUNK_LAYERS, Bytes().W(1).W(0)), "Failed to load material: layer chunk too short."},
      {withWord(0, 0), "Failed to load material: bad layer count."},
      {withWord(0, 33), "Failed to load material: bad layer count."},
      {withWord(0, 0x40000001), "Failed to load material: bad layer count."},
      {withWord(0, 3), "Failed to load material: layer array outside its chunk."},
      {withWord(4, (uint32_t)-8), "Failed to load material: layer array outside its chunk."},
      {withWord(20, 0x7FFFFFFF), "Failed to load material: layer array outside its chunk."},
      {withWord(20, 37), "Failed to load material: layer array outside its chunk."},
  };
  for (const Bad& b : bad) {
    s_log.clear();
    EXPECT_FALSE(IGrMaterialReadLayers(b.file.data(), b.file.size(), &layers)) << b.log;
    ASSERT_EQ(s_log.size(), 1u) << b.log;
    EXPECT_EQ(s_log[0], b.log);
  }
}

TEST_F(MatFileTest, BuildsStagesFromLayers) {
  // Layer 0 loads texture 1 through transform 0 (file flag 0x400: 0x800);
  // layer 1 modulates by texture 0 with its own colour operation (file
  // flags 0x1 and 0x4: layer flags 0x9), so it moves in front of the load
  // (the load becomes its reversed operation 3) and takes the constant
  // argument (257).
  GrMaterialLayers layers;
  Bytes file = File().Chunk(AMAT_CHUNK_LAYERS, Layers({{0, 3}, {1, 0}, {0, (uint32_t)-1}, {0x401, 0x5}, {40, 41}}));
  ASSERT_TRUE(IGrMaterialReadLayers(file.data(), file.size(), &layers));
  EXPECT_EQ(layers.flags[0], 0x801u & ~0x7u);  // no argument bit left: the op bit goes too
  EXPECT_EQ(layers.flags[1], 0x9u);
  const int32_t transforms[] = {77};
  GrStage       stages[8];
  uint32_t      counts[1] = {8};
  int           done      = 0;
  ASSERT_TRUE(IGrMaterialBuildPass(layers, transforms, 1, 0, counts, stages, &done));
  EXPECT_EQ(done, 1);
  ASSERT_EQ(counts[0], 3u);
  // {args, colour, alpha, flags, word 4, texArray, transform, 7, 8}
  const int32_t expect[3][9] = {
      {257, 3, 16, 0x9, 41, 0, -1, -1, -1},
      {1, 3, 16, 0x800, 40, 1, 77, -1, -1},
      {0x7FFFFFFF, 0, 24, 0, -1, 0x7FFFFFFF, 0x7FFFFFFF, -1, -1},
  };
  for (int s = 0; s < 3; ++s)
    for (int w = 0; w < 9; ++w)
      EXPECT_EQ(stages[s].w[w], expect[s][w]) << "record " << s << " word " << w;

  // A transform index past the material's transforms, and a colour-only
  // layer without colour operation, leave the material undrawn.
  layers.texTransform[0] = 1;
  s_log.clear();
  counts[0] = 8;
  EXPECT_FALSE(IGrMaterialBuildPass(layers, transforms, 1, 0, counts, stages, &done));
  ASSERT_EQ(s_log.size(), 1u);
  EXPECT_EQ(s_log[0], "Failed to load material: texture transform 1 of 1.");
  layers.texTransform[0] = -1;
  layers.flags[1]        = GR_TEXFLAG_TEXTURE_IDENTITY;
  s_log.clear();
  counts[0] = 8;
  EXPECT_FALSE(IGrMaterialBuildPass(layers, transforms, 1, 0, counts, stages, &done));
  ASSERT_EQ(s_log.size(), 1u);
  EXPECT_EQ(s_log[0], "Failed to load material: colour-only layer without colour operation.");
}
