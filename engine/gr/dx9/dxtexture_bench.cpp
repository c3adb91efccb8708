// Texture uploads through the back end (create on first bind, fill every
// level through the texture entries, bind, release), beside a plain
// Direct3D 9 loop of CreateTexture, LockRect and memcpy of the same levels,
// for 256 x 256 ARGB 8888 and DXT5 with full mip chains.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/gr/dx9/testing/dxbench.h"

namespace {

constexpr int      TEXTURES = 40;
constexpr uint32_t SIDE = 256, LEVELS = 9;

uint32_t             s_format;
std::vector<uint8_t> s_levels[LEVELS];  // the source texels, packed rows

uint32_t RowBytes(uint32_t format, uint32_t w) { return format == GR_FORMAT_DXT5 ? (w + 3) / 4 * 16 : w * 4; }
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

void Copy(void* dest, int32_t pitch, uint32_t level) {
  uint32_t rowBytes = RowBytes(s_format, SIDE >> level);
  for (uint32_t y = 0; y < Rows(s_format, SIDE >> level); ++y)
    memcpy((uint8_t*)dest + (size_t)y * pitch, &s_levels[level][(size_t)y * rowBytes], rowBytes);
}

void Blt(uint32_t, void* dest, uint32_t, int32_t pitch, uint32_t level) { Copy(dest, pitch, level); }
void GetDesc(uint32_t, uint32_t dims[2], uint32_t* levels, uint32_t* flags) {
  dims[0] = dims[1] = SIDE, *levels = LEVELS, *flags = 0;
}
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

}  // namespace

int main() {
  CDxContext* context = nullptr;
  HGrDevice   device  = DxBenchOpenDevice(&context);
  if (!device)
    return 0;
  uint32_t          index = GrDeviceGetDefaultId();
  IDirect3DDevice9* d     = context->device;
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_BLT, &Blt);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_GET_DESC, &GetDesc);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_GET_FORMAT, &GetFormat);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_GET_TYPE, &GetType);
  DdiSetSlot(g_dxCallbacks, DDI_SLOT_TEXTURE_IS_VALID, &IsValid);

  printf("256 x 256 textures with 9 levels uploaded per second (create, fill, first bind):\n");
  fflush(stdout);
  for (uint32_t format : {GR_FORMAT_ARGB_8888, GR_FORMAT_DXT5}) {
    Prepare(format);
    const char* name = format == GR_FORMAT_DXT5 ? "DXT5" : "ARGB 8888";
    if (!(context->texSupportedFormats & (1u << format))) {
      printf("  %-9s  not supported by this device\n", name);
      continue;
    }
    IDxDeviceBeginScene(context);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < TEXTURES; ++i) {
      uint32_t id = 1 + i % 8;
      IDxTextureBind(context, 1, &id, 1.0f);
      IDxTextureUnbindAll(context);
      DdiCmdReleaseId release{sizeof(release), DDI_CMD_RELEASE_ID, DDI_ID_TEXTURE_DATA, id};
      DdiSubmit(index, sizeof(release), &release);
    }
    double backEnd = TEXTURES / Seconds(start);

    D3DFORMAT d3d = format == GR_FORMAT_DXT5 ? (D3DFORMAT)MAKEFOURCC('D', 'X', 'T', '5') : D3DFMT_A8R8G8B8;
    start         = std::chrono::steady_clock::now();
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
      d->SetTexture(0, nullptr);
      t->Release();
    }
    double plain = TEXTURES / Seconds(start);
    printf("  %-9s  back end %8.0f   plain Direct3D 9 loop %8.0f\n", name, backEnd, plain);
    fflush(stdout);
    GrDeviceEndFrame(device);
  }
  HandleClose(device);
  return 0;
}
