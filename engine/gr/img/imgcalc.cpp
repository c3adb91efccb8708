// Level counts and level sizes.
#include "base/rtl/err.h"
#include "base/rtl/math.h"
#include "engine/gr/img/img.h"
#include "engine/gr/img/imgfmt.h"

// Counts an image's levels and sizes a level in bytes, rounded up to whole blocks. The count
// follows the longer side: 5 gives 3 levels, 6 gives 4.
unsigned ImgCalcLevelCount(const Coord2u& dims) {
  ASSERT(dims.x);
  ASSERT(dims.y);
  uint32_t m = dims.x > dims.y ? dims.x : dims.y;
  unsigned h = MathHighBitPos(m);
  // log2 rounded to the nearest integer: 1.5 x 2^h and above go up.
  if (h > 0 && !MathIsPow2(m) && (m & (1u << (h - 1))))
    return h + 2;
  return h + 1;
}

uint64_t ImgCalcLevelSize(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned level) {
  // Shifting by 32 or more would be undefined, hence the remainder. Sides that reach 0 count as 1
  // below.
  uint32_t w = dims.x >> (level % 32), h = dims.y >> (level % 32);
  w = MathNextMultiplePow2(w ? w : 1, blockSize.x);
  h = MathNextMultiplePow2(h ? h : 1, blockSize.y);
  return (uint64_t)bitCount * w * h / 8;
}

uint64_t ImgCalcFormatLevelSize(GrFormat format, const Coord2u& dims, unsigned level) {
  ASSERT(format < GR_FORMATS);
  Coord2u block;
  ImgFmtGetBlockSize(&block, format);
  return ImgCalcLevelSize(s_imgFormats[format].bits, block, dims, level);
}
