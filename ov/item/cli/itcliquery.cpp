// The item client's queries: by item id, agent id or bag slot.
#include <cstring>

#include "base/rtl/err.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/item/cli/itcliint.h"

using namespace ItemClient;

namespace {

CItem* Ptr(uint32_t id) {
  CItem* item = ItemCliFind(id);
  ASSERTMSG(item, "ptr");
  return item;
}
CItem* PtrDetail(uint32_t id) {
  CItem* item = Ptr(id);
  ASSERTMSG(item->IsDetailHigh(), "ptr->IsDetailHigh()");
  return item;
}
ItemCliInventory* Own() {
  ItemCliInventory* inv = ItemCliContextGet()->own;
  ASSERTMSG(inv, "inventory");
  return inv;
}
ItemCliInventory* Of(uint32_t agent) {
  ItemCliInventory* inv = ItemCliFindInventory(agent);
  ASSERTMSG(inv, "inventory");
  return inv;
}

// The first modifier word with the identifier; false when none.
bool Modifier(const CItem* item, uint32_t id, uint32_t* word) {
  for (uint32_t k = 0; item->code && k + 1 < item->codeCount; ++k) {
    const uint32_t w = item->code[k];
    if (w < ITEM_CODE_TERMINATOR && (w >> 20 & 0x3FF) == id) {
      *word = w;
      return true;
    }
  }
  return false;
}
uint32_t Arg(const CItem* item, uint32_t id, uint32_t none) {
  uint32_t w;
  return Modifier(item, id, &w) ? w >> 8 & 0x3FF : none;
}
uint32_t Val(const CItem* item, uint32_t id, uint32_t none) {
  uint32_t w;
  return Modifier(item, id, &w) ? w & 0x3FFFF : none;
}

CBag* OwnBag(int32_t bagSlot) {
  ASSERTMSG(bagSlot >= 0, "bagSlot >= 0");
  ASSERTMSG(bagSlot < (int32_t)ITEM_BAG_SLOTS, "bagSlot < ITEM_BAG_SLOTS");
  return Own()->m_bag[bagSlot];
}

const wchar_t* AddLine(const wchar_t* text, const wchar_t* line) {
  return text ? TextConcatCoded(TextConcat(text, 2), line) : line;
}

// The customization and 0x40000000 lines of the descriptions.
const wchar_t* Additions(const CItem* item, uint32_t flags, const wchar_t* text) {
  if ((flags & 4) && item->customizedFor)
    text = AddLine(text, TextEncodeF(2503, TEXT_PARAM_STR1, item->customizedFor, 0));
  if ((flags & 0x10) && (item->data.flags & 0x40000000))
    text = AddLine(text, TextEncode(77462));
  return text;
}

const wchar_t* Compose(const CItem* item, uint32_t flags, uint32_t count, uint32_t value, const wchar_t** name,
                       const wchar_t** single) {
  return ItemNameCompose(item->codedName, count, item->data.type, value, flags, item->data.flags, item->data.value,
                         item->price, item->codeCount ? item->codeCount - 1 : 0, item->code, name, single);
}

}  // namespace

bool ItemCliValidate(uint32_t item) { return ItemCliFind(item) != nullptr; }
bool ItemCliIsDetailed(uint32_t item) {
  const CItem* p = ItemCliFind(item);
  return p && p->IsDetailHigh();
}
const ItemCliData* ItemCliGetData(uint32_t item) { return &Ptr(item)->data; }
uint32_t ItemCliHasInventory() { return ItemCliContextGet()->own ? 1 : 0; }
uint32_t ItemCliGetQuantity(uint32_t item) { return Ptr(item)->quantity; }
uint32_t ItemCliGetFormula(uint32_t item) { return Ptr(item)->formula; }
uint32_t ItemCliGetFormulaArg(uint32_t item) {
  const CItem* p = Ptr(item);
  return p->formula == ITEM_FORMULAS ? 0 : p->formulaArg;
}
// Known from the general info on: no details needed.
uint32_t ItemCliGetProfession(uint32_t item) { return Ptr(item)->profession; }
uint32_t ItemCliGetSlot(uint32_t item) { return Ptr(item)->slot; }
uint32_t ItemCliGetEquipSetMask(uint32_t item) { return Ptr(item)->equipSetMask; }
uint32_t ItemCliIsCustomized(uint32_t item) { return PtrDetail(item)->customizedFor ? 1 : 0; }
uint32_t ItemCliIsInInventory(uint32_t item) { return Ptr(item)->IsInInventory() ? 1 : 0; }
uint32_t ItemCliIsAssigned(uint32_t item) { return Ptr(item)->IsAssigned() ? 1 : 0; }
bool     ItemCliItemHasFlag4(uint32_t item) { return Ptr(item)->data.flags & 0x4; }

uint32_t ItemCliGetExtra(uint32_t item, uint32_t* out) {
  const CItem* p = ItemCliFind(item);
  const bool   ok = p && p->IsDetailHigh() && !(p->data.flags & 0x40);
  *out            = ok ? p->data.extra : 0;
  return ok ? 1 : 0;
}
uint32_t ItemCliGetExtraFlagged(uint32_t item, uint32_t* out) {
  const CItem* p = ItemCliFind(item);
  const bool   ok = p && p->IsDetailHigh() && (p->data.flags & 0x40);
  *out            = ok ? p->data.extra : 0;
  return ok ? 1 : 0;
}
bool ItemCliIsSellable(uint32_t item) {
  const CItem* p = Ptr(item);
  return !(p->quantity > 1 || p->customizedFor || (p->data.flags & 0x80));
}

uint32_t ItemCliGetComponentKind(uint32_t item) {
  const CItem* p = PtrDetail(item);
  return p->data.type == ITEM_TYPE_COMPONENT ? Arg(p, 603, ITEM_TYPES) : ITEM_TYPES;
}
uint32_t ItemCliGetDamageType(uint32_t item) { return Arg(PtrDetail(item), 587, CHAR_DAMAGE_TYPES); }
uint32_t ItemCliGetDyeColor(uint32_t item, uint32_t* out) {
  ASSERTMSG(out, "components");
  const CItem* p = PtrDetail(item);
  *out           = Val(p, 590, 0);
  return Val(p, 590, ITEM_COLORS);
}
uint32_t ItemCliGetElement(uint32_t item) { return Arg(PtrDetail(item), 592, ITEM_ELEMENTS); }
uint32_t ItemCliGetToolKind(uint32_t item) { return Arg(PtrDetail(item), 606, ITEM_TOOLS); }
uint32_t ItemCliGetBook(uint32_t item) { return Val(PtrDetail(item), 647, ITEM_BOOKS); }
uint32_t ItemCliGetBookValue(uint32_t item) { return Val(PtrDetail(item), 648, 0); }
uint32_t ItemCliGetModifier598(uint32_t item) { return Val(PtrDetail(item), 598, 0); }
uint32_t ItemCliGetModifier614(uint32_t item) { return Val(PtrDetail(item), 614, 0); }
uint32_t ItemCliGetPvpItemIndex(uint32_t item) {
  const CItem* p = PtrDetail(item);
  if (!(p->data.flags & ITEM_FLAG_PVP))
    return 0;
  uint32_t v = Val(p, 630, 0);
  if (v >= ITEM_PVP_ITEM_COUNT)
    v = 0;
  const ConstItemPvpItem* row = ConstItemPvpFindItem(v);
  return row && row->item ? v : 0;
}

uint32_t ItemCliGetTypeEquipSlot(uint32_t type) { return ItemTypeGet(type).equipSlot; }
uint32_t ItemCliGetEquipSlotMask(uint32_t item) {
  const uint32_t slot = ItemTypeGet(PtrDetail(item)->data.type).equipSlot;
  return slot >= ITEM_EQUIP_SLOTS ? 0 : 1u << slot;
}
bool ItemCliIsEquippable(uint32_t item) {
  const CItem* p = PtrDetail(item);
  if (!p->data.type || !ItemCliGetEquipSlotMask(item))
    return false;
  return !(p->bagParent && p->bagParent->bagSlot == ITEM_BAG_SLOT_AUX);
}
bool ItemCliCanApplyComponent(uint32_t baseItem, uint32_t componentItem) {
  const CItem* base = ItemCliFind(baseItem);
  ASSERTMSG(base, "baseItem");
  ASSERTMSG(base->IsDetailHigh(), "baseItem->IsDetailHigh()");
  const CItem* comp = ItemCliFind(componentItem);
  ASSERTMSG(comp, "componentItem");
  ASSERTMSG(comp->IsDetailHigh(), "componentItem->IsDetailHigh()");
  if (comp->data.type != ITEM_TYPE_COMPONENT)
    return false;
  if (comp->profession != ITEM_PROFESSION_ANY && comp->profession != base->profession)
    return false;
  if (!ItemComponentFlagsFit(base->data.type, base->data.flags, comp->data.flags))
    return false;
  for (uint32_t k = 0; k + 1 < comp->codeCount; ++k) {
    const uint32_t w = comp->code[k];
    if (w < ITEM_CODE_TERMINATOR && (w >> 20 & 0x3FF) == 603 &&
        ItemComponentFits(base->data.type, base->data.flags, comp->data.flags, w >> 8 & 0x3FF))
      return true;
  }
  return false;
}

uint32_t ItemCliGetItemBagSlot(uint32_t item) {
  const CItem* p = Ptr(item);
  return p->bagParent ? p->bagParent->bagSlot : ITEM_BAG_SLOTS;
}
// An unknown item is worn nowhere (character creation asks with the ids of
// its messages as they come).
uint32_t ItemCliGetEquippedSlot(uint32_t item) {
  const CItem* p = ItemCliFind(item);
  if (!p)
    return ITEM_EQUIP_SLOTS;
  return p->bagParent && p->bagParent->bagType == BAG_TYPE_EQUIP ? (uint32_t)p->slot : (uint32_t)ITEM_EQUIP_SLOTS;
}
uint32_t ItemCliGetOwnerAgent(uint32_t item) {
  const CItem* p = ItemCliFind(item);
  if (!p)
    return 0;
  if (p->bagParent && p->bagParent->inventory)
    return p->bagParent->inventory->agentId;
  if (p->bag && p->bag->inventory)
    return p->bag->inventory->agentId;
  return 0;
}
void ItemCliGetOwnedBagInfo(uint32_t item, uint32_t* outBagSlot, uint32_t* outCount) {
  const CItem* p = Ptr(item);
  *outBagSlot    = ITEM_BAG_SLOTS;
  *outCount      = 0;
  if (p->data.type == ITEM_TYPE_BAG && p->bag) {
    *outBagSlot = p->bag->bagSlot;
    *outCount   = p->bag->itemCount;
  }
}
uint32_t ItemCliGetEquippedItem(uint32_t agent, uint32_t slot, uint32_t* outVisible) {
  if (outVisible)
    *outVisible = 0;
  ASSERTMSG(slot < ITEM_EQUIP_SLOTS, "slot < ITEM_EQUIP_SLOTS");
  const ItemCliInventory* inv  = Of(agent);
  const CItem*            item = inv->m_bagEquip ? inv->m_bagEquip->GetItem(slot) : nullptr;
  if (!item)
    return 0;
  if (outVisible)
    *outVisible = ItemCliHandVisible(inv, slot, item);
  return item->id;
}
bool ItemCliIsBasicBagSlot(uint32_t bagSlot) { return bagSlot <= ITEM_BAG_SLOT_BASIC_LAST; }

uint32_t ItemCliGetInventoryAgent() {
  const ItemCliInventory* inv = ItemCliContextGet()->own;
  return inv ? inv->agentId : 0;
}
uint32_t ItemCliGetGold() { return Own()->gold; }
uint32_t ItemCliGetStorageGold() { return Own()->storageGold; }
uint32_t ItemCliGetStorageBagCount() { return Own()->storageBagCount; }
uint32_t ItemCliGetActiveEquipSet() { return Own()->activeSet; }
uint32_t ItemCliGetEquipSetItems(uint32_t set, uint32_t out[2]) {
  ASSERTMSG(set < ITEM_PLAYER_EQUIP_SETS, "set < ITEM_PLAYER_EQUIP_SETS");
  const ItemCliInventory* inv = Own();
  const CItem*            a   = inv->equipSets[set][0];
  const CItem*            b   = inv->equipSets[set][1];
  out[0]                      = a ? a->id : 0;
  out[1]                      = a && b && !(a->data.flags & ITEM_FLAG_TWO_HANDED) ? b->id : 0;
  return out[0];
}
uint32_t ItemCliGetBagIdOfSlot(int32_t bagSlot) {
  if (bagSlot == -1)
    return 0;
  const CBag* bag = OwnBag(bagSlot);
  return bag ? bag->bagId : 0;
}
uint32_t ItemCliGetBagItemCount(int32_t bagSlot) {
  const CBag* bag = OwnBag(bagSlot);
  return bag ? bag->itemCount : 0;
}
uint32_t ItemCliGetBagId(int32_t bagSlot) {
  const CBag* bag = OwnBag(bagSlot);
  return bag && bag->item ? bag->item->id : 0;
}
uint32_t ItemCliGetBagSize(int32_t bagSlot) {
  const CBag* bag = OwnBag(bagSlot);
  return bag ? bag->Size() : 0;
}
void ItemCliGetBagItems(int32_t bagSlot, CArray<uint32_t>* out) {
  const CBag* bag = OwnBag(bagSlot);
  if (!bag)
    return;
  out->SetCount(bag->Size());
  for (uint32_t s = 0; s < bag->Size(); ++s)
    (*out)[s] = bag->items[s] ? bag->items[s]->id : 0;
}
uint32_t ItemCliFindNextByExtra(uint32_t key, uint32_t prevItem) {
  const ItemCliInventory* inv  = Own();
  uint32_t                slot = 0, start = 0;
  if (prevItem) {
    const CItem* prev = ItemCliFind(prevItem);
    ASSERTMSG(prev, "prevItem");
    ASSERTMSG(prev->bagParent && prev->bagParent->inventory == inv, "prevItem->GetInventory() == this");
    if (prev->bagParent->bagType != BAG_TYPE_BASIC)
      return 0;
    slot  = prev->bagParent->bagSlot;
    start = prev->slot + 1u;
  }
  for (; slot < ITEM_BAG_SLOTS; ++slot, start = 0) {
    const CBag* bag = inv->m_bag[slot];
    if (!bag || bag->bagType != BAG_TYPE_BASIC)
      continue;
    for (uint32_t s = start; s < bag->Size(); ++s)
      if (bag->items[s] && bag->items[s]->data.extra == key)
        return bag->items[s]->id;
  }
  return 0;
}
void ItemCliGetAllItems(uint32_t agent, uint32_t max, uint32_t* outIds, uint32_t* outCount) {
  const ItemCliInventory* inv = Of(agent);
  *outCount                   = 0;
  auto collect                = [&](const CBag* bag) {
    for (uint32_t s = 0; bag && s < bag->Size() && *outCount < max; ++s)
      if (bag->items[s])
        outIds[(*outCount)++] = bag->items[s]->id;
  };
  for (uint32_t slot = ITEM_BAG_SLOT_BASIC_FIRST; slot <= ITEM_BAG_SLOT_BASIC_LAST; ++slot)
    collect(inv->m_bag[slot]);
  collect(inv->m_bagEquip);
}

// ---- names and texts

const wchar_t* ItemCliGetName(uint32_t item, uint32_t flags, uint32_t count) {
  const CItem*   p = PtrDetail(item);
  const wchar_t* text;
  if (!count && (flags & 0xE5) == 0xE5)
    text = p->description;
  else
    text = Compose(p, flags, count ? count : p->quantity, 0, nullptr, nullptr);
  return Additions(p, flags, text);
}

const wchar_t* ItemCliComposeName(uint32_t item, uint32_t flags, uint32_t quantity) {
  const CItem* p = PtrDetail(item);
  if ((flags & 3) == 3 && !quantity)
    return p->name;
  const wchar_t* name   = nullptr;
  const wchar_t* single = nullptr;
  Compose(p, flags, quantity ? quantity : p->quantity, 0, &name, &single);
  return flags & 2 ? name : single;
}

void ItemCliGetNameEx(uint32_t item, uint32_t flags, uint32_t count, uint32_t value, const wchar_t** outName,
                      const wchar_t** outDescription) {
  const CItem*   p = PtrDetail(item);
  const wchar_t* name;
  const wchar_t* description;
  if (!count && (flags & 0xFD) == 0xFD) {
    name        = flags & 2 ? p->name : p->singleName;
    description = p->description;
  } else {
    const wchar_t* full   = nullptr;
    const wchar_t* single = nullptr;
    description           = Compose(p, flags, count ? count : p->quantity, value, &full, &single);
    name                  = flags & 2 ? full : single;
  }
  if (outName)
    *outName = name;
  if (outDescription)
    *outDescription = Additions(p, flags, description);
}

void ItemCliGetNameText(uint32_t item, uint32_t flags, uint32_t value, const wchar_t** outName,
                        const wchar_t** outDescription) {
  ItemCliGetNameEx(item, flags, value, 0, outName, outDescription);
}

const wchar_t* ItemCliGetGoldText(uint32_t amount, uint32_t longForm) { return ItemNameGoldText(amount, longForm); }

const wchar_t* ItemCliGetElementName(uint32_t element) { return TextEncode(ConstItemGetElement(element)->name); }

void ItemCliGetPvpItemName(uint32_t pvpItem, uint32_t flags, const wchar_t** outName, const wchar_t** outDescription) {
  ASSERTMSG(pvpItem < ITEM_PVP_ITEM_COUNT, "pvpItemIndex < ITEM_PVP_ITEM_COUNT");
  const ConstItemPvpItem* row = ConstItemPvpGetItem(pvpItem);
  const wchar_t*          name = nullptr;
  const wchar_t* description = ItemNameCompose(TextEncode(row->name), 1, row->itemType, 0, flags, row->packed & ~1u, 0,
                                               0, row->requirementCount, row->requirements, &name, nullptr);
  if (outName)
    *outName = name;
  if (outDescription)
    *outDescription = description;
}

uint32_t ItemCliGetPvpItemAttribute(uint32_t pvpItem, uint32_t* outAttribute, uint32_t* outValue) {
  ASSERTMSG(pvpItem < ITEM_PVP_ITEM_COUNT, "pvpItemIndex < ITEM_PVP_ITEM_COUNT");
  const ConstItemPvpItem* row = ConstItemPvpGetItem(pvpItem);
  *outAttribute               = CHAR_ATTRIBS;
  *outValue                   = 0;
  for (uint32_t k = 0; k < row->requirementCount; ++k) {
    const uint32_t w  = row->requirements[k];
    const uint32_t id = w >> 20 & 0x3FF;
    if (id == 633) {
      *outAttribute = w >> 8 & 0x3FF;
      *outValue     = w & 0xFF;
      return 1;
    }
    if (id == 1) {
      *outAttribute = w >> 8 & 0x3FF;
      *outValue     = w & 0xFF;
    }
  }
  return 0;
}

void ItemCliGetPvpUnlockName(uint32_t unlock, uint32_t flags, uint32_t count, const uint32_t* code,
                             const wchar_t** outName, const wchar_t** outDescription) {
  ASSERTMSG(unlock < ITEM_PVP_UNLOCK_COUNT, "unlockIndex < ITEM_PVP_UNLOCK_COUNT");
  const ConstItemPvpUnlock* row  = ConstItemPvpGetUnlock(unlock);
  const wchar_t*            name = nullptr;
  const wchar_t* description =
      ItemNameCompose(TextEncode(row->name), 1, ITEM_TYPE_COMPONENT, 0, flags, 0, 0, 0, count, code, &name, nullptr);
  if (outName)
    *outName = name;
  if (outDescription)
    *outDescription = description;
}

uint32_t ItemCliGetBookPage(uint32_t item, uint32_t page, const wchar_t* out[4]) {
  const CItem* p = ItemCliFind(item);
  ASSERTMSG(p, "item");
  ASSERTMSG(p->IsDetailHigh(), "item->IsDetailHigh()");
  const uint32_t  book = ItemCliGetBook(item);
  ItemCliContext* c    = ItemCliContextGet();
  for (uint32_t t = 0; t < 4; ++t)
    out[t] = nullptr;
  if (book >= c->books.size() || page >= c->books[book].size())
    return 0;
  for (uint32_t t = 0; t < 4; ++t)
    out[t] = c->books[book][page][t].c_str();
  return 1;
}

uint32_t ItemCliGetEquipSpec(uint32_t inventory, ItemCliEquipSpec* out) {
  const ItemCliInventory* inv = ItemCliFindInventory(inventory);
  if (inv && inv->m_equipSpec && inv->m_equipSpec->valid) {
    *out = inv->m_equipSpec->equip;
    return 1;
  }
  memset(out, 0, sizeof(*out));
  return 0;
}

bool ItemCliHasEquipSpec(uint32_t inventory) {
  const ItemCliInventory* inv = ItemCliFindInventory(inventory);
  return inv && inv->m_equipSpec && inv->m_equipSpec->valid == 1;
}
