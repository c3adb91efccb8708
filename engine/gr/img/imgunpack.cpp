// Alpha unpackers: one half of the alpha range stretched to the whole range.
#include "base/rtl/err.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmip.h"

namespace {

// Half 1: the low half (a < 128) doubled, the rest 255. Half 0: the high
// half (a >= 128) doubled from 128, the rest 0.
inline unsigned Stretch(unsigned a, unsigned half) {
  if (half)
    return a >= 128 ? 255 : 2 * a;
  return a >= 128 ? 2 * (a - 128) : 0;
}

class ArgbUnpacker : public ImgUnpacker {
 public:
  explicit ArgbUnpacker(unsigned half) : ImgUnpacker(GR_FORMAT_ARGB_8888, half), m_half(half) {}
  void Unpack(uint8_t* level, const Coord2u* dims) const override {
    size_t count = (size_t)dims->x * dims->y;
    for (size_t i = 0; i < count; ++i)
      level[4 * i + 3] = (uint8_t)Stretch(level[4 * i + 3], m_half);
  }

 private:
  unsigned m_half;
};

class Dxt5Unpacker : public ImgUnpacker {
 public:
  explicit Dxt5Unpacker(unsigned half) : ImgUnpacker(GR_FORMAT_DXT5, half), m_half(half) {}
  void Unpack(uint8_t* level, const Coord2u* dims) const override {
    size_t count = (size_t)((dims->x + 3) / 4) * ((dims->y + 3) / 4);
    for (size_t i = 0; i < count; ++i) {
      uint8_t* block = level + 16 * i;
      // A block whose two end points and first index bits are zero is left
      // as it is, without decoding it.
      if (!(block[0] | block[1] | block[2] | block[3]))
        continue;
      uint32_t texels[16] = {};
      ImgDxtDecodeAlpha(texels, block);
      for (uint32_t& t : texels)
        t = (uint32_t)Stretch(t >> 24, m_half) << 24;
      ImgDxtEncodeAlpha(block, texels);
    }
  }

 private:
  unsigned m_half;
};

}  // namespace

static const ArgbUnpacker s_unpackArgbLow(1);
static const ArgbUnpacker s_unpackArgbHigh(0);
static const Dxt5Unpacker s_unpackDxt5Low(1);
static const Dxt5Unpacker s_unpackDxt5High(0);

void ImgUnpackRegister() {}

void ImgUnpack(void* const* levels, GrFormat format, const Coord2u* dims, unsigned levelCount, unsigned half) {
  const ImgUnpacker* unpack = ImgUnpackFind(format, half);
  ASSERT(unpack);
  Coord2u levelDims = *dims;
  for (unsigned i = 0; i < levelCount; ++i) {
    unpack->Unpack(static_cast<uint8_t*>(levels[i]), &levelDims);
    levelDims.x = levelDims.x > 1 ? levelDims.x >> 1 : 1;
    levelDims.y = levelDims.y > 1 ? levelDims.y >> 1 : 1;
  }
}
