// Texture uploads through the back end (create on first bind, fill every
// level through the texture entries, bind, release), with a stand-in for the
// texture entries and with the graphics layer's own textures, beside a plain
// Direct3D 9 loop of CreateTexture, LockRect and memcpy of the same levels,
// for 256 x 256 ARGB 8888 and DXT5 with full mip chains.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/gr/dx9/testing/dxbench.h"
#include "engine/gr/grtexture.h"

namespace {

// With eight ids used in turn, forty uploads build each id's texture five times.
constexpr int      TEXTURES = 40;
// 256 >> 8 is 1, so nine levels run from 256 x 256 down to 1 x 1. A change to SIDE needs a
// matching LEVELS, and the heading printed by main repeats both numbers as text.
constexpr uint32_t SIDE = 256, LEVELS = 9;

uint32_t             s_format;
std::vector<uint8_t> s_levels[LEVELS];  // the source texels, packed rows

// DXT5 stores each 4 x 4 block in 16 bytes, and the width is rounded up to whole blocks: a level 2
// texels wide still takes (2 + 3) / 4 = 1 block, 16 bytes.
uint32_t RowBytes(uint32_t format, uint32_t w) { return format == GR_FORMAT_DXT5 ? (w + 3) / 4 * 16 : w * 4; }
// For DXT5 these are rows of blocks, so 256 lines of texels give 64 rows and the 1 x 1 level still
// gives one.
uint32_t Rows(uint32_t format, uint32_t h) { return format == GR_FORMAT_DXT5 ? (h + 3) / 4 : h; }

void Prepare(uint32_t format) {
  s_format = format;
  for (uint32_t l = 0; l < LEVELS; ++l) {
    uint32_t w = SIDE >> l, h = SIDE >> l;
    s_levels[l].resize((size_t)RowBytes(format, w) * Rows(format, h));
    for (size_t i = 0; i < s_levels[l].size(); ++i)
      s_levels[l][i] = (uint8_t)(i * 7 + l);
  }
}

// Goes row by row because the destination's pitch may be wider than a packed source row; one
// memcpy of the whole level would then shear the image.
void Copy(void* dest, int32_t pitch, uint32_t level) {
  uint32_t rowBytes = RowBytes(s_format, SIDE >> level);
  for (uint32_t y = 0; y < Rows(s_format, SIDE >> level); ++y)
    memcpy((uint8_t*)dest + (size_t)y * pitch, &s_levels[level][(size_t)y * rowBytes], rowBytes);
}

// Ignores the id and the requested format: the ids share one set of texels, and GetFormat offers
// s_format alone, so that is the layout written.
void Blt(uint32_t, void* dest, uint32_t, int32_t pitch, uint32_t level) { Copy(dest, pitch, level); }
void GetDesc(uint32_t, uint32_t dims[2], uint32_t* levels, uint32_t* flags) {
  dims[0] = dims[1] = SIDE, *levels = LEVELS, *flags = 0;
}
// Offers a single candidate: index 0 returns 1, and any later index returns 0 to end the list.
int GetFormat(uint32_t, uint32_t index, uint32_t* format, uint32_t* bpp) {
  *format = index ? 23 : s_format;
  *bpp    = index ? 0 : s_format == GR_FORMAT_DXT5 ? 8 : 32;
  return index ? 0 : 1;
}
uint32_t GetType(uint32_t) { return DDI_TEXTURE_2D; }
int      IsValid(uint32_t) { return 1; }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Uploads per second of the textures `ids` (each bound, then released).
double Uploads(CDxContext* context, uint32_t index, const uint32_t* ids, unsigned count) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < TEXTURES; ++i) {
    uint32_t id = ids[i % count];
    IDxTextureBind(context, 1, &id, 1.0f);
    // Unbinding comes first so that the release does not meet a texture still set on a sampler.
    IDxTextureUnbindAll(context);
    // Without the release, the ninth round would find id 0 of the list already built and measure a
    // bind instead of an upload.
    DdiCmdReleaseId release{sizeof(release), DDI_CMD_RELEASE_ID, DDI_ID_TEXTURE_DATA, id};
    DdiSubmit(index, sizeof(release), &release);
  }
  return TEXTURES / Seconds(start);
}

void SetSlots(DdiTextureBltProc blt, DdiTextureGetDescProc getDesc, DdiTextureGetFormatProc getFormat,
              DdiTextureGetTypeProc getType, DdiTextureIsValidProc isValid) {
  // The table is global, so these entries stay in force until the next call. The main loop
  // switches it twice for each format.
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_BLT, blt);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_GET_DESC, getDesc);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_GET_FORMAT, getFormat);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_GET_TYPE, getType);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_IS_VALID, isValid);
}

}  // namespace

int main() {
  CDxContext* context = nullptr;
  HGrDevice   device  = DxBenchOpenDevice(&context);
  // A machine without a usable device ends with exit code 0, so it does not count as a failed run.
  if (!device)
    return 0;
  uint32_t          index = GrDeviceGetDefaultId();
  IDirect3DDevice9* d     = context->device;

  printf("256 x 256 textures with 9 levels uploaded per second (create, fill, first bind):\n");
  fflush(stdout);
  for (uint32_t format : {GR_FORMAT_ARGB_8888, GR_FORMAT_DXT5}) {
    Prepare(format);
    const char* name = format == GR_FORMAT_DXT5 ? "DXT5" : "ARGB 8888";
    // A format's own value is its bit number in the mask.
    if (!(context->texSupportedFormats & (1u << format))) {
      printf("  %-9s  not supported by this device\n", name);
      continue;
    }
    IDxDeviceBeginScene(context);
    SetSlots(&Blt, &GetDesc, &GetFormat, &GetType, &IsValid);
    const uint32_t standInIds[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    double         backEnd       = Uploads(context, index, standInIds, 8);
    // The graphics layer's textures holding the same levels.
    SetSlots(&DdiTextureBlt, &DdiTextureGetDesc, &DdiTextureGetFormat, &DdiTextureGetType, &DdiTextureIsValid);
    // These pointers reach into s_levels, which stays unchanged until the next Prepare, after the
    // textures made from them are closed.
    const void* levels[LEVELS];
    for (uint32_t l = 0; l < LEVELS; ++l)
      levels[l] = s_levels[l].data();
    HGrTexture textures[8];
    uint32_t   ids[8];
    for (int i = 0; i < 8; ++i) {
      // Created outside the timed loop, so the graphics layer's own creation cost is not part of
      // the figure.
      textures[i] = GrTextureCreate(levels, format, GrDims{SIDE, SIDE}, LEVELS, 0);
      ids[i]      = IGrTextureGetId(IGrTextureGet(textures[i]));
    }
    double layer = Uploads(context, index, ids, 8);
    for (HGrTexture t : textures)
      HandleClose(t);

    D3DFORMAT d3d = format == GR_FORMAT_DXT5 ? (D3DFORMAT)MAKEFOURCC('D', 'X', 'T', '5') : D3DFMT_A8R8G8B8;
    auto start    = std::chrono::steady_clock::now();
    for (int i = 0; i < TEXTURES; ++i) {
      IDirect3DTexture9* t = nullptr;
      if (FAILED(d->CreateTexture(SIDE, SIDE, LEVELS, 0, d3d, D3DPOOL_MANAGED, &t, nullptr)))
        break;
      for (uint32_t l = 0; l < LEVELS; ++l) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(t->LockRect(l, &locked, nullptr, 0))) {
          Copy(locked.pBits, locked.Pitch, l);
          t->UnlockRect(l);
        }
      }
      d->SetTexture(0, t);
      // The device holds a reference to a texture that is set, so it is taken off the stage before
      // Release gives up the loop's own reference.
      d->SetTexture(0, nullptr);
      t->Release();
    }
    double plain = TEXTURES / Seconds(start);
    printf("  %-9s  back end %8.0f   graphics layer textures %8.0f   plain Direct3D 9 loop %8.0f\n", name, backEnd,
           layer, plain);
    fflush(stdout);
    GrDeviceEndFrame(device);
  }
  HandleClose(device);
  return 0;
}
