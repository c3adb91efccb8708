#pragma once
// The looks windows' rules that need no frame: the dye window's mix of
// colour digits, its warning, tint, preview view and one-slot-per-unit rule.
#include <cstdint>

enum : uint32_t {
  DYE_SLOTS          = 4,
  DYE_MIX_DIGITS     = 4,       // the mix keeps the last four digits added
  DYE_NO_EQUIP_SLOT  = 9,       // an item type without an equipment slot
  DYE_TINT_NONE      = 0xFF808080,
  DYE_TEXT_OK        = 1,
  DYE_WARN_MIXED     = 56400,   // single- and multi-colour dyes together
  DYE_WARN_EMPTY     = 56450,
  DYE_WARN_NO_ITEM   = 56451,
  DYE_WARN_SAME      = 56452,   // the item has these colours already
  DYE_WARN_ONE_COLOR = 56453,   // every neighbouring colour alike
};

// The colour digits of a dye's colour value (modifier 590, up to five
// digits), lowest first, into out (room for 5); digits that index no colour
// table row (14 and 15) are skipped and logged once. Answers the count.
uint32_t GmDyeColorDigits(uint32_t colors, uint32_t out[5]);
// The mix of the slots' dye colour values in slot order (0: empty slot):
// each digit appended as mix * 16 + digit, the last four digits kept.
uint32_t GmDyeMixBuild(const uint32_t colors[DYE_SLOTS]);
// The warning text of a mix (DYE_TEXT_OK: none; "Apply" is enabled).
struct GmDyeCheck {
  bool     hasItem;
  uint32_t mix;
  uint32_t colors[DYE_SLOTS];  // the slots' dye colour values, 0 when empty
  uint32_t itemFlags;          // the item's data flags
  uint32_t itemColor;          // its packed colour
};
uint32_t GmDyeWarning(const GmDyeCheck& check);
// The preview's tint of a mix (ARGB): the material-0 colours of its digits
// mixed per channel as 255 - floor(sum(255 - c) / n); DYE_TINT_NONE for 0.
uint32_t GmDyeTint(uint32_t mix);
// The doll's view of an equipment slot; 0 for an item without a slot (9),
// which the preview does not show. Other slots are a fatal assertion.
uint32_t GmDyeView(uint32_t equipSlot);
// The slots to empty (bit per slot) before `slot` takes `dye` of that
// quantity: walking in order, the slots already holding the dye beyond
// quantity - 1 of them. A quantity of 0 counts as 1.
uint32_t GmDyeSlotsToEmpty(const uint32_t dyes[DYE_SLOTS], uint32_t slot, uint32_t dye, uint32_t quantity);
