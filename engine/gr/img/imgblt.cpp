// Blitter lookup and conversions of mip chains.
#include "engine/gr/img/imgblt.h"

#include "base/rtl/err.h"
#include "base/rtl/math.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgops.h"

namespace {

// A value above 7 spills into the next field, so different keys can share a hash: source 1 with
// destination 0 and source 0 with destination 8 both give 64 before the flags. The hash alone does
// not identify a key.
uint32_t BltHash(const uint32_t* key) { return ((key[1] << 3 | key[0]) << 3) | key[2]; }

}  // namespace

// Built on the first call, so a blitter constructed as a static object elsewhere finds the
// registry ready whatever the order of static initialisation.
IGrRegistry& ImgBltRegistry() {
  static IGrRegistry s_registry(3, BltHash);
  return s_registry;
}

CImgBlitter::CImgBlitter(uint32_t destFormat, uint32_t sourceFormat, uint32_t bltFlags)
    : IGrRegistryEntry(&ImgBltRegistry(), destFormat, sourceFormat, bltFlags) {}

const CImgBlitter* ImgBltFind(const ImgBltKey& key) {
  // These calls tie in the files whose blitters register themselves, so a linker does not drop
  // objects that nothing else names. They must stay ahead of the search.
  ImgRowRegister();
  ImgBlendRegister();
  ImgAdjRegister();
  ImgFlipRegister();
  return static_cast<const CImgBlitter*>(ImgBltRegistry().Find(key.destFormat, key.sourceFormat, key.bltFlags));
}

namespace {

// A position in blocks: an integer part plus an exact fraction n / d, d a
// power of two.
struct Pos {
  uint32_t i;
  // The fraction stays below one (n < d) and is 0 / 1 on a whole block. 64 bits leave room for the
  // cross products in SameFraction.
  uint64_t n, d;
};

// The position one mip level down, without rounding: an odd integer part hands its lost half to
// the fraction. 5 becomes 2 + 1/2, then 1 + 1/4. A zero fraction goes back to a denominator of 1.
inline Pos Halve(const Pos& p) {
  if (p.i & 1)
    return {p.i >> 1, p.n + p.d, 2 * p.d};
  if (p.n)
    return {p.i >> 1, p.n, 2 * p.d};
  return {p.i >> 1, 0, 1};
}

// The inner start of the format with the narrower blocks, moved so that both
// starts name the same pixel: shift is the difference of the block shifts,
// own and other the two positions.
inline int64_t NarrowAdjust(const Pos& wide, const Pos& narrow, unsigned shift) {
  // Both distances to the next whole block are put over one denominator, the wide one is scaled to
  // narrow blocks, and the difference is the number of narrow blocks to skip. With wide at 0 +
  // 1/2, narrow at 1 and shift 2 this is (1 << 2) / 2 = 2 blocks.
  uint64_t common = wide.d > narrow.d ? wide.d : narrow.d;
  uint64_t u = wide.n ? (wide.d - wide.n) * (common / wide.d) : 0;
  uint64_t v = narrow.n ? (narrow.d - narrow.n) * (common / narrow.d) : 0;
  return ((int64_t)(u << shift) - (int64_t)v) / (int64_t)common;
}

// Whether destination and source starts keep the same place within a pixel
// and, where either format has blocks, within the smaller block.
inline bool SameFraction(const Pos& dp, unsigned dShift, const Pos& sp, unsigned sShift) {
  // Cross-multiplying compares the fractions exactly, and the remainder by m drops whole pixels. A
  // destination pixel at 1/2 against a 4-pixel source block at 1/4 (a whole pixel) differs, so the
  // copy can't go on.
  uint64_t m = dp.d * sp.d;
  if (((dp.n << dShift) * sp.d) % m != ((sp.n << sShift) * dp.d) % m)
    return false;
  if (dShift || sShift) {
    // Scales the wider block's fraction to units of the narrower one; equal block sizes leave both
    // unscaled, so the fractions themselves must agree.
    unsigned dx = dShift > sShift ? dShift - sShift : 0, sx = sShift > dShift ? sShift - dShift : 0;
    if (((dp.n * sp.d) << dx) % m != ((sp.n * dp.d) << sx) % m)
      return false;
  }
  return true;
}

// Block sides as powers of two, and the bytes of one block. Pixel formats are 1x1 blocks with
// shifts of 0, which lets one set of code serve both kinds.
struct Geometry {
  unsigned shiftX, shiftY, bytes;
};

Geometry GeometryOf(GrFormat format) {
  Coord2u block;
  ImgFmtGetBlockSize(&block, format);
  return {MathLowBitPos(block.x), MathLowBitPos(block.y), ImgFmtGetBitCount(format) * block.x * block.y / 8};
}

// Palettes count only for paletted formats.
const uint32_t* PaletteOf(GrFormat format, const uint32_t* palette, bool* paletted) {
  *paletted = ImgFmtClassify(format) & IMG_FMT_PALETTED;
  // Dropping a stray palette matters later: Prepare builds an inverse table for a palette that is
  // left, and compares the two pointers.
  return *paletted ? palette : nullptr;
}

// A prepared conversion, reused for each level that is copied. It owns scratch and inverse, and
// Free must follow the last Run.
struct Passes {
  const CImgBlitter* one;
  const CImgBlitter* two;
  uint8_t*           scratch;
  uint8_t*           inverse;

  void Run(uint8_t* dest, const uint32_t* destPalette, int32_t destPitch, const uint8_t* source,
           const uint32_t* sourcePalette, int32_t sourcePitch, const Coord2u& dims) const {
    if (!two) {
      one->Blt(dest, destPalette, inverse, destPitch, source, sourcePalette, sourcePitch, &dims);
      return;
    }
    // Scratch rows are packed for the current dims, so a buffer sized for level 0 also holds the
    // smaller levels. Only the second pass sees the destination's palette and inverse.
    int32_t scratchPitch = (int32_t)(dims.x * 4);
    one->Blt(scratch, nullptr, nullptr, scratchPitch, source, sourcePalette, sourcePitch, &dims);
    two->Blt(dest, destPalette, inverse, destPitch, scratch, nullptr, scratchPitch, &dims);
  }

  void Free() {
    if (inverse)
      ImgPalInverseFree(inverse);
    if (scratch)
      FREE(scratch);
  }
};

Passes Prepare(GrFormat destFormat, const uint32_t* destPalette, GrFormat sourceFormat, const uint32_t* sourcePalette,
               uint32_t bltFlags, uint64_t scratchPixels) {
  Passes p{};
  // Palettes are compared by address: equal contents in two arrays count as different. Two formats
  // without palettes both have null here and count as equal.
  ImgBltLookup(destFormat, sourceFormat, bltFlags, sourcePalette == destPalette, &p.one, &p.two);
  if (p.two && scratchPixels) {
    // Keeps the byte count, four per ARGB 8888 pixel, below MAX_ALLOC before it is narrowed to
    // size_t.
    ASSERT(scratchPixels < MAX_ALLOC / 4);
    p.scratch = static_cast<uint8_t*>(ALLOC((size_t)scratchPixels * 4));
  }
  if (destPalette)
    p.inverse = ImgPalInverseCreate(destPalette);
  return p;
}

}  // namespace

void ImgBltLookup(GrFormat destFormat, GrFormat sourceFormat, uint32_t bltFlags, bool palettesEqual,
                  const CImgBlitter** passOne, const CImgBlitter** passTwo) {
  *passTwo = nullptr;
  // A plain copy between equal formats would carry palette indices over unchanged, which is wrong
  // when the palettes differ, so that case goes through ARGB 8888. A blend may still be direct, as
  // its blitter is given both palettes.
  if (!(destFormat == sourceFormat && !(bltFlags & GR_BLT_BLEND) && !palettesEqual)) {
    *passOne = ImgBltFind({destFormat, sourceFormat, bltFlags});
    if (*passOne)
      return;
  }
  *passOne = ImgBltFind({GR_FORMAT_ARGB_8888, sourceFormat, 0});
  *passTwo = ImgBltFind({destFormat, GR_FORMAT_ARGB_8888, bltFlags});
  // Reached when no direct blitter was taken. The flags went to the second pass alone, since the
  // first fills a scratch buffer with nothing to preserve or blend with.
  ASSERT(*passOne);
  ASSERT(*passTwo);
}

void ImgBltCalcPitches(GrFormat format, uint32_t width, unsigned levels, int32_t* pitches) {
  Coord2u block;
  ImgFmtGetBlockSize(&block, format);
  unsigned bits = ImgFmtGetBitCount(format);
  for (unsigned i = 0; i < levels; ++i) {
    // Rounds the width up to whole blocks, then counts the bytes of block.y pixel rows: DXT1 at
    // width 2 gives 4 * 4 * 4 / 8 = 8.
    pitches[i] = (int32_t)((uint64_t)MathNextMultiplePow2(width, block.x) * block.y * bits / 8);
    width = width / 2 ? width / 2 : 1;
  }
}

void ImgBltRebuildRect(void* const* destBits, GrFormat destFormat, const Coord2u& destDims, const int32_t* destPitches,
                       const Coord2u& blockDims, unsigned blockBytes, const ImgRect& rect, unsigned level) {
  ASSERT(MathIsPow2(destDims.x));
  ASSERT(MathIsPow2(destDims.y));
  ASSERT(rect.x1 > rect.x0);
  ASSERT(rect.y1 > rect.y0);
  // Level 0 has nothing above it to filter from, and level - 1 would wrap.
  ASSERT(level);
  uint32_t aboveX = destDims.x >> (level - 1), aboveY = destDims.y >> (level - 1);
  aboveX = aboveX ? aboveX : 1;
  aboveY = aboveY ? aboveY : 1;
  // The source area is twice the rectangle in pixels. The limit applies where the level above is
  // narrower than two blocks: a 2x2 DXT level comes from a 4x4 one, not from 8x8.
  Coord2u upper = {2 * (rect.x1 - rect.x0) * blockDims.x, 2 * (rect.y1 - rect.y0) * blockDims.y};
  upper.x = upper.x > aboveX ? aboveX : upper.x;
  upper.y = upper.y > aboveY ? aboveY : upper.y;
  void* chain[2] = {
      static_cast<uint8_t*>(destBits[level - 1]) +
          2 * ((ptrdiff_t)rect.x0 * blockBytes + (ptrdiff_t)rect.y0 * destPitches[level - 1]),
      static_cast<uint8_t*>(destBits[level]) + (ptrdiff_t)rect.x0 * blockBytes + (ptrdiff_t)rect.y0 * destPitches[level],
  };
  // The two levels are passed as a small chain of their own, of which only the second is
  // generated.
  const int32_t pitches[2] = {destPitches[level - 1], destPitches[level]};
  ImgMipGenerate(chain, destFormat, &upper, pitches, 1, 2);
}

// Two rectangles are tracked per level, in destination blocks: the outer one (ox, oy) holds each
// block the copy touches, the inner one (ix, iy) those it covers whole. Inner blocks are converted
// from the same source level, the rest are filtered from the destination level above, so levels
// must be done in ascending order.
void ImgBlt(void* const* destBits, const uint32_t* destPalette, GrFormat destFormat, const Coord2u& destPos,
            const Coord2u& destDims, const int32_t* destPitches, const void* const* sourceBits,
            const uint32_t* sourcePalette, GrFormat sourceFormat, const ImgRect& sourceRect, const Coord2u& sourceDims,
            const int32_t* sourcePitches, unsigned levels, uint32_t bltFlags, unsigned* passes) {
  bool destPaletted, sourcePaletted;
  destPalette = PaletteOf(destFormat, destPalette, &destPaletted);
  sourcePalette = PaletteOf(sourceFormat, sourcePalette, &sourcePaletted);
  if (destPaletted)
    ASSERT(destPalette);
  if (sourcePaletted)
    ASSERT(sourcePalette);
  ASSERT(MathIsPow2(destDims.x));
  ASSERT(MathIsPow2(destDims.y));
  ASSERT(MathIsPow2(sourceDims.x));
  ASSERT(MathIsPow2(sourceDims.y));
  // With these bounds the unsigned subtractions below can't wrap. A start equal to the side passes
  // here but leaves an empty rectangle, which fails at ASSERT(level).
  ASSERT(destPos.x <= destDims.x);
  ASSERT(destPos.y <= destDims.y);
  ASSERT(sourceRect.x0 <= sourceDims.x);
  ASSERT(sourceRect.y0 <= sourceDims.y);
  ASSERT(sourceRect.x1 >= sourceRect.x0);
  ASSERT(sourceRect.y1 >= sourceRect.y0);
  ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || !(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA));
  ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || (ImgFmtClassify(destFormat) & IMG_FMT_COLOR));
  ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA) || (ImgFmtClassify(destFormat) & IMG_FMT_ALPHA));
  const Geometry dg = GeometryOf(destFormat), sg = GeometryOf(sourceFormat);
  const uint32_t destBlockMaskX = (1u << dg.shiftX) - 1, destBlockMaskY = (1u << dg.shiftY) - 1;
  const uint32_t sourceBlockMaskX = (1u << sg.shiftX) - 1, sourceBlockMaskY = (1u << sg.shiftY) - 1;
  ASSERT(!(destDims.x & destBlockMaskX));
  ASSERT(!(destDims.y & destBlockMaskY));
  ASSERT(!(sourceDims.x & sourceBlockMaskX));
  ASSERT(!(sourceDims.y & sourceBlockMaskY));

  // A rectangle reaching past its source ends at the source's edge.
  ImgRect inside = sourceRect;
  inside.x1 = inside.x1 < sourceDims.x ? inside.x1 : sourceDims.x;
  inside.y1 = inside.y1 < sourceDims.y ? inside.y1 : sourceDims.y;
  // Cut twice, by the source and then by the room left in the destination: {8, 8, 40, 40} of a
  // 16x16 source leaves 8x8.
  uint32_t w = inside.x1 - inside.x0, h = inside.y1 - inside.y0;
  w = w < destDims.x - destPos.x ? w : destDims.x - destPos.x;
  h = h < destDims.y - destPos.y ? h : destDims.y - destPos.y;
  const ImgRect destRect = {destPos.x, destPos.y, destPos.x + w, destPos.y + h};
  ASSERT(levels);
  ASSERT(!(destRect.x0 & destBlockMaskX));
  ASSERT(!(destRect.y0 & destBlockMaskY));
  ASSERT(!(destRect.x1 & destBlockMaskX));
  ASSERT(!(destRect.y1 & destBlockMaskY));
  ASSERTMSG(!(inside.x0 & sourceBlockMaskX), "!(sourceRect.x0 & sourceBlockMaskX)");
  ASSERTMSG(!(inside.y0 & sourceBlockMaskY), "!(sourceRect.y0 & sourceBlockMaskY)");
  ASSERTMSG(!(inside.x1 & sourceBlockMaskX), "!(sourceRect.x1 & sourceBlockMaskX)");
  ASSERTMSG(!(inside.y1 & sourceBlockMaskY), "!(sourceRect.y1 & sourceBlockMaskY)");
  // A 4,096 side has MAX_LEVEL_COUNT levels.
  ASSERT(levels <= MAX_LEVEL_COUNT);

  // Level 0 is the largest area converted, so its w * h sizes the scratch for the whole chain.
  Passes p = Prepare(destFormat, destPalette, sourceFormat, sourcePalette, bltFlags, (uint64_t)w * h);
  int32_t destPitchStore[MAX_LEVEL_COUNT], sourcePitchStore[MAX_LEVEL_COUNT];
  if (!destPitches) {
    ImgBltCalcPitches(destFormat, destDims.x, levels, destPitchStore);
    destPitches = destPitchStore;
  }
  if (!sourcePitches) {
    ImgBltCalcPitches(sourceFormat, sourceDims.x, levels, sourcePitchStore);
    sourcePitches = sourcePitchStore;
  }

  // Level 0 in blocks.
  uint32_t ox0 = destRect.x0 >> dg.shiftX, oy0 = destRect.y0 >> dg.shiftY;
  uint32_t ox1 = destRect.x1 >> dg.shiftX, oy1 = destRect.y1 >> dg.shiftY;
  uint32_t ix1 = ox1, iy1 = oy1;
  // Exact starts, kept apart from the rounded block numbers so that rounding doesn't build up from
  // level to level.
  Pos dx = {ox0, 0, 1}, dy = {oy0, 0, 1};
  Pos sx = {inside.x0 >> sg.shiftX, 0, 1}, sy = {inside.y0 >> sg.shiftY, 0, 1};
  const Coord2u blockDims = {1u << dg.shiftX, 1u << dg.shiftY};

  unsigned level = 0;
  for (; level < levels; ++level) {
    // Rounds up: a block covered only in part at its start is left to the rebuild.
    int64_t ix0 = ox0 + (dx.n != 0), iy0 = oy0 + (dy.n != 0);
    int64_t isx0 = sx.i + (sx.n != 0), isy0 = sy.i + (sy.n != 0);
    // With unequal blocks, rounding up moves the two starts by different distances, so the
    // narrower side skips further to meet the wider one.
    if (dg.shiftX != sg.shiftX) {
      if (sg.shiftX < dg.shiftX)
        isx0 += NarrowAdjust(dx, sx, dg.shiftX - sg.shiftX);
      else
        ix0 += NarrowAdjust(sx, dx, sg.shiftX - dg.shiftX);
    }
    if (dg.shiftY != sg.shiftY) {
      if (sg.shiftY < dg.shiftY)
        isy0 += NarrowAdjust(dy, sy, dg.shiftY - sg.shiftY);
      else
        iy0 += NarrowAdjust(sy, dy, sg.shiftY - dg.shiftY);
    }
    // No whole block is left. The outer rectangle already belongs to this level, so level is not
    // advanced and the loop below rebuilds it.
    if (ix0 >= ix1 || iy0 >= iy1)
      break;
    ASSERT(destBits[level]);
    ASSERT(sourceBits[level]);
    uint8_t* dest =
        static_cast<uint8_t*>(destBits[level]) + ix0 * (int64_t)dg.bytes + iy0 * (int64_t)destPitches[level];
    const uint8_t* source = static_cast<const uint8_t*>(sourceBits[level]) + isx0 * (int64_t)sg.bytes +
                            isy0 * (int64_t)sourcePitches[level];
    const Coord2u dims = {(uint32_t)(ix1 - ix0) << dg.shiftX, (uint32_t)(iy1 - iy0) << dg.shiftY};
    p.Run(dest, destPalette, destPitches[level], source, sourcePalette, sourcePitches[level], dims);

    // The outer blocks the copy left out come from the level above.
    auto rebuild = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
      ImgBltRebuildRect(destBits, destFormat, destDims, destPitches, blockDims, dg.bytes, {x0, y0, x1, y1}, level);
    };
    // Top and bottom strips take the full width, left and right only the inner rows, so corners
    // are filtered once. A copy of pixels 1 to 4 in both images has outer 0 to 3 and inner 1 to 2
    // at level 1, ends excluded. At level 0 the rectangles coincide and nothing is rebuilt.
    if (oy0 < iy0)
      rebuild(ox0, oy0, ox1, (uint32_t)iy0);
    if (iy1 < oy1)
      rebuild(ox0, iy1, ox1, oy1);
    if (ox0 < ix0 && iy0 < iy1)
      rebuild(ox0, (uint32_t)iy0, (uint32_t)ix0, iy1);
    if (ix1 < ox1 && iy0 < iy1)
      rebuild(ix1, (uint32_t)iy0, ox1, iy1);

    dx = Halve(dx);
    dy = Halve(dy);
    sx = Halve(sx);
    sy = Halve(sy);
    // Inner ends round down and outer ends round up: an end of 5 becomes 2 and 3.
    ix1 >>= 1;
    iy1 >>= 1;
    ox1 = (ox1 + 1) >> 1;
    oy1 = (oy1 + 1) >> 1;
    ox0 = dx.i;
    oy0 = dy.i;
    if (level + 1 < levels &&
        !(ix1 > ox0 && iy1 > oy0 && SameFraction(dx, dg.shiftX, sx, sg.shiftX) &&
          SameFraction(dy, dg.shiftY, sy, sg.shiftY))) {
      // The bounds were already halved for the next level, and break skips the loop's own
      // increment; without this the level just copied would be rebuilt with the wrong rectangle.
      ++level;
      break;
    }
  }
  // Fails when level 0 itself had nothing to copy, as no level above could supply the rest.
  ASSERT(level);
  // Levels where the copy no longer lines up are filtered down whole.
  for (; level < levels; ++level) {
    ImgBltRebuildRect(destBits, destFormat, destDims, destPitches, blockDims, dg.bytes, {ox0, oy0, ox1, oy1}, level);
    // Start down and end up keeps the rectangle at least one block wide, as ImgBltRebuildRect
    // requires.
    ox0 >>= 1;
    oy0 >>= 1;
    ox1 = (ox1 + 1) >> 1;
    oy1 = (oy1 + 1) >> 1;
  }
  p.Free();
  // Free leaves the blitter pointers alone, so two can still be read.
  if (passes)
    *passes = p.two ? 2 : 1;
}

// Converts each level whole from the source level of the same number, with no mip filter; both
// images share dims.
void ImgBltLevels(void* const* destBits, const uint32_t* destPalette, GrFormat destFormat, const int32_t* destPitches,
                  const void* const* sourceBits, const uint32_t* sourcePalette, GrFormat sourceFormat,
                  const int32_t* sourcePitches, const Coord2u& dims, unsigned levels, uint32_t bltFlags,
                  unsigned* passes) {
  bool destPaletted, sourcePaletted;
  destPalette = PaletteOf(destFormat, destPalette, &destPaletted);
  sourcePalette = PaletteOf(sourceFormat, sourcePalette, &sourcePaletted);
  if (destPaletted)
    ASSERT(destPalette);
  if (sourcePaletted)
    ASSERT(sourcePalette);
  // Bounds the two pitch arrays on the stack.
  ASSERT(levels <= MAX_LEVEL_COUNT);
  int32_t destPitchStore[MAX_LEVEL_COUNT], sourcePitchStore[MAX_LEVEL_COUNT];
  if (!destPitches) {
    ImgBltCalcPitches(destFormat, dims.x, levels, destPitchStore);
    destPitches = destPitchStore;
  }
  if (!sourcePitches) {
    ImgBltCalcPitches(sourceFormat, dims.x, levels, sourcePitchStore);
    sourcePitches = sourcePitchStore;
  }
  Passes p = Prepare(destFormat, destPalette, sourceFormat, sourcePalette, bltFlags, (uint64_t)dims.x * dims.y);
  Coord2u levelDims = dims;
  for (unsigned level = 0; level < levels; ++level) {
    ASSERT(destBits[level]);
    ASSERT(sourceBits[level]);
    p.Run(static_cast<uint8_t*>(destBits[level]), destPalette, destPitches[level],
          static_cast<const uint8_t*>(sourceBits[level]), sourcePalette, sourcePitches[level], levelDims);
    // A side that reaches 1 stays there while the other goes on halving, as in a 4096x4 chain.
    levelDims.x = levelDims.x > 1 ? levelDims.x >> 1 : 1;
    levelDims.y = levelDims.y > 1 ? levelDims.y >> 1 : 1;
  }
  p.Free();
  if (passes)
    *passes = p.two ? 2 : 1;
}
