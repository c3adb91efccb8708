// Effects drawn on Direct3D 9 under Wine: the vertices an effect writes
// through its own output call are submitted as a dynamic source and the
// frame read back is compared with the software rasteriser fed the same
// vertices under the same camera.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/gr/dx9/testing/dxdrawkit.h"
#include "engine/gr/dx9/testing/dxraster.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/greffecttest.h"
#include "engine/gr/grdynaset.h"
#include "engine/gr/grstreak.h"

using namespace DxDrawKit;

namespace {

constexpr float kPi = 3.14159265f;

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
  // The effect's output as a dynamic source, and its triangles for the
  // rasteriser: each triangle takes its vertices' one colour.
  uint32_t AddOutput(const EffectOutput& o, std::vector<Triangle>* tris) {
    Source s;
    s.fvf = GrEffectVertex::Fvf;
    s.vertices.resize(sizeof(GrEffectVertex) * o.v.size());
    memcpy(s.vertices.data(), o.v.data(), s.vertices.size());
    s.indices = o.i;
    s.count   = (uint32_t)o.v.size();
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
    return layer.AddSource(std::move(s));
  }
};

}  // namespace

// Two emitters without fading, each dragged along its own curve: every
// ribbon segment lands where the rasteriser puts it, in its emitter's colour.
TEST_F(DxEffects, StreakRibbonsMatchTheRasteriser) {
  HGrStreak h = GrStreakCreate(0);
  ASSERT_TRUE(h);
  auto* streak = static_cast<CIGrStreak*>(IGrDynamicGet(h));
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
  EffectOutput out = EffectDraw(streak);
  ASSERT_GE(out.i.size(), 2 * 6u * 6);  // several segments in each ribbon

  const View            camera = Perspective(60 * kPi / 180, 4.0f / 3, 1, 100);
  std::vector<Triangle> tris;
  Batch                 batch;
  batch.Shader(100);
  batch.Draw(AddOutput(out, &tris), layer.AddModel(Translation(0, 0, 0)), layer.AddState(camera));
  ASSERT_EQ(IDxDeviceClear(context, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0x102030), DDI_OK);
  ASSERT_EQ(DdiSubmit(context->deviceIndex, batch.Bytes(), batch.Data()), DDI_OK);
  Raster r(0x102030);
  r.Draw(tris, camera, Raster::SOLID, true);
  std::vector<uint32_t> frame = ReadFrame();
  EXPECT_FRAME(r, frame);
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
