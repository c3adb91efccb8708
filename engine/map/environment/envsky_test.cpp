// The sky: the generated programs and material images are sound for the
// graphics layer and the back end's chunk checks; the dome's material
// follows the device's capability bits; blend weights, haze scale and
// scroll constants, the sun, the layer key, and the ramp table's own name
// references.
#include <gtest/gtest.h>

#include <cmath>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/shbin/dxshbin.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envskyprog.h"
#include "envskyprog_expect.inc"

namespace {

const MathRect kRect{-12288, -12288, 12288, 12288};
constexpr uint32_t kShaders = ENV_CAPS_VS11 | ENV_CAPS_PS11;

TEST(EnvSkyPrograms, TokenStreamsAreModel11OfTheirKind) {
  const struct {
    const EnvSkyBlob* blob;
    bool              pixel;
  } programs[] = {{&kEnvSkyVertexA, false}, {&kEnvSkyVertexB, false}, {&kEnvSkyPixelA1, true},
                  {&kEnvSkyPixelA2, true},  {&kEnvSkyPixelB1, true},  {&kEnvSkyPixelB2, true}};
  for (const auto& p : programs) {
    bool     pixel   = !p.pixel;
    uint32_t version = 0;
    ASSERT_EQ(0u, p.blob->bytes % 4);
    EXPECT_EQ(DxShbinResult::kOk, DxShbinWalkTokenBytes(p.blob->data, p.blob->bytes / 4, &pixel, &version));
    EXPECT_EQ(p.pixel, pixel);
    EXPECT_EQ(DxShaderVersion(1, 1), version);
  }
  // Two-layer pixel programs read the blend weight; the vertex programs
  // the engine's matrix and the sky's own constants.
  EXPECT_STREQ("skyBlendWeights0", kEnvSkyPixelA2.constantNames[0]);
  EXPECT_EQ(0u, kEnvSkyPixelA1.constantCount);
  EXPECT_STREQ("grWorldViewProj", kEnvSkyVertexA.constantNames[0]);
  EXPECT_STREQ("skyCloudScroll2", kEnvSkyVertexB.constantNames[1]);
}

TEST(EnvSkyPrograms, ImagesHoldLayersAndAShaderChunkTheBackEndAccepts) {
  for (const EnvSkyImageExpect& e : kEnvSkyImageExpect) {
    const uint8_t* d = e.image->data;
    const uint32_t n = e.image->bytes;
    ASSERT_EQ(nullptr, IGrMaterialFileCheck(d, n));
    GrMaterialHeader h;
    ASSERT_TRUE(IGrMaterialReadHeader(d, n, &h));
    EXPECT_EQ(e.count, h.textureCount);
    EXPECT_EQ(e.sort, h.sortOrder);
    GrMaterialLayers l;
    ASSERT_TRUE(IGrMaterialReadLayers(d, n, &l));
    ASSERT_EQ(e.count, l.count);
    for (unsigned i = 0; i < e.count; ++i)
      EXPECT_EQ(e.ops[i], l.ops[i]) << i;
    GrMaterialChunk c;
    ASSERT_TRUE(IGrMaterialFindChunk(d, n, AMAT_CHUNK_DX9S, &c));
    EXPECT_EQ(DxShbinResult::kOk, DxShbinValidate(c.start, c.size + 8));
  }
}

// A device of chosen capabilities and an environment whose records the
// tests fill; the sky is driven directly.
struct EnvSkyTest : GrFixture {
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
  void Caps(uint32_t caps) { GrDeviceSetMetric(device, GrDeviceGetMode(device), GR_METRIC_CAPS, caps); }
  EnvSettings& Zone(uint32_t i) {
    while (env->envArray.Count() <= i) {
      EnvRecord* z    = new EnvRecord;
      z->settings     = EnvDefaults();
      z->settings.flags = ENV_OVERRIDE_SKY;
      z->index        = (int32_t)env->envArray.Count();
      EnvInternNames(&z->settings);
      env->envArray.Add(z);
    }
    return env->envArray[i]->settings;
  }
  static void Name(EnvName* field, const wchar_t* name) {
    EnvReleaseName(*field);
    *field = EnvInternName(name);
  }
  void Select(std::initializer_list<EnvSelect> pairs) {
    env->sky.select.SetCount(0);
    for (const EnvSelect& p : pairs)
      EnvSkySelect(&env->sky, p.index, p.weight);
  }
  void Update(float elapsed = 0.1f) {
    EnvSkyUpdate(&env->sky, elapsed, env, env->current);
  }
  std::vector<HGrModel> Render() {
    CArray<HGrModel> m;
    EnvSkyRender(&env->sky, env->current, &m);
    return std::vector<HGrModel>(m.begin(), m.end());
  }
  const float* Constant(const char* name) {
    uint32_t     count = 0;
    const float* c     = nullptr;
    DdiRec::Callbacks(Id())->deviceGetMaterialConstants(Id(), &count, &c);
    const uint32_t id = GrMatConstGet(name);
    return id < count ? c + 4 * id : nullptr;
  }
  static HGrMaterial MaterialOf(HGrModel m) { return IGrModelGet(m)->m_submodel[0].material; }
  static CHandleObject* Obj(HGrMaterial m) { return HandleGetObject(m, HandleKey("grmt")); }
};

TEST_F(EnvSkyTest, StageDevicesDrawOneDomeWithStageOperations) {
  Caps(0);
  Name(&env->envGlobal.settings.skyRamp, L"Env\\Ramp0.dds");
  Select({{-1, 1}});
  Update();
  ASSERT_TRUE(env->sky.modelA);
  EXPECT_FALSE(env->sky.modelB);
  EXPECT_FALSE(env->sky.useShaders);
  // No cloud: the ramp alone.
  unsigned count = 0;
  CIGrTexture* const* t = nullptr;
  const uint32_t *ops = nullptr, *flags = nullptr;
  uint32_t mflags = 0;
  unsigned sort = 0;
  IGrMaterialDescribe(MaterialOf(env->sky.modelA), &count, &t, &ops, &flags, &mflags, &sort);
  EXPECT_EQ(1u, count);
  // Two layers with clouds: four stages, and model A's colour carries the
  // complement of the first weight.
  Zone(0);
  Name(&Zone(0).skyCloud1, L"Env\\SkyCloud0.dds");
  Select({{-1, 0.75f}, {0, 0.25f}});
  Update();
  IGrMaterialDescribe(MaterialOf(env->sky.modelA), &count, &t, &ops, &flags, &mflags, &sort);
  EXPECT_EQ(4u, count);
  ASSERT_TRUE(ops);
  EXPECT_EQ(7u, ops[3]);
  EXPECT_EQ(0x40404040u, IGrModelGet(env->sky.modelA)->m_submodel[0].color);  // ~191
  // Without shaders the cloud scroll is a texture transform: one model.
  EXPECT_EQ(1u, Render().size());
}

TEST_F(EnvSkyTest, ShaderDevicesTakeTheImagesOrTheProgramMaterials) {
  Caps(kShaders);
  Name(&env->envGlobal.settings.skyCloud2, L"Env\\SkyCloud1.dds");
  Select({{-1, 1}});
  Update();
  ASSERT_TRUE(env->sky.useShaders);
  ASSERT_TRUE(env->sky.modelB);
  // Missing ramp and cloud: the placeholder.
  HGrTexture    t[2] = {env->sky.placeholder, env->sky.placeholder};
  const int32_t x    = 0;
  HGrMaterial   ref  = GrMaterialCreateFromData(kEnvSkyImageA1.bytes, kEnvSkyImageA1.data, 2, t, 1, &x, 0xC0);
  EXPECT_EQ(Obj(ref), Obj(MaterialOf(env->sky.modelA)));
  HandleRelease(ref);
  {
    // Model B: the one-layer image over the second cloud texture.
    unsigned            count = 0, sort = 0;
    CIGrTexture* const* tex   = nullptr;
    const uint32_t *    ops = nullptr, *flags = nullptr;
    uint32_t            mflags = 0;
    IGrMaterialDescribe(MaterialOf(env->sky.modelB), &count, &tex, &ops, &flags, &mflags, &sort);
    EXPECT_EQ(1u, count);
    EXPECT_EQ(kEnvSkyImageExpect[2].sort, sort);
  }
  // One layer: no blend weights; both domes drawn (a second cloud texture).
  EXPECT_EQ(nullptr, Constant("skyBlendWeights0"));
  EXPECT_EQ(2u, Render().size());

  // Program materials: model A's program material when the device takes it.
  Caps(kShaders | ENV_CAPS_PROGRAM_MATERIALS);
  EnvSkyInvalidate(&env->sky);
  Update();
  unsigned            count = 0;
  CIGrTexture* const* tex   = nullptr;
  const uint32_t *    ops = nullptr, *flags = nullptr;
  uint32_t            mflags = 0;
  unsigned            sort   = 0;
  IGrMaterialDescribe(MaterialOf(env->sky.modelA), &count, &tex, &ops, &flags, &mflags, &sort);
  EXPECT_EQ(nullptr, ops);  // a program, not layers
  EXPECT_EQ(2u, count);
  // Refused: the stage material.
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_NOT_POSSIBLE);
  EnvSkyInvalidate(&env->sky);
  Update();
  IGrMaterialDescribe(MaterialOf(env->sky.modelA), &count, &tex, &ops, &flags, &mflags, &sort);
  EXPECT_NE(nullptr, ops);
  EXPECT_EQ(1u, count);
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_OK);
}

TEST_F(EnvSkyTest, ConstantsWeightsHazeAndScroll) {
  Caps(kShaders);
  Zone(0);
  Select({{0, 0.6f}, {-1, 0.4f}});
  env->current.skyB = 0.5f;
  env->current.skyC = 0;
  Update(0);
  Render();
  // c = 0: a huge haze scale; the inner dome's scroll starts a quarter turn on.
  ASSERT_TRUE(Constant("skyHazeScale"));
  EXPECT_EQ(100000000.0f, Constant("skyHazeScale")[0]);
  EXPECT_EQ(-0.5f, Constant("skyHazeScale")[1]);
  EXPECT_FLOAT_EQ(0.25f, Constant("skyCloudScroll2")[0]);
  EXPECT_FLOAT_EQ(0.0f, Constant("skyCloudScroll1")[0]);
  EXPECT_FLOAT_EQ(0.6f, Constant("skyBlendWeights0")[3]);
  EXPECT_FLOAT_EQ(0.4f, Constant("skyBlendWeights1")[3]);
  env->current.skyC = 2;
  Render();
  EXPECT_FLOAT_EQ(0.25f, Constant("skyHazeScale")[0]);
  // No second cloud texture anywhere: model B is not drawn.
  EXPECT_EQ(1u, Render().size());
}

TEST_F(EnvSkyTest, TheSunAndTheKey) {
  Caps(0);
  EnvSettings& g = env->envGlobal.settings;
  Name(&g.sunTexture, L"Env\\Sun.dds");
  g.sunSize       = 0;
  env->current    = g;
  Select({{-1, 1}});
  Update();
  EXPECT_FALSE(env->sky.sun);
  EnvSettings next = env->current;
  next.sunSize     = 0.01f;
  EnvSkyUpdate(&env->sky, 0.1f, env, next);
  ASSERT_TRUE(env->sky.sun);
  env->current = next;
  EXPECT_EQ(2u, Render().size());
  // No texture: no sun.
  next.sunTexture = nullptr;
  EnvSkyUpdate(&env->sky, 0.1f, env, next);
  EXPECT_FALSE(env->sky.sun);

  // (-1) alone and (0, -1) have one key: the materials stay.
  Zone(0);
  Name(&Zone(0).skyCloud1, L"Env\\SkyCloud0.dds");
  HGrMaterial before = MaterialOf(env->sky.modelA);
  Select({{0, 0.7f}, {-1, 0.3f}});
  Update();
  EXPECT_EQ(before, MaterialOf(env->sky.modelA));
  Select({{-1, 0.7f}, {0, 0.3f}});
  Update();
  EXPECT_NE(before, MaterialOf(env->sky.modelA));
}

TEST_F(EnvSkyTest, TheRampTableKeepsItsOwnNames) {
  Caps(kShaders);
  Zone(0);
  Name(&Zone(0).skyRamp, L"Env\\Ramp1.dds");
  Select({{-1, 1}});
  Update();
  ASSERT_EQ(1u, env->sky.ramps.Count());
  EnvName key = env->sky.ramps[0].name;
  EXPECT_EQ(2u, EnvNameRefCount(L"Env\\Ramp1.dds"));  // the record's and the table's
  // The record lets its name go (a fade): the table's key stays valid.
  Name(&Zone(0).skyRamp, nullptr);
  EXPECT_EQ(1u, EnvNameRefCount(L"Env\\Ramp1.dds"));
  EXPECT_STREQ(L"Env\\Ramp1.dds", key);
  EnvSkyPreloadRamp(&env->sky, key);  // already there
  EXPECT_EQ(1u, env->sky.ramps.Count());
  EnvDestroy(env);
  env = nullptr;
  EXPECT_EQ(0u, EnvNameRefCount(L"Env\\Ramp1.dds"));
  env = EnvCreate(kRect);
}

}  // namespace
