#pragma once
// The PvP equipment window's rules that need no frame: the pages' item types
// and slots, which rows each list holds and in what order, the selection's
// fallback, the special entry, the first page and the create decision.
// Rows, unlock bits, chapter masks and professions may come from the server:
// every value is checked here, never asserted.

#include <cstdint>
#include <vector>

enum : uint32_t {
  PVP_PAGES = 8,
  PVP_WEAPON_PAGES = 3,         // pages 0 to 2; 3 to 7 are armour pages
  PVP_ITEM_TYPE_NONE = 46,
  PVP_PROFESSION_ANY = 11,      // a row for every profession; as an agent's: unknown
  PVP_SLOT_NONE = 9,
  PVP_LIST_ITEMS = 0,
  PVP_LIST_UPGRADES = 1,
  PVP_MASK_ITEMS = 0xFFFFFFFF,
  PVP_MASK_UPGRADE_A = 0x10000,     // list 5
  PVP_MASK_UPGRADE_B = 0x100000,    // list 6
  PVP_MASK_UPGRADE_C = 0x4000000,   // list 3
  PVP_ITEM_FLAG_CREATED = 0x10000000,  // item data flag: a created PvP item
  PVP_ITEM_FLAG_KEEPS_BASE = 0x10,     // with it: a created item that keeps its base
  PVP_INVENTORY_SLOT = 9,              // create into the inventory
  PVP_LAST_EQUIP = 0,
  PVP_LAST_INVENTORY = 255,
};

// The page's equipment slot (PVP_SLOT_NONE for pages from 8).
uint32_t PvpPageSlot(uint32_t page);
bool     PvpPageHasType(uint32_t page, uint32_t itemType);
// The weapon page (0 to 2) that lists the item type; PVP_PAGES when none.
uint32_t PvpWeaponPageOfType(uint32_t itemType);
// The page a window opens on for the item type in slot 0, or slot 1 when 0
// is empty (PVP_ITEM_TYPE_NONE when both are).
uint32_t PvpFirstPage(uint32_t itemType);
// The base item type of a slot whose equipped entry names no item.
uint32_t PvpSlotDefaultType(uint32_t slot);
// Whether an upgrade made for item type u fits a base item of type b.
bool     PvpUpgradeFits(uint32_t upgradeType, uint32_t baseType);
bool     PvpChapterOpen(uint32_t chapter, uint32_t pvpChapterMask);
// Whether bit unlock of the account's bit array is clear or beyond it.
bool     PvpUnlockBitMissing(const uint32_t* words, uint32_t wordCount, uint32_t unlock);
// A profession an agent may have (below 11); others count as unknown.
bool     PvpProfessionKnown(uint32_t profession);

// What a list is filled for.
struct PvpListQuery {
  uint32_t listKind;   // PVP_LIST_ITEMS or PVP_LIST_UPGRADES
  uint32_t kindMask;   // PVP_MASK_*
  uint32_t page;       // 0 to 7
  uint32_t slot;       // 0 to 8
  uint32_t profession; // the agent's; 11 and above: unknown, no rows
  uint32_t baseType;   // upgrades: the base item's type (46: every type)
  bool     controlled; // the agent is the controlled agent (heroes get no armour items)
};
// The row indexes the list holds, in index order (the special entry not
// counted). Rows of chapters not open are listed too, disabled.
void PvpListFill(const PvpListQuery& q, std::vector<uint32_t>* rows);

// An entry's look: listed enabled or disabled (and then with the chapter tip).
bool PvpItemRowEnabled(uint32_t row, uint32_t pvpChapterMask);
bool PvpUpgradeRowEnabled(uint32_t row, uint32_t pvpChapterMask, bool owned);

// Sort keys of an entry; row 0 is the special entry.
struct PvpSortEntry {
  uint32_t row;
  bool     requirementMet;  // items: the agent meets the row's attribute requirement
  bool     owned;           // upgrades: the account owns the unlock
  uint32_t sortKey;         // upgrades: the row's sort key
};
// True when p goes after q.
bool PvpItemEntryAfter(const PvpSortEntry& p, const PvpSortEntry& q);
bool PvpUpgradeEntryAfter(const PvpSortEntry& p, const PvpSortEntry& q);

// A list's entry as the selection sees it: its code and whether it is shown.
struct PvpShownEntry {
  int32_t code;
  bool    shown;
};
// Selects code wanted in a list (entries in their shown order) whose
// selection is current. Returns the code selected; *fallback is set when a
// missing or hidden entry gave way to the first shown one (-1 when none).
int32_t PvpSelect(int32_t current, int32_t wanted, const std::vector<PvpShownEntry>& entries, bool* fallback);

// The special entry of an item list: the slot holds a created item that
// keeps its base, or a hero's armour page.
bool PvpSpecialShown(uint32_t slot, uint32_t equippedFlags, bool hero, uint32_t page);
// The colour picker of a page.
bool PvpPickerShown(bool hero, uint32_t page, uint32_t profession);

// The create step for the current selection.
enum PvpCreateStep : uint32_t {
  PVP_CREATE_SEND = 0,
  PVP_CREATE_CONFIRM = 1,  // replacing an ordinary item: ask first
  PVP_CREATE_INFO = 2,     // a created item that keeps its base with a base item chosen
};
struct PvpCreateDecision {
  PvpCreateStep step;
  uint32_t      slot;  // the request's slot
  uint32_t      last;  // the request's final argument
};
// checkShown/checked: the check button; equipped: an item is in the page's
// slot with its data flags; itemIndex: the chosen base item (0: keep).
PvpCreateDecision PvpCreateDecide(bool checkShown, bool checked, bool confirmed, uint32_t pageSlot, bool equipped,
                                  uint32_t equippedFlags, uint32_t itemIndex);
