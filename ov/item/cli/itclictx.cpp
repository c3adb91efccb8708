// The item client's context and records: items, bags, inventories, weapon
// sets, the file table and the item agents.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/item/cli/itcliint.h"

using ItemClient::CBag;
using ItemClient::CItem;
using namespace ItemClient;

namespace {

// Gives the caller an owned array, to be released with delete[]. Null and empty texts both become
// null, so a stored string is either null or has content. Exactly the units counted by
// TextCodedLength are copied; no terminator is added here.
wchar_t* CopyCoded(const wchar_t* coded) {
  if (!coded || !coded[0])
    return nullptr;
  const unsigned n = TextCodedLength(coded);
  wchar_t*       s = new wchar_t[n];
  memcpy(s, coded, n * sizeof(wchar_t));
  return s;
}

// The pointers are nulled after the delete, so a second call on the same item does no harm. It has
// to run before InitItem, whose memset would lose the arrays.
void FreeStrings(CItem* item) {
  delete[] item->code;
  delete[] item->customizedFor;
  delete[] item->description;
  delete[] item->codedName;
  delete[] item->name;
  delete[] item->singleName;
  item->code = nullptr;
  item->customizedFor = item->description = item->codedName = item->name = item->singleName = nullptr;
  item->codeCount = 0;
}

// The memset requires CItem to stay plain data, with no virtual methods or members that own
// memory. ITEM_FORMULAS stands for no formula, since 0 would be a valid index.
void InitItem(CItem* item, uint32_t id) {
  memset(item, 0, sizeof(*item));
  item->id         = id;
  item->formula    = ITEM_FORMULAS;
  item->profession = ITEM_PROFESSION_ANY;
}

// The item agents of definition 4: the class id is the item id.
void OnItemAgentNotify(const AgentNotification& n) {
  if (n.code != NOTIFY_DESTROY)
    return;
  // PropGet is used directly because ItemCliContextGet would create a new context for a
  // notification that comes after the old one is gone.
  ItemCliContext* c  = static_cast<ItemCliContext*>(PropGet(PROP_SLOT_ITEM));
  if (!c)
    return;
  auto it = c->agentItems.find(n.agent);
  if (it == c->agentItems.end())
    return;
  const uint32_t id = it->second;
  c->agentItems.erase(it);
  // The item may have been linked to a newer agent meanwhile; its link is cleared only if it still
  // names the agent being destroyed.
  if (CItem* item = ItemCliFind(id))
    if (item->agentId == n.agent)
      item->agentId = 0;
  AvItemRelease(n.agent);
}

// The agent is recorded even when its item is unknown, so that its destruction still finds an
// entry and releases the view. An item already assigned shows its state at once on the new agent.
AgentOwner OnItemAgentCreate(uint32_t agent, uint32_t itemId) {
  ItemCliContext* c = ItemCliContextGet();
  c->agentItems[agent] = itemId;
  AvCreateItemView(agent, itemId);
  if (CItem* item = ItemCliFind(itemId)) {
    item->agentId = agent;
    if (item->IsAssigned())
      AvSetItemState(agent, ItemCliAssignState(itemId));
  } else {
    LogMsg(2, "ItemCli: item agent %u for unknown item %u", agent, itemId);
  }
  return AgentOwner{c, OnItemAgentNotify};
}

void OnFilesLoaded() {
  ItemCliContext* c = static_cast<ItemCliContext*>(PropGet(PROP_SLOT_ITEM));
  if (!c)
    return;
  std::vector<uint32_t> waiting;
  // The list is taken over and the callback flag cleared before anything is told, so a receiver
  // that requests more files adds to a fresh list and registers the callback again, without
  // disturbing the loop below.
  waiting.swap(c->waiting);
  for (auto& f : c->files)
    f.second = true;
  c->callbackRegistered = false;
  for (uint32_t id : waiting)
    ItemCliBroadcast(UI_MSG_ITEM_FILES_LOADED, &id);
}

// At the context's destruction no window is left to tell.
void ResetContext(ItemCliContext* c, bool tell) {
  // ItemCliDestroyInventory erases its own map entry, so the loop takes the first one until none
  // is left. Inventories go before the remaining bags, and bags before items, so that no bag is
  // left pointing at a deleted item.
  while (!c->inventories.empty())
    ItemCliDestroyInventory(c->inventories.begin()->second);
  for (CBag* bag : c->bags)
    if (bag)
      ItemCliDestroyBag(bag);
  // The vectors are cleared only after the loops: destroying a bag or item nulls its entry without
  // resizing the vector, and destroying a bag also adds its index to freeBags.
  c->bags.clear();
  c->freeBags.clear();
  for (CItem* item : c->items)
    if (item)
      ItemCliDestroyItem(item, false);
  c->items.clear();
  c->files.clear();
  if (c->callbackRegistered)
    DownloadRemoveCallback(OnFilesLoaded);
  c->callbackRegistered = false;
  c->trackDownloads     = false;
  c->waiting.clear();
  c->agentItems.clear();
  c->word = 1;
  ItemCliMarketClear(tell);
}

// The initializer runs at static initialization and registers both hooks, so the property system
// can create and destroy the context by its slot.
const bool s_hooks = [] {
  PropRegisterCreateHook(PROP_SLOT_ITEM, ItemCliContextCreate);
  PropRegisterDestroyHook(PROP_SLOT_ITEM, ItemCliContextDestroy);
  return true;
}();

}  // namespace

void* ItemCliContextCreate() {
  (void)s_hooks;
  ItemCliContext* c = new ItemCliContext();
  AgentSetDefinition(OV_AGENTDEF_ITEM, OnItemAgentCreate);
  return c;
}

void ItemCliContextDestroy(void* context) {
  ItemCliContext* c = static_cast<ItemCliContext*>(context);
  if (!c)
    return;
  // The handlers below find the context through the slot.
  void* previous = PropGet(PROP_SLOT_ITEM);
  // Without this, ItemCliContextGet could find an empty slot during the teardown and create a
  // second context.
  PropSet(PROP_SLOT_ITEM, c);
  ResetContext(c, false);
  ItemCliAssignClear();
  // If the slot held this context it is emptied, so that no pointer to the deleted object remains;
  // another context found there is put back.
  PropSet(PROP_SLOT_ITEM, previous == c ? nullptr : previous);
  delete c;
}

// Creates the context on first use, so callers need no null check. Code that may run after
// destruction reads the slot with PropGet instead.
ItemCliContext* ItemCliContextGet() {
  ItemCliContext* c = static_cast<ItemCliContext*>(PropGet(PROP_SLOT_ITEM));
  if (!c) {
    c = static_cast<ItemCliContext*>(ItemCliContextCreate());
    PropSet(PROP_SLOT_ITEM, c);
  }
  return c;
}

// A context that doesn't exist is not created merely to be cleared.
void ItemCliReset() {
  ItemCliContext* c = static_cast<ItemCliContext*>(PropGet(PROP_SLOT_ITEM));
  if (c)
    ResetContext(c, true);
}

void ItemCliTrackDownloads() { ItemCliContextGet()->trackDownloads = true; }

// No word count is passed on, so the receiver must know each message's layout from its id. The
// callers pass local arrays, so the pointer is good only during the call.
void ItemCliBroadcast(uint32_t msg, const uint32_t* words) {
  FrameBroadcastMessage(msg, const_cast<uint32_t*>(words), nullptr);
}

// ---------------------------------------------------------------------------
// Items

CItem* ItemCliFind(uint32_t id) {
  ItemCliContext* c = ItemCliContextGet();
  // Ids index the vector directly; 0 means no item, and ids past the end are simply unknown.
  return id && id < c->items.size() ? c->items[id] : nullptr;
}

CItem* ItemCliCreateItem(uint32_t id) {
  // The limit bounds the table's growth, since the vector is resized to reach the id: item 5 in an
  // empty table makes 6 entries, the other five null.
  if (!id || id > ITEM_ID_MAX) {
    LogMsg(2, "ItemCli: item id %u refused", id);
    return nullptr;
  }
  ItemCliContext* c = ItemCliContextGet();
  if (c->items.size() <= id)
    c->items.resize(id + 1);
  ASSERT(!c->items[id]);
  CItem* item = new CItem;
  InitItem(item, id);
  c->items[id] = item;
  return item;
}

// Resets the record at the same address, so pointers held by bags, weapon sets and the hands item
// stay valid. Placement, agent, formed bag and set mask survive; price, quantity, names and other
// data start anew. The assignment must end first, while its flag and agent are still there.
void ItemCliRenewItem(CItem* item) {
  ItemCliUnassign(item);
  FreeStrings(item);
  const CItem keep = *item;
  InitItem(item, keep.id);
  item->agentId       = keep.agentId;
  item->bag           = keep.bag;
  item->bagParent     = keep.bagParent;
  item->slot          = keep.slot;
  item->equipSetMask  = keep.equipSetMask;
  // Only the inventory flag is carried over, because it belongs to the placement; the other
  // internal flags describe the old data.
  item->internalFlags = keep.internalFlags & ITEM_FLAG_INTERNAL_INVENTORY;
}

// Every reference to the item is undone before the delete: bag slot, formed bag, hands item,
// weapon sets, agent map and item table. With notify false the bag slot is emptied without removal
// messages.
void ItemCliDestroyItem(CItem* item, bool notify) {
  ItemCliContext* c = ItemCliContextGet();
  ItemCliUnassign(item);
  if (item->bagParent) {
    if (notify) {
      ItemCliRemove(item);
    } else {
      CBag* bag = item->bagParent;
      if (bag->GetItem(item->slot) == item) {
        bag->items[item->slot] = nullptr;
        --bag->itemCount;
      }
    }
  }
  // The bag this item forms is not destroyed; it stays in place without an item.
  if (item->bag)
    ItemCliUnlinkBagItem(item->bag);
  // All inventories are searched by pointer, because ItemCliTakeOutOfSets passes over items whose
  // type belongs to neither hand and would leave them in a set.
  for (auto& entry : c->inventories) {
    ItemCliInventory* inv = entry.second;
    if (inv->handsItem == item)
      inv->handsItem = nullptr;
    for (auto& set : inv->equipSets)
      for (CItem*& p : set)
        if (p == item)
          p = nullptr;
  }
  if (item->agentId)
    c->agentItems.erase(item->agentId);
  FreeStrings(item);
  ASSERTMSG(item->id < c->items.size() && c->items[item->id] == item, "m_itemArray[itemId] == item");
  c->items[item->id] = nullptr;
  delete item;
}

// Composes the texts again from the coded name, quantity, flags, price and code; items without
// full details are skipped. With singleToo false the stored single name is left as it was, which
// suits a change that can't affect it.
void ItemCliRebuildNames(CItem* item, bool singleToo) {
  if (!item->IsDetailHigh())
    return;
  const wchar_t* name   = nullptr;
  const wchar_t* single = nullptr;
  // The last code word is left out of the count, so 4 passes 3; an empty code passes 0 instead of
  // wrapping below it.
  const wchar_t* description =
      ItemNameCompose(item->codedName, item->quantity, item->data.type, 0, ITEM_NAME_FLAGS_ALL, item->data.flags,
                      item->data.value, item->price, item->codeCount ? item->codeCount - 1 : 0, item->code, &name,
                      singleToo ? &single : nullptr);
  delete[] item->name;
  item->name = CopyCoded(name);
  if (singleToo) {
    delete[] item->singleName;
    item->singleName = CopyCoded(single);
  }
  delete[] item->description;
  item->description = CopyCoded(description);
}

void ItemCliNotifyItemChanged(CItem* item) {
  if (item->agentId)
    AvItemRefresh(item->agentId);
  uint32_t id = item->id;
  ItemCliBroadcast(UI_MSG_ITEM_CHANGED, &id);
  CompositeItemChanged(id);
}

void ItemCliRequestFiles(uint32_t item, const uint32_t* files, uint32_t count, uint32_t flags) {
  ItemCliContext* c     = ItemCliContextGet();
  bool            fresh = false;
  // A file id is recorded once, and 0 is skipped. One new id is enough to request the whole list,
  // known ones included; if none is new, nothing is requested.
  for (uint32_t i = 0; i < count; ++i)
    if (files[i] && c->files.emplace(files[i], false).second)
      fresh = true;
  if (fresh)
    DownloadRequestFiles(count, files, flags);
  // The item waits even when its files were all known: with file 444 asked for by items 5 and 6,
  // one request goes out and both are told when it is done.
  if (c->trackDownloads) {
    if (!c->callbackRegistered) {
      c->callbackRegistered = true;
      DownloadAddCallback(OnFilesLoaded, true);
    }
    // Each item waits once, however many files it asked for.
    bool known = false;
    for (uint32_t w : c->waiting)
      known |= w == item;
    if (!known && c->waiting.size() < 4096)
      c->waiting.push_back(item);
  }
}

// ---------------------------------------------------------------------------
// Bags

CBag* ItemCliCreateBag() {
  ItemCliContext* c   = ItemCliContextGet();
  CBag*           bag = new CBag;
  // An index freed by a destroyed bag is used again before the vector grows. The index is the
  // bag's position in the vector and is separate from bagId.
  if (!c->freeBags.empty()) {
    bag->index = c->freeBags.back();
    c->freeBags.pop_back();
  } else {
    bag->index = (uint32_t)c->bags.size();
    c->bags.push_back(nullptr);
  }
  c->bags[bag->index] = bag;
  return bag;
}

// Keeps the link one to one: the bag's former item and the item's former bag are both released
// before the new pair is joined. A null item leaves the bag without one.
void ItemCliLinkBagItem(CBag* bag, CItem* item) {
  if (bag->item && bag->item != item)
    bag->item->bag = nullptr;
  if (item && item->bag && item->bag != bag)
    item->bag->item = nullptr;
  bag->item = item;
  if (item)
    item->bag = bag;
}

void ItemCliUnlinkBagItem(CBag* bag) {
  if (bag->item)
    bag->item->bag = nullptr;
  bag->item = nullptr;
}

// The bag's items outlive it and end up in no bag. ItemCliRemoveBag has to run first, because it
// reads the items still in their slots to report them.
void ItemCliDestroyBag(CBag* bag) {
  ItemCliContext* c = ItemCliContextGet();
  ASSERTMSG(bag->index < c->bags.size() && c->bags[bag->index] == bag, "slot != m_bagArray.Count()");
  // A bag replaced while in an inventory leaves it announced.
  if (bag->inventory)
    ItemCliRemoveBag(bag, true);
  for (CItem*& item : bag->items)
    if (item) {
      item->internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
      item->bagParent = nullptr;
      item->slot      = 0;
      item            = nullptr;
    }
  // Needed for a bag in no inventory, for which ItemCliRemoveBag was not called.
  ItemCliUnlinkBagItem(bag);
  c->bags[bag->index] = nullptr;
  c->freeBags.push_back(bag->index);
  delete bag;
}

CBag* ItemCliFindBag(uint32_t bagId) {
  // Entries of destroyed bags are null until their index is used again, so each one is checked.
  for (CBag* bag : ItemCliContextGet()->bags)
    if (bag && bag->bagId == bagId)
      return bag;
  return nullptr;
}

// On false the bag joins no inventory and still belongs to the caller. An equipment bag has its
// own field, and the others go by bagSlot; a taken place is not replaced.
bool ItemCliAddBag(ItemCliInventory* inv, CBag* bag) {
  if (bag->bagType == BAG_TYPE_EQUIP) {
    if (inv->m_bagEquip) {
      LogMsg(2, "ItemCli: inventory %u has an equipment bag already; bag %u left out", inv->agentId, bag->bagId);
      return false;
    }
    inv->m_bagEquip = bag;
  } else {
    if (bag->bagSlot >= ITEM_BAG_SLOTS)
      return false;
    if (inv->m_bag[bag->bagSlot]) {
      LogMsg(2, "ItemCli: bag slot %u of inventory %u is taken; bag %u left out", bag->bagSlot, inv->agentId,
             bag->bagId);
      return false;
    }
    inv->m_bag[bag->bagSlot] = bag;
    if (bag->bagType == BAG_TYPE_STORAGE)
      ++inv->storageBagCount;
  }
  // The bag may already hold items. Their flags and the bag's inventory are set before the
  // broadcasts, so a receiver that queries them sees the finished state.
  for (CItem* item : bag->items)
    if (item)
      item->internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
  bag->inventory = inv;
  if (bag->bagType == BAG_TYPE_BASIC) {
    // The bag is told before its items; the third word is 0 for a bag formed by no item.
    uint32_t m[3] = {inv->agentId, bag->bagSlot, bag->item ? bag->item->id : 0};
    ItemCliBroadcast(UI_MSG_ITEM_BAG_ADDED, m);
    for (uint32_t s = 0; s < bag->Size(); ++s)
      if (CItem* item = bag->items[s]) {
        uint32_t a[4] = {inv->agentId, item->id, bag->bagSlot, s};
        ItemCliBroadcast(UI_MSG_ITEM_ADDED, a);
      }
  }
  return true;
}

// Takes the bag out without destroying it: its items keep their slots and bagParent. The notify
// argument governs only the removal messages; leaving weapon sets is broadcast either way.
void ItemCliRemoveBag(CBag* bag, bool notify) {
  ItemCliInventory* inv = bag->inventory;
  if (!inv)
    return;
  ItemCliUnlinkBagItem(bag);
  for (CItem* item : bag->items)
    if (item) {
      item->internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
      ItemCliTakeOutOfSets(inv, item);
    }
  if (bag->bagType == BAG_TYPE_EQUIP) {
    if (inv->m_bagEquip == bag)
      inv->m_bagEquip = nullptr;
  } else if (bag->bagSlot < ITEM_BAG_SLOTS && inv->m_bag[bag->bagSlot] == bag) {
    inv->m_bag[bag->bagSlot] = nullptr;
    if (bag->bagType == BAG_TYPE_STORAGE && inv->storageBagCount)
      --inv->storageBagCount;
  }
  bag->inventory = nullptr;
  if (notify && bag->bagType == BAG_TYPE_BASIC) {
    // The items are reported before their bag, the reverse of the order in ItemCliAddBag.
    for (uint32_t s = 0; s < bag->Size(); ++s)
      if (CItem* item = bag->items[s]) {
        uint32_t a[4] = {inv->agentId, item->id, bag->bagSlot, s};
        ItemCliBroadcast(UI_MSG_ITEM_REMOVED, a);
      }
    uint32_t m[2] = {inv->agentId, bag->bagSlot};
    ItemCliBroadcast(UI_MSG_ITEM_BAG_REMOVED, m);
  }
}

// ---------------------------------------------------------------------------
// Placement, hands and weapon sets

uint32_t ItemCliHandVisible(const ItemCliInventory* inv, uint32_t slot, const CItem* item) {
  if (!item || !item->IsInInventory())
    return 0;
  // A hands item hides what is in both hands, here the main hand and below the off hand.
  if (slot == 0 && inv->handsItem)
    return 0;
  if (slot == 1) {
    if (inv->handsItem)
      return 0;
    // A two-handed weapon in slot 0 hides the off hand, though the off-hand item stays equipped.
    const CItem* main = inv->m_bagEquip ? inv->m_bagEquip->GetItem(0) : nullptr;
    if (main && (main->data.flags & ITEM_FLAG_TWO_HANDED))
      return 0;
  }
  return 1;
}

// Sends the hand's equipped message again with its visibility worked out anew; nothing moves.
// Callers use it when a change elsewhere may have hidden or uncovered this hand.
void ItemCliRefreshHand(ItemCliInventory* inv, uint32_t slot) {
  CBag* equip = inv->m_bagEquip;
  if (CItem* item = equip ? equip->GetItem(slot) : nullptr) {
    uint32_t m[4] = {inv->agentId, item->id, slot, ItemCliHandVisible(inv, slot, item)};
    ItemCliBroadcast(UI_MSG_ITEM_EQUIPPED, m);
  }
  // A hands item of type 6 is shown in the main hand's place. With sword 1 in slot 0 and hands
  // item 6 for agent 1, the messages are 1, 1, 0, 0 and then 1, 6, 0, 1.
  if (slot == 0 && inv->handsItem && inv->handsItem->data.type == 6) {
    uint32_t m[4] = {inv->agentId, inv->handsItem->id, 0, 1};
    ItemCliBroadcast(UI_MSG_ITEM_EQUIPPED, m);
  }
}

// Makes a and b the set's main-hand and off-hand items, null meaning empty. Places that already
// match are skipped, but the set-changed message is sent regardless. Other agents' inventories
// keep no weapon sets.
void ItemCliSetWeaponSet(ItemCliInventory* inv, uint32_t set, CItem* a, CItem* b) {
  if (inv->isOther)
    return;
  ASSERTMSG(set < ITEM_PLAYER_EQUIP_SETS, "set < ITEM_PLAYER_EQUIP_SETS");
  CItem* want[2] = {a, b};
  for (uint32_t p = 0; p < 2; ++p) {
    CItem* old = inv->equipSets[set][p];
    if (old == want[p])
      continue;
    inv->equipSets[set][p] = want[p];
    if (old) {
      // The mask has one bit per set: an item in sets 2 and 3 has 0xC, and leaving set 2 makes it
      // 8.
      old->equipSetMask = (uint8_t)(old->equipSetMask & ~(1u << set));
      uint32_t m[3]     = {inv->agentId, old->id, old->equipSetMask};
      ItemCliBroadcast(UI_MSG_ITEM_SET_MASK, m);
    }
    if (want[p]) {
      want[p]->equipSetMask = (uint8_t)(want[p]->equipSetMask | 1u << set);
      uint32_t m[3]         = {inv->agentId, want[p]->id, want[p]->equipSetMask};
      ItemCliBroadcast(UI_MSG_ITEM_SET_MASK, m);
    }
  }
  uint32_t m[2] = {inv->agentId, set};
  ItemCliBroadcast(UI_MSG_ITEM_SET_CHANGED, m);
}

void ItemCliTakeOutOfSets(ItemCliInventory* inv, CItem* item) {
  if (inv->isOther || !item->equipSetMask)
    return;
  // The hand comes from the item's type, not from where it lies. Types that belong to neither hand
  // keep their sets.
  const uint32_t hand = ItemTypeGet(item->data.type).equipSlot;
  if (hand > 1)
    return;
  // Only the places that hold the item are emptied, whichever hand it is
  // in: the item leaves every set it is in.
  for (uint32_t k = 0; k < ITEM_PLAYER_EQUIP_SETS; ++k)
    if (item->equipSetMask >> k & 1) {
      // The call clears only bit k and the mask is read again on the next pass, so 0xC becomes 8
      // at set 2 and 0 at set 3.
      CItem** pair = inv->equipSets[k];
      ItemCliSetWeaponSet(inv, k, pair[0] == item ? nullptr : pair[0], pair[1] == item ? nullptr : pair[1]);
    }
}

namespace {
// The active set mirrors equipment slots 0 and 1. The inventory must have an equipment bag; both
// callers make sure by comparing their bag with m_bagEquip.
void ActiveSetFromHands(ItemCliInventory* inv) {
  CBag* equip = inv->m_bagEquip;
  ItemCliSetWeaponSet(inv, inv->activeSet, equip->GetItem(0), equip->GetItem(1));
}
}  // namespace

// Only checks and logs, changing nothing, so a caller can test a move before taking the item from
// its old place. A slot already holding this same item counts as free.
bool ItemCliCanPlace(CBag* bag, uint32_t slot, const CItem* item) {
  if (!bag->inventory) {
    LogMsg(2, "ItemCli: bag %u is in no inventory; item %u not placed", bag->bagId, item->id);
    return false;
  }
  // This must come before the slot is read, as it is what keeps the index inside the bag.
  if (slot >= bag->Size()) {
    LogMsg(2, "ItemCli: slot %u beyond the %u of bag %u; item %u not placed", slot, bag->Size(), bag->bagId,
           item->id);
    return false;
  }
  if (bag->items[slot] && bag->items[slot] != item) {
    LogMsg(2, "ItemCli: slot %u of bag %u is taken; item %u not placed", slot, bag->bagId, item->id);
    return false;
  }
  return true;
}

bool ItemCliPlace(CBag* bag, uint32_t slot, CItem* item) {
  // Although the check accepts the item's own slot, an item still in a bag is refused here; it has
  // to go through ItemCliRemove first.
  if (!ItemCliCanPlace(bag, slot, item) || item->bagParent) {
    if (item->bagParent)
      LogMsg(2, "ItemCli: item %u lies in a bag already", item->id);
    return false;
  }
  ItemCliInventory* inv = bag->inventory;
  bag->items[slot]      = item;
  ++bag->itemCount;
  item->internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
  item->bagParent = bag;
  item->slot      = (uint8_t)slot;
  if (bag->bagType == BAG_TYPE_EQUIP) {
    uint32_t m[4] = {inv->agentId, item->id, slot, ItemCliHandVisible(inv, slot, item)};
    ItemCliBroadcast(UI_MSG_ITEM_EQUIPPED, m);
    // 1 - slot is the other hand, whose visibility can change with this one, as when a two-handed
    // weapon covers the off hand.
    if (slot <= 1)
      ItemCliRefreshHand(inv, 1 - slot);
  } else if (bag->bagType >= BAG_TYPE_BASIC && bag->bagType <= BAG_TYPE_SLOT5) {
    uint32_t m[4] = {inv->agentId, item->id, bag->bagSlot, slot};
    ItemCliBroadcast(UI_MSG_ITEM_ADDED, m);
  }
  // The active set is updated last, so the set messages follow the equipped ones.
  if (bag->bagType == BAG_TYPE_EQUIP && slot <= 1 && bag == inv->m_bagEquip)
    ActiveSetFromHands(inv);
  return true;
}

void ItemCliRemove(CItem* item) {
  CBag* bag = item->bagParent;
  if (!bag)
    return;
  // The slot is saved because the item's own copy is zeroed before the messages that need it.
  const uint32_t slot = item->slot;
  ASSERTMSG(bag->GetItem(slot) == item, "bag->GetItem(slot) == item");
  bag->items[slot] = nullptr;
  --bag->itemCount;
  item->internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
  item->bagParent       = nullptr;
  item->slot            = 0;
  ItemCliInventory* inv = bag->inventory;
  // With no inventory there is no agent to report for and no weapon set to leave.
  if (!inv)
    return;
  if (bag->bagType == BAG_TYPE_EQUIP) {
    uint32_t m[3] = {inv->agentId, item->id, slot};
    ItemCliBroadcast(UI_MSG_ITEM_UNEQUIPPED, m);
    if (slot <= 1)
      ItemCliRefreshHand(inv, 1 - slot);
  }
  // Unlike in ItemCliPlace this is not an else branch: an item leaving the equipment bag is
  // reported as unequipped and then as removed.
  if (bag->bagType >= BAG_TYPE_BASIC && bag->bagType <= BAG_TYPE_SLOT5) {
    uint32_t m[4] = {inv->agentId, item->id, bag->bagSlot, slot};
    ItemCliBroadcast(UI_MSG_ITEM_REMOVED, m);
  }
  if (bag->bagType == BAG_TYPE_EQUIP && slot <= 1 && bag == inv->m_bagEquip)
    ActiveSetFromHands(inv);
  // The active set has been refreshed by now, so this deals with the other sets that still list
  // the item. An item that was only in the active set has a mask of 0 and is done.
  if (item->equipSetMask)
    ItemCliTakeOutOfSets(inv, item);
}

// ---------------------------------------------------------------------------
// Inventories

ItemCliInventory* ItemCliFindInventory(uint32_t agent) {
  ItemCliContext* c  = ItemCliContextGet();
  auto            it = c->inventories.find(agent);
  return it == c->inventories.end() ? nullptr : it->second;
}

// An entry already held for the agent would be overwritten without being freed, so the agent must
// have none. Only an inventory that isn't another agent's becomes the context's own.
ItemCliInventory* ItemCliCreateInventory(uint32_t agent, bool other) {
  ItemCliContext*   c   = ItemCliContextGet();
  ItemCliInventory* inv = new ItemCliInventory;
  inv->agentId          = agent;
  inv->isOther          = other ? 1 : 0;
  c->inventories[agent] = inv;
  if (!other)
    c->own = inv;
  return inv;
}

void ItemCliDestroyInventory(ItemCliInventory* inv) {
  ItemCliContext* c = ItemCliContextGet();
  if (c->own == inv)
    c->own = nullptr;
  // The equipment bag goes with the inventory, like the slot bags.
  CBag* bags[ITEM_BAG_SLOTS + 1];
  memcpy(bags, inv->m_bag, sizeof(inv->m_bag));
  bags[ITEM_BAG_SLOTS] = inv->m_bagEquip;
  for (CBag* bag : bags) {
    if (!bag)
      continue;
    for (CItem*& item : bag->items)
      if (item) {
        item->internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
        item->bagParent = nullptr;
        item->slot      = 0;
        item            = nullptr;
      }
    bag->itemCount = 0;
    // Detaching the bag first makes ItemCliDestroyBag skip ItemCliRemoveBag, so no removal
    // messages go out and the inventory's fields aren't touched midway.
    bag->inventory = nullptr;
    ItemCliDestroyBag(bag);
  }
  for (auto& set : inv->equipSets)
    for (CItem*& p : set) {
      // The items live on after the inventory, so their masks must not go on naming its sets.
      if (p)
        p->equipSetMask = 0;
      p = nullptr;
    }
  delete inv->m_equipSpec;
  // The map entry is erased while agentId can still be read; ResetContext also relies on this
  // erase to end its loop.
  c->inventories.erase(inv->agentId);
  delete inv;
}
