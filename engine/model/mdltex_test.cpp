// Material sets and their materials on the recording back end: sharing,
// the idle list and its sweep (across the 32-bit wrap), the texture-cache
// flag, ids, variants, material parameters, the effects table's layers
// and fallbacks (tools/worldgen/models/amet.py), the translucent forms in
// their order and a material file that is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/ddi.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grtest.h"
#include "engine/model/mdltex.h"
#include "engine/model/mdlbuiltin.h"
#include "engine/sound/testing/snddouble.h"
#include "engine/gr/testing/ddirec.h"

#include "amet.inc"
#include "mdlmips.inc"
#include "mdlmtl_expect.inc"

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::wstring ModelPath(const std::string& name) { return Wide(std::string(OV_MODELGEN_DIR) + "/models/" + name); }
std::wstring AmetPath(const std::string& name) { return Wide(std::string(OV_AMET_DIR) + "/" + name); }

struct Lines {
  static inline std::vector<std::wstring> lines;
  static void Sink(int, const wchar_t* text) { lines.push_back(text); }
  Lines() {
    lines.clear();
    LogSinkRegister(Sink);
  }
  ~Lines() { LogSinkUnregister(Sink); }
  int Count(const std::wstring& part) const {
    int n = 0;
    for (const std::wstring& l : lines)
      n += l.find(part) != std::wstring::npos;
    return n;
  }
};

// A material's layers as the graphics layer keeps them.
struct Described {
  unsigned        count = 0;
  CIGrTexture* const* textures = nullptr;
  const uint32_t* ops = nullptr;
  const uint32_t* flags = nullptr;
  uint32_t        materialFlags = 0;
  unsigned        sortOrder = 0;
};
Described Describe(HGrMaterial m) {
  Described d;
  IGrMaterialDescribe(m, &d.count, &d.textures, &d.ops, &d.flags, &d.materialFlags, &d.sortOrder);
  return d;
}
CHandleObject* Obj(HGrMaterial m) { return HandleGetObject(m, HandleKey("grmt")); }
bool IsFallback(HGrMaterial m) {
  Described d = Describe(m);
  return d.count == 1 && d.ops[0] == 0 && d.flags[0] == 0x400062 && d.materialFlags == 0x80;
}

struct MaterialSets : GrFixture {
  std::vector<HModel> models;
  HGrTexture          blits[MDL_BLIT_IDS] = {};
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    SndDouble::Reset();
    ModelSetKeepRecords(0);
    MdlMtlSetTickTotal(0);
  }
  void TearDown() override {
    for (HModel m : models)
      HandleClose(m);
    ModelSetTexCacheFlag(0);
    ModelShutdown();
    EXPECT_EQ(0u, MdlMtlIdleCount());
    GrFixture::TearDown();
  }
  HModel Make(const std::string& name, uint32_t flags = 0) {
    HModel m = ModelCreate(ModelPath(name).c_str(), GrPoint3{0, 0, 0}, flags, nullptr);
    models.push_back(m);
    return m;
  }
  // A geometry of plain materials, one per list of stage operations.
  static void Plain(MdlGeometry* g, const std::vector<std::vector<uint32_t>>& ops,
                    const std::vector<uint32_t>& stageFlags = {}) {
    g->textureNames = {L"a.dds"};
    g->baseTexs.assign(1, nullptr);
    for (const auto& m : ops) {
      g->plain.push_back({0, 0, (uint32_t)m.size(), 0, 0, 0, 0});
      for (uint32_t op : m)
        g->slots.push_back({6, stageFlags.empty() ? 0x22u : stageFlags[g->slots.size()], 0, 0, 0, op, 0});
    }
  }
};

TEST_F(MaterialSets, InstancesShareASetAndAReleasedSetComesBackWithin10Seconds) {
  MdlGeometry g;
  Plain(&g, {{0}, {1}});
  MdlMtlSet *a = nullptr, *b = nullptr;
  uint32_t   fa = 0, fb = 0;
  MdlMtlSetGet(&g, 0, blits, 0, &a, &fa);
  MdlMtlSetGet(&g, 0, blits, 0, &b, &fb);
  ASSERT_EQ(a, b);
  EXPECT_EQ(2u, a->refCount);
  EXPECT_EQ(2u, a->materials.size());
  // Another key (the flags of creation flag 0x20) is another set.
  MdlMtlSet* c  = nullptr;
  uint32_t   fc = MODEL_CREATE_DETAIL_20;
  MdlMtlSetGet(&g, 0, blits, 0, &c, &fc);
  EXPECT_NE(a, c);
  MdlMtlSetRelease(&g, c);

  MdlMtlSetRelease(&g, a);
  MdlMtlSetRelease(&g, a);
  EXPECT_EQ(2u, MdlMtlIdleCount());
  MdlMtlSetSweep(999999);
  EXPECT_EQ(2u, MdlMtlIdleCount());
  MdlMtlSet* again = nullptr;
  MdlMtlSetGet(&g, 0, blits, 0, &again, &fa);
  EXPECT_EQ(a, again);
  EXPECT_EQ(1u, MdlMtlIdleCount());  // c stays idle; its 10 s are up first
  MdlMtlSetSweep(1);
  EXPECT_EQ(0u, MdlMtlIdleCount());
  MdlMtlSetRelease(&g, again);
  MdlMtlSetSweep(1000000);
  EXPECT_EQ(0u, MdlMtlIdleCount());
  EXPECT_TRUE(g.mtlSets.empty());
}

TEST_F(MaterialSets, TheSweepKeepsIdleSetsAcrossTheClocksWrap) {
  MdlGeometry g;
  Plain(&g, {{0}});
  MdlMtlSetTickTotal(0x7FFF0000u);  // about 5 h 58 min of model time
  MdlMtlSet* s = nullptr;
  uint32_t   f = 0;
  MdlMtlSetGet(&g, 0, blits, 0, &s, &f);
  MdlMtlSetRelease(&g, s);
  for (int i = 0; i < 100; ++i)
    MdlMtlSetSweep(9000);  // across 2^31 ticks
  EXPECT_EQ(1u, MdlMtlIdleCount());
  MdlMtlSetSweep(100000);
  EXPECT_EQ(0u, MdlMtlIdleCount());
}

TEST_F(MaterialSets, OnlyAChangedTextureCacheFlagFreesIdleSets) {
  MdlGeometry g;
  Plain(&g, {{0}});
  MdlMtlSet* s = nullptr;
  uint32_t   f = 0;
  MdlMtlSetGet(&g, 0, blits, 0, &s, &f);
  MdlMtlSetRelease(&g, s);
  ModelSetTexCacheFlag(0);
  EXPECT_EQ(1u, MdlMtlIdleCount());
  ModelSetTexCacheFlag(1);
  EXPECT_EQ(0u, MdlMtlIdleCount());
  EXPECT_TRUE(ModelGetTexCacheFlag());
  // With the flag a stage word with 0x2 and 0x20 passes 0x4 instead, and
  // the material gets 0x2000.
  s = nullptr;
  MdlMtlSetGet(&g, 0, blits, 0, &s, &f);
  Described d = Describe(s->materials[0]);
  ASSERT_EQ(1u, d.count);
  EXPECT_EQ(0x24u, d.flags[0] & 0x26);
  EXPECT_TRUE(d.materialFlags & 0x2000);
  MdlMtlSetRelease(&g, s);
}

TEST_F(MaterialSets, IdsKeySortedIntoTheIdWordAndAFifthIsIgnored) {
  HModel m = Make("figure.mdl");
  ASSERT_TRUE(ModelIsValid(m));
  CModel* c = ModelGet(m);
  ModelAddId(m, 10);
  ModelAddId(m, 3);
  EXPECT_EQ(0x030Au, MdlModelIdWord(c));
  EXPECT_EQ(0x030A, c->opaqueSet->type);
  ModelAddId(m, 10);
  EXPECT_EQ(0x030Au, MdlModelIdWord(c));
  ModelAddId(m, 200);
  ModelAddId(m, 7);
  EXPECT_EQ(0x03070AC8u, MdlModelIdWord(c));
  ModelAddId(m, 1);
  EXPECT_EQ(0x03070AC8u, MdlModelIdWord(c));
  ModelRemoveId(m, 10);
  EXPECT_EQ(0x000307C8u, MdlModelIdWord(c));
  EXPECT_EQ(0x0307C8, c->opaqueSet->type);
  // The translucent set is drawn below full opacity.
  ModelSetOpacityCurrent(c, 100);
  CIGrModel* gm = IGrModelGet(c->m_grModel);
  EXPECT_EQ(Obj(c->translucentSet->materials[c->m_geom->geosets[0].material]), Obj(gm->m_submodel[0].material));
  ModelSetOpacityCurrent(c, 255);
  EXPECT_EQ(Obj(c->opaqueSet->materials[c->m_geom->geosets[0].material]), Obj(gm->m_submodel[0].material));
}

TEST_F(MaterialSets, ComplexityColoursOfVariant2) {
  static const struct {
    uint32_t parts, argb;
  } cases[] = {{0, 0xFFFFFFFF}, {3, 0xFF66FF66}, {5, 0xFF00FF00}, {7, 0xFF66FF00},
               {10, 0xFFFFFF00}, {12, 0xFFFF9900}, {15, 0xFFFF0000}, {20, 0xFFFF0000}};
  for (const auto& c : cases)
    EXPECT_EQ(c.argb, MdlComplexityColour(c.parts)) << c.parts;

  HModel m = Make("figure.mdl");
  CModel* c = ModelGet(m);
  EXPECT_EQ(1u, ModelSetVariant(m, 2));
  EXPECT_EQ(MDL_SET_DEBUG, c->opaqueSet->type);
  EXPECT_TRUE(c->flags & MDLI_KEEP_OPAQUE);
  CIGrModel* gm = IGrModelGet(c->m_grModel);
  for (unsigned i = 0; i < c->m_geom->geosets.size(); ++i)
    EXPECT_EQ(MdlComplexityColour(c->m_geom->PartCount()), gm->m_submodel[i].color | 0xFF000000u) << i;
  EXPECT_EQ(0u, ModelSetVariant(m, 3));
  EXPECT_EQ(2u, c->variant);
  EXPECT_EQ(1u, ModelSetVariant(m, 0));
  EXPECT_EQ(0, c->opaqueSet->type);
}

TEST_F(MaterialSets, MaterialParameterOneOnlyStores) {
  HModel     m = Make("figure.mdl");
  CModel*    c = ModelGet(m);
  CIGrModel* gm = IGrModelGet(c->m_grModel);
  uint32_t   flags = c->flags, colour = gm->m_submodel[0].color;
  const float v[4] = {0.5f, 0.25f, 1.0f, 1.0f};
  ModelSetMaterialParam(m, 1, v);
  EXPECT_EQ(flags, c->flags);
  EXPECT_EQ(colour, gm->m_submodel[0].color);
  EXPECT_EQ(0.25f, c->materialParams[1][1]);
  ModelSetMaterialParam(m, 3, v);
  EXPECT_TRUE(c->flags & MDLI_OPACITY_CHANGED);
}

TEST_F(MaterialSets, EffectLayersFromTheTableAndTheirFallbacks) {
  ASSERT_TRUE(ModelEffectsInitialize(AmetPath("effects_path.amet").c_str()));
  MdlGeometry g;
  Plain(&g, {{0}, {3}});
  MdlMtlSet set;
  set.geom    = &g;
  set.effects = MdlEffectsTable(1);
  // Key 3: the material's layer and the key's two, converted.
  HGrMaterial m = MdlMtlPlain(&set, 0, 0, 3);
  Described   d = Describe(m);
  ASSERT_EQ(3u, d.count);
  EXPECT_EQ(0u, d.ops[0]);
  EXPECT_EQ(ModelConvertStageOp(9), d.ops[1]);
  EXPECT_EQ(ModelConvertStageOp(8), d.ops[2]);
  EXPECT_TRUE(set.instanceFlags & MDLI_PROJECTION_800);
  HandleRelease(m);
  // Key 8's layer has no texture: it reads the white texture.
  m = MdlMtlPlain(&set, 0, 0, 8);
  d = Describe(m);
  ASSERT_EQ(2u, d.count);
  EXPECT_EQ(IGrTextureGet(MdlTexFixed(0xFFFFFFFF)), d.textures[1]);
  EXPECT_EQ(ModelConvertStageOp(1), d.ops[1]);
  HandleRelease(m);
  // Key 10 has 17 layers: 16 in all.
  m = MdlMtlPlain(&set, 0, 0, 10);
  EXPECT_EQ(16u, Describe(m).count);
  HandleRelease(m);
  // Key 1 has no layers but still keeps the opaque set.
  set.instanceFlags = 0;
  m                 = MdlMtlPlain(&set, 0, 0, 1);
  EXPECT_EQ(1u, Describe(m).count);
  EXPECT_TRUE(set.instanceFlags & MDLI_KEEP_OPAQUE);
  HandleRelease(m);
  // A first operation of 3 never takes layers, whatever the key.
  m = MdlMtlPlain(&set, 1, 0, 0x77);
  EXPECT_EQ(1u, Describe(m).count);
  HandleRelease(m);
  {
    Lines log;
    m = MdlMtlPlain(&set, 0, 0, 0x77);
    EXPECT_TRUE(IsFallback(m));
    EXPECT_EQ(1, log.Count(L"no effect found for 0x77"));
    HandleRelease(m);
  }
  // A damaged table is refused whole and leaves no effects.
  {
    Lines log;
    EXPECT_FALSE(ModelEffectsInitialize(AmetPath("damaged/layer_colour_index.amet").c_str()));
    EXPECT_EQ(1, log.Count(L"ModelEffectsInitialize() failed on file"));
    EXPECT_TRUE(MdlEffectsTable(1)->table.Empty());
    m = MdlMtlPlain(&set, 0, 0, 3);
    EXPECT_TRUE(IsFallback(m));
    HandleRelease(m);
  }
}

TEST_F(MaterialSets, TranslucentFormsAreTriedInOrder) {
  MdlGeometry g;
  // Passes (first 0, later 13); additive (every operation 3, no stage bits
  // 0..2); anything else the default builder.
  Plain(&g, {{0, 13}, {3, 3}, {5}}, {0x21, 0x21, 0x20, 0x20, 0x21});
  MdlMtlSet* s = nullptr;
  uint32_t   f = 0;
  MdlMtlSetGet(&g, MDL_SET_TRANSLUCENT, blits, 0, &s, &f);
  EXPECT_TRUE(f & MDLI_OPACITY_CHANGED);
  Described additive = Describe(s->materials[1]), plain = Describe(s->materials[2]);
  // The pass form: one pass blended over the frame by alpha (7), in sort
  // order 15; its first stage takes the texture's colour and its alpha
  // times the factor (the model colour, whose alpha is the opacity:
  // argument bits 0x2 and 0x200, modulate 13), the second modulates (13)
  // and keeps the alpha (16).
  HGrTexture  t[2]  = {MdlTexFixed(0xFF300000), MdlTexFixed(0xFF300000)};
  uint32_t    a[2]  = {0x203, 3}, sf[2] = {0x21, 0x21};
  unsigned    c[2]  = {0, 13}, al[2] = {13, 16}, blend = 7, stages = 2;
  int32_t     w[2]  = {0, 0};
  HGrMaterial pass  = GrMaterialCreatePasses(1, &blend, &stages, 2, t, a, c, al, sf, w, w, MDL_KEY_ASYNC_TEXTURES, 15);
  EXPECT_EQ(Obj(pass), Obj(s->materials[0]));
  HandleRelease(pass);
  ASSERT_EQ(2u, additive.count);
  EXPECT_EQ(4u, additive.ops[0]);
  EXPECT_EQ(4u, additive.ops[1]);
  EXPECT_EQ(0x32u, additive.flags[0] & 0x32);
  ASSERT_EQ(1u, plain.count);
  EXPECT_EQ(5u, plain.ops[0]);
  MdlMtlSetRelease(&g, s);
  // A pass the device refuses: the default builder's layers.
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_NOT_POSSIBLE);
  MdlMtlSet set;
  set.geom         = &g;
  HGrMaterial m    = MdlMtlPlainTranslucent(&set, 0, 0);
  Described   made = Describe(m);
  ASSERT_TRUE(made.ops);
  EXPECT_EQ(2u, made.count);
  EXPECT_EQ(0u, made.ops[0]);
  HandleRelease(m);
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_OK);
}

TEST_F(MaterialSets, AMissingMaterialFileIsTheFallbackLogged) {
  MdlGeometry g;
  g.name   = ModelPath("figure.mdl");
  g.names2 = {L"missing.amat"};
  g.binary.push_back({0, 1, 0, 0, 0, 0, 0, 0, 0});
  MdlMtlSet set;
  set.geom    = &g;
  set.effects = MdlEffectsTable(1);
  Lines       log;
  HGrMaterial m = MdlMtlBinary(&set, 0, 0);
  EXPECT_TRUE(IsFallback(m));
  EXPECT_EQ(1, log.Count(L"missing.amat"));
  HandleRelease(m);
}

TEST_F(MaterialSets, WhiteTextureIsOneDxt1BlockOnThreeLevels) {
  HGrTexture t = MdlTexWhite(0);
  ASSERT_TRUE(t);
  EXPECT_EQ(0xFFu, GrTextureSampleAlpha(t, 0.5f, 0.5f, 0));
  HandleClose(t);
}

TEST_F(MaterialSets, BuiltInImagesReadAsTheirLayers) {
  ASSERT_EQ(std::size(kMdlImageExpect), (size_t)MDL_BUILTIN_IMAGES);
  for (unsigned i = 0; i < MDL_BUILTIN_IMAGES; ++i) {
    const MdlImageExpect& e = kMdlImageExpect[i];
    const uint8_t*        d = kMdlBuiltinImages[i].data;
    size_t                n = kMdlBuiltinImages[i].bytes;
    EXPECT_EQ(nullptr, IGrMaterialFileCheck(d, n)) << i;
    GrMaterialHeader h;
    ASSERT_TRUE(IGrMaterialReadHeader(d, n, &h)) << i;
    EXPECT_EQ(e.sortOrder, h.sortOrder) << i;
    EXPECT_EQ(e.count, h.textureCount) << i;
    GrMaterialLayers l;
    ASSERT_TRUE(IGrMaterialReadLayers(d, n, &l)) << i;
    ASSERT_EQ(e.count, l.count) << i;
    for (unsigned k = 0; k < l.count; ++k) {
      EXPECT_EQ(e.ops[k], l.ops[k]) << i << " layer " << k;
      EXPECT_EQ(e.flags[k], l.flags[k]) << i << " layer " << k;
      EXPECT_EQ((int32_t)k, l.texArray[k]) << i << " layer " << k;
    }
    // Every pass of the layers builds.
    std::vector<int32_t> transforms(l.count, 0);
    uint32_t             counts[GR_STAGE_MAX_PASSES] = {};
    GrStage              stages[2 * GR_STAGE_MAX_LAYERS];
    int                  done = 0;
    for (unsigned pass = 0; !done && pass < GR_STAGE_MAX_PASSES; ++pass) {
      counts[pass] = std::size(stages);
      ASSERT_TRUE(IGrMaterialBuildPass(l, transforms.data(), l.count, pass, counts, stages, &done)) << i;
    }
    EXPECT_TRUE(done) << i;
  }
}

// The impostor picture samples its cell through texture transform 0: its
// stage carries the transform; the other images use none.
TEST_F(MaterialSets, OnlyTheImpostorImageUsesItsTextureTransform) {
  for (unsigned i = 0; i < MDL_BUILTIN_IMAGES; ++i) {
    GrMaterialLayers l;
    ASSERT_TRUE(IGrMaterialReadLayers(kMdlBuiltinImages[i].data, kMdlBuiltinImages[i].bytes, &l)) << i;
    const std::vector<int32_t> transforms(l.count, 7);
    uint32_t                   counts[GR_STAGE_MAX_PASSES] = {};
    GrStage                    stages[2 * GR_STAGE_MAX_LAYERS];
    int                        done = 0;
    counts[0]                       = std::size(stages);
    ASSERT_TRUE(IGrMaterialBuildPass(l, transforms.data(), l.count, 0, counts, stages, &done)) << i;
    ASSERT_GT(counts[0], 0u) << i;
    EXPECT_EQ(i == MDL_IMAGE_IMPOSTOR ? 7 : -1, stages[0].w[GR_STAGE_TRANSFORM]) << i;
  }
}

TEST_F(MaterialSets, ShaderFormsFollowTheDeviceCapabilities) {
  MdlGeometry g;
  Plain(&g, {{0, 13}, {0, 14, 13}, {0, 13, 13, 3}});
  for (MdlPlainMaterial& m : g.plain)
    m.pixelShader = 1;
  g.plain[1].pixelShader = 2;
  MdlMtlSet set;
  set.geom       = &g;
  set.effects    = MdlEffectsTable(1);
  unsigned mode  = GrDeviceGetMode(device);
  auto image = [&](unsigned index, HGrMaterial built, unsigned n) {
    std::vector<HGrTexture> t(n, MdlTexFixed(0xFF300000));
    std::vector<int32_t>    x(n, 0);
    HGrMaterial             ref = GrMaterialCreateFromData(kMdlBuiltinImages[index].bytes,
                                                           kMdlBuiltinImages[index].data, n, t.data(), n, x.data(),
                                                           0x22);  // the material state flags
    bool same = Obj(ref) == Obj(built);
    HandleRelease(ref);
    return same;
  };
  // Stage devices without programs: the built-in images by the cache flag.
  GrDeviceSetMetric(device, mode, 19, 0x8000);
  g.plain[0].stateFlags = g.plain[1].stateFlags = 0x22;
  for (unsigned cache : {0u, 1u}) {
    ModelSetTexCacheFlag(cache);
    HGrMaterial m = MdlMtlPlain(&set, 0, 0, 0);
    EXPECT_TRUE(image(MDL_IMAGE_PAIR + cache, m, 2)) << cache;
    HandleRelease(m);
    set.keyFlags = 0;
    m            = MdlMtlPlainTranslucent(&set, 0, 0);
    EXPECT_TRUE(image(MDL_IMAGE_PAIR_TRANSLUCENT + cache, m, 2)) << cache;
    HandleRelease(m);
    // Three layers whose second is 14: the image with the flag only; the
    // layer form without.
    m = MdlMtlPlain(&set, 1, 0, 0);
    if (cache) {
      EXPECT_TRUE(image(MDL_IMAGE_TRIPLE, m, 3));
    } else {
      Described d = Describe(m);
      ASSERT_TRUE(d.ops);
      EXPECT_EQ(3u, d.count);
      EXPECT_EQ(14u, d.ops[1]);
    }
    HandleRelease(m);
  }
  ModelSetTexCacheFlag(0);

  // Program devices: two layers draw with the module's program.
  GrDeviceSetMetric(device, mode, 19, 0x8200);
  HGrMaterial m = MdlMtlPlain(&set, 0, 0, 0);
  {
    HGrMaterialProgram p = GrMaterialProgramCreate(0, kMdlProgramBytes, kMdlProgram, kMdlProgramConstantCount,
                                                   kMdlProgramConstants);
    HGrTexture     t[2] = {MdlTexFixed(0xFF300000), MdlTexFixed(0xFF300000)};
    uint32_t       f[2] = {0x22, 0x22};
    int32_t        w[2] = {0, 0};
    const unsigned count = 2, blend = 0;
    HGrMaterial    ref = GrMaterialCreateProgram(1, &p, nullptr, &count, t, f, w, w, &blend, 0x22 | 0x1800000, 0);
    EXPECT_EQ(Obj(ref), Obj(m));
    EXPECT_EQ(nullptr, Describe(m).ops);
    HandleRelease(ref);
    HandleRelease(p);
  }
  HandleRelease(m);
  // ... and other counts the layer form.
  m = MdlMtlPlain(&set, 1, 0, 0);
  EXPECT_EQ(3u, Describe(m).count);
  ASSERT_TRUE(Describe(m).ops);
  HandleRelease(m);

  // Other devices: texture-stage passes validated on the device; refused,
  // the layer form.
  GrDeviceSetMetric(device, mode, 19, 0);
  for (unsigned material : {0u, 2u}) {
    DdiRec::Clear();
    m = MdlMtlPlain(&set, material, 0, 0);
    EXPECT_EQ(nullptr, Describe(m).ops) << material;
    EXPECT_EQ(material ? 4u : 2u, Describe(m).count) << material;
    HandleRelease(m);
    DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_NOT_POSSIBLE);
    m = MdlMtlPlain(&set, material, 0, 0);
    ASSERT_TRUE(Describe(m).ops) << material;
    EXPECT_EQ(13u, Describe(m).ops[1]) << material;
    HandleRelease(m);
    DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_OK);
  }
}

TEST_F(MaterialSets, TheEffectTexturesAreCompressedChainsTheMipVariantColours) {
  static const struct {
    const char* file;
    unsigned    format;
  } cases[] = {{"glow_dxt1.dds", GR_FORMAT_DXT1}, {"dye_dxt3.dds", GR_FORMAT_DXT3}};
  MdlGeometry g;
  g.name = AmetPath("textures/model.mdl");
  for (const auto& c : cases) {
    void*    bits = nullptr;
    unsigned format = 0, levels = 0;
    GrDims   dims{};
    ASSERT_TRUE(GrImageLoad(AmetPath(std::string("textures/") + c.file).c_str(), &bits, nullptr, &format, &dims,
                            &levels))
        << c.file;
    EXPECT_EQ(c.format, format) << c.file;
    EXPECT_EQ(32u, dims.width);
    EXPECT_EQ(6u, levels) << c.file;  // the whole chain
    GrImageFree(bits);
    g.textureNames.push_back(Wide(c.file));
  }
  Lines log;
  MdlTexLoadMips(&g);
  EXPECT_TRUE(log.lines.empty());
  for (HGrTexture t : g.mipTexs)
    EXPECT_NE(HandleGetObject(MdlTexFixed(0xFFFFFFFF), GR_TEXTURE_KEY), HandleGetObject(t, GR_TEXTURE_KEY));
}

TEST_F(MaterialSets, EffectConstantsOfKind3ReachTheirComponents) {
  ASSERT_TRUE(ModelEffectsInitialize(AmetPath("effects_path.amet").c_str()));
  HModel m = Make("figure.mdl");
  ASSERT_TRUE(ModelIsValid(m));
  CModel*    c  = ModelGet(m);
  CIGrModel* gm = IGrModelGet(c->m_grModel);
  ASSERT_GE(gm->m_submodelCount, 2u);
  // One plain and one binary material whose effect entry is the
  // dictionary's first under the key (what the binary builder keeps).
  MdlGeometry g;
  Plain(&g, {{0}});
  g.binary.push_back({0, 1, 0, 0, 0, 0, 0, 0, 0});
  MdlMtlSet set;
  set.geom    = &g;
  set.effects = MdlEffectsTable(1);
  set.binaryEffects.resize(1);
  // Key 3's entry: its kind-3 parameter names a constant and a value; the
  // dye key's another value for the same constant.
  for (uint32_t key : {3u, 0x302Au}) {
    const AmetBinaryCase* e = nullptr;
    for (const AmetBinaryCase& b : kAmetBinaries)
      if (b.key == key && b.entry == 0)
        e = &b;
    ASSERT_TRUE(e && e->material >= 0);
    const uint32_t* param = e->param[0][1] == 3 ? e->param[0] : e->param[1];
    ASSERT_EQ(3u, param[1]);
    int index = set.effects->table.FindKey(key);
    ASSERT_GE(index, 0);
    set.binaryEffects[0] = set.effects->table.Binary((uint32_t)index, 0);
    ASSERT_TRUE(set.binaryEffects[0].present);
    MdlApplyEffectConstants(c->m_grModel, &set, {0, 1});
    EXPECT_TRUE(gm->m_submodel[0].constants.empty());
    ASSERT_EQ(1u, gm->m_submodel[1].constants.size()) << key;
    const DdiMatConst& k = gm->m_submodel[1].constants[0];
    EXPECT_EQ(GrMatConstGet(kAmetConstNames[param[0]]), k.index);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(kAmetConstValues[param[2]][i], k.value[i]) << key;
  }
}

TEST_F(MaterialSets, MipColoursMarkEachLevelsBlocks) {
  for (const MdlMipCase& c : kMdlMipCases) {
    std::wstring path = Wide(std::string(OV_MODEL_MIPS_DIR) + "/" + c.file);
    void*        bits = nullptr;
    unsigned     format = 0, levels = 0;
    GrDims       dims{};
    ASSERT_TRUE(GrImageLoad(path.c_str(), &bits, nullptr, &format, &dims, &levels)) << c.file;
    ASSERT_EQ(c.format, format) << c.file;
    ASSERT_EQ(c.levels, levels) << c.file;
    MdlMipColour(static_cast<void* const*>(bits), format, dims, levels);
    for (unsigned l = 0; l < levels; ++l) {
      const uint8_t* got = static_cast<const uint8_t* const*>(bits)[l];
      EXPECT_EQ(c.coloured[l], std::vector<uint8_t>(got, got + c.coloured[l].size())) << c.file << " level " << l;
    }
    GrImageFree(bits);
  }
  // Through the geometry: each base texture's copy, white for the images
  // the variant cannot colour (logged when they cannot be used at all).
  MdlGeometry g;
  g.name         = Wide(std::string(OV_MODEL_MIPS_DIR) + "/model.mdl");
  g.textureNames = {L"dxt1_32.dds", L"npot.dds", L"missing.dds", L"argb.dds"};
  g.baseTexs.assign(4, nullptr);
  Lines log;
  MdlTexLoadMips(&g);
  ASSERT_EQ(4u, g.mipTexs.size());
  auto tex = [](HGrTexture t) { return HandleGetObject(t, GR_TEXTURE_KEY); };
  CHandleObject* white = tex(MdlTexFixed(0xFFFFFFFF));
  EXPECT_NE(white, tex(g.mipTexs[0]));
  for (unsigned i = 1; i < 4; ++i)
    EXPECT_EQ(white, tex(g.mipTexs[i])) << i;
  EXPECT_EQ(1, log.Count(L"MdlTex: Invalid texture dimensions for"));
  EXPECT_EQ(1, log.Count(L"MdlTex: can't load texture"));
  // A set of type -1 draws the copies with stage flag 0x10000.
  g.plain.push_back({0, 0, 1, 0, 0, 0, 0});
  g.slots.push_back({6, 0x22, 0, 0, 0, 0, 0});
  MdlMtlSet* s = nullptr;
  uint32_t   f = 0;
  MdlMtlSetGet(&g, MDL_SET_MIPS, blits, 0, &s, &f);
  Described d = Describe(s->materials[0]);
  ASSERT_EQ(1u, d.count);
  EXPECT_EQ(0x10000u, d.flags[0] & 0x10000);
  EXPECT_EQ(IGrTextureGet(g.mipTexs[0]), d.textures[0]);
  MdlMtlSetRelease(&g, s);
}

}  // namespace
