// The clusters' materials: the built-in images read back as gen_znmat.py
// worked them out, the programs' token streams, the plain material's one
// layer, and the choice between image, shader and plain material by the
// device's capabilities, the light map, the records' flags and the map's
// alternate-material flag (on the recording back end).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/dx9/shbin/dxshbin.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/gr/testing/grbuiltin.h"
#include "engine/map/zones/znmat.h"
#include "engine/map/zones/zoneset.h"
#include "znmat_expect.inc"

using namespace IZones;

namespace {

TEST(ZoneMaterial, BuiltInImagesReadBackAsWorkedOut) {
  ASSERT_EQ(sizeof(kZnMatExpect) / sizeof(kZnMatExpect[0]), (size_t)ZN_MAT_IMAGES);
  for (uint32_t i = 0; i < ZN_MAT_IMAGES; ++i) {
    SCOPED_TRACE(i);
    GrMaterialHeader h;
    ASSERT_NO_FATAL_FAILURE(GrExpectBuiltInImage(kZnMatImages[i].data, kZnMatImages[i].bytes, kZnMatExpect[i], &h));
    EXPECT_EQ(h.texTransformRange, 1u);  // the light map's transform
  }
}

TEST(ZoneMaterial, ProgramsAreShaderModel11Streams) {
  for (uint32_t i = 0; i < ZN_PROG_IMAGES; ++i) {
    SCOPED_TRACE(i);
    const ZnProgImage& p = kZnProgImages[i];
    ASSERT_NO_FATAL_FAILURE(GrExpectShaderModel11(p.data, p.bytes, p.kind));
  }
  const ZnProgImage& vs = kZnProgImages[ZN_PROG_VERTEX];
  ASSERT_EQ(vs.constantCount, 13u);
  EXPECT_STREQ(vs.constantNames[0], "grWorldViewProjT0");
  EXPECT_STREQ(vs.constantNames[4], "grTexTrans0T0");
  EXPECT_STREQ(vs.constantNames[6], "grConstColor");
  EXPECT_STREQ(vs.constantNames[7], "lightAmbient");
  EXPECT_STREQ(vs.constantNames[8], "lightDiffusePlusAmbient");
  EXPECT_STREQ(vs.constantNames[9], "znAfs");
  EXPECT_STREQ(vs.constantNames[12], "znConst3");
}

// A recording device of chosen capabilities (metric 19), an atlas, a light
// map and the plain material as the atlas build makes them.
struct MaterialTest : GrFixture {
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    light = GrTextureCreateSolidColor(0xFF808080, 0);
    Fresh();
  }
  // A zone map with its atlas and plain material, its state as at creation.
  void Fresh() {
    if (made)
      ClustersRelease(&*made);
    made.reset(new ZoneMap);
    made->atlas = GrTextureCreateSolidColor(0xFFFFFFFF, 0);
    const unsigned op    = 7;
    const uint32_t flags = 18;
    made->clusterMaterial = GrMaterialCreate(1, &made->atlas, &op, &flags, nullptr, nullptr, 0x10080, 10);
  }
  void TearDown() override {
    ClustersRelease(&*made);
    made.reset();
    HandleRelease(light);
    GrFixture::TearDown();
  }
  void Caps(uint32_t caps) { GrDeviceSetMetric(device, GrDeviceGetMode(device), 19, caps); }
  static size_t Validations() {
    size_t n = 0;
    for (const DdiRec::Record& r : DdiRec::Records())
      n += r.code == DDI_CMD_VALIDATE_MATERIAL;
    return n;
  }
  // Materials are shared by contents: equal ones are one object.
  static const void* ShaderOf(HGrMaterial m) { return HandleGetObject(m, HandleKey("grmt")); }
  static unsigned Textures(HGrMaterial m) {
    unsigned            count = 0, sort = 0;
    CIGrTexture* const* tex   = nullptr;
    const uint32_t *    ops = nullptr, *flags = nullptr;
    uint32_t            mflags = 0;
    IGrMaterialDescribe(m, &count, &tex, &ops, &flags, &mflags, &sort);
    return count;
  }
  std::unique_ptr<ZoneMap> made;
  ZoneMap&                 map() { return *made; }
  HGrTexture               light = nullptr;
};

// The plain material is the atlas in one layer: operation 7 with texture
// flags 18, which the graphics layer's layer check accepts.
TEST_F(MaterialTest, PlainMaterialIsOneLayer) {
  ASSERT_TRUE(map().clusterMaterial);
  unsigned            count = 0, sort = 0;
  CIGrTexture* const* tex   = nullptr;
  const uint32_t *    ops = nullptr, *flags = nullptr;
  uint32_t            mflags = 0;
  IGrMaterialDescribe(map().clusterMaterial, &count, &tex, &ops, &flags, &mflags, &sort);
  ASSERT_EQ(count, 1u);
  ASSERT_TRUE(ops);
  EXPECT_EQ(ops[0], 7u);
  EXPECT_EQ(flags[0] & 0x7F, 0x12u);
  EXPECT_EQ(sort, 10u);
}

// Without pixel programs and with both stage capabilities, a cluster over a
// light map takes the image of its records' flags and the map's alternate
// flag; otherwise (no light map, a capability missing) the plain material.
TEST_F(MaterialTest, ImagesByCapabilitiesLightAndFlags) {
  struct Case {
    uint32_t caps;
    bool     light;
    uint32_t recordFlags, mapFlags;
    int      image;  // -1: the plain material
  };
  const Case cases[] = {
      {0x808000, true, 0, 0, ZN_MAT_LIGHT},
      {0x808000, true, 1, 0, ZN_MAT_LIGHT_STAGE},
      {0x808000, true, 0, 0x20, ZN_MAT_LIGHT_ALT},
      {0x808000 | 0x1000, true, 3, 0x20 | 0x3000000, ZN_MAT_LIGHT_STAGE_ALT},
      {0x808000, false, 1, 0, -1},
      {0x800000, true, 1, 0, -1},
      {0x008000, true, 1, 0, -1},
      {0, true, 0, 0, -1},
  };
  // The five materials are five objects (all held while counted: a released
  // one's memory may be handed to the next).
  {
    std::set<const void*>    shaders{ShaderOf(map().clusterMaterial)};
    std::vector<HGrMaterial> held;
    const HGrTexture         textures[2] = {map().atlas, light};
    const int32_t            transform   = 0;
    for (const ZnMatImage& i : kZnMatImages) {
      HGrMaterial m = GrMaterialCreateFromData(i.bytes, i.data, 2, textures, 1, &transform, 0x10080);
      shaders.insert(ShaderOf(m));
      held.push_back(m);
    }
    EXPECT_EQ(shaders.size(), 5u);
    for (HGrMaterial m : held) HandleRelease(m);
  }
  for (const Case& k : cases) {
    Caps(k.caps);
    map().mapFlags      = k.mapFlags;
    map().materialState = 0;  // the shader material is not tried here
    uint32_t    clusterFlags = ~0u;
    bool        second       = false;
    HGrMaterial m = ClusterMaterial(&map(), k.light ? light : nullptr, k.recordFlags, &clusterFlags, &second);
    ASSERT_TRUE(m) << k.caps;
    if (k.image < 0) {
      EXPECT_EQ(ShaderOf(m), ShaderOf(map().clusterMaterial)) << k.caps;
      EXPECT_EQ(clusterFlags, 0u) << k.caps;
      EXPECT_FALSE(second) << k.caps;
    } else {
      const HGrTexture textures[2] = {map().atlas, light};
      const int32_t    transform   = 0;
      const ZnMatImage& i          = kZnMatImages[k.image];
      HGrMaterial       want = GrMaterialCreateFromData(i.bytes, i.data, 2, textures, 1, &transform, 0x10080);
      EXPECT_EQ(ShaderOf(m), ShaderOf(want)) << k.image;
      EXPECT_EQ(Textures(m), 2u) << k.image;
      EXPECT_EQ(clusterFlags, CLUSTER_FLAG_MULTITEXTURED | (k.recordFlags & 1 ? CLUSTER_FLAG_SECOND_STAGE : 0))
          << k.image;
      EXPECT_TRUE(second) << k.image;
      HandleRelease(want);
    }
    HandleRelease(m);
  }
  EXPECT_EQ(Validations(), 0u);
}

// Devices with pixel programs: the shader material over the atlas and the
// light map, asked of the device once; a refused one is released, logged,
// and the plain material is used from then on.
TEST_F(MaterialTest, ShaderMaterialValidatedOnce) {
  for (bool valid : {true, false}) {
    Fresh();
    EXPECT_EQ(map().materialState, ZN_MATERIAL_TRY_SHADER) << "tried at first";
    Caps(0x200 | 0x808000);
    DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, valid ? DDI_OK : DDI_NOT_POSSIBLE);
    DdiRec::Clear();
    LogCapture log;
    for (int round = 0; round < 3; ++round) {
      uint32_t    clusterFlags = ~0u;
      bool        second       = false;
      HGrMaterial m            = ClusterMaterial(&map(), light, round == 1 ? 1 : 0, &clusterFlags, &second);
      ASSERT_TRUE(m);
      // Never multitextured on this path; the light map's transform is set
      // all the same.
      EXPECT_EQ(clusterFlags, valid ? CLUSTER_FLAG_SHADER_LIGHT : 0u) << round;
      EXPECT_EQ(second, valid) << round;
      EXPECT_EQ(Textures(m), valid ? 2u : 1u) << round;
      HandleRelease(m);
    }
    EXPECT_EQ(Validations(), 1u) << valid;
    EXPECT_EQ(map().materialState, valid ? ZN_MATERIAL_SHADER_VALID : 0u) << valid;
    EXPECT_EQ(log.Count(L"refuses the ground cover's shader material"), valid ? 0 : 1);
    // Without a light map the plain material, whatever the state.
    uint32_t    clusterFlags = 0;
    bool        second       = true;
    HGrMaterial m            = ClusterMaterial(&map(), nullptr, 1, &clusterFlags, &second);
    EXPECT_EQ(ShaderOf(m), ShaderOf(map().clusterMaterial));
    EXPECT_FALSE(second);
    HandleRelease(m);
    DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_OK);
  }
}

// A multitextured cluster's light map: texture transform 3 maps world x and
// y onto its terrain chunk (u from the chunk's left edge, v from its top
// edge down, 3,072 units each), stored in the model's texture transform 0;
// the stack is left as it was.
TEST_F(MaterialTest, LightTransformMapsTheChunk) {
  const float     v[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const uint16_t  idx[3]  = {0, 1, 2};
  HGrGeoset       g       = GrGeosetCreate(3, GR_FVF_POSITION, v, 3, idx, 0);
  ASSERT_TRUE(g);
  ZoneCluster c;
  c.model = GrModelCreateSimple(1, &g, &map().clusterMaterial, nullptr, nullptr);
  ASSERT_TRUE(c.model);
  c.flags          = CLUSTER_FLAG_MULTITEXTURED;
  c.lightOrigin[0] = 3072;   // the chunk from x = -3,072
  c.lightOrigin[1] = -6144;  // and from y = 6,144 up to 9,216
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  ClusterSetLightTransform(c);
  const CIGrModel* m = IGrModelGet(c.model);
  ASSERT_GE(m->m_textureTransforms.Count(), 1u);
  const GrMatrix& t = m->m_textureTransforms[0];
  struct {
    float x, y, u, v;
  } const points[] = {{-3072, 9216, 0, 0}, {0, 6144, 1, 1}, {-1536, 7680, 0.5f, 0.5f}, {-3072, 6144, 0, 1}};
  for (const auto& p : points) {
    EXPECT_NEAR(t.m[0][0] * p.x + t.m[0][1] * p.y + t.m[0][3], p.u, 1e-5) << p.x << ", " << p.y;
    EXPECT_NEAR(t.m[1][0] * p.x + t.m[1][1] * p.y + t.m[1][3], p.v, 1e-5) << p.x << ", " << p.y;
  }
  const GrMatrix* top = GrTransformGetMatrix(GR_TRANSFORM_TEXTURE);
  EXPECT_EQ(top->m[0][0], 1.0f);
  EXPECT_EQ(top->m[0][3], 0.0f);
  HandleRelease(c.model);
  HandleRelease(g);
}

}  // namespace
