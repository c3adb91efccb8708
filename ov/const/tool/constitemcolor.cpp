// Dye colours of items: the packed dye value of an item turned into the
// colour shift with which its textures are tinted.
//
// Dye form: up to four dye colour ids (1..13), a nibble each, lowest first.
// Legacy form: five quantised channels of a 16-bit value.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/services/color.h"
#include "ov/const/constdata.h"

namespace {

constexpr unsigned kMaxMix = 4;

void IdentityShift(ConstColorShift* shift) { *shift = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f}; }

// Dye values come from servers: a value that names no dye tints nothing.
void RefuseDye(uint32_t packed, ConstColorShift* shift) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "Dye value 0x%x names no dye colour; left untinted", packed);
  }
  IdentityShift(shift);
}

uint8_t RoundByte(float v) {
  long r = lroundf(v);
  return (uint8_t)(r < 0 ? 0 : r > 255 ? 255 : r);
}

}  // namespace

bool ConstItemColorIsIdentity(uint32_t packed, uint32_t itemFlags) {
  return (itemFlags & ITEM_FLAG_DYE_FORM) ? packed == ITEM_COLOR_IDENTITY : packed == ITEM_COLOR_LEGACY_IDENTITY;
}

void ConstItemColorUnpack(uint32_t packed, unsigned material, ConstColorShift* shift) {
  ASSERT(shift);
  if (material >= ITEM_COLOR_MATERIALS)
    material = 1;
  if (packed <= 15) {
    if (packed == ITEM_COLOR_IDENTITY || packed >= ITEM_COLORS)
      return RefuseDye(packed, shift);
    return ConstColorEntryToShift(*ConstItemGetColorMaterial(packed, material), shift);
  }

  uint8_t rgb[kMaxMix * 3];
  unsigned count = 0;
  unsigned sumB0 = 0, sumB1 = 0;
  for (uint32_t rest = packed; rest && count < kMaxMix; rest >>= 4) {
    unsigned nibble = rest & 15;
    if (!nibble || nibble >= ITEM_COLORS)
      continue;
    const ConstColorEntry& e = *ConstItemGetColorMaterial(nibble, material);
    ConstRgb c = ConstColorEntryToRgb(e);
    rgb[count * 3 + 0] = c.red;
    rgb[count * 3 + 1] = c.green;
    rgb[count * 3 + 2] = c.blue;
    sumB0 += e.b0;
    sumB1 += e.b1;
    ++count;
  }
  if (!count)
    return RefuseDye(packed, shift);

  uint8_t mix[3];
  ColorAverage(count, rgb, mix);
  float h, s, l;
  ColorRgbToHsl(mix[0] / 255.0f, mix[1] / 255.0f, mix[2] / 255.0f, &h, &s, &l);
  unsigned b1 = 10 + sumB1 / count;
  ConstColorEntry mixed;
  mixed.b0 = (uint8_t)(sumB0 / count);
  mixed.b1 = (uint8_t)(b1 > 255 ? 255 : b1);
  mixed.b2 = RoundByte(h * 255.0f);
  mixed.b3 = RoundByte((s + 0.1f) * 255.0f * 0.25f);
  mixed.b4 = RoundByte(l * 255.0f);
  ConstColorEntryToShift(mixed, shift);
}

void ConstItemColorGetShift(uint32_t packed, uint32_t itemFlags, unsigned material, ConstColorShift* shift) {
  ASSERT(shift);
  if (itemFlags & ITEM_FLAG_DYE_FORM) {
    if (packed == ITEM_COLOR_IDENTITY)
      return IdentityShift(shift);
    return ConstItemColorUnpack(packed, material, shift);
  }
  float* out = &shift->brightness;
  for (unsigned i = 0; i < 5; ++i) {
    const ConstLegacyChannel& c = kLegacyChannels[i];
    uint32_t q = (packed >> c.position) & ((1u << c.width) - 1);
    out[i] = q * c.invScale + c.min;
  }
}

uint32_t ConstItemColorGetStarter(unsigned index) {
  return index < ITEM_COLOR_STARTERS ? kItemColorStarters[index] : 0;
}
