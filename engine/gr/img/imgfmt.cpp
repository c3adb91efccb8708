// The pixel format table and its queries.
#include "base/rtl/err.h"
#include "engine/gr/img/img.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgprec.h"

// The blending and width tables are checked before the program runs.
static const bool s_tablesChecked = (ImgPrecCheck(), ImgAlphaTablesCheck(), true);

static_assert(s_imgFormats[GR_FORMAT_DXTN].flags == 0x201);
static_assert(s_imgFormats[GR_FORMAT_R_32F].flags == 0x100 && s_imgFormats[GR_FORMAT_P_8].flags == 0x78);

// The class invariants: one storage class (none for R 32F and VU 88), and
// one kind of alpha for every format with alpha.
constexpr bool ImgFmtTableIsConsistent() {
  // Runs at compile time through the static_assert below, so a row that breaks a rule stops the
  // build.
  for (unsigned f = 0; f < GR_FORMATS; ++f) {
    uint32_t flags = s_imgFormats[f].flags;
    uint32_t storage = flags & (IMG_FMT_COMPRESSED | IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE | IMG_FMT_PALETTED);
    bool none = f == GR_FORMAT_R_32F || f == GR_FORMAT_VU_88;
    // storage & (storage - 1) clears the lowest set bit, so anything left over means that two
    // storage classes are set: 0x3 & 0x2 gives 0x2, while 0x2 & 0x1 gives 0.
    if (none ? storage != 0 : (storage == 0 || (storage & (storage - 1))))
      return false;
    uint32_t kind = flags & (IMG_FMT_ALPHA_1BIT | IMG_FMT_ALPHA_GRADED);
    if ((flags & IMG_FMT_ALPHA) ? (kind == 0 || kind == (IMG_FMT_ALPHA_1BIT | IMG_FMT_ALPHA_GRADED)) : kind != 0)
      return false;
    bool blocks = flags & IMG_FMT_COMPRESSED;
    if (s_imgFormats[f].blockLog2 != (blocks ? 2 : 0))
      return false;
  }
  return true;
}
static_assert(ImgFmtTableIsConsistent());

uint32_t ImgFmtClassify(GrFormat format) {
  ASSERT(format < GR_FORMATS);
  return s_imgFormats[format].flags;
}

unsigned ImgFmtGetBitCount(GrFormat format) {
  ASSERT(format < GR_FORMATS);
  return s_imgFormats[format].bits;
}

unsigned ImgFmtGetAlphaBits(GrFormat format) {
  ASSERT(format < GR_FORMATS);
  return s_imgFormats[format].alphaBits;
}

Coord2u* ImgFmtGetBlockSize(Coord2u* out, GrFormat format) {
  ASSERT(format < GR_FORMATS);
  out->x = out->y = 1u << s_imgFormats[format].blockLog2;
  return out;
}

// Block and paletted formats have zero widths and so come out with four zero masks. ImgFmtMasks
// handles AL 8 and VU 88 apart, as their widths alone do not describe their channels.
ImgChannelMasks* ImgFmtGetMasks(ImgChannelMasks* out, GrFormat format) {
  ASSERT(format < GR_FORMATS);
  *out = ImgFmtMasks(format);
  return out;
}

const wchar_t* ImgFmtGetName(GrFormat format) {
  ASSERT(format < GR_FORMATS);
  return s_imgFormats[format].name;
}

// Scans in table order and returns the first format of the wanted class whose four masks all
// match, so the order of the rows decides between formats with equal masks. GR_FORMATS means no
// match. R 32F and VU 88 belong to neither class and are never found.
GrFormat ImgFmtFindByMasks(const ImgChannelMasks& masks, unsigned luminance) {
  uint32_t want = luminance ? IMG_FMT_PACKED_LUMINANCE : IMG_FMT_PACKED_COLOR;
  for (GrFormat f = 0; f < GR_FORMATS; ++f) {
    if (!(s_imgFormats[f].flags & want))
      continue;
    ImgChannelMasks m = ImgFmtMasks(f);
    if (m.blue == masks.blue && m.green == masks.green && m.red == masks.red && m.alpha == masks.alpha)
      return f;
  }
  return GR_FORMATS;
}

// An absent channel (width 0) reads as 255, which makes a source without alpha opaque.
static uint32_t Widen(uint32_t v, unsigned width) {
  switch (width) {
    case 0: return 255;
    case 1: return v ? 255 : 0;
    case 4: return ImgUp8From4(v);
    case 5: return ImgUp8From5(v);
    case 6: return ImgUp8From6(v);
    default: return v & 0xFF;
  }
}

// The counterpart of Widen: an absent channel adds no bits, and a 1-bit channel is set from 128
// upward. The default case does not mask, so v must already fit in 8 bits.
static uint32_t Narrow(uint32_t v, unsigned width) {
  switch (width) {
    case 0: return 0;
    case 1: return v >> 7;
    case 4: return ImgDn4From8(v);
    case 5: return ImgDn5From8(v);
    case 6: return ImgDn6From8(v);
    default: return v;
  }
}

uint32_t ImgFmtConvertColor(GrFormat destFormat, GrFormat sourceFormat, uint32_t value) {
  ASSERT(destFormat < GR_FORMATS);
  ASSERT(sourceFormat < GR_FORMATS);
  ASSERT(s_imgFormats[destFormat].flags & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE));
  ASSERT(s_imgFormats[sourceFormat].flags & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE));
  // Unpack into 8-bit channels, blue first.
  uint32_t ch[4];
  unsigned shift = 0;
  for (unsigned i = 0; i < 4; ++i) {
    unsigned w = s_imgFormats[sourceFormat].widths[i];
    // Packed channels are at most 8 bits wide, so neither shift reaches 32.
    ch[i] = Widen(w ? (value >> shift) & ((1u << w) - 1) : 0, w);
    shift += w;
  }
  // The single byte of AL 8 serves as luminance and alpha, but the table gives its alpha a width
  // of 0, so Widen has just returned 255 for it.
  if (sourceFormat == GR_FORMAT_AL_8)
    ch[3] = ch[2];
  uint32_t destFlags = s_imgFormats[destFormat].flags, sourceFlags = s_imgFormats[sourceFormat].flags;
  // Luminance is held in the red slot. Without this copy, blue and green would keep the 255 of an
  // absent channel.
  if ((destFlags & IMG_FMT_PACKED_COLOR) && (sourceFlags & IMG_FMT_PACKED_LUMINANCE)) {
    ch[0] = ch[1] = ch[2];
  } else if ((destFlags & IMG_FMT_PACKED_LUMINANCE) && (sourceFlags & IMG_FMT_PACKED_COLOR)) {
    // A plain average, rounded down: 0x30, 0x60 and 0x90 give (48 + 96 + 144) / 3 = 96.
    ch[0] = ch[1] = ch[2] = (ch[0] + ch[1] + ch[2]) / 3;
  }
  uint32_t out = 0;
  shift = 0;
  for (unsigned i = 0; i < 4; ++i) {
    unsigned w = s_imgFormats[destFormat].widths[i];
    out |= Narrow(ch[i], w) << shift;
    shift += w;
  }
  return out;
}
