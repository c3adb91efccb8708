#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/dx9/shadergen/dxshadergen.h"

namespace {

struct Case {
  const char*           name;
  uint32_t              key, fvf, palette;
  std::vector<uint32_t> descriptors, tokens, map;
};
const Case s_cases[] = {
#include "engine/gr/dx9/shadergen/testdata/shadergen_vectors.inc"
};

std::vector<std::string> s_log;
void Sink(int, const wchar_t* text) {
  std::string s;
  for (; *text; ++text)
    s += (char)*text;
  s_log.push_back(s);
}

struct Shader {
  bool                  ok;
  std::vector<uint32_t> tokens, map;
};
Shader Generate(uint32_t key, uint32_t fvf, const std::vector<uint32_t>& descriptors, uint32_t palette = 0) {
  CArray<uint32_t> tokens, map;
  bool ok = IDxShaderGenerate(&tokens, &map, key, fvf, (uint32_t)descriptors.size(), descriptors.data(), palette);
  return {ok, std::vector<uint32_t>(tokens.begin(), tokens.end()), std::vector<uint32_t>(map.begin(), map.end())};
}

class ShaderGen : public testing::Test {
 protected:
  void SetUp() override {
    s_log.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override { LogSinkUnregister(Sink); }
  bool Logged(const char* text) {
    for (const std::string& s : s_log)
      if (s.find(text) != std::string::npos)
        return true;
    return false;
  }
};

// Hand-written programs assembled by the script, token for token.
TEST_F(ShaderGen, StreamsMatchTheScriptsPrograms) {
  for (const Case& c : s_cases) {
    SCOPED_TRACE(c.name);
    Shader s = Generate(c.key, c.fvf, c.descriptors, c.palette);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(c.tokens, s.tokens);
    EXPECT_EQ(c.map, s.map);
  }
  EXPECT_TRUE(s_log.empty());
}

// The register of a named constant in the map, or -1.
int MapRegister(const Shader& s, uint32_t id) {
  for (size_t i = 0; i + 1 < s.map.size(); i += 2)
    if (s.map[i] == id)
      return (int)(s.map[i + 1] & 0xFFFF);
  return -1;
}

TEST_F(ShaderGen, NamedConstantsPastTheirRegistersFailTheGeneration) {
  // 7 + 7 lights with height fog: world-view-projection 0-3, ambient 4, world
  // 5-7, directional pairs 8-21, point pairs 22-35, haze 36-37, view 38-40.
  Shader fits = Generate(0x100 | 7 | 7 << 3 | 1 << 6, 0x112, {});
  EXPECT_TRUE(fits.ok);
  EXPECT_EQ(MapRegister(fits, DX_VSC_PT_POS0 + 6), 34);
  EXPECT_EQ(MapRegister(fits, DX_VSC_VIEW), 38);
  EXPECT_TRUE(s_log.empty());
  // Seven texture transforms need 21 registers more.
  Shader over = Generate(0x100 | 7 | 7 << 3 | 1 << 6, 0x112, std::vector<uint32_t>(7, DX_TEXGEN_XFORM_2D));
  EXPECT_FALSE(over.ok);
  EXPECT_TRUE(Logged("named constants past register 52"));
}

TEST_F(ShaderGen, LiteralsMayNotReachTheBonePalette) {
  // Skinned, 7 + 7 lights, height fog: view-projection 4, ambient 1, lights
  // 28, haze 2, view 3 make 38 registers; each transformed set adds 3.
  const uint32_t key = 0x100 | 7 | 7 << 3 | 1 << 6;
  Shader four = Generate(key, 0x8116, std::vector<uint32_t>(4, DX_TEXGEN_XFORM_3D), 20);
  ASSERT_TRUE(four.ok);
  EXPECT_EQ(four.tokens[1], 81u);
  EXPECT_EQ(four.tokens[2], 0xA00F0000u | 50);  // the literals' one row right below the bones
  EXPECT_EQ(four.tokens[7], 31u);
  // Five fill the named registers to 52: the literals would land on 53.
  Shader five = Generate(key, 0x8116, std::vector<uint32_t>(5, DX_TEXGEN_XFORM_3D), 20);
  EXPECT_FALSE(five.ok);
  EXPECT_TRUE(Logged("literals over the bone palette"));
  EXPECT_FALSE(Logged("named constants"));
  // Without bones the registers past 52 are free for literals.
  s_log.clear();
  // (world-view-projection 4, world 3: four transforms reach 52).
  Shader plain = Generate(key, 0x112, std::vector<uint32_t>(4, DX_TEXGEN_XFORM_3D));
  EXPECT_TRUE(plain.ok);
  EXPECT_EQ(plain.tokens[2], 0xA00F0000u | 53);
}

// Descriptors from files that name nothing: the slot gets zero, logged.
TEST_F(ShaderGen, UnhandledDescriptorsWriteZero) {
  struct Row {
    uint32_t    desc;
    const char* log;
    uint32_t    mask;  // of the output written
  } rows[] = {
      {14, "Unhandled vector / space combination 14, 0.", 0x3},
      {15 | 0x200, "Unhandled vector / space combination 15, 0.", 0x7},
      {13 | 0x100, "Unhandled vector / space combination 13, 0.", 0xF},
      {13 | DX_TEXGEN_WORLD, "Unhandled vector / space combination 13, 3.", 0x3},
      {DX_TEXGEN_EYE | 0x40, "Unhandled vector / space combination 8, 4.", 0x3},
      {DX_TEXGEN_LIGHT | DX_TEXGEN_VIEW, "Unhandled vector / space combination 10, 2.", 0x3},
      {0 | 0x50 | DX_TEXGEN_REFLECT, "Unhandled reflection in space 5.", 0x3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.log);
    s_log.clear();
    Shader s = Generate(2 << 6, 0x112, {r.desc});
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(Logged(r.log));
    // def c4 of zeros (the literal pool), then: mov oT0.mask, c4.x
    ASSERT_GE(s.tokens.size(), 4u);
    const uint32_t mov[] = {1, 0xE0000000u | r.mask << 16, 0xA0000004u};
    EXPECT_TRUE(std::search(s.tokens.begin(), s.tokens.end(), mov, mov + 3) != s.tokens.end());
    EXPECT_EQ(s.tokens[3], 0u);
  }
  // A third colour output has no register: it is skipped.
  s_log.clear();
  Shader s = Generate(2 << 6, 0x112, std::vector<uint32_t>(3, DX_TEXGEN_NORMAL | DX_TEXGEN_COLOR));
  EXPECT_TRUE(s.ok);
  EXPECT_TRUE(Logged("Unhandled colour output 2."));
  for (uint32_t t : s.tokens)
    EXPECT_NE(t, 0xD00F0002u);
}

TEST_F(ShaderGen, KeysAndFormatsOutOfRangeFail) {
  EXPECT_FALSE(Generate(3 << 6, 0x112, {}).ok);  // fog program 3
  EXPECT_FALSE(Generate(2 << 6, 0x112, std::vector<uint32_t>(8, 0)).ok);
  EXPECT_FALSE(Generate(2 << 6, 0x912, {}).ok);  // nine texture sets
  EXPECT_FALSE(Generate(0x100 | 2 << 6, 0x8016, {}, 154).ok);  // bones past register 511
  EXPECT_TRUE(Generate(0x100 | 2 << 6, 0x8016, {}, 153).ok);
}

TEST(ShaderGenNames, EightNamesPerLightAndTransformTable) {
  EXPECT_STREQ(g_dxShaderConstantNames[DX_VSC_WORLD_VIEW_PROJ], "grWorldViewProj");
  const struct {
    uint32_t    first;
    const char* stem;
  } tables[] = {{DX_VSC_DIR_DIFFUSE0, "grLightDirDiffuse"}, {DX_VSC_DIR_DIR0, "grLightDirDir"},
                {DX_VSC_PT_DIFFUSE0, "grLightPtDiffuse"},   {DX_VSC_PT_POS0, "grLightPtPos"},
                {DX_VSC_TEX_TRANS0, "grTexTrans"}};
  for (const auto& t : tables)
    for (uint32_t i = 0; i < 8; ++i)
      EXPECT_EQ(std::string(t.stem) + std::to_string(i), g_dxShaderConstantNames[t.first + i]);
  EXPECT_STREQ(g_dxShaderConstantNames[DX_VSC_CAMERA_POSITION], "grCameraPosition");
  EXPECT_STREQ(g_dxShaderConstantNames[DX_VSC_HAZE_PARAMS], "grHazeParams");
  EXPECT_STREQ(g_dxShaderConstantNames[DX_VSC_BONES], "grBones");
}

}  // namespace
