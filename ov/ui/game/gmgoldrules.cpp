// Money's rules free of frames (gmgold.h).
#include <cwchar>

#include "base/rtl/err.h"
#include "ov/ui/game/gmgold.h"

namespace {
// Above every candidate of a 32-bit amount: parsing stops growing here.
constexpr uint64_t kParseCap = 1ull << 52;

// A decimal number as typed: leading blanks, an optional '+', digits.
// Anything else (a sign, no digits) is the number 0, as an empty box; a
// minus sign gives the cap, which no limit accepts.
uint64_t ParseDecimal(const wchar_t* text) {
  // No text at all counts as an empty box, so the caller reads it as 0.
  if (!text)
    return 0;
  while (*text == L' ' || *text == L'\t')
    ++text;
  if (*text == L'-')
    return kParseCap;
  if (*text == L'+')
    ++text;
  uint64_t n = 0;
  // Reading stops at the first character that is not a digit, so "12x" gives 12.
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    n = n * 10 + (uint64_t)(*text - L'0');
    // Tested after each digit, so n is below 2^52 before the next multiplication and n * 10 + 9
    // cannot overflow 64 bits, however long the text.
    if (n >= kParseCap)
      return kParseCap;
  }
  return n;
}
}  // namespace

GmGoldParts GmGoldGetParts(uint32_t amount, uint32_t style) {
  if (style & GOLD_STYLE_GOLD_ONLY)
    return {0, amount, false};
  const uint32_t platinum = amount / GOLD_PER_PLATINUM;
  // The last field is true when there is platinum to show or the style asks for it even at zero.
  return {platinum, amount % GOLD_PER_PLATINUM, platinum != 0 || (style & GOLD_STYLE_PLATINUM) != 0};
}

uint32_t GmGoldDepositMax(uint32_t characterGold, uint32_t storageGold) {
  // A full or overfull storage must leave here, since the unsigned subtraction below would wrap to
  // a huge room.
  if (storageGold >= GOLD_STORAGE_MAX)
    return 0;
  const uint32_t room = GOLD_STORAGE_MAX - storageGold;
  return characterGold < room ? characterGold : room;
}

uint32_t GmGoldWithdrawMax(uint32_t characterGold, uint32_t storageGold) {
  if (characterGold >= GOLD_CHARACTER_MAX)
    return 0;
  const uint32_t room = GOLD_CHARACTER_MAX - characterGold;
  return storageGold < room ? storageGold : room;
}

bool GmGoldCanAfford(uint32_t amount, uint32_t characterGold, uint32_t storageGold, bool withAccount) {
  // Summed in 64 bits, because two 32-bit purses together can exceed 32 bits and would wrap to a
  // small amount.
  const uint64_t available = (uint64_t)characterGold + (withAccount ? (uint64_t)storageGold : 0);
  return available >= amount;
}

uint32_t GmGoldAmountColor(uint32_t amount, uint32_t style, uint32_t characterGold, uint32_t storageGold) {
  const bool afford = (style & GOLD_STYLE_AFFORD) != 0, account = (style & GOLD_STYLE_AFFORD_ACCOUNT) != 0;
  ASSERTMSG(!(afford && account), "!(showAffordability && showAffordabilityWithAccount)");
  if (!afford && !account)
    return GOLD_COLOR_NORMAL;
  return GmGoldCanAfford(amount, characterGold, storageGold, account) ? GOLD_COLOR_NORMAL : GOLD_COLOR_UNAFFORDED;
}

uint32_t GmGoldEntryClamp(const GmGoldEntry& entry, uint32_t value) {
  if (value > entry.maximum)
    value = entry.maximum;
  // The minimum is applied last and so wins when the limits cross: with minimum 5 and maximum 3, a
  // value of 4 becomes 3, then 5.
  if (value < entry.minimum)
    value = entry.minimum;
  return value;
}

bool GmGoldEntryType(GmGoldEntry* entry, GmGoldBox box, const wchar_t* text) {
  const uint64_t n         = ParseDecimal(text);
  const uint64_t platinum  = entry->value / GOLD_PER_PLATINUM, gold = entry->value % GOLD_PER_PLATINUM;
  // Typing replaces one part and keeps the other. Gold typed beyond one platinum's worth is
  // accepted and carries over into platinum.
  const uint64_t candidate = box == GOLD_BOX_PLATINUM ? n * GOLD_PER_PLATINUM + gold : n + platinum * GOLD_PER_PLATINUM;
  // Compared in 64 bits before the cast, so an oversized number cannot wrap into range. A refusal
  // leaves the entry unchanged.
  if (candidate < entry->minimum || candidate > entry->maximum)
    return false;
  entry->value = (uint32_t)candidate;
  return true;
}

bool GmGoldEntrySpin(GmGoldEntry* entry, GmGoldBox box, bool up) {
  const uint64_t step = box == GOLD_BOX_PLATINUM ? (uint64_t)GOLD_PER_PLATINUM : 1;
  uint64_t       next;
  if (up) {
    next = (uint64_t)entry->value + step;
    // A step past 32 bits goes to the maximum, as the cast below would wrap it to a small value.
    if (next > UINT32_MAX)
      next = entry->maximum;
  } else {
    // Stepping down by more than the whole value is refused, while a step landing below the
    // minimum is clamped up to it.
    if (entry->value < step)
      return false;
    next = entry->value - step;
  }
  const uint32_t value = GmGoldEntryClamp(*entry, (uint32_t)next);
  if (value == entry->value)
    return false;
  entry->value = value;
  return true;
}

// When no purse style is set, this returns false and leaves *maximum unwritten.
bool GmGoldEntryPurseMax(uint32_t style, uint32_t characterGold, uint32_t storageGold, uint32_t* maximum) {
  if (style & GOLD_EDIT_DEPOSIT)
    *maximum = GmGoldDepositMax(characterGold, storageGold);
  else if (style & GOLD_EDIT_WITHDRAW)
    *maximum = GmGoldWithdrawMax(characterGold, storageGold);
  else if (style & GOLD_EDIT_SPEND)
    *maximum = characterGold;
  else
    return false;
  return true;
}

// Returns a mask with one bit per notification due, numbered by the GOLD_NOTIFY ids; an unchanged
// maximum gives 0.
uint32_t GmGoldEntryFollow(GmGoldEntry* entry, uint32_t maximum) {
  if (maximum == entry->maximum)
    return 0;
  entry->maximum       = maximum;
  const uint32_t value = GmGoldEntryClamp(*entry, entry->value);
  uint32_t       due   = 1u << GOLD_NOTIFY_MAXIMUM;
  if (value != entry->value) {
    entry->value = value;
    due |= 1u << GOLD_NOTIFY_VALUE;
  }
  // The clamp has then raised the value to the minimum, above what the purse allows, so the owner
  // has to be told.
  if (entry->maximum < entry->minimum)
    due |= 1u << GOLD_NOTIFY_BELOW;
  return due;
}
