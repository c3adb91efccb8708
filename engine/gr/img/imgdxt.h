#pragma once
// Block decoding helpers shared by the codec, the blitters and the mip
// filters. Blocks are read as little-endian bytes.

#include <cstdint>
#include <cstring>

#include "engine/gr/img/img.h"

inline uint32_t ImgLoad32(const void* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline uint16_t ImgLoad16(const void* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}
inline void ImgStore32(void* p, uint32_t v) { memcpy(p, &v, 4); }
inline void ImgStore16(void* p, uint16_t v) { memcpy(p, &v, 2); }

// The ARGB 8888 word of an RGB 565 colour, widened, alpha 255.
uint32_t ImgDxt565ToArgb(unsigned c);

// The four colours of a colour half (8 bytes). Four-colour halves (colour 0
// greater than colour 1) are opaque; in a three-colour half index 3 is the
// mid colour, with alpha 0 when transparent is set (DXT1), else opaque.
void ImgDxtColorPalette(uint32_t out[4], const void* colorHalf, bool transparent);
// The eight alphas of an interpolated-alpha half.
void ImgDxtAlphaPalette(uint8_t out[8], unsigned a0, unsigned a1);
// The 16 3-bit indices of an interpolated-alpha half as one 48-bit value.
uint64_t ImgDxtAlphaIndices(const void* half);

inline bool ImgDxtIsFourColor(const void* colorHalf) {
  return ImgLoad16(colorHalf) > ImgLoad16(static_cast<const uint8_t*>(colorHalf) + 2);
}

// The alpha encoding and colour mode that the blitters use for a block format.
struct ImgDxtKind {
  unsigned alphaEnc, colorMode;
};
constexpr ImgDxtKind ImgDxtKindOf(GrFormat format) {
  switch (format) {
    case GR_FORMAT_DXT1: return {DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT};
    case GR_FORMAT_DXT2: return {DXT_ALPHA_EXPLICIT, DXT_COLOR_PREMULTIPLIED};
    case GR_FORMAT_DXT3: return {DXT_ALPHA_EXPLICIT, DXT_COLOR_STRAIGHT};
    case GR_FORMAT_DXT4: return {DXT_ALPHA_INTERPOLATED, DXT_COLOR_PREMULTIPLIED};
    case GR_FORMAT_DXTA: return {DXT_ALPHA_INTERPOLATED, DXT_COLOR_NONE};
    case GR_FORMAT_DXTL: return {DXT_ALPHA_INTERPOLATED, DXT_COLOR_LUMINANCE};
    default: return {DXT_ALPHA_INTERPOLATED, DXT_COLOR_STRAIGHT};
  }
}
