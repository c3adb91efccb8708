// The post-processing chain on the recording back end: the passes each set
// of flags draws, the targets (made once per size, revalidated after a
// reset, a failed set staying off, a back buffer too small for the quarter
// targets refused), the grid's counts, the passes' images (and that the
// Direct3D 9 back end takes them) and the fallback glow's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/gr/dx9/shbin/dxshbin.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grtest.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocprog.h"
#include "postprocprog_expect.inc"

namespace {

enum : uint32_t {
  SLOT_COMBINE = 0,
  SLOT_DISTORT = 1,
  SLOT_BLUR_H  = 2,
  SLOT_BLUR_V  = 3,
  SLOT_COPY    = 6,
  SLOT_BRIGHT  = 8,
  SLOT_MOTION  = 10,
};

struct PostProcChain : GrFixture {
  HGrModel model = nullptr;
  void SetUp() override {
    GrFixture::SetUp();
    PostProcShutdown();
    Create();
    Size(640, 480);
    const DdiCallbacks* cb = DdiRec::Callbacks(Id());
    cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_CAPS, 0x84000, 0);
    cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_VIDEO_MEMORY, 0x4000000, 0);
    GrDeviceValidate(device);
    HGrGeoset quad = GrBuildQuadGeoset(MathRect{0, 0, 1, 1}, 0, 1);
    HGrMaterial m  = GrMaterialCreateFromColor(0xFF808080);
    model          = GrModelCreateSimple(1, &quad, &m, nullptr, nullptr);
    GrModelCaptureTransforms(model);
    HandleRelease(quad);
    HandleRelease(m);
  }
  void TearDown() override {
    HandleRelease(model);
    PostProcShutdown();
    GrFixture::TearDown();
  }
  void Size(uint32_t w, uint32_t h) {
    const DdiCallbacks* cb = DdiRec::Callbacks(Id());
    cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_WIDTH, w, 0);
    cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_HEIGHT, h, 0);
    GrDeviceValidate(device);
  }
  // The base look, one update, one frame (with the model as an overlay when
  // asked); the records of the frame.
  void Frame(float bloom, float tint, float saturation, bool overlay = false, uint32_t screen = 0) {
    const uint8_t color[3] = {0, 128, 255};
    PostProcSetBloomBase(bloom, screen);
    PostProcSetTintBase(tint, color, saturation);
    PostProcUpdate(1 / 30.0f);
    DdiRec::Clear();
    PostProcRender(&model, 1, overlay ? &model : nullptr, overlay ? 1 : 0, 1, 0xFF000000);
  }
  static unsigned Count(uint32_t code) {
    std::vector<uint32_t> c = DdiRec::Codes();
    return (unsigned)std::count(c.begin(), c.end(), code);
  }
  static std::vector<uint32_t> Slots() {
    std::vector<uint32_t> out;
    for (uint32_t s = 0; s < POSTPROC_PASS_SLOTS; ++s)
      if (PostProcGetSlotModel(s))
        out.push_back(s);
    return out;
  }
};

TEST(PostProcImages, EveryImageCarriesItsTexturesAndPrograms) {
  EXPECT_EQ(10u, sizeof(kPostProcImageExpect) / sizeof(kPostProcImageExpect[0]));
  for (const PostProcImageExpect& e : kPostProcImageExpect) {
    EXPECT_EQ(e.textures, e.image->textures);
    ASSERT_GT(e.image->bytes, 16u);
    EXPECT_EQ(0, memcmp(e.image->data, "AMAT", 4));
    const std::string bytes((const char*)e.image->data, e.image->bytes);
    EXPECT_NE(std::string::npos, bytes.find("DX9S")) << e.constants;
    // Each named constant the programs read is in the image.
    std::string names = e.constants;
    for (size_t at = 0; at < names.size();) {
      size_t end = names.find(' ', at);
      if (end == std::string::npos)
        end = names.size();
      EXPECT_NE(std::string::npos, bytes.find(names.substr(at, end - at))) << names;
      at = end + 1;
    }
  }
}

// What the Direct3D 9 back end asks of an image before it draws it: a
// header of no texture transforms (the chain makes its materials with none;
// one asked for makes the material unrenderable), a program chunk that
// checks, a technique of a known name, and passes that set only render and
// sampler states the back end restores (it refuses the pass otherwise).
TEST(PostProcImages, EveryImageIsOneTheBackEndDraws) {
  const DxShbinDeviceLimits limits = {DxShaderVersion(1, 1), DxShaderVersion(1, 4), 96, 8};
  for (const PostProcImageExpect& e : kPostProcImageExpect) {
    GrMaterialHeader header;
    ASSERT_TRUE(IGrMaterialReadHeader(e.image->data, e.image->bytes, &header)) << e.constants;
    EXPECT_EQ(0u, header.texTransformRange) << e.constants;
    EXPECT_EQ(e.textures, header.textureCount) << e.constants;
    const std::string bytes((const char*)e.image->data, e.image->bytes);
    const size_t      at = bytes.find("DX9S");
    ASSERT_NE(std::string::npos, at);
    ASSERT_LE(at + 8, bytes.size());
    uint32_t size;
    memcpy(&size, e.image->data + at + 4, 4);
    ASSERT_LE(at + 8 + size, bytes.size());
    const uint8_t* chunk = e.image->data + at;
    ASSERT_EQ(DxShbinResult::kOk, DxShbinValidate(chunk, size + 8)) << e.constants;
    const DxShbinChunk c       = DxShbinOpen(chunk);
    bool               badName = true;
    const int32_t      t = DxShbinChooseTechnique(c, 1, limits.vsVersion, limits.psVersion, &badName);
    ASSERT_GE(t, 0) << e.constants;
    EXPECT_FALSE(badName) << e.constants;
    const DxShbinTechnique technique = DxShbinGetTechnique(c, (uint32_t)t);
    ASSERT_GT(technique.passCount, 0u);
    for (uint32_t p = 0; p < technique.passCount; ++p)
      EXPECT_EQ(DxShbinResult::kOk, DxShbinCheckPass(c, DxShbinGetPass(technique, p), limits))
          << e.constants << " pass " << p;
  }
}

TEST_F(PostProcChain, WithoutInitialisationTheFrameIsDrawnDirectly) {
  Frame(0.5f, 0, 1);
  EXPECT_FALSE(PostProcGetRenderTarget(3));
  EXPECT_EQ(0u, Count(DDI_CMD_RENDER_TARGET));
  EXPECT_TRUE(Slots().empty());
}

TEST_F(PostProcChain, PassesPerFlagSet) {
  ASSERT_TRUE(PostProcInit());
  const std::vector<uint32_t> bloomSlots = {SLOT_COMBINE, SLOT_BLUR_H, SLOT_BLUR_V, SLOT_BRIGHT};
  struct Case {
    const char*                name;
    float                      bloom, tint, saturation;
    bool                       overlay;
    uint32_t                   screen;
    std::vector<uint32_t>      slots;
    const PostProcImage*       combine;
    unsigned                   targets;  // render target records of the frame
  } cases[] = {
      {"nothing", 0, 0, 1, false, 0, {}, nullptr, 0},
      {"overlays alone copy", 0, 0, 1, true, 0, {SLOT_COPY}, nullptr, 2},
      {"bloom adds", 0.5f, 0, 1, false, 0, bloomSlots, &kPostProcImageBloomAdd, 7},
      {"bloom screen", 0.5f, 0, 1, false, 1, bloomSlots, &kPostProcImageBloomScreen, 7},
      {"tint 0, saturation 0.9", 0.5f, 0, 0.9f, false, 0, bloomSlots, &kPostProcImageBloomSaturate, 7},
      {"saturation alone", 0, 0, 0.9f, false, 0, bloomSlots, &kPostProcImageBloomSaturate, 7},
      {"tint", 0.5f, 0.5f, 1, true, 0, bloomSlots, &kPostProcImageBloomTint, 7},
  };
  for (const Case& c : cases) {
    PostProcShutdown();
    ASSERT_TRUE(PostProcInit());
    Frame(c.bloom, c.tint, c.saturation, c.overlay, c.screen);
    EXPECT_EQ(c.slots, Slots()) << c.name;
    EXPECT_EQ(c.combine, PostProcGetSlotImage(SLOT_COMBINE)) << c.name;
    EXPECT_EQ(c.targets, Count(DDI_CMD_RENDER_TARGET)) << c.name;
    // The scene went into target 3 (no multisampling, no motion blur): it
    // was not copied from the back buffer.
    EXPECT_EQ(0u, Count(DDI_CMD_COPY_TO_TEXTURE)) << c.name;
  }
}

TEST_F(PostProcChain, MotionBlurDrawsTheLastFrameOverTheBackBufferAndCopiesIt) {
  ASSERT_TRUE(PostProcInit());
  PostProcSetEffectMotionBlur(0.5f, 1.1f);
  PostProcEffectFadeIn(0);
  Frame(0, 0, 1);
  EXPECT_EQ((std::vector<uint32_t>{SLOT_MOTION}), Slots());
  EXPECT_EQ(1u, Count(DDI_CMD_COPY_TO_TEXTURE));
}

TEST_F(PostProcChain, DistortionDrawsTheGrid) {
  ASSERT_TRUE(PostProcInit());
  PostProcSetEffectDistortion(0.1f, 4, 1);
  PostProcEffectFadeIn(0);
  Frame(0.5f, 0, 1);
  EXPECT_EQ((std::vector<uint32_t>{SLOT_DISTORT, SLOT_BLUR_H, SLOT_BLUR_V, SLOT_BRIGHT}), Slots());
  EXPECT_EQ(&kPostProcImageDistort, PostProcGetSlotImage(SLOT_DISTORT));
}

TEST_F(PostProcChain, SlotModelsAreKeptWhileTheirInputsStay) {
  ASSERT_TRUE(PostProcInit());
  Frame(0.5f, 0, 1);
  HGrModel bright = PostProcGetSlotModel(SLOT_BRIGHT), combine = PostProcGetSlotModel(SLOT_COMBINE);
  Frame(0.5f, 0, 1);
  EXPECT_EQ(bright, PostProcGetSlotModel(SLOT_BRIGHT));
  EXPECT_EQ(combine, PostProcGetSlotModel(SLOT_COMBINE));
  // Another combine: the same slot's model with the other image.
  Frame(0.5f, 0, 0.5f);
  EXPECT_EQ(combine, PostProcGetSlotModel(SLOT_COMBINE));
  EXPECT_EQ(&kPostProcImageBloomSaturate, PostProcGetSlotImage(SLOT_COMBINE));
}

TEST_F(PostProcChain, AResizeRemakesTheTargetsAResetOnlyRevalidatesThem) {
  ASSERT_TRUE(PostProcInit());
  Frame(0.5f, 0, 1);
  const uint32_t resets = GrDeviceGetResetCount(nullptr);
  Frame(0.5f, 0, 1);
  EXPECT_EQ(resets, GrDeviceGetResetCount(nullptr));  // nothing changed
  // A device reset: the targets are set once each to validate them, and no
  // reset of ours follows.
  GrDeviceReset(nullptr);
  Frame(0.5f, 0, 1);
  EXPECT_EQ(resets + 1, GrDeviceGetResetCount(nullptr));
  EXPECT_FALSE(PostProcTargetsFailed());
  // A resize makes them anew and asks for a reset.
  Size(800, 600);
  HGrTexture before = PostProcGetRenderTarget(3);
  Frame(0.5f, 0, 1);
  EXPECT_EQ(resets + 2, GrDeviceGetResetCount(nullptr));
  EXPECT_EQ(before, PostProcGetRenderTarget(3));  // resized in place
  EXPECT_FALSE(PostProcTargetsFailed());
}

TEST_F(PostProcChain, AFailedSetStaysOffUntilInitialisedAgain) {
  ASSERT_TRUE(PostProcInit());
  ASSERT_TRUE(PostProcGetRenderTarget(3));
  // The targets cannot be set: validation after a resize fails.
  DdiRec::SetResult(DDI_CMD_RENDER_TARGET, DDI_FAILED);
  Size(800, 600);
  GrLogCapture log;
  Frame(0.5f, 0, 1);
  EXPECT_TRUE(PostProcTargetsFailed());
  EXPECT_FALSE(PostProcGetRenderTarget(3));
  EXPECT_EQ(1u, log.lines.size());
  DdiRec::SetResult(DDI_CMD_RENDER_TARGET, DDI_OK);
  Frame(0.5f, 0, 1);
  EXPECT_TRUE(PostProcTargetsFailed());
  EXPECT_TRUE(Slots().empty());
  // Drawn directly with the fallback glow.
  EXPECT_EQ(159u, PostProcGetGlowValue());
  PostProcShutdown();
  ASSERT_TRUE(PostProcInit());
  EXPECT_FALSE(PostProcTargetsFailed());
}

// A back buffer under 4 pixels a side would make 0 x 0 quarter targets: the
// set fails (logged) and frames are drawn directly.
TEST_F(PostProcChain, ABackBufferTooSmallForTheQuarterTargetsFailsTheSet) {
  for (uint32_t side : {1u, 3u}) {
    PostProcShutdown();
    Size(side, 480);
    GrLogCapture log;
    PostProcInit();
    EXPECT_TRUE(PostProcTargetsFailed()) << side;
    EXPECT_FALSE(PostProcGetRenderTarget(1)) << side;
    EXPECT_EQ(1u, log.lines.size()) << side;
    Frame(0.5f, 0, 1);
    EXPECT_TRUE(Slots().empty());
  }
  PostProcShutdown();
  Size(4, 4);
  PostProcInit();
  EXPECT_FALSE(PostProcTargetsFailed());
  EXPECT_TRUE(PostProcGetRenderTarget(1));
}

// g = min(floor(bloom x k x 255 + 128), 255), k 0.25 or 0.125 in screen
// mode; worked by hand: 0.5 x 0.25 x 255 + 128 = 159.875, 0.5 x 0.125 x
// 255 + 128 = 143.9375, 2 x 0.25 x 255 + 128 = 255.5.
TEST_F(PostProcChain, TheFallbackGlowBrightensFramesDrawnDirectly) {
  struct Case {
    float    bloom;
    uint32_t screen, glow;
  } cases[] = {{0.5f, 0, 159}, {0.5f, 1, 143}, {2.0f, 0, 255}, {0, 0, 0}};
  for (const Case& c : cases) {
    Frame(c.bloom, 0, 1, false, c.screen);
    EXPECT_EQ(c.glow, PostProcGetGlowValue()) << c.bloom << " " << c.screen;
  }
}

}  // namespace
