#pragma once
// The account unlock panes' rules that need no frame: the hero records
// taken from the server's list, the hero entry's and price line's colours
// and texts, the unlock button of each pane, the components' unlock
// categories and groups, the item-type buttons, and the skills' costs,
// categories, requests and profession buttons.

#include <cstdint>

// ---------------------------------------------------------------- heroes

constexpr uint32_t VN_KIND_UNLOCK_HERO = 14;
constexpr uint32_t VN_HEROES = 38;           // rows of the hero table; hero 0 stands for none
constexpr uint32_t VN_PROFESSION_NONE = 11;  // professions are below
constexpr uint32_t VN_UNLOCK_HERO_REQUEST = 0x0E000000;
constexpr uint32_t VN_HERO_FLAG_UNLOCKED = 2;  // bit 1 of the record's flags

enum : uint32_t {
  VN_COLOUR_UNLOCK_TEXT     = 0xFFF0F0F0,
  VN_COLOUR_UNLOCK_SELECTED = 0xFFFFEAB8,
  VN_COLOUR_UNLOCK_SHORT    = 0xFFFC423B,
  VN_COLOUR_UNLOCK_DONE     = 0xFFA0A0A0,
  VN_TEXT_HERO_UNLOCKED     = 1076,   // the entry's price of an unlocked hero (and the item tag)
  VN_TEXT_HERO_COST         = 4,      // the entry's price: the cost as number
  VN_TEXT_HERO_LINE_DONE    = 54559,  // the price line: the hero's name
  VN_TEXT_HERO_LINE_COST    = 54516,  // the price line: the cost as number
};

// Whether a server's hero id has a row (1..37); others are logged and skipped.
bool VnUnlockHeroListed(uint32_t hero);
// The profession a hero record shows: 11 and above none (11), logged.
uint32_t VnUnlockHeroProfession(uint32_t profession);
// The unlocked heroes: one bit per row.
struct VnHeroBits {
  uint64_t bits = 0;
  void     Set(uint32_t hero) { bits |= hero < VN_HEROES ? uint64_t{1} << hero : 0; }
  bool     Test(uint32_t hero) const { return hero < VN_HEROES && ((bits >> hero) & 1); }
};
uint32_t VnUnlockHeroNameColour(bool selected);
uint32_t VnUnlockHeroPriceColour(bool unlocked, uint32_t points, uint32_t cost);
// The price line of the selection: text id and colour.
struct VnHeroLine {
  uint32_t textId, colour;
};
VnHeroLine VnUnlockHeroLine(bool unlocked, uint32_t points, uint32_t cost);
bool       VnUnlockHeroCanUnlock(uint32_t selected, uint32_t pending, bool unlocked, uint32_t points, uint32_t cost);

// ---------------------------------------------------------------- components

constexpr uint32_t VN_KIND_UNLOCK_ITEM = 15;
constexpr uint32_t VN_ITEM_TYPES = 46;  // item types are below; 46 is none
constexpr uint32_t VN_ITEM_TYPE_BUTTONS = 12;
constexpr int32_t  VN_ITEM_TYPE_FIRST_CODE = 9;  // the buttons' child codes 9..20
constexpr uint32_t VN_NO_IMAGE = 0xFFFFFFFFu;

// A component's unlock category by its kind (the target type it upgrades):
// 0 for kind 0, 1 for the other types of the buttons and 24, 37 to 41; an
// unlocked item (cost 0) or one that is not a component has none (4); a
// kind outside the table is logged and has none.
uint32_t VnUnlockItemCategory(bool component, uint32_t kind, uint32_t cost);
// The group of a component: kind 0 by the item's profession (11 counted as
// 0; above 11 logged, 0), others in group 0. `param` is the group's create
// parameter when the group is made by this component (11: no header).
int32_t VnUnlockItemGroup(uint32_t kind, uint32_t profession, uint32_t* param);
// Whether a group starts expanded: no header, no profession or the player's.
bool VnUnlockItemGroupExpanded(uint32_t param, uint32_t primary);
// The type of the button of child code 9..20 (46 for other codes).
uint32_t VnUnlockItemButtonType(int32_t code);
// The request for the components of a target type.
uint32_t VnUnlockItemTypeRequest(uint32_t type);
// The item-type button's background image (pressed: one more); a type without
// an image is logged, VN_NO_IMAGE.
uint32_t VnItemTypeButtonImage(uint32_t type, bool pressed);
bool     VnUnlockCanUnlock(bool pending, bool selected, bool locked, bool canAfford);

// ---------------------------------------------------------------- skills

constexpr uint32_t VN_KIND_UNLOCK_SKILL = 16;
constexpr uint32_t VN_SKILL_FLAG_ELITE = 4;
constexpr uint32_t VN_SKILL_ENTRY_UNLOCKED = 5;  // the list's flags of an unlocked skill (0: locked)
constexpr int32_t  VN_PROFESSION_FIRST_CODE = 8;  // the buttons' child codes 8..17
constexpr uint32_t VN_PROFESSION_BUTTONS = 10;

uint32_t VnUnlockSkillCost(uint32_t skillFlags);
uint32_t VnUnlockSkillCategory(uint32_t skillFlags);
// The request of a profession's skill lists and of a skill's unlock.
uint32_t VnUnlockSkillListRequest(uint32_t profession);
uint32_t VnUnlockSkillRequest(uint32_t skill);
// The profession of the button of child code 8..17 (11 for other codes), and
// the code of a profession's button (-1 for none: 0, 11 and above, logged).
uint32_t VnUnlockSkillButtonProfession(int32_t code);
int32_t  VnUnlockSkillButtonCode(uint32_t profession);
