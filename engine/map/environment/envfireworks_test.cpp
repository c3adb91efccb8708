// Fireworks on the recording back end and the sound double: the first
// update launches one object of each kind, a second start changes nothing,
// a stop without a display still rebuilds the sky, the night settings come
// and go with balanced names, at most one particle carries the light, each
// row's geoset has its own row's box, bursts of colour choice 0 take
// table A's colours, and the particles of scripted random numbers are
// numpy's (testdata/gen_fireworksref.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/gr/grtest.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envfireworks.h"
#include "engine/sound/testing/snddouble.h"
#include "fireworksref.inc"

namespace {

const MathRect kRect = {-10000, -10000, 10000, 10000};
const GrPoint3 kView = {0, 1, 0};

struct EnvFireworksTest : GrFixture {
  Environment* env = nullptr;
  void SetUp() override {
    GrFixture::SetUp();
    SndDouble::Reset();
    Create();
    env = EnvCreate(kRect);
    ASSERT_TRUE(env);
  }
  void TearDown() override {
    EnvDestroy(env);
    EXPECT_EQ(0u, EnvFireworksLiveObjects());
    EXPECT_EQ(0u, SndDouble::Live());
    SndDouble::Reset();
    GrFixture::TearDown();
  }
  void Start(uint32_t colorChoice = 0) {
    EnvStartFireworks(env, L"fw0.dds", L"fw1.dds", L"fw2.dds", L"fw3.dds", L"ramp.dds", L"fireworks.wav",
                      colorChoice);
  }
  uint32_t Lights() const {
    uint32_t n = 0;
    for (const auto& row : env->fireworks->rows)
      for (const EnvParticle& p : row)
        n += p.light != 0;
    return n;
  }
};

TEST_F(EnvFireworksTest, TheFirstUpdateLaunchesOneObjectOfEachKind) {
  Start();
  ASSERT_TRUE(env->fireworks);
  EnvFireworksUpdate(env->fireworks, 0.016f, kView);
  // The flash lives one update (its particle in row 0, with the light); the
  // two shells rise.
  EXPECT_EQ(2u, EnvFireworksLiveObjects());
  ASSERT_EQ(1u, env->fireworks->rows[0].size());
  EXPECT_EQ(1u, env->fireworks->rows[0][0].light);
  EXPECT_TRUE(env->fireworks->lightTaken);
  // The sound started once with flags 1.
  ASSERT_FALSE(SndDouble::Calls().empty());
  EXPECT_EQ("play", SndDouble::Calls()[0].what);
  EXPECT_EQ(1u, SndDouble::Calls()[0].flags);
}

TEST_F(EnvFireworksTest, ASecondStartChangesNothing) {
  const uint32_t names = EnvNameCount();
  Start();
  EnvFireworks* first = env->fireworks;
  const float   bloom = env->envGlobal.settings.bloom;
  EXPECT_EQ(0.6f, bloom);
  Start(1);
  EXPECT_EQ(first, env->fireworks);
  EXPECT_EQ(0u, env->fireworks->colorChoice);
  EnvStopFireworks(env);
  EXPECT_EQ(EnvDefaults().bloom, env->envGlobal.settings.bloom);
  EXPECT_EQ(names, EnvNameCount());
}

TEST_F(EnvFireworksTest, NightSettingsComeAndGo) {
  const EnvSettings before = env->envGlobal.settings;
  Start();
  const EnvSettings& g = env->envGlobal.settings;
  EXPECT_EQ(0.2f, g.ambientIntensity);
  EXPECT_EQ(0.896094f, g.sunIntensity);
  EXPECT_EQ(0.0f, g.sunSize);
  EXPECT_EQ(1.0f, g.skyC);
  EXPECT_EQ(nullptr, g.skyCloud1);
  EXPECT_EQ(nullptr, g.skyCloud2);
  EXPECT_EQ((std::vector<int>{118, 116, 105}), (std::vector<int>{g.ambientColor[0], g.ambientColor[1], g.ambientColor[2]}));
  EnvStopFireworks(env);
  EXPECT_EQ(0, memcmp(&before, &env->envGlobal.settings, sizeof before));
  EXPECT_FALSE(env->fireworks);
}

TEST_F(EnvFireworksTest, AStopWithoutADisplayStillRebuildsTheSky) {
  env->sky.key = 5;
  EnvStopFireworks(env);
  EXPECT_EQ((uint32_t)ENV_KEY_INVALID, env->sky.key);
}

TEST_F(EnvFireworksTest, AtMostOneParticleCarriesTheLightAndEachRowHasItsOwnBox) {
  Start();
  bool sawRows[3] = {};
  for (int i = 0; i < 300; ++i) {
    EnvFireworksUpdate(env->fireworks, 0.05f, kView);
    const uint32_t lights = Lights();
    ASSERT_LE(lights, 1u) << i;
    ASSERT_EQ(lights == 1, env->fireworks->lightTaken) << i;
    ASSERT_LT(EnvFireworksLiveObjects(), (uint32_t)ENV_FIREWORKS_MAX_LIVE);
    for (uint32_t row = 0; row < 3; ++row) {
      const auto& ps = env->fireworks->rows[row];
      if (ps.empty())
        continue;
      sawRows[row] = true;
      const GrPoint3 lo = env->fireworks->boxMin[row], hi = env->fireworks->boxMax[row];
      for (const EnvParticle& p : ps) {
        ASSERT_TRUE(p.position[0] >= lo.x && p.position[0] <= hi.x && p.position[1] >= lo.y &&
                    p.position[1] <= hi.y && p.position[2] >= lo.z && p.position[2] <= hi.z)
            << "row " << row << " step " << i;
      }
    }
  }
  EXPECT_TRUE(sawRows[0] && sawRows[1] && sawRows[2]);
  EXPECT_TRUE(env->fireworks->rows[3].empty());
}

TEST_F(EnvFireworksTest, ColourChoiceZeroTakesTableA) {
  const std::set<uint32_t> tableA = {0xFF10F7FF, 0xFF0096E9, 0xFF00D3FF, 0xFFEE4500, 0xFFC82900, 0xFFF79E00};
  Start(0);
  uint32_t sparks = 0;
  for (int i = 0; i < 120; ++i) {
    EnvFireworksUpdate(env->fireworks, 0.05f, kView);
    for (uint32_t row = 0; row < 2; ++row)
      for (const EnvParticle& p : env->fireworks->rows[row]) {
        const uint32_t argb = (uint32_t)p.color[3] << 24 | (uint32_t)p.color[2] << 16 | (uint32_t)p.color[1] << 8 |
                              p.color[0];
        if (argb == 0xFFFFFFFF)
          continue;  // flashes
        ++sparks;
        ASSERT_TRUE(tableA.count(argb)) << std::hex << argb;
      }
  }
  EXPECT_GT(sparks, 0u);
}

// A display without texture names (or with empty ones) still has its
// model: its rows draw plain white sparks instead of asserting.
TEST_F(EnvFireworksTest, RowsWithoutTexturesStillDraw) {
  EnvStartFireworks(env, nullptr, L"", nullptr, L"fw3.dds", nullptr, nullptr, 0);
  ASSERT_TRUE(env->fireworks);
  EXPECT_TRUE(env->fireworks->model);
  EnvFireworksUpdate(env->fireworks, 0.016f, kView);
  CArray<HGrModel> models;
  EnvFireworksRender(env->fireworks, &models);
  EXPECT_EQ(1u, models.Count());
}

// The scripted numbers in order; past their end, a count of the overrun.
struct Scripted {
  static inline unsigned uniforms = 0, crands = 0, overrun = 0;
  static float Uniform() {
    if (uniforms < sizeof kFwUniforms / sizeof kFwUniforms[0])
      return kFwUniforms[uniforms++];
    ++overrun;
    return 0.5f;
  }
  static int CRand() {
    if (crands < sizeof kFwCRands / sizeof kFwCRands[0])
      return kFwCRands[crands++];
    ++overrun;
    return 0;
  }
};

// Three updates (0.03 s: one launch of each kind, the flash's particle and
// the shells' first trail; 1.0 s: the flash gone, both shells burst; 0.1 s:
// the sparks fly) with the random numbers scripted: every particle of rows
// 0 to 2 is numpy's, in order, and the updates take as many numbers.
TEST_F(EnvFireworksTest, ParticlesFromScriptedRandomNumbersAreNumpys) {
  Scripted::uniforms = Scripted::crands = Scripted::overrun = 0;
  float (*uniform)()     = g_envFireworksUniform;
  int (*crand)()         = g_envFireworksCRand;
  g_envFireworksUniform  = Scripted::Uniform;
  g_envFireworksCRand    = Scripted::CRand;
  Start();
  ASSERT_TRUE(env->fireworks);
  for (float t : kFwUpdates)
    EnvFireworksUpdate(env->fireworks, t, kView);
  g_envFireworksUniform = uniform;
  g_envFireworksCRand   = crand;
  EXPECT_EQ(kFwUniformsUsed, Scripted::uniforms);
  EXPECT_EQ(kFwCRandsUsed, Scripted::crands);
  EXPECT_EQ(0u, Scripted::overrun);
  struct Row {
    const FwParticle* want;
    size_t            count;
  };
  const Row rows[] = {{kFwRow0, sizeof kFwRow0 / sizeof kFwRow0[0]},
                      {kFwRow1, sizeof kFwRow1 / sizeof kFwRow1[0]},
                      {kFwRow2, sizeof kFwRow2 / sizeof kFwRow2[0]}};
  for (uint32_t r = 0; r < 3; ++r) {
    const std::vector<EnvParticle>& got = env->fireworks->rows[r];
    ASSERT_EQ(rows[r].count, got.size()) << "row " << r;
    for (size_t i = 0; i < got.size(); ++i) {
      const FwParticle&  w = rows[r].want[i];
      const EnvParticle& g = got[i];
      for (int c = 0; c < 3; ++c) {
        // Float against numpy's doubles: positions some 14,000 out.
        EXPECT_NEAR(w.p[c], g.position[c], 0.05 + 2e-6 * std::fabs(w.p[c])) << r << " " << i << " " << c;
        EXPECT_NEAR(w.v[c], g.velocity[c], 0.01) << r << " " << i << " " << c;
      }
      EXPECT_FLOAT_EQ(w.startSize, g.startSize) << r << " " << i;
      EXPECT_NEAR(w.endSize, g.endSize, 1e-3) << r << " " << i;
      EXPECT_NEAR(w.fadeIn, g.fadeIn, 1e-6) << r << " " << i;
      EXPECT_NEAR(w.hold, g.hold, 1e-6) << r << " " << i;
      const uint32_t colour = (uint32_t)g.color[0] | (uint32_t)g.color[1] << 8 | (uint32_t)g.color[2] << 16 |
                              (uint32_t)g.color[3] << 24;
      EXPECT_EQ(w.colour, colour) << r << " " << i;
    }
  }
}

}  // namespace
