// Windows bitmaps and raw levels.
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgsingle.h"
#include "engine/gr/img/imgfmt.h"

namespace {

// Reads and writes single-level Windows bitmaps, and writes levels as bare bytes. Examine
// validates a file and fills a Layout; probing and decoding both pass it to the shared
// single-image helpers, so the decoder works from offsets and sizes that were checked first. Files
// hold rows bottom first while levels hold them top first, so both directions flip. 8-bit rows may
// be run-length coded, and the encoder falls back to plain rows when the codes do not make the
// file smaller.
enum : uint32_t {
  BMP_MAGIC       = 0x4D42,
  FILE_HEADER     = 14,
  INFO_HEADER     = 40,
  // Both headers and 256 four-byte palette entries: 14 + 40 + 1024.
  RLE_PALETTE_END = 1078,
};

// What the probe learned of a file.
struct Layout {
  GrFormat format;
  Coord2u  dims;
  unsigned bits;
  uint32_t compression;
  // Positions count from the file start. 64 bits keep sums of 32-bit file fields from wrapping in
  // the bounds checks.
  uint64_t offset, rowBytes, paletteAt, paletteBytes;
};

inline uint32_t At32(const uint8_t* p, size_t at) { return ImgLoad32(p + at); }
inline uint32_t At16(const uint8_t* p, size_t at) { return ImgLoad16(p + at); }

bool Refuse(const char* why) {
  LOG_AT(2, "Bitmap refused: %s", why);
  return false;
}

bool Examine(const uint8_t* p, size_t n, Layout* l) {
  // Bytes up to 29 hold the fields read for even the shortest accepted header (14 + 16 = 30).
  // Other kinds of file fail here without a log line.
  if (!p || n < 30 || At16(p, 0) != BMP_MAGIC)
    return false;
  if (At32(p, 2) != n)
    return Refuse("the file size field differs from the data");
  if (At32(p, 6))
    return Refuse("reserved field set");
  uint64_t header = At32(p, 14);
  if (header < 16 || FILE_HEADER + header > n)
    return Refuse("header size");
  l->offset = At32(p, 10);
  if (l->offset < FILE_HEADER + header || l->offset > n)
    return Refuse("pixel offset");
  int32_t width = (int32_t)At32(p, 18), height = (int32_t)At32(p, 22);
  if (height < 0)
    return Refuse("top-down rows (negative height)");
  if (width <= 0 || height == 0 || (uint32_t)width > IMG_MAX_SIDE || (uint32_t)height > IMG_MAX_SIDE)
    return Refuse("size");
  l->dims = {(uint32_t)width, (uint32_t)height};
  if (At16(p, 26) != 1)
    return Refuse("planes");
  l->bits = At16(p, 28);
  if (l->bits != 8 && l->bits != 16 && l->bits != 24 && l->bits != 32)
    return Refuse("bits per pixel");
  // A header under 40 bytes has no compression, size or colour fields.
  bool info = header >= INFO_HEADER;
  l->compression = info ? At32(p, 30) : 0;
  uint64_t dataSize = info ? At32(p, 34) : 0, colorsUsed = info ? At32(p, 46) : 0;
  if (!(l->compression == 0 || l->compression == 3 || (l->compression == 1 && l->bits == 8)))
    return Refuse("compression");
  // Without masks, 32-bit pixels are taken as RGB_888 and the decoder drops their fourth byte.
  l->format = l->bits == 8 ? GR_FORMAT_P_8 : l->bits == 16 ? GR_FORMAT_RGB_555 : GR_FORMAT_RGB_888;
  uint64_t maskBytes = 0;
  // The three colour masks occupy bytes 54 to 65, hence n > 65. A 40-byte header ends at 54, so
  // the masks follow it and move the palette on by 12; in longer headers they count as part of the
  // header. The alpha mask at 66 is read just when the header reaches 70.
  if (l->compression == 3 && info && n > 65) {
    ImgChannelMasks masks = {At32(p, 62), At32(p, 58), At32(p, 54), header >= 56 && n >= 70 ? At32(p, 66) : 0};
    if (l->bits == 8 && !masks.red && !masks.green && !masks.blue && !masks.alpha && colorsUsed) {
      l->format = GR_FORMAT_P_8;
    } else {
      l->format = ImgFmtFindByMasks(masks, 0);
      // The decoder copies the format's whole width out of each stored pixel, so a wider format
      // would read into the next one.
      if (l->format >= GR_FORMATS || ImgFmtGetBitCount(l->format) > l->bits)
        return Refuse("channel masks");
    }
    maskBytes = header == INFO_HEADER ? 12 : 0;
  }
  l->paletteAt = FILE_HEADER + header + maskBytes;
  l->paletteBytes = 0;
  if (ImgFmtClassify(l->format) & IMG_FMT_PALETTED) {
    if (!info)
      return Refuse("palette without an information header");
    // The order matters: the unsigned subtraction would wrap if the palette began after the
    // pixels.
    if (l->paletteAt > l->offset || l->offset - l->paletteAt < colorsUsed * 4)
      return Refuse("palette past the pixel data");
    // The gap sets the palette size, as the colour count may be 0. With pixels at 1080 and the
    // palette at 54, 1026 bytes give 256 entries.
    l->paletteBytes = l->offset - l->paletteAt;
  }
  if (l->offset + dataSize > n)
    return Refuse("pixel data past the file");
  // Rows are padded to four bytes: 13 texels of 24 bits take 39 bytes, stored as 40.
  l->rowBytes = ((uint64_t)l->dims.x * l->bits / 8 + 3) & ~3ull;
  // Run-length rows have no fixed size to check here; DecodeRle bounds its own reads and writes.
  if (l->compression == 1) {
    if (!info)
      return Refuse("run-length coding without an information header");
  } else if (n - l->offset < l->dims.y * l->rowBytes) {
    return Refuse("rows past the file");
  }
  return true;
}

// Run-length decoding of 8-bit rows into the level (top row first).
void DecodeRle(const uint8_t* p, size_t n, size_t at, uint8_t* level, const Coord2u& dims) {
  const uint32_t w = dims.x, h = dims.y;
  uint32_t row = 0, col = 0, expected = 0;  // stream rows count from the bottom
  // Reads past the end give 0, so truncated data turns into end-of-line codes and the outer loop
  // still finishes.
  auto byte = [&]() -> uint8_t { return at < n ? p[at++] : (++at, 0); };
  auto put = [&](uint8_t v) { level[(size_t)(h - 1 - row) * w + col] = v; };
  auto advance = [&]() {
    if (++col == w)
      col = 0, ++row;
  };
  auto fillRow = [&](uint8_t v) {
    for (; col < w; ++col)
      put(v);
    col = 0;
    ++row;
  };
  while (row < h) {
    uint8_t count = byte(), code = byte();
    if (count) {
      for (unsigned i = 0; i < count && row < h; ++i) {
        if (row != expected) {
          col = 0;  // an unacknowledged row: everything lands on its first texel
          put(code);
        } else {
          put(code);
          advance();
        }
      }
    } else if (code == 0) {
      // After a full row the position is already at the start of the next, so this code only
      // acknowledges it. Otherwise the rest of the row becomes 255: at width 4, codes 2 7 0 0 give
      // 7 7 255 255.
      if (!(col == 0 && row != expected))
        fillRow(255);
      expected = row;
    } else if (code == 1) {
      while (row < h)
        fillRow(255);
    } else if (code == 2) {
      // The delta becomes a count of texels in row order, each written as 0. At width 4, a delta
      // of 2 across and 1 up passes 2 + 1 * 4 = 6 texels and stops at column 2 of the next row.
      uint64_t pass = byte();
      pass += (uint64_t)byte() * w;
      for (; pass && row < h; --pass) {
        put(0);
        advance();
      }
      expected = row;  // the expected row follows the position
    } else if (row != expected) {
      // A literal on an unacknowledged row is read as a code pair only.
    } else {
      for (unsigned i = 0; i < code; ++i) {
        uint8_t v = byte();
        if (row < h) {
          put(v);
          advance();
        }
      }
      // Literals are padded to an even length, so the next code pair starts after the spare byte.
      if (code & 1)
        byte();
    }
  }
}

}  // namespace

bool ImgBmpProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels) {
  return ImgSingleProbe(Examine, bytes, byteCount, outFormat, outDims, outLevels);
}

unsigned ImgBmpDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, uint32_t* palette) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  Layout         l;
  uint8_t*       level = ImgSingleDecodeBegin(Examine, bytes, byteCount, format, dims, levels, levelBits, &l);
  if (!level)
    return 0;
  if (palette) {
    // Entries beyond the stored palette, or all 256 when the format has none, become opaque black.
    // The file's fourth byte is ignored and alpha set to 255.
    uint64_t entries = l.paletteBytes / 4;
    entries = entries < 256 ? entries : 256;
    for (unsigned i = 0; i < 256; ++i) {
      const uint8_t* e = p + l.paletteAt + 4 * i;
      palette[i] = i < entries ? 0xFF000000u | e[2] << 16 | e[1] << 8 | e[0] : 0xFF000000u;
    }
  }
  if (l.compression == 1) {
    ASSERT(ImgFmtGetBitCount(format) == 8);
    DecodeRle(p, byteCount, (size_t)l.offset, level, dims);
    return 0;
  }
  const unsigned destBytes = ImgFmtGetBitCount(format) / 8, sourceBytes = l.bits / 8;
  for (uint32_t y = 0; y < dims.y; ++y) {
    const uint8_t* s = p + l.offset + y * l.rowBytes;
    uint8_t* d = level + (size_t)(dims.y - 1 - y) * dims.x * destBytes;
    // Examine leaves the format no wider than the stored pixel; when narrower, the low bytes of
    // each pixel are kept.
    if (destBytes == sourceBytes)
      memcpy(d, s, (size_t)dims.x * destBytes);
    else
      for (uint32_t x = 0; x < dims.x; ++x)
        memcpy(d + (size_t)x * destBytes, s + (size_t)x * sourceBytes, destBytes);
  }
  return 0;
}

namespace {

// Run-length codes of the rows of an 8-bit level, bottom row first, from
// at up to end; the end of the written codes, or null when they reach end.
uint8_t* EncodeRle(uint8_t* at, uint8_t* end, const uint8_t* level, const Coord2u& dims) {
  auto put = [&](uint8_t v) {
    if (at < end)
      *at++ = v;
    else
      at = end + 1;  // overflow: the caller writes the file uncompressed
  };
  for (uint32_t r = 0; r < dims.y && at <= end; ++r) {
    const uint8_t* row = level + (size_t)(dims.y - 1 - r) * dims.x;
    uint8_t literal[254];
    unsigned pending = 0;
    auto flush = [&] {
      // A literal count of 1 or 2 would read as end of bitmap or delta, so such short leftovers go
      // out as runs of 1.
      if (pending >= 3) {
        put(0);
        put((uint8_t)pending);
        for (unsigned i = 0; i < pending; ++i)
          put(literal[i]);
        if (pending & 1)
          put(0);
      } else {
        for (unsigned i = 0; i < pending; ++i)
          put(1), put(literal[i]);
      }
      pending = 0;
    };
    for (uint32_t x = 0; x < dims.x;) {
      uint32_t run = 1;
      while (run < 255 && x + run < dims.x && row[x + run] == row[x])
        ++run;
      // Runs under 4 join the literal: 5 5 5 6 7 7 7 7 becomes 0 4 5 5 5 6, then 4 7.
      if (run >= 4) {
        if (pending)
          flush();
        put((uint8_t)run);
        put(row[x]);
        x += run;
      } else {
        literal[pending++] = row[x];
        ++x;
        if (pending == 254 || x == dims.x)
          flush();
      }
    }
    put(0);
    put(r + 1 == dims.y ? 1 : 0);
  }
  return at <= end ? at : nullptr;
}

}  // namespace

bool ImgBmpEncode(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                  unsigned levels, bool compress, CArray<uint8_t>* out) {
  ASSERT(out);
  if (levels != 1 || format >= GR_FORMATS || !dims.x || !dims.y)
    return false;
  uint32_t cls = ImgFmtClassify(format);
  bool packed = cls & IMG_FMT_PACKED_COLOR, paletted = cls & IMG_FMT_PALETTED;
  if (!(packed || paletted) || (packed && (cls & IMG_FMT_ALPHA)))
    return false;
  ASSERT(!paletted || palette);
  ASSERT(levelBits[0]);
  const uint8_t* level = static_cast<const uint8_t*>(levelBits[0]);
  const unsigned bits = ImgFmtGetBitCount(format);
  // Without masks Examine would take these two for RGB_888 and RGB_555.
  const bool masks = format == GR_FORMAT_XRGB_8888 || format == GR_FORMAT_RGB_565;
  const uint32_t header = 54 + (masks ? 12 : 0) + (paletted ? 1024 : 0);
  const uint32_t offset = (header + 3) & ~3u;
  const uint64_t rowBytes = ((uint64_t)dims.x * bits / 8 + 3) & ~3ull;
  const uint64_t total = offset + rowBytes * dims.y;
  if (total > 0x7FFFFFFF)
    return false;
  out->SetCount((uint32_t)total);
  uint8_t* f = out->Ptr();
  memset(f, 0, offset);
  ImgStore16(f, BMP_MAGIC);
  ImgStore32(f + 14, INFO_HEADER);
  ImgStore32(f + 18, dims.x);
  ImgStore32(f + 22, dims.y);
  ImgStore16(f + 26, 1);
  ImgStore16(f + 28, (uint16_t)bits);
  if (paletted) {
    ImgStore32(f + 46, 256);
    ImgStore32(f + 50, 256);
    for (unsigned i = 0; i < 256; ++i)
      ImgStore32(f + 54 + 4 * i, palette[i] & 0xFFFFFF);
  }
  if (masks) {
    ImgChannelMasks m;
    ImgFmtGetMasks(&m, format);
    ImgStore32(f + 54, m.red);
    ImgStore32(f + 58, m.green);
    ImgStore32(f + 62, m.blue);
  }
  uint32_t compression = masks ? 3 : 0, dataAt = offset;
  uint8_t* end = nullptr;
  // The codes are tried in the output buffer itself, limited to the size of the uncompressed file.
  // They start right after the palette at 1078, not at the aligned 1080.
  if (compress && paletted && bits == 8)
    end = EncodeRle(f + RLE_PALETTE_END, f + total, level, dims);
  if (end && end < f + total) {
    compression = 1;
    dataAt = RLE_PALETTE_END;
    out->SetCount((uint32_t)(end - f));
    f = out->Ptr();
  } else {
    if (compress && paletted)
      memset(f + RLE_PALETTE_END, 0, offset - RLE_PALETTE_END);  // the gap the codes used
    const size_t row = (size_t)dims.x * bits / 8;
    for (uint32_t y = 0; y < dims.y; ++y) {
      uint8_t* d = f + offset + y * rowBytes;
      memcpy(d, level + (size_t)(dims.y - 1 - y) * row, row);
      // The padding needs clearing even after the header memset, which stopped at offset; an
      // abandoned run-length attempt may also have left codes here.
      memset(d + row, 0, (size_t)(rowBytes - row));
    }
  }
  // These fields wait until the layout is chosen, since Examine refuses a file size that differs
  // from the data.
  uint32_t size = out->Count();
  ImgStore32(f + 2, size);
  ImgStore32(f + 10, dataAt);
  ImgStore32(f + 30, compression);
  ImgStore32(f + 34, size - dataAt);
  return true;
}

bool ImgBmpWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out) {
  return ImgBmpEncode(levelBits, palette, format, dims, levels, false, out);
}

bool ImgBmpWriteRle(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                    unsigned levels, CArray<uint8_t>* out) {
  return ImgBmpEncode(levelBits, palette, format, dims, levels, true, out);
}

bool ImgRawWrite(const void* const* levelBits, const uint32_t*, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out) {
  ASSERT(out);
  if (levels != 1 || format >= GR_FORMATS || (ImgFmtClassify(format) & IMG_FMT_PALETTED))
    return false;
  // A whole level, blocks included (a 2x2 DXT1 level is one 8-byte block).
  uint64_t bytes = ImgCalcFormatLevelSize(format, dims, 0);
  if (bytes > 0x7FFFFFFF)
    return false;
  // Add appends, so earlier contents are dropped first.
  out->SetCount(0);
  out->Add((uint32_t)bytes, static_cast<const uint8_t*>(levelBits[0]));
  return true;
}
