// The dye window's rules: colour digits, the mix, its warning and tint, the
// preview's view of an equipment slot and the one-slot-per-unit rule.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/services/color.h"
#include "ov/const/const.h"
#include "ov/ui/game/looks/looks.h"

namespace {

// The digits of a value, lowest first (none for 0).
uint32_t Digits(uint32_t value, uint32_t out[8]) {
  // A digit is four bits. Zeros between digits are kept, zeros above the highest one are not:
  // 0x302 gives 2, 0, 3.
  uint32_t n = 0;
  for (; value && n < 8; value >>= 4)
    out[n++] = value & 15;
  return n;
}

// Counts per colour index, two bits each (a count of 4 wraps to 0).
uint32_t Counters(uint32_t value) {
  // The order of the digits drops out: 0x433 and 0x343 both give count 2 at bit 6 and count 1 at
  // bit 8, which is 0x180.
  uint32_t digits[8];
  const uint32_t n = Digits(value, digits);
  uint32_t counters = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t shift = digits[i] * 2;
    const uint32_t count = ((counters >> shift) + 1) & 3;
    counters = (counters & ~(3u << shift)) | (count << shift);
  }
  return counters;
}

}  // namespace

uint32_t GmDyeColorDigits(uint32_t colors, uint32_t out[5]) {
  uint32_t digits[8];
  // The mask leaves 18 bits, so at most five digits, which is what keeps the writes within out.
  const uint32_t n = Digits(colors & 0x3FFFF, digits);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (digits[i] >= ITEM_COLORS) {
      // Colour values come from the server: a digit past the colour
      // tables' rows names no colour.
      static bool s_logged;
      if (!s_logged) {
        s_logged = true;
        LogMsg(1, "Dye: colour digit %u of 0x%x names no colour; skipped", digits[i], colors);
      }
      continue;
    }
    out[kept++] = digits[i];
  }
  return kept;
}

uint32_t GmDyeMixBuild(const uint32_t colors[DYE_SLOTS]) {
  // Digits come lowest first, so each colour enters the mix reversed and later slots end up lower:
  // 0x21 and then 0x543 build 0x12345. The last four digits are returned, here 0x2345.
  uint32_t mix = 0;
  for (uint32_t slot = 0; slot < DYE_SLOTS; ++slot) {
    uint32_t digits[5];
    const uint32_t n = GmDyeColorDigits(colors[slot], digits);
    for (uint32_t i = 0; i < n; ++i)
      mix = (mix << 4) | digits[i];
  }
  return mix & 0xFFFF;
}

uint32_t GmDyeWarning(const GmDyeCheck& c) {
  if (!c.hasItem)
    return DYE_WARN_NO_ITEM;
  if (!c.mix)
    return DYE_WARN_EMPTY;
  bool single = false, multi = false;
  for (uint32_t colors : c.colors) {
    uint32_t digits[5];
    const uint32_t n = colors ? GmDyeColorDigits(colors, digits) : 0;
    single |= n == 1;
    multi |= n > 1;
  }
  if (single && multi)
    return DYE_WARN_MIXED;
  uint32_t digits[8];
  const uint32_t n = Digits(c.mix, digits);
  // A mix of one digit passes. 0x333 has three equal digits and is refused; zero digits are
  // skipped, so 0x303 is refused as well.
  if (n > 1) {
    bool     differ = false;
    uint32_t last = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (!digits[i])
        continue;
      differ |= last && last != digits[i];
      last = digits[i];
    }
    if (!differ)
      return DYE_WARN_ONE_COLOR;
  }
  // The counts are compared, not the values: an item coloured 0x34 already has what the mix 0x43
  // would give.
  if ((c.itemFlags & ITEM_FLAG_DYE_FORM) && Counters(c.itemColor) == Counters(c.mix))
    return DYE_WARN_SAME;
  return DYE_TEXT_OK;
}

uint32_t GmDyeTint(uint32_t mix) {
  uint32_t digits[8];
  const uint32_t n = Digits(mix & 0xFFFF, digits);
  if (!n)
    return DYE_TINT_NONE;
  uint8_t rgb[DYE_MIX_DIGITS * 3];
  uint32_t count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    ASSERTMSG(count < DYE_MIX_DIGITS, "rgbCount < arrsize(rgbColor)");
    // The table entry is dereferenced at once, so each digit must name a colour. GmDyeMixBuild
    // sees to that by leaving out the digits that name none.
    const ConstRgb c = ConstColorEntryToRgb(*ConstItemGetColorMaterial(digits[i], 0));
    rgb[count * 3 + 0] = c.red;
    rgb[count * 3 + 1] = c.green;
    rgb[count * 3 + 2] = c.blue;
    ++count;
  }
  uint8_t mixed[3];
  ColorAverage(count, rgb, mixed);
  return 0xFF000000u | (uint32_t)mixed[0] << 16 | (uint32_t)mixed[1] << 8 | mixed[2];
}

// A result of 0 means there is no view, and PreviewShow stops on it. A slot outside the listed
// cases ends in FATAL.
uint32_t GmDyeView(uint32_t equipSlot) {
  switch (equipSlot) {
    case 0: return 7;
    case 1: return 8;
    case 2:
    case 7: return 9;
    case 3: return 10;
    case 4:
    case 8: return 11;
    case 5: return 12;
    case 6: return 13;
    case DYE_NO_EQUIP_SLOT: return 0;
    default: FATAL("equipSlot");
  }
  return 0;
}

uint32_t GmDyeSlotsToEmpty(const uint32_t dyes[DYE_SLOTS], uint32_t slot, uint32_t dye, uint32_t quantity) {
  if (!dye)
    return 0;
  // A stack reported with quantity 0 still is one dye.
  const uint32_t others = quantity ? quantity - 1 : 0;
  // Lower slots keep their dye first. With quantity 2 and the dye in slots 0 and 1, putting it
  // into slot 2 leaves room for one other: slot 1 goes and the mask is 2.
  uint32_t held = 0, empty = 0;
  for (uint32_t i = 0; i < DYE_SLOTS; ++i) {
    if (i == slot || dyes[i] != dye)
      continue;
    if (++held > others)
      empty |= 1u << i;
  }
  return empty;
}
