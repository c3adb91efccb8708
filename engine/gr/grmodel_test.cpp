// Models, the render queue and the render pass against the recording back
// end: creation and merging, hold counts, culling and binning, the order of
// the sort groups, draw batches cut by the light slots, and the back end's
// reads of a model.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <cstring>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grdebug.h"
#include "engine/gr/grdynaset.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"

namespace {

#include "engine/gr/testdata/gr_model.inc"

std::vector<std::wstring> s_log;
void Sink(int severity, const wchar_t* text) {
  if (severity == 2)
    s_log.push_back(text);
}

// One nested record of a draw batch.
struct Rec {
  uint32_t              code;
  std::vector<uint32_t> w;  // the whole record
};

struct GrModels : GrFixture {
  std::vector<HandleRec*> owned;   // closed at the end, last first
  std::vector<HGrModel>   models;  // closed before the rest

  void SetUp() override {
    GrFixture::SetUp();
    IGrTransformResetForTest();
    Create();
    GrLightReleaseAllSlots();
    GrLightZoneResetCurrent();
    GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0, 0, -10}, GrPoint3{0, 0, 0}, GrPoint3{0, 1, 0});
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 1000, 1, GR_PERSPECTIVE_VERTICAL);
    s_log.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    GrDeviceFlush(device);
    for (HGrModel m : models)
      HandleRelease(m);
    for (size_t i = owned.size(); i-- > 0;)
      HandleRelease(owned[i]);
    GrLightReleaseAllSlots();
    GrFixture::TearDown();
    IGrTransformResetForTest();
  }
  HandleRec* Own(HandleRec* h) {
    owned.push_back(h);
    return h;
  }
  HGrTexture Texture(uint32_t argb) { return Own(GrTextureCreateSolidColor(argb, 0)); }
  // One layer over its own texture: op 0 is opaque, 7 translucent; texture
  // flags 0x21 take the lit colour, so the shader needs lights.
  HGrMaterial Material(unsigned sort, uint32_t flags = 0, unsigned op = 0, uint32_t texFlags = 0) {
    HGrTexture t = Texture(0xFF000000 | (uint32_t)owned.size());
    return Own(GrMaterialCreate(1, &t, &op, &texFlags, nullptr, nullptr, flags, sort));
  }
  // A quad in the x-y plane facing -z, toward the eye.
  HGrGeoset Quad(float half = 0.5f) {
    const float v[4][6] = {{-half, -half, 0, 0, 0, -1},
                           {half, -half, 0, 0, 0, -1},
                           {half, half, 0, 0, 0, -1},
                           {-half, half, 0, 0, 0, -1}};
    static const uint16_t i[6] = {0, 2, 1, 0, 3, 2};
    return Own(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL, v, 6, i, 0));
  }
  // A model of one submodel placed at p with the current transform state.
  HGrModel At(HGrGeoset g, HGrMaterial m, GrPoint3 p) {
    HGrModel model = GrModelCreateSimple(1, &g, &m, nullptr, nullptr);
    EXPECT_TRUE(model);
    Place(model, p);
    GrModelCaptureTransforms(model);
    models.push_back(model);
    return model;
  }
  static void Place(HGrModel model, GrPoint3 p, unsigned slot = 0) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, p);
    GrModelSetTransform(model, slot);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
  }
  // Draws the models and returns every record sent, nested ones included.
  std::vector<Rec> Draw(std::vector<HGrModel> list, unsigned flags = 0) {
    DdiRec::Clear();
    GrDeviceRenderModels(device, (unsigned)list.size(), list.data(), flags);
    GrDeviceFlush(device);
    std::vector<Rec> out;
    for (const DdiRec::Record& r : DdiRec::Records()) {
      if (r.code == DDI_CMD_PRELOAD_TEXTURES)
        continue;
      if (r.code != DDI_CMD_DRAW_BATCH) {
        out.push_back({r.code, r.words});
        continue;
      }
      // The batch spans its nested records.
      EXPECT_EQ(4 * r.words.size(), r.words[3]);
      out.push_back({r.code, {r.words.begin(), r.words.begin() + 4}});
      for (size_t i = 4; i < r.words.size(); i += r.words[i] / 4) {
        EXPECT_TRUE(r.words[i] >= 8 && i + r.words[i] / 4 <= r.words.size());
        out.push_back({r.words[i + 1], {r.words.begin() + i, r.words.begin() + i + r.words[i] / 4}});
      }
    }
    return out;
  }
  static std::vector<uint32_t> CodesOf(const std::vector<Rec>& recs) {
    std::vector<uint32_t> c;
    for (const Rec& r : recs)
      c.push_back(r.code);
    return c;
  }
  static std::vector<DdiCmdDraw> Draws(const std::vector<Rec>& recs) {
    std::vector<DdiCmdDraw> out;
    for (const Rec& r : recs)
      if (r.code == DDI_CMD_DRAW_GEOSET || r.code == DDI_CMD_DRAW_DYNAMIC) {
        EXPECT_EQ(sizeof(DdiCmdDraw), 4 * r.w.size());
        out.push_back(DdiRead<DdiCmdDraw>(r.w.data()));
      }
    return out;
  }
  static uint32_t ModelId(HGrModel m) { return IGrModelGet(m)->m_id; }
};

constexpr uint32_t B = DDI_CMD_DRAW_BATCH, S = DDI_CMD_BATCH_SHADER, L = DDI_CMD_BATCH_LAYERS,
                   G = DDI_CMD_DRAW_GEOSET;
using Codes = std::vector<uint32_t>;

// Group 2 orders layer sets within a shader by their nearest submodel; group
// 13 draws far first; the state records are sent only on a change.
TEST_F(GrModels, GroupOrders) {
  HGrGeoset   q    = Quad();
  HGrMaterial far2 = Material(2), near2 = Material(2);
  HGrModel    a    = At(q, far2, GrPoint3{0, 0, 50});
  HGrModel    b    = At(q, near2, GrPoint3{0, 0, 20});
  std::vector<Rec> r = Draw({a, b});
  EXPECT_EQ(Codes({B, S, L, G, L, G}), CodesOf(r));
  std::vector<DdiCmdDraw> d = Draws(r);
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(ModelId(b), d[0].modelId);  // its layer set is nearer
  EXPECT_EQ(ModelId(a), d[1].modelId);
  DdiCmdBatchLayers l0 = DdiRead<DdiCmdBatchLayers>(r[2].w.data()), l1 = DdiRead<DdiCmdBatchLayers>(r[4].w.data());
  EXPECT_LT(l0.priority, l1.priority);
  EXPECT_GT(l0.priority, 0);
  // The header: ambient 0 and the whole batch's bytes.
  DdiCmdDrawBatch h = DdiRead<DdiCmdDrawBatch>(r[0].w.data());
  EXPECT_EQ(0u, h.ambient);
  EXPECT_EQ(16 + 16 + 2 * 16 + 2 * sizeof(DdiCmdDraw), h.end);
  // A whole group of sort type 1 is one run.
  EXPECT_EQ(1u, d[0].run);
  EXPECT_EQ(1u, d[1].run);

  HGrMaterial m13  = Material(13);
  HGrModel    nearM = At(q, m13, GrPoint3{0, 0, 2}), farM = At(q, m13, GrPoint3{0, 0, 10});
  d = Draws(Draw({nearM, farM}));
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(ModelId(farM), d[0].modelId);
  EXPECT_EQ(ModelId(nearM), d[1].modelId);
}

// Groups of sort type 2 give every submodel a run of its own; groups follow
// each other in ascending order whatever the model order.
TEST_F(GrModels, RunsAndGroupChain) {
  HGrGeoset   q  = Quad();
  HGrMaterial t5 = Material(5, 0, 7), o2 = Material(2);
  HGrModel    a = At(q, t5, GrPoint3{0, 0, 5}), b = At(q, t5, GrPoint3{1, 0, 5}), c = At(q, o2, GrPoint3{0, 0, 9}),
           d = At(q, o2, GrPoint3{1, 0, 9});
  std::vector<DdiCmdDraw> draws = Draws(Draw({a, b, c, d}));
  ASSERT_EQ(4u, draws.size());
  const uint32_t runs[4] = {1, 1, 2, 3};
  for (unsigned i = 0; i < 4; ++i)
    EXPECT_EQ(runs[i], draws[i].run) << i;
  EXPECT_TRUE(draws[0].modelId == ModelId(c) || draws[0].modelId == ModelId(d));
  EXPECT_TRUE(draws[3].modelId == ModelId(a) || draws[3].modelId == ModelId(b));
}

// Hundreds of draws over few shaders and layer sets, with many equal keys:
// each group follows its rule, worked out here from the models' distances
// (the view depth rises with z for quads facing the eye), and draws whose
// keys are all equal keep the order their models were given in.
TEST_F(GrModels, ManyDrawsFollowEachGroupRule) {
  HGrGeoset q = Quad();
  // A lit texture gives a shader of its own. Each kind's nearest distance
  // is its base; the two sets of bases order the shaders of group 2, and the
  // layer sets of its shared shader, one way and the other, so that one of
  // them runs against the order of the ids.
  struct Kind {
    unsigned sort, op, texFlags;
    float    base[2];
  };
  const Kind kinds[] = {{2, 0, 0, {12, 8}}, {2, 0, 0x21, {6, 14}}, {2, 0, 0, {8, 12}}, {5, 7, 0, {9, 9}},
                        {5, 7, 0x21, {7, 7}}, {13, 7, 0, {6, 6}},  {13, 7, 0, {5, 5}}, {3, 0, 0, {11, 11}}};
  std::vector<HGrMaterial> mats;
  for (const Kind& k : kinds)
    mats.push_back(Material(k.sort, 0, k.op, k.texFlags));
  for (unsigned set = 0; set < 2; ++set) {
    SCOPED_TRACE(set);
    std::vector<HGrModel>         list;
    std::map<uint32_t, unsigned>  kindOf;  // model id -> kind
    std::map<uint32_t, float>     zOf;
    std::map<uint32_t, unsigned>  given;   // model id -> place in the list
    uint32_t                      seed = 12345;
    for (unsigned i = 0; i < 400; ++i) {
      seed           = seed * 1103515245u + 12345u;
      unsigned kind  = (seed >> 16) % 8;
      float    z     = kinds[kind].base[set] + (float)((seed >> 8) % 4) * 8;  // four distances: many ties
      HGrModel m     = At(q, mats[kind], GrPoint3{(float)(i % 5) - 2, (float)(i / 5 % 5) - 2, z});
      kindOf[ModelId(m)] = kind;
      zOf[ModelId(m)]    = z;
      given[ModelId(m)]  = i;
      list.push_back(m);
    }
    std::vector<Rec> r = Draw(list);
    // Each draw with the shader and layer set of the records before it.
    struct Seen {
      uint32_t model, shader, layers, state;
    };
    std::vector<Seen> seen;
    uint32_t          shader = ~0u, layers = ~0u;
    for (const Rec& rec : r) {
      if (rec.code == S)
        shader = rec.w[2];
      else if (rec.code == L)
        layers = rec.w[2];
      else if (rec.code == G)
        seen.push_back({rec.w[2], shader, layers, DdiRead<DdiCmdDraw>(rec.w.data()).transformState});
    }
    ASSERT_EQ(list.size(), seen.size());
    // Nearest distance per shader and per layer set over the whole pass.
    std::map<uint32_t, float> shaderNear, layersNear;
    for (const Seen& d : seen) {
      float z    = zOf[d.model];
      auto  sn   = shaderNear.emplace(d.shader, z).first;
      sn->second = std::min(sn->second, z);
      auto ln    = layersNear.emplace(d.layers, z).first;
      ln->second = std::min(ln->second, z);
    }
    // The expected order: a stable sort of the given order by group, then by
    // the group's rule.
    std::vector<Seen> expect = seen;
    std::sort(expect.begin(), expect.end(), [&](const Seen& a, const Seen& b) { return given[a.model] < given[b.model]; });
    auto key = [&](const Seen& d) {
      unsigned g = kinds[kindOf[d.model]].sort;
      float    z = zOf[d.model];
      if (g == 13)
        return std::make_tuple(g, -z, 0.0f, d.shader, 0.0f, d.layers, d.state);
      if (g == 5)
        return std::make_tuple(g, 0.0f, 0.0f, d.shader, 0.0f, d.layers, d.state);
      return std::make_tuple(g, 0.0f, shaderNear[d.shader], d.shader, layersNear[d.layers], d.layers, d.state);
    };
    std::stable_sort(expect.begin(), expect.end(), [&](const Seen& a, const Seen& b) { return key(a) < key(b); });
    for (size_t i = 0; i < seen.size(); ++i)
      ASSERT_EQ(expect[i].model, seen[i].model) << i;
  }
}

TEST_F(GrModels, EmptyListCountsOneCallAndRecordsNothing) {
  EXPECT_EQ(Codes(), CodesOf(Draw({})));
  EXPECT_EQ(1u, GrPerfGetCounter(GR_COUNTER_RENDER_CALLS, GR_PERIOD_CURRENT));
  EXPECT_EQ(0u, GrPerfGetCounter(GR_COUNTER_MODELS, GR_PERIOD_CURRENT));
}

// Each lit submodel takes the 8 lights of its own zone: four fill the 32
// slots, the fifth opens a second batch with fresh state records.
TEST_F(GrModels, LightSlotsCutBatches) {
  HGrGeoset             q   = Quad();
  HGrMaterial           lit = Material(2, 0, 0, 0x21);
  std::vector<HGrModel> list;
  for (unsigned k = 0; k < 5; ++k) {
    HGrLightZone zone = Own(GrLightZoneCreate(LIGHT_ZONE_EXCLUSIVE));
    for (unsigned i = 0; i < 8; ++i) {
      const uint8_t c[3] = {(uint8_t)(k * 8 + i), 0, 0};
      Own(GrLightCreateInZone(zone, GR_LIGHT_DIRECTIONAL, c, 1));
    }
    HGrModel m = At(q, lit, GrPoint3{(float)k, 0, 5});
    GrModelLightZoneSet(1, &m, zone);
    list.push_back(m);
  }
  std::vector<Rec> r = Draw(list);
  Codes            expect(32, DDI_CMD_LIGHTS);
  for (uint32_t c : {B, S, L, G, G, G, G})
    expect.push_back(c);
  expect.insert(expect.end(), 8, DDI_CMD_LIGHTS);
  for (uint32_t c : {B, S, L, G})
    expect.push_back(c);
  EXPECT_EQ(expect, CodesOf(r));
  std::vector<DdiCmdDraw> d = Draws(r);
  ASSERT_EQ(5u, d.size());
  uint32_t all = 0;
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(8, __builtin_popcount(d[i].lightMask)) << i;
    EXPECT_EQ(0u, all & d[i].lightMask) << i;
    all |= d[i].lightMask;
  }
  EXPECT_EQ(0xFFFFFFFFu, all);
  EXPECT_EQ(8, __builtin_popcount(d[4].lightMask));
  // Unlit shaders take no lights.
  HGrModel plain = At(q, Material(2), GrPoint3{0, 0, 5});
  GrModelLightZoneSet(1, &plain, nullptr);
  d = Draws(Draw({plain}));
  ASSERT_EQ(1u, d.size());
  EXPECT_EQ(0u, d[0].lightMask);
}

TEST_F(GrModels, DrawRecordFields) {
  HGrGeoset   q    = Quad();
  HGrMaterial half = Material(2, GR_MATERIAL_HALF_COLOR), full = Material(2);
  HGrModel    a = At(q, half, GrPoint3{0, 0, 5}), b = At(q, full, GrPoint3{0, 0, 6});
  GrModelSetSubmodelColor(a, 0xFF8040FF);
  GrModelSetSubmodelColor(b, 0xFF8040FF);
  GrModelSetAlpha(b, 0x10);
  // Material constants go sorted by index whatever the order they were set.
  const uint32_t keys[4] = {9, 4, 7, 4};
  for (unsigned i = 0; i < 4; ++i) {
    const float v[4] = {(float)i, 0, 0, 1};
    GrModelSetTexture(b, 0, keys[i], v);
  }
  std::vector<DdiCmdDraw> d = Draws(Draw({a, b}));
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(0x7F40207Fu, d[0].color);  // 255, 128, 64, 255 halved
  EXPECT_EQ(0x108040FFu, d[1].color);
  EXPECT_EQ(GR_MATERIAL_HALF_COLOR, d[0].itemFlags & GR_MATERIAL_HALF_COLOR);
  EXPECT_EQ(0u, d[0].constantCount);
  EXPECT_EQ(0u, d[0].constants);
  ASSERT_EQ(3u, d[1].constantCount);
  const DdiMatConst* c = DdiPtr<const DdiMatConst>(d[1].constants);
  const uint32_t     idx[3] = {4, 7, 9};
  const float        val[3] = {3, 2, 0};  // key 4 was overwritten
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(idx[i], c[i].index);
    EXPECT_EQ(val[i], c[i].value[0]);
  }
  EXPECT_EQ(ModelId(a), d[0].modelId);
  EXPECT_EQ(0u, d[0].submodel);
  EXPECT_NE(DDI_INVALID_ID, d[0].transformState);
  EXPECT_EQ(IGrModelGet(a)->m_frustum->m_id, d[0].transformState);
}

// Pass flag 1 keeps the nearest depths of the previous pass.
TEST_F(GrModels, KeptDepthTables) {
  HGrGeoset        q     = Quad();
  HGrMaterial      m2    = Material(2);
  HGrModel         nearM = At(q, m2, GrPoint3{0, 0, 3}), farM = At(q, m2, GrPoint3{0, 0, 300});
  std::vector<Rec> r     = Draw({nearM});
  float            nearDepth = DdiRead<DdiCmdBatchLayers>(r[2].w.data()).priority;
  r                          = Draw({farM}, 1);
  ASSERT_EQ(Codes({B, S, L, G}), CodesOf(r));
  EXPECT_EQ(nearDepth, DdiRead<DdiCmdBatchLayers>(r[2].w.data()).priority);
  r = Draw({farM});
  EXPECT_LT(nearDepth, DdiRead<DdiCmdBatchLayers>(r[2].w.data()).priority);
}

// A debug mode draws every submodel with the state of the debug material
// chosen from its own flags; leaving the mode restores the material's.
TEST_F(GrModels, DebugModeSubstitutesState) {
  HGrGeoset   q     = Quad();
  HGrMaterial plain = Material(2), second = Material(2, 0x80);
  HGrModel    a = At(q, plain, GrPoint3{0, 0, 5}), b = At(q, second, GrPoint3{0, 0, 9});
  GrDeviceSetDebugMode(device, 5);
  const CIGrDebug* debug = IGrDeviceGetDebug(IGrDeviceGetCurrentId());
  ASSERT_TRUE(debug);
  std::vector<Rec> r = Draw({a, b});
  std::vector<uint32_t> shaders, layers, flags;
  for (const Rec& rec : r)
    if (rec.code == S)
      shaders.push_back(DdiRead<DdiCmdBatchShader>(rec.w.data()).shaderId);
    else if (rec.code == L)
      layers.push_back(DdiRead<DdiCmdBatchLayers>(rec.w.data()).layerSetId);
  for (const DdiCmdDraw& d : Draws(r))
    flags.push_back(d.itemFlags);
  const CIGrDebug::Entry e0 = debug->m_entries[0], e1 = debug->m_entries[1];  // the mode's object goes below
  ASSERT_EQ(2u, flags.size());
  EXPECT_EQ((std::vector<uint32_t>{e0.flags, e1.flags}), flags);
  std::vector<uint32_t> wantShaders{e0.shaderId}, wantLayers{e0.layerSetId};
  if (e1.shaderId != e0.shaderId)
    wantShaders.push_back(e1.shaderId);
  if (e1.layerSetId != e0.layerSetId)
    wantLayers.push_back(e1.layerSetId);
  EXPECT_EQ(wantShaders, shaders);
  EXPECT_EQ(wantLayers, layers);

  GrDeviceSetDebugMode(device, 0);
  GrDeviceFlush(device);
  r = Draw({a});
  ASSERT_EQ(Codes({B, S, L, G}), CodesOf(r));
  const CIGrSubmodel& s = IGrModelGet(a)->m_submodel[0];
  EXPECT_EQ(s.shaderId, DdiRead<DdiCmdBatchShader>(r[1].w.data()).shaderId);
  EXPECT_EQ(s.layerSetId, DdiRead<DdiCmdBatchLayers>(r[2].w.data()).layerSetId);
  EXPECT_NE(e0.layerSetId, s.layerSetId);
}

// New geometry keeps the world transforms; the draws name the new geoset.
TEST_F(GrModels, NewGeometryKeepsTransforms) {
  HGrGeoset   g[2] = {Quad(), Quad()};
  HGrMaterial m[2] = {Material(2), Material(2)};
  HGrModel    model = GrModelCreateSimple(2, g, m, nullptr, nullptr);
  models.push_back(model);
  Place(model, GrPoint3{0, 0, 7});
  GrModelCaptureTransforms(model);
  HGrGeoset other = Quad(2);
  GrModelSetGeoset(model, 1, other);
  HGrGeoset both[1] = {other};
  GrModelSetGeosets(model, 1, both);
  std::vector<DdiCmdDraw> d = Draws(Draw({model}));
  ASSERT_EQ(2u, d.size());
  for (const DdiCmdDraw& draw : d)
    EXPECT_EQ(IGrGeosetGet(other)->m_id, draw.sourceId);
  uint32_t        count;
  const GrMatrix* records;
  DdiModelGetTransformRecords(ModelId(model), 1, &count, &records);
  EXPECT_EQ(7, records[0].m[2][3]);
  // The model answers to the current light zone when asked.
  HGrLightZone zone = Own(GrLightZoneCreate(0));
  GrLightZoneSetCurrent(zone);
  GrModelArraySetCurrentLightZone(1, &model);
  GrLightZoneResetCurrent();
  EXPECT_EQ(HandleGetObject(zone, HandleKey("grlz")), HandleGetObject(IGrModelGet(model)->m_lightZone, HandleKey("grlz")));
}

// Culling and binning.
TEST_F(GrModels, BinningCases) {
  HGrGeoset   q     = Quad();
  HGrMaterial m2    = Material(2);
  HGrMaterial m16   = Material(16, 0, 7);
  HGrModel    front = At(q, m2, GrPoint3{0, 0, 5});
  HGrModel    side  = At(q, m16, GrPoint3{0, 0, 6});
  HGrModel    behind = At(q, m2, GrPoint3{0, 0, -30});
  // Behind the eye: culled; group 16 only with pass flag 2.
  std::vector<DdiCmdDraw> d = Draws(Draw({front, side, behind}));
  ASSERT_EQ(1u, d.size());
  EXPECT_EQ(ModelId(front), d[0].modelId);
  d = Draws(Draw({front, side, behind}, 2));
  ASSERT_EQ(1u, d.size());
  EXPECT_EQ(ModelId(side), d[0].modelId);
  // Hidden submodels are not drawn.
  GrModelSetAllSubmodelFlags(front, 0);
  EXPECT_TRUE(Draws(Draw({front})).empty());
  GrModelSetSubmodelFlags(front, 0, 1);

  // A submodel about the eye reaches behind the near plane: depth 0.
  HGrModel         around = At(Quad(40), m2, GrPoint3{0, 0, -10});
  std::vector<Rec> r      = Draw({around});
  ASSERT_EQ(Codes({B, S, L, G}), CodesOf(r));
  EXPECT_EQ(0.0f, DdiRead<DdiCmdBatchLayers>(r[2].w.data()).priority);
  EXPECT_EQ(0.0f, IGrModelGet(around)->m_submodel[0].viewDepth);

  // A dynaset of 6 vertices and no indices draws 2 triangles.
  HGrDynaset dyn = Own(GrDynasetCreate(GR_FVF_POSITION, 0));
  float*     v   = static_cast<float*>(GrDynasetLockVertices(dyn, 6));
  for (unsigned i = 0; i < 18; ++i)
    v[i] = (float)(i % 3);
  GrDynasetUnlockVertices(dyn, GrPoint3{0, 0, 0}, GrPoint3{2, 2, 2});
  HGrModel   dm      = At(dyn, m2, GrPoint3{0, 0, 5});
  uint32_t   before  = GrPerfGetCounter(GR_COUNTER_TRIANGLES, GR_PERIOD_CURRENT);
  GrModelSetLayer(dm, 31);
  float      layer31 = IGrDeviceBeginRender(device).layerTriangles[31];
  d                  = Draws(Draw({dm}));
  ASSERT_EQ(1u, d.size());
  EXPECT_EQ((uint32_t)DDI_CMD_DRAW_DYNAMIC, (uint32_t)d[0].code);
  EXPECT_EQ(2u, GrPerfGetCounter(GR_COUNTER_TRIANGLES, GR_PERIOD_CURRENT) - before);
  // The device keeps a triangle total for every one of the 32 layers.
  EXPECT_EQ(layer31 + 2, IGrDeviceBeginRender(device).layerTriangles[31]);
  // Indices left over a refused vertex lock: nothing drawn, nothing fatal.
  const uint16_t tri[3] = {0, 1, 2};
  GrDynasetSetIndices(dyn, 3, tri);
  EXPECT_EQ(nullptr, GrDynasetLockVertices(dyn, 6000000));
  GrDynasetUnlockVertices(dyn, GrPoint3{0, 0, 0}, GrPoint3{2, 2, 2});
  EXPECT_TRUE(Draws(Draw({dm})).empty());
}

// Queued models are held until the device flushes.
TEST_F(GrModels, HoldCounts) {
  HGrGeoset   q  = Quad();
  HGrMaterial m2 = Material(2);
  HGrModel    a  = At(q, m2, GrPoint3{0, 0, 5});
  CIGrModel*  ma = IGrModelGet(a);
  HGrModel    twice[2] = {a, a};
  GrDeviceRenderModels(device, 2, twice, 0);
  EXPECT_EQ(2u, ma->m_renderRefCount);
  GrDeviceFlush(device);
  EXPECT_EQ(0u, ma->m_renderRefCount);

  // Outside the layer mask: queued and held, but nothing binned.
  IGrRenderBins bins;
  float         tris[GR_LAYERS] = {};
  IGrModelQueueRender(Id(), ma, tris, ~1u, 0, &bins);
  EXPECT_EQ(1u, ma->m_renderRefCount);
  for (const CArray<IGrQueuedDraw>& g : bins.groups)
    EXPECT_EQ(0u, g.Count());
  EXPECT_EQ(0u, bins.lights.Count());
  IGrModelEndRender(Id());
  EXPECT_EQ(0u, ma->m_renderRefCount);

  // Closing a drawn model before the flush: it lives until the flush.
  HGrModel b   = GrModelCreateSimple(1, &q, &m2, nullptr, nullptr);
  Place(b, GrPoint3{0, 0, 5});
  GrModelCaptureTransforms(b);
  uint32_t id = ModelId(b);
  GrDeviceRenderModels(device, 1, &b, 0);
  HandleClose(b);
  EXPECT_TRUE(IdManagerIsValid(DDI_ID_MODEL, id));
  GrDeviceFlush(device);
  EXPECT_FALSE(IdManagerIsValid(DDI_ID_MODEL, id));

  // Frame caches hold models too.
  GrModelArrayCache(1, &a);
  GrModelQueueRender(1, &a);
  EXPECT_EQ(1u, GrModelArrayUncache(1, &a));
  GrModelUnqueueRender(1, &a);
  EXPECT_EQ(0u, ma->m_cachedCount);
}

TEST_F(GrModels, Refusals) {
  HGrGeoset   q  = Quad();
  HGrMaterial m2 = Material(2);
  HGrModel    a  = GrModelCreateSimple(1, &q, &m2, nullptr, nullptr);
  models.push_back(a);
  EXPECT_DEATH(GrDeviceRenderModels(device, 1, &a, 0), "m_frustum");
  GrModelCaptureTransforms(a);
  GrDeviceRenderModels(device, 1, &a, 0);
  EXPECT_DEATH(GrModelSetMaterial(a, 0, m2), "m_renderRefCount == 0");
  EXPECT_DEATH(GrModelCaptureTransforms(a), "m_renderRefCount == 0");
  EXPECT_DEATH(GrModelSetGeoset(a, 0, q), "m_renderRefCount == 0");
  GrDeviceFlush(device);
  GrModelSetMaterial(a, 0, m2);
  EXPECT_DEATH(GrModelSetMaterial(a, 1, m2), "index < m_submodel.Count");
  EXPECT_DEATH(
      {
        HGrModel c = GrModelClone(a);
        GrModelArrayCache(1, &c);
        HandleClose(c);
      },
      "Model closed while cached");
  const GrPoint3 o{0, 0, 0};
  float          dist = 100;
  EXPECT_DEATH(GrModelRayTest(a, o, GrPoint3{0, 0, 1.2f}, 0, &dist, 0), "Invalid unit vector");
}

// Merging geosets under their world and texture transforms.
TEST_F(GrModels, CreateMerges) {
  const float aVerts[3][8] = {{1, 0, 0, 1, 0, 0, 0.25f, 0.5f}, {0, 2, 0, 0, 1, 0, 1, 0}, {0, 0, 3, 0, 0, 1, 0, 1}};
  const float bVerts[4][5] = {{1, 1, 1, 0, 0}, {-1, 1, 1, 1, 0}, {-1, -1, 1, 1, 1}, {1, -1, 1, 0, 1}};
  const uint16_t aIdx[3] = {0, 1, 2}, bIdx[6] = {0, 1, 2, 0, 2, 3};
  HGrGeoset      g[2]    = {Own(GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1), aVerts, 3,
                                               aIdx, 0)),
                            Own(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), bVerts, 6, bIdx, 0))};
  const float x[2][4] = {{0, -1, 0, 1}, {2, 0, 0, -5}}, y[2][4] = {{1, 0, 0, 2}, {0, 2, 0, 0}},
              z[2][4] = {{0, 0, 1, 3}, {0, 0, 2, 10}};
  const float u[2][3] = {{2, 0, 0.5f}, {0, 1, 0}}, v[2][3] = {{0, 1, -1}, {1, 0, 0}};
  HGrMaterial m = Material(2);
  HGrModel    model = GrModelCreate(2, g, m, x, y, z, u, v, kMergeInstructions);
  ASSERT_TRUE(model);
  models.push_back(model);
  CIGrModel* cm = IGrModelGet(model);
  ASSERT_EQ(1u, cm->m_submodelCount);
  const CIGrGeosetData& d = *cm->m_partData[0];
  EXPECT_EQ(GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(3), d.m_fvf);
  ASSERT_EQ(7u, d.m_vertexCount);
  ASSERT_EQ(9u, d.m_indexCount);
  for (unsigned i = 0; i < 7; ++i)
    for (unsigned k = 0; k < 12; ++k)
      EXPECT_NEAR(kMergedVertices[i][k], reinterpret_cast<const float*>(d.m_vertices)[12 * i + k], 1e-5f)
          << i << " " << k;
  for (unsigned i = 0; i < 9; ++i)
    EXPECT_EQ(kMergedIndices[i], d.m_indices[i]);

  // Merged indices are 16 bits: more than 65,536 vertices are refused.
  std::vector<float> big(3 * 40000, 1.0f);
  const uint16_t     tri[3] = {0, 1, 2};
  HGrGeoset          large  = Own(GrGeosetCreate(40000, GR_FVF_POSITION, big.data(), 3, tri, 0));
  HGrGeoset          two[2] = {large, large};
  EXPECT_EQ(nullptr, GrModelCreate(2, two, m, x, y, z, u, v, 0));
  EXPECT_FALSE(s_log.empty());
}

// Clones copy submodels and transforms but not the tag, layer or holds.
TEST_F(GrModels, CloneAndBackEndReads) {
  HGrGeoset   q   = Quad();
  HGrMaterial m2  = Material(2);
  HGrModel    src = At(q, m2, GrPoint3{3, 4, 5});
  GrModelSetUserValue(src, 0x1234);
  GrModelSetLayer(src, 7);
  GrModelSetSubmodelColor(src, 0x80112233);
  const float c[4] = {1, 2, 3, 4};
  GrModelSetTexture(src, 0, 5, c);
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{0.5f, 0.25f, 0});
  GrModelSetTextureTransform(src, 1);
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrModelArrayCache(1, &src);

  HGrModel clone = GrModelClone(src);
  models.push_back(clone);
  CIGrModel* m = IGrModelGet(clone);
  EXPECT_EQ(0u, m->m_tag);
  EXPECT_EQ(0u, m->m_layer);
  EXPECT_EQ(0u, m->m_cachedCount);
  EXPECT_EQ(0x80112233u, m->m_submodel[0].color);
  EXPECT_EQ(1u, m->m_submodel[0].constants.size());
  EXPECT_EQ(2u, m->m_textureTransforms.Count());
  GrModelArrayUncache(1, &src);

  // The back end reads by id.
  const DdiCallbacks* cb = DdiRec::Callbacks(Id());
  ASSERT_TRUE(cb && cb->modelGetTag);
  EXPECT_EQ(0x1234u, reinterpret_cast<DdiModelGetTagProc>(cb->modelGetTag)(ModelId(src)));
  uint32_t        count = 0;
  const GrMatrix* records;
  DdiSlot<DdiModelGetTransformsProc>(*cb, DDI_SLOT_MODEL_TRANSFORMS)(ModelId(clone), 0, &count, &records);
  ASSERT_EQ(1u, count);
  EXPECT_EQ(3, records[0].m[0][3]);
  EXPECT_EQ(5, records[0].m[2][3]);
  const float* f;
  DdiSlot<DdiModelGetTransforms4x4Proc>(*cb, DDI_SLOT_MODEL_TRANSFORMS_4X4)(ModelId(clone), 0, &count, &f);
  EXPECT_EQ(4, f[13]);
  DdiModelGetTransforms3x4(ModelId(clone), 0, &count, &f);
  EXPECT_EQ(4, f[7]);
  const uint32_t words[3] = {1, 0xFFFFFFFF, 0}, flags[3] = {0, 0, 0};
  DdiSlot<DdiModelGetTextureProc>(*cb, DDI_SLOT_MODEL_TEXTURE)(ModelId(clone), 3, words, flags, &f);
  EXPECT_EQ(0.5f, f[8]);   // the 2-D form's translation row
  EXPECT_EQ(0.25f, f[9]);
  EXPECT_EQ(0.0f, f[32]);  // slot 0 was never set: zeros
  DdiSlot<DdiModelGetDepthPlanesProc>(*cb, DDI_SLOT_MODEL_DEPTH_PLANES)(IGrModelGet(src)->m_frustum->m_id,
                                                                        ModelId(src), 0, &f);
  // The quad's centre lies 15 in front of the eye: z' = 15 / 1000.
  EXPECT_NEAR(0.015f, f[3], 1e-5f);
}

TEST_F(GrModels, RayTests) {
  HGrMaterial opaque = Material(2), glass = Material(5, 0, 7);
  HGrGeoset   g[2]   = {Quad(), Quad()};
  HGrMaterial m[2]   = {opaque, glass};
  HGrModel    model  = GrModelCreateSimple(2, g, m, nullptr, nullptr);
  models.push_back(model);
  Place(model, GrPoint3{0, 0, 10});
  // Both submodels share world transform 0.
  HGrModel near = At(Quad(), glass, GrPoint3{0, 0, 4});
  struct Case {
    HGrModel model;
    uint32_t flags;
    bool     disableFirst;
    float    dist;  // expected, or the start when missed
    int      hit;
  } cases[] = {
      {model, 0, false, 10, 1},
      {model, 0, true, 10, 1},             // the glass submodel still answers
      {near, 0, false, 4, 1},
      {near, GR_RAY_SKIP_NO_HIT, false, 100, 0},
  };
  for (const Case& c : cases) {
    GrModelSetSubmodelFlags(model, 0, c.disableFirst ? 0 : 1);
    float dist = 100;
    EXPECT_EQ(c.hit, GrModelRayTest(c.model, GrPoint3{0, 0, 0}, GrPoint3{0, 0, 1}, 0, &dist, c.flags) ? 1 : 0);
    EXPECT_NEAR(c.dist, dist, 1e-4f);
  }
  float dist = 5;  // nearer than the model
  EXPECT_EQ(0, GrModelRayTest(model, GrPoint3{0, 0, 0}, GrPoint3{0, 0, 1}, 0, &dist, 0));
}

// A click's pick ray (normalised only approximately) finds the quad under
// it at its distance, as the exact ray through the near and far points does.
TEST_F(GrModels, PickRaysFindTheQuadUnderTheMouse) {
  HGrModel quad = At(Quad(2), Material(2), GrPoint3{0, 0, 0});
  unsigned hits = 0;
  for (int i = -8; i <= 8; ++i)
    for (int j = -8; j <= 8; ++j) {
      const float x = 0.03f * (float)i, y = 0.037f * (float)j;
      GrPoint3    nearPoint, farPoint, dir;
      GrTransformUnprojectPoint(&nearPoint, x, y, false);
      GrTransformUnprojectPoint(&farPoint, x, y, true);
      GrTransformGetPickRay(&dir, x, y);
      // Where the exact ray meets the quad's plane z = 0.
      const double dx = farPoint.x - nearPoint.x, dy = farPoint.y - nearPoint.y, dz = farPoint.z - nearPoint.z;
      const double t = -nearPoint.z / dz, len = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double px = nearPoint.x + t * dx, py = nearPoint.y + t * dy;
      const bool   inside = std::fabs(px) < 1.9 && std::fabs(py) < 1.9;
      if (!inside && std::fabs(px) < 2.1 && std::fabs(py) < 2.1)
        continue;  // too near the edge to call
      float dist = 1000;
      EXPECT_EQ(inside, GrModelRayTest(quad, nearPoint, dir, 0, &dist, 0) != 0) << x << ", " << y;
      if (inside) {
        ++hits;
        EXPECT_NEAR(t * len, dist, 1e-3) << x << ", " << y;
      }
    }
  EXPECT_GT(hits, 100u);
}

// Cloth reads the submodel's transforms and the model's world transforms.
TEST_F(GrModels, ClothPose) {
  HGrModel model = At(Quad(), Material(2), GrPoint3{1, 2, 3});
  GrModelSetUserValue(model, 77);
  GrClothPose pose{};
  ASSERT_TRUE(IGrModelGetClothPose(model, 0, &pose));
  EXPECT_EQ(77u, pose.userValue);
  ASSERT_EQ(1u, pose.paletteCount);
  EXPECT_EQ(2, pose.palette[0].m[1][3]);
  ASSERT_EQ(1u, pose.boneCount);
  EXPECT_EQ(3, pose.bones[0].m[2][3]);
  IGrModelResetTransform(model, 0);
  ASSERT_TRUE(IGrModelGetClothPose(model, 0, &pose));
  EXPECT_EQ(0, pose.bones[0].m[2][3]);
  EXPECT_EQ(1, pose.palette[0].m[0][0]);
  EXPECT_FALSE(IGrModelGetClothPose(model, 1, &pose));
}

}  // namespace
