// Mip-map generation and the box filters of the pixel formats.
//
// Channels are averaged as stored. Formats with graded alpha weight colours
// by alpha unless all alphas are equal; one-bit alpha leaves transparent
// texels out of the colour.
#include "engine/gr/img/imgmip.h"

#include "base/rtl/err.h"
#include "engine/gr/img/imgfmt.h"

namespace {

// Says how Combine lets alpha steer the colour average. The last two rules matter only while the
// texels' alphas differ; equal alphas, all 0 included, take the same rounded average as
// RULE_PLAIN.
enum Rule { RULE_PLAIN, RULE_WEIGHTED, RULE_ONE_BIT };

struct Channel {
  uint8_t shift, width;
};

// Combine reads just the first "channels" entries of ch, and bits that no channel covers come out
// as 0. A rule other than RULE_PLAIN needs a real index in alpha, because Combine looks up ch with
// it.
struct Layout {
  unsigned bytes;
  unsigned channels;
  Channel  ch[4];
  int      alpha;  // index of the alpha channel, or -1
  Rule     rule;
};

inline uint32_t Get(const Channel& c, uint32_t v) { return (v >> c.shift) & ((1u << c.width) - 1); }

uint32_t Combine(const Layout& l, const uint32_t* v, unsigned n) {
  uint32_t out = 0;
  if (l.rule != RULE_PLAIN) {
    const Channel& ac = l.ch[l.alpha];
    uint32_t a[4], sum = 0;
    bool equal = true;
    for (unsigned i = 0; i < n; ++i) {
      a[i] = Get(ac, v[i]);
      sum += a[i];
      equal = equal && a[i] == a[0];
    }
    // Unequal alphas cannot all be 0, so sum is above 0 and can be divided by in both branches.
    if (!equal) {
      if (l.rule == RULE_WEIGHTED) {
        for (unsigned c = 0; c < l.channels; ++c) {
          if ((int)c == l.alpha)
            continue;
          // The weighted average is floored. With 4-bit alphas 15, 15, 0, 0 and colours 1, 3, 15,
          // 15 it is (15 + 45) / 30 = 2, and the alpha written below is 30 / 4 = 7.
          uint32_t acc = 0;
          for (unsigned i = 0; i < n; ++i)
            acc += Get(l.ch[c], v[i]) * a[i];
          out |= (acc / sum) << l.ch[c].shift;
        }
        return out | (sum / n) << ac.shift;
      }
      // One-bit alpha: transparent texels are left out of the colour.
      if (n == 2)
        return a[0] ? v[0] : v[1];
      // With four texels and alphas of 0 or 1, sum is the number of opaque texels, 1 to 3. A mixed
      // pair has already returned its opaque texel whole; the sum >= 2 test below would have made
      // it transparent.
      for (unsigned c = 0; c < l.channels; ++c) {
        if ((int)c == l.alpha)
          continue;
        uint32_t acc = 0;
        for (unsigned i = 0; i < n; ++i)
          acc += a[i] ? Get(l.ch[c], v[i]) : 0;
        out |= (acc / sum) << l.ch[c].shift;
      }
      return out | (uint32_t)(sum >= 2) << ac.shift;
    }
  }
  // Adding n / 2 rounds to nearest, halves upwards: 1 and 2 give (3 + 1) / 2 = 2. Alpha is
  // averaged here too, and equal alphas come back unchanged.
  for (unsigned c = 0; c < l.channels; ++c) {
    uint32_t acc = 0;
    for (unsigned i = 0; i < n; ++i)
      acc += Get(l.ch[c], v[i]);
    out |= ((acc + n / 2) / n) << l.ch[c].shift;
  }
  return out;
}

// Going byte by byte fixes the order as lowest byte first on any host, needs no alignment and lets
// a 3-byte texel be read without touching a fourth byte.
inline uint32_t Load(const uint8_t* p, unsigned bytes) {
  uint32_t v = 0;
  for (unsigned i = 0; i < bytes; ++i)
    v |= (uint32_t)p[i] << (8 * i);
  return v;
}

inline void Store(uint8_t* p, uint32_t v, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i)
    p[i] = (uint8_t)(v >> (8 * i));
}

constexpr Layout kArgb8888 = {4, 4, {{0, 8}, {8, 8}, {16, 8}, {24, 8}}, 3, RULE_WEIGHTED};

class PixelFilter : public ImgMipFactorFilter {
 public:
  PixelFilter(GrFormat format, const Layout& layout) : ImgMipFactorFilter(format), m_layout(layout) {}

 private:
  void Run(uint8_t* dest, int32_t destPitch, const Coord2u* next, const uint8_t* src, int32_t srcPitch, unsigned fx,
           unsigned fy) const override {
    const unsigned n = m_layout.bytes;
    // A packed source row is fx times as wide as the row written: for 3-byte texels and a new
    // width of 2, halving the width gives pitches of 6 and 12.
    if (!destPitch)
      destPitch = (int32_t)(next->x * n);
    if (!srcPitch)
      srcPitch = (int32_t)(fx * next->x * n);
    for (unsigned y = 0; y < next->y; ++y) {
      // The cast keeps the product signed, so a negative pitch steps backwards instead of
      // wrapping.
      const uint8_t* s0 = src + (ptrdiff_t)(fy * y) * srcPitch;
      const uint8_t* s1 = s0 + (fy == 2 ? srcPitch : 0);
      uint8_t* d = dest + (ptrdiff_t)y * destPitch;
      for (unsigned x = 0; x < next->x; ++x) {
        // Holds fx * fy texels: four when both axes shrink, two when one does.
        uint32_t v[4];
        unsigned count = 0;
        v[count++] = Load(s0 + fx * x * n, n);
        if (fx == 2)
          v[count++] = Load(s0 + (2 * x + 1) * n, n);
        if (fy == 2) {
          v[count++] = Load(s1 + fx * x * n, n);
          if (fx == 2)
            v[count++] = Load(s1 + (2 * x + 1) * n, n);
        }
        Store(d + x * n, Combine(m_layout, v, count), n);
      }
    }
  }

  Layout m_layout;
};

constexpr Layout kArgb4444 = {2, 4, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}, 3, RULE_WEIGHTED};
constexpr Layout kArgb1555 = {2, 4, {{0, 5}, {5, 5}, {10, 5}, {15, 1}}, 3, RULE_ONE_BIT};
constexpr Layout kRgb888 = {3, 3, {{0, 8}, {8, 8}, {16, 8}, {0, 0}}, -1, RULE_PLAIN};
constexpr Layout kRgb565 = {2, 3, {{0, 5}, {5, 6}, {11, 5}, {0, 0}}, -1, RULE_PLAIN};
constexpr Layout kRgb555 = {2, 3, {{0, 5}, {5, 5}, {10, 5}, {0, 0}}, -1, RULE_PLAIN};
constexpr Layout kAl88 = {2, 2, {{0, 8}, {8, 8}, {0, 0}, {0, 0}}, 1, RULE_WEIGHTED};
constexpr Layout kAl44 = {1, 2, {{0, 4}, {4, 4}, {0, 0}, {0, 0}}, 1, RULE_WEIGHTED};
constexpr Layout kByte = {1, 1, {{0, 8}, {0, 0}, {0, 0}, {0, 0}}, -1, RULE_PLAIN};

uint32_t MipHash(const uint32_t* key) { return key[0]; }
// Different keys may share a hash: format 1 with half 1 and format 2 with half 0 both give 2. The
// registry tells them apart by the full key.
uint32_t UnpackHash(const uint32_t* key) { return key[0] << (key[1] ? 1 : 0); }

}  // namespace

// The local static is built on first use, so filters in any source file can link themselves during
// static initialisation, whatever the order. It is also complete before the first such filter is,
// and so outlives it at exit.
IGrRegistry& ImgMipRegistry() {
  static IGrRegistry s_registry(1, MipHash);
  return s_registry;
}

IGrRegistry& ImgUnpackRegistry() {
  static IGrRegistry s_registry(2, UnpackHash);
  return s_registry;
}

ImgMipFilter::ImgMipFilter(GrFormat format) : IGrRegistryEntry(&ImgMipRegistry(), format) {}
ImgUnpacker::ImgUnpacker(GrFormat format, unsigned half) : IGrRegistryEntry(&ImgUnpackRegistry(), format, half) {}

// The call references the source file of the DXT filters, so that a linker taking objects from a
// library keeps it and its filters get registered. The cast relies on this registry holding
// nothing but ImgMipFilter entries. Returns null for a format without a filter.
const ImgMipFilter* ImgMipFind(GrFormat format) {
  ImgMipDxtRegister();
  return static_cast<const ImgMipFilter*>(ImgMipRegistry().Find(format));
}

const ImgUnpacker* ImgUnpackFind(GrFormat format, unsigned half) {
  ImgUnpackRegister();
  return static_cast<const ImgUnpacker*>(ImgUnpackRegistry().Find(format, half));
}

// Constructing these objects is what registers them. Their layouts are constexpr and thus ready
// before any of these constructors run.
static const PixelFilter s_mipArgb(GR_FORMAT_ARGB_8888, kArgb8888);
static const PixelFilter s_mipXrgb(GR_FORMAT_XRGB_8888, kArgb8888);
static const PixelFilter s_mip4444(GR_FORMAT_ARGB_4444, kArgb4444);
static const PixelFilter s_mip1555(GR_FORMAT_ARGB_1555, kArgb1555);
static const PixelFilter s_mip888(GR_FORMAT_RGB_888, kRgb888);
static const PixelFilter s_mip565(GR_FORMAT_RGB_565, kRgb565);
static const PixelFilter s_mip555(GR_FORMAT_RGB_555, kRgb555);
static const PixelFilter s_mipAl88(GR_FORMAT_AL_88, kAl88);
static const PixelFilter s_mipAl44(GR_FORMAT_AL_44, kAl44);
static const PixelFilter s_mipAl8(GR_FORMAT_AL_8, kByte);
static const PixelFilter s_mipL8(GR_FORMAT_L_8, kByte);
static const PixelFilter s_mipA8(GR_FORMAT_A_8, kByte);

uint32_t ImgMipAverage2(uint32_t t0, uint32_t t1) {
  const uint32_t v[2] = {t0, t1};
  return Combine(kArgb8888, v, 2);
}

uint32_t ImgMipAverage4(uint32_t t0, uint32_t t1, uint32_t t2, uint32_t t3) {
  const uint32_t v[4] = {t0, t1, t2, t3};
  return Combine(kArgb8888, v, 4);
}

// Divides each colour by alpha, flooring: 0x40 under alpha 0x80 becomes 64 * 255 / 128 = 127. A
// texel with alpha 0 is returned as it is, as there is nothing to divide by.
uint32_t ImgUnpremultiply(uint32_t t) {
  uint32_t a = t >> 24;
  if (!a)
    return t;
  uint32_t out = t & 0xFF000000u;
  for (unsigned s = 0; s < 24; s += 8) {
    // A colour above its alpha would exceed 255 and spill into the next channel, hence the cap.
    uint32_t c = ((t >> s) & 0xFF) * 255 / a;
    out |= (c > 255 ? 255 : c) << s;
  }
  return out;
}

// Fills levels from levelsProvided up, each from the one before it, so the last provided level
// must already hold its texels. The dims are those of level 0, and null pitches mean packed rows
// throughout.
void ImgMipGenerate(void* const* levels, GrFormat format, const Coord2u* dims, const int32_t* pitches,
                    unsigned levelsProvided, unsigned levelsRequested) {
  ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
  ASSERT(levelsProvided);
  ASSERT(levelsProvided <= levelsRequested);
  const ImgMipFilter* shrink = ImgMipFind(format);
  ASSERT(shrink);
  Coord2u prevDims = *dims;
  // Steps down to the size of the last provided level: 8x8 with two levels provided starts from
  // 4x4.
  for (unsigned i = 1; i < levelsProvided; ++i) {
    prevDims.x = prevDims.x > 1 ? prevDims.x >> 1 : 1;
    prevDims.y = prevDims.y > 1 ? prevDims.y >> 1 : 1;
  }
  int32_t srcPitch = pitches ? pitches[levelsProvided - 1] : 0;
  for (unsigned i = levelsProvided; i < levelsRequested; ++i) {
    // An odd size above 1 would lose its last column or row when halved, so it is refused.
    ASSERT((prevDims.x == 1) || !(prevDims.x & 1));
    ASSERT((prevDims.y == 1) || !(prevDims.y & 1));
    Coord2u nextDims = {prevDims.x > 1 ? prevDims.x >> 1 : 1, prevDims.y > 1 ? prevDims.y >> 1 : 1};
    int32_t destPitch = pitches ? pitches[i] : 0;
    uint8_t* dest = static_cast<uint8_t*>(levels[i]);
    const uint8_t* src = static_cast<const uint8_t*>(levels[i - 1]);
    if (nextDims.x < prevDims.x) {
      if (nextDims.y < prevDims.y)
        shrink->ShrinkXY(dest, destPitch, &nextDims, src, srcPitch);
      else
        shrink->ShrinkX(dest, destPitch, &nextDims, src, srcPitch);
    } else {
      // Fails once 1x1 is reached, where neither side can shrink: asking for more levels than the
      // chain has is a caller error.
      ASSERT(prevDims.y > nextDims.y);
      shrink->ShrinkY(dest, destPitch, &nextDims, src, srcPitch);
    }
    prevDims = nextDims;
    srcPitch = destPitch;
  }
}
