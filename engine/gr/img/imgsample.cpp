// Alpha sampling of DXT5 levels.
#include "base/rtl/err.h"
#include "base/rtl/math.h"
#include "engine/gr/img/imgdxt.h"

namespace {

// Callers compute coordinates: they are taken into 0..1, NaN as 0.
inline float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

}  // namespace

// Reads one texel's alpha without decoding the whole block: the coordinates pick a texel, the
// texel its 16-byte block and 3-bit index.
unsigned ImgSampleAlpha(const void* bits, GrFormat format, const Coord2u& dims, const float uv[2]) {
  ASSERT(bits);
  ASSERT(format == GR_FORMAT_DXT5);
  ASSERT(dims.x && dims.y);
  ASSERT(uv);
  uint32_t x = MathFloorToUnsigned(Clamp01(uv[0]) * (float)(dims.x - 1));
  uint32_t y = MathFloorToUnsigned(Clamp01(uv[1]) * (float)(dims.y - 1));
  // For sides past 2^24 the float of side - 1 can round up, so the product may pass the last
  // texel.
  x = x < dims.x ? x : dims.x - 1;
  y = y < dims.y ? y : dims.y - 1;
  const uint8_t* block = static_cast<const uint8_t*>(bits) + ((size_t)(y / 4) * ((dims.x + 3) / 4) + x / 4) * 16;
  unsigned texel = 4 * (y % 4) + x % 4;
  unsigned m = (unsigned)(ImgDxtAlphaIndices(block) >> (3 * texel)) & 7;
  unsigned a0 = block[0], a1 = block[1];
  if (m < 2)
    return m ? a1 : a0;
  // Six steps between the ends: 200, 100 and m 2 give (6 * 200 + 100 + 3) / 7 = 186.
  if (a0 > a1)
    return ((8 - m) * a0 + (m - 1) * a1 + 3) / 7;
  if (m >= 6)
    return m == 6 ? 0 : 255;
  return ((6 - m) * a0 + (m - 1) * a1 + 3) / 5;
}
