// Effects drawn on Direct3D 9 under Wine: the vertices an effect writes
// through its own output call are submitted as a dynamic source and the
// frame read back is compared with the software rasteriser fed the same
// vertices under the same camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gr/dx9/testing/dxdrawkit.h"
#include "engine/gr/dx9/testing/dxraster.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/greffecttest.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grdynaset.h"
#include "engine/gr/grlightning.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrand.h"
#include "engine/gr/grstreak.h"

using namespace DxDrawKit;

namespace {

constexpr float kPi = 3.14159265f;

// An effect's indexed triangles for the rasteriser: each takes its
// vertices' one colour.
void AddTriangles(const EffectOutput& o, std::vector<Triangle>* tris) {
  for (size_t k = 0; k + 2 < o.i.size(); k += 3) {
    Triangle t;
    for (int j = 0; j < 3; ++j) {
      const GrEffectVertex& v = o.v[o.i[k + j]];
      t.p[j][0] = v.x, t.p[j][1] = v.y, t.p[j][2] = v.z;
      EXPECT_EQ(v.color, o.v[o.i[k]].color) << "triangle " << k / 3 << " is not of one colour";
    }
    t.color = o.v[o.i[k]].color;
    tris->push_back(t);
  }
}

// Interior pixels of the frame off the background.
size_t Covered(const Raster& r, const std::vector<uint32_t>& frame, uint32_t background) {
  size_t n = 0;
  for (size_t at = 0; at < frame.size(); ++at)
    n += !r.edge[at] && (frame[at] & 0xFFFFFF) != background;
  return n;
}

// A scripted random source: a fixed linear congruential sequence.
int ScriptRand(void* param) {
  uint32_t& state = *static_cast<uint32_t*>(param);
  state           = state * 1103515245u + 12345u;
  return (int)(state >> 16 & 0x7FFF);
}

// A camera turned about y by `yaw` and moved by (tx, ty, tz) after the turn:
// its view as the graphics layer's matrix and as the rasteriser's.
void TurnedCamera(float yaw, float tx, float ty, float tz, GrMatrix* layerView, View* raster) {
  const float c = cosf(yaw), s = sinf(yaw);
  const float r0[4] = {c, 0, -s, tx}, r1[4] = {0, 1, 0, ty}, r2[4] = {s, 0, c, tz};
  GrMatrixSetRows(layerView, r0, r1, r2);
  *raster = Perspective(60 * kPi / 180, 4.0f / 3, 1, 100);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      raster->view[(col == 3 ? 3 : col) * 4 + row] = col == 3 ? 0 : layerView->m[row][col];
  for (int row = 0; row < 3; ++row)
    raster->view[12 + row] = layerView->m[row][3];
}

struct DxEffects : DxWindowFixture {
  Layer                       layer;
  std::unique_ptr<TestShader> shader;

  void SetUp() override {
    DxWindowFixture::SetUp();
    layer.Install();
    shader.reset(new TestShader(context, 100, {{NoCull()}}));
  }
  void TearDown() override {
    shader.reset();
    layer.Remove();
    DxWindowFixture::TearDown();
  }
  // The effect's output as a dynamic source, and its triangles.
  uint32_t AddOutput(const EffectOutput& o, std::vector<Triangle>* tris) {
    Source s;
    s.fvf = GrEffectVertex::Fvf;
    s.vertices.resize(sizeof(GrEffectVertex) * o.v.size());
    memcpy(s.vertices.data(), o.v.data(), s.vertices.size());
    s.indices = o.i;
    s.count   = (uint32_t)o.v.size();
    AddTriangles(o, tris);
    return layer.AddSource(std::move(s));
  }
  // Draws the output on the device over the raster's background, reads the
  // frame back and compares it with the raster of the same triangles.
  void DrawAndCompare(const EffectOutput& out, const View& camera, Raster* r, std::vector<uint32_t>* frame) {
    std::vector<Triangle> tris;
    Batch                 batch;
    batch.Shader(100);
    batch.Draw(AddOutput(out, &tris), layer.AddModel(Translation(0, 0, 0)), layer.AddState(camera));
    ASSERT_EQ(IDxDeviceClear(context, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, r->image[0]), DDI_OK);
    ASSERT_EQ(DdiSubmit(context->deviceIndex, batch.Bytes(), batch.Data()), DDI_OK);
    r->Draw(tris, camera, Raster::SOLID, true);
    *frame = ReadFrame();
    EXPECT_FRAME(*r, *frame);
  }
};

// Two emitters without fading, each dragged along its own curve.
void MakeStreak(HGrStreak h) {
  ASSERT_EQ(GrStreakAddEmitter(h, 10, 0.25f, 1, GR_STREAK_NO_FADE), 0);
  ASSERT_EQ(GrStreakAddEmitter(h, 10, 0.2f, 1, GR_STREAK_NO_FADE), 1);
  ASSERT_TRUE(GrStreakSetEmitterColor(h, 0, 0xFFE04020));
  ASSERT_TRUE(GrStreakSetEmitterColor(h, 1, 0xFF20A0F0));
  const GrPoint3 still = {0, 0, 0};
  for (int k = 0; k <= 8; ++k) {
    float          t  = 0.25f * (float)k;
    const GrPoint3 a0 = {-3.5f + 0.8f * t, -1.5f + 0.6f * t * t, 7 + 0.5f * t};
    const GrPoint3 b0 = {a0.x + 0.1f * t, a0.y + 0.7f, a0.z};
    ASSERT_TRUE(GrStreakUpdateEmitter(h, 0, 0.25f, a0, still, b0, still));
    const GrPoint3 a1 = {0.5f + 0.9f * t, 1.2f - 0.8f * t, 9 - t};
    const GrPoint3 b1 = {a1.x + 0.3f, a1.y - 0.9f + 0.2f * t, a1.z + 0.3f};
    ASSERT_TRUE(GrStreakUpdateEmitter(h, 1, 0.25f, a1, still, b1, still));
  }
}

}  // namespace

// Two emitters without fading, each dragged along its own curve: every
// ribbon segment lands where the rasteriser puts it, in its emitter's colour.
TEST_F(DxEffects, StreakRibbonsMatchTheRasteriser) {
  HGrStreak h = GrStreakCreate(0);
  ASSERT_TRUE(h);
  auto* streak = static_cast<CIGrStreak*>(IGrDynamicGet(h));
  MakeStreak(h);
  if (HasFatalFailure())
    return;
  EffectOutput out = EffectDraw(streak);
  ASSERT_GE(out.i.size(), 2 * 6u * 6);  // several segments in each ribbon

  const View            camera = Perspective(60 * kPi / 180, 4.0f / 3, 1, 100);
  Raster                r(0x102030);
  std::vector<uint32_t> frame;
  DrawAndCompare(out, camera, &r, &frame);
  if (HasFatalFailure())
    return;
  // Not an empty scene: both colours cover interior pixels.
  size_t red = 0, blue = 0;
  for (size_t at = 0; at < frame.size(); ++at)
    if (!r.edge[at]) {
      red += (frame[at] & 0xFFFFFF) == 0xE04020;
      blue += (frame[at] & 0xFFFFFF) == 0x20A0F0;
    }
  EXPECT_GT(red, 500u);
  EXPECT_GT(blue, 500u);
  HandleRelease(h);
}

// A cloud of camera-facing quads born on a ring with scripted random
// velocities, its colour ramp giving each particle one colour by its age,
// seen by a turned camera: the quads the cloud wrote for that view land
// where the rasteriser puts them.
TEST_F(DxEffects, CloudQuadsFaceATurnedCameraAndMatchTheRasteriser) {
  uint32_t seed = 46;
  GrRandSetSource(&ScriptRand, &seed);
  const float zero[3] = {0, 0, 0}, velocity[3] = {0.6f, 0.4f, 0.2f};
  HGrCloud    h = GrCloudCreate(0, 0.5f, zero, zero, 0, {3, 3}, 0, nullptr, GR_CLOUD_QUAD_GEOMETRY);
  ASSERT_TRUE(h);
  ASSERT_EQ(GrCloudAddEmitter(h, GR_CLOUD_SHAPE_RING, 0.15f, {0.5f, 1.0f}, velocity, {0, 0}, {0.5f, 1},
                              {0.2f, 0.6f}, {1, 1}),
            0u);
  const float    keys[3]   = {0, 1, 2};
  const uint32_t colors[3] = {0xFFF0D040, 0xFF40C060, 0xFF6040E0};
  GrCloudSetColorRamp(h, 3, keys, colors);
  GrMatrix place;
  const float r0[4] = {1, 0, 0, -1}, r1[4] = {0, 1, 0, -0.5f}, r2[4] = {0, 0, 1, 7};
  GrMatrixSetRows(&place, r0, r1, r2);
  GrTransformLoadMatrix(GR_TRANSFORM_WORLD, place);
  GrCloudSetEmitterTransform(h, 0);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  const uint32_t on = 1;
  for (int k = 0; k < 10; ++k)
    GrCloudUpdate(h, 0.25f, 0, 1, &on);
  CIGrCloud* cloud = IGrCloudGet(h);
  ASSERT_GE(cloud->m_particleArray.Count(), 10u);

  GrMatrix layerView;
  View     camera;
  TurnedCamera(0.3f, 0.5f, 0.2f, 1.0f, &layerView, &camera);
  EffectOutput out;
  out.v.resize(cloud->GetVertexCount());
  out.i.resize(cloud->GetIndexCount());
  uint32_t transformed = 0;
  ASSERT_TRUE(cloud->OutputVertices((uint32_t)out.v.size(), out.v.data(), GrEffectVertex::Fvf,
                                    (uint32_t)out.i.size(), out.i.data(), nullptr, &layerView, &transformed, 0));
  GrRandSetSource(nullptr, nullptr);

  // Under the rasteriser's view every quad lies at one depth: the two views
  // are the same turn.
  for (size_t q = 0; q < out.v.size() / 4; ++q) {
    float z[4];
    for (int k = 0; k < 4; ++k) {
      const GrEffectVertex& v = out.v[4 * q + k];
      z[k] = v.x * camera.view[2] + v.y * camera.view[6] + v.z * camera.view[10] + camera.view[14];
    }
    ASSERT_NEAR(z[0], z[2], 1e-3f) << q;
    ASSERT_NEAR(z[1], z[3], 1e-3f) << q;
    ASSERT_NEAR(z[0], z[1], 1e-3f) << q;
  }
  Raster                r(0x000000);
  std::vector<uint32_t> frame;
  DrawAndCompare(out, camera, &r, &frame);
  if (HasFatalFailure())
    return;
  // Particles of several ages, and a frame that is not empty.
  std::vector<uint32_t> seen;
  for (const GrEffectVertex& v : out.v)
    if (std::find(seen.begin(), seen.end(), v.color) == seen.end())
      seen.push_back(v.color);
  EXPECT_GE(seen.size(), 3u);
  EXPECT_GT(Covered(r, frame, 0x000000), 2000u);
  HandleRelease(h);
}

// Bolts from a ball to a ring with scripted jitter, each of one colour by
// its age, their ribbons turned to a turned camera's eye: the frame matches
// the rasteriser fed the bolts' own vertices.
TEST_F(DxEffects, LightningBoltsMatchTheRasteriser) {
  uint32_t seed = 7;
  GrRandSetSource(&ScriptRand, &seed);
  const float  life[2] = {2, 2}, ball[2] = {0.3f, 0.3f}, ring[2] = {0.6f, 0.6f};
  const float  from[3] = {-3, -1.5f, 8}, to[3] = {2, 1.5f, 9};
  HGrLightning h = GrLightningCreate(0, life, 0, 8, 0, 1, 0.35f, 0.6f, 0);
  ASSERT_TRUE(h);
  const float    times[2]  = {0, 1};
  const uint32_t colors[2] = {0xFFFFF0C0, 0xFF4060FF};
  ASSERT_TRUE(GrLightningSetColorRamp(h, 2, times, colors));
  ASSERT_EQ(GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_RING, ring, to), 0);
  ASSERT_EQ(GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 0.5f, ball, from, 1), 0);
  for (float dt : {0.5f, 0.5f, 0.5f})
    ASSERT_TRUE(GrLightningUpdate(h, dt, ~0u, ~0u));
  auto* bolts = static_cast<CIGrLightning*>(IGrDynamicGet(h));
  ASSERT_GE(bolts->m_bolts.Count(), 2u);

  GrMatrix layerView;
  View     camera;
  TurnedCamera(-0.2f, -0.3f, 0.1f, 0.5f, &layerView, &camera);
  EffectOutput out = EffectDraw(bolts, &layerView);
  GrRandSetSource(nullptr, nullptr);

  Raster                r(0x080808);
  std::vector<uint32_t> frame;
  DrawAndCompare(out, camera, &r, &frame);
  if (HasFatalFailure())
    return;
  EXPECT_GT(Covered(r, frame, 0x080808), 500u);
  HandleRelease(h);
}

// The streak as a model through the graphics layer's render pass: a
// material of one stage taking the vertex colour, the camera's transforms,
// and the back end asking the streak for its vertices itself. The vertices
// and the transform state of that call feed the rasteriser.
struct DxEffectModel : DxWindowFixture {
  struct Call {
    std::vector<uint8_t>  vertices;
    std::vector<uint16_t> indices;
    uint32_t              fvf = 0, state = 0, transformed = 0;
  };
  static std::vector<Call>& Calls() {
    static std::vector<Call> s_calls;
    return s_calls;
  }
  static inline decltype(DdiCallbacks::dynamicOutputVertices) s_output = nullptr;
  DdiCallbacks saved{};

  void SetUp() override {
    DxWindowFixture::SetUp();
    saved    = g_dxCallbacks;
    s_output = g_dxCallbacks.dynamicOutputVertices;
    Calls().clear();
    g_dxCallbacks.dynamicOutputVertices = [](uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                                             uint16_t* indices, uint32_t id, uint32_t state,
                                             const GrMatrix* transforms, uint32_t* transformed,
                                             uint32_t passThrough) -> int {
      int ok = s_output(vertexCount, vertices, fvf, indexCount, indices, id, state, transforms, transformed,
                        passThrough);
      Call c;
      c.vertices.assign((const uint8_t*)vertices,
                        (const uint8_t*)vertices + (size_t)vertexCount * GrFvfGetVertexSize(fvf));
      if (indices)
        c.indices.assign(indices, indices + indexCount);
      c.fvf = fvf, c.state = state, c.transformed = *transformed;
      Calls().push_back(std::move(c));
      return ok;
    };
    IGrTransformResetForTest();
  }
  void TearDown() override {
    g_dxCallbacks = saved;
    IGrTransformResetForTest();
    DxWindowFixture::TearDown();
  }
};

TEST_F(DxEffectModel, StreakModelMatchesTheRasteriser) {
  HGrStreak h = GrStreakCreate(0);
  ASSERT_TRUE(h);
  MakeStreak(h);
  GrStreakUpdateBounds(h);
  const unsigned   mode = 0, one = 1, colorOp = 0, alphaOp = 0;
  const uint32_t   args = 0x30, texFlags = 0;
  const int32_t    texArray = 0, transform = -1;
  const HGrTexture texture  = nullptr;
  HGrMaterial material = GrMaterialCreatePasses(1, &mode, &one, 1, &texture, &args, &colorOp, &alphaOp, &texFlags,
                                                &texArray, &transform, 0x80, 2);  // two-sided
  ASSERT_TRUE(material);
  ASSERT_TRUE(GrDeviceValidateMaterial(device, material));
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0.4f, 0.3f, -1}, GrPoint3{0, 0, 8}, GrPoint3{0, 1, 0});
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 100, 4.0f / 3, GR_PERSPECTIVE_VERTICAL);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  HGrModel model = GrModelCreateSimple(1, &h, &material, nullptr, nullptr);
  ASSERT_TRUE(model);
  GrModelSetTransform(model, 0);
  GrModelCaptureTransforms(model);

  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF102030);
  GrDeviceRenderModels(device, 1, &model, 0);
  ASSERT_TRUE(GrDeviceFlush(device));
  std::vector<uint32_t> frame = ReadFrame();
  GrDeviceEndFrame(device);

  ASSERT_EQ(Calls().size(), 1u);
  const Call& c = Calls()[0];
  ASSERT_EQ(c.fvf, (uint32_t)GrEffectVertex::Fvf);
  EXPECT_EQ(c.transformed, 0u);
  EffectOutput out;
  out.v.resize(c.vertices.size() / sizeof(GrEffectVertex));
  memcpy(out.v.data(), c.vertices.data(), c.vertices.size());
  out.i = c.indices;
  ASSERT_GE(out.i.size(), 2 * 6u * 6);
  View camera{};
  DdiSlot<void (*)(uint32_t, float*, float*, float*)>(g_dxCallbacks, DX_SLOT_STATE_MATRICES)(
      c.state, camera.view, camera.projection, camera.eye);
  std::vector<Triangle> tris;
  AddTriangles(out, &tris);
  Raster r(0x102030);
  r.Draw(tris, camera, Raster::SOLID, true);
  EXPECT_FRAME(r, frame);
  EXPECT_GT(Covered(r, frame, 0x102030), 1000u);
  HandleRelease(model);
  HandleClose(material);
  HandleRelease(h);
}
