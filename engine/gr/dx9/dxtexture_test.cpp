/*
 * Checks the Direct3D 9 back end's textures: creation on bind or preload, formats, detail, dirty
 * rectangles, render targets, cursors, the memory budget and device reset. The tests send command
 * records through DdiSubmit or call the IDx functions, and the back end fetches descriptions and
 * texels through callback slots. DxTextureFixture points those slots at functions that answer from
 * s_fakes, so a test fills in an entry there before the id is first used; DxTex2d points them at
 * the graphics layer instead. Results are read back from locked textures, device state or the
 * drawn frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "engine/gr/dx9/dxint.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/gr.h"
#include "engine/gr/grtexture.h"

namespace {

// A stand-in for the graphics layer's textures: every texel of level l at
// (x, y) is Texel(id, l, x, y), written in whatever format the device asks.
struct FakeTexture {
  // An entry left at these defaults is a valid 8 x 8 texture with one level but no format to
  // offer.
  uint32_t              type = DDI_TEXTURE_2D, width = 8, height = 8, levels = 1, flags = 0;
  std::vector<uint32_t> formats;  // candidates, best first
  uint32_t              solid = 0;  // nonzero: every texel this colour
};
// Looking up an id with [] adds a default entry, after which FakeIsValid reports it as present.
// References into a std::map survive later insertions, so tests may hold one while they add other
// ids.
std::map<uint32_t, FakeTexture> s_fakes;
unsigned                        s_transferred;

uint32_t Texel(uint32_t id, uint32_t level, uint32_t x, uint32_t y) {
  const FakeTexture& f = s_fakes[id];
  // Zero means "use the pattern", so a texture of solid transparent black cannot be asked for.
  if (f.solid)
    return f.solid;
  // Distinct channels, each exact in five bits and in four bits (levels of 0x11).
  static const uint32_t palette[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  // Neighbours across, down and between levels get different colours, so a shifted row or a wrong
  // level shows up. At level 0, texel (1, 1) gives index 3, white, and (2, 1) gives 4 & 3 = 0,
  // red.
  return palette[(x + 2 * y + level) & 3];
}

uint32_t Bpp(uint32_t format) {
  switch (format) {
    case GR_FORMAT_ARGB_8888:
    case GR_FORMAT_XRGB_8888:
      return 32;
    case GR_FORMAT_DXT1:
      return 4;
    case GR_FORMAT_DXT5:
    case GR_FORMAT_L_8:
    case GR_FORMAT_A_8:
      return 8;
    default:
      return 16;
  }
}

// Each shift lines up a channel's top bits with its field and the mask drops the rest: 0xFFA0B0C0
// gives 0xA000 | 0x0580 | 0x0018 = 0xA598.
uint16_t To565(uint32_t c) { return (uint16_t)((c >> 8 & 0xF800) | (c >> 5 & 0x7E0) | (c >> 3 & 0x1F)); }

void WriteTexel(uint8_t* p, uint32_t format, uint32_t c) {
  uint32_t a = c >> 24, r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  uint16_t v16 = 0;
  switch (format) {
    case GR_FORMAT_ARGB_8888:
    case GR_FORMAT_XRGB_8888:
      // On a little-endian machine this stores the bytes as blue, green, red, alpha, the memory
      // order of both 32-bit formats. memcpy also asks no alignment of the destination.
      memcpy(p, &c, 4);
      return;
    case GR_FORMAT_A_8:
      *p = (uint8_t)a;
      return;
    case GR_FORMAT_RGB_565:
      v16 = To565(c);
      break;
    case GR_FORMAT_ARGB_1555:
      // The single alpha bit is set from 128 up, so 0x7F becomes transparent and 0x80 opaque.
      v16 = (uint16_t)((a >= 128) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
      break;
    case GR_FORMAT_RGB_555:
      v16 = (uint16_t)((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
      break;
    case GR_FORMAT_ARGB_4444:
      v16 = (uint16_t)((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
      break;
    default:
      // Records a failure without leaving the function, so a zero 16-bit texel is still written
      // and the test runs on.
      ADD_FAILURE() << "format " << format;
  }
  memcpy(p, &v16, 2);
}

void FillLevel(uint32_t id, uint8_t* dest, uint32_t format, int32_t pitch, uint32_t level, uint32_t w, uint32_t h,
               int32_t x0 = 0, int32_t y0 = 0, int32_t x1 = -1, int32_t y1 = -1) {
  // A negative x1, the default, selects the whole level. Otherwise the end is clipped to the level
  // but the start is not, so x0 and y0 must not be negative.
  if (x1 < 0)
    x1 = (int32_t)w, y1 = (int32_t)h;
  if (format == GR_FORMAT_DXT1) {
    // Solid blocks: both end colours the texel's, every index 0.
    for (uint32_t by = 0; by < (h + 3) / 4; ++by)
      for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx) {
        // A DXT1 block is two little-endian 565 colours followed by four bytes of two-bit indices.
        // Index 0 picks the first colour, so the block takes on the colour of its top left texel,
        // as far as 565 can hold it.
        uint16_t c = To565(Texel(id, level, bx * 4, by * 4));
        uint8_t  block[8] = {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 8), 0, 0, 0, 0};
        memcpy(dest + by * pitch + bx * 8, block, 8);
      }
    return;
  }
  uint32_t bytes = Bpp(format) / 8;
  // The destination is the address of texel (0, 0) of the level, not of the rectangle's corner,
  // since x and y are offset from it in full.
  for (int32_t y = y0; y < y1 && y < (int32_t)h; ++y)
    for (int32_t x = x0; x < x1 && x < (int32_t)w; ++x)
      WriteTexel(dest + y * pitch + x * bytes, format, Texel(id, level, x, y));
}

void FakeBlt(uint32_t id, void* dest, uint32_t format, int32_t pitch, uint32_t level) {
  const FakeTexture& f = s_fakes[id];
  uint32_t           w = f.width >> level, h = f.height >> level;
  // The shift reaches 0 on the short side of a long texture, while a level is at least one texel:
  // 8 x 2 at level 2 is 2 x 1, not 2 x 0.
  FillLevel(id, (uint8_t*)dest, format, pitch, level, w ? w : 1, h ? h : 1);
}

void FakeBltRect(uint32_t id, void* const* bits, uint32_t format, const int32_t* pitches, const uint32_t dims[2],
                 const DdiRect* r, uint32_t levels) {
  for (uint32_t l = 0; l < levels; ++l) {
    uint32_t w = dims[0] >> l, h = dims[1] >> l;
    // The start rounds down and the end rounds up, so a texel of a smaller level is rewritten if
    // the rectangle covers any part of it. Rows 2 to 5 (end exclusive) become 1 to 3 at level 1
    // and 0 to 2 at level 2.
    FillLevel(id, (uint8_t*)bits[l], format, pitches[l], l, w ? w : 1, h ? h : 1, r->x0 >> l, r->y0 >> l,
              (r->x1 + (1 << l) - 1) >> l, (r->y1 + (1 << l) - 1) >> l);
  }
}

void FakeCubeBlt(uint32_t id, uint32_t, void* const* dest, uint32_t format, int32_t pitch, uint32_t level) {
  // Here the destination is an array with one pointer per level, and the second argument is
  // ignored.
  FakeBlt(id, dest[level], format, pitch, level);
}

void FakeGetDesc(uint32_t id, uint32_t dims[2], uint32_t* levels, uint32_t* flags) {
  const FakeTexture& f = s_fakes[id];
  dims[0] = f.width, dims[1] = f.height, *levels = f.levels, *flags = f.flags;
}

int FakeGetFormat(uint32_t id, uint32_t index, uint32_t* format, uint32_t* bpp) {
  const FakeTexture& f = s_fakes[id];
  // With an empty list index 0 already ends the search, which is how a test describes a texture
  // that no format fits.
  if (index >= f.formats.size()) {
    *format = 23, *bpp = 0;
    return 0;
  }
  *format = f.formats[index];
  *bpp    = Bpp(*format);
  return 1;
}

uint32_t FakeGetType(uint32_t id) { return s_fakes[id].type; }
// Uses count rather than [], because a lookup that inserted the id would make every id valid.
int      FakeIsValid(uint32_t id) { return s_fakes.count(id) ? 1 : 0; }
void     FakeTransferred(uint32_t) { ++s_transferred; }

// The back end's texture entries (slots 30 to 37).
void SetTextureSlots(DdiTextureTransferredProc transferred, DdiTextureBltProc blt, DdiTextureBltRectProc bltRect,
                     DdiTextureCubeBltProc cubeBlt, DdiTextureGetDescProc getDesc, DdiTextureGetFormatProc getFormat,
                     DdiTextureGetTypeProc getType, DdiTextureIsValidProc isValid) {
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_TRANSFERRED, transferred);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_BLT, blt);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_BLT_RECT, bltRect);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_CUBE_BLT, cubeBlt);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_GET_DESC, getDesc);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_GET_FORMAT, getFormat);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_GET_TYPE, getType);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_IS_VALID, isValid);
}

struct DxTextureFixture : DxWindowFixture {
  uint32_t index = 0;

  void SetUp() override {
    // These are globals that outlive a test, so they are emptied before the device of the next one
    // exists.
    s_fakes.clear();
    s_transferred = 0;
    DxWindowFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone; without this check the
    // code below would go on without a working device.
    if (HasFatalFailure())
      return;
    index = GrDeviceGetDefaultId();
    SetTextureSlots(&FakeTransferred, &FakeBlt, &FakeBltRect, &FakeCubeBlt, &FakeGetDesc, &FakeGetFormat,
                    &FakeGetType, &FakeIsValid);
  }
  // A square render-target texture made the target, with depth.
  void SetTextureTarget(uint32_t id, uint32_t size) {
    // The description has to be complete before the record is submitted, as the back end asks for
    // it through the slots while making the target.
    FakeTexture& rt = s_fakes[id];
    rt.formats      = {GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888};
    rt.width = rt.height = size;
    rt.flags             = DDI_TEXTURE_RENDER_TARGET;
    DdiCmdRenderTarget to{sizeof(to), DDI_CMD_RENDER_TARGET, id, 1};
    // A fatal assertion inside a helper ends the helper and not the test that called it.
    ASSERT_EQ(DDI_OK, Submit(&to));
  }
  // The first word of a record is its own size in bytes, so one helper can send a structure or a
  // plain array of words.
  int Submit(const void* record) { return DdiSubmit(index, *(const uint32_t*)record, record); }
  void Release(uint32_t id) {
    DdiCmdReleaseId c{sizeof(c), DDI_CMD_RELEASE_ID, DDI_ID_TEXTURE_DATA, id};
    Submit(&c);
  }
  D3DSURFACE_DESC Level0(uint32_t id) {
    D3DSURFACE_DESC desc{};
    // The cast holds for two-dimensional textures, the default type in s_fakes. A missing texture
    // is reported and gives a zeroed description, so the caller's comparisons fail instead of
    // reading through null.
    auto*           t = static_cast<IDirect3DTexture9*>(IDxTextureGetD3D(context, id));
    EXPECT_TRUE(t);
    if (t)
      t->GetLevelDesc(0, &desc);
    return desc;
  }
  // Draws texture `id` point-sampled over the top-left w x h pixels, one texel a pixel.
  void DrawQuad(uint32_t id, uint32_t w, uint32_t h) {
    IDirect3DDevice9* d = context->device;
    ASSERT_EQ(DDI_OK, IDxDeviceBeginScene(context));
    IDxTextureBind(context, 1, &id, 1.0f);
    // Depth, lighting, blending and culling are off so that a pixel ends up as the sampled texel
    // and nothing else.
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Stage 0 passes the texture through for colour and alpha, since the vertices carry no colour
    // to combine it with.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // Direct3D 9 puts pixel centres at whole coordinates, so the quad is moved by half a pixel to
    // make pixel and texel centres meet. With w = 8, pixel 0 samples u = 0.5 / 8, the middle of
    // texel 0; without the shift it would sample the edge between two texels.
    struct V {
      float x, y, z, rhw, u, v;
    } q[4] = {{-0.5f, -0.5f, 0, 1, 0, 0},
              {w - 0.5f, -0.5f, 0, 1, 1, 0},
              {-0.5f, h - 0.5f, 0, 1, 0, 1},
              {w - 0.5f, h - 0.5f, 0, 1, 1, 1}};
    // With both shaders off the stage states above take effect, and XYZRHW positions are already
    // in pixels, so no transform applies.
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    // Four vertices make two triangles as a strip. The call copies them, so the array may live on
    // the stack.
    ASSERT_TRUE(SUCCEEDED(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(V))));
    IDxTextureUnbindAll(context);
  }
};

// What a texel of `format` reads back as in an 8-bit-per-channel back buffer:
// channels widened by bit replication.
uint32_t Widen(uint32_t format, uint32_t c) {
  // The top bits are repeated below so that full scale stays full scale: 0xFF keeps 31 and gives
  // 31 << 3 | 31 >> 2 = 255, while 0x80 keeps 16 and gives 128 | 4 = 132.
  auto w5 = [](uint32_t v) { v >>= 3; return v << 3 | v >> 2; };
  auto w6 = [](uint32_t v) { v >>= 2; return v << 2 | v >> 4; };
  auto w4 = [](uint32_t v) { v >>= 4; return v << 4 | v; };
  uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  switch (format) {
    case GR_FORMAT_RGB_565:
    // The blocks written by FillLevel hold 565 colours, so DXT1 loses the same bits as RGB_565.
    case GR_FORMAT_DXT1:
      return w5(r) << 16 | w6(g) << 8 | w5(b);
    case GR_FORMAT_ARGB_1555:
    case GR_FORMAT_RGB_555:
      return w5(r) << 16 | w5(g) << 8 | w5(b);
    case GR_FORMAT_ARGB_4444:
      return w4(r) << 16 | w4(g) << 8 | w4(b);
    default:
      return c & 0xFFFFFF;
  }
}

// The texture entries of the graphics layer itself in place of the stand-in.
struct DxTex2d : DxTextureFixture {
  void SetUp() override {
    DxTextureFixture::SetUp();
    SetTextureSlots(&DdiTextureTransferred, &DdiTextureBlt, &DdiTextureBltRect, &DdiTextureCubeBlt,
                    &DdiTextureGetDesc, &DdiTextureGetFormat, &DdiTextureGetType, &DdiTextureIsValid);
  }
  static uint32_t Id(HGrTexture t) { return IGrTextureGetId(IGrTextureGet(t)); }
  // Marks the texture as used this frame, so that the device builds it.
  void Use(uint32_t id) {
    // The record is its size, the command, the number of mask words and then the masks, one bit
    // per id. For id 37 that is 37 / 32 + 1 = 2 mask words, five words or 20 bytes in all, with
    // bit 5 set in the last.
    std::vector<uint32_t> rec = {0, DDI_CMD_PRELOAD_TEXTURES, id / 32 + 1};
    rec.resize(3 + id / 32 + 1, 0);
    rec.back() = 1u << (id % 32);
    rec[0]     = (uint32_t)(rec.size() * 4);
    ASSERT_EQ(DDI_OK, Submit(rec.data()));
  }
  // Hides the fixture's function of the same name and returns texels instead of a description. It
  // reads 32 bits per texel, so it suits the 32-bit formats, and w and h must not exceed the top
  // level.
  std::vector<uint32_t> Level0(uint32_t id, uint32_t w, uint32_t h) {
    std::vector<uint32_t> out;
    auto*                 t = static_cast<IDirect3DTexture9*>(IDxTextureGetD3D(context, id));
    EXPECT_TRUE(t);
    if (!t)
      return out;
    D3DLOCKED_RECT locked;
    EXPECT_TRUE(SUCCEEDED(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)));
    // Rows are found through the pitch, which may be larger than w * 4.
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        out.push_back(((const uint32_t*)((const uint8_t*)locked.pBits + y * locked.Pitch))[x]);
    t->UnlockRect(0);
    return out;
  }
};

}  // namespace

TEST(DxTextureFormat, BitsPerPixelOfDirect3DFormats) {
  struct Case {
    uint32_t d3d, bits;
  } cases[] = {{20, 24}, {21, 32}, {22, 32}, {34, 32}, {64, 32}, {23, 16}, {26, 16}, {29, 16}, {30, 16},
               {40, 16}, {60, 16}, {27, 8},  {28, 8},  {50, 0},  {114, 0}, {0x31545844, 4}, {0x35545844, 8},
               {0x32545844, 8}, {0x36545844, 0}, {75, 32}, {77, 32}, {71, 32}, {80, 16}, {73, 16}};
  for (const Case& c : cases)
    EXPECT_EQ(c.bits, IDxFormatBitsPerPixel(c.d3d)) << c.d3d;
  // 2^16 x 2^16 texels of 4 bytes make 2^34 bytes, which 32-bit arithmetic would reduce to 0.
  D3DSURFACE_DESC desc{};
  desc.Format = D3DFMT_A8R8G8B8, desc.Width = 65536, desc.Height = 65536;
  EXPECT_EQ(uint64_t(1) << 34, IDxSurfaceBytes(desc));  // past 32 bits
}

TEST_F(DxTextureFixture, EachCreatableFormatDrawsAsItsTexels) {
  const uint32_t formats[] = {GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888, GR_FORMAT_RGB_565, GR_FORMAT_ARGB_1555,
                              GR_FORMAT_RGB_555,   GR_FORMAT_ARGB_4444, GR_FORMAT_DXT1};
  uint32_t       id        = 1;
  for (uint32_t format : formats) {
    // Formats the device lacks are skipped, and the check after the loop makes sure that at least
    // three were drawn.
    if (!(context->texSupportedFormats & (1u << format)))
      continue;
    FakeTexture& f = s_fakes[id];
    f.formats      = {format};
    f.width = f.height = 8;
    // This grey is none of the four palette colours, so a pixel the quad missed cannot pass for a
    // texel.
    GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF808080);
    GrDeviceFlush(device);  // the clear is queued; the quad is drawn at once
    DrawQuad(id, 8, 8);
    std::vector<uint32_t> frame = ReadFrame();
    GrDeviceEndFrame(device);
    int bad = 0;
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) {
        // A DXT1 block has the colour of its top left texel, so the coordinates are rounded down
        // to a multiple of 4: (6, 5) expects texel (4, 4).
        uint32_t want = Widen(format, Texel(id, 0, format == GR_FORMAT_DXT1 ? x & ~3u : x,
                                            format == GR_FORMAT_DXT1 ? y & ~3u : y));
        // Reports at most three wrong pixels per format; the counter moves on mismatches alone
        // because && skips it otherwise.
        if (!DxNearRgb(frame[y * 640 + x] & 0xFFFFFF, want) && bad++ < 3)
          ADD_FAILURE() << "format " << format << " at " << x << "," << y << ": " << std::hex
                        << frame[y * 640 + x] << " want " << want;
      }
    // Pixel (8, 8) lies just past the quad's corner in the 640 pixel wide frame.
    EXPECT_EQ(0x808080u, frame[8 * 640 + 8] & 0xFFFFFF) << "outside the quad, format " << format;
    // A new id for each format makes the device build a new texture instead of reusing the last
    // one.
    ++id;
  }
  EXPECT_GE(id, 4u) << "too few formats supported";
}

TEST_F(DxTextureFixture, UnsupportedFormatsGetTheFourByFourPlaceholder) {
  s_fakes[3].formats = {GR_FORMAT_P_8};
  s_fakes[3].width = s_fakes[3].height = 64;
  // Naming the entry is enough to create it, so id 4 is valid but has nothing to offer.
  s_fakes[4];  // no formats at all
  uint32_t ids[2] = {3, 4};
  ASSERT_EQ(DDI_OK, IDxDeviceBeginScene(context));
  IDxTextureBind(context, 2, ids, 1.0f);
  IDxTextureUnbindAll(context);
  for (uint32_t id : ids) {
    D3DSURFACE_DESC desc = Level0(id);
    EXPECT_EQ(D3DFMT_A4R4G4B4, desc.Format);
    EXPECT_EQ(4u, desc.Width);
    EXPECT_EQ(4u, desc.Height);
  }
  // The id was never described: the same.
  uint32_t gone = 9;
  // Id 9 has no entry when it is bound, so FakeIsValid returns 0 for it, unlike ids 3 and 4.
  IDxTextureBind(context, 1, &gone, 1.0f);
  IDxTextureUnbindAll(context);
  EXPECT_EQ(D3DFMT_A4R4G4B4, Level0(9).Format);
  GrDeviceEndFrame(device);
}

TEST_F(DxTextureFixture, MemorySizesDetailAndUseMarks) {
  FakeTexture& f = s_fakes[1];
  f.formats      = {GR_FORMAT_ARGB_8888};
  f.width = f.height = 256;
  f.levels           = 9;
  f.flags            = DDI_TEXTURE_TRANSFER_DEVICE;
  FakeTexture& small = s_fakes[2];
  small.formats      = {GR_FORMAT_ARGB_8888};
  small.width = small.height = 4;
  small.levels               = 3;
  uint32_t resourcesBefore   = context->resourceBytes;
  // Two masks: ids 1 and 2 in word 0, id 33 (absent) in word 1; the same marks twice.
  uint32_t rec[5] = {20, DDI_CMD_PRELOAD_TEXTURES, 2, 0x6, 0x2};
  EXPECT_EQ(DDI_OK, Submit(rec));
  EXPECT_EQ(DDI_OK, Submit(rec));
  // The expected size is the top level plus a third: 256 * 256 * 4 * 4 / 3 = 349525 rounded down,
  // one more than the exact sum of the nine levels.
  EXPECT_EQ(349525u, IDxTextureMemorySize(context, 1));
  // Texture 1 alone has the transfer flag, and the second identical record must not report it
  // again.
  EXPECT_EQ(1u, s_transferred);
  // Id 33 has no entry but is marked as well, so the size the back end gives for it belongs in the
  // sum.
  uint64_t counted = 349525 + IDxTextureMemorySize(context, 2) + IDxTextureMemorySize(context, 33);
  EXPECT_EQ(resourcesBefore + counted, context->resourceBytes);  // once per frame each
  IDxTextureSetDetail(context, 1);
  // One step of detail leaves out the top level: 128 * 128 * 4 * 4 / 3 = 87381.
  EXPECT_EQ(87381u, IDxTextureMemorySize(context, 1));
  EXPECT_EQ(1u, IDxTextureDetailOffset(context, 1));
  EXPECT_EQ(0u, IDxTextureDetailOffset(context, 2));  // 4 x 4 ignores detail
  IDxTextureSetDetail(context, 0);
  EXPECT_EQ(349525u, IDxTextureMemorySize(context, 1));
  // The device's texture-detail setting reaches the textures.
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCE, 1);
  // The changed setting is checked after validation, which is what carries it to the device.
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(1u, IDxTextureDetailOffset(context, 1));
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCE, 0);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(0u, IDxTextureDetailOffset(context, 1));
  // A mask record claiming more words than it holds is refused.
  uint32_t bad[4] = {16, DDI_CMD_PRELOAD_TEXTURES, 1000, 0xFFFFFFFF};
  // The submit still returns DDI_OK, so the refusal shows in the next check: bit 31 of the one
  // word present would otherwise have built texture 31.
  EXPECT_EQ(DDI_OK, Submit(bad));
  EXPECT_EQ(nullptr, IDxTextureGetD3D(context, 31));
}

TEST_F(DxTextureFixture, BindingUnbindsTheSamplersNoLongerUsed) {
  for (uint32_t id = 1; id <= 3; ++id)
    s_fakes[id].formats = {GR_FORMAT_ARGB_8888};
  ASSERT_EQ(DDI_OK, IDxDeviceBeginScene(context));
  uint32_t three[3] = {1, 2, 3};
  IDxTextureBind(context, 3, three, 1.0f);
  for (uint32_t i = 0; i < 3; ++i) {
    IDirect3DBaseTexture9* bound = nullptr;
    // GetTexture adds a reference, so a texture it returns has to be released or it would outlive
    // the device's own release.
    context->device->GetTexture(i, &bound);
    EXPECT_EQ(IDxTextureGetD3D(context, three[i]), bound);
    if (bound)
      bound->Release();
  }
  uint32_t one = 1;
  // Going from three textures to one must clear samplers 1 and 2, which would otherwise keep the
  // old textures.
  IDxTextureBind(context, 1, &one, 1.0f);
  EXPECT_EQ(1u, context->texBoundCount);
  for (uint32_t i = 1; i < 3; ++i) {
    IDirect3DBaseTexture9* bound = nullptr;
    context->device->GetTexture(i, &bound);
    EXPECT_EQ(nullptr, bound) << i;
  }
  // Releasing a bound texture leaves no sampler pointing at it.
  Release(1);
  IDirect3DBaseTexture9* bound = nullptr;
  context->device->GetTexture(0, &bound);
  EXPECT_EQ(nullptr, bound);
  IDxTextureUnbindAll(context);
  GrDeviceEndFrame(device);
}

TEST_F(DxTextureFixture, ADirtyRectangleUpdatesOnlyThatRectangle) {
  FakeTexture& f = s_fakes[5];
  f.formats      = {GR_FORMAT_ARGB_8888};
  f.width = f.height = 16;
  f.levels           = 5;
  f.solid            = 0xFF102030;
  uint32_t rec[2]    = {12, DDI_CMD_PRELOAD_TEXTURES};
  uint32_t mark[4]   = {16, DDI_CMD_PRELOAD_TEXTURES, 1, 1u << 5};
  (void)rec;
  EXPECT_EQ(DDI_OK, Submit(mark));
  // The description changes behind the device's back, so the new colour shows just where texels
  // are fetched again.
  f.solid = 0xFFA0B0C0;
  // Starts before the texture: clipped to it, not read before the rows.
  DdiCmdTextureRegion region{sizeof(region), DDI_CMD_TEXTURE_DIRTY, 5, {-4, 2, 6, 5}};
  EXPECT_EQ(DDI_OK, Submit(&region));
  auto*          t = static_cast<IDirect3DTexture9*>(IDxTextureGetD3D(context, 5));
  D3DLOCKED_RECT locked;
  ASSERT_TRUE(SUCCEEDED(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)));
  int bad = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint32_t got  = ((const uint32_t*)((const uint8_t*)locked.pBits + y * locked.Pitch))[x];
      // Columns -4 to 6 are cut to 0 to 6 and rows run from 2 to 5, ends exclusive, so 6 x 3 = 18
      // texels change and the other 238 keep the first colour.
      uint32_t want = (x < 6 && y >= 2 && y < 5) ? 0xFFA0B0C0 : 0xFF102030;
      bad += got != want;
    }
  t->UnlockRect(0);
  EXPECT_EQ(0, bad);
  // On a lost device the region releases the device texture instead.
  context->devLost = 1;
  EXPECT_EQ(DDI_OK, Submit(&region));
  // The flag was set by hand on a working device, so it is put back before the fixture goes on
  // using it.
  context->devLost = 0;
  EXPECT_EQ(nullptr, IDxTextureGetD3D(context, 5));
}

TEST_F(DxTextureFixture, RenderTargetDrawnIntoCopiedAndReadBack) {
  SetTextureTarget(7, 64);
  EXPECT_EQ(7u, context->devRenderTarget);
  EXPECT_EQ(D3DUSAGE_RENDERTARGET, Level0(7).Usage);
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF4080C0);
  std::vector<uint32_t> image(64 * 64, 0);
  // Reads from the current target, here the texture, so the size asked for is the texture's 64 x
  // 64.
  GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{64, 64}, image.data());
  size_t bad = 0;
  for (uint32_t p : image)
    bad += (p & 0xFFFFFF) != 0x4080C0;
  EXPECT_EQ(0u, bad) << std::hex << image[0];
  // Releasing the current target goes back to the back buffer first.
  Release(7);
  EXPECT_EQ(DDI_INVALID_ID, context->devRenderTarget);
  // The back buffer copied into a texture of its size.
  FakeTexture& copy = s_fakes[8];
  copy.formats      = {GR_FORMAT_XRGB_8888, GR_FORMAT_ARGB_8888};
  copy.width        = context->backBufferDesc.Width;
  copy.height       = context->backBufferDesc.Height;
  copy.flags        = DDI_TEXTURE_RENDER_TARGET;
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF204060);
  // The clear is queued; flushing it first makes sure the copy sees the new colour.
  GrDeviceFlush(device);
  DdiCmdCopyToTexture c{sizeof(c), DDI_CMD_COPY_TO_TEXTURE, 8};
  EXPECT_EQ(DDI_OK, Submit(&c));
  uint32_t           format, dims[2];
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(DDI_OK, IDxTextureGetSurface(context, 8, true, true, &format, dims, &surface));
  ASSERT_TRUE(surface);
  D3DLOCKED_RECT locked;
  ASSERT_TRUE(SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
  EXPECT_EQ(0x204060u, *(const uint32_t*)locked.pBits & 0xFFFFFF);
  surface->UnlockRect();
  // The surface comes back with a reference that belongs to the caller.
  surface->Release();
  // A texture of another size is refused.
  DdiCmdCopyToTexture other{sizeof(other), DDI_CMD_COPY_TO_TEXTURE, 7};
  // Id 7 was released above, but its 64 x 64 description remains, now as an ordinary texture that
  // does not match the back buffer.
  s_fakes[7].flags = 0;
  EXPECT_EQ(DDI_NOT_POSSIBLE, Submit(&other));
  GrDeviceEndFrame(device);
}

TEST_F(DxTextureFixture, AFramesVideoMemoryCountsTheSurfacesHeldForRenderTargets) {
  // A target larger than the back buffer gets a depth surface of its own.
  SetTextureTarget(7, 1024);
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF4080C0);
  GrDeviceFlush(device);
  // The display mode's size (a window's device shows in the desktop's), and
  // the surfaces held while the texture is the target: the 640 x 480 back
  // buffer's colour and depth and the target's 1024 x 1024 depth.
  ASSERT_TRUE(context->backBuffer && context->autoDepth && context->targetDepth);
  const uint64_t depthBytes = context->depthFormat == D3DFMT_D16 ? 2 : 4;
  // Widened before the multiplication so that the product is formed in 64 bits.
  const uint64_t desktop    = (uint64_t)GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN);
  // With a 4-byte depth format this is the desktop's size * 4 plus 2457600 for the back buffer
  // pair and 4194304 for the target's depth.
  const uint64_t expected   = desktop * 4 + 640 * 480 * (4 + depthBytes) + 1024 * 1024 * depthBytes;
  // The counters are read for the last frame, so the frame has to end first. Subtracting the
  // resources from the total leaves the surfaces.
  GrDeviceEndFrame(device);
  EXPECT_EQ(expected, GrPerfGetCounter(GR_COUNTER_VIDMEM_TOTAL, GR_PERIOD_LAST_FRAME) -
                          GrPerfGetCounter(GR_COUNTER_VIDMEM_RESOURCES, GR_PERIOD_LAST_FRAME));
  Release(7);
}

TEST_F(DxTextureFixture, ACursorWithAlphaBelowHalfIsTransparent) {
  FakeTexture& f = s_fakes[6];
  f.formats      = {GR_FORMAT_ARGB_8888};
  f.width = f.height = 32;
  // Alpha 0x7F is the highest value below half, and the colour is not black, so a wrong cut-off
  // would leave visible pixels.
  f.solid            = 0x7FFF8040;
  if (!(context->adapter.devCaps & DX_CAPS_HARDWARE))
    GTEST_SKIP() << "no hardware cursor";
  DdiCmdCursor c{sizeof(c), DDI_CMD_CURSOR, 6, 3, 4};
  EXPECT_EQ(DDI_OK, Submit(&c));
  ASSERT_TRUE(context->cursor);
  ICONINFO info{};
  // GetIconInfo hands out new bitmaps that the caller must delete, as the end of the test does.
  ASSERT_TRUE(GetIconInfo(context->cursor, &info));
  EXPECT_EQ(3u, info.xHotspot);
  EXPECT_EQ(4u, info.yHotspot);
  HDC     dc = GetDC(nullptr);
  uint8_t mask[32 * 4 * 2];
  // For a 1-bit bitmap GetDIBits also writes two palette entries after the header, so the
  // structure needs room for them.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD          colors[2];
  } bi{};
  // The negative height asks for rows from the top down. A row of 32 one-bit pixels takes 4 bytes,
  // so 128 bytes of the mask are filled.
  bi.h.biSize = sizeof(bi.h), bi.h.biWidth = 32, bi.h.biHeight = -32, bi.h.biPlanes = 1, bi.h.biBitCount = 1;
  ASSERT_EQ(32, GetDIBits(dc, info.hbmMask, 0, 32, mask, (BITMAPINFO*)&bi, DIB_RGB_COLORS));
  int opaque = 0;
  // A set mask bit keeps the screen pixel, so a fully transparent cursor has 0xFF in every byte.
  for (int i = 0; i < 32 * 4; ++i)
    opaque += mask[i] != 0xFF;
  EXPECT_EQ(0, opaque);
  // Starts at 1 rather than 0, so pixels that GetDIBits left unwritten would count as lit.
  std::vector<uint32_t> color(32 * 32, 1);
  bi.h.biBitCount = 32;
  if (info.hbmColor && GetDIBits(dc, info.hbmColor, 0, 32, color.data(), (BITMAPINFO*)&bi, DIB_RGB_COLORS) == 32) {
    size_t lit = 0;
    for (uint32_t p : color)
      lit += (p & 0xFFFFFF) != 0;
    // Where the mask keeps the screen, a colour other than black would still alter it, so the
    // hidden pixels must be black too.
    EXPECT_EQ(0u, lit);
  }
  ReleaseDC(nullptr, dc);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
}

TEST_F(DxTextureFixture, TheBudgetLowersFourTexturesAFrameAndRaisesOneAfterAPause) {
  for (uint32_t id = 1; id <= 6; ++id) {
    FakeTexture& f = s_fakes[id];
    f.formats      = {GR_FORMAT_ARGB_8888};
    f.width = f.height = 256;
    f.levels           = 9;
  }
  // Stands in for one frame: the counter moves on, the byte count starts again and the marks for
  // ids 1 to 6 (0x7E) add the textures' current sizes to it.
  auto frame = [&]() {
    context->frameCounter += 1;
    context->resourceBytes = 0;
    uint32_t mark[4] = {16, DDI_CMD_PRELOAD_TEXTURES, 1, 0x7E};
    Submit(mark);
  };
  frame();
  uint64_t full = context->resourceBytes;  // six textures at full detail
  ASSERT_EQ(6u * 349525, full);
  // The limit becomes 2097150 / 3 = 699050 bytes. Four textures lowered still leave 4 * 87381 + 2
  // * 349525 = 1048574, so the other two have to follow; all six lowered take 524286 and fit.
  context->videoMemoryAtReset = (uint32_t)(full / 3);
  IDxTextureBudget(context, 0);
  unsigned lowered = 0;
  for (uint32_t id = 1; id <= 6; ++id)
    lowered += IDxTextureDetailOffset(context, id);
  EXPECT_EQ(4u, lowered);  // at most four a frame
  frame();
  IDxTextureBudget(context, 0);
  lowered = 0;
  for (uint32_t id = 1; id <= 6; ++id)
    lowered += IDxTextureDetailOffset(context, id);
  EXPECT_EQ(6u, lowered);  // the rest, and nothing twice while the budget holds
  EXPECT_LE(context->resourceBytes, context->videoMemoryAtReset);
  // Plenty of room again: nothing is raised for 600 frames, then one a frame.
  context->videoMemoryAtReset = 64u << 20;
  uint32_t reduced            = context->frameCounter;
  for (uint32_t i = 0; i < 600; ++i) {
    frame();
    IDxTextureBudget(context, 0);
  }
  EXPECT_EQ(reduced + 600, context->frameCounter);
  lowered = 0;
  for (uint32_t id = 1; id <= 6; ++id)
    lowered += IDxTextureDetailOffset(context, id);
  // After exactly 600 frames nothing has been raised yet; the next frame brings back the first
  // texture.
  EXPECT_EQ(6u, lowered);
  frame();
  IDxTextureBudget(context, 0);
  lowered = 0;
  for (uint32_t id = 1; id <= 6; ++id)
    lowered += IDxTextureDetailOffset(context, id);
  EXPECT_EQ(5u, lowered);
  // Surfaces taking 7/8 of the memory or more leave the budget alone.
  context->videoMemoryAtReset = 1000;
  IDxTextureBudget(context, 900);
  lowered = 0;
  for (uint32_t id = 1; id <= 6; ++id)
    lowered += IDxTextureDetailOffset(context, id);
  EXPECT_EQ(5u, lowered);
}

TEST_F(DxTextureFixture, ResetRebuildsRenderTargetsAndKeepsManagedTextures) {
  s_fakes[1].formats = {GR_FORMAT_ARGB_8888};
  FakeTexture& rt    = s_fakes[2];
  rt.formats         = {GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888};
  rt.width = rt.height = 32;
  rt.flags             = DDI_TEXTURE_RENDER_TARGET;
  // Bits 1 and 2 build both textures before the reset.
  uint32_t mark[4]     = {16, DDI_CMD_PRELOAD_TEXTURES, 1, 0x6};
  Submit(mark);
  IDirect3DBaseTexture9* managed = IDxTextureGetD3D(context, 1);
  ASSERT_TRUE(managed && IDxTextureGetD3D(context, 2));
  // Direct3D 9 requires resources in the default pool, render targets among them, to be released
  // before a reset, while managed textures survive it. So texture 1 must keep its pointer, and
  // texture 2 must be there again with its usage.
  ASSERT_EQ(0, GrDeviceReset(device));
  EXPECT_EQ(managed, IDxTextureGetD3D(context, 1));
  ASSERT_TRUE(IDxTextureGetD3D(context, 2));
  EXPECT_EQ(D3DUSAGE_RENDERTARGET, Level0(2).Usage);
}

TEST_F(DxTex2d, ABlitReachesTheDeviceAsADirtyRectangle) {
  std::vector<uint32_t> base(16 * 16, 0xFF102030), patch(4 * 4, 0xFFA0B0C0);
  const void*           baseLevels[1]  = {base.data()};
  const void*           patchLevels[1] = {patch.data()};
  HGrTexture            t = GrTextureCreate(baseLevels, GR_FORMAT_ARGB_8888, GrDims{16, 16}, 1,
                                            GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_MIPS);
  HGrTexture            s = GrTextureCreate(patchLevels, GR_FORMAT_ARGB_8888, GrDims{4, 4}, 1, GR_TEXTURE_NO_MIPS);
  // Building the device texture first matters: otherwise it would be created from the already
  // changed texels and the dirty rectangle would go untested.
  Use(Id(t));
  EXPECT_EQ(Level0(Id(t), 16, 16), base);
  // Copies three of the patch's four columns to (5, 2), so columns 5 to 7 and rows 2 to 5 change,
  // 12 texels in all, and column 8 must keep the base colour.
  GrTextureBlt(t, GrPoint2{5, 2}, s, MathRect{0, 0, 3, 4}, 0, 0);
  // The changed region reaches the device with the flush, so the texture is read after it.
  ASSERT_TRUE(GrDeviceFlush(device));
  std::vector<uint32_t> got = Level0(Id(t), 16, 16);
  ASSERT_EQ(got.size(), 256u);
  int bad = 0;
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
  // The target is set by submitting a record directly, with the id the graphics layer gave the
  // texture.
  DdiCmdRenderTarget to{sizeof(to), DDI_CMD_RENDER_TARGET, Id(rt), 1};
  ASSERT_EQ(DDI_OK, Submit(&to));
  EXPECT_EQ(Id(rt), context->devRenderTarget);
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF4080C0);
  std::vector<uint32_t> image(64 * 64, 0);
  GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{64, 64}, image.data());
  size_t bad = 0;
  for (uint32_t p : image)
    bad += (p & 0xFFFFFF) != 0x4080C0;
  EXPECT_EQ(0u, bad) << std::hex << image[0];
  // Resized, the target is released: drawing goes back to the back buffer.
  GrTextureResizeRenderTarget(rt, GrDims{32, 32}, GR_FORMAT_ARGB_8888);
  // The release caused by the resize takes effect once the queue is flushed, so the current target
  // is checked after that.
  ASSERT_TRUE(GrDeviceFlush(device));
  EXPECT_EQ(DDI_INVALID_ID, context->devRenderTarget);
  HandleClose(rt);
  GrDeviceEndFrame(device);
}
