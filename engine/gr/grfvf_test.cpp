#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/gr/grfvf.h"

#include "engine/gr/testdata/gr_fvf.inc"

namespace {

std::vector<uint8_t> RandomVertices(uint32_t fvf, unsigned count, unsigned groups, std::mt19937& rng) {
  unsigned             size = GrFvfGetVertexSize(fvf);
  std::vector<uint8_t> out(size * count);
  std::uniform_real_distribution<float> value(-1, 1);
  for (unsigned i = 0; i < count * size / 4; ++i) {
    float x = value(rng);
    memcpy(&out[i * 4], &x, 4);
  }
  for (unsigned i = 0; i < count; ++i) {
    if (fvf & GR_FVF_GROUP) {
      uint32_t g = rng() % groups;
      memcpy(&out[i * size + 12], &g, 4);
    }
  }
  return out;
}

std::vector<GrMatrix> RandomMatrices(unsigned count, std::mt19937& rng) {
  std::uniform_real_distribution<float> value(-2, 2);
  std::vector<GrMatrix>                 out(count);
  for (GrMatrix& m : out) {
    for (auto& row : m.m)
      for (float& x : row)
        x = value(rng);
    m.flags = GR_MATRIX_ROTATION;
  }
  return out;
}

}  // namespace

TEST(GrFvf, VertexSizesAndValidity) {
  struct Case {
    uint32_t fvf;
    unsigned size;
    bool     valid;
  } cases[] = {
      {0x1, 12, true},      {0x109, 24, true},  {0x30F, 48, true},   {0x307, 44, true},  {0x341, 40, true},
      {0x343, 44, true},    {0xFF7F, 132, true}, {0x737, 76, true},  {0x500, 16, false}, {0x105 | 0x80, 32, false},
      {0x10105, 32, false}, {0x4, 12, false},   {0x201, 20, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GrFvfGetVertexSize(c.fvf), c.size) << std::hex << c.fvf;
    EXPECT_EQ(GrFvfIsValid(c.fvf), c.valid) << std::hex << c.fvf;
  }
  EXPECT_EQ(GR_FVF_TEXCOORD_COUNT(0x100), 1u);
  EXPECT_EQ(GR_FVF_TEXCOORD_COUNT(0xF00), 4u);
  EXPECT_EQ(GR_FVF_TEXCOORD_COUNT(0x5), 0u);
  EXPECT_EQ(GR_FVF_TEXCOORDS(8), 0xFF00u);

  uint32_t fvf;
  unsigned size;
  GrFvfBuild(true, 2, 1, &fvf, &size);
  EXPECT_EQ(fvf, 0x305u);
  EXPECT_EQ(size, 40u);
  GrFvfBuild(false, 1, 3, &fvf, &size);
  EXPECT_EQ(fvf, 0x103u);
  EXPECT_EQ(size, 24u);

  // Group words above 255 would select another matrix in the converters
  // than in the plane distances.
  uint32_t v[4] = {0, 0, 0, 255};
  EXPECT_TRUE(GrFvfGroupsValid(v, 0x3, 1));
  v[3] = 256;
  EXPECT_FALSE(GrFvfGroupsValid(v, 0x3, 1));
  EXPECT_TRUE(GrFvfGroupsValid(v, 0x1, 1));
}

TEST(GrFvf, PackVector) {
  const float a[3] = {1, 0, -1}, z[3] = {0, 0, 0}, h[3] = {0.5f, -0.5f, 0.25f};
  EXPECT_EQ(GrFvfPackVector(a), 0x00FF8000u);
  EXPECT_EQ(GrFvfPackVector(z), 0x00808080u);
  // floor((1.5 + 0.4999995 c - 1) * 256): 191, 64, 159.
  EXPECT_EQ(GrFvfPackVector(h), 0x00BF409Fu);
}

// Each registered converter writes what the per-element path writes, to the
// byte, and ends on the vertex after the last.
TEST(GrFvf, ConvertersEqualGenericPath) {
  GrFvfFindConverter(0, 0, 0);
  IGrRegistry& registry = GrFvfConverterRegistry();
  EXPECT_EQ(registry.Count(), 44u);
  std::mt19937          rng(6240);
  std::vector<GrMatrix> matrices = RandomMatrices(256, rng);
  unsigned              checked  = 0;
  for (IGrRegistryEntry* e = registry.First(); e; e = registry.Next(e)) {
    uint32_t d = e->Key()[0], s = e->Key()[1], t = e->Key()[2];
    EXPECT_EQ(GrFvfFindConverter(d, s, t), e);
    for (unsigned count : {0u, 1u, 37u}) {
      std::vector<uint8_t> source = RandomVertices(s, count, 256, rng);
      unsigned             size   = GrFvfGetVertexSize(d);
      std::vector<uint8_t> fast(size * (count + 2), 0xCD), slow(size * (count + 2), 0xCD);
      ConvertFvf(fast.data(), 1, d, source.data(), s, count, matrices.data(), t);
      GrFvfConvertGeneric(slow.data() + size, d, source.data(), s, count, matrices.data(), t);
      EXPECT_EQ(fast, slow) << std::hex << d << " " << s << " " << t << " count " << count;
      for (unsigned i = 0; i < size; ++i)
        ASSERT_EQ(fast[i], 0xCD);  // nothing before vertex first
    }
    ++checked;
  }
  EXPECT_EQ(checked, 44u);
}

// Processor skinning: positions, normals and the packed frame of the rotated
// vectors, against numpy (gen_fvf.py).
TEST(GrFvf, SkinningMatchesNumpy) {
  const unsigned count = sizeof(kSkinSource) / sizeof(kSkinSource[0]);
  GrMatrix       matrices[5];
  for (unsigned g = 0; g < 5; ++g) {
    memcpy(matrices[g].m, kSkinMatrices[g], sizeof(matrices[g].m));
    matrices[g].flags = GR_MATRIX_ROTATION | GR_MATRIX_SCALE;
  }
  static_assert(sizeof(SkinVertex) == 76);
  ASSERT_EQ(GrFvfGetVertexSize(0x737), 76u);
  // P G N T B 3UV into P N 3UV (generic, groups dropped without asking) and
  // into P F 3UV (a converter).
  std::vector<float>    pn(count * 12);
  std::vector<uint32_t> pf(count * 12);
  ConvertFvf(pn.data(), 0, 0x705, kSkinSource, 0x737, count, matrices, false);
  ConvertFvf(pf.data(), 0, 0x741, kSkinSource, 0x737, count, matrices, true);
  for (unsigned i = 0; i < count; ++i) {
    const SkinExpected& e = kSkinExpected[i];
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(pn[i * 12 + k], e.p[k], 1e-4f * 100) << i;
      EXPECT_NEAR(pn[i * 12 + 3 + k], e.n[k], 1e-5f) << i;
      float p;
      memcpy(&p, &pf[i * 12 + k], 4);
      EXPECT_EQ(p, pn[i * 12 + k]);
      for (int b = 0; b < 3; ++b) {
        int got = (pf[i * 12 + 3 + k] >> (16 - 8 * b)) & 0xFF, want = (e.frame[k] >> (16 - 8 * b)) & 0xFF;
        EXPECT_LE(abs(got - want), 1) << i;
      }
    }
    EXPECT_EQ(memcmp(&pn[i * 12 + 6], kSkinSource[i].uv, 24), 0);
    EXPECT_EQ(memcmp(&pf[i * 12 + 6], kSkinSource[i].uv, 24), 0);
  }
}

TEST(GrFvf, ConversionEdges) {
  std::mt19937          rng(7);
  std::vector<GrMatrix> matrices = RandomMatrices(4, rng);
  // The same format without transform is a byte copy, group words included.
  std::vector<uint8_t> src = RandomVertices(0xF3F, 5, 4, rng), out(src.size());
  ConvertFvf(out.data(), 0, 0xF3F, src.data(), 0xF3F, 5, matrices.data(), false);
  EXPECT_EQ(out, src);

  // Elements the source lacks are zero: normal, colour, group, texture sets;
  // a frame without all of normal, tangent and bitangent is zero too.
  float p[3] = {1, 2, 3};
  std::vector<uint8_t> wide(GrFvfGetVertexSize(0x37F), 0xAB);
  ConvertFvf(wide.data(), 0, 0x37F & ~GR_FVF_GROUP, p, 0x1, 1, matrices.data(), false);
  float back[3];
  memcpy(back, wide.data(), 12);
  EXPECT_EQ(memcmp(back, p, 12), 0);
  unsigned rest = GrFvfGetVertexSize(0x37D) - 12;
  EXPECT_EQ(std::vector<uint8_t>(wide.begin() + 12, wide.begin() + 12 + rest), std::vector<uint8_t>(rest, 0));
  uint8_t grouped[16];
  memset(grouped, 0xAB, 16);
  ConvertFvf(grouped, 0, 0x3, p, 0x1, 1, matrices.data(), false);
  EXPECT_EQ(grouped[12] | grouped[13] | grouped[14] | grouped[15], 0);

  // A source frame is copied unchanged when positions are transformed.
  uint32_t v343[11] = {0, 0, 0, 2, 0x00123456, 0x00654321, 0x00ABCDEF, 0, 0, 0, 0};
  uint32_t v341[10];
  ConvertFvf(v341, 0, 0x341, v343, 0x343, 1, matrices.data(), false);
  EXPECT_EQ(v341[3], 0x00123456u);
  EXPECT_EQ(v341[5], 0x00ABCDEFu);
  float moved[3];
  memcpy(moved, v341, 12);
  EXPECT_EQ(moved[0], matrices[2].m[0][3]);  // the origin goes to group 2's translation

  // Count 0 writes nothing, with a converter (0x5 from 0x1) or without.
  uint8_t guard[32];
  memset(guard, 0xEE, 32);
  ConvertFvf(guard, 0, 0x5, p, 0x1, 0, matrices.data(), false);
  ConvertFvf(guard, 0, 0x9, p, 0x1, 0, matrices.data(), false);
  for (uint8_t b : guard)
    EXPECT_EQ(b, 0xEE);
}

TEST(GrFvf, TransformTexCoord) {
  // P 2UV: u, v of set 1 at offset 20.
  float    v[3][7];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 7; ++k)
      v[i][k] = (float)(i * 10 + k);
  float    keep[3][7];
  memcpy(keep, v, sizeof(v));
  GrMatrix m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0};
  GrFvfTransformTexCoord(v, 0, 0x301, 1, 3, m);  // nothing to do
  EXPECT_EQ(memcmp(v, keep, sizeof(v)), 0);
  m.m[0][3] = 0.5f;
  GrFvfTransformTexCoord(v, 1, 0x301, 1, 0, m);  // count 0
  EXPECT_EQ(memcmp(v, keep, sizeof(v)), 0);
  GrFvfTransformTexCoord(v, 1, 0x301, 1, 1, m);  // translation only
  EXPECT_EQ(v[1][5], 15.5f);
  EXPECT_EQ(v[1][6], 16.0f);
  EXPECT_EQ(v[0][5], 5.0f);
  EXPECT_EQ(v[2][5], 25.0f);
  m = {{{2, 7, 0, 1}, {9, 3, 0, -1}, {0, 0, 1, 0}}, GR_MATRIX_SCALE};  // scale only: off-diagonal unread
  GrFvfTransformTexCoord(v, 0, 0x301, 0, 1, m);
  EXPECT_EQ(v[0][3], 2 * 3.0f + 1);
  EXPECT_EQ(v[0][4], 3 * 4.0f - 1);
  m.flags = GR_MATRIX_ROTATION;
  GrFvfTransformTexCoord(v, 2, 0x301, 0, 1, m);
  EXPECT_EQ(v[2][3], 2 * 23.0f + 7 * 24.0f + 1);
  EXPECT_EQ(v[2][4], 9 * 23.0f + 3 * 24.0f - 1);
}

TEST(GrFvf, PlaneDistances) {
  // P G: the whole group word selects the plane.
  struct {
    float    p[3];
    uint32_t g;
  } v[2] = {{{1, 2, 3}, 0}, {{1, 2, 3}, 1}};
  GrPlane planes[2] = {{1, 0, 0, 0}, {0, 2, 1, -1}};
  float   out[2];
  DdiFvfPlaneDistances(out, v, 0x3, 2, planes);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 6.0f);
  DdiFvfPlaneDistances(out, v, 0x1, 1, planes + 1);
  EXPECT_EQ(out[0], 6.0f);  // ungrouped: plane 0 of the array
}

TEST(GrFvf, RotateVector) {
  GrMatrix m = {{{0, -1, 0, 5}, {1, 0, 0, 5}, {0, 0, 2, 5}}, GR_MATRIX_ROTATION};
  float    v[3] = {1, 2, 3}, out[3];
  GrMatrixRotateVector(m, v, out);
  EXPECT_EQ(out[0], -2.0f);
  EXPECT_EQ(out[1], 1.0f);
  EXPECT_EQ(out[2], 6.0f);
}
