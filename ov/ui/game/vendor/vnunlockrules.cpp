// The account unlock panes' rules (vnunlock.h).
#include "base/rtl/log.h"
#include "ov/ui/game/vendor/vnunlock.h"

// ---------------------------------------------------------------- heroes

bool VnUnlockHeroListed(uint32_t hero) {
  // The hero id indexes the hero table and is the entry's child code, where
  // 0 means no selection.
  if (hero == 0 || hero >= VN_HEROES) {
    LogMsg(2, "Vendor unlock hero: hero %u has no row; skipped", hero);
    return false;
  }
  return true;
}

// Passes a profession below VN_PROFESSION_NONE through and folds everything else into
// VN_PROFESSION_NONE, so callers never get a value above that.
uint32_t VnUnlockHeroProfession(uint32_t profession) {
  if (profession < VN_PROFESSION_NONE)
    return profession;
  // VN_PROFESSION_NONE itself is a legitimate input and stays silent; just the values beyond it
  // are logged.
  if (profession > VN_PROFESSION_NONE)
    LogMsg(2, "Vendor unlock hero: profession %u unknown; none shown", profession);
  return VN_PROFESSION_NONE;
}

uint32_t VnUnlockHeroNameColour(bool selected) {
  return selected ? VN_COLOUR_UNLOCK_SELECTED : VN_COLOUR_UNLOCK_TEXT;
}

uint32_t VnUnlockHeroPriceColour(bool unlocked, uint32_t points, uint32_t cost) {
  if (unlocked)
    return VN_COLOUR_UNLOCK_DONE;
  // The comparison is strict, so points equal to the cost get the normal colour, in step with the
  // >= test in VnUnlockHeroCanUnlock.
  return points < cost ? VN_COLOUR_UNLOCK_SHORT : VN_COLOUR_UNLOCK_TEXT;
}

VnHeroLine VnUnlockHeroLine(bool unlocked, uint32_t points, uint32_t cost) {
  if (unlocked)
    return {VN_TEXT_HERO_LINE_DONE, VN_COLOUR_UNLOCK_DONE};
  // The unlocked case has already returned, so passing false is exact and leaves the colour to
  // points against cost.
  return {VN_TEXT_HERO_LINE_COST, VnUnlockHeroPriceColour(false, points, cost)};
}

bool VnUnlockHeroCanUnlock(uint32_t selected, uint32_t pending, bool unlocked, uint32_t points, uint32_t cost) {
  return selected && !pending && !unlocked && points >= cost;
}

// ---------------------------------------------------------------- components

namespace {
// The item-type buttons: their types by child code 9..20 and their images.
constexpr uint32_t kButtonTypes[VN_ITEM_TYPE_BUTTONS] = {0, 27, 2, 15, 5, 26, 32, 35, 36, 12, 22, 40};
// Same types as kButtonTypes, but the last three are in another order, so a button's index can't
// be used as its image index. Type 40 is button 11 yet image entry 9, giving images 18 and 19.
constexpr uint32_t kImageTypes[VN_ITEM_TYPE_BUTTONS]  = {0, 27, 2, 15, 5, 26, 32, 35, 36, 40, 12, 22};
}  // namespace

uint32_t VnUnlockItemCategory(bool component, uint32_t kind, uint32_t cost) {
  // A zero cost or a non-component lands in category 4 without a log line, unlike the unknown kind
  // below.
  if (!cost || !component)
    return 4;
  if (kind == 0)
    return 0;
  switch (kind) {
    case 2: case 5: case 12: case 15: case 22: case 24: case 26: case 27: case 32:
    case 35: case 36: case 37: case 38: case 39: case 40: case 41:
      return 1;
    default:
      LogMsg(2, "Vendor unlock item: a component of kind %u, no category", kind);
      return 4;
  }
}

// Just kind 0 is grouped by profession: profession 3 yields 3 in both the result and *param. Other
// kinds return 0 too, but with VN_PROFESSION_NONE in *param, which keeps them distinct from the
// professionless group, where both are 0.
int32_t VnUnlockItemGroup(uint32_t kind, uint32_t profession, uint32_t* param) {
  if (kind != 0) {
    *param = VN_PROFESSION_NONE;
    return 0;
  }
  if (profession > VN_PROFESSION_NONE) {
    LogMsg(2, "Vendor unlock item: a component of profession %u, grouped without one", profession);
    profession = 0;
  }
  if (profession == VN_PROFESSION_NONE)
    profession = 0;
  *param = profession;
  return (int32_t)profession;
}

// Takes the *param value from VnUnlockItemGroup: both groups without a profession start open, the
// others when they match the primary.
bool VnUnlockItemGroupExpanded(uint32_t param, uint32_t primary) {
  return param == 0 || param == VN_PROFESSION_NONE || param == primary;
}

uint32_t VnUnlockItemButtonType(int32_t code) {
  const int32_t i = code - VN_ITEM_TYPE_FIRST_CODE;
  // The index is signed so that a code below the first one turns negative and is rejected;
  // VN_ITEM_TYPES is the result for no button.
  return i >= 0 && i < (int32_t)VN_ITEM_TYPE_BUTTONS ? kButtonTypes[i] : VN_ITEM_TYPES;
}

// The type keeps its low 24 bits and the top byte is the fixed tag 0x0F: type 27 becomes
// 0x0F00001B.
uint32_t VnUnlockItemTypeRequest(uint32_t type) { return (type & 0xFFFFFF) | 0x0F000000; }

uint32_t VnItemTypeButtonImage(uint32_t type, bool pressed) {
  for (uint32_t i = 0; i < VN_ITEM_TYPE_BUTTONS; ++i)
    if (kImageTypes[i] == type)
      return 2 * i + (pressed ? 1 : 0);
  LogMsg(2, "Vendor unlock item: item type %u has no button image", type);
  return VN_NO_IMAGE;
}

bool VnUnlockCanUnlock(bool pending, bool selected, bool locked, bool canAfford) {
  return !pending && selected && locked && canAfford;
}

// ---------------------------------------------------------------- skills

namespace {
// Indexed by child code offset; the last two are swapped, so profession 10 precedes 9 and code
// arithmetic can't replace the lookup.
constexpr uint32_t kButtonProfessions[VN_PROFESSION_BUTTONS] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 9};
}  // namespace

uint32_t VnUnlockSkillCost(uint32_t skillFlags) { return (skillFlags & VN_SKILL_FLAG_ELITE) ? 3000 : 1000; }
uint32_t VnUnlockSkillCategory(uint32_t skillFlags) { return (skillFlags & VN_SKILL_FLAG_ELITE) ? 3 : 2; }

// The profession sits in bits 16 to 23 under a top byte of 0x10: profession 5 gives 0x10050000.
uint32_t VnUnlockSkillListRequest(uint32_t profession) { return ((profession & 0xFF) | 0x1000) << 16; }
uint32_t VnUnlockSkillRequest(uint32_t skill) { return (skill & 0xFFFF) + 0x10000000; }

uint32_t VnUnlockSkillButtonProfession(int32_t code) {
  const int32_t i = code - VN_PROFESSION_FIRST_CODE;
  return i >= 0 && i < (int32_t)VN_PROFESSION_BUTTONS ? kButtonProfessions[i] : VN_PROFESSION_NONE;
}

// Inverse of VnUnlockSkillButtonProfession, searching the same table so the two can't drift apart.
// Profession 0 has no button and gives -1 silently.
int32_t VnUnlockSkillButtonCode(uint32_t profession) {
  for (uint32_t i = 0; i < VN_PROFESSION_BUTTONS; ++i)
    if (kButtonProfessions[i] == profession)
      return VN_PROFESSION_FIRST_CODE + (int32_t)i;
  if (profession >= VN_PROFESSION_NONE)
    LogMsg(2, "Vendor unlock skill: profession %u unknown; no button checked", profession);
  return -1;
}
