// Hair colours of character creation, and the colour entry's two readings.
#include <cmath>

#include "base/rtl/err.h"
#include "base/services/color.h"
#include "ov/const/constdata.h"

// Turns the bytes of a colour entry into colour values and picks the hair colours for character
// creation. ConstColorEntryToShift reads b0 to b4 as five shift channels, while
// ConstColorEntryToRgb takes b2 to b4 as hue, saturation and lightness. The hair getters find a
// run by race and profession, then offset into the colours of one sex.
void ConstColorEntryToShift(const ConstColorEntry& e, ConstColorShift* shift) {
  ASSERT(shift);
  // 128 is neutral: b0 = 0 gives about -0.5 and 255 about +0.5.
  shift->brightness = (e.b0 - 128) / 255.0f;
  shift->contrast = 4.0f * e.b1 / 256.0f;
  shift->hue = 2.0f * e.b2 * 3.14159265358979f / 256.0f;
  shift->saturation = 4.0f * e.b3 / 256.0f;
  shift->lightness = 2.0f * e.b4 / 256.0f;
}

static uint8_t ToByte(float v) {
  long r = lroundf(v * 255.0f);
  return (uint8_t)(r < 0 ? 0 : r > 255 ? 255 : r);
}

ConstRgb ConstColorEntryToRgb(const ConstColorEntry& e) {
  float s = e.b3 / 64.0f;
  float r, g, b;
  // Saturation reaches 1 at b3 = 64 and is capped there; lightness runs from 0.25 at b4 = 0 to
  // 0.75 at 255.
  ColorHslToRgb(e.b2 / 255.0f, s < 1 ? s : 1, e.b4 / 510.0f + 0.25f, &r, &g, &b);
  return {ToByte(r), ToByte(g), ToByte(b)};
}

const ConstColorEntry* ConstColorHairGetInfo(unsigned race, unsigned sex, unsigned profession, unsigned* count) {
  ASSERTMSG(race < arrsize(kHairInfo), "race < arrsize(s_colorInfo)");
  ASSERTMSG(profession < arrsize(kHairInfo[0]), "profession < arrsize(s_colorInfo[0])");
  const ConstColorInfo& info = kHairInfo[race][profession];
  *count = info.count;
  return &kHairColors[sex ? 1 : 0][info.first];
}

unsigned ConstColorHairGetFirst(unsigned race, unsigned profession) {
  ASSERTMSG(race < arrsize(kHairInfo), "race < arrsize(s_colorInfo)");
  ASSERTMSG(profession < arrsize(kHairInfo[0]), "profession < arrsize(s_colorInfo[0])");
  return kHairInfo[race][profession].first;
}

uint32_t ConstColorHairGetFlags(unsigned index) {
  ASSERTMSG(index < arrsize(kHairFlags), "index < arrsize(s_flags)");
  return kHairFlags[index];
}
