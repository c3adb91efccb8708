// Text drawn on Direct3D 9 under Wine, read back against the generator
// script's glyph page composited over the clear colour.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fnttest.h"

namespace {

// One channel of a texel of ARGB 4444 widened to 8 bits.
uint32_t Widen(uint32_t texel, int shift) { return (texel >> shift & 0xF) * 17; }

}  // namespace

// "Hello, World" in the 11-pixel sans range, white, placed on whole pixels
// under a projection of one world unit per pixel: each pixel is the page
// texel blended over the clear colour. Uncovered and fully covered pixels
// are exact; partly covered ones within 1 of the blend.
TEST_F(DxWindowFixture, TextIsThePageBlendedOverTheClearColour) {
  const FntTextVector* t = &k_texts[0];
  const FntTextFont*   m = nullptr;
  for (const FntTextFont& f : k_textFonts)
    if (!strcmp(f.name, t->range))
      m = &f;
  ASSERT_TRUE(m && !t->automatic && t->flags == 0 && t->argb == 0xFFFFFFFFu);
  for (const FntRangeVector& r : k_ranges)
    if (!strcmp(r.name, t->range)) {
      FILE* f = fopen("dxtext_range.fnr", "wb");
      ASSERT_TRUE(f);
      fwrite(r.data, 1, r.dataBytes, f);
      fclose(f);
    }
  HGrFont font = GrFontCreate(0, GrPoint2{(float)m->maxWidth, (float)m->height});
  GrFontAddRange(font, 0x21, 0x7E, L"dxtext_range.fnr");

  const uint32_t kClear = 0xFF204060;
  const int      kX = 100, kY = 200;  // world origin of the line, y up
  const float    H = (float)m->height;
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{0, 0, 640, 480}, 2);
  GrTransformTranslate(GR_TRANSFORM_VIEW, GrPoint3{0, 0, 1});

  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, kClear);
  const wchar_t* end   = t->text + wcslen(t->text);
  HGrModel       model = GrFontBuildTextModel(font, t->text, end, H, GrPoint3{(float)kX, (float)kY, 0},
                                              MathRect{0, 0, 640, 480}, &t->argb, 0);
  ASSERT_TRUE(model);
  GrModelCaptureTransforms(model);
  GrDeviceRenderModels(device, 1, &model, 1);
  GrDeviceFlush(device);
  std::vector<uint32_t> frame = ReadFrame();
  GrDeviceEndFrame(device);
  HandleClose(model);
  HandleClose(font);
  remove("dxtext_range.fnr");

  // The page's first column (the band's margin, font column -1) is drawn
  // at the origin's pixel, texel centres on pixel centres; page row r is
  // cell row r from the top, and the cell's top is at world y kY + H.
  const int top = 480 - (kY + (int)m->height);
  uint32_t  wrong = 0, full = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      int      c = x - kX, r = y - top;
      uint32_t texel = 0;
      if (c >= 0 && c < (int)t->pageWidth && r >= 0 && r < (int)m->height)
        texel = t->page[r * t->pageWidth + c];
      const uint32_t a = Widen(texel, 12);
      uint32_t       want = 0xFF000000;
      bool           exact = a == 0 || a == 255;
      full += a == 255;
      for (int s = 0; s < 24; s += 8) {
        uint32_t src = Widen(texel, s / 2), dst = kClear >> s & 0xFF;
        want |= (src * a + dst * (255 - a) + 127) / 255 << s;
      }
      const uint32_t got = frame[y * 640 + x];
      if (exact ? (got & 0xFFFFFF) != (want & 0xFFFFFF) : !DxNearRgb(got, want))
        if (wrong++ < 8)
          ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << " not " << want;
    }
  EXPECT_EQ(0u, wrong);
  EXPECT_GT(full, 50u);  // the glyphs' solid strokes were checked
}
