// Mip filters of the block formats: for each destination block, decode the
// two or four source blocks that cover it, combine their texels by the
// format's rule, and encode the 16 results again. Quarters or halves of a
// destination block that lie outside the level are made from the block
// decoded last, so nothing outside the source level is read.
#include "base/rtl/err.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgmip.h"

namespace {

enum DxtRule { DXT_RULE_ONE_BIT, DXT_RULE_WEIGHTED, DXT_RULE_PLAIN };

uint32_t CombinePlain(const uint32_t* v, unsigned n) {
  uint32_t out = 0;
  for (unsigned s = 0; s < 32; s += 8) {
    uint32_t acc = 0;
    for (unsigned i = 0; i < n; ++i)
      acc += (v[i] >> s) & 0xFF;
    out |= ((acc + n / 2) / n) << s;
  }
  return out;
}

uint32_t CombineOneBit(const uint32_t* v, unsigned n) {
  unsigned k = 0;
  for (unsigned i = 0; i < n; ++i)
    k += (v[i] >> 24) != 0;
  if (k == 0 || k == n) {
    uint32_t out = CombinePlain(v, n) & 0xFFFFFF;
    return out | (k ? 0xFF000000u : 0);
  }
  if (n == 2)
    return (v[0] >> 24) ? v[0] : v[1];
  uint32_t out = k >= 2 ? 0xFF000000u : 0;
  for (unsigned s = 0; s < 24; s += 8) {
    uint32_t acc = 0;
    for (unsigned i = 0; i < n; ++i)
      acc += (v[i] >> 24) ? (v[i] >> s) & 0xFF : 0;
    out |= (acc / k) << s;
  }
  return out;
}

class DxtFilter : public ImgMipFactorFilter {
 public:
  DxtFilter(GrFormat format, DxtRule rule) : ImgMipFactorFilter(format), m_format(format), m_rule(rule) {}

 private:
  uint32_t Combine(const uint32_t* v, unsigned n) const {
    switch (m_rule) {
      case DXT_RULE_ONE_BIT: return CombineOneBit(v, n);
      case DXT_RULE_WEIGHTED: return n == 4 ? ImgMipAverage4(v[0], v[1], v[2], v[3]) : ImgMipAverage2(v[0], v[1]);
      default: return CombinePlain(v, n);
    }
  }

  void DecodeSource(uint32_t texels[16], const uint8_t* block) const {
    ImgDxtKind kind = ImgDxtKindOf(m_format);
    ImgDxtDecodeBlock(texels, block, kind.alphaEnc, kind.colorMode == DXT_COLOR_NONE ? (unsigned)DXT_COLOR_NONE : (unsigned)DXT_COLOR_STRAIGHT);
    if (kind.colorMode == DXT_COLOR_PREMULTIPLIED)
      for (unsigned t = 0; t < 16; ++t)
        texels[t] = ImgUnpremultiply(texels[t]);
  }

  // fx, fy: 2 where the dimension halves. Each destination block is made of
  // fx x fy parts (quarters or halves), each from one source block.
  void Run(uint8_t* dest, int32_t destPitch, const Coord2u* next, const uint8_t* src, int32_t srcPitch, unsigned fx,
           unsigned fy) const override {
    const unsigned bytes = ImgFmtUnitBytes(m_format);
    const unsigned destCols = (next->x + 3) / 4, srcCols = (fx * next->x + 3) / 4;
    if (!destPitch)
      destPitch = (int32_t)(destCols * bytes);
    if (!srcPitch)
      srcPitch = (int32_t)(srcCols * bytes);
    const unsigned partW = 4 / fx, partH = 4 / fy;
    uint32_t decoded[16] = {};
    for (unsigned by = 0; 4 * by < next->y; ++by) {
      uint8_t* destRow = dest + (ptrdiff_t)by * destPitch;
      const uint8_t* srcRow = src + (ptrdiff_t)(fy * by) * srcPitch;
      for (unsigned bx = 0; 4 * bx < next->x; ++bx) {
        uint32_t out[16];
        for (unsigned qy = 0; qy < fy; ++qy)
          for (unsigned qx = 0; qx < fx; ++qx) {
            // The part's top-left destination texel decides whether its
            // source block is read (only the halving directions count).
            bool inside = (fx == 1 || 4 * bx + partW * qx < next->x) && (fy == 1 || 4 * by + partH * qy < next->y);
            if (inside)
              DecodeSource(decoded, srcRow + (ptrdiff_t)qy * srcPitch + (fx * bx + qx) * bytes);
            for (unsigned j = 0; j < partH; ++j)
              for (unsigned i = 0; i < partW; ++i) {
                uint32_t v[4];
                unsigned n = 0;
                unsigned sx = fx * i, sy = fy * j;
                v[n++] = decoded[4 * sy + sx];
                if (fx == 2)
                  v[n++] = decoded[4 * sy + sx + 1];
                if (fy == 2) {
                  v[n++] = decoded[4 * (sy + 1) + sx];
                  if (fx == 2)
                    v[n++] = decoded[4 * (sy + 1) + sx + 1];
                }
                out[4 * (partH * qy + j) + partW * qx + i] = Combine(v, n);
              }
          }
        ImgDxtKind kind = ImgDxtKindOf(m_format);
        uint32_t words[4];
        unsigned count;
        // DXTL is filtered in its stored form and written back so.
        ImgDxtEncodeBlock(words, &count, out, kind.alphaEnc,
                          kind.colorMode == DXT_COLOR_LUMINANCE ? DXT_COLOR_STRAIGHT : kind.colorMode);
        memcpy(destRow + bx * bytes, words, 4 * count);
      }
    }
  }

  GrFormat m_format;
  DxtRule  m_rule;
};

}  // namespace

static const DxtFilter s_mipDxt1(GR_FORMAT_DXT1, DXT_RULE_ONE_BIT);
static const DxtFilter s_mipDxt2(GR_FORMAT_DXT2, DXT_RULE_WEIGHTED);
static const DxtFilter s_mipDxt3(GR_FORMAT_DXT3, DXT_RULE_WEIGHTED);
static const DxtFilter s_mipDxt4(GR_FORMAT_DXT4, DXT_RULE_WEIGHTED);
static const DxtFilter s_mipDxt5(GR_FORMAT_DXT5, DXT_RULE_WEIGHTED);
static const DxtFilter s_mipDxta(GR_FORMAT_DXTA, DXT_RULE_PLAIN);
static const DxtFilter s_mipDxtl(GR_FORMAT_DXTL, DXT_RULE_PLAIN);

void ImgMipDxtRegister() {}
