#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/gr/dx9/testing/dxdrawkit.h"
#include "engine/gr/dx9/testing/dxproxy.h"
#include "engine/gr/dx9/testing/dxraster.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/grfvf.h"

using namespace DxDrawKit;

namespace {

constexpr float    kPi = 3.14159265f;

struct DxDrawFixture : DxWindowFixture {
  Layer                                    layer;
  std::vector<std::unique_ptr<TestShader>> shaders;

  void SetUp() override {
    DxProxy::Install();
    DxWindowFixture::SetUp();
    layer.Install();
    DxProxy::ClearCounts();
  }
  void TearDown() override {
    shaders.clear();
    layer.Remove();
    DxWindowFixture::TearDown();
    DxProxy::Remove();
  }
  uint32_t AddShader(std::vector<TestShader::Pass> passes, uint32_t reported = 0) {
    uint32_t id = 100 + (uint32_t)shaders.size();
    shaders.emplace_back(new TestShader(context, id, std::move(passes), reported));
    return id;
  }
  int Submit(const std::vector<uint32_t>& words) {
    return DdiSubmit(context->deviceIndex, (uint32_t)(4 * words.size()), words.data());
  }
  int Submit(const Batch& b) { return DdiSubmit(context->deviceIndex, b.Bytes(), b.Data()); }
  void Clear(uint32_t color) { ASSERT_EQ(IDxDeviceClear(context, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, color), DDI_OK); }
  // A source of `count` zero vertices of a format.
  uint32_t Zeros(uint32_t fvf, uint32_t count = 3) {
    Source s;
    s.fvf = fvf;
    s.vertices.assign(GrFvfGetVertexSize(fvf) * count, 0);
    s.count = count;
    return layer.AddSource(s);
  }
  uint32_t Identity() { return layer.AddModel(Translation(0, 0, 0)); }
  uint32_t Camera(bool mirrored = false) {
    return layer.AddState(Perspective(60 * kPi / 180, 4.0f / 3, 1, 100, mirrored));
  }
};

std::vector<uint32_t> ClipPlanes(std::vector<std::array<float, 4>> planes) {
  std::vector<uint32_t> r{(uint32_t)(16 + 16 * planes.size()), DDI_CMD_CLIP_PLANES, 1, (uint32_t)planes.size()};
  for (const auto& p : planes)
    for (float v : p) {
      uint32_t u;
      memcpy(&u, &v, 4);
      r.push_back(u);
    }
  return r;
}

}  // namespace

TEST(DxDrawMatrix, InverseOnTheDeterminantsMagnitude) {
  const View mirrored = Perspective(1.0f, 1.5f, 1, 100, true);
  float      vp[16], inv[16], product[16];
  DxMatrixMultiply(vp, mirrored.view, mirrored.projection);
  // A mirrored view's determinant is negative: it still inverts.
  ASSERT_TRUE(DxMatrixInverse(inv, vp));
  DxMatrixMultiply(product, vp, inv);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
  // Singular and vanishing matrices give the zero matrix.
  const float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
  float       tiny[16]     = {};
  tiny[0] = tiny[5] = tiny[10] = tiny[15] = 1e-3f;
  for (const float* m : {singular, (const float*)tiny}) {
    std::fill(inv, inv + 16, 7.0f);
    EXPECT_FALSE(DxMatrixInverse(inv, m));
    EXPECT_TRUE(std::all_of(inv, inv + 16, [](float v) { return v == 0; }));
  }
}

TEST_F(DxDrawFixture, FormatsRegroupWithinARunInOrderOfArrival) {
  const uint32_t a = Zeros(GR_FVF_POSITION | GR_FVF_DIFFUSE), b = Zeros(GR_FVF_POSITION | GR_FVF_NORMAL),
                 c = Zeros(GR_FVF_POSITION), d = Zeros(GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE),
                 e = Zeros(GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1));
  const uint32_t model = Identity(), state = Camera();
  Batch batch;
  batch.Shader(AddShader({{}}));
  // Run 1: the first three formats keep their own slots; the fourth and
  // fifth share the last one in arrival order. Run 2 comes after all of them.
  for (uint32_t source : {a, b, c, d, e, a, d})
    batch.Draw(source, model, state, 0xFFFFFFFF, 1);
  batch.Draw(b, model, state, 0xFFFFFFFF, 2);
  batch.Draw(a, model, state, 0xFFFFFFFF, 2);
  IDxDrawBuildList(context, batch.Data(), batch.Bytes());
  const uint8_t* order[16];
  ASSERT_EQ(IDxDrawGetOrder(order, 16), 9u);
  std::vector<uint32_t> sources;
  for (uint32_t i = 0; i < 9; ++i)
    sources.push_back(DdiRead<DdiCmdDraw>(order[i]).sourceId);
  EXPECT_EQ(sources, (std::vector<uint32_t>{a, a, b, c, d, e, d, b, a}));

  Clear(0);
  EXPECT_EQ(Submit(batch), DDI_OK);
  EXPECT_EQ(DxProxy::DrawCount(), 9u);
}

TEST_F(DxDrawFixture, EmptyBatchSetsTheAmbientOnlyAndBadRecordsAreSkipped) {
  Batch batch;
  batch.words[2] = 0x00102030;
  batch.Shader(AddShader({{}}));
  batch.Layers(0);
  Clear(0);
  DxProxy::ClearCounts();
  EXPECT_EQ(Submit(batch), DDI_OK);
  const std::vector<DxProxy::StateCall> calls(DxProxy::StateCalls(), DxProxy::StateCalls() + DxProxy::StateCallCount());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].state, (uint32_t)D3DRS_AMBIENT);
  EXPECT_EQ(calls[0].value, 0x00102030u);
  EXPECT_EQ(DxProxy::DrawCount(), 0u);
  EXPECT_EQ(Submit(batch), DDI_OK);  // the ambient is shadowed
  EXPECT_EQ(DxProxy::StateCallCount(), 1u);

  // A draw before any shader, a record of an unknown code and one that runs
  // past the batch are skipped with a log line; the good draw still draws.
  const uint32_t source = Zeros(GR_FVF_POSITION | GR_FVF_DIFFUSE), model = Identity(), state = Camera();
  Batch          bad;
  bad.Draw(source, model, state);
  bad.Shader(AddShader({{}}));
  bad.Put(std::array<uint32_t, 3>{12, 99, 0});
  bad.Draw(source, model, state);
  bad.Put(std::array<uint32_t, 2>{64, DDI_CMD_BATCH_SHADER});
  DxProxy::ClearCounts();
  EXPECT_EQ(Submit(bad), DDI_OK);
  EXPECT_EQ(DxProxy::DrawCount(), 1u);
}

TEST_F(DxDrawFixture, LightsModelColourAndMaterialConstants) {
  // Ten lights: nine directional (slots 0-8), one point light (slot 9).
  const float none[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
  float       ambientSum = 0;
  for (uint32_t slot = 0; slot < 10; ++slot) {
    const float ambient[3] = {0.01f * (float)(slot + 1), 0, 0};
    ambientSum += ambient[0];
    ASSERT_EQ(Submit(LightRecord(slot, slot < 9 ? GR_LIGHT_DIRECTIONAL : GR_LIGHT_OMNI, none, ambient, dir)), DDI_OK);
  }
  CArray<uint32_t> pixelMap;
  for (uint32_t v : {48u, 2u, DX_VSC_COUNT + 3, 3u, DX_VSC_COUNT + 9000, 4u})
    pixelMap.Add(v);
  TestShader::Pass pass;
  pass.pixelConstants = &pixelMap;
  const uint32_t    shader = AddShader({pass}), model = Identity(), state = Camera();
  const float       center[3] = {0, 0, 5};
  const uint32_t    black[6]  = {};
  const uint32_t    source    = layer.AddSource(Box(center, 1, black, true));
  const DdiMatConst constants[] = {{1, {9, 9, 9, 9}}, {3, {1, 2, 3, 4}}};
  Clear(0);
  for (uint32_t item : {0u, 0x1000u}) {
    Batch batch;
    batch.Shader(shader, 0x80000);
    batch.Draw(source, model, state, 0x80FF0000, 0, item, 0x3FF, constants, 2);
    ASSERT_EQ(Submit(batch), DDI_OK);
    const DxDrawState& st = context->draw;
    // The eight directional lights of the highest slots, unless the item
    // turns them off; every light adds to the ambient.
    if (!item) {
      EXPECT_EQ(st.dirCount, 8u);
      EXPECT_EQ(std::vector<uint32_t>(st.dir, st.dir + 8), (std::vector<uint32_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    } else {
      EXPECT_EQ(st.dirCount, 0u);
    }
    EXPECT_EQ(st.pointCount, 1u);
    EXPECT_EQ(st.point[0], 9u);
    EXPECT_NEAR(st.ambient[0], ambientSum, 1e-6f);
    // The model colour as (r, g, b, a) / 255; material constants from the
    // draw's list, none (zeros) for an index nobody has.
    EXPECT_EQ(std::vector<float>(context->psConstants[2], context->psConstants[2] + 4),
              (std::vector<float>{1, 0, 0, 128.0f / 255}));
    EXPECT_EQ(std::vector<float>(context->psConstants[3], context->psConstants[3] + 4),
              (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(context->psConstants[4], context->psConstants[4] + 4),
              (std::vector<float>{0, 0, 0, 0}));
  }
}

TEST_F(DxDrawFixture, BadPassesLayersPalettesAndPerturbationsAreBounded) {
  const uint32_t model = Identity(), state = Camera();
  const uint32_t source = Zeros(GR_FVF_POSITION | GR_FVF_DIFFUSE);
  // A shader that claims 20 passes draws 8.
  Batch many;
  many.Shader(AddShader({{}}, 20));
  many.Draw(source, model, state);
  Clear(0);
  EXPECT_EQ(Submit(many), DDI_OK);
  EXPECT_EQ(DxProxy::DrawCount(), 8u);

  // A sampler layer beyond the layer set binds no texture.
  layer.layerSet.push_back({});
  TestShader::Pass layers;
  layers.layers = {0, 3};
  Batch beyond;
  beyond.Layers(0);
  beyond.Shader(AddShader({layers}));
  beyond.Draw(source, model, state);
  DxProxy::ClearCounts();
  EXPECT_EQ(Submit(beyond), DDI_OK);
  EXPECT_EQ(DxProxy::Count(DxProxy::SET_TEXTURE), 0u);
  EXPECT_EQ(DxProxy::DrawCount(), 1u);

  // A skinned draw whose model has more transforms than the palette: the
  // bones stop at the registers the shader declared.
  std::vector<float> bones;
  for (int i = 0; i < 200; ++i) {
    std::vector<float> t = Translation((float)i, 0, 0);
    bones.insert(bones.end(), t.begin(), t.end());
  }
  // Perturbation matrices: an unset one is the identity, elements beyond
  // -1..1 are clamped; coordinates without the perturbation bit are left.
  const uint32_t unset = 0xFFFFFFFF;
  float          unsetFloat;
  memcpy(&unsetFloat, &unset, 4);
  layer.perturb = {unsetFloat, 0, 0, 0, 3, -2, 0.5f, 0, 0.25f, 0, 0, 0.25f};
  TestShader::Pass bump;
  bump.flags      = 0x400;
  bump.generation = {0x100, 0x100, 0};
  Batch perturbed;
  perturbed.Shader(AddShader({bump}));
  perturbed.Draw(source, model, state);
  DxProxy::ClearCounts();
  EXPECT_EQ(Submit(perturbed), DDI_OK);
  std::vector<std::tuple<uint32_t, uint32_t, float>> bumps;
  for (unsigned i = 0; i < DxProxy::StateCallCount(); ++i) {
    const DxProxy::StateCall& c = DxProxy::StateCalls()[i];
    float                     v;
    memcpy(&v, &c.value, 4);
    if (c.method == DxProxy::SET_STAGE_STATE && c.state >= D3DTSS_BUMPENVMAT00 && c.state <= D3DTSS_BUMPENVMAT11)
      bumps.emplace_back(c.unit, c.state, v);
  }
  EXPECT_EQ(bumps, (std::vector<std::tuple<uint32_t, uint32_t, float>>{{0, D3DTSS_BUMPENVMAT00, 1.0f},
                                                                       {0, D3DTSS_BUMPENVMAT11, 1.0f},
                                                                       {1, D3DTSS_BUMPENVMAT00, 1.0f},
                                                                       {1, D3DTSS_BUMPENVMAT01, -1.0f},
                                                                       {1, D3DTSS_BUMPENVMAT10, 0.5f}}));

  Batch skinned;
  skinned.Shader(AddShader({{}}));
  skinned.Draw(Zeros(GR_FVF_POSITION | GR_FVF_GROUP), layer.AddModel(bones), state);
  DxProxy::ClearCounts();
  EXPECT_EQ(Submit(skinned), DDI_OK);
  EXPECT_EQ(DxProxy::DrawCount(), 1u);
}

TEST_F(DxDrawFixture, SecondIdenticalFrameResendsNothing) {
  const float diffuse[3] = {0.5f, 0.5f, 0.5f}, ambient[3] = {0.1f, 0.1f, 0.1f}, dir[3] = {0, 0, 1};
  for (uint32_t slot = 0; slot < 3; ++slot)
    ASSERT_EQ(Submit(LightRecord(slot, GR_LIGHT_DIRECTIONAL, diffuse, ambient, dir)), DDI_OK);
  CArray<uint32_t> pixelMap;
  for (uint32_t v : {48u, 1u, 6u, 2u})
    pixelMap.Add(v);
  TestShader::Pass opaque, added;
  opaque.render         = NoCull();
  opaque.pixelConstants = &pixelMap;
  added.render          = AddBlend();
  const uint32_t one = AddShader({opaque}), two = AddShader({opaque, added}), blend = AddShader({added});
  const uint32_t close = Camera(), distant = layer.AddState(Perspective(1.0f, 4.0f / 3, 2, 50));
  const uint32_t m1 = layer.AddModel(Translation(-1, 0, 0)), m2 = layer.AddModel(Translation(1, 0.5f, 0));
  const uint32_t faces[6] = {0xFF102030, 0xFF203040, 0xFF304050, 0xFF405060, 0xFF506070, 0xFF607080};
  const float    c6[3] = {0, 0, 6}, c8[3] = {0, 0, 8};
  const uint32_t colored = layer.AddSource(Box(c6, 1, faces, false));
  const uint32_t lit     = layer.AddSource(Box(c8, 1, faces, true));
  const uint32_t quad    = layer.AddSource(Quad(-1, -1, 1, 1, 7, 0x80FF8000));
  const DdiMatConst constants[] = {{0, {1, 2, 3, 4}}};
  Batch batch;
  batch.Shader(one);
  batch.Draw(colored, m1, close, 0xFF00FF00);
  batch.Draw(lit, m2, close, 0xFF0000FF, 0, 0, 0x7);
  batch.Shader(two, 0x80000);
  batch.Draw(lit, m1, distant, 0x80FF0000, 1, 0, 0x5, constants, 1);
  batch.Draw(colored, m2, distant, 0x80FF0000, 1);
  batch.Shader(blend, 0x100 | 0x20000);
  batch.Draw(quad, m1, close, 0x40404040, 2, 0x40);
  auto frame = [&] {
    Clear(0x202020);
    ASSERT_EQ(Submit(batch), DDI_OK);
    ASSERT_EQ(IDxDevicePresent(context, 0), DDI_OK);
  };
  frame();
  const unsigned draws = DxProxy::DrawCount();
  DxProxy::ClearCounts();
  frame();
  EXPECT_EQ(DxProxy::DrawCount(), draws);
  EXPECT_EQ(draws, 7u);
  // The vertex format is set anew after every present on purpose.
  using M = DxProxy::Method;
  for (M m : {M::SET_RENDER_STATE, M::SET_SAMPLER_STATE, M::SET_STAGE_STATE, M::SET_TEXTURE, M::SET_VERTEX_SHADER,
              M::SET_PIXEL_SHADER, M::SET_STREAM_SOURCE, M::SET_INDICES, M::SET_VS_CONSTANT_F, M::SET_PS_CONSTANT_F})
    EXPECT_EQ(DxProxy::Redundant(m), 0u) << "method " << m << ", first: " << DxProxy::FirstRedundant().method << " "
                                         << DxProxy::FirstRedundant().unit << " " << DxProxy::FirstRedundant().state;
}

// Read-back against the rasteriser.

TEST_F(DxDrawFixture, OpaqueBoxesUnderAPerspectiveCamera) {
  const View    camera = Perspective(60 * kPi / 180, 4.0f / 3, 1, 100);
  // Back faces culled: at a box's silhouette a hidden face could tie in depth.
  const uint32_t state = layer.AddState(camera), shader = AddShader({{}});
  const float   centers[3][3] = {{-2, 0.5f, 6}, {0.5f, -0.5f, 9}, {2.5f, 1, 5}};
  std::vector<Triangle> tris;
  Batch                 batch;
  batch.Shader(shader);
  for (int b = 0; b < 3; ++b) {
    uint32_t faces[6];
    for (int f = 0; f < 6; ++f)
      faces[f] = 0xFF000000 | (uint32_t)(40 * (b + 1)) << 16 | (uint32_t)(30 * (f + 1)) << 8 | (uint32_t)(17 * f);
    Box(centers[b], 1, faces, false, &tris);
    // The middle box is a static geoset, the others dynamic sources.
    const float    origin[3] = {0, 0, 0};
    const uint32_t model     = layer.AddModel(Translation(centers[b][0], centers[b][1], centers[b][2]));
    if (b == 1) {
      layer.geoset.push_back(Box(origin, 1, faces, false));
      batch.Geoset((uint32_t)layer.geoset.size() - 1, model, state);
    } else {
      batch.Draw(layer.AddSource(Box(origin, 1, faces, false)), model, state);
    }
  }
  Clear(0x101820);
  ASSERT_EQ(Submit(batch), DDI_OK);
  Raster r(0x101820);
  r.Draw(tris, camera, Raster::SOLID, true, nullptr, true);
  EXPECT_FRAME(r, ReadFrame());
}

TEST_F(DxDrawFixture, TranslucentQuadsBlendFarThenNear) {
  const View     camera = Perspective(60 * kPi / 180, 4.0f / 3, 1, 100);
  const uint32_t state = layer.AddState(camera), model = Identity();
  TestShader::Pass pass;
  pass.render = AlphaBlend();
  std::vector<Triangle> farTris, nearTris;
  const uint32_t farQuad  = layer.AddSource(Quad(-3, -2, 1, 2, 10, 0x80FF2000, &farTris));
  const uint32_t nearQuad = layer.AddSource(Quad(-1, -1.5f, 2, 1, 8, 0xA01060FF, &nearTris));
  Batch batch;
  batch.Shader(AddShader({pass}), 0x100);  // no depth writes
  batch.Draw(farQuad, model, state);
  batch.Draw(nearQuad, model, state);
  Clear(0x404040);
  ASSERT_EQ(Submit(batch), DDI_OK);
  Raster r(0x404040);
  r.Draw(farTris, camera, Raster::ALPHA, false);
  r.Draw(nearTris, camera, Raster::ALPHA, false);
  EXPECT_FRAME(r, ReadFrame());
}

TEST_F(DxDrawFixture, TwoPassShaderDrawsEveryDrawPerPass) {
  const View     camera = Perspective(60 * kPi / 180, 4.0f / 3, 1, 100);
  const uint32_t state = layer.AddState(camera), model = Identity();
  TestShader::Pass first, second;
  first.render  = NoCull();
  second.render = AddBlend();  // depth EQUAL on the second pass: only the surfaces drawn first
  std::vector<Triangle> tris, doubled;
  Batch                 batch;
  batch.Shader(AddShader({first, second}));
  const uint32_t colors[3] = {0xFF303030, 0xFF103050, 0xFF402010};
  for (int i = 0; i < 3; ++i) {
    float x = -3.5f + 2.5f * (float)i;
    batch.Draw(layer.AddSource(Quad(x, -1, x + 2, 1 + (float)i, 6 + (float)i, colors[i], &tris)), model, state);
  }
  // The third quad overlaps a far one: the far surface is hidden in both passes.
  batch.Draw(layer.AddSource(Quad(-4, -3, 4, -0.5f, 12, 0xFF204020, &tris)), model, state);
  Clear(0);
  DxProxy::ClearCounts();
  ASSERT_EQ(Submit(batch), DDI_OK);
  EXPECT_EQ(DxProxy::DrawCount(), 8u);
  // Pass 0 draws all four with LESSEQUAL, then pass 1 all four with EQUAL.
  std::vector<uint32_t> zfunc;
  for (unsigned i = 0; i < DxProxy::StateCallCount(); ++i)
    if (DxProxy::StateCalls()[i].state == D3DRS_ZFUNC)
      zfunc.push_back(DxProxy::StateCalls()[i].value);
  EXPECT_EQ(zfunc, std::vector<uint32_t>{D3DCMP_EQUAL});
  Raster r(0);
  r.Draw(tris, camera, Raster::SOLID, true);
  // The second pass adds each visible surface to itself.
  for (uint32_t& p : r.image)
    p = Raster::Mix(0xFF000000 | p, p, Raster::ADD);
  EXPECT_FRAME(r, ReadFrame());
}

TEST_F(DxDrawFixture, LitBoxBeyondTheLightsOfOneShader) {
  // Ten directional lights shining along +z: the generated shader takes the
  // seven of the highest slots, the ambient takes all ten.
  const float dir[3] = {0, 0, 1}, ambient[3] = {2 / 255.0f, 0, 0};
  for (uint32_t slot = 0; slot < 10; ++slot) {
    const float diffuse[3] = {0, slot >= 3 ? 20 / 255.0f : 0, slot < 3 ? 200 / 255.0f : 0};
    ASSERT_EQ(Submit(LightRecord(slot, GR_LIGHT_DIRECTIONAL, diffuse, ambient, dir)), DDI_OK);
  }
  const View     camera = Perspective(60 * kPi / 180, 4.0f / 3, 1, 100);
  const uint32_t state = layer.AddState(camera), model = Identity();
  const float    center[3] = {0.5f, 0.3f, 5};
  std::vector<Triangle> tris;
  // Faces towards the camera see every light; the others the ambient only.
  const uint32_t lit = 0xFF148C00, dark = 0xFF140000;
  const uint32_t faces[6] = {lit, dark, dark, dark, dark, dark};
  const uint32_t source   = layer.AddSource(Box(center, 1, faces, true));
  Box(center, 1, faces, false, &tris);
  Batch batch;
  batch.Shader(AddShader({{NoCull()}}), 0x80000);
  batch.Draw(source, model, state, 0xFFFFFFFF, 0, 0, 0x3FF);
  Clear(0);
  ASSERT_EQ(Submit(batch), DDI_OK);
  Raster r(0);
  r.Draw(tris, camera, Raster::SOLID, true);
  EXPECT_FRAME(r, ReadFrame());
}

TEST_F(DxDrawFixture, MirroredViewClipsWherePlaneSays) {
  struct Case {
    uint32_t                           compat;  // 0x1: the plane is folded into the projection
    std::vector<std::array<float, 4>> planes;
  } cases[] = {
      {0x1, {{1, 0.5f, 0, -1}, {0, 0, -1, 0}}},  // folded: the first plane only, the rest logged
      {0x0, {{1, 0.5f, 0, -1}}},                 // the device's own clip planes
  };
  const View camera = Perspective(60 * kPi / 180, 4.0f / 3, 1, 100, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compat);
    context->adapter.compatFlags = (context->adapter.compatFlags & ~1u) | c.compat;
    const uint32_t        state = layer.AddState(camera), model = Identity();
    std::vector<Triangle> tris;
    const uint32_t        quad = layer.AddSource(Quad(-20, -20, 20, 20, 10, 0xFFE0C0A0, &tris));
    Batch                 batch;
    batch.Shader(AddShader({{NoCull()}}));
    batch.Draw(quad, model, state);
    Clear(0x000010);
    ASSERT_EQ(Submit(ClipPlanes(c.planes)), DDI_OK);
    ASSERT_EQ(Submit(batch), DDI_OK);
    std::vector<uint32_t> frame = ReadFrame();
    ASSERT_EQ(Submit(ClipPlanes({})), DDI_OK);
    Raster r(0x000010);
    r.Draw(tris, camera, Raster::SOLID, true, c.planes[0].data());
    EXPECT_FRAME(r, frame);
  }
}

// A shader record naming an id the graphics layer never made, or no id at
// all, draws nothing and gets no shader object; the batch goes on.
TEST_F(DxDrawFixture, UnknownShaderIdsAreRefused) {
  const uint32_t source = Zeros(GR_FVF_POSITION | GR_FVF_DIFFUSE), model = Identity(), state = Camera();
  for (uint32_t id : {5000u, 0x7FFFFFFFu, (uint32_t)DDI_INVALID_ID}) {
    SCOPED_TRACE(id);
    Batch batch;
    batch.Shader(id);
    batch.Draw(source, model, state);
    batch.Shader(AddShader({{}}));
    batch.Draw(source, model, state);
    Clear(0);
    DxProxy::ClearCounts();
    EXPECT_EQ(Submit(batch), DDI_OK);
    EXPECT_EQ(DxProxy::DrawCount(), 1u);
    EXPECT_EQ(IDxShaderFind(context, id), nullptr);
    EXPECT_EQ(IDxShaderValidate(context, id), DDI_NOT_POSSIBLE);
    EXPECT_LE(context->shaderArray.Count(), 1000u);
  }
}

// Clip planes beyond the device's 32-bit enable word are refused and the
// planes in force stay; 32 planes enable every bit.
TEST_F(DxDrawFixture, ClipPlaneCountsPastTheEnableWordAreRefused) {
  std::vector<std::array<float, 4>> planes(33, std::array<float, 4>{0, 0, 1, 0});
  context->adapter.compatFlags &= ~1u;  // the planes reach the device
  ASSERT_EQ(Submit(ClipPlanes({{1, 0, 0, 0}})), DDI_OK);
  EXPECT_EQ(Submit(ClipPlanes(planes)), DDI_FAILED);
  EXPECT_EQ(context->clipPlaneArray.Count(), 4u);
  EXPECT_EQ(context->clipPlanes, 1u);
  planes.pop_back();
  DxProxy::ClearCounts();
  Submit(ClipPlanes(planes));  // the device may refuse planes past its own limit
  EXPECT_EQ(context->clipPlanes, 32u);
  bool allEnabled = false;
  for (uint32_t i = 0; i < DxProxy::StateCallCount(); ++i)
    allEnabled |= DxProxy::StateCalls()[i].state == (uint32_t)D3DRS_CLIPPLANEENABLE &&
                  DxProxy::StateCalls()[i].value == 0xFFFFFFFFu;
  EXPECT_TRUE(allEnabled);
  ASSERT_EQ(Submit(ClipPlanes({})), DDI_OK);
  EXPECT_EQ(context->clipPlanes, 0u);
}

TEST_F(DxDrawFixture, DriverErrorEndsTheBatchAndSkipsTheSceneUntilPresent) {
  const uint32_t source = Zeros(GR_FVF_POSITION | GR_FVF_DIFFUSE), model = Identity(), state = Camera();
  Batch          batch;
  batch.Shader(AddShader({{}}));
  batch.Draw(source, model, state);
  batch.Draw(source, model, state);
  Clear(0);
  DxProxy::ClearCounts();
  DxProxy::Fail(DxProxy::DRAW_PRIMITIVE, D3DERR_DRIVERINTERNALERROR, 1);
  EXPECT_EQ(IDxDrawBatch(context, batch.Data(), batch.Bytes()), DDI_RESET_WANTED);
  EXPECT_EQ(DxProxy::DrawCount(), 1u);  // the batch ended after the failed draw
  // Later batches of the scene are skipped by the dispatcher, then drawn
  // again after the present.
  EXPECT_EQ(Submit(batch), DDI_OK);
  EXPECT_EQ(DxProxy::DrawCount(), 1u);
  ASSERT_EQ(IDxDevicePresent(context, 0), DDI_OK);
  Clear(0);
  EXPECT_EQ(Submit(batch), DDI_OK);
  EXPECT_EQ(DxProxy::DrawCount(), 3u);
  // Nothing draws on a lost device.
  context->devLost = 1;
  EXPECT_EQ(Submit(batch), DDI_OK);
  EXPECT_EQ(DxProxy::DrawCount(), 3u);
  context->devLost = 0;
}
