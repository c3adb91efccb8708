// Row converters: copies, conversions to and from ARGB 8888, block encoding
// and decoding, blends, writes into one half of a block, and direct paths
// between frequent pairs (which give the pixels of the two-pass conversion
// through ARGB 8888).
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgprec.h"

namespace {

// In the packed form used throughout, alpha sits in bits 24 to 31, red in 16 to 23, green in 8 to
// 15 and blue in 0 to 7. These helpers work on the integer value, so they don't depend on the
// order of its bytes in memory.
inline unsigned A(uint32_t c) { return c >> 24; }
inline unsigned R(uint32_t c) { return (c >> 16) & 0xFF; }
inline unsigned G(uint32_t c) { return (c >> 8) & 0xFF; }
inline unsigned B(uint32_t c) { return c & 0xFF; }
// The arguments are not masked, so each must already be within 0..255; a larger one would spill
// into the channel above it. Argb(255, 0x12, 0x34, 0x56) gives 0xFF123456.
inline uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }

// Alpha takes no part, so a transparent pixel gets the same luminance as an opaque one of that
// colour.
inline unsigned Luminance(uint32_t c) { return ImgLuminance(R(c), G(c), B(c)); }
// Besides being the stored form of an RGB_565 pixel, this 16-bit value is the index into the
// inverse palette in Write, so both uses must keep the same bit layout: red from bit 11, green
// from bit 5, blue from bit 0.
inline unsigned To565(uint32_t c) { return ImgDn5From8(R(c)) << 11 | ImgDn6From8(G(c)) << 5 | ImgDn5From8(B(c)); }

// Being constexpr, this can choose a branch of "if constexpr", so a routine is compiled with only
// the block loop or only the pixel loop.
constexpr bool IsBlock(GrFormat f) { return s_imgFormats[f].blockLog2 != 0; }
// The unit is one pixel for a 1x1 format and one 4x4 block for a block format. Offsets therefore
// multiply it by a pixel column in the first case and by a block column in the second.
constexpr unsigned UnitBytes(GrFormat f) { return ImgFmtUnitBytes(f); }

// ---------------------------------------------------------------- pixels

// One pixel of a 1x1 format as ARGB 8888.
template <GrFormat F>
inline uint32_t Read(const uint8_t* p, const uint32_t* palette) {
  // Only the branch for F is compiled. The palette is read by the P_8 branch alone, so callers
  // with other formats may pass null for it.
  if constexpr (F == GR_FORMAT_ARGB_8888) {
    return ImgLoad32(p);
  } else if constexpr (F == GR_FORMAT_XRGB_8888) {
    // The stored top byte is ignored and replaced by 255, so the pixel reads as opaque whatever
    // was left there.
    return ImgLoad32(p) | 0xFF000000u;
  } else if constexpr (F == GR_FORMAT_ARGB_4444) {
    unsigned v = ImgLoad16(p);
    return Argb(ImgUp8From4(v >> 12), ImgUp8From4((v >> 8) & 15), ImgUp8From4((v >> 4) & 15), ImgUp8From4(v & 15));
  } else if constexpr (F == GR_FORMAT_ARGB_1555) {
    unsigned v = ImgLoad16(p);
    // The single alpha bit becomes 0 or 255, with nothing between; each colour field is five bits
    // wide.
    return Argb(v & 0x8000 ? 255 : 0, ImgUp8From5((v >> 10) & 31), ImgUp8From5((v >> 5) & 31), ImgUp8From5(v & 31));
  } else if constexpr (F == GR_FORMAT_RGB_888) {
    // The bytes lie in memory as blue, green, red, and the format has no alpha, so the pixel is
    // opaque.
    return Argb(255, p[2], p[1], p[0]);
  } else if constexpr (F == GR_FORMAT_RGB_565) {
    return ImgDxt565ToArgb(ImgLoad16(p));
  } else if constexpr (F == GR_FORMAT_RGB_555) {
    unsigned v = ImgLoad16(p);
    return Argb(255, ImgUp8From5((v >> 10) & 31), ImgUp8From5((v >> 5) & 31), ImgUp8From5(v & 31));
  } else if constexpr (F == GR_FORMAT_R_32F) {
    // Render-target values outside 0..1 are clamped, NaN reads as 0.
    float f;
    // Copying the bytes avoids reading a float through a pointer that may not be aligned for one.
    memcpy(&f, p, 4);
    // The test is written as f > 0 because every comparison with NaN is false, which sends NaN to
    // the 0.0 branch. It also keeps the later conversion to unsigned within 0..255: 0.5 gives
    // 127.5 and then 127, and anything from 1 up gives 255.
    double v = f > 0 ? (f < 1 ? (double)f : 1.0) : 0.0;
    unsigned grey = (unsigned)std::floor(255.0 * v);
    return Argb(255, grey, grey, grey);
  } else if constexpr (F == GR_FORMAT_AL_88) {
    // Byte 0 is the luminance, repeated in the three colour channels, and byte 1 is the alpha.
    return Argb(p[1], p[0], p[0], p[0]);
  } else if constexpr (F == GR_FORMAT_AL_44) {
    unsigned l = ImgUp8From4(p[0] & 15);
    return Argb(ImgUp8From4(p[0] >> 4), l, l, l);
  } else if constexpr (F == GR_FORMAT_AL_8) {
    // The multiplication repeats the byte in all four channels, alpha included: 0x80 becomes
    // 0x80808080. L_8 below differs in that its alpha is fixed at 255.
    return p[0] * 0x01010101u;
  } else if constexpr (F == GR_FORMAT_L_8) {
    return 0xFF000000u | p[0] * 0x010101u;
  } else if constexpr (F == GR_FORMAT_A_8) {
    // The colour is white, so only the alpha carries information. The cast comes before the shift
    // because a plain int would be shifted into its sign bit for values from 128 up.
    return (uint32_t)p[0] << 24 | 0xFFFFFF;
  } else if constexpr (F == GR_FORMAT_P_8) {
    // The index is not checked, so the palette must hold an entry for every index that occurs in
    // the row, which can be up to 255.
    return palette[p[0]];
  } else {
    // A format without a branch of its own stops the compilation here instead of being read as
    // VU_88.
    static_assert(F == GR_FORMAT_VU_88);
    // The two signed bytes are moved to 0..255 by adding 128: -128 becomes 0, 0 becomes 128 and
    // 127 becomes 255. Write subtracts the same 128, so red and green survive a round trip, while
    // blue is a constant 255.
    return Argb(255, (128 + (int8_t)p[0]) & 0xFF, (128 + (int8_t)p[1]) & 0xFF, 255);
  }
}

// One ARGB 8888 pixel written in a 1x1 format.
template <GrFormat F>
inline void Write(uint8_t* p, uint32_t c, const uint8_t* inverse) {
  // For XRGB_8888 the alpha byte is stored as it comes; Read masks it out again by forcing 255.
  if constexpr (F == GR_FORMAT_ARGB_8888 || F == GR_FORMAT_XRGB_8888) {
    ImgStore32(p, c);
  } else if constexpr (F == GR_FORMAT_ARGB_4444) {
    ImgStore16(p, (uint16_t)(ImgDn4From8(A(c)) << 12 | ImgDn4From8(R(c)) << 8 | ImgDn4From8(G(c)) << 4 |
                             ImgDn4From8(B(c))));
  } else if constexpr (F == GR_FORMAT_ARGB_1555) {
    // Alpha is cut at the middle: 127 stores a clear bit and 128 a set one. The P_8 branch uses
    // the same threshold.
    ImgStore16(p, (uint16_t)((A(c) >= 128) << 15 | ImgDn5From8(R(c)) << 10 | ImgDn5From8(G(c)) << 5 |
                             ImgDn5From8(B(c))));
  } else if constexpr (F == GR_FORMAT_RGB_888) {
    p[0] = (uint8_t)B(c);
    p[1] = (uint8_t)G(c);
    p[2] = (uint8_t)R(c);
  } else if constexpr (F == GR_FORMAT_RGB_565) {
    ImgStore16(p, (uint16_t)To565(c));
  } else if constexpr (F == GR_FORMAT_RGB_555) {
    ImgStore16(p, (uint16_t)(ImgDn5From8(R(c)) << 10 | ImgDn5From8(G(c)) << 5 | ImgDn5From8(B(c))));
  } else if constexpr (F == GR_FORMAT_AL_88) {
    p[0] = (uint8_t)Luminance(c);
    p[1] = (uint8_t)A(c);
  } else if constexpr (F == GR_FORMAT_AL_44) {
    p[0] = (uint8_t)(ImgDn4From8(A(c)) << 4 | ImgDn4From8(Luminance(c)));
  } else if constexpr (F == GR_FORMAT_AL_8 || F == GR_FORMAT_L_8) {
    // The one byte takes the luminance for both formats, so the pixel's own alpha is not stored in
    // AL_8.
    p[0] = (uint8_t)Luminance(c);
  } else if constexpr (F == GR_FORMAT_A_8) {
    p[0] = (uint8_t)A(c);
  } else if constexpr (F == GR_FORMAT_P_8) {
    // The inverse table needs 65537 entries: 0 to 65535 give the palette index for a 565 colour,
    // and entry 65536 gives the index for pixels with alpha below 128. The table must belong to
    // the destination's palette.
    p[0] = A(c) >= 128 ? inverse[To565(c)] : inverse[65536];
  } else {
    static_assert(F == GR_FORMAT_VU_88);
    // The unsigned subtraction may wrap, but the cast keeps the low byte, which is the right
    // signed value: 0 gives 0x80 (-128), 128 gives 0 and 255 gives 127. Blue and alpha are
    // dropped.
    p[0] = (uint8_t)(R(c) - 128);
    p[1] = (uint8_t)(G(c) - 128);
  }
}

// ---------------------------------------------------------------- blocks

// The 16 texels of a block as ARGB 8888.
template <GrFormat F>
inline void Decode(uint32_t texels[16], const uint8_t* block) {
  // The kind tells the decoder how the alpha and colour parts of F are stored. DXTA and DXTN then
  // need their texels rearranged, because their channels are not meant as plain ARGB.
  ImgDxtKind kind = ImgDxtKindOf(F);
  ImgDxtDecodeBlock(texels, block, kind.alphaEnc, kind.colorMode);
  // The OR sets the three colour channels to 255 and leaves the decoded alpha alone, the same
  // meaning that Read gives to A_8.
  if constexpr (F == GR_FORMAT_DXTA) {
    for (unsigned t = 0; t < 16; ++t)
      texels[t] |= 0xFFFFFF;  // white with the block's alpha
  } else if constexpr (F == GR_FORMAT_DXTN) {
    for (unsigned t = 0; t < 16; ++t)  // red from the interpolated half
      texels[t] = 0xFF000000u | A(texels[t]) << 16 | (texels[t] & 0xFFFF);
  }
}

// 16 texels encoded into a block (the texels are used as scratch).
template <GrFormat F>
inline void Encode(uint8_t* block, uint32_t texels[16]) {
  // This is the reverse of the DXTN step in Decode: red moves to the alpha channel, green and blue
  // stay, and the red channel is filled with the constant 0x80. So 0xFF408090 becomes 0x40808090,
  // which decodes to red 0x40 again, apart from the loss in encoding. The source's alpha is
  // discarded.
  if constexpr (F == GR_FORMAT_DXTN)
    for (unsigned t = 0; t < 16; ++t)
      texels[t] = R(texels[t]) << 24 | 0x800000 | (texels[t] & 0xFFFF);
  ImgDxtKind kind = ImgDxtKindOf(F);
  uint32_t words[4];
  unsigned count;
  // DXTN names the straight colour mode itself instead of taking the one in its kind, because its
  // texels were rearranged above.
  ImgDxtEncodeBlock(words, &count, texels, kind.alphaEnc, F == GR_FORMAT_DXTN ? DXT_COLOR_STRAIGHT : kind.colorMode);
  // The encoder reports its result in 32-bit words, so the byte count is four times that. The
  // array has room for 16 bytes, the size of a block with both halves.
  memcpy(block, words, 4 * count);
}

// The texels of the block at (bx, by) blocks from ARGB 8888 rows; texels
// outside dims repeat the last texel read, in row order.
inline void Gather(uint32_t texels[16], const uint8_t* source, int32_t pitch, unsigned bx, unsigned by,
                   const Coord2u& dims) {
  // This start value doesn't reach a texel: the block counts are rounded up from dims, so the
  // first texel of each visited block lies inside the image and sets it.
  uint32_t last = 0;
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 4; ++x) {
      unsigned px = 4 * bx + x, py = 4 * by + y;
      // In an image 2 by 2 with pixels a b over c d, the block becomes a b b b, c d d d, and then
      // two rows of d. Rows below the image thus repeat the last pixel read, not the pixel above
      // them. The check also keeps reads inside the source.
      if (px < dims.x && py < dims.y)
        last = ImgLoad32(source + (ptrdiff_t)py * pitch + 4 * px);
      texels[4 * y + x] = last;
    }
}

// Rounding up counts a partly covered block as a whole one: 0 rows give 0 blocks, 1 to 4 give 1,
// and 5 give 2. Loops over these counts therefore do nothing for an empty image.
inline unsigned BlockRows(const Coord2u& d) { return (d.y + 3) / 4; }
inline unsigned BlockCols(const Coord2u& d) { return (d.x + 3) / 4; }

// ---------------------------------------------------------------- routines

struct Blitter : CImgBlitter {
  // The routines below inherit this constructor, and the REG lines pass their arguments in its
  // order: destination format, source format, flags.
  Blitter(uint32_t destFormat, uint32_t sourceFormat, uint32_t bltFlags)
      : CImgBlitter(destFormat, sourceFormat, bltFlags) {}
};

// Same format: rows of bytes.
template <GrFormat F>
struct Copy : Blitter {
  using Blitter::Blitter;
  // Only the unit size and block shape of F matter here, as no pixel is interpreted. That is why
  // the registrations use one instantiation for several formats of equal size, such as RGB_565 for
  // ARGB_4444 and AL_88.
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    // For a block format a row is one row of blocks, so both the byte count and the number of rows
    // are in blocks. A DXT1 image 5 pixels wide has 2 blocks, or 16 bytes, per row.
    size_t row = IsBlock(F) ? (size_t)BlockCols(*dims) * UnitBytes(F) : (size_t)dims->x * UnitBytes(F);
    unsigned rows = IsBlock(F) ? BlockRows(*dims) : dims->y;
    if (!row || !rows)
      return;
    // When both pitches equal the row size, the rows follow each other without gaps and one move
    // does the work. Equal but larger pitches don't qualify, since the bytes between the rows of
    // the destination must stay as they are. A negative pitch becomes a huge size_t and fails the
    // test.
    if ((size_t)destPitch == row && (size_t)sourcePitch == row) {
      memmove(dest, source, row * rows);
      return;
    }
    // The row number is widened to ptrdiff_t before the multiplication because the pitch is
    // signed: in unsigned arithmetic a negative pitch would turn into a large forward offset. The
    // same cast is needed wherever a row offset is formed in this file.
    for (unsigned y = 0; y < rows; ++y)
      memmove(dest + (ptrdiff_t)y * destPitch, source + (ptrdiff_t)y * sourcePitch, row);
  }
};

// A source read as ARGB 8888 and written to a 1x1 destination (conversions
// to and from ARGB 8888 and the direct paths).
template <GrFormat D, GrFormat S>
struct Convert : Blitter {
  using Blitter::Blitter;
  // The pixels pass through ARGB 8888 one value at a time, without a buffer for the whole image.
  // Since Read or Decode and then Write are the same steps as in two separate passes, the result
  // is the same too.
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t* destInverse, int32_t destPitch, const uint8_t* source,
           const uint32_t* sourcePalette, int32_t sourcePitch, const Coord2u* dims) const override {
    if constexpr (IsBlock(S)) {
      uint32_t texels[16];
      for (unsigned by = 0; by < BlockRows(*dims); ++by)
        for (unsigned bx = 0; bx < BlockCols(*dims); ++bx) {
          // Each source block is decoded once, and its texels are then spread over up to four
          // destination rows.
          Decode<S>(texels, source + (ptrdiff_t)by * sourcePitch + bx * UnitBytes(S));
          // The whole block is decoded but only texels inside dims are written. With dims 5 by 5
          // the second block of the first row contributes one column, so the destination needs no
          // room for the padding.
          for (unsigned y = 0; y < 4 && 4 * by + y < dims->y; ++y)
            for (unsigned x = 0; x < 4 && 4 * bx + x < dims->x; ++x)
              Write<D>(dest + (ptrdiff_t)(4 * by + y) * destPitch + (4 * bx + x) * UnitBytes(D), texels[4 * y + x],
                       destInverse);
        }
    } else {
      for (unsigned y = 0; y < dims->y; ++y) {
        uint8_t* d = dest + (ptrdiff_t)y * destPitch;
        const uint8_t* s = source + (ptrdiff_t)y * sourcePitch;
        for (unsigned x = 0; x < dims->x; ++x)
          Write<D>(d + x * UnitBytes(D), Read<S>(s + x * UnitBytes(S), sourcePalette), destInverse);
      }
    }
  }
};

// Any source to ARGB 8888.
template <GrFormat S>
using Expand = Convert<GR_FORMAT_ARGB_8888, S>;

// Visits every block of an ARGB 8888 source gathered into 16 texels, with
// the destination block it lands on.
template <GrFormat D, class Proc>
void ForEachGatheredBlock(uint8_t* dest, int32_t destPitch, const uint8_t* source, int32_t sourcePitch,
                          const Coord2u& dims, Proc proc) {
  uint32_t texels[16];
  for (unsigned by = 0; by < BlockRows(dims); ++by)
    for (unsigned bx = 0; bx < BlockCols(dims); ++bx) {
      // The texels are gathered anew for each block, so proc may overwrite them, which the encoder
      // does.
      Gather(texels, source, sourcePitch, bx, by, dims);
      proc(dest + (ptrdiff_t)by * destPitch + bx * UnitBytes(D), texels);
    }
}

// ARGB 8888 to a block format.
template <GrFormat D>
struct EncodeFromArgb : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    // A block like the one before it (runs of one colour, rows of a
    // gradient) takes the same bytes without encoding again.
    uint32_t       last[16];
    // Null means that nothing has been encoded yet; the test on it comes first because the saved
    // texels are still uninitialised then.
    const uint8_t* lastBlock = nullptr;
    ForEachGatheredBlock<D>(dest, destPitch, source, sourcePitch, *dims, [&](uint8_t* block, uint32_t* texels) {
      if (lastBlock && memcmp(last, texels, sizeof(last)) == 0) {
        // The bytes are taken from the destination block written earlier, which stays unchanged
        // for the rest of the call because each block is written once. The pointer stays on that
        // encoded block, so a long run keeps copying from the same place, across block rows too.
        memcpy(block, lastBlock, UnitBytes(D));
        return;
      }
      // The copy must be made before encoding: Encode uses the texels as scratch, and a later
      // comparison against altered texels would miss or mistake a match.
      memcpy(last, texels, sizeof(last));
      Encode<D>(block, texels);
      lastBlock = block;
    });
  }
};

// ARGB 8888 into the alpha half of DXT3 or DXT5 blocks; the colour half stays.
template <GrFormat D>
struct AlphaHalfFromArgb : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    // The alpha half alone is encoded: the colour half would be thrown away.
    ForEachGatheredBlock<D>(dest, destPitch, source, sourcePitch, *dims, [](uint8_t* block, uint32_t* texels) {
      uint32_t words[4];
      unsigned resultCount;
      ImgDxtEncodeBlock(words, &resultCount, texels, ImgDxtKindOf(D).alphaEnc, DXT_COLOR_NONE);
      ASSERT(resultCount == 2);
      // The alpha half is the first 8 bytes of the 16-byte block, so bytes 8 to 15, the colour
      // half, are not touched.
      memcpy(block, words, 8);
    });
  }
};

// ARGB 8888 into DXT1 keeping the destination's colour (flag 4) or alpha (2).
template <uint32_t KEEP>
struct Dxt1KeepFromArgb : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    ForEachGatheredBlock<GR_FORMAT_DXT1>(dest, destPitch, source, sourcePitch, *dims,
                                         [](uint8_t* block, uint32_t* texels) {
                                           uint32_t old[16];
                                           // DXT1 has no separate alpha half: transparency is part
                                           // of its colour indices. Keeping one part therefore
                                           // means decoding the old block, merging it with the new
                                           // texels and encoding the whole again, so the kept
                                           // colour may shift a little.
                                           Decode<GR_FORMAT_DXT1>(old, block);
                                           // With the colour kept, an old texel 0xFF0000FF and a
                                           // source texel 0x00FF0000 give 0x000000FF: the old
                                           // blue, now transparent. With the other flag they give
                                           // 0xFFFF0000.
                                           for (unsigned t = 0; t < 16; ++t)
                                             texels[t] = KEEP == GR_BLT_PRESERVE_DEST_RGB
                                                             ? (old[t] & 0xFFFFFF) | (texels[t] & 0xFF000000u)
                                                             : (texels[t] & 0xFFFFFF) | (old[t] & 0xFF000000u);
                                           uint32_t words[4];
                                           unsigned resultCount;
                                           ImgDxtEncodeBlock(words, &resultCount, texels, DXT_ALPHA_NONE,
                                                             DXT_COLOR_STRAIGHT);
                                           ASSERT(resultCount == 2);
                                           memcpy(block, words, 8);
                                         });
  }
};

// Block to block, one block at a time.
template <GrFormat D, GrFormat S, class Proc>
void ForEachBlockPair(uint8_t* dest, int32_t destPitch, const uint8_t* source, int32_t sourcePitch,
                      const Coord2u& dims, Proc proc) {
  // Source and destination advance by their own unit sizes, so an 8-byte DXTA block can feed a
  // 16-byte DXT5 block. Blocks at the right and bottom edges are handled whole, including texels
  // outside dims.
  for (unsigned by = 0; by < BlockRows(dims); ++by)
    for (unsigned bx = 0; bx < BlockCols(dims); ++bx)
      proc(dest + (ptrdiff_t)by * destPitch + bx * UnitBytes(D), source + (ptrdiff_t)by * sourcePitch + bx * UnitBytes(S));
}

// The body comes in through the variable arguments because braces don't protect commas in a macro
// call: a declaration of two variables would otherwise be split in two arguments. The body becomes
// a lambda that sees only the blocks d and s, so a return in it ends the current block and not the
// whole image.
#define BLOCK_ROUTINE(NAME, D, S, ...)                                                                       \
  struct NAME : Blitter {                                                                                     \
    using Blitter::Blitter;                                                                                   \
    void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source,        \
             const uint32_t*, int32_t sourcePitch, const Coord2u* dims) const override {                      \
      ForEachBlockPair<D, S>(dest, destPitch, source, sourcePitch, *dims,                                     \
                             [](uint8_t* d, const uint8_t* s) __VA_ARGS__);                                          \
    }                                                                                                         \
  };

// An 8-byte alpha half (the source's first 8 bytes) replaces the destination's.
template <GrFormat D, GrFormat S>
struct AlphaHalfCopy : Blitter {
  using Blitter::Blitter;
  // This works without decoding because the alpha half has the same layout on both sides: for DXT5
  // and DXTA it is the interpolated form, for the DXT3 pair the explicit one.
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    ForEachBlockPair<D, S>(dest, destPitch, source, sourcePitch, *dims,
                           [](uint8_t* d, const uint8_t* s) { memcpy(d, s, 8); });
  }
};

// Interpolated alpha to explicit 4-bit alpha.
inline void ExplicitFromInterpolated(uint8_t* d, const uint8_t* s) {
  uint32_t texels[16] = {};
  ImgDxtDecodeAlpha(texels, s);
  uint64_t bits = 0;
  // Each alpha is rounded to the nearest of 16 levels: 8 gives 248 / 255 = 0, 9 gives 263 / 255 =
  // 1, 128 gives 8 and 255 gives 15. Texel t takes bits 4t to 4t + 3, so the 16 texels fill the 64
  // bits exactly; the widening to 64 bits must come before the shift.
  for (unsigned t = 0; t < 16; ++t)
    bits |= (uint64_t)((A(texels[t]) * 15 + 128) / 255) << (4 * t);
  memcpy(d, &bits, 8);
}

// Only the alpha halves differ between the two formats. The colour half is moved as bytes, so it
// loses nothing to a second encoding.
BLOCK_ROUTINE(Dxt3FromDxt5, GR_FORMAT_DXT3, GR_FORMAT_DXT5, {
  ExplicitFromInterpolated(d, s);
  memcpy(d + 8, s + 8, 8);
})

BLOCK_ROUTINE(Dxt3FromDxtaKeepRgb, GR_FORMAT_DXT3, GR_FORMAT_DXTA, { ExplicitFromInterpolated(d, s); })

// The DXTA block, then an opaque white colour half.
BLOCK_ROUTINE(Dxt5FromDxta, GR_FORMAT_DXT5, GR_FORMAT_DXTA, {
  static const uint8_t white[8] = {0xFF, 0xFF, 0xFE, 0xFF, 0, 0, 0, 0};
  memcpy(d, s, 8);
  memcpy(d + 8, white, 8);
})

BLOCK_ROUTINE(Dxt1FromDxtl, GR_FORMAT_DXT1, GR_FORMAT_DXTL, {
  unsigned a0 = s[0], a1 = s[1];
  uint64_t indices = ImgDxtAlphaIndices(s);
  if ((a0 == 255 && indices == 0) || (a0 <= a1 && indices == 0xFFFFFFFFFFFFull)) {
    // Luminance is full when every texel picks the first end value and that is 255, or when the
    // first end value is not above the second and every 3-bit index is 7, which stands for 255 in
    // that mode. The 48 index bits are then all ones.
    memcpy(d, s + 8, 8);  // full luminance: the colour half as it is
  } else if ((a0 == 0 && indices == 0) || (a1 == 0 && indices == 0x249249249249ull)) {
    static const uint8_t black[8] = {1, 0, 0, 0, 0x55, 0x55, 0x55, 0x55};
    // Luminance is zero when every index is 0 and the first end value is 0, or when every index is
    // 1 and the second is 0; 0x249249249249 is the 3-bit value 1 repeated 16 times. The colour
    // half then doesn't matter, and a constant block replaces it.
    memcpy(d, black, 8);
  } else {
    uint32_t texels[16], words[4];
    unsigned resultCount;
    // With any other luminance the colours themselves change, so the block is decoded to texels
    // and encoded again.
    Decode<GR_FORMAT_DXTL>(texels, s);
    ImgDxtEncodeBlock(words, &resultCount, texels, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
    ASSERT(resultCount == 2);
    memcpy(d, words, 8);
  }
})

inline bool AllIndices3(const uint8_t* colorHalf) { return ImgLoad32(colorHalf + 4) == 0xFFFFFFFFu; }

// The alpha of the texels decides which of them become transparent, so callers must set it before
// this call. The texels may be altered by it.
inline void EncodeDxt1(uint8_t* d, uint32_t texels[16]) {
  uint32_t words[4];
  unsigned resultCount;
  ImgDxtEncodeBlock(words, &resultCount, texels, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  ASSERT(resultCount == 2);
  memcpy(d, words, 8);
}

// DXT1 transparency from a DXT1 source, the destination's colour kept:
// transparent where the source's index 3 of a three-colour block is.
BLOCK_ROUTINE(Dxt1KeepRgbFromDxt1, GR_FORMAT_DXT1, GR_FORMAT_DXT1, {
  bool sourceFour = ImgDxtIsFourColor(s), destFour = ImgDxtIsFourColor(d);
  if (sourceFour && destFour)
    return;
  if (!sourceFour && !destFour && AllIndices3(s) && AllIndices3(d))
    return;
  uint32_t texels[16];
  Decode<GR_FORMAT_DXT1>(texels, d);
  uint32_t indices = ImgLoad32(s + 4);
  for (unsigned t = 0; t < 16; ++t) {
    // Index 3 means transparent only in a three-colour block; in a four-colour block it is an
    // ordinary colour, hence the test of the mode. Texel t has its index in bits 2t and 2t + 1, so
    // texel 5 uses bits 10 and 11. The early returns above cover pairs of blocks that are both
    // wholly opaque or both wholly transparent, where encoding again would only cost precision.
    bool transparent = !sourceFour && ((indices >> (2 * t)) & 3) == 3;
    texels[t] = (texels[t] & 0xFFFFFF) | (transparent ? 0 : 0xFF000000u);
  }
  EncodeDxt1(d, texels);
})

BLOCK_ROUTINE(Dxt1Blend, GR_FORMAT_DXT1, GR_FORMAT_DXT1, {
  if (ImgDxtIsFourColor(s)) {
    // A four-colour source has no transparent texel and hides the destination completely, so its
    // bytes are taken as they are. Past this point the source is a three-colour block, which is
    // why the loop below can treat index 3 as transparent without asking for the mode again.
    memcpy(d, s, 8);
    return;
  }
  if (AllIndices3(s))
    return;
  uint32_t texels[16], under[16];
  Decode<GR_FORMAT_DXT1>(texels, s);
  Decode<GR_FORMAT_DXT1>(under, d);
  uint32_t indices = ImgLoad32(s + 4);
  for (unsigned t = 0; t < 16; ++t)
    if (((indices >> (2 * t)) & 3) == 3)
      texels[t] = under[t];
  EncodeDxt1(d, texels);
})

BLOCK_ROUTINE(Dxt1BlendKeepAlpha, GR_FORMAT_DXT1, GR_FORMAT_DXT1, {
  bool sourceFour = ImgDxtIsFourColor(s);
  if (!sourceFour && AllIndices3(s))
    return;
  uint32_t texels[16], under[16];
  Decode<GR_FORMAT_DXT1>(texels, s);
  Decode<GR_FORMAT_DXT1>(under, d);
  uint32_t indices = ImgLoad32(s + 4);
  for (unsigned t = 0; t < 16; ++t) {
    // Unlike in the plain blend, an opaque source block can't simply be copied, because the
    // destination's own transparent texels must be kept.
    bool transparent = !sourceFour && ((indices >> (2 * t)) & 3) == 3;
    // The colour comes from the source where it is opaque and from the destination elsewhere; the
    // alpha comes from the destination in both cases.
    texels[t] = ((transparent ? under[t] : texels[t]) & 0xFFFFFF) | (under[t] & 0xFF000000u);
  }
  EncodeDxt1(d, texels);
})

// Blends of 1x1 formats: source over destination by the source's alpha.
inline uint32_t BlendArgb(uint32_t s, uint32_t d) {
  unsigned a4 = ImgAlphaWeight(A(s));
  // The result takes the larger alpha, so blending doesn't make a pixel more transparent than it
  // was: source 0x40 over destination 0xFF keeps 0xFF. The colours are weighted by the source's
  // alpha alone.
  unsigned a = A(s) > A(d) ? A(s) : A(d);
  return Argb(a, ImgBlend(a4, R(s), R(d)), ImgBlend(a4, G(s), G(d)), ImgBlend(a4, B(s), B(d)));
}

// The destination is both an input and the output: each pixel is read, mixed and stored before the
// next one. Source and destination share the format F, so one step size serves both pointers.
template <GrFormat F>
struct Blend : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t* destPalette, const uint8_t* destInverse, int32_t destPitch,
           const uint8_t* source, const uint32_t* sourcePalette, int32_t sourcePitch,
           const Coord2u* dims) const override {
    constexpr unsigned n = UnitBytes(F);
    for (unsigned y = 0; y < dims->y; ++y) {
      uint8_t* d = dest + (ptrdiff_t)y * destPitch;
      const uint8_t* s = source + (ptrdiff_t)y * sourcePitch;
      for (unsigned x = 0; x < dims->x; ++x, d += n, s += n) {
        if constexpr (F == GR_FORMAT_ARGB_8888 || F == GR_FORMAT_XRGB_8888) {
          ImgStore32(d, BlendArgb(ImgLoad32(s), ImgLoad32(d)));
        } else if constexpr (F == GR_FORMAT_ARGB_4444) {
          // The null arguments are the palette and the inverse table, which Read and Write don't
          // use for this format. The mixing is done on 8-bit channels and narrowed to four bits
          // only at the end.
          Write<F>(d, BlendArgb(Read<F>(s, nullptr), Read<F>(d, nullptr)), nullptr);
        } else if constexpr (F == GR_FORMAT_ARGB_1555) {
          // With one alpha bit there is nothing to mix: an opaque source pixel replaces the
          // destination, and a transparent one leaves its bytes untouched.
          if (ImgLoad16(s) & 0x8000)
            ImgStore16(d, ImgLoad16(s));
        } else if constexpr (F == GR_FORMAT_AL_88) {
          unsigned a4 = ImgAlphaWeight(s[1]);
          d[0] = (uint8_t)ImgBlend(a4, s[0], d[0]);
          d[1] = s[1] > d[1] ? s[1] : d[1];
        } else if constexpr (F == GR_FORMAT_AL_44) {
          // Both nibbles are widened first because the weight and the blend work on 8-bit values;
          // the larger alpha and the mixed luminance are then packed back into one byte.
          unsigned sa = ImgUp8From4(s[0] >> 4), da = ImgUp8From4(d[0] >> 4);
          unsigned l = ImgBlend(ImgAlphaWeight(sa), ImgUp8From4(s[0] & 15), ImgUp8From4(d[0] & 15));
          d[0] = (uint8_t)(ImgDn4From8(sa > da ? sa : da) << 4 | ImgDn4From8(l));
        } else if constexpr (F == GR_FORMAT_AL_8) {
          // The one byte serves both as the weight and as the value that is mixed in.
          d[0] = (uint8_t)ImgBlend(ImgAlphaWeight(s[0]), s[0], d[0]);
        } else if constexpr (F == GR_FORMAT_A_8) {
          d[0] = s[0] > d[0] ? s[0] : d[0];
        } else {
          static_assert(F == GR_FORMAT_P_8);
          // Palette indices can't be mixed, so one of the two colours is chosen, at the same alpha
          // threshold as in Write. The source and destination may have different palettes, so the
          // chosen colour goes through the destination's inverse table. This needs both palettes
          // and the table, and a kept destination pixel is looked up again as well, so its index
          // may change.
          uint32_t c = A(sourcePalette[s[0]]) >= 128 ? sourcePalette[s[0]] : destPalette[d[0]];
          Write<GR_FORMAT_P_8>(d, c, destInverse);
        }
      }
    }
  }
};

}  // namespace

// ---------------------------------------------------------------- registrations

#define REG(NAME, D, S, FLAGS, ...) static const __VA_ARGS__ NAME(GR_FORMAT_##D, GR_FORMAT_##S, FLAGS);

// Copies.
REG(s_copy0, ARGB_8888, ARGB_8888, 0, Copy<GR_FORMAT_ARGB_8888>)
REG(s_copy1, XRGB_8888, XRGB_8888, 0, Copy<GR_FORMAT_ARGB_8888>)
REG(s_copy2, R_32F, R_32F, 0, Copy<GR_FORMAT_ARGB_8888>)
REG(s_copy3, ARGB_4444, ARGB_4444, 0, Copy<GR_FORMAT_RGB_565>)
REG(s_copy4, ARGB_1555, ARGB_1555, 0, Copy<GR_FORMAT_RGB_565>)
REG(s_copy5, RGB_565, RGB_565, 0, Copy<GR_FORMAT_RGB_565>)
REG(s_copy6, RGB_555, RGB_555, 0, Copy<GR_FORMAT_RGB_565>)
REG(s_copy7, AL_88, AL_88, 0, Copy<GR_FORMAT_RGB_565>)
REG(s_copy8, VU_88, VU_88, 0, Copy<GR_FORMAT_RGB_565>)
REG(s_copy9, RGB_565, RGB_565, GR_BLT_BLEND, Copy<GR_FORMAT_RGB_565>)
REG(s_copy10, RGB_555, RGB_555, GR_BLT_BLEND, Copy<GR_FORMAT_RGB_565>)
REG(s_copy11, VU_88, VU_88, GR_BLT_BLEND, Copy<GR_FORMAT_RGB_565>)
REG(s_copy12, RGB_888, RGB_888, 0, Copy<GR_FORMAT_RGB_888>)
REG(s_copy13, RGB_888, RGB_888, GR_BLT_BLEND, Copy<GR_FORMAT_RGB_888>)
REG(s_copy14, AL_44, AL_44, 0, Copy<GR_FORMAT_L_8>)
REG(s_copy15, AL_8, AL_8, 0, Copy<GR_FORMAT_L_8>)
REG(s_copy16, L_8, L_8, 0, Copy<GR_FORMAT_L_8>)
REG(s_copy17, A_8, A_8, 0, Copy<GR_FORMAT_L_8>)
REG(s_copy18, P_8, P_8, 0, Copy<GR_FORMAT_L_8>)
REG(s_copy19, L_8, L_8, GR_BLT_BLEND, Copy<GR_FORMAT_L_8>)
REG(s_copy20, DXT1, DXT1, 0, Copy<GR_FORMAT_DXT1>)
REG(s_copy21, DXTA, DXTA, 0, Copy<GR_FORMAT_DXT1>)
REG(s_copy22, DXTA, DXTA, GR_BLT_BLEND, Copy<GR_FORMAT_DXT1>)
REG(s_copy23, DXT2, DXT2, 0, Copy<GR_FORMAT_DXT5>)
REG(s_copy24, DXT3, DXT3, 0, Copy<GR_FORMAT_DXT5>)
REG(s_copy25, DXT4, DXT4, 0, Copy<GR_FORMAT_DXT5>)
REG(s_copy26, DXT5, DXT5, 0, Copy<GR_FORMAT_DXT5>)
REG(s_copy27, DXTL, DXTL, 0, Copy<GR_FORMAT_DXT5>)
REG(s_copy28, DXTN, DXTN, 0, Copy<GR_FORMAT_DXT5>)
REG(s_copy29, DXTL, DXTL, GR_BLT_BLEND, Copy<GR_FORMAT_DXT5>)
REG(s_half0, DXT3, DXT3, GR_BLT_PRESERVE_DEST_RGB, AlphaHalfCopy<GR_FORMAT_DXT3, GR_FORMAT_DXT3>)
REG(s_half1, DXT5, DXT5, GR_BLT_PRESERVE_DEST_RGB, AlphaHalfCopy<GR_FORMAT_DXT5, GR_FORMAT_DXT5>)

// Expansion to ARGB 8888.
REG(s_expand2, ARGB_8888, ARGB_4444, 0, Expand<GR_FORMAT_ARGB_4444>)
REG(s_expand3, ARGB_8888, ARGB_1555, 0, Expand<GR_FORMAT_ARGB_1555>)
REG(s_expand4, ARGB_8888, RGB_888, 0, Expand<GR_FORMAT_RGB_888>)
REG(s_expand5, ARGB_8888, RGB_565, 0, Expand<GR_FORMAT_RGB_565>)
REG(s_expand6, ARGB_8888, RGB_555, 0, Expand<GR_FORMAT_RGB_555>)
REG(s_expand8, ARGB_8888, AL_88, 0, Expand<GR_FORMAT_AL_88>)
REG(s_expand9, ARGB_8888, AL_44, 0, Expand<GR_FORMAT_AL_44>)
REG(s_expand10, ARGB_8888, AL_8, 0, Expand<GR_FORMAT_AL_8>)
REG(s_expand11, ARGB_8888, L_8, 0, Expand<GR_FORMAT_L_8>)
REG(s_expand12, ARGB_8888, A_8, 0, Expand<GR_FORMAT_A_8>)
REG(s_expand7, ARGB_8888, R_32F, 0, Expand<GR_FORMAT_R_32F>)
REG(s_expand13, ARGB_8888, P_8, 0, Expand<GR_FORMAT_P_8>)
REG(s_expand14, ARGB_8888, VU_88, 0, Expand<GR_FORMAT_VU_88>)
REG(s_expand15, ARGB_8888, DXT1, 0, Expand<GR_FORMAT_DXT1>)
REG(s_expand16, ARGB_8888, DXT2, 0, Expand<GR_FORMAT_DXT2>)
REG(s_expand17, ARGB_8888, DXT3, 0, Expand<GR_FORMAT_DXT3>)
REG(s_expand18, ARGB_8888, DXT4, 0, Expand<GR_FORMAT_DXT4>)
REG(s_expand19, ARGB_8888, DXT5, 0, Expand<GR_FORMAT_DXT5>)
REG(s_expand20, ARGB_8888, DXTA, 0, Expand<GR_FORMAT_DXTA>)
REG(s_expand21, ARGB_8888, DXTL, 0, Expand<GR_FORMAT_DXTL>)
REG(s_expand22, ARGB_8888, DXTN, 0, Expand<GR_FORMAT_DXTN>)

// Conversion from ARGB 8888.
REG(s_reduce1, XRGB_8888, ARGB_8888, 0, Copy<GR_FORMAT_ARGB_8888>)
REG(s_reduce2, ARGB_4444, ARGB_8888, 0, Convert<GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888>)
REG(s_reduce3, ARGB_1555, ARGB_8888, 0, Convert<GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_8888>)
REG(s_reduce4, RGB_888, ARGB_8888, 0, Convert<GR_FORMAT_RGB_888, GR_FORMAT_ARGB_8888>)
REG(s_reduce5, RGB_565, ARGB_8888, 0, Convert<GR_FORMAT_RGB_565, GR_FORMAT_ARGB_8888>)
REG(s_reduce6, RGB_555, ARGB_8888, 0, Convert<GR_FORMAT_RGB_555, GR_FORMAT_ARGB_8888>)
REG(s_reduce8, AL_88, ARGB_8888, 0, Convert<GR_FORMAT_AL_88, GR_FORMAT_ARGB_8888>)
REG(s_reduce9, AL_44, ARGB_8888, 0, Convert<GR_FORMAT_AL_44, GR_FORMAT_ARGB_8888>)
REG(s_reduce10, AL_8, ARGB_8888, 0, Convert<GR_FORMAT_L_8, GR_FORMAT_ARGB_8888>)
REG(s_reduce11, L_8, ARGB_8888, 0, Convert<GR_FORMAT_L_8, GR_FORMAT_ARGB_8888>)
REG(s_reduce12, A_8, ARGB_8888, 0, Convert<GR_FORMAT_A_8, GR_FORMAT_ARGB_8888>)
REG(s_reduce13, P_8, ARGB_8888, 0, Convert<GR_FORMAT_P_8, GR_FORMAT_ARGB_8888>)
REG(s_encode15, DXT1, ARGB_8888, 0, EncodeFromArgb<GR_FORMAT_DXT1>)
REG(s_encode16, DXT2, ARGB_8888, 0, EncodeFromArgb<GR_FORMAT_DXT2>)
REG(s_encode17, DXT3, ARGB_8888, 0, EncodeFromArgb<GR_FORMAT_DXT3>)
REG(s_encode18, DXT4, ARGB_8888, 0, EncodeFromArgb<GR_FORMAT_DXT4>)
REG(s_encode19, DXT5, ARGB_8888, 0, EncodeFromArgb<GR_FORMAT_DXT5>)
REG(s_encode20, DXTA, ARGB_8888, 0, EncodeFromArgb<GR_FORMAT_DXTA>)
REG(s_encode21, DXTL, ARGB_8888, 0, EncodeFromArgb<GR_FORMAT_DXTL>)
REG(s_alpha17, DXT3, ARGB_8888, GR_BLT_PRESERVE_DEST_RGB, AlphaHalfFromArgb<GR_FORMAT_DXT3>)
REG(s_alpha19, DXT5, ARGB_8888, GR_BLT_PRESERVE_DEST_RGB, AlphaHalfFromArgb<GR_FORMAT_DXT5>)
REG(s_encode22, DXTN, ARGB_8888, 0, EncodeFromArgb<GR_FORMAT_DXTN>)
REG(s_keep0, DXT1, ARGB_8888, GR_BLT_PRESERVE_DEST_RGB, Dxt1KeepFromArgb<GR_BLT_PRESERVE_DEST_RGB>)
REG(s_keep1, DXT1, ARGB_8888, GR_BLT_PRESERVE_DEST_ALPHA, Dxt1KeepFromArgb<GR_BLT_PRESERVE_DEST_ALPHA>)
REG(s_reduce14, VU_88, ARGB_8888, 0, Convert<GR_FORMAT_VU_88, GR_FORMAT_ARGB_8888>)

// Direct paths and moves between compressed halves.
REG(s_direct0, RGB_888, P_8, 0, Convert<GR_FORMAT_RGB_888, GR_FORMAT_P_8>)
REG(s_direct1, RGB_565, DXT1, 0, Convert<GR_FORMAT_RGB_565, GR_FORMAT_DXT1>)
REG(s_direct2, L_8, DXT1, 0, Convert<GR_FORMAT_L_8, GR_FORMAT_DXT1>)
REG(s_direct3, ARGB_4444, A_8, 0, Convert<GR_FORMAT_ARGB_4444, GR_FORMAT_A_8>)
REG(s_move0, DXT3, DXT5, 0, Dxt3FromDxt5)
REG(s_move1, DXT1, DXT1, GR_BLT_PRESERVE_DEST_RGB, Dxt1KeepRgbFromDxt1)
REG(s_move2, DXT3, DXTA, GR_BLT_PRESERVE_DEST_RGB, Dxt3FromDxtaKeepRgb)
REG(s_move3, DXT5, DXTA, GR_BLT_PRESERVE_DEST_RGB, AlphaHalfCopy<GR_FORMAT_DXT5, GR_FORMAT_DXTA>)
REG(s_move4, DXT1, DXTL, 0, Dxt1FromDxtl)
REG(s_direct4, RGB_565, L_8, 0, Convert<GR_FORMAT_RGB_565, GR_FORMAT_L_8>)
REG(s_direct5, A_8, DXT1, 0, Convert<GR_FORMAT_A_8, GR_FORMAT_DXT1>)
REG(s_direct6, ARGB_1555, DXT1, 0, Convert<GR_FORMAT_ARGB_1555, GR_FORMAT_DXT1>)
REG(s_direct7, ARGB_4444, DXT2, 0, Convert<GR_FORMAT_ARGB_4444, GR_FORMAT_DXT2>)
REG(s_direct8, ARGB_4444, DXT3, 0, Convert<GR_FORMAT_ARGB_4444, GR_FORMAT_DXT3>)
REG(s_direct9, ARGB_4444, DXT4, 0, Convert<GR_FORMAT_ARGB_4444, GR_FORMAT_DXT4>)
REG(s_direct10, ARGB_4444, DXT5, 0, Convert<GR_FORMAT_ARGB_4444, GR_FORMAT_DXT5>)
REG(s_move5, DXT5, DXTA, 0, Dxt5FromDxta)
REG(s_direct11, RGB_565, DXTL, 0, Convert<GR_FORMAT_RGB_565, GR_FORMAT_DXTL>)
REG(s_direct12, ARGB_4444, DXTA, 0, Convert<GR_FORMAT_ARGB_4444, GR_FORMAT_DXTA>)
REG(s_expand1, ARGB_8888, XRGB_8888, 0, Expand<GR_FORMAT_XRGB_8888>)

// Blends.
REG(s_blend0, ARGB_8888, ARGB_8888, GR_BLT_BLEND, Blend<GR_FORMAT_ARGB_8888>)
REG(s_blend1, XRGB_8888, XRGB_8888, GR_BLT_BLEND, Blend<GR_FORMAT_ARGB_8888>)
REG(s_blend2, ARGB_4444, ARGB_4444, GR_BLT_BLEND, Blend<GR_FORMAT_ARGB_4444>)
REG(s_blend3, ARGB_1555, ARGB_1555, GR_BLT_BLEND, Blend<GR_FORMAT_ARGB_1555>)
REG(s_blend8, AL_88, AL_88, GR_BLT_BLEND, Blend<GR_FORMAT_AL_88>)
REG(s_blend9, AL_44, AL_44, GR_BLT_BLEND, Blend<GR_FORMAT_AL_44>)
REG(s_blend10, AL_8, AL_8, GR_BLT_BLEND, Blend<GR_FORMAT_AL_8>)
REG(s_blend12, A_8, A_8, GR_BLT_BLEND, Blend<GR_FORMAT_A_8>)
REG(s_blend13, P_8, P_8, GR_BLT_BLEND, Blend<GR_FORMAT_P_8>)
REG(s_blend15, DXT1, DXT1, GR_BLT_BLEND, Dxt1Blend)
REG(s_blend15k, DXT1, DXT1, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA, Dxt1BlendKeepAlpha)

void ImgRowRegister() {}
