// Team colours, guild colours, tabards and streak colours.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

namespace {

// Ids from COLOR_COUNT_TEAM up all read the row at that index, so the table has to hold one row
// more than the count. Zero has no colour and must be ruled out first with ConstColorTeamIsValid.
const ConstTeamColor& Team(uint32_t colorId) {
  ASSERT(colorId);
  return kTeamColors[colorId < COLOR_COUNT_TEAM ? colorId : COLOR_COUNT_TEAM];
}

}  // namespace

uint32_t ConstColorGetArgb(uint32_t colorId) { return Team(colorId).argb; }
uint32_t ConstColorGetArgbAlt(uint32_t colorId) { return Team(colorId).argbAlt; }
uint32_t ConstColorGetName(uint32_t colorId) { return Team(colorId).text; }
void ConstColorGetFillParams(uint32_t colorId, ConstColorShift* shift) { ConstColorEntryToShift(Team(colorId).fill, shift); }
bool ConstColorTeamIsValid(uint32_t colorId) { return colorId != 0; }

uint32_t ConstColorGuildPack(const ConstColorGuild& colorGuild) {
  ASSERT(colorGuild.colorId < COLOR_COUNT_GUILD);
  ASSERT(colorGuild.brightness < COLOR_COUNT_GUILD_BRIGHTNESS);
  // Colour in the high four bits, brightness in the low four: {3, 9} packs to 0x39. The asserts
  // keep either part from spilling into the other.
  return colorGuild.brightness | colorGuild.colorId << 4;
}

bool ConstColorGuildIsValid(uint32_t packed) { return packed < 256; }

ConstColorGuild ConstColorGuildUnpack(uint32_t packed) {
  ASSERT(packed < 256);
  return {packed >> 4, packed & 15};
}

void ConstColorGuildToShift(const ConstColorGuild& color, ConstColorShift* result) {
  ASSERT(color.brightness < COLOR_COUNT_GUILD_BRIGHTNESS);
  ASSERT(color.colorId < COLOR_COUNT_GUILD);
  ASSERT(result);
  const ConstGuildColor& c = kGuildColors[color.colorId];
  // Steps 0 to 15 run from min to max, both reached; step 10 lies two thirds of the way up.
  result->brightness = c.min + (color.brightness / 15.0f) * (c.max - c.min);
  result->contrast = c.contrast;
  result->hue = c.hue;
  result->saturation = c.saturation;
  result->lightness = c.lightness;
}

void ConstColorGuildToShift(uint32_t packed, ConstColorShift* result) {
  ConstColorGuildToShift(ConstColorGuildUnpack(packed), result);
}

ConstStreakColor ConstColorStreakDecode(uint8_t a, uint8_t b, uint8_t c) {
  // A byte with bit 7 set gains 100 and wraps at 256 before it is read as signed: 0x80 becomes
  // 228, hence -28, and 0xFF becomes 355, hence 99.
  const int hue = (int8_t)(uint8_t)((a & 0x80) ? a + 100 : a);
  return {hue * 0.06283186f, (int8_t)b * 0.01f + 1, (int8_t)c * 0.01f + 1};
}

bool ConstTabardIsValid(const ConstTabard& t) {
  return ConstColorGuildIsValid(t.baseColor) && ConstColorGuildIsValid(t.trimColor) &&
         ConstColorGuildIsValid(t.emblemColor) && t.pattern < GUILD_CAPE_PATTERNS && t.trim < GUILD_CAPE_TRIMS &&
         t.emblem < GUILD_EMBLEMS && t.overlayKind < GUILD_OVERLAY_KINDS;
}
