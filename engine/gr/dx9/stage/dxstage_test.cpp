#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/dx9/stage/dxstage.h"

using namespace IDx9;

namespace {

#include "engine/gr/dx9/stage/testdata/blend_states.inc"

std::vector<std::string> s_log;
void Sink(int, const wchar_t* text) { s_log.emplace_back(text, text + wcslen(text)); }

std::vector<uint32_t> Words(const CArray<uint32_t>& a) { return std::vector<uint32_t>(a.begin(), a.end()); }

GrStage Record(int32_t args, int32_t color, int32_t alpha, int32_t flags, int32_t layer, int32_t texArray,
               int32_t transform = -1) {
  return GrStage{{args, color, alpha, flags, layer, texArray, transform, -1, -1}};
}
GrStage End(int32_t mode, int32_t flags = 0) { return Record(0x7FFFFFFF, mode, 24, flags, -1, 0x7FFFFFFF, 0x7FFFFFFF); }

// A material whose passes are fixed record lists; a pass longer than the
// limit gives up its records from the middle, as a material does when it
// is asked with fewer stages. Counts every question.
struct Material {
  std::vector<std::vector<GrStage>> passes;
  uint32_t                          flags = 0x4;
  std::vector<std::pair<unsigned, uint32_t>> asked;  // pass, limit

  static int GetPass(void* user, unsigned pass, uint32_t* stageCount, GrStage* stages, uint32_t* flags, int* last) {
    Material* m = static_cast<Material*>(user);
    m->asked.push_back({pass, stageCount[pass]});
    if (pass >= m->passes.size())
      return 0;
    std::vector<GrStage> p = m->passes[pass];
    while (p.size() > stageCount[pass])
      p.erase(p.end() - 2);
    std::copy(p.begin(), p.end(), stages);
    stageCount[pass] = (uint32_t)p.size();
    *flags           = m->flags;
    *last            = pass + 1 == m->passes.size();
    return 1;
  }
};

struct DxStageTest : testing::Test {
  DxStageDevice device{4, 0, 0, false, 0};
  void          SetUp() override {
    s_log.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override { LogSinkUnregister(Sink); }
};

}  // namespace

TEST_F(DxStageTest, BlendModeRenderStates) {
  for (const BlendCase& c : kBlendCases) {
    CArray<uint32_t> words;
    IDxStageRenderStates(&words, c.mode, c.flags, c.ref192, false);
    EXPECT_EQ(Words(words), c.block) << "mode " << c.mode << " flags " << c.flags << " ref " << c.ref192;
  }
  // Mode 2 without the alpha reference: LESSEQUAL (4) against 127.
  CArray<uint32_t> words;
  IDxStageRenderStates(&words, 2, 0x4, false, false);
  std::vector<uint32_t> w = Words(words);
  ASSERT_EQ(w.size(), 7u);
  EXPECT_EQ(w[3], 127u);
  EXPECT_EQ(w[4], 4u);
  // Stencil choices and wireframe.
  words.Clear();
  IDxStageRenderStates(&words, 0, 0x4 | 0x1000000, false, true);
  EXPECT_EQ(Words(words), (std::vector<uint32_t>{1u << 8, 1u << (55 - 32), 2, 5}));
  words.Clear();
  IDxStageRenderStates(&words, 0, 0x8 | 0x2000000, false, false);
  EXPECT_EQ(Words(words), (std::vector<uint32_t>{1u << 22, 1u << (56 - 32), 2, 2}));
}

TEST_F(DxStageTest, FogColours) {
  EXPECT_EQ(IDxStageFogColor(3, 0x123), 0u);
  EXPECT_EQ(IDxStageFogColor(13, 0x123), 0xFFFFFFFFu);
  EXPECT_EQ(IDxStageFogColor(14, 0x123), 0xFF7F7F7Fu);
  EXPECT_EQ(IDxStageFogColor(7, 0x123), 0x123u);
}

// One textured stage: the pass record word by word.
TEST_F(DxStageTest, CompilesAPass) {
  // Stage 0: colour texture (0x1) modulated (13) with the diffuse colour
  // (0x400), alpha 16; clamp U, transform 2 through set 1.
  const GrStage stages[] = {Record(0x401, 13, 16, 0x80, 0, 1, 2), End(7)};
  CArray<uint32_t> words;
  ASSERT_EQ(IDxStageCompilePass(&words, 0, stages, 2, 0x4, device), DX_STAGE_OK);
  const std::vector<uint32_t> expect = {
      7, 0x800, 0,              // blend mode, pass flags (a transform), key bits
      1 | 0x8000, 0xFFFFFFFF,   // descriptors: set 1 with a 2-D transform; none
      0, 0xFFFFFFFF,            // layers
      2, 0xFFFFFFFF,            // transform words
      // stage 0: COLOROP MODULATE (4) is the default; COLORARG2 diffuse;
      // ALPHAOP SELECTARG2.
      (1u << 3) | (1u << 4), 0, 3,
      // sampler: ADDRESSU clamp, MAG and MIN linear, MIP point
      (1u << 1) | (1u << 5) | (1u << 6) | (1u << 7), 3, 2, 2, 1,
      0, 0,                     // the final record's empty blocks
      // render states: blending with alpha test GREATEREQUAL 1
      (1u << 15) | (1u << 19) | (1u << 20) | (1u << 24) | (1u << 25) | (1u << 27), 1u << (55 - 32), 1, 5, 6, 1,
      7, 1, 3,
  };
  EXPECT_EQ(Words(words), expect);
}

// The result so far at stage 0 is the diffuse colour, as on the device.
TEST_F(DxStageTest, StageZeroCurrentIsDiffuse) {
  const GrStage stages[] = {Record(0, 3, 16, 0, -1, 0x7FFFFFFF), End(0)};
  CArray<uint32_t> words;
  ASSERT_EQ(IDxStageCompilePass(&words, 0, stages, 2, 0x4, device), DX_STAGE_OK);
  std::vector<uint32_t> w = Words(words);
  // After the 3 header words and 2 x 3 per-record words: COLOROP ADD (7),
  // COLORARG1 and COLORARG2 diffuse (0), ALPHAOP SELECTARG2 (3).
  ASSERT_GE(w.size(), 14u);
  EXPECT_EQ(w[9], (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4));
  EXPECT_EQ(std::vector<uint32_t>(w.begin() + 10, w.begin() + 14), (std::vector<uint32_t>{7, 0, 0, 3}));
}

TEST_F(DxStageTest, RetriesWithFewerRecords) {
  // Operation 1 has no fixed-function form: asked again with one record
  // fewer until the stage is gone. A device of 2 stages starts at 3.
  Material m;
  m.passes = {{Record(0x1, 0, 16, 0, 0, 0), Record(0x1, 1, 16, 0, 1, 0), End(0)}};
  device.textureStages = 2;
  DxStageProgram p;
  IDxStageProgramCompile(&p, 9, device, Material::GetPass, &m);
  EXPECT_EQ(p.passCount, 1u);
  EXPECT_EQ(p.stageCount[0], 2u);
  EXPECT_EQ(m.asked, (std::vector<std::pair<unsigned, uint32_t>>{{0, 3}, {0, 2}}));
  EXPECT_TRUE(s_log.empty());
  EXPECT_EQ(p.words.Count(), p.words.Alloc());

  // When even two records cannot be drawn the program is left invalid:
  // never asked for one record.
  m.passes = {{Record(0x1, 1, 16, 0, 0, 0), End(0)}};
  m.asked.clear();
  IDxStageProgramCompile(&p, 9, device, Material::GetPass, &m);
  EXPECT_EQ(p.passCount, 0u);
  EXPECT_EQ(m.asked, (std::vector<std::pair<unsigned, uint32_t>>{{0, 3}}));
  EXPECT_EQ(s_log, (std::vector<std::string>{"Stage program 9: no pass the stages can draw."}));
}

TEST_F(DxStageTest, PassesAndRefusals) {
  Material m;
  m.passes = {{Record(0x1, 0, 16, 0, 0, 0), End(0)}, {Record(0x1, 0, 16, 0, 0, 0), End(3)}};
  DxStageProgram p;
  IDxStageProgramCompile(&p, 1, device, Material::GetPass, &m);
  ASSERT_EQ(p.passCount, 2u);
  EXPECT_EQ(p.stateOffset[0], 0u);
  EXPECT_EQ(p.words[p.stateOffset[1]], 3u);

  // Records that make no sense leave the program invalid with a log line.
  struct Case {
    GrStage     stage;
    const char* what;
  };
  const Case cases[] = {
      {Record(0x1, 0, 16, 0x1000 | 0x1000000, 0, 0), "procedural coordinates from a vertex set"},
      {Record(0x1, 0, 16, 0x1000, 0, -1), "procedural coordinates without 3-D"},
      {Record(0x1, 0, 16, 0, 0, -4), "coordinate source -4"},
  };
  for (const Case& c : cases) {
    s_log.clear();
    m.passes = {{c.stage, End(0)}};
    IDxStageProgramCompile(&p, 2, device, Material::GetPass, &m);
    EXPECT_EQ(p.passCount, 0u) << c.what;
    EXPECT_EQ(s_log, (std::vector<std::string>{"Stage program 2: invalid stage records."})) << c.what;
  }
  // Nine passes.
  s_log.clear();
  m.passes.assign(9, {Record(0x1, 0, 16, 0, 0, 0), End(0)});
  IDxStageProgramCompile(&p, 3, device, Material::GetPass, &m);
  EXPECT_EQ(p.passCount, 0u);
  EXPECT_EQ(s_log, (std::vector<std::string>{"Stage program 3: too many passes."}));
  // A material that cannot supply its pass.
  s_log.clear();
  m.passes.clear();
  IDxStageProgramCompile(&p, 4, device, Material::GetPass, &m);
  EXPECT_EQ(p.passCount, 0u);
  EXPECT_EQ(s_log, (std::vector<std::string>{"Stage program 4: the material supplies no pass."}));
}
