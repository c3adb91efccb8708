// The skill image's icon materials drawn on a real device (Direct3D 9 under
// Wine): one-colour icon and frame textures on a quad over the whole frame,
// read back against the two formulas worked out by
// testdata/gen_gmctlmat_pixels.py (numpy). Both forms are drawn by
// their pixel programs.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/controls/gmctlint.h"


namespace {

#include "gmctlmat_pixels.inc"

constexpr uint32_t kClear = 0xFF123456;

// Within 2 in each of red, green and blue.
bool Near(uint32_t a, uint32_t b) {
  for (int s = 0; s < 24; s += 8) {
    const int d = (int)(a >> s & 0xFF) - (int)(b >> s & 0xFF);
    if (d < -2 || d > 2)
      return false;
  }
  return true;
}

struct GmCtlMat : DxWindowFixture {
  HGrGeoset quad = nullptr;

  void SetUp() override {
    DxWindowFixture::SetUp();
    // The whole frame in clip space (identity transforms), both windings;
    // position, icon coordinates (set 0), frame coordinates (set 1).
    const float    v[4][7] = {{-1, -1, 0.5f, 0, 1, 0, 1},
                              {1, -1, 0.5f, 1, 1, 1, 1},
                              {-1, 1, 0.5f, 0, 0, 0, 0},
                              {1, 1, 0.5f, 1, 0, 1, 0}};
    const uint16_t i[12]   = {0, 2, 1, 1, 2, 3, 0, 1, 2, 1, 3, 2};
    quad = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(2), v, 12, i, 0);
    ASSERT_TRUE(quad);
  }
  void TearDown() override {
    if (quad)
      HandleRelease(quad);
    DxWindowFixture::TearDown();
  }

  // The middle pixel of the quad drawn in the material of `form` over the
  // two textures (the grey stand-in as the desaturated form's third).
  uint32_t Draw(uint32_t form, uint32_t icon, uint32_t frame) {
    const HGrTexture textures[3] = {GrTextureCreateSolidColor(icon, 0), GrTextureCreateSolidColor(frame, 0),
                                    GrTextureCreateSolidColor(0xC0404040, 0)};
    const GmCtlMatImage& image    = kGmCtlMatImages[form];
    HGrMaterial          material = GrMaterialCreateFromData(image.bytes, image.data,
                                                              form == GM_CTL_MAT_DESATURATED ? 3 : 2, textures, 0,
                                                              nullptr, GM_CTL_MAT_FLAGS);
    HGrModel model = material ? GrModelCreateSimple(1, &quad, &material, nullptr, nullptr) : nullptr;
    uint32_t pixel = kClear;
    if (model) {
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrModelSetTransform(model, 0);
      GrModelCaptureTransforms(model);
      // The material's data is read in the background: a few frames at most.
      for (int attempt = 0; attempt < 20 && (pixel & 0xFFFFFF) == (kClear & 0xFFFFFF); ++attempt) {
        GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, kClear);
        GrDeviceRenderModels(device, 1, &model, 0);
        pixel = ReadFrame()[240 * 640 + 320];
        GrDeviceEndFrame(device);
      }
      HandleRelease(model);
    }
    if (material)
      HandleRelease(material);
    for (HGrTexture t : textures)
      if (t)
        HandleRelease(t);
    return pixel & 0xFFFFFF;
  }
};

}  // namespace

TEST_F(GmCtlMat, DesaturatedFormIsTheFormulasPixels) {
  for (const GmCtlMatPixel& c : kGmCtlMatPixels) {
    const uint32_t got = Draw(GM_CTL_MAT_DESATURATED, c.icon, c.frame);
    EXPECT_TRUE(Near(got, c.desaturated)) << std::hex << "icon " << c.icon << " frame " << c.frame << ": " << got
                                          << " want " << c.desaturated;
  }
}

TEST_F(GmCtlMat, NormalFormIsTheFormulasPixels) {
  for (const GmCtlMatPixel& c : kGmCtlMatPixels) {
    const uint32_t got = Draw(GM_CTL_MAT_NORMAL, c.icon, c.frame);
    EXPECT_TRUE(Near(got, c.normal)) << std::hex << "icon " << c.icon << " frame " << c.frame << ": " << got
                                     << " want " << c.normal;
  }
}
