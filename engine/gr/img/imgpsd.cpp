// Photoshop documents: the merged image of 8-bit RGB, greyscale and indexed
// documents.
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgsingle.h"

namespace {

// Converts between PSD bytes and a single level of interleaved texels. Examine checks the header
// and fills a Layout with the format and the offsets of the palette and pixel data; probe and
// decode both pass it to the ImgSingle helpers, so one set of rules decides for both. Decoding
// then copies raw planes or unpacks run-length rows, while writing produces raw planes only.
// ChannelByte gives both directions the same channel order.
enum : uint32_t {
  PSD_MAGIC        = 0x38425053,  // "8BPS" as a big-endian word
  PSD_HEADER       = 26,
  PSD_MODE_GREY    = 1,
  PSD_MODE_INDEXED = 2,
  PSD_MODE_RGB     = 3,
  PSD_PALETTE      = 768,
  PSD_RAW          = 0,
  PSD_RLE          = 1,
};

inline uint32_t Be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | p[2] << 8 | p[3]; }
inline uint32_t Be16(const uint8_t* p) { return (uint32_t)p[0] << 8 | p[1]; }
inline void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24), p[1] = (uint8_t)(v >> 16), p[2] = (uint8_t)(v >> 8), p[3] = (uint8_t)v;
}
inline void PutBe16(uint8_t* p, uint32_t v) { p[0] = (uint8_t)(v >> 8), p[1] = (uint8_t)v; }

// Filled by Examine. The palette and data fields are byte offsets from the start of the file.
struct Layout {
  GrFormat format;
  Coord2u  dims;
  // The run-length table has rows for all of these, so this count, not used, gives its size.
  unsigned channels;  // in the file
  unsigned used;      // decoded: 1, 3 or 4
  uint32_t compression;
  uint64_t palette;  // the colour-mode data (768 bytes for P 8)
  uint64_t data;     // planes, or the run-length table
};

bool Refuse(const char* why) {
  LOG_AT(2, "PSD image refused: %s", why);
  return false;
}

// A missing magic fails without a log line; later refusals log their reason. On success the
// palette of a P 8 file and the used planes of raw data lie within n bytes. For run-length data
// only the table is checked, so DecodeRle must bound the rows itself.
bool Examine(const uint8_t* p, size_t n, Layout* l) {
  if (!p || n < PSD_HEADER || Be32(p) != PSD_MAGIC)
    return false;
  if (Be16(p + 4) != 1)
    return Refuse("version");
  if (Be16(p + 22) != 8)
    return Refuse("bits per channel");
  l->channels = Be16(p + 12);
  // The file stores the height, at 14, before the width, at 18.
  l->dims = {Be32(p + 18), Be32(p + 14)};
  if (!l->channels)
    return Refuse("no channels");
  if (!l->dims.x || !l->dims.y || l->dims.x > IMG_MAX_SIDE || l->dims.y > IMG_MAX_SIDE)
    return Refuse("size");
  const unsigned mode = Be16(p + 24);
  if (mode == PSD_MODE_GREY) {
    l->format = GR_FORMAT_L_8;
  } else if (mode == PSD_MODE_INDEXED && l->channels == 1) {
    l->format = GR_FORMAT_P_8;
  } else if (mode == PSD_MODE_RGB && l->channels >= 3) {
    // The fourth channel becomes alpha and further ones are ignored: five channels give ARGB 8888
    // with used = 4.
    l->format = l->channels == 3 ? GR_FORMAT_RGB_888 : GR_FORMAT_ARGB_8888;
  } else {
    return Refuse("colour mode");
  }
  l->used = l->format == GR_FORMAT_RGB_888 ? 3 : l->format == GR_FORMAT_ARGB_8888 ? 4 : 1;
  // Each section is a 32-bit length and its bytes; sums are 64-bit.
  uint64_t at = PSD_HEADER;
  uint64_t lengths[3];
  for (unsigned s = 0; s < 3; ++s) {
    // A length that runs past the file is caught here on the next pass, or after the third section
    // by the at + 2 test below.
    if (at + 4 > n)
      return Refuse("sections past the file");
    lengths[s] = Be32(p + at);
    at += 4;
    if (s == 0)
      l->palette = at;
    at += lengths[s];
  }
  if (l->format == GR_FORMAT_P_8 && lengths[0] != PSD_PALETTE)
    return Refuse("indexed colours without a 768-byte table");
  if (at + 2 > n)
    return Refuse("sections past the file");
  l->compression = Be16(p + at);
  l->data = at + 2;
  const uint64_t room = n - l->data, area = (uint64_t)l->dims.x * l->dims.y;
  if (l->compression == PSD_RAW) {
    // Only the used planes must be present. The subtraction behind room cannot wrap, because at +
    // 2 <= n was tested first.
    if (room < l->used * area)
      return Refuse("planes past the file");
  } else if (l->compression == PSD_RLE) {
    if (room < 2ull * l->channels * l->dims.y)
      return Refuse("row table past the file");
  } else {
    return Refuse("compression");
  }
  return true;
}

// The byte of a texel that channel c goes to.
unsigned ChannelByte(unsigned used, unsigned c) {
  // Texels lie in memory as blue, green, red, alpha, so channel 0, red, goes to byte 2.
  static const uint8_t rgba[4] = {2, 1, 0, 3};
  return used == 1 ? 0 : rgba[c];
}

// Decodes the run-length rows of the channels used; a row that ends
// early leaves zeros, one that runs over is cut. False when any did.
bool DecodeRle(const uint8_t* p, size_t n, const Layout& l, uint8_t* level) {
  const uint32_t w = l.dims.x, h = l.dims.y;
  const uint8_t* table = p + l.data;
  // Rows start after the table of all channels, decoded or not: two channels of height 1 put the
  // first row 4 bytes past l.data.
  uint64_t row = l.data + 2ull * l.channels * h;
  bool clean = true;
  for (unsigned c = 0; c < l.used; ++c) {
    uint8_t* d = level + ChannelByte(l.used, c);
    for (uint32_t y = 0; y < h; ++y) {
      const uint64_t count = Be16(table + 2 * ((size_t)c * h + y));
      const uint64_t end = row + count < n ? row + count : n;
      uint64_t at = row < n ? row : n;
      // Advances by the stated count whatever the row holds, so a damaged row does not shift the
      // ones after it.
      row += count;
      uint8_t* out = d + (size_t)y * w * l.used;
      uint32_t x = 0;
      while (at < end && x < w) {
        const uint8_t code = p[at++];
        if (code >= 128) {
          if (at >= end) {
            clean = false;
            break;
          }
          const uint8_t v = p[at++];
          // Codes 128 to 255 repeat the next byte: 0xFE gives 257 - 254 = 3 copies.
          uint32_t copies = 257 - code;
          if (copies > w - x)
            copies = w - x, clean = false;
          for (; copies; --copies, ++x)
            out[(size_t)x * l.used] = v;
        } else {
          uint32_t literal = code + 1u;
          if (literal > end - at)
            literal = (uint32_t)(end - at), clean = false;
          if (literal > w - x)
            literal = w - x, clean = false;
          for (uint32_t i = 0; i < literal; ++i, ++x)
            out[(size_t)x * l.used] = p[at + i];
          // Steps over the whole literal even when it was cut. This may take at past end, which
          // stops the loop before another read.
          at += code + 1u;
        }
      }
      // The second test also catches bytes left over after a full row and a count that reaches
      // past the file; then no texel needs filling.
      if (x < w || at != row) {
        clean = false;
        for (; x < w; ++x)
          out[(size_t)x * l.used] = 0;
      }
    }
  }
  return clean;
}

}  // namespace

bool ImgPsdProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels) {
  return ImgSingleProbe(Examine, bytes, byteCount, outFormat, outDims, outLevels);
}

unsigned ImgPsdDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, uint32_t* palette) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  Layout         l;
  uint8_t*       level = ImgSingleDecodeBegin(Examine, bytes, byteCount, format, dims, levels, levelBits, &l);
  if (!level)
    return 0;
  // The table is planar: 256 reds, 256 greens, 256 blues. It has no alpha, so entries come out
  // opaque.
  if (palette && format == GR_FORMAT_P_8) {
    const uint8_t* t = p + l.palette;
    for (unsigned i = 0; i < 256; ++i)
      palette[i] = 0xFF000000u | (uint32_t)t[i] << 16 | (uint32_t)t[256 + i] << 8 | t[512 + i];
  }
  if (l.compression == PSD_RAW) {
    const size_t area = (size_t)dims.x * dims.y;
    for (unsigned c = 0; c < l.used; ++c) {
      const uint8_t* s = p + l.data + c * area;
      uint8_t* d = level + ChannelByte(l.used, c);
      for (size_t i = 0; i < area; ++i)
        d[i * l.used] = s[i];
    }
  } else if (!DecodeRle(p, byteCount, l, level)) {
    LOG_AT(2, "PSD image: run-length rows do not match their byte counts; cut or filled with 0");
  }
  return 0;
}

bool ImgPsdWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out) {
  ASSERT(out);
  if (levels != 1 || !dims.x || !dims.y)
    return false;
  unsigned bpp, mode;
  switch (format) {
    case GR_FORMAT_ARGB_8888: bpp = 4, mode = PSD_MODE_RGB; break;
    case GR_FORMAT_RGB_888: bpp = 3, mode = PSD_MODE_RGB; break;
    case GR_FORMAT_L_8: bpp = 1, mode = PSD_MODE_GREY; break;
    case GR_FORMAT_P_8: bpp = 1, mode = PSD_MODE_INDEXED; break;
    default: return false;
  }
  ASSERT(format != GR_FORMAT_P_8 || palette);
  const uint64_t area = (uint64_t)dims.x * dims.y;
  const uint32_t paletteBytes = format == GR_FORMAT_P_8 ? PSD_PALETTE : 0u;
  // The 40 bytes are the header (26), three section lengths (12) and the compression field (2). A
  // 2 x 2 P 8 image takes 40 + 768 + 4 = 812.
  const uint64_t total = 40 + paletteBytes + bpp * area;
  if (total > 0x7FFFFFFF)
    return false;
  out->SetCount((uint32_t)total);
  uint8_t* f = out->Ptr();
  // These zeros also serve as the two empty section lengths and as PSD_RAW, so only nonzero fields
  // are stored below.
  memset(f, 0, 40 + paletteBytes);
  PutBe32(f, PSD_MAGIC);
  PutBe16(f + 4, 1);
  PutBe16(f + 12, bpp);
  PutBe32(f + 14, dims.y);
  PutBe32(f + 18, dims.x);
  PutBe16(f + 22, 8);
  PutBe16(f + 24, mode);
  PutBe32(f + 26, paletteBytes);
  // Runs 256 times for P 8 and not at all otherwise, so the other formats may pass a null palette.
  for (unsigned i = 0; i < paletteBytes / 3; ++i) {
    f[30 + i] = (uint8_t)(palette[i] >> 16);
    f[30 + 256 + i] = (uint8_t)(palette[i] >> 8);
    f[30 + 512 + i] = (uint8_t)palette[i];
  }
  // Resources, layers and masks: empty; compression 0.
  uint8_t* d = f + 40 + paletteBytes;
  const uint8_t* level = static_cast<const uint8_t*>(levelBits[0]);
  ASSERT(level);
  // Two ARGB texels 1 2 3 4 and 5 6 7 8 are written as 3 7, 2 6, 1 5, 4 8.
  for (unsigned c = 0; c < bpp; ++c) {
    const uint8_t* s = level + ChannelByte(bpp, c);
    for (size_t i = 0; i < area; ++i)
      *d++ = s[i * bpp];
  }
  return true;
}
