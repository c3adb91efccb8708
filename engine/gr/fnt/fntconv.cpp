// Effect converters: band coverage to packed pixels through a colour ramp,
// registered by (bytes per pixel, effect bits).
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/fnt/fnt.h"
#include "engine/gr/img/imgreg.h"

namespace {

// Turns the 8-bit coverage of a text band into pixels of one, two or four bytes by looking values
// up in a colour ramp. Each converter pairs a pixel type with a rule that picks the ramp entry of
// one pixel from the coverage at and around it. The static table registers the converters by pixel
// size and effect bits. FontConvert looks one up, falls back to the plain converter of the same
// pixel size, and runs it once per mip level.
uint32_t ConverterHash(const uint32_t* key) { return (key[1] * 4) ^ key[0]; }

// Being a function static, the registry is built on the first call, so the static converters below
// can register in their constructors whatever the order of static initialisation.
IGrRegistry& Registry() {
  static IGrRegistry s_registry(2, ConverterHash);
  return s_registry;
}

class FontConverter : public IGrRegistryEntry {
 public:
  FontConverter(uint32_t bytesPerPixel, uint32_t effects, FontConvertProc proc)
      : IGrRegistryEntry(&Registry(), bytesPerPixel, effects), m_proc(proc) {}
  FontConvertProc m_proc;
};

// Ramp s over a black shadow.
inline uint32_t Shadowed(const FontColorRamp* ramp, uint32_t s, uint32_t v) {
  // Each s selects a row of 256 entries, so callers must keep s within 0..15 and v within 0..255.
  // With s = 7 and v = 40 the entry is 1832 past the base.
  return ramp->m_ramp[FONT_RAMP_BLENDED_BLACK + 256 * s + v];
}

uint32_t Window(const uint8_t* cov, uint32_t cx, uint32_t cy, uint32_t x, uint32_t y, uint32_t r) {
  // The window is clipped to the band with inclusive bounds: x = 0 and r = 1 give columns 0 to 1.
  // Pixels at the border therefore sum fewer cells. cx and cy must be at least 1, or cx - 1 wraps.
  uint32_t x0 = x > r ? x - r : 0, y0 = y > r ? y - r : 0;
  uint32_t x1 = x + r < cx ? x + r : cx - 1, y1 = y + r < cy ? y + r : cy - 1;
  uint32_t sum = 0;
  for (uint32_t j = y0; j <= y1; ++j)
    for (uint32_t i = x0; i <= x1; ++i)
      sum += cov[j * cx + i];
  return sum;
}

// The ramp entry of one band pixel under each effect.
typedef uint32_t (*PixelRule)(const uint8_t* cov, uint32_t cx, uint32_t cy, uint32_t x, uint32_t y,
                              const FontColorRamp* ramp);

uint32_t Plain(const uint8_t* cov, uint32_t cx, uint32_t, uint32_t x, uint32_t y, const FontColorRamp* ramp) {
  return ramp->m_ramp[cov[y * cx + x]];
}

uint32_t Bold(const uint8_t* cov, uint32_t cx, uint32_t, uint32_t x, uint32_t y, const FontColorRamp* ramp) {
  uint32_t v = cov[y * cx + x];
  uint32_t left = x ? cov[y * cx + x - 1] : 0;
  // Takes the larger of the two, which widens strokes one pixel to the right: left 200 and v 90
  // give entry 200.
  return ramp->m_ramp[left && left >= v ? left : v];
}

uint32_t Inverse(const uint8_t* cov, uint32_t cx, uint32_t, uint32_t x, uint32_t y, const FontColorRamp* ramp) {
  return ramp->m_ramp[255 - cov[y * cx + x]];
}

uint32_t Outline(const uint8_t* cov, uint32_t cx, uint32_t cy, uint32_t x, uint32_t y, const FontColorRamp* ramp) {
  uint32_t v = cov[y * cx + x], s = Window(cov, cx, cy, x, y, 1);
  // The sum includes the pixel itself and reaches 9 * 255 = 2295, so 512 and up is held at row 15.
  // A sum of 300 gives row 300 / 32 = 9.
  return s >= 512 ? Shadowed(ramp, 15, v) : s >= 2 ? Shadowed(ramp, s / 32, v) : ramp->m_ramp[v];
}

uint32_t ShadowUpLeft(const uint8_t* cov, uint32_t cx, uint32_t, uint32_t x, uint32_t y,
                      const FontColorRamp* ramp) {
  // The pixel up and to the left casts the shadow, so it falls down and to the right of the glyph.
  // The first row and column have no such neighbour.
  uint32_t v = cov[y * cx + x], b = x && y ? cov[(y - 1) * cx + x - 1] : 0;
  return b ? Shadowed(ramp, b / 16, v) : ramp->m_ramp[v];
}

uint32_t ShadowDownRight(const uint8_t* cov, uint32_t cx, uint32_t cy, uint32_t x, uint32_t y,
                         const FontColorRamp* ramp) {
  // The mirror case: the shadow falls up and to the left, and the last row and column get none.
  uint32_t v = cov[y * cx + x], b = x + 1 < cx && y + 1 < cy ? cov[(y + 1) * cx + x + 1] : 0;
  return b ? Shadowed(ramp, b / 16, v) : ramp->m_ramp[v];
}

uint32_t Glow(const uint8_t* cov, uint32_t cx, uint32_t cy, uint32_t x, uint32_t y, const FontColorRamp* ramp) {
  uint32_t v = cov[y * cx + x], s = Window(cov, cx, cy, x, y, 2);
  // 25 cells can sum to 6375, so 3072 and up is held at row 15. A sum of 1000 passes the test with
  // 83 and takes row 1000 / 192 = 5.
  return s / 12 >= 256 ? Shadowed(ramp, 15, v) : s / 12 >= 1 ? Shadowed(ramp, s / 192, v) : ramp->m_ramp[v];
}

template <typename Pixel, PixelRule rule>
void Convert(void* dest, uint32_t pitch, const uint8_t* cov, uint32_t cx, uint32_t cy, const FontColorRamp* ramp) {
  for (uint32_t y = 0; y < cy; ++y) {
    // pitch counts pixels, not bytes, because the offset is applied to a Pixel pointer.
    Pixel* row = static_cast<Pixel*>(dest) + (size_t)y * pitch;
    for (uint32_t x = 0; x < cx; ++x)
      row[x] = (Pixel)rule(cov, cx, cy, x, y, ramp);
  }
}

// An effect value is matched whole, so a pair without an entry here, such as one byte with effect
// 8, is not composed from others.
const FontConverter s_converters[] = {
    {1, 0, Convert<uint8_t, Plain>},
    {2, 0, Convert<uint16_t, Plain>},
    {4, 0, Convert<uint32_t, Plain>},
    {2, 1, Convert<uint16_t, Bold>},
    {1, 4, Convert<uint8_t, Inverse>},
    {2, 4, Convert<uint16_t, Inverse>},
    {4, 4, Convert<uint32_t, Inverse>},
    {2, 8, Convert<uint16_t, Outline>},
    {1, 0x10, Convert<uint8_t, ShadowUpLeft>},
    {2, 0x10, Convert<uint16_t, ShadowUpLeft>},
    {4, 0x10, Convert<uint32_t, ShadowUpLeft>},
    {2, 0x20, Convert<uint16_t, ShadowDownRight>},
    {2, 0x40, Convert<uint16_t, Glow>},
    // Registered a second time with the same routine: the first entry of a
    // key is the one found, so these never serve.
    {4, 0, Convert<uint32_t, Plain>},
    {4, 4, Convert<uint32_t, Inverse>},
    {4, 0x10, Convert<uint32_t, ShadowUpLeft>},
};

// Effect values already reported missing, one bit each.
uint32_t s_reported[(FONT_EFFECT_MASK + 32) / 32];

}  // namespace

IGrRegistry& FontConverterRegistry() { return Registry(); }

FontConvertProc FontConverterProc(const IGrRegistryEntry* entry) {
  return static_cast<const FontConverter*>(entry)->m_proc;
}

FontConvertProc FontConverterFind(uint32_t bytesPerPixel, uint32_t effects) {
  const FontConverter* conv = static_cast<const FontConverter*>(Registry().Find(bytesPerPixel, effects));
  return conv ? conv->m_proc : nullptr;
}

void FontConvert(void* const* destLevels, uint32_t x, uint32_t y, uint32_t destWidth,
                 const uint8_t* const* coverageLevels, const uint32_t bandDims[2], uint32_t levelCount,
                 uint32_t effects, const FontColorRamp* ramp, uint32_t bytesPerPixel) {
  ASSERTMSG(destWidth >= bandDims[0], "destWidth >= bandDims.x");
  ASSERT(ramp);
  // Masking also keeps the index into s_reported within bounds.
  uint32_t masked = effects & FONT_EFFECT_MASK;
  FontConvertProc proc = FontConverterFind(bytesPerPixel, masked);
  if (!proc) {
    // Effects 0x28 use bit 8 of word 1, so a missing value is logged once and not on every call.
    uint32_t& word = s_reported[masked / 32];
    if (!(word & (1u << (masked % 32)))) {
      word |= 1u << (masked % 32);
      LogMsg(2, "FontConvert(): No converter available for effects 0x%x", masked);
    }
    proc = FontConverterFind(bytesPerPixel, 0);
    ASSERTMSG(proc, "conv");
  }
  for (uint32_t l = 0; l < levelCount; ++l) {
    // Sizes halve per level but stop at 1: a width of 5 gives 5, 2, 1, 1.
    uint32_t pitch = destWidth >> l ? destWidth >> l : 1;
    uint32_t cx = bandDims[0] >> l ? bandDims[0] >> l : 1;
    uint32_t cy = bandDims[1] >> l ? bandDims[1] >> l : 1;
    // The offset is counted in pixels, then scaled to bytes: x 6, y 4, width 64, level 1 and two
    // bytes give (2 * 32 + 3) * 2 = 134.
    uint8_t* dest = static_cast<uint8_t*>(destLevels[l]) + ((size_t)(y >> l) * pitch + (x >> l)) * bytesPerPixel;
    proc(dest, pitch, coverageLevels[l], cx, cy, ramp);
  }
}
