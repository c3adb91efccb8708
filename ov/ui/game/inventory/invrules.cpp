// The inventory windows' rules that need no frame (inventory.h).
#include "ov/ui/game/inventory/inventory.h"

#include <algorithm>
#include <bit>

#include "base/rtl/log.h"

namespace {

constexpr uint32_t kTools = 10;         // no tool kind
constexpr uint32_t kNoComponent = 46;   // not an upgrade component
constexpr uint32_t kNoFormula = 1498;   // no crafting formula
constexpr uint32_t kTypeBag = 3;
constexpr uint32_t kTypeComponent = 8;
constexpr uint32_t kTypeDye = 10;
constexpr uint32_t kTypeTool = 29;
// The most gold a character may carry, and below it the most the storage may hold. InvMaxDeposit
// and InvMaxWithdraw keep transfers within these two limits.
constexpr uint32_t kCarryMax = 100000;
constexpr uint32_t kStorageMax = 1000000;

// The types InvUseActionOf uses directly, without a drag to a target, once the item has flag
// 0x1000000.
bool Usable(uint32_t type) { return type == 9 || type == 31 || type == 33 || type == 34 || type == 43; }

}  // namespace

// The first five bits are independent of each other, while the chain at the end adds at most one
// look. An empty slot with INV_SLOT_QUANTITY and an ordinary background gives 0x20 | 0x1 = 0x21.
uint32_t InvSlotImageFlags(uint32_t f, uint32_t background, bool hasItem, bool dropHover, bool busy) {
  uint32_t out = 0;
  if (f & INV_SLOT_OVERLAY1)
    out |= 0x40;
  if (f & INV_SLOT_OVERLAY2)
    out |= 0x80;
  if (f & INV_SLOT_QUANTITY)
    out |= 0x20;
  if (f & INV_SLOT_TIP_BESIDE)
    out |= 0x100;
  if (dropHover || (f & INV_SLOT_HIGHLIGHT))
    out |= 0x800;
  // The order is the priority: a slot both dragged and dimmed gets 0x1000 alone, and a dimmed one
  // gets 0x6 whatever its background.
  if ((f & INV_SLOT_DRAGGING) || busy)
    out |= 0x1000;
  else if (f & INV_SLOT_DIMMED)
    out |= 0x6;
  else if (background == INV_BG_BAG_SELECTED || background == INV_BG_OCCUPIED)
    out |= 0x3;
  else if (!hasItem && background != INV_BG_NONE)
    out |= 0x1;
  return out;
}

// True in just the cases where InvSlotImageFlags reaches 0x3 or 0x1. Change the two together, or a
// slot's flags and its background disagree.
bool InvSlotDrawsBackground(uint32_t f, uint32_t background, bool hasItem, bool busy) {
  if ((f & (INV_SLOT_DRAGGING | INV_SLOT_DIMMED)) || busy || background == INV_BG_NONE)
    return false;
  if (background == INV_BG_BAG_SELECTED || background == INV_BG_OCCUPIED)
    return true;
  return !hasItem;
}

// One shared bit is enough: an item with mask 0x6 fits a slot with mask 0x4. A locked slot takes
// nothing, whatever the masks say.
bool InvSlotEquipFits(const InvSlotFacts& slot, const InvItemFacts& dragged) {
  return dragged.equippable && (dragged.equipSlotMask & slot.equipMask) != 0 && !(slot.flags & INV_SLOT_LOCKED);
}

// Answers what dropping here would do, without doing it. hovered may be null and is written only
// for an item drag that passes the placing test, so the caller has to set its starting value.
uint32_t InvSlotDropQuery(uint32_t kind, const InvSlotFacts& slot, const InvItemFacts& held,
                          const InvItemFacts& dragged, uint32_t* hovered) {
  // The slot holds an item and it is not the dragged one. Upgrades, tools and kits need such a
  // target.
  const bool other = held.id != 0 && held.id != dragged.id;
  switch (kind) {
    case INV_DRAG_PAGE:
      return held.id == 0 ? INV_DROP_PLACE : INV_DROP_REFUSED;
    case INV_DRAG_ITEM: {
      // The fallback answer differs: a slot that shows an equipped bag answers INV_DROP_NONE
      // instead of a refusal.
      uint32_t effect = slot.showsEquippedBag ? INV_DROP_NONE : INV_DROP_REFUSED;
      // Equipping is tested before placing, so a fitting slot answers INV_DROP_EQUIP even where
      // the item could also be placed.
      if (InvSlotEquipFits(slot, dragged))
        return INV_DROP_EQUIP;
      // A slot with INV_SLOT_NO_EQUIPPED refuses a worn item only while it is occupied, as that
      // would be a swap. The same item may go to the slot when it is empty.
      if ((slot.flags & INV_SLOT_ITEMS) && dragged.id != held.id &&
          !(held.id != 0 && (slot.flags & INV_SLOT_NO_EQUIPPED) && dragged.equipped)) {
        effect = INV_DROP_PLACE;
        if (hovered)
          *hovered = dragged.id;
        if (slot.showsEquipPack && !dragged.equippable)
          effect = INV_DROP_REFUSED;
      }
      return effect;
    }
    case INV_DRAG_BAG: {
      uint32_t effect = slot.showsEquippedBag ? INV_DROP_NONE : INV_DROP_REFUSED;
      // Empty and filled bags are allowed by separate flags. A slot with only INV_SLOT_EMPTY_BAGS
      // refuses a bag as soon as it holds one item.
      if (dragged.id != held.id && (((slot.flags & INV_SLOT_EMPTY_BAGS) && dragged.bagCount == 0) ||
                                    ((slot.flags & INV_SLOT_FULL_BAGS) && dragged.bagCount != 0))) {
        effect = INV_DROP_PLACE;
        if (slot.showsEquipPack && !dragged.equippable)
          effect = INV_DROP_REFUSED;
      }
      return effect;
    }
    case INV_DRAG_UPGRADE:
      // An upgrade with flag 0x4000000 needs a target with flag 0x8000000. Other upgrades only
      // have to fit.
      if (other && dragged.componentFits &&
          (!(dragged.flags & 0x4000000) || (held.flags & 0x8000000)))
        return INV_DROP_UPGRADE;
      return INV_DROP_REFUSED;
    case INV_DRAG_DYE:
      if (held.id != 0 && !(held.flags & 0x200) && held.type != kTypeDye && held.ownedByPlayer)
        return INV_DROP_DYE;
      return INV_DROP_REFUSED;
    case INV_DRAG_TOOL:
      return other ? INV_DROP_TOOL : INV_DROP_REFUSED;
    case INV_DRAG_SALVAGE: {
      if (!other || (held.flags & 0x10000000) || held.componentKind != kNoComponent)
        return INV_DROP_REFUSED;
      const uint32_t t = held.type;
      if (t == 3 || t == 9 || t == 18 || t == 29 || t == 31)
        return INV_DROP_REFUSED;
      // The same three conditions as InvSalvageMaterials, which decides whether the window offers
      // the materials. Keep them alike.
      const bool materials = held.formula != kNoFormula && dragged.toolKind != 6 && !(held.flags & 0x1100);
      // With no materials to gain, the item must have one of the bits 16, 20 or 26 (0x4110000) and
      // must lack 0x800000, or there is nothing to salvage.
      if (!materials && (!(held.flags & 0x4110000) || (held.flags & 0x800000)))
        return INV_DROP_REFUSED;
      // A kit of kind 3 goes straight to salvage. For kind 2 and an item with a formula, flags of
      // 0 also salvage at once, while flags of 0x10000 lead to the choice.
      if (dragged.toolKind != 3 && (!materials || (held.flags & (0x4110000 | 0x420000))))
        return INV_DROP_SALVAGE_CHOICE;
      return INV_DROP_SALVAGE;
    }
    default:
      return INV_DROP_REFUSED;
  }
}

// The lowest of the three bits wins: flags with both bit 16 and bit 20 set give 0. 3 means none of
// them is set.
uint32_t InvUpgradeKind(uint32_t flags) {
  if (flags & (1u << 16))
    return 0;
  if (flags & (1u << 20))
    return 1;
  if (flags & (1u << 26))
    return 2;
  return 3;
}

// Without bit 16 or 20 the kind does not matter and the default sound plays. With both set, bit 16
// decides: kind 2 gives 144763, and 144764 with bit 20 alone.
uint32_t InvUpgradeSound(uint32_t kind, uint32_t flags) {
  const bool b16 = (flags & (1u << 16)) != 0, b20 = (flags & (1u << 20)) != 0;
  if (!b16 && !b20)
    return 144762;
  switch (kind) {
    case 2:
      return b16 ? 144763 : 144764;
    case 5:
      return b16 ? 144765 : 144766;
    case 15:
      return b16 ? 144767 : 144768;
    case 27:
    case 32:
      return b16 ? 144771 : 144772;
    case 35:
    case 36:
      return 144770;
    case 26:
      return b16 ? 144769 : 144770;
    default:
      return 144762;
  }
}

// Returns false with a cleared cursor for kinds that have none of their own. The second field is
// true where the drop would not be taken.
bool InvDragFeedback(uint32_t kind, uint32_t effect, InvDragCursor* c) {
  *c = {};
  switch (kind) {
    case INV_DRAG_ITEM:
    case INV_DRAG_BAG:
      *c = effect ? InvDragCursor{9075, false, false} : InvDragCursor{8957, true, false};
      return true;
    case INV_DRAG_UPGRADE:
    case INV_DRAG_DYE:
    case INV_DRAG_TOOL:
    case INV_DRAG_TYPE21:
      *c = {9085, effect == 0, true};
      return true;
    case INV_DRAG_SALVAGE:
      // Salvage tells its effects apart where the other kinds only test for 0: a choice has its
      // own image, and all but none, choice and plain salvage set the second field.
      if (effect == INV_DROP_SALVAGE_CHOICE)
        *c = {265534, false, false};
      else if (effect == INV_DROP_NONE || effect == INV_DROP_SALVAGE)
        *c = {111825, false, false};
      else
        *c = {111825, true, false};
      return true;
    default:
      return false;
  }
}

// Items with flag 0x1000000 are settled entirely inside the first block. Such an item of type 3
// gives Nothing and never reaches the equip tests below.
InvUseAction InvUseActionOf(const InvItemFacts& item, bool dyeIdentity) {
  InvUseAction a{};
  a.use = InvUse::Nothing;
  if (item.flags & 0x1000000) {
    switch (item.type) {
      case kTypeComponent:
        return {InvUse::Drag, INV_DRAG_UPGRADE, 111825, 4, false, 0};
      case kTypeDye:
        // A dye without an identity sets the fifth field, unlike the other drags.
        return {InvUse::Drag, INV_DRAG_DYE, 9079, 68, !dyeIdentity, 91633};
      case 21:
        return {InvUse::Drag, INV_DRAG_TYPE21, 9079, 4, false, 0};
      case kTypeTool:
        switch (item.toolKind) {
          case kTools:
            LogMsg(2, "Inventory: item %u is a tool of no tool kind, not used", item.id);
            return a;
          case 1:
            return {InvUse::Drag, INV_DRAG_TOOL, 152353, 4, false, 91621};
          // Kinds 2, 3 and 6 are the kits and start a salvage drag, kind 7 is used at once, and a
          // kind not listed is dragged as a tool.
          case 2:
          case 3:
          case 6:
            return {InvUse::Drag, INV_DRAG_SALVAGE, 0, 0, false, 91621};
          case 7:
            return {InvUse::UseItem, 0, 0, 0, false, 0};
          default:
            return {InvUse::Drag, INV_DRAG_TOOL, 111825, 4, false, 91621};
        }
      default:
        if (Usable(item.type))
          return {InvUse::UseItem, 0, 0, 0, false, 0};
        return a;
    }
  }
  // Equippable is tested first, so a bag that is also marked equippable is equipped as an item.
  if (item.equippable)
    a.use = InvUse::Equip;
  else if (item.type == kTypeBag)
    a.use = InvUse::EquipBag;
  return a;
}

// Whole columns that fit the width, from 5 to 1000: a width of 7.5 pitches gives 7. The negated
// comparison also sends a NaN width to 5.
uint32_t InvBagColumns(bool widthDriven, float width) {
  if (!widthDriven || !(width > 0))
    return 5;
  const float n = width / INV_PITCH_X;
  // Clamped before the cast, because converting a float too large for the integer type is
  // undefined.
  if (n >= 1000.0f)
    return 1000;
  return std::max<uint32_t>(5, static_cast<uint32_t>(n));
}

// In continuous mode a bag begins in the row where the previous ones ended, and rows counts only
// the rows it adds. With 5 columns, 7 positions before and 10 of its own, it starts at column 2,
// puts 3 cells in the shared row and needs 2 rows for the other 7.
InvBagLayout InvBagMeasure(uint32_t positions, uint32_t columns, bool continuous, uint32_t before) {
  InvBagLayout l{};
  // Zero columns would divide by zero below and in InvBagCellPos.
  l.columns = columns ? columns : 5;
  l.firstColumn = continuous ? before % l.columns : 0;
  uint32_t left = positions;
  if (l.firstColumn != 0)
    left = positions > l.columns - l.firstColumn ? positions - (l.columns - l.firstColumn) : 0;
  l.rows = (left + l.columns - 1) / l.columns;
  l.width = static_cast<float>(l.columns) * INV_PITCH_X + 6;
  // A bag that adds no row has height 1, which InvAggregateArrange treats as nothing to stack when
  // it collapses.
  l.height = l.rows ? static_cast<float>(l.rows) * INV_PITCH_Y + (continuous ? 0 : 6) : 1;
  return l;
}

// Needs a layout from InvBagMeasure. Cells in a shared row lie one pitch above the bag's own top:
// with 5 columns and firstColumn 2, index 0 is at column 2 and y of minus one pitch, and index 3
// is at column 0 and y 0.
void InvBagCellPos(const InvBagLayout& l, bool continuous, uint32_t index, float* x, float* y) {
  const float    top = !continuous ? 4 : (l.firstColumn == 0 ? 2 : 0);
  const uint32_t k = l.firstColumn + index;
  *x = 4 + static_cast<float>(k % l.columns) * INV_PITCH_X;
  *y = top + static_cast<float>(k / l.columns) * INV_PITCH_Y - (l.firstColumn ? INV_PITCH_Y : 0);
}

// Fixed at four columns: index 5 is in column 1 of row 1.
void InvAuxCellPos(uint32_t index, float* x, float* y) {
  *x = 4 + static_cast<float>(index % 4) * INV_PITCH_X;
  *y = 4 + static_cast<float>(index / 4) * INV_PITCH_Y;
}

// Writes each frame's top and returns the total height. Heights 10, 1, 20 give tops 0, 10, 10 and
// total 30 when collapsing, else tops 0, 14, 19 and total 39. tops may be null when only the total
// is wanted.
float InvAggregateArrange(const float* heights, uint32_t count, bool collapse, float* tops) {
  float y = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (tops)
      tops[i] = y;
    if (collapse) {
      // The margin over 1 keeps a float that is almost 1 from counting as a real height.
      if (heights[i] > 1.0001f)
        y += heights[i];
    } else {
      y += heights[i] + 4;
    }
  }
  // The loop adds a gap of 4 after every frame, so the one after the last is taken back.
  if (!collapse && count)
    y -= 4;
  return std::max(y, 0.0f);
}

// Three cells to a row, 70 wide and 20 high: cell 7 is in column 1 of row 2, at x 74 and y 44.
void InvMaterialCellPos(uint32_t cell, float* x, float* y) {
  *x = 4 + static_cast<float>(cell % 3) * 70;
  *y = 4 + static_cast<float>(cell / 3) * 20;
}

float InvMaterialPaneHeight(uint32_t rows) { return static_cast<float>(rows) * 20 + 4; }

// Rows up to the highest cell in use, with gaps counted: cells 0 and 7 need 7 / 3 + 1 = 3 rows.
// The value INV_ELEMENTS marks an element that is not shown and is skipped.
uint32_t InvMaterialRows(const uint32_t* cells, uint32_t count) {
  uint32_t rows = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (cells[i] < INV_ELEMENTS)
      rows = std::max(rows, cells[i] / 3 + 1);
  return rows;
}

// Highlighting wins over the quantity, and an element with none in store is grey. InvMaterialLook
// makes the same three-way choice, so change both together.
uint32_t InvMaterialColor(bool highlighted, uint32_t quantity) {
  return highlighted ? 0xFFFFFFFF : quantity ? 0xFFFFEAB8 : 0xFFA0A0A0;
}

uint32_t InvMaterialLook(bool highlighted, uint32_t quantity) { return highlighted ? 2 : quantity ? 0 : 1; }

// Gives each element its cell and returns how many are shown. Two elements that both ask for cell
// 4 leave it to the lower index, and the other is logged and hidden.
uint32_t InvMaterialCells(const uint32_t* rowFlags, const uint32_t* rowCells, uint32_t* cells) {
  uint32_t count = 0;
  bool     taken[INV_ELEMENTS] = {};
  for (uint32_t e = 0; e < INV_ELEMENTS; ++e) {
    // Hidden until proven otherwise, so every early continue leaves the mark InvMaterialRows
    // skips.
    cells[e] = INV_ELEMENTS;
    const uint32_t n = rowCells[e];
    // The range test must come before n indexes taken.
    if ((rowFlags[e] & 0xFF & 0x2) || n >= INV_ELEMENTS)
      continue;
    if (taken[n]) {
      LogMsg(2, "Material storage: element %u at cell %u of another element, not shown", e, n);
      continue;
    }
    taken[n] = true;
    cells[e] = n;
    ++count;
  }
  return count;
}

// The preference stores the bag slot plus one: 1 opens bag 0. Both 0 and 22 mean that none was
// open, and anything else beyond the basic bags is logged and opens none.
uint32_t InvPrefOpenBag(uint32_t pref) {
  if (pref == 0 || pref == 22)
    return INV_BAG_NONE;
  if (pref > INV_BASIC_BAGS) {
    LogMsg(2, "Inventory: the last open bag %u is not a basic bag, none opens", pref - 1);
    return INV_BAG_NONE;
  }
  return pref - 1;
}

bool InvBagOpenable(uint32_t bagSlot) {
  if (bagSlot < INV_BASIC_BAGS)
    return true;
  LogMsg(2, "Inventory: bag slot %u cannot open in the inventory window", bagSlot);
  return false;
}

InvBagDrop InvBagButtonDrop(bool isBag, uint32_t ownBagSlot, uint32_t count, uint32_t equipSlot, bool buttonHasBag) {
  if (isBag) {
    // A worn bag moves to the button, except when it is empty and the button already has a bag:
    // then it goes inside that bag.
    if (ownBagSlot != INV_BAG_NONE)
      return (count != 0 || !buttonHasBag) ? InvBagDrop::MoveBag : InvBagDrop::BagIntoBag;
    // A bag that is not worn must be empty to go any further.
    if (count != 0) {
      LogMsg(2, "Inventory: an unequipped bag holding %u items dropped on a bag button, refused", count);
      return InvBagDrop::Refused;
    }
    // An empty, unworn bag fills a free button, or else is stored like an ordinary item.
    if (!buttonHasBag)
      return InvBagDrop::EquipBag;
    return InvBagDrop::Move;
  }
  if (equipSlot != INV_EQUIP_SLOTS)
    return InvBagDrop::Unequip;
  return InvBagDrop::Move;
}

// Items are always accepted here. A bag must be empty and must not be the backpack.
uint32_t InvTrashQuery(uint32_t kind, uint32_t bagCount, uint32_t ownBagSlot) {
  if (kind == INV_DRAG_ITEM)
    return INV_DROP_DESTROY;
  if (kind == INV_DRAG_BAG && bagCount == 0 && ownBagSlot != INV_BAG_BACKPACK)
    return INV_DROP_DESTROY;
  return INV_DROP_REFUSED;
}

bool InvAskQuantity(bool shift, uint32_t quantity) { return shift && quantity >= 2; }

// Slots 0 and 1 get the tip flag and are never locked, not even for a hero, because the two cases
// share one else chain.
uint32_t InvEquipSlotFlags(uint32_t slot, bool hasItem, bool active, bool hero) {
  uint32_t f = 0;
  if (hasItem && !active)
    f |= INV_SLOT_DIMMED;
  if (slot <= 1)
    f |= INV_SLOT_TIP_BESIDE;
  else if (hero)
    f |= INV_SLOT_LOCKED;
  return f;
}

uint32_t InvEquipSlotKind(uint32_t slot, bool hasItem) {
  if (hasItem)
    return INV_BG_OCCUPIED;
  // A slot past the table gives no background instead of a read beyond its end.
  return slot < INV_EQUIP_SLOTS ? INV_EQUIP_EMPTY_KIND[slot] : INV_BG_NONE;
}

namespace {
struct VisEntry {
  uint32_t state, value;
};
// One row per toggle and one pair per menu entry: the state id and the two-bit value stored for
// it. Each row uses 0 to 3 once, so any stored field maps back to one state.
constexpr VisEntry kVis[INV_VIS_TOGGLES][INV_VIS_STATES] = {
    {{0, 3}, {2, 1}, {5, 2}, {6, 0}},
    {{0, 3}, {2, 1}, {4, 2}, {3, 0}},
    {{1, 3}, {2, 1}, {4, 2}, {3, 0}},
    {{1, 3}, {2, 1}, {4, 2}, {3, 0}},
};
// Indexed by the state id, not by the menu entry.
constexpr uint32_t kStateText[7] = {812, 89054, 813, 816, 814, 815, 817};
constexpr uint32_t kLabelText[INV_VIS_TOGGLES] = {810, 811, 89052, 89053};
}  // namespace

// Each toggle owns two neighbouring bits: index 2 gives 0x30.
uint32_t InvVisMask(uint32_t index) { return index < INV_VIS_TOGGLES ? 0x3u << (2 * index) : 0; }
uint32_t InvVisState(uint32_t index, uint32_t e) {
  return index < INV_VIS_TOGGLES && e < INV_VIS_STATES ? kVis[index][e].state : INV_VIS_NONE;
}
uint32_t InvVisValue(uint32_t index, uint32_t e) {
  return index < INV_VIS_TOGGLES && e < INV_VIS_STATES ? kVis[index][e].value : 0;
}

uint32_t InvVisCurrent(uint32_t index, uint32_t flags) {
  if (index >= INV_VIS_TOGGLES)
    return INV_VIS_NONE;
  // For index 1 and flags 0x8 the field is 2, which the second row maps to state 4.
  const uint32_t field = (flags & InvVisMask(index)) >> (2 * index);
  for (const VisEntry& e : kVis[index])
    if (e.value == field)
      return e.state;
  return INV_VIS_NONE;
}

// Returns false and leaves value and mask alone when there is nothing to change: a bad index, the
// current state, or a state this toggle lacks. Index 1 and state 4 give value 2 << 2 = 8 with mask
// 0xC.
bool InvVisChoose(uint32_t index, uint32_t flags, uint32_t state, uint32_t* value, uint32_t* mask) {
  if (index >= INV_VIS_TOGGLES || state == InvVisCurrent(index, flags))
    return false;
  for (const VisEntry& e : kVis[index])
    if (e.state == state) {
      *value = e.value << (2 * index);
      *mask = InvVisMask(index);
      return true;
    }
  return false;
}

uint32_t InvVisStateText(uint32_t state) { return state < 7 ? kStateText[state] : 100298; }
uint32_t InvVisLabelText(uint32_t index) { return index < INV_VIS_TOGGLES ? kLabelText[index] : 100298; }

// Icons come in pairs, and several states share one: 3 and 6 both give 6 and 7. States 0 and 1,
// and any unknown state, use the first pair.
void InvVisIcons(uint32_t state, uint32_t* first, uint32_t* second) {
  uint32_t base = 0;
  if (state == 2)
    base = 2;
  else if (state == 4 || state == 5)
    base = 4;
  else if (state == 3 || state == 6)
    base = 6;
  *first = base;
  *second = base + 1;
}

namespace {
// Both tables are indexed by the result of InvAccountTabColumn, which stays within 0 to 14.
constexpr uint32_t kTabTip[15] = {47760, 47761, 47762, 47763, 87534,  87535,  87536, 87537,
                                  87538, 100282, 100283, 100284, 100285, 100279, 18435};
constexpr uint32_t kTabIcon[15] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 16, 17};
}  // namespace

uint32_t InvStorageUsable(uint32_t chapterMask, uint32_t feature100, bool extraTab) {
  // Bit 0 is masked out and counted as the fixed 1, so a mask of 0x7 gives 1 + 2 = 3. The cap is
  // 4, and with 9 features and the extra tab the sum is at most 14.
  const uint32_t chapters = std::min<uint32_t>(1 + std::popcount(chapterMask & ~1u), 4);
  return chapters + std::min<uint32_t>(feature100, 9) + (extraTab ? 1 : 0);
}

uint32_t InvStoragePanes(uint32_t serverCount) {
  if (serverCount > INV_STORAGE_PANES) {
    LogMsg(2, "Inventory: the account has %u storage panes, %u shown", serverCount, INV_STORAGE_PANES);
    return INV_STORAGE_PANES;
  }
  return serverCount;
}

// The extra tab is the last usable pane but has a fixed column, 13, so the panes after it move
// back by one. With 5 usable panes, pane 3 keeps 3, pane 4 gives 13 and pane 5 gives 4.
uint32_t InvAccountTabColumn(uint32_t p, uint32_t usable, bool extraTab) {
  if (p >= 14)
    return 14;
  if (!extraTab || usable == 0)
    return p;
  const uint32_t extra = usable - 1;
  if (p == extra)
    return 13;
  return p > extra ? p - 1 : p;
}

uint32_t InvAccountTabTip(uint32_t p, uint32_t usable, bool extraTab) {
  return kTabTip[InvAccountTabColumn(p, usable, extraTab)];
}
uint32_t InvAccountTabIcon(uint32_t p, uint32_t usable, bool extraTab) {
  return kTabIcon[InvAccountTabColumn(p, usable, extraTab)];
}
// Panes past the usable ones are faded, except where the icon is 17, the entry of column 14.
bool InvAccountTabFaded(uint32_t p, uint32_t usable, bool extraTab) {
  return p >= usable && InvAccountTabIcon(p, usable, extraTab) != 17;
}

// The test for a full store also keeps the unsigned subtraction from wrapping. With 5000 gold and
// 998000 stored, 2000 can still go in.
uint32_t InvMaxDeposit(uint32_t gold, uint32_t storage) {
  return storage >= kStorageMax ? 0 : std::min(gold, kStorageMax - storage);
}

uint32_t InvMaxWithdraw(uint32_t gold, uint32_t storage) {
  return gold >= kCarryMax ? 0 : std::min(storage, kCarryMax - gold);
}

// Too large an amount is logged and cut down, not refused. Depositing 3000 of 5000 gold into
// 998000 moves 2000, which leaves 3000 and 1000000. False means nothing moves and the outputs are
// not written.
bool InvGoldTransfer(bool deposit, uint32_t amount, uint32_t gold, uint32_t storage, uint32_t* newGold,
                     uint32_t* newStorage) {
  const uint32_t most = deposit ? InvMaxDeposit(gold, storage) : InvMaxWithdraw(gold, storage);
  if (amount > most)
    LogMsg(1, "Inventory: a transfer of %u gold is more than the %u the purses allow now", amount, most);
  const uint32_t c = std::min(amount, most);
  if (c == 0)
    return false;
  *newGold = deposit ? gold - c : gold + c;
  *newStorage = deposit ? storage + c : storage - c;
  return true;
}

// Starts at 50 and loses 3 for each point of the two tiers, down to 0 from a sum of 17 on. The
// cast drops the fraction, so a result just under a whole number comes out one lower.
uint32_t InvSalvagePercent(uint32_t toolKind, uint32_t tier45, uint32_t tier46) {
  if (toolKind == 6)
    return 0;
  const uint32_t sum = tier45 + tier46;
  const float    part = static_cast<float>(sum) * 0.03f;
  const double   pct = (0.5 - static_cast<double>(part)) * 100.0;
  if (!(pct > 0))
    return 0;
  return static_cast<uint32_t>(pct);
}

bool InvSalvageMaterials(uint32_t itemFlags, uint32_t formula, uint32_t toolKind) {
  return !(itemFlags & 0x1100) && formula != kNoFormula && toolKind != 6;
}

// A stack takes its own heading even when components are on offer.
uint32_t InvSalvageHeading(bool stack, bool anyComponent) { return stack ? 50580 : anyComponent ? 38527 : 51162; }
