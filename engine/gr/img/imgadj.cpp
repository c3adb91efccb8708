// Colour adjusters: a 3x4 colour matrix applied in 16.16 fixed point to
// every level of an image through a routine registered for its format.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgops.h"
#include "engine/gr/img/imgprec.h"

namespace {

// Rows are the blue, green and red outputs; columns 0 to 2 weigh the blue, green and red inputs
// and column 3 is the offset in 8-bit steps. 65536 stands for 1.0.
typedef int32_t Fixed[3][4];

// Each instance registers itself under its format when constructed. ImgAdjApply casts whatever the
// registry finds back to this type, so nothing else may be registered there.
class Adjuster : public IGrRegistryEntry {
 public:
  virtual void Adjust(uint8_t* level, const Coord2u& dims, const Fixed& m) const = 0;

 protected:
  // Going through the accessor builds the registry before its first entry, whatever the order of
  // static construction.
  explicit Adjuster(GrFormat format) : IGrRegistryEntry(&ImgAdjRegistry(), format) {}
};

uint32_t AdjHash(const uint32_t* key) { return key[0]; }

// One channel of row r from 8-bit blue, green and red.
inline unsigned Row(const Fixed& m, unsigned r, unsigned b, unsigned g, unsigned red) {
  // Clamping before the shift keeps the result in 0 to 255: 0xFFFFFF is 255 plus the largest
  // fraction. The shift drops the fraction, so 255 at a weight of 0.5 gives 127. With the limits
  // ImgAdjApply sets, the sum stays within about 1.87e9 either way.
  int64_t sum = (int64_t)m[r][0] * b + (int64_t)m[r][1] * g + (int64_t)m[r][2] * red + m[r][3];
  if (sum > 0xFFFFFF)
    sum = 0xFFFFFF;
  else if (sum < 0)
    sum = 0;
  return (unsigned)(sum >> 16);
}

struct Bgr {
  unsigned b, g, r;
};

inline Bgr Apply(const Fixed& m, unsigned b, unsigned g, unsigned r) {
  return {Row(m, 0, b, g, r), Row(m, 1, b, g, r), Row(m, 2, b, g, r)};
}

// A matrix may tint grey, which a single channel can't hold, so the tinted colour is reduced to
// its luminance again.
inline unsigned Grey(const Fixed& m, unsigned l) {
  Bgr o = Apply(m, l, l, l);
  return ImgLuminance(o.r, o.g, o.b);
}

inline size_t Pixels(const Coord2u& d) { return (size_t)d.x * d.y; }
// Partial blocks count as whole ones: 8 x 6 texels take 2 * 2 = 4 blocks, and 1 x 1 takes one.
inline size_t Blocks(const Coord2u& d) { return (size_t)((d.x + 3) / 4) * ((d.y + 3) / 4); }

// Each field is widened to 8 bits for the matrix and narrowed again. c must fit 16 bits, as the
// red field is not masked.
inline unsigned Adjust565(const Fixed& m, unsigned c) {
  Bgr o = Apply(m, ImgUp8From5(c & 31), ImgUp8From6((c >> 5) & 63), ImgUp8From5(c >> 11));
  return ImgDn5From8(o.r) << 11 | ImgDn6From8(o.g) << 5 | ImgDn5From8(o.b);
}

// The end colours of a colour half adjusted; the half keeps its mode (four
// colours when c0 > c1) and, but for the matrix, its appearance.
void AdjustColorHalf(uint8_t* half, const Fixed& m) {
  unsigned c0 = ImgLoad16(half), c1 = ImgLoad16(half + 2);
  unsigned q0 = Adjust565(m, c0), q1 = Adjust565(m, c1);
  uint32_t indices = ImgLoad32(half + 4);
  // The order of the stored ends selects the mode, so it is read from the old ends and restored on
  // the new ones. A matrix that inverts colours typically reverses the order, and then the ends
  // are exchanged and the indices renumbered to match.
  bool four = c0 > c1;
  bool swap = four ? q0 < q1 : q0 >= q1;
  if (swap) {
    unsigned t = q0;
    q0 = q1;
    q1 = t;
  }
  // Equal ends always read as three-colour, where index 3 is no longer a blend of the ends. Index
  // 0 gives every texel the shared colour.
  if (four && q0 == q1) {
    indices = 0;  // else the block would turn three-colour
  } else if (swap) {
    if (four) {
      // Flipping the low bit of every index trades 0 with 1 and 2 with 3, because the one-third
      // and two-thirds blends also change places with the ends.
      indices ^= 0x55555555u;
    } else {
      // Trade 0 and 1; 2 (the midpoint) and 3 stay.
      uint32_t high = indices & 0xAAAAAAAAu;
      // Moves each high bit onto its low bit and inverts it, which marks the texels that use an
      // end directly. For a low byte of 0xE4 (indices 0, 1, 2, 3) the mask is 0x05 and the result
      // 0xE1 (indices 1, 0, 2, 3).
      uint32_t lowOnly = ~(high >> 1) & 0x55555555u;  // texels with index 0 or 1
      indices ^= lowOnly;
    }
  }
  ImgStore16(half, (uint16_t)q0);
  ImgStore16(half + 2, (uint16_t)q1);
  ImgStore32(half + 4, indices);
}

template <GrFormat F>
class Packed : public Adjuster {
 public:
  // The key may differ from F when two formats share a layout, so one instantiation can serve
  // both.
  explicit Packed(GrFormat key = F) : Adjuster(key) {}
  void Adjust(uint8_t* p, const Coord2u& dims, const Fixed& m) const override {
    size_t n = Pixels(dims);
    for (size_t i = 0; i < n; ++i) {
      if constexpr (F == GR_FORMAT_ARGB_8888) {
        // The fourth byte is left as it is, whether it holds alpha or is unused.
        uint8_t* q = p + 4 * i;
        Bgr o = Apply(m, q[0], q[1], q[2]);
        q[0] = (uint8_t)o.b, q[1] = (uint8_t)o.g, q[2] = (uint8_t)o.r;
      } else if constexpr (F == GR_FORMAT_RGB_888) {
        uint8_t* q = p + 3 * i;
        Bgr o = Apply(m, q[0], q[1], q[2]);
        q[0] = (uint8_t)o.b, q[1] = (uint8_t)o.g, q[2] = (uint8_t)o.r;
      } else if constexpr (F == GR_FORMAT_ARGB_4444) {
        unsigned v = ImgLoad16(p + 2 * i);
        Bgr o = Apply(m, ImgUp8From4(v & 15), ImgUp8From4((v >> 4) & 15), ImgUp8From4((v >> 8) & 15));
        ImgStore16(p + 2 * i,
                   (uint16_t)((v & 0xF000) | ImgDn4From8(o.r) << 8 | ImgDn4From8(o.g) << 4 | ImgDn4From8(o.b)));
      } else if constexpr (F == GR_FORMAT_ARGB_1555 || F == GR_FORMAT_RGB_555) {
        unsigned v = ImgLoad16(p + 2 * i);
        Bgr o = Apply(m, ImgUp8From5(v & 31), ImgUp8From5((v >> 5) & 31), ImgUp8From5((v >> 10) & 31));
        // ARGB 1555 keeps its alpha bit; in RGB 555 the spare top bit is written as 0.
        unsigned top = F == GR_FORMAT_ARGB_1555 ? v & 0x8000 : 0;
        ImgStore16(p + 2 * i, (uint16_t)(top | ImgDn5From8(o.r) << 10 | ImgDn5From8(o.g) << 5 | ImgDn5From8(o.b)));
      } else if constexpr (F == GR_FORMAT_RGB_565) {
        ImgStore16(p + 2 * i, (uint16_t)Adjust565(m, ImgLoad16(p + 2 * i)));
      } else if constexpr (F == GR_FORMAT_AL_88) {
        p[2 * i] = (uint8_t)Grey(m, p[2 * i]);
      } else if constexpr (F == GR_FORMAT_AL_44) {
        p[i] = (uint8_t)((p[i] & 0xF0) | ImgDn4From8(Grey(m, ImgUp8From4(p[i] & 15))));
      } else {
        // Stops the build if the template is instantiated for a format that has no branch above.
        static_assert(F == GR_FORMAT_L_8);
        p[i] = (uint8_t)Grey(m, p[i]);
      }
    }
  }
};

class Dxt1 : public Adjuster {
 public:
  Dxt1() : Adjuster(GR_FORMAT_DXT1) {}
  void Adjust(uint8_t* p, const Coord2u& dims, const Fixed& m) const override {
    size_t n = Blocks(dims);
    for (size_t i = 0; i < n; ++i)
      AdjustColorHalf(p + 8 * i, m);
  }
};

// DXT2 to DXT5: the colour half (bytes 8 to 15) only.
class Dxt16 : public Adjuster {
 public:
  explicit Dxt16(GrFormat format) : Adjuster(format) {}
  void Adjust(uint8_t* p, const Coord2u& dims, const Fixed& m) const override {
    size_t n = Blocks(dims);
    for (size_t i = 0; i < n; ++i)
      AdjustColorHalf(p + 16 * i + 8, m);
  }
};

// Luminance blocks are decoded, adjusted texel by texel and encoded again, instead of having only
// their ends changed. Alpha passes through the encoder too, so it may shift slightly.
class Dxtl : public Adjuster {
 public:
  Dxtl() : Adjuster(GR_FORMAT_DXTL) {}
  void Adjust(uint8_t* p, const Coord2u& dims, const Fixed& m) const override {
    size_t n = Blocks(dims);
    for (size_t i = 0; i < n; ++i) {
      uint8_t* block = p + 16 * i;
      uint32_t texels[16], words[4];
      unsigned count;
      ImgDxtDecodeBlock(texels, block, DXT_ALPHA_INTERPOLATED, DXT_COLOR_LUMINANCE);
      for (uint32_t& t : texels) {
        Bgr o = Apply(m, t & 0xFF, (t >> 8) & 0xFF, (t >> 16) & 0xFF);
        t = (t & 0xFF000000u) | o.r << 16 | o.g << 8 | o.b;
      }
      // The encoder reports the block's length in 32-bit words, and words has room for the four of
      // a 16-byte block.
      ImgDxtEncodeBlock(words, &count, texels, DXT_ALPHA_INTERPOLATED, DXT_COLOR_LUMINANCE);
      memcpy(block, words, 4 * count);
    }
  }
};

// Registration order is the order of these definitions.
const Packed<GR_FORMAT_ARGB_8888> s_argb8888, s_xrgb8888(GR_FORMAT_XRGB_8888);
const Packed<GR_FORMAT_ARGB_4444> s_argb4444;
const Packed<GR_FORMAT_ARGB_1555> s_argb1555;
const Packed<GR_FORMAT_RGB_888>   s_rgb888;
const Packed<GR_FORMAT_RGB_565>   s_rgb565;
const Packed<GR_FORMAT_RGB_555>   s_rgb555;
const Packed<GR_FORMAT_AL_88>     s_al88;
const Packed<GR_FORMAT_AL_44>     s_al44;
// AL 8 is adjusted by the L 8 code, one luminance byte per pixel.
const Packed<GR_FORMAT_L_8>       s_al8(GR_FORMAT_AL_8), s_l8;
const Dxt1                        s_dxt1;
const Dxt16                       s_dxt2(GR_FORMAT_DXT2), s_dxt3(GR_FORMAT_DXT3), s_dxt4(GR_FORMAT_DXT4),
    s_dxt5(GR_FORMAT_DXT5);
const Dxtl s_dxtl;

// Limits the value before it is converted to an integer, as converting a float out of range is
// undefined. 1e9 becomes the limit, while NaN and the infinities become 0.
inline float Entry(float v, float limit) {
  if (!std::isfinite(v))
    return 0;
  return v > limit ? limit : v < -limit ? -limit : v;
}

// Sets b to a x b, so a acts on the output of the steps already in b. Both count as 4x4 matrices
// with a last row of 0, 0, 0, 1, which is why a's own offset is added in column 3 only.
void Multiply(const float a[3][4], ImgAdjMatrix* b) {
  ImgAdjMatrix r;
  for (unsigned i = 0; i < 3; ++i) {
    for (unsigned j = 0; j < 4; ++j)
      r.m[i][j] = a[i][0] * b->m[0][j] + a[i][1] * b->m[1][j] + a[i][2] * b->m[2][j];
    r.m[i][3] += a[i][3];
  }
  *b = r;
}

}  // namespace

IGrRegistry& ImgAdjRegistry() {
  static IGrRegistry s_registry(1, AdjHash);
  return s_registry;
}

// The entries register during static construction. Calling this empty function makes the linker
// take this object from a static library, and the entries with it.
void ImgAdjRegister() {}

void ImgAdjIdentity(ImgAdjMatrix* matrix) {
  ASSERT(matrix);
  memset(matrix, 0, sizeof(*matrix));
  matrix->m[0][0] = matrix->m[1][1] = matrix->m[2][2] = 1;
}

// The product runs second on a pixel and then first: with second scaling by 2 and first adding 64,
// the result is 2x + 64.
void ImgAdjConcat(const ImgAdjMatrix& first, ImgAdjMatrix* second) {
  ASSERT(second);
  ImgAdjMatrix a = first;  // first may be second
  Multiply(a.m, second);
}

void ImgAdjChannelBrightnessContrast(const float brightness[3], float contrast, ImgAdjMatrix* matrix) {
  ASSERT(matrix);
  float step[3][4] = {};
  for (unsigned i = 0; i < 3; ++i) {
    step[i][i] = contrast;
    // Contrast pivots on 128 and a brightness of 1 adds 256. Contrast 2 with brightness 0 gives an
    // offset of -128, so 100 becomes 72.
    step[i][3] = (2 * brightness[i] + 1 - contrast) * 128;
  }
  Multiply(step, matrix);
}

void ImgAdjBrightnessContrast(float brightness, float contrast, ImgAdjMatrix* matrix) {
  const float b[3] = {brightness, brightness, brightness};
  ImgAdjChannelBrightnessContrast(b, contrast, matrix);
}

// The factors are in blue, green, red order. They also scale the offsets that earlier steps left
// in the matrix.
void ImgAdjScale(const float factors[3], ImgAdjMatrix* matrix) {
  ASSERT(matrix);
  float step[3][4] = {};
  for (unsigned i = 0; i < 3; ++i)
    step[i][i] = factors[i];
  Multiply(step, matrix);
}

void ImgAdjHueSaturation(float angle, float saturation, float value, ImgAdjMatrix* matrix) {
  ASSERT(matrix);
  // Two chroma axes and the grey axis, in blue, green, red order.
  static const float p[3][4] = {{0.707107f, 0, -0.707107f, 0},
                                {-0.408248f, 0.816497f, -0.408248f, 0},
                                {0.57735f, 0.57735f, 0.57735f, 0}};
  // The rows of p are perpendicular and of unit length, so its transpose is its inverse and leads
  // back to blue, green and red.
  float pt[3][4] = {};
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j)
      pt[i][j] = p[j][i];
  float c = std::cos(angle) * saturation, s = std::sin(angle) * saturation;
  // The angle, in radians, turns the two chroma axes while saturation scales them; value scales
  // the grey axis alone. Grey 100 has no chroma, so a value of 0.5 makes it 50 at any angle.
  const float h[3][4] = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, value, 0}};
  // The order matters: onto the axes, then turn and scale, then back.
  Multiply(p, matrix);
  Multiply(h, matrix);
  Multiply(pt, matrix);
}

void ImgAdjApply(void* const* levels, GrFormat format, const Coord2u& dims, unsigned levelCount,
                 const ImgAdjMatrix* matrix) {
  ASSERT(ImgFmtClassify(format) & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE));
  ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
  ASSERT(levelCount);
  ASSERT(matrix);
  const Adjuster* adjuster = static_cast<const Adjuster*>(ImgAdjRegistry().Find(format));
  // Some formats pass the class checks above but have no adjuster, and stop here.
  ASSERTMSG(adjuster, "adj");
  Fixed fixed;
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 4; ++j)
      fixed[i][j] = (int32_t)(Entry(matrix->m[i][j], j < 3 ? 32.0f : 4096.0f) * 65536.0f);
  Coord2u d = dims;
  for (unsigned level = 0; level < levelCount; ++level) {
    ASSERT(levels[level]);
    adjuster->Adjust(static_cast<uint8_t*>(levels[level]), d, fixed);
    // Each side halves, rounding down, and stops at 1: 8 x 6, 4 x 3, 2 x 1, 1 x 1.
    d.x = d.x > 1 ? d.x >> 1 : 1;
    d.y = d.y > 1 ? d.y >> 1 : 1;
  }
}
