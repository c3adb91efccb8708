#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/gr.h"
#include "engine/gr/grstage.h"

namespace {

std::vector<std::string> s_log;
void Sink(int, const wchar_t* text) { s_log.emplace_back(text, text + wcslen(text)); }

struct Built {
  GrStageResult                     result = GR_STAGE_OK;
  std::vector<std::vector<GrStage>> passes;
  std::vector<std::vector<int32_t>> layers;
};

// Every pass in turn, as the material module asks for them.
Built BuildAll(const std::vector<uint32_t>& ops, const std::vector<uint32_t>& flags, uint32_t limit = 8) {
  Built    b;
  uint32_t counts[GR_STAGE_MAX_PASSES] = {};
  for (unsigned pass = 0;; ++pass) {
    std::vector<GrStage> stages(limit);
    std::vector<int32_t> layers(limit, -7);
    if (pass < GR_STAGE_MAX_PASSES)
      counts[pass] = limit;
    int done = 0;
    b.result = IGrStageBuildPass((unsigned)ops.size(), ops.data(), flags.data(), pass, counts, stages.data(),
                                 layers.data(), &done);
    if (b.result != GR_STAGE_OK)
      return b;
    EXPECT_GE(counts[pass], 2u);
    EXPECT_LE(counts[pass], limit);
    stages.resize(counts[pass]);
    layers.resize(counts[pass]);
    b.passes.push_back(stages);
    b.layers.push_back(layers);
    if (done)
      return b;
  }
}

// Colour op, alpha op, flags word and layer word of one record.
std::vector<int32_t> Words(const GrStage& s) {
  return {s.w[GR_STAGE_COLOR_OP], s.w[GR_STAGE_ALPHA_OP], s.w[GR_STAGE_FLAGS], s.w[GR_STAGE_LAYER]};
}

}  // namespace

TEST(GrMatConst, IdsNamesAndRegisterCounts) {
  LogSinkRegister(Sink);
  s_log.clear();
  uint32_t x = GrMatConstGet("x");
  EXPECT_EQ(GrMatConstGet("x"), x);
  EXPECT_EQ(GrMatConstRegister("x", 4), x);
  ASSERT_EQ(s_log.size(), 1u);
  EXPECT_EQ(s_log[0], "Constant x already specified as 1 registers not 4.");
  EXPECT_EQ(IGrMatConstGetRegisters(x), 1u);
  // Case matters; ids follow in registration order.
  uint32_t big = GrMatConstRegister("X", 4);
  EXPECT_EQ(big, x + 1);
  EXPECT_EQ(GrMatConstRegister("X", 3), big);
  EXPECT_EQ(IGrMatConstGetRegisters(big), 3u);
  EXPECT_STREQ(GrMatConstGetName(x), "x");
  EXPECT_STREQ(GrMatConstGetName(big), "X");
  EXPECT_STREQ(GrMatConstGetName(big + 1000), "");
  EXPECT_EQ(IGrMatConstGetRegisters(big + 1000), 0u);
  LogSinkUnregister(Sink);
}

// Records worked out by hand from the builder's rules: {colour op, alpha op,
// flags, layer} of each record of each pass.
TEST(GrStage, BuildsPasses) {
  struct Case {
    const char*                                   name;
    std::vector<uint32_t>                         ops, flags;
    std::vector<std::vector<std::vector<int32_t>>> passes;
  };
  const Case cases[] = {
      {"one load layer", {0}, {0}, {{{0, 16, 0, 0}, {0, 24, 0, -1}}}},
      // Modulating layers after a load share its pass; the blend is the load.
      {"load then modulate", {0, 3, 3}, {0, 0, 0}, {{{0, 16, 0, 0}, {3, 16, 0, 1}, {3, 16, 0, 2}, {0, 24, 0, -1}}}},
      // A new-pass layer never shares a pass with the layers before it; its
      // pass is marked.
      {"new pass",
       {0, 3},
       {0, 0x400000},
       {{{0, 16, 0, 0}, {0, 24, 0, -1}}, {{0, 16, 0x400000, 1}, {3, 24, 0x400000, -1}}}},
      // The carry flag reaches every later record, blend records included.
      {"carry", {0, 3}, {0x80000, 0}, {{{0, 16, 0x80000, 0}, {3, 16, 0x80000, 1}, {0, 24, 0x80000, -1}}}},
      // Operation 11 reads alpha: stage 0 carries the alpha through.
      {"alpha blend", {11}, {0}, {{{0, 0, 0, 0}, {11, 24, 0, -1}}}},
      // A textured layer with its own colour operation (flag 1: op 3) opens
      // the pass with it.
      {"own colour", {0}, {1}, {{{3, 16, 1, 0}, {0, 24, 0, -1}}}},
      // A colour-only layer after a load: no texture.
      {"colour only", {0, 3}, {0, 0x200001}, {{{0, 16, 0, 0}, {3, 16, 0x200001, -1}, {0, 24, 0, -1}}}},
      // Modulated second layer moved in front of the load: op 3 reversed is 3.
      {"reversed", {0, 3}, {0, 2}, {{{13, 16, 2, 1}, {3, 16, 0, 0}, {0, 24, 0, -1}}}},
  };
  for (const Case& c : cases) {
    Built b = BuildAll(c.ops, c.flags);
    ASSERT_EQ(b.result, GR_STAGE_OK) << c.name;
    ASSERT_EQ(b.passes.size(), c.passes.size()) << c.name;
    for (size_t p = 0; p < c.passes.size(); ++p) {
      ASSERT_EQ(b.passes[p].size(), c.passes[p].size()) << c.name << " pass " << p;
      for (size_t s = 0; s < c.passes[p].size(); ++s)
        EXPECT_EQ(Words(b.passes[p][s]), c.passes[p][s]) << c.name << " pass " << p << " record " << s;
    }
  }
}

// Data that cannot be built is refused, never fatal.
TEST(GrStage, RefusesUnsoundLayers) {
  struct Case {
    const char*           name;
    std::vector<uint32_t> ops, flags;
    uint32_t              limit;
    GrStageResult         result;
  };
  const Case cases[] = {
      {"operation 16", {0, 16}, {0, 0}, 8, GR_STAGE_BAD_OP},
      {"colour only without colour op", {0, 3}, {0, 0x200000}, 8, GR_STAGE_COLOR_ONLY},
      {"one record", {0}, {0}, 1, GR_STAGE_BAD_LIMIT},
      {"nine passes", std::vector<uint32_t>(9, 0), std::vector<uint32_t>(9, 0x400000), 8,
       GR_STAGE_TOO_MANY_PASSES},
      {"33 layers", std::vector<uint32_t>(33, 3), std::vector<uint32_t>(33, 0), 8, GR_STAGE_BAD_LAYERS},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildAll(c.ops, c.flags, c.limit).result, c.result) << c.name;
  EXPECT_EQ(BuildAll({}, {}).result, GR_STAGE_BAD_LAYERS);
}

TEST(GrStage, EarlierCountsMustAgree) {
  const uint32_t ops[]   = {0, 3};
  const uint32_t flags[] = {0, 0x400000};
  GrStage        stages[8];
  int            done = 0;
  uint32_t       counts[2] = {3, 8};  // pass 0 really has 2 records
  EXPECT_EQ(IGrStageBuildPass(2, ops, flags, 1, counts, stages, nullptr, &done), GR_STAGE_BAD_COUNT);
  counts[0] = 2;
  EXPECT_EQ(IGrStageBuildPass(2, ops, flags, 1, counts, stages, nullptr, &done), GR_STAGE_OK);
  EXPECT_EQ(counts[1], 2u);
  EXPECT_EQ(done, 1);
  // Asking past the last pass is refused.
  counts[1] = 2;
  uint32_t more[3] = {2, 2, 8};
  EXPECT_EQ(IGrStageBuildPass(2, ops, flags, 2, more, stages, nullptr, &done), GR_STAGE_NO_PASS);
}

// Random layer lists: the builder refuses or builds, never asserts; every
// layer's texture (or colour-only) record appears in exactly one pass; each
// pass fits its limit and ends with its blend record.
TEST(GrStage, RandomLayerLists) {
  std::mt19937  rng(2026);
  const uint32_t flagBits[] = {0x1, 0x2, 0x4, 0x100000, 0x200000, 0x400000, 0x80000, 0x8, 0x20, 0x800};
  unsigned      built = 0;
  for (int round = 0; round < 20000; ++round) {
    unsigned              n = 1 + rng() % 8;
    std::vector<uint32_t> ops(n), flags(n);
    for (unsigned i = 0; i < n; ++i) {
      ops[i] = rng() % 16;
      for (uint32_t bit : flagBits)
        if (rng() % 5 == 0)
          flags[i] |= bit;
    }
    uint32_t limit = 2 + rng() % 7;
    Built    b     = BuildAll(ops, flags, limit);
    if (b.result != GR_STAGE_OK) {
      EXPECT_NE(b.result, GR_STAGE_STUCK) << ::testing::PrintToString(ops) << ::testing::PrintToString(flags) << limit;
      EXPECT_NE(b.result, GR_STAGE_BAD_COUNT);
      EXPECT_NE(b.result, GR_STAGE_NO_PASS);
      continue;
    }
    ++built;
    std::vector<int> main(n, 0);
    for (size_t p = 0; p < b.passes.size(); ++p) {
      const std::vector<GrStage>& pass = b.passes[p];
      const GrStage&              end  = pass.back();
      EXPECT_EQ(end.w[GR_STAGE_ALPHA_OP], (int32_t)GR_TEXOPS);
      EXPECT_EQ(b.layers[p].back(), -1);
      for (size_t s = 0; s + 1 < pass.size(); ++s) {
        int32_t layer = b.layers[p][s];
        ASSERT_GE(layer, 0);
        ASSERT_LT(layer, (int32_t)n);
        EXPECT_LT(pass[s].w[GR_STAGE_COLOR_OP], (int32_t)GR_TEXOPS);
        EXPECT_LT(pass[s].w[GR_STAGE_ALPHA_OP], (int32_t)GR_TEXOPS);
        bool colourOnly = flags[layer] & GR_TEXFLAG_TEXTURE_IDENTITY;
        if (pass[s].w[GR_STAGE_LAYER] >= 0 || colourOnly)
          ++main[layer];
      }
    }
    for (unsigned i = 0; i < n; ++i)
      EXPECT_EQ(main[i], 1) << "layer " << i << " round " << round;
    if (HasFailure())
      return;
  }
  EXPECT_GT(built, 5000u);
}
