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

// ---------------------------------------------------------------------------
// The stylist window's rules over the packed appearance word (its slots read
// and written with CharCliAppearanceUnpack and CharCliAppearancePack).

enum : uint32_t {
  HAIR_SLOT_FACE       = 0,
  HAIR_SLOT_HAIR_COLOR = 1,
  HAIR_SLOT_HAIR_STYLE = 2,
  HAIR_SLOT_PROFESSION = 3,
  HAIR_SLOT_SIZE       = 5,
  HAIR_SLOT_SEX        = 6,
  HAIR_SLOT_SKIN_COLOR = 7,
  HAIR_SIZE_LARGEST    = 15,
  HAIR_FEATURE_LOOK    = 101,  // an account feature: a change of look
  HAIR_FEATURE_SEX     = 102,  // a change of look with the sex
  HAIR_TEXT_COST       = 87541,
  HAIR_TEXT_COST_SEX   = 87542,
  HAIR_TEXT_CONFIRM_LOOK = 87543,
  HAIR_TEXT_CONFIRM_SEX  = 87544,
  HAIR_TEXT_INFO       = 87540,
  HAIR_TEXT_INFO_NONE  = 87739,
  HAIR_TEXT_NO_FEATURE = 87741,
};
// The five indices of a look; -1 before they are set.
struct GmHairLook {
  int32_t face, hairColor, hairStyle, skinColor, size;
};
// The largest index of each picker and of the size; -1 for an aspect of no
// choice (its picker stays empty).
typedef GmHairLook GmHairRanges;

// The sex of the look: the word's, inverted with the sex change.
uint32_t     GmHairSex(uint32_t word, bool sexChange);
// The look the word shows (the size from slot 5 stored as (size - 8) mod 16).
GmHairLook   GmHairLookOf(uint32_t word);
// The pickers' largest indices for the word's profession and the sex.
GmHairRanges GmHairRangesOf(uint32_t word, bool sexChange);
// The setting rule: one above the largest gives 0, a larger value (a step
// below 0) the largest; an aspect of no choice keeps `current`.
int32_t      GmHairClamp(int32_t value, int32_t largest, int32_t current);
// The word of a look: slot 2 set when the style is below 64, slots 1, 7 and
// 0 when below 32, slot 5 to (size - 8) mod 16 when the size is at most 15;
// with the sex change slot 6 inverted.
uint32_t     GmHairBuildAppearance(uint32_t base, const GmHairLook& look, bool sexChange);
// A sample's word: the base with the picker's slot set to the index (slots
// 0, 1 and 7 below 32, slot 2 below 64); the hair-colour picker's samples
// show the table's replacement style.
uint32_t     GmHairSampleWord(uint32_t base, uint32_t slot, uint32_t index, bool hairColorPicker);
// The style a hair-colour sample shows of a profession, sex and style.
uint32_t     GmHairSampleStyle(uint32_t profession, uint32_t sex, uint32_t style);
// Whether the look differs from the present one (or the sex changes).
bool         GmHairChanged(const GmHairLook& look, const GmHairLook& present, bool sexChange);
// The account feature a change spends, the cost text and the info text.
uint32_t     GmHairFeature(bool sexChange, bool lookLeft);
uint32_t     GmHairCostText(bool sexChange, bool lookLeft, bool sexLeft);
uint32_t     GmHairInfoText(bool lookLeft, bool sexLeft);
// The number of choices "Random" draws below for aspect 0 (face), 1 (hair
// colour), 2 (hair style) or 7 (skin colour): the sum over groups 0 to 2.
uint32_t     GmHairChoiceSum(uint32_t aspect, uint32_t profession, uint32_t sex);
// A random index below the sum; 0 choices leave the aspect (`current`).
int32_t      GmHairRandomIndex(uint32_t sum, uint32_t random, int32_t current);

// ---------------------------------------------------------------------------
// The mercenary roster's rules.

enum : uint32_t {
  MERC_SLOTS           = 8,
  MERC_CHATTERS        = 14,
  MERC_FEATURE_A       = 121,  // the three account features that give slots
  MERC_FEATURE_B       = 120,
  MERC_FEATURE_C       = 119,
  MERC_TEXT_FILLED     = 8,      // the hero's name
  MERC_TEXT_PLAYER_HAS = 93733,  // the playing character is a mercenary already
  MERC_TEXT_EMPTY      = 93734,
  MERC_NO_HIGH_HALF    = 43,     // the preview's second look value when none
};
// The slots of the account: the three feature amounts summed without
// wrapping, at most 8.
uint32_t GmMercSlotCount(uint32_t a, uint32_t b, uint32_t c);
// The slot a picked index selects: past the slots (the count itself, or any
// index beyond it) slot 0.
uint32_t GmMercSlotOf(uint32_t index, uint32_t count);
// The chatter one step up or down, wrapping from 13 to 0 and from 0 to 13.
int32_t  GmMercChatterStep(int32_t chatter, bool up);
// The text of a chatter 0 to 13 (0 for another).
uint32_t GmMercChatterText(int32_t chatter);
