// Impostors on a real Direct3D 9 device: the tree of
// engine/model/testdata/gen_mdlimpostor.py beyond its impostor distance
// draws as its picture (rendered into a sheet cell on first need) and covers
// the pixels of the tree drawn in full from the camera the picture was
// taken from, with its colours (mean channel difference under 24) the right
// way round; after a device reset (through the fault proxy) every picture
// is rendered again and the quad still shows the tree.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/gr/ddi.h"
#include "engine/gr/dx9/testing/dxproxy.h"
#include "engine/gr/gr.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/model.h"

namespace {

constexpr uint32_t W = 256, H = 256, BACKGROUND = 0xFF203040;
const std::filesystem::path kDir = "impostor_models";

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Covered(uint32_t p) { return (p & 0xFFFFFF) != (BACKGROUND & 0xFFFFFF); }

size_t CoveredCount(const std::vector<uint32_t>& image) {
  size_t n = 0;
  for (uint32_t p : image)
    n += Covered(p);
  return n;
}

// How far the picture is from the tree drawn in full: the share of covered
// pixels both cover, and the mean channel difference where both do.
struct Match {
  size_t inPicture = 0, inDrawn = 0, both = 0, either = 0;
  double meanDiff = 0;
};

// The image turned about its middle column (the tree stands there).
std::vector<uint32_t> Mirrored(const std::vector<uint32_t>& image) {
  std::vector<uint32_t> out(image.size());
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x)
      out[y * W + x] = image[y * W + (W - 1 - x)];
  return out;
}

Match Compare(const std::vector<uint32_t>& picture, const std::vector<uint32_t>& drawn) {
  Match  m;
  double diff = 0;
  for (size_t i = 0; i < picture.size(); ++i) {
    const bool p = Covered(picture[i]), d = Covered(drawn[i]);
    m.inPicture += p;
    m.inDrawn += d;
    m.both += p && d;
    m.either += p || d;
    if (p && d)
      for (int s = 0; s < 24; s += 8)
        diff += std::abs((int)(picture[i] >> s & 0xFF) - (int)(drawn[i] >> s & 0xFF));
  }
  if (m.both)
    m.meanDiff = diff / (3.0 * (double)m.both);
  return m;
}

class ImpostorView : public testing::Test {
 protected:
  void SetUp() override {
    DxProxy::Install();
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_TRUE(device) << "no Direct3D 9 device";
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDeviceValidate(device));
    previous = PropContextGet();
    context  = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    TimeContextStart(130000000000000000ull, 1000);
    std::filesystem::create_directories(kDir);
    const std::vector<char> tree = ReadAll(std::string(OV_MODEL_IMPOSTOR_DIR) + "/tree.mdl");
    ASSERT_FALSE(tree.empty());
    std::ofstream((kDir / "tree.mdl").string(), std::ios::binary).write(tree.data(), (std::streamsize)tree.size());
    // Its texture: the generator's walker texture.
    const std::vector<char> tex = ReadAll(std::string(OV_WORLDGEN_DIR) + "/models/walker.dds");
    ASSERT_FALSE(tex.empty());
    std::ofstream((kDir / "tree.dds").string(), std::ios::binary).write(tex.data(), (std::streamsize)tex.size());
    ModelPushSyncTextures(true);
    synced = true;
  }
  void TearDown() override {
    if (synced)
      ModelPushSyncTextures(false);
    ModelImpostorShutdown();
    ModelShutdown();
    if (context) {
      PropContextSet(previous);
      PropContextDestroy(context);
    }
    if (device)
      HandleClose(device);
    DxProxy::Remove();
    std::error_code ignored;  // a texture file may still be open
    std::filesystem::remove_all(kDir, ignored);
  }
  // The model updated and drawn from the camera, read back.
  std::vector<uint32_t> Draw(HModel m, const GrPoint3& eye, const GrPoint3& target) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.25f, 10000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, GrPoint3{0, 0, -1});
    CArray<HGrModel> models;
    ModelAnimate(m, 0, &models, 0);
    GrModelArrayCaptureTransforms(models.Count(), models.Ptr());
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, BACKGROUND);
    GrDevicePushHaze(device);
    GrDeviceSetHaze(device, 0, 0, 0);
    GrDeviceRenderModels(device, models.Count(), models.Ptr(), 0);
    GrDevicePopHaze(device);
    std::vector<uint32_t> image(W * H, 0);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{W, H}, image.data());
    GrDeviceEndFrame(device);
    queued = models.Count();
    return image;
  }
  HGrDevice    device   = nullptr;
  PropContext* previous = nullptr;
  PropContext* context  = nullptr;
  unsigned     queued   = 0;
  bool         synced   = false;
};

TEST_F(ImpostorView, TheTreeBeyondItsDistanceDrawsAsItsPictureAlsoAfterAReset) {
  ModelImpostorInitialize();
  ASSERT_TRUE(ModelImpostorsEnabled()) << "the device renders into no texture with alpha";
  const std::wstring name = (kDir / "tree.mdl").wstring();
  HModel full    = ModelCreate(name.c_str(), GrPoint3{0, 0, 0}, MODEL_CREATE_NO_IMPOSTOR | MODEL_CREATE_DETAIL_20, nullptr);
  HModel distant = ModelCreate(name.c_str(), GrPoint3{0, 0, 0}, MODEL_CREATE_DETAIL_20, nullptr);
  ASSERT_TRUE(ModelIsValid(full));
  ASSERT_TRUE(ModelIsValid(distant));
  ModelSetImpostorDistance(distant, 500);  // the camera below stands beyond it
  // The camera of angle 0: the impostor distance (2,000) at -22.5 degrees,
  // scaled by cos 15, 129.4 above the model's middle (76 above its feet).
  const float    D = 2000 * 0.9659258f, a = -22.5f * 3.14159265f / 180;
  const GrPoint3 eye{D * std::cos(a), D * std::sin(a), -205.4f}, target{0, 0, -76};
  ModelSetView(eye, GrPoint3{target.x - eye.x, target.y - eye.y, target.z - eye.z});

  // The textures load in the background: the tree in full draws once they
  // are in (as frames go by in the game); then the distant one renders its
  // picture with them.
  std::vector<uint32_t> drawn;
  for (int i = 0; i < 500 && CoveredCount(drawn) < (size_t)W * H / 100; ++i) {
    if (i)
      Sleep(10);
    drawn = Draw(full, eye, target);
  }
  ASSERT_GT(CoveredCount(drawn), (size_t)W * H / 100) << "the tree drawn in full is not seen";
  const uint32_t renders = MdlImpostorRenders();
  std::vector<uint32_t> picture = Draw(distant, eye, target);
  EXPECT_EQ(1u, queued);  // the quad alone
  EXPECT_EQ(renders + 1, MdlImpostorRenders());
  Match m = Compare(picture, drawn);
  EXPECT_GT(m.inPicture, (size_t)W * H / 100) << "the impostor is not seen";
  EXPECT_GT((double)m.both / (double)m.either, 0.8) << m.inPicture << " " << m.inDrawn;
  // The tree's colours, the right way round: its two visible sides differ
  // (a gradient, stripes), so a mirrored picture matches worse.
  EXPECT_LT(m.meanDiff, 24.0);
  const Match mirrored = Compare(Mirrored(picture), drawn);
  EXPECT_LT(m.meanDiff, mirrored.meanDiff) << "the picture is mirrored";
  printf("impostor picture: mean channel difference %.1f (mirrored %.1f)\n", m.meanDiff, mirrored.meanDiff);

  // A lost device: the next frame resets it; the next clock step renders
  // every picture again, and the quad shows the tree as before.
  const uint32_t resets = GrDeviceGetResetCount(device);
  DxProxy::Fail(DxProxy::PRESENT, D3DERR_DEVICELOST, 1);
  Draw(distant, eye, target);
  Draw(distant, eye, target);
  ASSERT_EQ(resets + 1, GrDeviceGetResetCount(device));
  const uint32_t before = MdlImpostorRenders();
  ModelAdvanceTime(0);
  EXPECT_EQ(before + MdlImpostorPictures(), MdlImpostorRenders());
  EXPECT_EQ(1u, MdlImpostorPictures());
  std::vector<uint32_t> again = Draw(distant, eye, target);
  m = Compare(again, drawn);
  EXPECT_GT((double)m.both / (double)m.either, 0.8) << m.inPicture << " " << m.inDrawn;
  EXPECT_LT(m.meanDiff, 24.0);
  HandleClose(distant);
  HandleClose(full);
}

}  // namespace
