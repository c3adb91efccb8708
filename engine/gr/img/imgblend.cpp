// Blending and recompressing blitters: a source composited over its
// destination by the source's alpha (GR_BLT_BLEND, alone or keeping the
// destination's alpha or colour), into packed and block destinations, and
// conversions between block layouts.
#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgops.h"
#include "engine/gr/img/imgprec.h"

namespace {

inline unsigned A(uint32_t c) { return c >> 24; }
inline unsigned Ch(uint32_t c, unsigned shift) { return (c >> shift) & 0xFF; }
inline uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }
inline unsigned Max(unsigned a, unsigned b) { return a > b ? a : b; }

constexpr bool IsBlock(GrFormat f) { return s_imgFormats[f].blockLog2 != 0; }
constexpr unsigned Unit(GrFormat f) { return ImgFmtUnitBytes(f); }

// Packed 24-bit colours added channel by channel, each saturating at 255.
inline uint32_t AddSaturate(uint32_t a, uint32_t b) {
  ASSERT(!(a & ~0xffffff));
  ASSERT(!(b & ~0xffffff));
  // Red and blue side by side (their carries land in bits 24 and 8, each
  // turned into a full lane), green alone.
  uint32_t       redBlue = (a & 0xFF00FF) + (b & 0xFF00FF);
  const uint32_t carries = redBlue & 0x1000100;
  redBlue                = (redBlue | (carries - (carries >> 8))) & 0xFF00FF;
  const uint32_t green   = Ch(a, 8) + Ch(b, 8);
  return redBlue | (green > 255 ? 255 : green) << 8;
}

// The weight-w share of each channel of a packed colour.
inline uint32_t Share(unsigned w, uint32_t c) {
  return g_alphaBlendTable[w][Ch(c, 16)] << 16 | g_alphaBlendTable[w][Ch(c, 8)] << 8 | g_alphaBlendTable[w][Ch(c, 0)];
}

// Source s over destination d. A premultiplied source adds its colour as
// stored. Flags 1: the larger alpha; 3: the destination's alpha; 5: the
// destination's colour with the larger alpha.
inline uint32_t BlendTexel(uint32_t s, uint32_t d, bool premultiplied, uint32_t flags) {
  unsigned sa = A(s), da = A(d), w = ImgAlphaWeight(sa);
  if (flags == (GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB))
    return (d & 0xFFFFFF) | Max(sa, da) << 24;
  uint32_t rgb;
  if (!premultiplied && (w == 0 || w == 15)) {
    rgb = (w ? s : d) & 0xFFFFFF;  // the shares of weights 0 and 15 are 0 and the whole
  } else {
    uint32_t under = Share(15 - w, d & 0xFFFFFF);
    rgb = premultiplied ? AddSaturate(s & 0xFFFFFF, under) : AddSaturate(Share(w, s & 0xFFFFFF), under);
  }
  unsigned a = flags == (GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA) ? da : Max(sa, da);
  return rgb | a << 24;
}

// Any flag combination of one straight texel onto another: a copy keeping
// the destination's alpha (2) or colour (4), or a blend (1, 3, 5).
inline uint32_t MergeTexel(uint32_t s, uint32_t d, uint32_t flags) {
  if (flags == GR_BLT_PRESERVE_DEST_ALPHA)
    return (s & 0xFFFFFF) | (d & 0xFF000000u);
  if (flags == GR_BLT_PRESERVE_DEST_RGB)
    return (d & 0xFFFFFF) | (s & 0xFF000000u);
  return BlendTexel(s, d, false, flags);
}

// A grey destination l under a straight source: the luminance of the blend.
inline unsigned GreyBlend(uint32_t s, unsigned l) {
  unsigned w = ImgAlphaWeight(A(s));
  return ImgLuminance(ImgBlend(w, Ch(s, 16), l), ImgBlend(w, Ch(s, 8), l), ImgBlend(w, Ch(s, 0), l));
}

inline unsigned To565(uint32_t c) { return ImgDn5From8(Ch(c, 16)) << 11 | ImgDn6From8(Ch(c, 8)) << 5 | ImgDn5From8(Ch(c, 0)); }

struct Blitter : CImgBlitter {
  Blitter(uint32_t destFormat, uint32_t sourceFormat, uint32_t bltFlags)
      : CImgBlitter(destFormat, sourceFormat, bltFlags) {}
};

// ---------------------------------------------------------------- packed destinations

template <GrFormat D>
inline void BlendPixel(uint8_t* p, uint32_t s, const uint32_t* palette, const uint8_t* inverse) {
  if constexpr (D == GR_FORMAT_XRGB_8888) {
    ImgStore32(p, BlendTexel(s, ImgLoad32(p), false, GR_BLT_BLEND));
  } else if constexpr (D == GR_FORMAT_ARGB_4444) {
    unsigned v = ImgLoad16(p);
    uint32_t c = BlendTexel(s, Argb(ImgUp8From4(v >> 12), ImgUp8From4((v >> 8) & 15), ImgUp8From4((v >> 4) & 15),
                                    ImgUp8From4(v & 15)),
                            false, GR_BLT_BLEND);
    ImgStore16(p, (uint16_t)(ImgDn4From8(A(c)) << 12 | ImgDn4From8(Ch(c, 16)) << 8 | ImgDn4From8(Ch(c, 8)) << 4 |
                             ImgDn4From8(Ch(c, 0))));
  } else if constexpr (D == GR_FORMAT_ARGB_1555) {
    unsigned v = ImgLoad16(p);
    uint32_t c = BlendTexel(s, Argb(v & 0x8000 ? 255 : 0, ImgUp8From5((v >> 10) & 31), ImgUp8From5((v >> 5) & 31),
                                    ImgUp8From5(v & 31)),
                            false, GR_BLT_BLEND);
    ImgStore16(p, (uint16_t)((A(c) >= 128) << 15 | ImgDn5From8(Ch(c, 16)) << 10 | ImgDn5From8(Ch(c, 8)) << 5 |
                             ImgDn5From8(Ch(c, 0))));
  } else if constexpr (D == GR_FORMAT_RGB_888) {
    uint32_t c = BlendTexel(s, Argb(255, p[2], p[1], p[0]), false, GR_BLT_BLEND);
    p[0] = (uint8_t)Ch(c, 0), p[1] = (uint8_t)Ch(c, 8), p[2] = (uint8_t)Ch(c, 16);
  } else if constexpr (D == GR_FORMAT_RGB_565) {
    ImgStore16(p, (uint16_t)To565(BlendTexel(s, ImgDxt565ToArgb(ImgLoad16(p)), false, GR_BLT_BLEND)));
  } else if constexpr (D == GR_FORMAT_RGB_555) {
    unsigned v = ImgLoad16(p);
    uint32_t c = BlendTexel(s, Argb(255, ImgUp8From5((v >> 10) & 31), ImgUp8From5((v >> 5) & 31), ImgUp8From5(v & 31)),
                            false, GR_BLT_BLEND);
    ImgStore16(p, (uint16_t)(ImgDn5From8(Ch(c, 16)) << 10 | ImgDn5From8(Ch(c, 8)) << 5 | ImgDn5From8(Ch(c, 0))));
  } else if constexpr (D == GR_FORMAT_AL_88) {
    p[0] = (uint8_t)GreyBlend(s, p[0]);
    p[1] = (uint8_t)Max(A(s), p[1]);
  } else if constexpr (D == GR_FORMAT_AL_44) {
    unsigned l = GreyBlend(s, ImgUp8From4(p[0] & 15));
    p[0] = (uint8_t)(ImgDn4From8(Max(A(s), ImgUp8From4(p[0] >> 4))) << 4 | ImgDn4From8(l));
  } else if constexpr (D == GR_FORMAT_L_8) {  // AL 8 and L 8
    p[0] = (uint8_t)GreyBlend(s, p[0]);
  } else if constexpr (D == GR_FORMAT_A_8) {
    p[0] = (uint8_t)Max(A(s), p[0]);
  } else {
    static_assert(D == GR_FORMAT_P_8);
    uint32_t c = BlendTexel(s, palette[p[0]], false, GR_BLT_BLEND);
    p[0] = A(c) >= 128 ? inverse[To565(c)] : inverse[IMG_INVERSE_BYTES - 1];
  }
}

template <GrFormat D>
struct PackedBlend : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t* destPalette, const uint8_t* destInverse, int32_t destPitch,
           const uint8_t* source, const uint32_t*, int32_t sourcePitch, const Coord2u* dims) const override {
    constexpr unsigned n = Unit(D);
    for (unsigned y = 0; y < dims->y; ++y) {
      uint8_t* d = dest + (ptrdiff_t)y * destPitch;
      const uint8_t* s = source + (ptrdiff_t)y * sourcePitch;
      for (unsigned x = 0; x < dims->x; ++x)
        BlendPixel<D>(d + x * n, ImgLoad32(s + 4 * x), destPalette, destInverse);
    }
  }
};

// ---------------------------------------------------------------- block destinations

// A block decoded with the format's own alpha encoding and colour mode.
template <GrFormat F>
inline void Decode(uint32_t texels[16], const uint8_t* block) {
  ImgDxtKind kind = ImgDxtKindOf(F);
  ImgDxtDecodeBlock(texels, block, kind.alphaEnc, kind.colorMode);
}

template <GrFormat F>
inline void Encode(uint8_t* block, uint32_t texels[16]) {
  ImgDxtKind kind = ImgDxtKindOf(F);
  uint32_t words[4];
  unsigned resultCount;
  ImgDxtEncodeBlock(words, &resultCount, texels, kind.alphaEnc, kind.colorMode);
  if constexpr (F == GR_FORMAT_DXT1)
    ASSERT(resultCount == 2);
  memcpy(block, words, 4 * resultCount);
}

template <GrFormat S>
inline uint32_t ReadSource(const uint8_t* p) {
  if constexpr (S == GR_FORMAT_ARGB_4444) {
    unsigned v = ImgLoad16(p);
    return Argb(ImgUp8From4(v >> 12), ImgUp8From4((v >> 8) & 15), ImgUp8From4((v >> 4) & 15), ImgUp8From4(v & 15));
  } else {
    static_assert(S == GR_FORMAT_ARGB_8888);
    return ImgLoad32(p);
  }
}

// Each block of a block destination that the rectangle touches, decoded,
// its texels inside the rectangle changed by op(x, y, texel) and encoded
// again.
template <GrFormat D, class Op>
void EditBlocks(uint8_t* dest, int32_t destPitch, const Coord2u* dims, Op op) {
  uint32_t texels[16];
  for (unsigned by = 0; by < (dims->y + 3) / 4; ++by)
    for (unsigned bx = 0; bx < (dims->x + 3) / 4; ++bx) {
      uint8_t* block = dest + (ptrdiff_t)by * destPitch + bx * Unit(D);
      Decode<D>(texels, block);
      for (unsigned y = 0; y < 4 && 4 * by + y < dims->y; ++y)
        for (unsigned x = 0; x < 4 && 4 * bx + x < dims->x; ++x)
          op(4 * bx + x, 4 * by + y, texels[4 * y + x]);
      Encode<D>(block, texels);
    }
}

// A packed source (ARGB 8888 or ARGB 4444) blended onto every texel inside
// the rectangle; the others keep their decoded value.
template <GrFormat D, GrFormat S, uint32_t FLAGS>
struct BlendIntoBlocks : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    EditBlocks<D>(dest, destPitch, dims, [&](unsigned x, unsigned y, uint32_t& texel) {
      texel = BlendTexel(ReadSource<S>(source + (ptrdiff_t)y * sourcePitch + x * Unit(S)), texel, false, FLAGS);
    });
  }
};

// An ARGB 8888 source merged onto an ARGB 8888 destination with the flags
// that keep one half of the destination (2, 3, 4, 5).
template <uint32_t FLAGS>
struct ArgbMerge : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    for (unsigned y = 0; y < dims->y; ++y) {
      uint8_t*       d = dest + (ptrdiff_t)y * destPitch;
      const uint8_t* s = source + (ptrdiff_t)y * sourcePitch;
      for (unsigned x = 0; x < dims->x; ++x)
        ImgStore32(d + 4 * x, MergeTexel(ImgLoad32(s + 4 * x), ImgLoad32(d + 4 * x), FLAGS));
    }
  }
};

// An ARGB 8888 source merged into the texels of block destinations inside
// the rectangle (the flags that no dedicated blitter covers).
template <GrFormat D, uint32_t FLAGS>
struct MergeIntoBlocks : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    EditBlocks<D>(dest, destPitch, dims, [&](unsigned x, unsigned y, uint32_t& texel) {
      texel = MergeTexel(ImgLoad32(source + (ptrdiff_t)y * sourcePitch + x * 4), texel, FLAGS);
    });
  }
};

// ARGB 4444 groups of 4x4 encoded as DXT5; outside the rectangle the last
// pixel read repeats.
struct Dxt5From4444 : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    uint32_t texels[16];
    for (unsigned by = 0; by < (dims->y + 3) / 4; ++by)
      for (unsigned bx = 0; bx < (dims->x + 3) / 4; ++bx) {
        uint32_t last = 0;
        for (unsigned y = 0; y < 4; ++y)
          for (unsigned x = 0; x < 4; ++x) {
            unsigned px = 4 * bx + x, py = 4 * by + y;
            if (px < dims->x && py < dims->y)
              last = ReadSource<GR_FORMAT_ARGB_4444>(source + (ptrdiff_t)py * sourcePitch + 2 * px);
            texels[4 * y + x] = last;
          }
        Encode<GR_FORMAT_DXT5>(dest + (ptrdiff_t)by * destPitch + 16 * bx, texels);
      }
  }
};

// ---------------------------------------------------------------- block to block

template <GrFormat D, GrFormat S, class Proc>
void ForEachBlockPair(uint8_t* dest, int32_t destPitch, const uint8_t* source, int32_t sourcePitch,
                      const Coord2u& dims, Proc proc) {
  for (unsigned by = 0; by < (dims.y + 3) / 4; ++by)
    for (unsigned bx = 0; bx < (dims.x + 3) / 4; ++bx)
      proc(dest + (ptrdiff_t)by * destPitch + bx * Unit(D), source + (ptrdiff_t)by * sourcePitch + bx * Unit(S));
}

enum Coverage { PARTIAL, OPAQUE, CLEAR };

// Whole-block alpha of a source block, read without decoding.
template <GrFormat S>
inline Coverage CoverageOf(const uint8_t* s) {
  if constexpr (ImgDxtKindOf(S).alphaEnc == DXT_ALPHA_EXPLICIT) {
    uint32_t lo = ImgLoad32(s), hi = ImgLoad32(s + 4);
    return lo == 0xFFFFFFFFu && hi == 0xFFFFFFFFu ? OPAQUE : !lo && !hi ? CLEAR : PARTIAL;
  } else {
    unsigned a0 = s[0], a1 = s[1];
    uint64_t indices = ImgDxtAlphaIndices(s);
    if ((a0 == 255 && !indices) || (a1 >= a0 && indices == 0xFFFFFFFFFFFFull))
      return OPAQUE;
    if ((a1 == 0 && indices == 0x249249249249ull) || (a0 == 0 && !indices))
      return CLEAR;
    return PARTIAL;
  }
}

// Blends of one block layout onto another: shortcuts for opaque and clear
// source blocks, else both decoded (a premultiplied source as stored),
// blended texel by texel and encoded.
template <GrFormat D, GrFormat S, uint32_t FLAGS>
struct BlockBlend : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    ForEachBlockPair<D, S>(dest, destPitch, source, sourcePitch, *dims, [](uint8_t* d, const uint8_t* s) {
      constexpr ImgDxtKind dk = ImgDxtKindOf(D), sk = ImgDxtKindOf(S);
      Coverage coverage = CoverageOf<S>(s);
      if (coverage == CLEAR)
        return;
      if (coverage == OPAQUE) {
        if constexpr (D == GR_FORMAT_DXT1) {
          // Only a four-colour half renders opaque in a DXT1 block; keeping
          // the destination's alpha also needs the destination opaque.
          if (ImgDxtIsFourColor(s + 8) && (FLAGS == GR_BLT_BLEND || ImgDxtIsFourColor(d))) {
            memcpy(d, s + 8, 8);
            return;
          }
        } else if constexpr (FLAGS == GR_BLT_BLEND && dk.alphaEnc == sk.alphaEnc) {
          memcpy(d, s, 16);
          return;
        } else if constexpr (FLAGS == (GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA) &&
                             dk.colorMode != DXT_COLOR_PREMULTIPLIED) {
          // (A premultiplied destination stores colour scaled by its own alpha.)
          memcpy(d + 8, s + 8, 8);
          return;
        } else if constexpr (FLAGS == (GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB)) {
          memcpy(d, s, 8);
          return;
        }
      }
      uint32_t over[16], under[16];
      ImgDxtDecodeBlock(over, s, sk.alphaEnc, DXT_COLOR_STRAIGHT);
      Decode<D>(under, d);
      for (unsigned t = 0; t < 16; ++t)
        under[t] = BlendTexel(over[t], under[t], sk.colorMode == DXT_COLOR_PREMULTIPLIED, FLAGS);
      Encode<D>(d, under);
    });
  }
};

// DXT1 into DXT3 or DXT5: opaque four-colour blocks, or alpha 0 where a
// three-colour block has index 3; the colour block copied.
template <GrFormat D>
struct AlphaFromDxt1 : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    ForEachBlockPair<D, GR_FORMAT_DXT1>(dest, destPitch, source, sourcePitch, *dims, [](uint8_t* d, const uint8_t* s) {
      if (ImgDxtIsFourColor(s)) {
        memset(d, 0xFF, 8);
      } else {
        uint32_t indices = ImgLoad32(s + 4);
        if constexpr (D == GR_FORMAT_DXT3) {
          uint64_t bits = 0;
          for (unsigned t = 0; t < 16; ++t)
            bits |= (uint64_t)(((indices >> (2 * t)) & 3) == 3 ? 0 : 15) << (4 * t);
          memcpy(d, &bits, 8);
        } else {
          uint32_t texels[16];
          for (unsigned t = 0; t < 16; ++t)
            texels[t] = ((indices >> (2 * t)) & 3) == 3 ? 0 : 0xFF000000u;
          ImgDxtEncodeAlpha(d, texels);
        }
      }
      memcpy(d + 8, s, 8);
    });
  }
};

// DXT3 to DXT1: opaque blocks keep a four-colour half, clear ones become
// transparent, the rest are encoded from their texels.
struct Dxt1FromDxt3 : Blitter {
  using Blitter::Blitter;
  void Blt(uint8_t* dest, const uint32_t*, const uint8_t*, int32_t destPitch, const uint8_t* source, const uint32_t*,
           int32_t sourcePitch, const Coord2u* dims) const override {
    ForEachBlockPair<GR_FORMAT_DXT1, GR_FORMAT_DXT3>(
        dest, destPitch, source, sourcePitch, *dims, [](uint8_t* d, const uint8_t* s) {
          Coverage coverage = CoverageOf<GR_FORMAT_DXT3>(s);
          if (coverage == OPAQUE && ImgDxtIsFourColor(s + 8)) {
            memcpy(d, s + 8, 8);
          } else if (coverage == CLEAR) {
            memcpy(d, s + 8, 2);
            memcpy(d + 2, s + 8, 2);
            memset(d + 4, 0xFF, 4);
          } else {
            uint32_t texels[16];
            ImgDxtDecodeBlock(texels, s, DXT_ALPHA_EXPLICIT, DXT_COLOR_STRAIGHT);
            Encode<GR_FORMAT_DXT1>(d, texels);
          }
        });
  }
};

}  // namespace

// ---------------------------------------------------------------- registrations

#define REG(NAME, D, S, FLAGS, ...) static const __VA_ARGS__ NAME(GR_FORMAT_##D, GR_FORMAT_##S, FLAGS);
#define BLEND GR_BLT_BLEND
#define KEEP_A (GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA)
#define KEEP_RGB (GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB)

REG(s_over1, XRGB_8888, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_XRGB_8888>)
REG(s_over2, ARGB_4444, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_ARGB_4444>)
REG(s_over3, ARGB_1555, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_ARGB_1555>)
REG(s_over4, RGB_888, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_RGB_888>)
REG(s_over5, RGB_565, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_RGB_565>)
REG(s_over6, RGB_555, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_RGB_555>)
REG(s_over8, AL_88, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_AL_88>)
REG(s_over9, AL_44, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_AL_44>)
REG(s_over10, AL_8, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_L_8>)
REG(s_over11, L_8, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_L_8>)
REG(s_over12, A_8, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_A_8>)
REG(s_over13, P_8, ARGB_8888, BLEND, PackedBlend<GR_FORMAT_P_8>)
#define INTO(F)                                                                                   \
  REG(s_into##F, F, ARGB_8888, BLEND, BlendIntoBlocks<GR_FORMAT_##F, GR_FORMAT_ARGB_8888, BLEND>) \
  REG(s_intoKeep##F, F, ARGB_8888, KEEP_A, BlendIntoBlocks<GR_FORMAT_##F, GR_FORMAT_ARGB_8888, KEEP_A>)
INTO(DXT1)
INTO(DXT2)
INTO(DXT3)
INTO(DXT4)
INTO(DXT5)
INTO(DXTA)
INTO(DXTL)
#undef INTO
#define SELF(F)                                                                         \
  REG(s_self##F, F, F, BLEND, BlockBlend<GR_FORMAT_##F, GR_FORMAT_##F, BLEND>)          \
  REG(s_selfKeep##F, F, F, KEEP_A, BlockBlend<GR_FORMAT_##F, GR_FORMAT_##F, KEEP_A>)
SELF(DXT2)
SELF(DXT3)
SELF(DXT4)
SELF(DXT5)
#undef SELF
REG(s_selfKeepRgbDXT5, DXT5, DXT5, KEEP_RGB, BlockBlend<GR_FORMAT_DXT5, GR_FORMAT_DXT5, KEEP_RGB>)
REG(s_dxt3Dxt2, DXT3, DXT2, BLEND, BlockBlend<GR_FORMAT_DXT3, GR_FORMAT_DXT2, BLEND>)
REG(s_dxt3Dxt2Keep, DXT3, DXT2, KEEP_A, BlockBlend<GR_FORMAT_DXT3, GR_FORMAT_DXT2, KEEP_A>)
REG(s_dxt1Dxt2, DXT1, DXT2, BLEND, BlockBlend<GR_FORMAT_DXT1, GR_FORMAT_DXT2, BLEND>)
REG(s_dxt1Dxt3, DXT1, DXT3, BLEND, BlockBlend<GR_FORMAT_DXT1, GR_FORMAT_DXT3, BLEND>)
REG(s_dxt1Dxt5Keep, DXT1, DXT5, KEEP_A, BlockBlend<GR_FORMAT_DXT1, GR_FORMAT_DXT5, KEEP_A>)
// Every flag combination into ARGB 8888, DXT1, DXT3 and DXT5 from ARGB 8888
// (any other source goes through ARGB 8888 first): what the composite
// painters and item icons combine.
#define KEEP_RGB_ONLY GR_BLT_PRESERVE_DEST_RGB
#define KEEP_A_ONLY GR_BLT_PRESERVE_DEST_ALPHA
REG(s_argbKeepA, ARGB_8888, ARGB_8888, KEEP_A_ONLY, ArgbMerge<KEEP_A_ONLY>)
REG(s_argbKeepRgb, ARGB_8888, ARGB_8888, KEEP_RGB_ONLY, ArgbMerge<KEEP_RGB_ONLY>)
REG(s_argbBlendKeepA, ARGB_8888, ARGB_8888, KEEP_A, ArgbMerge<KEEP_A>)
REG(s_argbBlendKeepRgb, ARGB_8888, ARGB_8888, KEEP_RGB, ArgbMerge<KEEP_RGB>)
REG(s_mergeKeepRgbDXT1, DXT1, ARGB_8888, KEEP_RGB, MergeIntoBlocks<GR_FORMAT_DXT1, KEEP_RGB>)
REG(s_mergeKeepADXT3, DXT3, ARGB_8888, KEEP_A_ONLY, MergeIntoBlocks<GR_FORMAT_DXT3, KEEP_A_ONLY>)
REG(s_mergeKeepRgbDXT3, DXT3, ARGB_8888, KEEP_RGB, MergeIntoBlocks<GR_FORMAT_DXT3, KEEP_RGB>)
REG(s_mergeKeepADXT5, DXT5, ARGB_8888, KEEP_A_ONLY, MergeIntoBlocks<GR_FORMAT_DXT5, KEEP_A_ONLY>)
REG(s_mergeKeepRgbDXT5, DXT5, ARGB_8888, KEEP_RGB, MergeIntoBlocks<GR_FORMAT_DXT5, KEEP_RGB>)
REG(s_dxt5From4444, DXT5, ARGB_4444, 0, Dxt5From4444)
REG(s_dxt5Over4444, DXT5, ARGB_4444, BLEND, BlendIntoBlocks<GR_FORMAT_DXT5, GR_FORMAT_ARGB_4444, BLEND>)
REG(s_dxt3FromDxt1, DXT3, DXT1, 0, AlphaFromDxt1<GR_FORMAT_DXT3>)
REG(s_dxt5FromDxt1, DXT5, DXT1, 0, AlphaFromDxt1<GR_FORMAT_DXT5>)
REG(s_dxt1FromDxt3, DXT1, DXT3, 0, Dxt1FromDxt3)

void ImgBlendRegister() {}
