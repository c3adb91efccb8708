// Textures and materials of one colour: a single 4 x 4 block serves every
// level of the texture.
#include "base/rtl/err.h"
#include "engine/gr/gr.h"

namespace {

// The 4 x 4 block of the colour: DXT1 when fully opaque or fully
// transparent, else DXT5 (interpolated alpha half, then the colour half).
struct ColorBlock {
  uint32_t words[4];
  unsigned format;
};

ColorBlock MakeBlock(uint32_t argb) {
  ColorBlock     b     = {};
  const unsigned alpha = argb >> 24;
  const uint32_t rgb   = argb & 0xFFFFFF;
  if (alpha == 0) {
    // Both end colours 0xFFFF select three-colour mode; index 3 everywhere
    // is transparent black.
    b.words[0] = b.words[1] = 0xFFFFFFFF;
    b.format                = GR_FORMAT_DXT1;
  } else if (alpha == 255) {
    ImgDxtSolidColorBlock(b.words, rgb, true);
    b.format = GR_FORMAT_DXT1;
  } else {
    ImgDxtSolidAlphaBlock(b.words, alpha);
    ImgDxtSolidColorBlock(b.words + 2, rgb, false);
    b.format = GR_FORMAT_DXT5;
  }
  return b;
}

// The caller's bits are never handed over: the three levels share one
// block on the stack.
constexpr uint32_t KEEP_FLAGS = ~(uint32_t)GR_TEXTURE_TRANSFER_OWNERSHIP;

}  // namespace

HGrTexture GrTextureCreateSolidColor(uint32_t argb, uint32_t flags) {
  const ColorBlock b         = MakeBlock(argb);
  const void*      levels[3] = {b.words, b.words, b.words};
  return GrTextureCreate(levels, b.format, GrDims{4, 4}, 3, flags & KEEP_FLAGS);
}

HGrTexture GrTextureCreateColor(uint32_t argb) { return GrTextureCreateSolidColor(argb, 0); }

HGrTextureCube GrTextureCubeCreateSolidColor(uint32_t argb, uint32_t flags) {
  const ColorBlock b         = MakeBlock(argb);
  void*            levels[3] = {(void*)b.words, (void*)b.words, (void*)b.words};
  void* const*     faces[6]  = {levels, levels, levels, levels, levels, levels};
  return GrTextureCubeCreate(faces, b.format, GrDims{4, 4}, 3, flags & KEEP_FLAGS);
}

HGrMaterial GrMaterialCreateFromColorEx(uint32_t argb, uint32_t materialFlags, uint32_t textureFlags) {
  HGrTexture     texture = GrTextureCreateSolidColor(argb, textureFlags);
  const unsigned op      = argb >> 24 == 255 ? 0 : 7;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, materialFlags, 0);
  HandleRelease(texture);
  return material;
}

HGrMaterial GrMaterialCreateFromColor(uint32_t argb) { return GrMaterialCreateFromColorEx(argb, 0, 0); }

HGrMaterial GrBuildSpriteColored(const uint32_t* argb, uint32_t materialFlags, uint32_t textureFlags) {
  ASSERTMSG(argb, "argb");
  return GrMaterialCreateFromColorEx(*argb, materialFlags, textureFlags);
}
