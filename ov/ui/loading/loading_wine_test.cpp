// The loading screen's picture on a real Direct3D 9 device: the preview
// reads the frame back, scales it to powers of two and becomes a texture
// that the picture's material draws, and the device accepts that material.
#include <cstdlib>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/map/map.h"
#include "ov/ui/loading/ldpicture.h"

// The world map core is absent: here a map is open and its render draws
// nothing, so the preview reads back the frame as the test left it.
namespace {
unsigned s_renders;
}
bool MapIsCreated() { return true; }
void MapGetMissionStart(GrPoint3* position, GrPoint3* facing) {
  *position = {0, 0, 100};
  *facing   = {100, 0, 100};
}
void MapRenderToTarget(const GrPoint3&, const GrPoint3&, const GrPoint3&, HGrTexture target) {
  if (!target)
    ++s_renders;
}
// The agent views stay out of it: the picture only switches them off and on.
void AvActivate() {}
void AvDeactivate() {}

namespace {

constexpr uint32_t kScene = 0xFF3366CC, kBlack = 0xFF000000;

struct LoadingPictureTest : DxWindowFixture {
  PropContext* prop = nullptr;
  void SetUp() override {
    prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(prop);
    DxWindowFixture::SetUp();
    s_renders = 0;
  }
  void TearDown() override {
    DxWindowFixture::TearDown();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  // Draws the material over the whole frame on black; the frame read back.
  std::vector<uint32_t> Draw(HGrMaterial material) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{0, 0, 640, 480}, 2);
    GrTransformTranslate(GR_TRANSFORM_VIEW, GrPoint3{0, 0, 1});
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, kBlack);
    HGrModel quad = GrBuildQuad(MathRect{0, 0, 640, 480}, 0, 1, material);
    EXPECT_TRUE(quad);
    if (!quad)
      return {};
    GrModelSetTransform(quad, 0);
    GrModelCaptureTransforms(quad);
    GrDeviceRenderModels(device, 1, &quad, 0);
    GrDeviceFlush(device);
    std::vector<uint32_t> frame = ReadFrame();
    GrDeviceEndFrame(device);
    HandleClose(quad);
    return frame;
  }
};

TEST_F(LoadingPictureTest, ThePreviewOfTheFrameIsDrawnByThePicturesMaterial) {
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, kScene);
  uint32_t   width = 0, height = 0;
  HGrTexture preview = LdRenderPreview(&width, &height);
  GrDeviceEndFrame(device);
  ASSERT_TRUE(preview);
  EXPECT_EQ(1u, s_renders);
  EXPECT_EQ(640u, width);
  EXPECT_EQ(480u, height);
  HGrMaterial material = LdPictureMaterial(preview);
  HandleRelease(preview);
  ASSERT_TRUE(material);
  EXPECT_TRUE(GrDeviceValidateMaterial(device, material));
  std::vector<uint32_t> frame = Draw(material);
  HandleRelease(material);
  ASSERT_EQ(640u * 480u, frame.size());
  // A frame of one colour scales to that colour everywhere.
  uint32_t wrong = 0;
  for (uint32_t y = 8; y < 472; y += 16)
    for (uint32_t x = 8; x < 632; x += 16)
      if (!DxNearRgb(frame[y * 640 + x], kScene) && wrong++ < 8)
        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << frame[y * 640 + x];
  EXPECT_EQ(0u, wrong);
}

}  // namespace
