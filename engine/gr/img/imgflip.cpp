// Image flips: whole levels by registered routines (pixels moved as units,
// blocks moved and mirrored inside without decoding), levels inside one
// block by moving texel fields, and compressed levels of partial blocks
// through an ARGB 8888 buffer.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgops.h"

namespace {

// A flip routine found by the key (kind, flipX, flipY). Pixel kinds are bit counts from 8 to 32
// and block kinds are 0 to 3, so the two sets share one registry without clashing.
class Flipper : public IGrRegistryEntry {
 public:
  // Works in place. The pitch is the distance in bytes between rows of pixels, or between rows of
  // blocks for the block routines.
  virtual void Flip(uint8_t* level, const Coord2u& dims, int32_t pitch) const = 0;

 protected:
  Flipper(unsigned kind, bool flipX, bool flipY) : IGrRegistryEntry(&ImgFlipRegistry(), kind, flipX, flipY) {}
};

// The flips are 0 or 1 and take the two low bits, so different keys get different values: kind 32
// with both flips gives 131.
uint32_t FlipHash(const uint32_t* key) { return key[0] << 2 | key[1] << 1 | key[2]; }

// Compressed kinds.
enum : unsigned { KIND_DXT1 = 0, KIND_EXPLICIT = 1, KIND_INTERPOLATED = 2, KIND_DXTA = 3 };

template <unsigned N>
inline void SwapBytes(uint8_t* a, uint8_t* b) {
  // The two ranges must not overlap. Callers stop at half the extent, so an element is never
  // swapped with itself.
  uint8_t t[N];
  memcpy(t, a, N);
  memcpy(a, b, N);
  memcpy(b, t, N);
}

template <unsigned N>
class PixelFlip : public Flipper {
 public:
  // 8 * N is the pixel's bit count, the same value that ImgFlip uses as the kind of an
  // uncompressed format.
  PixelFlip(bool flipX, bool flipY) : Flipper(8 * N, flipX, flipY), m_flipX(flipX), m_flipY(flipY) {}
  void Flip(uint8_t* level, const Coord2u& dims, int32_t pitch) const override {
    // Covers pixels only, so padding between the row's end and the pitch is left alone.
    size_t row = (size_t)dims.x * N;
    if (m_flipY)
      for (uint32_t y = 0; y < dims.y / 2; ++y) {
        // The cast keeps the product signed; a uint32_t times an int32_t would be computed as
        // unsigned.
        uint8_t* a = level + (ptrdiff_t)y * pitch;
        uint8_t* b = level + (ptrdiff_t)(dims.y - 1 - y) * pitch;
        size_t i = 0;
        // Swapping rows does not depend on pixel size, so it goes by 4 bytes and finishes singly:
        // 3 pixels of 3 bytes take two 4-byte swaps and one single byte.
        for (; i + 4 <= row; i += 4)
          SwapBytes<4>(a + i, b + i);
        for (; i < row; ++i)
          SwapBytes<1>(a + i, b + i);
      }
    if (m_flipX)
      for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* r = level + (ptrdiff_t)y * pitch;
        // With an odd width the middle pixel stays: for 5 pixels, 0 swaps with 4 and 1 with 3.
        for (uint32_t x = 0; x < dims.x / 2; ++x)
          SwapBytes<N>(r + (size_t)x * N, r + (size_t)(dims.x - 1 - x) * N);
      }
  }

 private:
  bool m_flipX, m_flipY;
};

// Texel fields of fieldBits each, texel (x, y) at bit fieldBits * (4y + x):
// the w x h corner mirrored; fields outside it keep their values.
uint64_t MirrorFields(uint64_t bits, unsigned fieldBits, unsigned w, unsigned h, bool flipX, bool flipY) {
  // Fields are read from bits and written to out, so a field already overwritten is not read
  // again. With 2-bit fields, w = 4 and flipX, texel (0, 0) moves from bit 0 to bit 6.
  uint64_t mask = (1ull << fieldBits) - 1, out = bits;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      unsigned tx = flipX ? w - 1 - x : x, ty = flipY ? h - 1 - y : y;
      uint64_t v = (bits >> (fieldBits * (4 * y + x))) & mask;
      unsigned at = fieldBits * (4 * ty + tx);
      out = (out & ~(mask << at)) | v << at;
    }
  return out;
}

inline void MirrorColor(uint8_t* half, unsigned w, unsigned h, bool flipX, bool flipY) {
  // The two endpoint colours in the first 4 bytes stay as they are, so the palette and the three-
  // or four-colour mode are unchanged and only the indices move.
  ImgStore32(half + 4, (uint32_t)MirrorFields(ImgLoad32(half + 4), 2, w, h, flipX, flipY));
}

inline void MirrorExplicit(uint8_t* half, unsigned w, unsigned h, bool flipX, bool flipY) {
  // Explicit alpha has no endpoints: 16 fields of 4 bits fill all 8 bytes.
  uint64_t v;
  memcpy(&v, half, 8);
  v = MirrorFields(v, 4, w, h, flipX, flipY);
  memcpy(half, &v, 8);
}

inline void MirrorInterpolated(uint8_t* half, unsigned w, unsigned h, bool flipX, bool flipY) {
  // The 48 index bits follow the two endpoint bytes. Copying 6 bytes into the low end of v relies
  // on little-endian order, and zeroing v first gives the top 16 bits a defined value.
  uint64_t v = 0;
  memcpy(&v, half + 2, 6);
  v = MirrorFields(v, 3, w, h, flipX, flipY);
  memcpy(half + 2, &v, 6);
}

// One block, its w x h corner mirrored.
void MirrorBlock(unsigned kind, uint8_t* block, unsigned w, unsigned h, bool flipX, bool flipY) {
  // In a 16-byte block the alpha half comes first and the colour half starts at byte 8; both must
  // be mirrored alike or alpha would part from its colour.
  switch (kind) {
    case KIND_DXT1:
      MirrorColor(block, w, h, flipX, flipY);
      break;
    case KIND_EXPLICIT:
      MirrorExplicit(block, w, h, flipX, flipY);
      MirrorColor(block + 8, w, h, flipX, flipY);
      break;
    case KIND_INTERPOLATED:
      MirrorInterpolated(block, w, h, flipX, flipY);
      MirrorColor(block + 8, w, h, flipX, flipY);
      break;
    default:
      ASSERT(kind == KIND_DXTA);
      MirrorInterpolated(block, w, h, flipX, flipY);
      break;
  }
}

constexpr unsigned BlockBytes(unsigned kind) { return kind == KIND_DXT1 || kind == KIND_DXTA ? 8 : 16; }

template <unsigned KIND>
class BlockFlip : public Flipper {
 public:
  BlockFlip(bool flipX, bool flipY) : Flipper(KIND, flipX, flipY), m_flipX(flipX), m_flipY(flipY) {}
  // Mirrors inside each block, then swaps whole blocks. For a width of 8 flipped in x, texel 1
  // moves to 2 within its block, and the block swap takes it to 6, which is 7 - 1. Flipped
  // directions must be whole blocks, or the unused texels of a partial block would move into the
  // picture.
  void Flip(uint8_t* level, const Coord2u& dims, int32_t pitch) const override {
    // A partial block in a direction not flipped counts as whole.
    if (m_flipX)
      ASSERT(!(dims.x % DXT_BLOCK_CX));
    if (m_flipY)
      ASSERT(!(dims.y % DXT_BLOCK_CY));
    constexpr unsigned n = BlockBytes(KIND);
    // Rounds up, so a width of 5 in a direction not flipped still covers two blocks.
    uint32_t cols = (dims.x + 3) / 4, rows = (dims.y + 3) / 4;
    for (uint32_t y = 0; y < rows; ++y)
      for (uint32_t x = 0; x < cols; ++x)
        MirrorBlock(KIND, level + (ptrdiff_t)y * pitch + (size_t)x * n, 4, 4, m_flipX, m_flipY);
    if (m_flipY)
      for (uint32_t y = 0; y < rows / 2; ++y) {
        uint8_t* a = level + (ptrdiff_t)y * pitch;
        uint8_t* b = level + (ptrdiff_t)(rows - 1 - y) * pitch;
        for (uint32_t x = 0; x < cols; ++x)
          SwapBytes<n>(a + (size_t)x * n, b + (size_t)x * n);
      }
    if (m_flipX)
      for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* r = level + (ptrdiff_t)y * pitch;
        for (uint32_t x = 0; x < cols / 2; ++x)
          SwapBytes<n>(r + (size_t)x * n, r + (size_t)(cols - 1 - x) * n);
      }
  }

 private:
  bool m_flipX, m_flipY;
};

// Defines three constant objects per type, whose constructors pass their keys to the registry.
// There is none for no flip at all, since ImgFlip returns early in that case.
#define FLIPS(TYPE, NAME) \
  const TYPE NAME##y(false, true), NAME##x(true, false), NAME##xy(true, true);
FLIPS(PixelFlip<1>, s_flip8)
FLIPS(PixelFlip<2>, s_flip16)
FLIPS(PixelFlip<3>, s_flip24)
FLIPS(PixelFlip<4>, s_flip32)
FLIPS(BlockFlip<KIND_DXT1>, s_flipDxt1)
FLIPS(BlockFlip<KIND_EXPLICIT>, s_flipDxt3)
FLIPS(BlockFlip<KIND_INTERPOLATED>, s_flipDxt5)
FLIPS(BlockFlip<KIND_DXTA>, s_flipDxta)
#undef FLIPS

const Flipper* FindFlip(unsigned kind, bool flipX, bool flipY) {
  // The downcast holds as long as the entries in this registry are Flippers.
  return static_cast<const Flipper*>(ImgFlipRegistry().Find(kind, flipX, flipY));
}

}  // namespace

IGrRegistry& ImgFlipRegistry() {
  // A local static is built on first use, so it exists before the first flipper's constructor
  // needs it, whatever the order of static initialisation across files.
  static IGrRegistry s_registry(3, FlipHash);
  return s_registry;
}

// The flippers register through their own constructors. Referring to this function is enough to
// link the object file, and with it those constructors, from a static library.
void ImgFlipRegister() {}

// Flips a chain of tightly packed levels in place. Three loops share level and d, and each
// continues where the one before stopped. For DXT1 with both flips, 16 x 16 takes 16, 8 and 4 as
// whole blocks and 2 and 1 inside a block; 12 x 12 takes 12 whole, then sends 6, 3 and 1 through
// the buffer.
void ImgFlip(const ImgFlipArgs& args) {
  if (!args.flipX && !args.flipY)
    return;
  Coord2u block;
  ImgFmtGetBlockSize(&block, args.format);
  unsigned bits = ImgFmtGetBitCount(args.format);
  bool compressed = ImgFmtClassify(args.format) & IMG_FMT_COMPRESSED;
  unsigned kind = bits;
  if (compressed) {
    switch (args.format) {
      case GR_FORMAT_DXT1: kind = KIND_DXT1; break;
      // DXT2 and DXT3 share one layout, and premultiplied colour makes no difference when texels
      // just move.
      case GR_FORMAT_DXT2:
      case GR_FORMAT_DXT3: kind = KIND_EXPLICIT; break;
      case GR_FORMAT_DXT4:
      case GR_FORMAT_DXT5:
      case GR_FORMAT_DXTL: kind = KIND_INTERPOLATED; break;
      case GR_FORMAT_DXTA: kind = KIND_DXTA; break;
      default: ASSERTMSG(false, "No valid case for switch variable 'format'");
    }
  }
  const Flipper* fullFlip = FindFlip(kind, args.flipX, args.flipY);
  ASSERT(fullFlip);

  Coord2u d = args.dims;
  // Steps to the next level's size, halving each side but never going below 1.
  auto next = [&d] {
    d.x = d.x > 1 ? d.x >> 1 : 1;
    d.y = d.y > 1 ? d.y >> 1 : 1;
  };
  unsigned level = 0;
  for (; level < args.levelCount && (!args.flipX || !(d.x % block.x)) && (!args.flipY || !(d.y % block.y));
       ++level, next()) {
    ASSERT(args.levels[level]);
    // Rounds the width up to whole blocks, and the pitch then spans one row of blocks: 10 texels
    // of DXT1 become 12, and 12 * 4 bits * 4 rows / 8 = 24 bytes, or three blocks.
    uint32_t width = (d.x + block.x - 1) / block.x * block.x;
    int32_t pitch = (int32_t)((uint64_t)width * bits * block.y / 8);
    fullFlip->Flip(static_cast<uint8_t*>(args.levels[level]), d, pitch);
  }
  for (; level < args.levelCount && d.x <= 4 && d.y <= 4; ++level, next()) {
    ASSERT(d.x);
    ASSERT(d.y);
    // The level is a single block here, so mirroring its d.x by d.y corner is exact and needs no
    // decoding.
    MirrorBlock(kind, static_cast<uint8_t*>(args.levels[level]), d.x, d.y, args.flipX, args.flipY);
  }
  if (level == args.levelCount)
    return;
  // The buffer holds ARGB 8888, so the 32-bit pixel routine serves whatever the level's own format
  // is.
  const Flipper* bufferedFlip = FindFlip(32, args.flipX, args.flipY);
  ASSERT(bufferedFlip);
  // Multiplied in 64 bits, so the test itself cannot wrap before the size is limited.
  ASSERT((uint64_t)d.x * d.y < MAX_ALLOC / 4);
  // Sized for the first level left; later levels are no larger, so one buffer serves them all.
  uint8_t* buffer = static_cast<uint8_t*>(ALLOC((size_t)d.x * d.y * 4));
  for (; level < args.levelCount; ++level, next()) {
    void* bufferBits[1] = {buffer};
    void* levelBits[1] = {args.levels[level]};
    ASSERT(levelBits[0]);
    // Decodes the level, flips the pixels and encodes them back over it. Encoding again can alter
    // texel values, which the two loops above avoid.
    ImgBltLevels(bufferBits, nullptr, GR_FORMAT_ARGB_8888, nullptr, levelBits, nullptr, args.format, nullptr, d, 1,
                 0, nullptr);
    bufferedFlip->Flip(buffer, d, (int32_t)(d.x * 4));
    ImgBltLevels(levelBits, nullptr, args.format, nullptr, bufferBits, nullptr, GR_FORMAT_ARGB_8888, nullptr, d, 1,
                 0, nullptr);
  }
  FREE(buffer);
}
