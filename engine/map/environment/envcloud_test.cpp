// The cloud layers' alpha textures: pixels equal numpy's
// (testdata/gen_cloudalpha.py; their DXT5 form in envcloud_oracle_test.cpp); at most
// five textures shared by altitude; layers with one take the three-stage
// material, the others (a sixth altitude, no terrain) the two-stage one.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/map/environment/env.h"
#include "cloudalpha.inc"

namespace {

const MathRect kRect{-12288, -12288, 12288, 12288};

struct Severity1 {
  static inline std::vector<std::wstring> lines;
  static void Sink(int severity, const wchar_t* text) {
    if (severity == 1)
      lines.push_back(text);
  }
  Severity1() {
    lines.clear();
    LogSinkRegister(Sink);
  }
  ~Severity1() { LogSinkUnregister(Sink); }
};

TEST(EnvCloudAlpha, PixelsEqualTheReference) {
  std::vector<uint32_t> px(kCloudWidth * kCloudHeight);
  EnvCloudAlphaPixels(kCloudHeights, kCloudW, kCloudD, kCloudAltitude, kCloudFade, kCloudWidth, kCloudHeight,
                      px.data());
  for (size_t i = 0; i < px.size(); ++i) {
    EXPECT_EQ(kCloudAlpha[i], px[i] >> 24) << i;
    EXPECT_EQ(0xFFFFFFu, px[i] & 0xFFFFFF) << i;
  }
  // A height that is not a number clears its pixel.
  const float nan[1] = {std::numeric_limits<float>::quiet_NaN()};
  uint32_t    one    = 0;
  EnvCloudAlphaPixels(nan, 1, 1, 1000, 0.25f, 1, 1, &one);
  EXPECT_EQ(0u, one >> 24);
}

struct EnvCloudTest : GrFixture {
  Environment* env = nullptr;
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    env = EnvCreate(kRect);
  }
  void TearDown() override {
    EnvDestroy(env);
    GrFixture::TearDown();
  }
  // A record with a cloud layer at the altitude, fading with the terrain.
  static void Layer(EnvSettings* s, float altitude, float fade = kCloudFade) {
    EnvReleaseName(s->cloudTexture);
    s->cloudTexture     = EnvInternName(L"Env\\CloudLayer0.dds");
    s->cloudAltitude    = altitude;
    s->cloudTerrainFade = fade;
    s->cloudOpacity     = 1;
    s->flags |= ENV_OVERRIDE_CLOUD;
  }
  EnvSettings& Zone(uint32_t i) {
    while (env->envArray.Count() <= i) {
      EnvRecord* z = new EnvRecord;
      z->settings  = EnvDefaults();
      z->index     = (int32_t)env->envArray.Count();
      EnvInternNames(&z->settings);
      env->envArray.Add(z);
    }
    return env->envArray[i]->settings;
  }
  void Build() { EnvCloudBuildAlphaFromHeights(&env->clouds, kCloudW, kCloudD, kCloudHeights); }
  void SelectAndUpdate(std::initializer_list<EnvSelect> pairs) {
    env->clouds.select.SetCount(0);
    for (const EnvSelect& p : pairs)
      EnvCloudSelect(&env->clouds, p.index, p.weight);
    EnvCloudUpdate(&env->clouds, 0.1f, {1, 0, 0});
  }
  unsigned Textures(uint32_t model) {
    unsigned            count = 0, sort = 0;
    CIGrTexture* const* t     = nullptr;
    const uint32_t *    ops = nullptr, *flags = nullptr;
    uint32_t            m   = 0;
    IGrMaterialDescribe(IGrModelGet(env->clouds.models[model])->m_submodel[0].material, &count, &t, &ops, &flags,
                        &m, &sort);
    return count;
  }
};

TEST_F(EnvCloudTest, OneTextureForTheGlobalLayer) {
  Layer(&env->envGlobal.settings, kCloudAltitude);
  Build();
  ASSERT_TRUE(env->clouds.alpha[0]);
  EXPECT_EQ(kCloudAltitude, env->clouds.alphaAltitude[0]);
  EXPECT_FALSE(env->clouds.alpha[1]);
  SelectAndUpdate({{-1, 1}});
  EXPECT_EQ(1u, env->clouds.usesAlpha[0]);
  EXPECT_EQ(2u, Textures(0));  // three stages: layer, alpha, frame
}

TEST_F(EnvCloudTest, FiveTexturesSharedByAltitudeTheSixthTakesTwoStages) {
  Severity1 log;
  Layer(&env->envGlobal.settings, 1000);
  Layer(&Zone(0), 1000);  // shares the global record's texture
  for (uint32_t i = 1; i <= 5; ++i)
    Layer(&Zone(i), 1000 + 100.0f * i);
  Layer(&Zone(6), 5000, 0);  // no terrain fade: no texture
  Build();
  for (uint32_t i = 0; i < ENV_CLOUD_ALPHA_TEXTURES; ++i) {
    EXPECT_TRUE(env->clouds.alpha[i]) << i;
    EXPECT_EQ(1000 + 100.0f * i, env->clouds.alphaAltitude[i]) << i;
  }
  ASSERT_EQ(1u, log.lines.size());
  EXPECT_NE(std::wstring::npos, log.lines[0].find(L"Maps can have a maximum of 5 cloud alpha textures."));
  // Zone 5 (altitude 1500) has none: two stages; zone 4 three.
  SelectAndUpdate({{5, 0.6f}, {4, 0.4f}});
  ASSERT_TRUE(env->clouds.models[0] && env->clouds.models[1]);
  EXPECT_EQ(0u, env->clouds.usesAlpha[0]);
  EXPECT_EQ(1u, Textures(0));  // two stages
  EXPECT_EQ(1u, env->clouds.usesAlpha[1]);
  EXPECT_EQ(2u, Textures(1));
  // Refused by the device: the two-stage material.
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_NOT_POSSIBLE);
  EnvCloudInvalidate(&env->clouds);
  SelectAndUpdate({{4, 1}});
  EXPECT_EQ(0u, env->clouds.usesAlpha[0]);
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_OK);
  // Drawn with the alpha texture: both texture transforms set, one model.
  EnvCloudInvalidate(&env->clouds);
  SelectAndUpdate({{4, 1}});
  CArray<HGrModel> models;
  EnvCloudRender(&env->clouds, {0, 0, -100}, &models);
  EXPECT_EQ(1u, models.Count());
}

TEST_F(EnvCloudTest, WithoutTerrainEveryLayerTakesTwoStages) {
  Layer(&env->envGlobal.settings, kCloudAltitude);
  EnvCloudBuildAlphaTextures(&env->clouds, nullptr);
  for (HGrTexture t : env->clouds.alpha)
    EXPECT_FALSE(t);
  SelectAndUpdate({{-1, 1}});
  ASSERT_TRUE(env->clouds.models[0]);
  EXPECT_EQ(0u, env->clouds.usesAlpha[0]);
  EXPECT_EQ(1u, Textures(0));  // two stages
}

}  // namespace
