// ZSoft PCX images and DCX page files.
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/img/imgdxt.h"

namespace {

// A byte with both top bits set (192 and up) is a run marker whose low six bits hold the length,
// which is why a run ends at 63. The footer is one mark byte plus 256 three-byte colours, 769 in
// all.
enum : uint32_t {
  PCX_HEADER       = 128,
  PCX_MANUFACTURER = 10,
  PCX_FOOTER       = 769,
  PCX_FOOTER_MARK  = 12,
  PCX_RUN          = 192,
  PCX_MAX_RUN      = 63,
  PCX_MAX_SIDE     = 65535,
  DCX_MAGIC        = 987654321,
  DCX_MAX_PAGES    = 1024,
};

// Filled by PcxExamine. PcxDecodeLevel relies on it without checking again, so it must come from a
// successful call on the same bytes.
struct PcxLayout {
  GrFormat format;
  Coord2u  dims;
  unsigned planes;
  size_t   dataEnd;  // the run-length data ends here (the footer or the file's end)
};

bool PcxRefuse(bool log, const char* why) {
  if (log)
    LOG_AT(2, "PCX image refused: %s", why);
  return false;
}

// log: whether a refusal is worth a line (a file that looked like a PCX).
bool PcxExamine(const uint8_t* p, size_t n, bool log, PcxLayout* l) {
  // Bytes that do not look like a run-length coded PCX are turned down silently, whatever log
  // says; the later refusals can be logged.
  if (!p || n < PCX_HEADER || p[0] != PCX_MANUFACTURER || p[2] != 1)
    return false;
  if (p[1] < 5 || p[3] != 8)
    return PcxRefuse(log, "version or bits per plane");
  // The window holds the first and last column and row, both inclusive: 0 to 639 is 640 texels
  // wide. This is also why an empty image cannot be expressed.
  uint32_t x0 = ImgLoad16(p + 4), y0 = ImgLoad16(p + 6), x1 = ImgLoad16(p + 8), y1 = ImgLoad16(p + 10);
  if (x1 < x0 || y1 < y0)
    return PcxRefuse(log, "window");
  l->dims = {x1 - x0 + 1, y1 - y0 + 1};
  if (l->dims.x > IMG_MAX_SIDE || l->dims.y > IMG_MAX_SIDE)
    return PcxRefuse(log, "size");
  if (p[64])
    return PcxRefuse(log, "reserved byte set");
  l->planes = p[65];
  if (l->planes != 1 && l->planes != 3)
    return PcxRefuse(log, "planes");
  // Rows with padding are refused: a width of 5 stored as 6 bytes a line does not pass. The
  // decoder can then treat each plane row as exactly dims.x values.
  if (ImgLoad16(p + 66) != l->dims.x)
    return PcxRefuse(log, "bytes per line differ from the width");
  unsigned kind = ImgLoad16(p + 68);
  if (kind != 1 && kind != 2)
    return PcxRefuse(log, "palette kind");
  // Three planes make an RGB image whatever the palette kind says. With one plane, kind 2 means
  // grey levels, which need no palette, so no footer is required for them.
  l->format = l->planes == 3 ? GR_FORMAT_RGB_888 : kind == 2 ? GR_FORMAT_L_8 : GR_FORMAT_P_8;
  // This is a lower bound, not the real length. A file that passes may still run out of data, and
  // PcxDecodeLevel then reads zeros. The 64-bit product cannot wrap.
  uint64_t need = PCX_HEADER + (uint64_t)l->planes * l->dims.y;
  l->dataEnd = n;
  if (l->format == GR_FORMAT_P_8) {
    need += PCX_FOOTER;
    // The length test comes first, since it keeps n - PCX_FOOTER from going below zero. Moving
    // dataEnd to the mark keeps run data from reading into the palette.
    if (n < need || p[n - PCX_FOOTER] != PCX_FOOTER_MARK)
      return PcxRefuse(log, "palette footer");
    l->dataEnd = n - PCX_FOOTER;
  }
  if (n < need)
    return PcxRefuse(log, "data shorter than one byte a row and plane");
  return true;
}

// Decodes a page into level (dims from the header) and, when given, its
// palette.
void PcxDecodeLevel(const uint8_t* p, const PcxLayout& l, uint8_t* level, uint32_t* palette) {
  const unsigned bpp = l.planes;
  size_t at = PCX_HEADER;
  // Past the end of the data this yields 0, a plain value and not a run marker. Each remaining
  // texel is thus filled with 0 and the loops still finish on truncated input.
  auto next = [&]() -> uint8_t { return at < l.dataEnd ? p[at++] : 0; };
  for (uint32_t y = 0; y < l.dims.y; ++y) {
    uint8_t* row = level + (size_t)y * l.dims.x * bpp;
    for (unsigned plane = 0; plane < bpp; ++plane) {
      // Plane 0 is red, in byte 2 of an RGB texel.
      uint8_t* d = row + (bpp == 3 ? 2 - plane : 0);
      for (uint32_t x = 0; x < l.dims.x;) {
        uint8_t b = next();
        uint32_t count = 1;
        // The bytes 197, 32 write five texels of 32. A marker of 192 has length 0: it uses up its
        // value byte and writes nothing, and the loop goes on to the next code.
        if (b >= PCX_RUN) {
          count = b & PCX_MAX_RUN;
          b = next();
        }
        // A run never continues into the next plane or row.
        for (; count && x < l.dims.x; --count, ++x)
          d[(size_t)x * bpp] = b;
      }
    }
  }
  if (palette && l.format == GR_FORMAT_P_8) {
    // dataEnd is at the footer mark, so the colours begin one byte later. They are stored red,
    // green, blue and get full alpha.
    const uint8_t* e = p + l.dataEnd + 1;
    for (unsigned i = 0; i < 256; ++i, e += 3)
      palette[i] = 0xFF000000u | (uint32_t)e[0] << 16 | (uint32_t)e[1] << 8 | e[2];
  }
}

// Appends one PCX file of a level to out.
bool PcxEncode(const uint8_t* level, const uint32_t* palette, GrFormat format, const Coord2u& dims,
               CArray<uint8_t>* out) {
  if (format != GR_FORMAT_RGB_888 && format != GR_FORMAT_L_8 && format != GR_FORMAT_P_8)
    return false;
  if (!dims.x || !dims.y || dims.x > PCX_MAX_SIDE || dims.y > PCX_MAX_SIDE) {
    LOG_AT(2, "PCX writer: sides %ux%u do not fit the file's 16-bit fields", dims.x, dims.y);
    return false;
  }
  ASSERT(level);
  ASSERT(format != GR_FORMAT_P_8 || palette);
  const unsigned bpp = format == GR_FORMAT_RGB_888 ? 3 : 1;
  // The worst case is two bytes per value, when no value repeats and each is 192 or more.
  // Reserving that much lets the loops below write through d without bounds checks.
  const uint64_t most = PCX_HEADER + (uint64_t)dims.x * dims.y * bpp * 2 + (bpp == 1 ? PCX_FOOTER : 0u);
  const uint32_t start = out->Count();
  if (most + start > 0x7FFFFFFF)
    return false;
  out->SetCount(start + (uint32_t)most);
  // Taken after the array has grown, because growing may move its storage.
  uint8_t* f = out->Ptr() + start;
  memset(f, 0, PCX_HEADER);
  f[0] = PCX_MANUFACTURER;
  f[1] = 5;
  f[2] = 1;
  f[3] = 8;
  // The first column and row stay 0 from the memset, so the last ones are the sides minus 1. A
  // side of 65,535 is the largest the bytes-per-line field can hold.
  ImgStore16(f + 8, (uint16_t)(dims.x - 1));
  ImgStore16(f + 10, (uint16_t)(dims.y - 1));
  ImgStore16(f + 12, 72);
  ImgStore16(f + 14, 72);
  f[65] = (uint8_t)bpp;
  ImgStore16(f + 66, (uint16_t)dims.x);
  ImgStore16(f + 68, format == GR_FORMAT_L_8 ? 2 : 1);
  uint8_t* d = f + PCX_HEADER;
  for (uint32_t y = 0; y < dims.y; ++y) {
    const uint8_t* row = level + (size_t)y * dims.x * bpp;
    for (unsigned plane = 0; plane < bpp; ++plane) {
      const uint8_t* s = row + (bpp == 3 ? 2 - plane : 0);
      for (uint32_t x = 0; x < dims.x;) {
        uint8_t v = s[(size_t)x * bpp];
        uint32_t run = 1;
        // Runs stop at the end of the plane's row, as the decoder drops any part of a run that
        // goes past it.
        while (run < PCX_MAX_RUN && x + run < dims.x && s[(size_t)(x + run) * bpp] == v)
          ++run;
        // A single value of 192 or more would be read as a marker, so it gets a run of 1: 200 is
        // written as 193, 200. Smaller single values take one byte.
        if (run > 1 || v >= PCX_RUN)
          *d++ = (uint8_t)(PCX_RUN | run);
        *d++ = v;
        x += run;
      }
    }
  }
  if (bpp == 1) {
    *d++ = PCX_FOOTER_MARK;
    const uint8_t* entries = d;
    for (unsigned i = 0; i < 256; ++i) {
      // Grey images get a ramp as their palette: entry 128 becomes 0x808080.
      uint32_t c = format == GR_FORMAT_P_8 ? palette[i] : i * 0x010101u;
      *d++ = (uint8_t)(c >> 16);
      *d++ = (uint8_t)(c >> 8);
      *d++ = (uint8_t)c;
    }
    // The header's 16-colour palette repeats the last 16 of the 256 entries, 240 to 255.
    memcpy(f + 16, entries + 240 * 3, 48);
  }
  // Cuts the worst-case reservation back to the bytes really written, so the next page can be
  // appended directly behind.
  out->SetCount(start + (uint32_t)(d - f));
  return true;
}

struct DcxLayout {
  GrFormat  format;
  Coord2u   dims;
  unsigned  pages, levels;
  uint32_t  offsets[DCX_MAX_PAGES + 1];  // page n runs from offsets[n] to offsets[n + 1]
};

bool DcxRefuse(const char* why) {
  LOG_AT(2, "DCX image refused: %s", why);
  return false;
}

// A side never drops below 1: 5x1 becomes 2x1, then 1x1.
Coord2u Half(const Coord2u& d) { return {d.x > 1 ? d.x >> 1 : 1, d.y > 1 ? d.y >> 1 : 1}; }

bool DcxExamine(const uint8_t* p, size_t n, DcxLayout* l) {
  if (!p || n < 12 || ImgLoad32(p) != DCX_MAGIC)
    return false;
  // The offset list ends at a 0 entry, after 1,024 entries, or where the
  // first page begins (or the file ends).
  unsigned pages = 0;
  // With a first page at offset 12, entries are read at 4 and 8 and the list ends there with two
  // pages, even without a 0 entry.
  for (size_t at = 4; pages < DCX_MAX_PAGES && at + 4 <= n; at += 4) {
    if (pages && at >= l->offsets[0])
      break;
    uint32_t o = ImgLoad32(p + at);
    if (!o)
      break;
    if (pages && o <= l->offsets[pages - 1])
      return DcxRefuse("page offsets not ascending");
    l->offsets[pages++] = o;
  }
  if (!pages)
    return DcxRefuse("no pages");
  if (n > 0xFFFFFFFFu)
    return DcxRefuse("file too long for 32-bit offsets");
  // The file's end closes the last page, so each page's length is the difference of two
  // neighbouring offsets.
  l->offsets[pages] = (uint32_t)n;
  l->pages = pages;
  const uint64_t listEnd = 4 + 4ull * pages;
  Coord2u expect = {};
  for (unsigned i = 0; i < pages; ++i) {
    uint64_t begin = l->offsets[i], end = l->offsets[i + 1];
    // Checked before the page is touched, as PcxExamine trusts the range it is given. Pages may
    // not overlap the offset list either.
    if (begin < listEnd || end > n || end <= begin)
      return DcxRefuse("page outside the file");
    PcxLayout page;
    if (!PcxExamine(p + begin, (size_t)(end - begin), true, &page))
      return DcxRefuse("a page is no PCX image");
    if (i == 0) {
      l->format = page.format;
      l->dims = page.dims;
    } else if (page.format != l->format || page.dims.x != expect.x || page.dims.y != expect.y) {
      return DcxRefuse("a page is not the previous one halved");
    }
    // Each page is measured against the one just accepted: after 64x16 the next has to be 32x8.
    expect = Half(page.dims);
  }
  // Pages past the full chain have no level to go to.
  unsigned chain = ImgCalcLevelCount(l->dims);
  l->levels = pages < chain ? pages : chain;
  return true;
}

}  // namespace

bool ImgPcxProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels) {
  PcxLayout l;
  if (!PcxExamine(static_cast<const uint8_t*>(bytes), byteCount, true, &l))
    return false;
  *outFormat = l.format;
  *outDims = l.dims;
  *outLevels = 1;
  return true;
}

unsigned ImgPcxDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, uint32_t* palette) {
  ASSERT(levels == 1);
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  PcxLayout l;
  if (!PcxExamine(p, byteCount, false, &l))
    return 0;
  ASSERT(format == l.format && dims.x == l.dims.x && dims.y == l.dims.y);
  ASSERT(levelBits[0]);
  PcxDecodeLevel(p, l, static_cast<uint8_t*>(levelBits[0]), palette);
  return 0;
}

bool ImgPcxWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out) {
  ASSERT(out);
  if (levels != 1)
    return false;
  // The image is built in a separate array, so a failed write leaves out unchanged.
  CArray<uint8_t> file(256);
  if (!PcxEncode(static_cast<const uint8_t*>(levelBits[0]), palette, format, dims, &file))
    return false;
  out->SetCount(0);
  out->Add(file.Count(), file.Ptr());
  return true;
}

bool ImgDcxProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels) {
  DcxLayout l;
  if (!DcxExamine(static_cast<const uint8_t*>(bytes), byteCount, &l))
    return false;
  *outFormat = l.format;
  *outDims = l.dims;
  *outLevels = l.levels;
  return true;
}

unsigned ImgDcxDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, uint32_t* palette) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  DcxLayout l;
  if (!DcxExamine(p, byteCount, &l))
    return 0;
  ASSERT(format == l.format && dims.x == l.dims.x && dims.y == l.dims.y);
  // Fewer levels than the file holds may be requested; the later pages are then skipped.
  ASSERT(levels >= 1 && levels <= l.levels);
  uint32_t pagePalette[256];
  bool differs = false;
  for (unsigned i = 0; i < levels; ++i) {
    ASSERT(levelBits[i]);
    const uint8_t* page = p + l.offsets[i];
    PcxLayout pl;
    bool ok = PcxExamine(page, l.offsets[i + 1] - l.offsets[i], false, &pl);
    ASSERT(ok);
    // Page 0's palette is the image's; the others are only compared.
    uint32_t* pal = palette && i ? pagePalette : palette;
    PcxDecodeLevel(page, pl, static_cast<uint8_t*>(levelBits[i]), pal);
    if (pal == pagePalette && format == GR_FORMAT_P_8 && memcmp(pagePalette, palette, sizeof(pagePalette)))
      differs = true;
  }
  if (differs)
    LOG_AT(2, "DCX image: later pages have another palette; page 0's is used");
  return 0;
}

bool ImgDcxWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out) {
  ASSERT(out);
  if (levels < 1 || levels > DCX_MAX_PAGES)
    return false;
  // Magic, one offset per level, and a closing 0 entry unless the list is full: three levels take
  // 4 + 12 + 4 = 20 bytes.
  const uint32_t listBytes = 4 + 4 * levels + (levels < DCX_MAX_PAGES ? 4 : 0);
  // Room for the pages at their largest, so that appending never moves them.
  uint64_t most = listBytes;
  Coord2u d = dims;
  for (unsigned i = 0; i < levels; ++i, d = Half(d))
    most += PCX_HEADER + (uint64_t)d.x * d.y * 3 * 2 + PCX_FOOTER;
  if (most > 0x7FFFFFFF)
    return false;
  CArray<uint8_t> file(256);
  file.ReserveExact((uint32_t)most, 0);
  // The zeroed list already contains its closing 0 entry; the offsets are filled in as the pages
  // are appended.
  file.NewZero(listBytes);
  ImgStore32(file.Ptr(), DCX_MAGIC);
  d = dims;
  for (unsigned i = 0; i < levels; ++i) {
    // The page's offset is the file's length before PcxEncode appends to it, so it must be read
    // first.
    uint32_t at = file.Count();
    if (!PcxEncode(static_cast<const uint8_t*>(levelBits[i]), palette, format, d, &file))
      return false;
    ImgStore32(file.Ptr() + 4 + 4 * i, at);
    d = Half(d);
  }
  out->SetCount(0);
  out->Add(file.Count(), file.Ptr());
  return true;
}
