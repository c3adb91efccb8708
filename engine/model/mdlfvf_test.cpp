// Model vertex formats: the code conversion, made codes and strides,
// component offsets, written vertices, texture comparison and the default
// impostor distance, against values worked out from the format's layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/model/mdlfvf.h"

namespace {

// Checks the format helpers with tables of inputs and hand-worked results, one table row per
// branch or boundary of interest. The conversion rows cover single bits as well as all texture
// bits together, and 0xC001 shows that the two top bits vanish. Later tests go from codes to
// strides, then to offsets and written bytes, and end with the comparison and distance limits.
// Each test builds its own data, so they can run in any order.
TEST(ModelFvf, CodesConvertToGraphicsFlags) {
  struct Case {
    uint32_t code, fvf;
  } cases[] = {{0x0037, 0x0307}, {0x0015, 0x0105}, {0x1005, 0x0015}, {0x2005, 0x0025}, {0x3FF7, 0xFF37},
               {0x0008, 0x0008}, {0x0001, 0x0001}, {0xC001, 0x0001}};
  for (const Case& c : cases)
    EXPECT_EQ(c.fvf, MdlFvfToGrFvf(c.code)) << std::hex << c.code;
}

TEST(ModelFvf, MadeCodesAndStrides) {
  // The second row leaves group false but has two groups, which alone must set bit 1 and add 4
  // bytes. The last row fills bits 4-11 completely.
  struct Case {
    bool     normal, second, third, group;
    uint32_t sets, groups, code, stride;
  } cases[] = {
      {true, false, false, false, 2, 1, 0x0035, 12 + 12 + 16},
      {true, false, false, false, 2, 2, 0x0037, 12 + 4 + 12 + 16},
      {true, false, false, true, 0, 1, 0x0007, 12 + 4 + 12},
      {true, true, true, false, 1, 1, 0x3015, 12 + 12 + 12 + 12 + 8},
      {false, false, false, false, 0, 0, 0x0001, 12},
      {true, false, true, true, 8, 3, 0x2FF7, 12 + 4 + 12 + 12 + 64},
  };
  for (const Case& c : cases) {
    uint32_t stride = 0;
    EXPECT_EQ(c.code, MdlFvfMake(c.normal, c.second, c.third, c.group, c.sets, c.groups, &stride)) << std::hex << c.code;
    EXPECT_EQ(c.stride, stride) << std::hex << c.code;
  }
  // Nine sets would spill into the vector-set bits: no code.
  uint32_t stride = 1;
  EXPECT_EQ(0u, MdlFvfMake(true, false, false, false, 9, 1, &stride));
  EXPECT_EQ(0u, stride);
}

TEST(ModelFvf, WritesEveryComponentAtItsOffset) {
  // 0x0337 holds position, group index, normal, both further vector sets and two texture sets, 68
  // bytes in all.
  const uint32_t fvf = 0x0337, stride = 12 + 4 + 12 + 12 + 12 + 16;  // two sets
  EXPECT_EQ(12u, MdlFvfOffset(fvf, 0x2));
  EXPECT_EQ(16u, MdlFvfOffset(fvf, 0x4));
  EXPECT_EQ(28u, MdlFvfOffset(fvf, 0x10));
  EXPECT_EQ(40u, MdlFvfOffset(fvf, 0x20));
  EXPECT_EQ(52u, MdlFvfOffset(fvf, 0, 0));
  EXPECT_EQ(60u, MdlFvfOffset(fvf, 0, 1));
  const uint32_t n = 3;
  std::vector<float> pos(9), nor(9), sec(9), thi(9), t0(6), t1(6);
  // Each array has its own value range, so a component written to the wrong place cannot match by
  // chance.
  for (uint32_t i = 0; i < 9; ++i) {
    pos[i] = 1 + i;
    nor[i] = 100 + i;
    sec[i] = 200 + i;
    thi[i] = 300 + i;
  }
  for (uint32_t i = 0; i < 6; ++i) {
    t0[i] = 0.5f + i;
    t1[i] = -0.5f - i;
  }
  const float*    tex[2]  = {t0.data(), t1.data()};
  const uint16_t  runs[3] = {2, 0, 1};  // vertices 0, 1 in group 0, vertex 2 in group 2
  std::vector<uint8_t> out(n * stride, 0xEE);
  MdlFvfWriteVertices(out.data(), fvf, stride, n, pos.data(), nor.data(), sec.data(), thi.data(), tex, 3, runs);
  const uint32_t groups[3] = {0, 0, 2};
  for (uint32_t v = 0; v < n; ++v) {
    const uint8_t* p = out.data() + v * stride;
    float          f[15];
    uint32_t       g;
    memcpy(f, p, 12);
    memcpy(&g, p + 12, 4);
    // Skips the group index at 12, so the three vectors land in f[3] to f[11], right behind the
    // position.
    memcpy(f + 3, p + 16, 44);
    EXPECT_EQ(groups[v], g);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(pos[v * 3 + i], f[i]);
      EXPECT_EQ(nor[v * 3 + i], f[3 + i]);
      EXPECT_EQ(sec[v * 3 + i], f[6 + i]);
      EXPECT_EQ(thi[v * 3 + i], f[9 + i]);
    }
    float uv[4];
    memcpy(uv, p + 52, 16);
    EXPECT_EQ(t0[v * 2], uv[0]);
    EXPECT_EQ(t0[v * 2 + 1], uv[1]);
    EXPECT_EQ(t1[v * 2], uv[2]);
    EXPECT_EQ(t1[v * 2 + 1], uv[3]);
  }
}

TEST(ModelFvf, TextureCoordinatesEqualWithinASixteenthOfASixteenth) {
  const uint32_t fvf = 0x0305, stride = 40;  // normal, two sets
  struct Case {
    // Floats 0-2 are the position and 3-5 the normal, so the coordinates start at 6.
    int   at;     // float index of the changed coordinate (6..9)
    float delta;
    bool  equal;
  } cases[] = {{6, 0.004f, false}, {6, 0.0039f, true}, {7, -0.004f, false}, {9, 0.0039f, true}, {8, 0.01f, false},
               {6, 0.0f, true}};
  for (const Case& c : cases) {
    float a[10] = {0, 0, 0, 0, 0, 1, 0.5f, 0.25f, 2.0f, -1.0f}, b[10];
    memcpy(b, a, sizeof a);
    b[c.at] += c.delta;
    EXPECT_EQ(c.equal, MdlVertexEqualUV(fvf, stride, a, b)) << c.at << " " << c.delta;
    // Swapped arguments must give the same answer.
    EXPECT_EQ(c.equal, MdlVertexEqualUV(fvf, stride, b, a)) << c.at << " " << c.delta;
  }
}

TEST(ModelFvf, DefaultDistance) {
  struct Case {
    // The rows reach both limits and let each side of the maximum win once: 2 x 500 over 10, then
    // 1000 over 2 x 10.
    float x, top, distance;
  } cases[] = {{100, 50, 3000},     // 1357.5 before the limit
               {2000, 0, 16000},
               {36, 72, 3000},      // the default size
               {500, 10, 1000 * 5.2083335f / 0.767327f},
               {10, 1000, 1000 * 5.2083335f / 0.767327f},
               {0, 0, 3000}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(c.distance, MdlDefaultDistanceOf(c.x, c.top)) << c.x << " " << c.top;
}

}  // namespace
