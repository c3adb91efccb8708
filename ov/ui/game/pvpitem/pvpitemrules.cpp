// The PvP equipment window's rules that need no frame (pvpitem.h).
#include <cstddef>
#include <initializer_list>

#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/pvpitem/pvpitem.h"

namespace {

struct PageInfo {
  uint32_t slot;
  uint32_t types[5];
  // Number of types in use. The unused places hold 0, and a search past the count would wrongly
  // find type 0 on a page.
  uint32_t typeCount;
};
// Indexed by page, and page order is not slot order: page 3 is slot 4 and page 4 is slot 2. Pages
// 0 and 1 share slot 0, so only the item type tells them apart.
const PageInfo kPages[PVP_PAGES] = {
    {0, {5, 15, 26, 32, 35}, 5}, {0, {2, 22, 27, 28, 36}, 5}, {1, {12, 24, 39}, 3}, {4, {16}, 1},
    {2, {7}, 1},                 {6, {13}, 1},                {3, {19}, 1},         {5, {4}, 1},
};

bool TypeIn(uint32_t type, std::initializer_list<uint32_t> types) {
  for (uint32_t t : types)
    if (t == type)
      return true;
  return false;
}

}  // namespace

uint32_t PvpPageSlot(uint32_t page) { return page < PVP_PAGES ? kPages[page].slot : PVP_SLOT_NONE; }

bool PvpPageHasType(uint32_t page, uint32_t itemType) {
  if (page >= PVP_PAGES)
    return false;
  for (uint32_t i = 0; i < kPages[page].typeCount; ++i)
    if (kPages[page].types[i] == itemType)
      return true;
  return false;
}

// Searches the weapon pages only. Any other type gives PVP_PAGES, which PvpPageSlot and
// PvpPageHasType treat as no page.
uint32_t PvpWeaponPageOfType(uint32_t itemType) {
  for (uint32_t page = 0; page < PVP_WEAPON_PAGES; ++page)
    if (PvpPageHasType(page, itemType))
      return page;
  return PVP_PAGES;
}

uint32_t PvpFirstPage(uint32_t itemType) {
  const uint32_t page = PvpWeaponPageOfType(itemType);
  return page < PVP_PAGES ? page : PVP_WEAPON_PAGES;
}

// The slots listed have a single type in kPages and these values must match it. Slots 0 and 1 have
// several, so no default can be named.
uint32_t PvpSlotDefaultType(uint32_t slot) {
  switch (slot) {
    case 2: return 7;
    case 3: return 19;
    case 4: return 16;
    case 5: return 4;
    case 6: return 13;
    default: return PVP_ITEM_TYPE_NONE;
  }
}

bool PvpUpgradeFits(uint32_t u, uint32_t b) {
  // An upgrade made for exactly this type fits, and without a base type nothing is filtered out.
  // The groups below share no base type, so their order does not matter: base 26 takes 37, 40 and
  // 41, base 7 takes 0.
  if (u == b || b == PVP_ITEM_TYPE_NONE)
    return true;
  if (TypeIn(b, {2, 5, 15, 27, 32, 35, 36}))
    return TypeIn(u, {37, 38, 40});
  if (TypeIn(b, {22, 26}))
    return TypeIn(u, {37, 40, 41});
  if (TypeIn(b, {12, 24, 39}))
    return TypeIn(u, {39, 40});
  if (TypeIn(b, {4, 7, 13, 16, 19}))
    return u == 0;
  return false;
}

bool PvpChapterOpen(uint32_t chapter, uint32_t pvpChapterMask) {
  // Chapter 0 needs no bit. The bound of 32 comes before the shift, which would be undefined
  // beyond it. With a mask of 5, chapters 1 and 3 are closed and 2 is open.
  return chapter == 0 || (chapter < 32 && (pvpChapterMask >> chapter & 1));
}

bool PvpUnlockBitMissing(const uint32_t* words, uint32_t wordCount, uint32_t unlock) {
  // Words the account did not supply count as locked. Unlock 70 is bit 6 of word 2, so with only
  // two words it is missing.
  if (!words || unlock / 32 >= wordCount)
    return true;
  return !(words[unlock / 32] >> (unlock % 32) & 1);
}

bool PvpProfessionKnown(uint32_t profession) { return profession < CHAR_PROFESSIONS; }

void PvpListFill(const PvpListQuery& q, std::vector<uint32_t>* rows) {
  // Cleared before the checks, so a refused query leaves an empty list and not the previous rows.
  rows->clear();
  if (!PvpProfessionKnown(q.profession) || q.slot >= ITEM_EQUIP_SLOTS)
    return;
  if (q.listKind == PVP_LIST_ITEMS) {
    // Heroes get no rows on pages past the weapons; PvpSpecialShown keeps their special entry
    // visible there instead.
    if (q.page >= PVP_WEAPON_PAGES && !q.controlled)
      return;
    // Starts at 1 because row 0 is reserved for the special entry.
    for (uint32_t i = 1; i < ITEM_PVP_ITEM_COUNT; ++i) {
      const ConstItemPvpItem* row = ConstItemPvpGetItem(i);
      if (!row->item || !(row->packed & q.kindMask))
        continue;
      if (row->profession != PVP_PROFESSION_ANY && row->profession != q.profession)
        continue;
      // Slot and page are both tested because two pages can share a slot.
      if (ItemCliGetTypeEquipSlot(row->itemType) != q.slot || !PvpPageHasType(q.page, row->itemType))
        continue;
      rows->push_back(i);
    }
    return;
  }
  for (uint32_t i = 1; i < ITEM_PVP_UNLOCK_COUNT; ++i) {
    const ConstItemPvpUnlock* row = ConstItemPvpGetUnlock(i);
    if (!row->item || (row->flags & 1) || !(row->packed & q.kindMask))
      continue;
    if (row->profession != PVP_PROFESSION_ANY && row->profession != q.profession)
      continue;
    if (!PvpUpgradeFits(row->itemType, q.baseType))
      continue;
    rows->push_back(i);
  }
}

bool PvpItemRowEnabled(uint32_t row, uint32_t pvpChapterMask) {
  if (row == 0 || row >= ITEM_PVP_ITEM_COUNT)
    return row == 0;
  return PvpChapterOpen(ConstItemPvpGetItem(row)->kind, pvpChapterMask);
}

bool PvpUpgradeRowEnabled(uint32_t row, uint32_t pvpChapterMask, bool owned) {
  if (row == 0 || row >= ITEM_PVP_UNLOCK_COUNT)
    return row == 0;
  return owned && PvpChapterOpen(ConstItemPvpGetUnlock(row)->kind, pvpChapterMask);
}

// Puts the special entry first, then items whose requirement is met, then lower rows. Row 12 unmet
// comes after row 20 met. Equal entries return false both ways, as a sort needs.
bool PvpItemEntryAfter(const PvpSortEntry& p, const PvpSortEntry& q) {
  if ((p.row == 0) != (q.row == 0))
    return q.row == 0;
  if (p.requirementMet != q.requirementMet)
    return q.requirementMet;
  return p.row > q.row;
}

bool PvpUpgradeEntryAfter(const PvpSortEntry& p, const PvpSortEntry& q) {
  // Row 0 counts as owned whatever the flag says, so it sorts among the upgrades that can be
  // chosen.
  const bool pOwned = p.owned || p.row == 0, qOwned = q.owned || q.row == 0;
  if (pOwned != qOwned)
    return qOwned;
  if (p.sortKey != q.sortKey)
    return p.sortKey > q.sortKey;
  return p.row > q.row;
}

int32_t PvpSelect(int32_t current, int32_t wanted, const std::vector<PvpShownEntry>& entries, bool* fallback) {
  *fallback = false;
  if (wanted == current)
    return current;
  // -1 clears the selection on purpose and so is not a fallback.
  if (wanted == -1)
    return -1;
  for (const PvpShownEntry& e : entries)
    if (e.code == wanted && e.shown)
      return wanted;
  *fallback = true;
  // Takes the first shown entry in list order, so the sort functions decide where a failed choice
  // lands. With nothing shown the result is -1, still marked as a fallback.
  for (const PvpShownEntry& e : entries)
    if (e.shown)
      return e.code;
  return -1;
}

bool PvpSpecialShown(uint32_t slot, uint32_t equippedFlags, bool hero, uint32_t page) {
  if (slot >= ITEM_EQUIP_SLOTS)
    return false;
  const uint32_t keeps = PVP_ITEM_FLAG_CREATED | PVP_ITEM_FLAG_KEEPS_BASE;
  // Both bits are required: an item with just one of them does not qualify.
  if ((equippedFlags & keeps) == keeps)
    return true;
  return hero && page >= PVP_WEAPON_PAGES && page < PVP_PAGES;
}

bool PvpPickerShown(bool hero, uint32_t page, uint32_t profession) {
  if (hero && page >= PVP_WEAPON_PAGES && page < PVP_PAGES)
    return false;
  return !(page == 3 && (profession == 6 || profession == 9));
}

PvpCreateDecision PvpCreateDecide(bool checkShown, bool checked, bool confirmed, uint32_t pageSlot, bool equipped,
                                  uint32_t equippedFlags, uint32_t itemIndex) {
  // An unticked box sends the item to the inventory, so nothing worn is replaced and no question
  // is asked.
  if (checkShown && !checked)
    return {PVP_CREATE_SEND, PVP_INVENTORY_SLOT, PVP_LAST_INVENTORY};
  // A confirmed request skips both questions, so the caller can repeat the call with confirmed set
  // and get SEND. An empty slot skips them too.
  if (!confirmed && equipped) {
    if (!(equippedFlags & PVP_ITEM_FLAG_CREATED))
      return {PVP_CREATE_CONFIRM, pageSlot, PVP_LAST_EQUIP};
    // Reached only for a worn item with the created flag. Item index 0 passes without the notice.
    if ((equippedFlags & PVP_ITEM_FLAG_KEEPS_BASE) && itemIndex != 0)
      return {PVP_CREATE_INFO, pageSlot, PVP_LAST_EQUIP};
  }
  return {PVP_CREATE_SEND, pageSlot, PVP_LAST_EQUIP};
}
