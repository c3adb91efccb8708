// The packed appearance word of a character.
#include "base/rtl/err.h"
#include "ov/char/charcli.h"

namespace {
struct Slot {
  uint8_t shift, width;
};
// The eight fields fill the 32 bits without overlap, so packing one leaves the others as they
// were.
const Slot kAppearanceSlot[8] = {{15, 5}, {10, 5}, {24, 6}, {20, 4}, {30, 2}, {1, 4}, {0, 1}, {5, 5}};

// A width of 5 gives 31.
uint32_t Mask(uint32_t property) { return (1u << kAppearanceSlot[property].width) - 1; }
}  // namespace

uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t appearance) {
  ASSERTMSG(slot < arrsize(kAppearanceSlot), "slot < arrsize(s_appearanceSlot)");
  return (appearance >> kAppearanceSlot[slot].shift) & Mask(slot);
}

uint32_t CharCliAppearancePack(uint32_t property, uint32_t value, uint32_t appearance) {
  ASSERTMSG(property < arrsize(kAppearanceSlot), "property < arrsize(s_appearanceSlot)");
  const uint32_t shift = kAppearanceSlot[property].shift;
  // Clears the field, then inserts the cut value: property 3 with value 0x12 keeps 2 and puts in
  // 0x200000.
  return (appearance & ~(Mask(property) << shift)) | ((value & Mask(property)) << shift);
}
