// DirectDraw surfaces: plain images, cube maps and (their first slice)
// volumes.
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"

namespace {

// DDS_FILE_HEADER is the 4 bytes of the magic plus the 124 of the header. DDSD_REQUIRED joins
// three bits, so it has to be compared as a whole and not just tested for nonzero.
enum : uint32_t {
  DDS_MAGIC         = 0x20534444,  // "DDS "
  DDS_HEADER        = 124,
  DDS_FILE_HEADER   = 128,
  DDSD_CAPS         = 0x1,
  DDSD_REQUIRED     = 0x1006,  // height, width, pixel format
  DDSD_PITCH        = 0x8,
  DDSD_MIPMAPCOUNT  = 0x20000,
  DDSD_LINEARSIZE   = 0x80000,
  DDPF_ALPHAPIXELS  = 0x1,
  DDPF_ALPHA        = 0x2,
  DDPF_FOURCC       = 0x4,
  DDPF_RGB          = 0x40,
  DDPF_LUMINANCE    = 0x20000,
  DDPF_BUMPDUDV     = 0x80000,
  DDSCAPS_COMPLEX   = 0x8,
  DDSCAPS_TEXTURE   = 0x1000,
  DDSCAPS_MIPMAP    = 0x400000,
  DDSCAPS2_CUBEMAP  = 0x200,
  DDSCAPS2_FACES    = 0xFC00,
  DDSCAPS2_VOLUME   = 0x200000,
  CUBE_FACES        = 6,
};

constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return (uint32_t)(uint8_t)a | (uint32_t)(uint8_t)b << 8 | (uint32_t)(uint8_t)c << 16 | (uint32_t)(uint8_t)d << 24;
}

// The FourCCs of GR_FORMAT_DXT1 .. GR_FORMAT_DXTN, in format order.
constexpr uint32_t s_fourCcs[] = {FourCc('D', 'X', 'T', '1'), FourCc('D', 'X', 'T', '2'), FourCc('D', 'X', 'T', '3'),
                                  FourCc('D', 'X', 'T', '4'), FourCc('D', 'X', 'T', '5'), FourCc('D', 'X', 'T', 'A'),
                                  FourCc('D', 'X', 'T', 'L'), FourCc('D', 'X', 'T', 'N')};
// FindFormat adds a table index to GR_FORMAT_DXT1 and ImgDdsWrite subtracts it again. This checks
// only the length; the order has to be kept by hand.
static_assert(GR_FORMAT_DXTN - GR_FORMAT_DXT1 + 1 == sizeof(s_fourCcs) / sizeof(s_fourCcs[0]));

// What Examine learns from a header. It is complete only when Examine returns true.
struct Layout {
  GrFormat format;
  Coord2u  dims;
  unsigned levels, kind;
  uint64_t offset, faceBytes;  // the first level; the bytes of one face's levels
};

// Returns false so that a check in Examine can log and leave in one statement.
bool Refuse(const char* why) {
  LOG_AT(2, "DDS image refused: %s", why);
  return false;
}

// Summed in 64 bits for comparison with the file's length. An 8x4 ARGB 8888 image of 3 levels
// takes 128 + 32 + 8 = 168 bytes.
uint64_t LevelBytes(GrFormat format, const Coord2u& dims, unsigned levels) {
  uint64_t sum = 0;
  for (unsigned i = 0; i < levels; ++i)
    sum += ImgCalcFormatLevelSize(format, dims, i);
  return sum;
}

// Offsets count from the start of the file, magic included. GR_FORMATS is the answer for no match,
// and Examine turns it into a refusal.
GrFormat FindFormat(const uint8_t* p) {
  const uint32_t pfFlags = ImgLoad32(p + 80), fourCc = ImgLoad32(p + 84), bitCount = ImgLoad32(p + 88);
  const uint32_t red = ImgLoad32(p + 92), green = ImgLoad32(p + 96), blue = ImgLoad32(p + 100),
                 alpha = ImgLoad32(p + 104);
  if (pfFlags & DDPF_FOURCC) {
    for (unsigned i = 0; i < sizeof(s_fourCcs) / sizeof(s_fourCcs[0]); ++i)
      if (fourCc == s_fourCcs[i])
        return GR_FORMAT_DXT1 + i;
    return GR_FORMATS;
  }
  if (pfFlags & DDPF_BUMPDUDV)
    return bitCount == 16 && red == 0xFF && green == 0xFF00 ? GR_FORMAT_VU_88 : GR_FORMATS;
  const bool luminance = pfFlags & DDPF_LUMINANCE;
  // A luminance format has its one mask in the red field, and an alpha-only format ignores the
  // colour masks whatever they hold.
  ImgChannelMasks masks = {blue, green, red, 0};
  if (pfFlags & DDPF_ALPHA)
    masks = {0, 0, 0, 0};
  else if (luminance)
    masks = {0, 0, red, 0};
  // The alpha mask counts only when a flag announces it: ARGB 8888 masks without the flag are
  // found as XRGB 8888.
  if (pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA))
    masks.alpha = alpha;
  GrFormat f = ImgFmtFindByMasks(masks, luminance);
  if (f >= GR_FORMATS)
    return f;
  // Masks alone do not fix the texel's width, so the stated bit count has to agree as well.
  if (ImgFmtGetBitCount(f) == bitCount)
    return f;
  // Masks of XRGB 8888 in 24-bit texels are RGB 888.
  if (f == GR_FORMAT_XRGB_8888 && bitCount == 24)
    return GR_FORMAT_RGB_888;
  return GR_FORMATS;
}

// Both decoders run this again on the bytes the probe saw, so they reach the same layout without
// any state being passed along. Data too short for a header or without the magic is turned down
// without a log line, unlike the later refusals.
bool Examine(const uint8_t* p, size_t n, Layout* l) {
  if (!p || n < DDS_FILE_HEADER || ImgLoad32(p) != DDS_MAGIC)
    return false;
  const uint32_t header = ImgLoad32(p + 4), flags = ImgLoad32(p + 8);
  if (header < DDS_HEADER && header != 120)
    return Refuse("header size");
  if ((flags & DDSD_REQUIRED) != DDSD_REQUIRED)
    return Refuse("height, width or pixel format missing");
  const uint32_t mips = ImgLoad32(p + 28);
  if ((flags & DDSD_MIPMAPCOUNT) && !mips)
    return Refuse("mip-map count of 0");
  if (ImgLoad32(p + 76) != 32)
    return Refuse("pixel format size");
  // Each side is reduced to a truth value, so this refuses a file where exactly one of the flag
  // and the field is set.
  if (!(ImgLoad32(p + 80) & DDPF_FOURCC) != !ImgLoad32(p + 84))
    return Refuse("FourCC field and flag disagree");
  const uint32_t caps2 = ImgLoad32(p + 112);
  l->kind = IMG_DDS_PLAIN;
  // A file with both the cube and the volume bit is treated as a cube.
  if (caps2 & DDSCAPS2_CUBEMAP) {
    if ((caps2 & DDSCAPS2_FACES) != DDSCAPS2_FACES)
      return Refuse("a cube map without all six faces");
    l->kind = IMG_DDS_CUBE;
  } else if (caps2 & DDSCAPS2_VOLUME) {
    l->kind = IMG_DDS_VOLUME;
  }
  l->dims = {ImgLoad32(p + 16), ImgLoad32(p + 12)};
  if (!l->dims.x || !l->dims.y || l->dims.x > IMG_MAX_SIDE || l->dims.y > IMG_MAX_SIDE)
    return Refuse("size");
  l->format = FindFormat(p);
  if (l->format >= GR_FORMATS)
    return Refuse("pixel format");
  // Widened before adding: a header size of 0xFFFFFFFF gives 0x100000003 and is refused, where 32
  // bits would wrap to 3. The check must precede the subtraction for room, which would otherwise
  // wrap too.
  l->offset = (uint64_t)header + 4;
  if (l->offset > n)
    return Refuse("header past the file");
  const uint64_t room = n - l->offset;
  // The count is cut to the full chain before anything is summed; a
  // volume's later levels would come from its other slices.
  const unsigned chain = ImgCalcLevelCount(l->dims);
  unsigned levels = (flags & DDSD_MIPMAPCOUNT) ? (mips < chain ? mips : chain) : 1;
  if (l->kind == IMG_DDS_VOLUME)
    levels = 1;
  if (l->kind == IMG_DDS_CUBE) {
    // The faces lie one after the other with all their levels: the file's
    // count sets where each begins, so a short cube is no shorter cube.
    l->faceBytes = LevelBytes(l->format, l->dims, levels);
    if (CUBE_FACES * l->faceBytes > room)
      return Refuse("a cube map shorter than its six faces");
  } else {
    // Levels are dropped from the small end until the rest fits. A 256x256 DXT5 file needs 65536 +
    // 16384 + 4096 = 86016 bytes for three levels, so with 15 bytes more it still has three.
    while (levels && LevelBytes(l->format, l->dims, levels) > room)
      --levels;
    if (!levels)
      return Refuse("data shorter than level 0");
    l->faceBytes = LevelBytes(l->format, l->dims, levels);
  }
  l->levels = levels;
  return true;
}

// The levels are read back to back. The first assertion holds as long as levels does not exceed
// the count from Examine, which summed the same sizes against the file's length.
void CopyLevels(const uint8_t* p, size_t n, uint64_t at, GrFormat format, const Coord2u& dims, unsigned levels,
                void* const* levelBits) {
  for (unsigned i = 0; i < levels; ++i) {
    uint64_t size = ImgCalcFormatLevelSize(format, dims, i);
    ASSERT(at + size <= n);
    ASSERT(levelBits[i]);
    memcpy(levelBits[i], p + at, (size_t)size);
    at += size;
  }
}

}  // namespace

// The outputs are written only on success, and outKind may be null.
bool ImgDdsProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels,
                 unsigned* outKind) {
  Layout l;
  if (!Examine(static_cast<const uint8_t*>(bytes), byteCount, &l))
    return false;
  *outFormat = l.format;
  *outDims = l.dims;
  *outLevels = l.levels;
  if (outKind)
    *outKind = l.kind;
  return true;
}

// Copies from the first level onwards, which for a cube map is its first face. Refused data leaves
// the destination untouched, and the result is 0 either way.
unsigned ImgDdsDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, const uint32_t* palette) {
  ASSERT(!palette);
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  Layout l;
  if (!Examine(p, byteCount, &l))
    return 0;
  ASSERT(format == l.format && dims.x == l.dims.x && dims.y == l.dims.y);
  ASSERT(levels >= 1 && levels <= l.levels);
  CopyLevels(p, byteCount, l.offset, format, dims, levels, levelBits);
  return 0;
}

unsigned ImgDdsDecodeCube(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                          void* const* const* faceLevelBits) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  Layout l;
  if (!Examine(p, byteCount, &l))
    return 0;
  ASSERT(l.kind == IMG_DDS_CUBE);
  ASSERT(format == l.format && dims.x == l.dims.x && dims.y == l.dims.y);
  ASSERT(levels >= 1 && levels <= l.levels);
  // The step between faces comes from the file's level count, not from the caller's levels: asking
  // for 2 levels of 4 must still skip all 4 to reach the next face.
  for (unsigned face = 0; face < CUBE_FACES; ++face)
    CopyLevels(p, byteCount, l.offset + face * l.faceBytes, format, dims, levels, faceLevelBits[face]);
  return 0;
}

// Each false return comes before out is resized, so a refused write leaves out as it was.
bool ImgDdsWrite(const void* const* levelBits, const uint32_t*, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out) {
  ASSERT(out);
  if (format >= GR_FORMATS || !levels || !dims.x || !dims.y)
    return false;
  const uint32_t cls = ImgFmtClassify(format);
  // R 32F has no masks that a reader maps back to it.
  if ((cls & IMG_FMT_PALETTED) || format == GR_FORMAT_R_32F)
    return false;
  const unsigned chain = ImgCalcLevelCount(dims);
  if (levels > chain)
    levels = chain;
  const uint64_t total = DDS_FILE_HEADER + LevelBytes(format, dims, levels);
  // Checked before the total is narrowed to 32 bits for SetCount.
  if (total > 0x7FFFFFFF)
    return false;
  out->SetCount((uint32_t)total);
  uint8_t* f = out->Ptr();
  // Fields not stored below must read as 0; the second caps word at 112, left clear, makes the
  // file a plain image to Examine.
  memset(f, 0, DDS_FILE_HEADER);
  ImgStore32(f, DDS_MAGIC);
  ImgStore32(f + 4, DDS_HEADER);
  const bool block = cls & IMG_FMT_COMPRESSED;
  const unsigned bits = ImgFmtGetBitCount(format);
  uint32_t flags = DDSD_CAPS | DDSD_REQUIRED, caps = DDSCAPS_TEXTURE;
  // The field at 20 has two meanings, told apart by the flag: all bytes of level 0 for blocks (64
  // for 8x8 DXT5), the bytes of a row otherwise (32 for 8 ARGB 8888 texels).
  if (block) {
    flags |= DDSD_LINEARSIZE;
    ImgStore32(f + 20, (uint32_t)ImgCalcFormatLevelSize(format, dims, 0));
  } else {
    flags |= DDSD_PITCH;
    ImgStore32(f + 20, dims.x * bits / 8);
  }
  // A single level is written without flag or count, since Examine refuses the flag with a count
  // of 0.
  if (levels > 1) {
    flags |= DDSD_MIPMAPCOUNT;
    caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    ImgStore32(f + 28, levels);
  }
  ImgStore32(f + 8, flags);
  ImgStore32(f + 12, dims.y);
  ImgStore32(f + 16, dims.x);
  ImgStore32(f + 76, 32);
  if (block) {
    ImgStore32(f + 80, DDPF_FOURCC);
    // Every format classed as compressed has to lie between GR_FORMAT_DXT1 and GR_FORMAT_DXTN for
    // this index to stay in the table.
    ImgStore32(f + 84, s_fourCcs[format - GR_FORMAT_DXT1]);
  } else {
    ImgChannelMasks m;
    ImgFmtGetMasks(&m, format);
    uint32_t pf;
    if (format == GR_FORMAT_VU_88) {
      pf = DDPF_BUMPDUDV;
    } else {
      pf = ((cls & IMG_FMT_COLOR) ? DDPF_RGB : 0u) | ((cls & IMG_FMT_LUMINANCE) ? DDPF_LUMINANCE : 0u);
      // Alpha next to colour or luminance is a modifier flag, alpha alone a kind of its own: ARGB
      // 8888 gives 0x41, A 8 gives 0x2.
      if (cls & IMG_FMT_ALPHA)
        pf |= pf ? DDPF_ALPHAPIXELS : DDPF_ALPHA;
    }
    ImgStore32(f + 80, pf);
    ImgStore32(f + 88, bits);
    ImgStore32(f + 92, m.red);
    ImgStore32(f + 96, m.green);
    ImgStore32(f + 100, m.blue);
    ImgStore32(f + 104, m.alpha);
  }
  ImgStore32(f + 108, caps);
  uint8_t* d = f + DDS_FILE_HEADER;
  for (unsigned i = 0; i < levels; ++i) {
    size_t size = (size_t)ImgCalcFormatLevelSize(format, dims, i);
    ASSERT(levelBits[i]);
    memcpy(d, levelBits[i], size);
    d += size;
  }
  return true;
}
