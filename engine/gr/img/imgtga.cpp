// Truevision TGA images.
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgsingle.h"
#include "engine/gr/img/imgprec.h"

namespace {

enum : uint32_t {
  TGA_HEADER      = 18,
  TGA_FOOTER      = 26,
  TGA_MAPPED      = 1,
  TGA_TRUE_COLOR  = 2,
  TGA_GREY        = 3,
  TGA_RLE         = 8,
  TGA_RIGHT_LEFT  = 0x10,
  TGA_TOP_DOWN    = 0x20,
  TGA_MAX_SIDE    = 65535,
  TGA_MAX_PACKET  = 128,
};

const char s_signature[18] = "TRUEVISION-XFILE.";  // and its 0 byte

// What Examine learns from the header and footer. map, data and dataEnd are byte offsets from the
// start of the file; dataEnd is one past the last byte that texel data may use.
struct Layout {
  GrFormat format;
  Coord2u  dims;
  unsigned bytes;  // per texel
  unsigned descriptor;
  bool     rle;
  unsigned mapFirst, mapLength, mapEntry;  // mapLength 0: no palette
  uint64_t map, data, dataEnd;
};

// Compares 18 bytes with the signature, ignoring the case of the file's letters; the closing 0
// byte must match too.
bool HasSignature(const uint8_t* tail) {
  for (unsigned i = 0; i < 18; ++i) {
    uint8_t c = tail[i];
    if (c >= 'a' && c <= 'z')
      c = (uint8_t)(c - 'a' + 'A');
    if (c != (uint8_t)s_signature[i])
      return false;
  }
  return true;
}

// No magic number: refusals are silent, every other format comes first.
bool Examine(const uint8_t* p, size_t n, Layout* l) {
  if (!p || n < TGA_HEADER)
    return false;
  const unsigned idLength = p[0], mapType = p[1] & 1, type = p[2], depth = p[16];
  l->descriptor = p[17];
  // The low three bits give the kind and bit 3 the run-length flag, so type 10 is run-length true
  // colour; higher bits are refused.
  if (type & ~0xFu)
    return false;
  l->rle = type & TGA_RLE;
  const unsigned kind = type & 7, alphaBits = l->descriptor & 0xF;
  if (kind == TGA_MAPPED) {
    if (!mapType || depth != 8)
      return false;
    l->format = GR_FORMAT_P_8;
  } else if (kind == TGA_TRUE_COLOR || kind == TGA_GREY) {
    // Eight-bit texels carry no colour, so the descriptor's alpha bit count decides between alpha
    // and grey.
    if (depth == 8)
      l->format = alphaBits == 8 ? GR_FORMAT_A_8 : GR_FORMAT_L_8;
    else if (kind == TGA_GREY)
      return false;
    else if (depth == 15 || (depth == 16 && !alphaBits))
      l->format = GR_FORMAT_RGB_555;
    else if (depth == 16)
      l->format = GR_FORMAT_ARGB_1555;
    else if (depth == 24)
      l->format = GR_FORMAT_RGB_888;
    else if (depth == 32)
      l->format = GR_FORMAT_ARGB_8888;
    else
      return false;
  } else {
    return false;
  }
  if (alphaBits > 8 || alphaBits > depth || (depth < 32 && depth > 8 && alphaBits > 1))
    return false;
  // Rounds up to whole bytes: 15-bit texels take 2.
  l->bytes = (depth + 7) / 8;
  l->dims = {ImgLoad16(p + 12), ImgLoad16(p + 14)};
  if (!l->dims.x || !l->dims.y || l->dims.x > IMG_MAX_SIDE || l->dims.y > IMG_MAX_SIDE)
    return false;
  l->mapFirst = l->mapLength = l->mapEntry = 0;
  uint64_t mapBytes = 0;
  if (mapType) {
    l->mapFirst = ImgLoad16(p + 3);
    l->mapLength = ImgLoad16(p + 5);
    l->mapEntry = p[7];
    // Keeps every palette index the map fills within 0..255, which the 256-entry palette of the
    // decoder relies on.
    if (!l->mapLength || l->mapFirst + l->mapLength > 256)
      return false;
    if (l->mapEntry != 15 && l->mapEntry != 16 && l->mapEntry != 24 && l->mapEntry != 32)
      return false;
    mapBytes = (uint64_t)l->mapLength * ((l->mapEntry + 7) / 8);
  }
  l->map = TGA_HEADER + idLength;
  l->data = l->map + mapBytes;
  // The least offset at which texel data can end. Run-length data has no size known in advance, so
  // there it is just the start of the data.
  uint64_t minimum = l->data + (l->rle ? 0 : (uint64_t)l->dims.x * l->dims.y * l->bytes);
  l->dataEnd = n;
  if (n > TGA_FOOTER && HasSignature(p + n - 18)) {
    if (n < minimum + TGA_FOOTER)
      return false;
    const uint64_t extension = ImgLoad32(p + n - TGA_FOOTER), developer = ImgLoad32(p + n - TGA_FOOTER + 4);
    l->dataEnd = n - TGA_FOOTER;
    const uint64_t offsets[2] = {extension, developer};
    for (uint64_t o : offsets) {
      if (!o)
        continue;
      // A non-zero offset must lie inside the file and past the smallest possible texel data; the
      // nearest one then bounds the data.
      if (o >= n || o < minimum)
        return false;
      if (o < l->dataEnd)
        l->dataEnd = o;
    }
  }
  // For uncompressed files this proves that all texels are present, and the decoder copies them
  // with no further bounds checks.
  if (l->dataEnd < minimum)
    return false;
  return true;
}

// Turns one palette entry into ARGB 8888. With 16 bits the top bit selects opaque or clear; with
// 15 it is ignored and the entry is opaque.
uint32_t MapEntry(const uint8_t* e, unsigned bits) {
  if (bits == 15 || bits == 16) {
    uint32_t v = ImgLoad16(e);
    uint32_t alpha = bits == 15 || (v & 0x8000) ? 0xFF000000u : 0;
    return alpha | EQ_UP(8, 5, (v >> 10) & 31) << 16 | EQ_UP(8, 5, (v >> 5) & 31) << 8 | EQ_UP(8, 5, v & 31);
  }
  if (bits == 24)
    return 0xFF000000u | (uint32_t)e[2] << 16 | (uint32_t)e[1] << 8 | e[0];
  return ImgLoad32(e);
}

}  // namespace

bool ImgTgaProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels) {
  return ImgSingleProbe(Examine, bytes, byteCount, outFormat, outDims, outLevels);
}

// Examines the file again before anything is written, so a refused file leaves palette and level
// untouched. Texels are then stored in file order through dest and advance, which hide the file's
// orientation.
unsigned ImgTgaDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, uint32_t* palette) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  Layout         l;
  uint8_t*       level = ImgSingleDecodeBegin(Examine, bytes, byteCount, format, dims, levels, levelBits, &l);
  if (!level)
    return 0;
  if (palette) {
    const unsigned entryBytes = (l.mapEntry + 7) / 8;
    for (unsigned i = 0; i < 256; ++i) {
      // Wraps for i below mapFirst, hence the separate test. With mapFirst 16 and mapLength 4,
      // entries 16..19 come from the file and the others are opaque black.
      unsigned k = i - l.mapFirst;
      palette[i] = i >= l.mapFirst && k < l.mapLength ? MapEntry(p + l.map + k * entryBytes, l.mapEntry)
                                                       : 0xFF000000u;
    }
  }
  const uint32_t w = dims.x, h = dims.y;
  const unsigned bpp = l.bytes;
  const bool topDown = l.descriptor & TGA_TOP_DOWN, rightLeft = l.descriptor & TGA_RIGHT_LEFT;
  // File texel i goes to row (i / w), column (i % w), mirrored as the
  // descriptor says.
  uint32_t row = 0, col = 0;
  // Valid only while row < h; past that the subtraction for bottom-up files would wrap. The loops
  // test row before each call.
  auto dest = [&]() -> uint8_t* {
    size_t y = topDown ? row : h - 1 - row, x = rightLeft ? w - 1 - col : col;
    return level + (y * w + x) * bpp;
  };
  auto advance = [&]() {
    if (++col == w)
      col = 0, ++row;
  };
  const uint64_t end = l.dataEnd;
  uint64_t at = l.data;
  if (!l.rle) {
    for (; row < h; advance()) {
      memcpy(dest(), p + at, bpp);
      at += bpp;
    }
    return 0;
  }
  bool truncated = false;
  while (row < h) {
    // With no header left, 0 stands in for a raw packet of one texel, whose own bounds test then
    // reports the truncation.
    const uint8_t header = at < end ? p[at] : 0;
    ++at;
    uint32_t count = (header & 0x7Fu) + 1;
    if (header & 0x80) {
      uint8_t texel[4] = {};
      if (at + bpp > end) {
        truncated = true;
        break;
      }
      memcpy(texel, p + at, bpp);
      at += bpp;
      // Packets may run on into the next row, but one that is longer than the image is cut at its
      // last texel.
      for (; count && row < h; --count, advance())
        memcpy(dest(), texel, bpp);
    } else {
      for (; count && row < h; --count, advance()) {
        if (at + bpp > end) {
          truncated = true;
          break;
        }
        memcpy(dest(), p + at, bpp);
        at += bpp;
      }
      if (truncated)
        break;
    }
  }
  if (truncated) {
    LOG_AT(2, "TGA image: run-length data ends early; the texels left are 0");
    for (; row < h; advance())
      memset(dest(), 0, bpp);
  }
  return 0;
}

bool ImgTgaWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out) {
  ASSERT(out);
  if (levels != 1)
    return false;
  unsigned alphaBits;
  switch (format) {
    case GR_FORMAT_ARGB_8888: case GR_FORMAT_A_8: case GR_FORMAT_P_8: alphaBits = 8; break;
    case GR_FORMAT_ARGB_1555: alphaBits = 1; break;
    case GR_FORMAT_RGB_888: case GR_FORMAT_RGB_555: case GR_FORMAT_L_8: alphaBits = 0; break;
    default: return false;
  }
  if (!dims.x || !dims.y || dims.x > TGA_MAX_SIDE || dims.y > TGA_MAX_SIDE) {
    LOG_AT(2, "TGA writer: sides %ux%u do not fit the file's 16-bit fields", dims.x, dims.y);
    return false;
  }
  const bool paletted = format == GR_FORMAT_P_8;
  ASSERT(!paletted || palette);
  const unsigned bits = ImgFmtGetBitCount(format), bpp = bits / 8;
  const unsigned mapEntry = paletted ? (ImgPalHasAlpha(palette) ? 32 : 24) : 0;
  const uint32_t mapBytes = paletted ? 256 * mapEntry / 8 : 0;
  const uint64_t dataBytes = (uint64_t)dims.x * dims.y * bpp;
  const uint64_t total = TGA_HEADER + mapBytes + dataBytes + TGA_FOOTER;
  if (total > 0x7FFFFFFF)
    return false;
  // Reserves the uncompressed size, the most the file can take; the count is cut to the bytes used
  // at the end.
  out->SetCount((uint32_t)total);
  uint8_t* f = out->Ptr();
  memset(f, 0, TGA_HEADER);
  f[2] = (uint8_t)(paletted ? TGA_MAPPED : bpp == 1 ? TGA_GREY : TGA_TRUE_COLOR);
  if (paletted) {
    f[1] = 1;
    ImgStore16(f + 5, 256);
    f[7] = (uint8_t)mapEntry;
  }
  ImgStore16(f + 12, (uint16_t)dims.x);
  ImgStore16(f + 14, (uint16_t)dims.y);
  f[16] = (uint8_t)bits;
  // Leaves the direction bits clear: rows run bottom to top, texels left to right, as the texel
  // function below delivers them.
  f[17] = (uint8_t)alphaBits;
  uint8_t* d = f + TGA_HEADER;
  for (unsigned i = 0; i < (paletted ? 256u : 0u); ++i) {
    // Writes 4 bytes even for 3-byte entries; the spare byte is overwritten by the next entry, or
    // by the first texel after the last one.
    ImgStore32(d, palette[i]);  // blue, green, red, alpha
    d += mapEntry / 8;
  }
  const uint8_t* level = static_cast<const uint8_t*>(levelBits[0]);
  ASSERT(level);
  // Texels in file order: the last row first, rows continuing into the next.
  const uint64_t texels = (uint64_t)dims.x * dims.y;
  auto texel = [&](uint64_t i) -> const uint8_t* {
    uint64_t y = dims.y - 1 - i / dims.x, x = i % dims.x;
    return level + (y * dims.x + x) * bpp;
  };
  uint8_t* const data = d;
  uint8_t* const limit = data + dataBytes;
  uint8_t* raw = nullptr;  // the header of the open raw packet
  bool fits = true;
  for (uint64_t i = 0; i < texels && fits;) {
    const uint8_t* t = texel(i);
    unsigned repeats = 0;
    // Counts further equal texels, at most 127, so a packet holds up to 128. Five equal texels
    // give repeats 4 and header 0x84, which the decoder reads as 4 + 1.
    while (repeats < TGA_MAX_PACKET - 1 && i + repeats + 1 < texels && !memcmp(texel(i + repeats + 1), t, bpp))
      ++repeats;
    if (repeats) {
      if (d + 1 + bpp > limit) {
        fits = false;
        break;
      }
      *d++ = (uint8_t)(0x80 | repeats);
      memcpy(d, t, bpp);
      d += bpp;
      // Closes the raw packet, since its texels must stay contiguous; the next single texel opens
      // a new one.
      raw = nullptr;
      i += repeats + 1;
    } else {
      // A raw header holds its texel count less one, so it can grow until it reaches 127.
      if (raw && *raw < TGA_MAX_PACKET - 1) {
        if (d + bpp > limit) {
          fits = false;
          break;
        }
        ++*raw;
      } else {
        if (d + 1 + bpp > limit) {
          fits = false;
          break;
        }
        raw = d;
        *d++ = 0;
      }
      memcpy(d, t, bpp);
      d += bpp;
      ++i;
    }
  }
  // Run-length data is kept only when strictly smaller. Otherwise the texels are written over it
  // uncompressed, and the type keeps its plain value.
  if (fits && d < limit) {
    f[2] |= TGA_RLE;
  } else {
    d = data;
    const size_t row = (size_t)dims.x * bpp;
    for (uint32_t y = dims.y; y--; d += row)
      memcpy(d, level + y * row, row);
  }
  // Both footer offsets are 0, which Examine takes as no extension and no developer area.
  memset(d, 0, 8);
  memcpy(d + 8, s_signature, 18);
  d += TGA_FOOTER;
  out->SetCount((uint32_t)(d - f));
  return true;
}
