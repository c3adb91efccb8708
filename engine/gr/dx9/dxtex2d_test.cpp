// The graphics layer's own 2-D textures through the Direct3D 9 back end: a
// blit into a texture the device holds reaches it as a dirty rectangle, and
// a render target of the graphics layer is drawn into and read back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"
#include "engine/gr/grtexture.h"

namespace {

// Builds a 640 by 480 windowed device for each test and reaches beneath the graphics layer to the
// Direct3D texture that stands for an id. A test first gets its texture onto the device, through
// Use or a render target command, then changes it through the public calls and reads the texels
// back. SetUp has to validate the device before it asks for the context, since the tests work on
// context->device. The textures belong to the tests, which close them before TearDown closes the
// device.
struct DxTex2d : testing::Test {
  HGrDevice   device  = nullptr;
  CDxContext* context = nullptr;
  uint32_t    index   = 0;

  void SetUp() override {
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_TRUE(device) << "no Direct3D 9 device";
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDeviceValidate(device));
    index   = GrDeviceGetDefaultId();
    context = IDxContextGet(index);
    ASSERT_TRUE(context && context->device);
  }
  void TearDown() override {
    if (device)
      HandleClose(device);
  }
  static uint32_t Id(HGrTexture t) { return IGrTextureGetId(IGrTextureGet(t)); }
  // Marks the texture as used this frame, so that the device builds it.
  void Use(uint32_t id) {
    // The record is size, command and mask count, then one 32-bit mask per 32 ids. Id 37 needs 37
    // / 32 + 1 = 2 masks, so the record grows to 5 words with bit 5 set in the last one.
    std::vector<uint32_t> rec = {0, DDI_CMD_PRELOAD_TEXTURES, id / 32 + 1};
    rec.resize(3 + id / 32 + 1, 0);
    rec.back() = 1u << (id % 32);
    // The size is in bytes and can be filled in only now that the masks are in place: 5 words give
    // 20.
    rec[0]     = (uint32_t)(rec.size() * 4);
    ASSERT_EQ(DDI_OK, DdiSubmit(index, rec[0], rec.data()));
  }
  std::vector<uint32_t> Level0(uint32_t id, uint32_t w, uint32_t h) {
    std::vector<uint32_t> out;
    auto*                 t = static_cast<IDirect3DTexture9*>(IDxTextureGetD3D(context, id));
    EXPECT_TRUE(t);
    if (!t)
      return out;
    D3DLOCKED_RECT locked;
    EXPECT_TRUE(SUCCEEDED(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)));
    // Rows are stepped by Pitch, which may be larger than w * 4.
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        out.push_back(((const uint32_t*)((const uint8_t*)locked.pBits + y * locked.Pitch))[x]);
    t->UnlockRect(0);
    return out;
  }
};

}  // namespace

TEST_F(DxTex2d, ABlitReachesTheDeviceAsADirtyRectangle) {
  std::vector<uint32_t> base(16 * 16, 0xFF102030), patch(4 * 4, 0xFFA0B0C0);
  const void*           baseLevels[1]  = {base.data()};
  const void*           patchLevels[1] = {patch.data()};
  HGrTexture            t = GrTextureCreate(baseLevels, GR_FORMAT_ARGB_8888, GrDims{16, 16}, 1,
                                            GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_MIPS);
  HGrTexture            s = GrTextureCreate(patchLevels, GR_FORMAT_ARGB_8888, GrDims{4, 4}, 1, GR_TEXTURE_NO_MIPS);
  // The device must hold the plain base before the blit; otherwise its first fill could already
  // contain the patch and the rectangle update would go untested.
  Use(Id(t));
  EXPECT_EQ(Level0(Id(t), 16, 16), base);
  GrTextureBlt(t, GrPoint2{5, 2}, s, MathRect{0, 0, 3, 4}, 0, 0);
  ASSERT_TRUE(GrDeviceFlush(device));
  std::vector<uint32_t> got = Level0(Id(t), 16, 16);
  ASSERT_EQ(got.size(), 256u);
  int bad = 0;
  // Three columns and four rows copied to (5, 2) cover x 5 to 7 and y 2 to 5, so 12 texels change
  // and the other 244 must keep the base colour.
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      bad += got[y * 16 + x] != ((x >= 5 && x < 8 && y >= 2 && y < 6) ? 0xFFA0B0C0u : 0xFF102030u);
  EXPECT_EQ(0, bad);
  HandleClose(s);
  HandleClose(t);
  GrDeviceEndFrame(device);
}

TEST_F(DxTex2d, ARenderTargetIsDrawnIntoAndReadBack) {
  HGrTexture rt = GrTextureCreateRenderTarget(GrDims{64, 64}, true);
  DdiCmdRenderTarget to{sizeof(to), DDI_CMD_RENDER_TARGET, Id(rt), 1};
  ASSERT_EQ(DDI_OK, DdiSubmit(index, sizeof(to), &to));
  EXPECT_EQ(Id(rt), context->devRenderTarget);
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF4080C0);
  std::vector<uint32_t> image(64 * 64, 0);
  GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{64, 64}, image.data());
  size_t bad = 0;
  // Alpha is masked off; the comparison covers the three colour channels.
  for (uint32_t p : image)
    bad += (p & 0xFFFFFF) != 0x4080C0;
  EXPECT_EQ(0u, bad) << std::hex << image[0];
  // Resized, the target is released: drawing goes back to the back buffer.
  GrTextureResizeRenderTarget(rt, GrDims{32, 32}, GR_FORMAT_ARGB_8888);
  ASSERT_TRUE(GrDeviceFlush(device));
  EXPECT_EQ(DDI_INVALID_ID, context->devRenderTarget);
  HandleClose(rt);
  GrDeviceEndFrame(device);
}
