// The item protocol: the handler of the 56 incoming messages and the
// request functions. A message that names a missing item, bag or inventory,
// or a slot outside its bag, is dropped and logged: the model stays as it
// was and the connection stays open.
#include <cmath>
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "engine/text/text.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/const/const.h"
#include "ov/item/cli/itcliint.h"

using namespace ItemClient;

// Incoming records are read as 32-bit words at fixed offsets, with the message id first, and
// become changes to the item model or broadcasts to the UI. The dispatcher masks narrow fields,
// resolves ids through lookup helpers that log a miss, and calls the shared record operations;
// longer cases have functions of their own. Lookups are chained, so a failed one skips the rest.
// Items enter the model here through 349, 350, 352 and 353, inventories through 323 and bags
// through 318 or 325, so these have to come before messages that name them.
static_assert(std::size(gamemsgdesc::kItemOutRows) == 34, "requests 99 to 133 without 116");
static_assert(std::size(gamemsgdesc::kItemInRows) == 56, "messages 308 to 364 without 329");

namespace {

// A text field of `units` UTF-16 units, cut at its terminator.
void Text(const void* msg, uint32_t offset, uint32_t units, wchar_t* out) {
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  uint32_t       i = 0;
  // The bound keeps the last unit for the terminator: a field of 8 units yields at most 7
  // characters, and out must have room for all 8.
  for (; i + 1 < units; ++i) {
    // Joining two bytes, low one first, needs no alignment and works whatever the width of
    // wchar_t: 0x41 0x00 becomes 0x41.
    const wchar_t c = (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
    if (!c)
      break;
    out[i] = c;
  }
  out[i] = 0;
}

// The text in what is the middle of the logged sentence: a failed Bag(330, 12) logs "message 330
// names the unknown bag 12; dropped".
bool Drop(uint32_t id, const char* what, uint32_t value) {
  LogMsg(2, "ItemCli: message %u names %s %u; dropped", id, what, value);
  return false;
}

// Here id is the message, used for the log, and item is the id looked up. A null result has been
// logged already, so callers just stop.
CItem* Item(uint32_t id, uint32_t item) {
  CItem* p = ItemCliFind(item);
  if (!p)
    Drop(id, "the unknown item", item);
  return p;
}

ItemCliInventory* Inventory(uint32_t id, uint32_t agent) {
  ItemCliInventory* inv = ItemCliFindInventory(agent);
  if (!inv)
    Drop(id, "the unknown inventory", agent);
  return inv;
}

CBag* Bag(uint32_t id, uint32_t bagId) {
  CBag* bag = ItemCliFindBag(bagId);
  if (!bag)
    Drop(id, "the unknown bag", bagId);
  return bag;
}

void Forward(uint32_t ui, const uint32_t* words) { ItemCliBroadcast(ui, words); }

// The copy comes from new[], so whoever replaces it must use delete[]. The terminator is counted
// in: a text of 3 characters takes 4 units.
wchar_t* CopyText(const wchar_t* text) {
  size_t n = 0;
  while (text[n])
    ++n;
  wchar_t* s = new wchar_t[n + 1];
  memcpy(s, text, (n + 1) * sizeof(wchar_t));
  return s;
}

// 349, 350, 352, 353: the general info; null when refused.
CItem* GeneralInfo(uint32_t id, const void* msg, bool replace, bool* existed) {
  // The low 31 bits of the file word are the file id and the top bit asks for its download:
  // 0x80000005 means file 5, to be requested.
  const uint32_t itemId = MsgReadU32(msg, 4), wireFile = MsgReadU32(msg, 8), type = MsgReadU32(msg, 12) & 0xFF;
  // Refused before the item is looked up, so an existing record stays untouched. Offset 48 is the
  // start of the name, a field read from 352 and 353 but not from 349 and 350.
  if (!(wireFile & 0x7FFFFFFF)) {
    if (id == 349 || id == 350)
      LogMsg(2, "FileId=0, type=%d", (int)type);
    else
      LogMsg(2, "FileId=0, item name=%d. type=%d", (int)MsgReadU32(msg, 48), (int)type);
    return nullptr;
  }
  CItem* item = ItemCliFind(itemId);
  *existed    = item != nullptr;
  // With replace (350 and 353) a known item starts over and leaves the market lists. Otherwise it
  // is updated in place, and masking the flags drops its detail mark until full details arrive
  // again.
  if (item && replace) {
    ItemCliRenewItem(item);
    ItemCliMarketRemoveItem(itemId);
  } else if (item) {
    // A running assignment keeps its mark: its timer still ends it.
    item->internalFlags &= ITEM_FLAG_INTERNAL_INVENTORY | ITEM_FLAG_INTERNAL_ASSIGNED;
  } else if (!(item = ItemCliCreateItem(itemId))) {
    return nullptr;
  }
  item->data.type        = (uint8_t)type;
  item->data.colorByte   = (uint8_t)MsgReadU32(msg, 16);
  item->data.packedColor = (uint16_t)MsgReadU32(msg, 20);
  item->data.modelFileId = wireFile & 0x7FFFFFFF;
  item->data.flags       = MsgReadU32(msg, 32);
  item->data.value       = MsgReadU32(msg, 36);
  item->quantity         = 1;
  const uint32_t formula = MsgReadU32(msg, 24) & 0xFFFF;
  // The wire formula is one higher than the stored index, with 0 for none: 5 is kept as 4, and 0
  // as ITEM_FORMULAS, one past the last index.
  item->formula          = (uint16_t)(formula ? formula - 1 : ITEM_FORMULAS);
  item->formulaArg       = (uint8_t)(formula ? MsgReadU32(msg, 28) : 0);
  item->profession       = ITEM_PROFESSION_ANY;
  // An item without the inventory mark must not stay in a bag slot or weapon set, so those
  // references are cut here. The mask does not tell which inventory holds it, hence the walk over
  // all of them.
  if (!item->IsInInventory()) {
    if (item->bagParent)
      ItemCliRemove(item);
    item->slot = 0;
    if (item->equipSetMask) {
      // Out of every weapon set it was in.
      for (auto& entry : ItemCliContextGet()->inventories)
        for (uint32_t k = 0; k < ITEM_PLAYER_EQUIP_SETS; ++k)
          for (CItem*& p : entry.second->equipSets[k])
            if (p == item)
              p = nullptr;
      item->equipSetMask = 0;
    }
  }
  // A composite item's model id is not requested as a file here; message 317 asks for the files of
  // its manifest once the item is placed.
  if ((wireFile & 0x80000000) && !(item->data.flags & ITEM_FLAG_COMPOSITE))
    ItemCliRequestFiles(itemId, &item->data.modelFileId, 1, 20);
  return item;
}

// 351, 352, 353: the full details at `at` {extra, quantity, name (64),
// count, modifiers (64)}.
void FullDetails(CItem* item, const void* msg, uint32_t at) {
  // The name takes 64 units of 2 bytes, which puts the count at 8 + 128 = 136 and the modifiers at
  // 140. With at = 40 the name starts at 48, the count is at 176 and the modifiers start at 180.
  item->data.extra = MsgReadU32(msg, at);
  item->quantity   = (uint16_t)MsgReadU32(msg, at + 4);
  wchar_t name[64];
  Text(msg, at + 8, 64, name);
  // The count comes from the message, so it is capped at the 64 modifiers the record has room for.
  uint32_t count = MsgReadU32(msg, at + 136);
  if (count > 64)
    count = 64;
  // A list that holds the terminator ends there.
  uint32_t words[65];
  // Both ways out of the loop leave n at the terminator's place. Three plain words give n = 3 and
  // a codeCount of 4; a terminator as the second word gives n = 1 and a codeCount of 2. With 64
  // plain words it lands in the 65th place.
  uint32_t n = 0;
  for (; n < count; ++n) {
    words[n] = MsgReadU32(msg, at + 140 + 4 * n);
    if (words[n] == ITEM_CODE_TERMINATOR)
      break;
  }
  words[n] = ITEM_CODE_TERMINATOR;
  // The item owns this array, so the former one is freed before the pointer is replaced; on an
  // item that has none, delete[] of null does nothing.
  delete[] item->code;
  item->code = new uint32_t[n + 1];
  memcpy(item->code, words, (n + 1) * 4);
  item->codeCount = n + 1;
  delete[] item->codedName;
  // Cleared before the check, so a name that fails it leaves null and not a pointer to freed text.
  item->codedName = nullptr;
  if (name[0] && TextValidateCoded(name))
    item->codedName = CopyText(name);
  else
    LogMsg(2, "ItemCli: item %u: its name is not a coded text", item->id);
  // Message 308 refuses to assign an item that lacks this mark.
  item->internalFlags |= ITEM_FLAG_INTERNAL_DETAIL_HIGH;
  ItemCliRebuildNames(item, true);
  if (item->data.type == 43) {
    // The index is checked against ITEM_BOOKS before the book is looked up. Pages without a file
    // are skipped, and at most 64 files go out in a single request.
    const uint32_t book = ItemCliGetBook(item->id);
    if (const ConstItemBook* b = book < ITEM_BOOKS ? ConstItemFindBook(book) : nullptr) {
      uint32_t files[64], k = 0;
      for (const ConstItemBookPage* p = b->pageStart; p && p < b->pageTerm && k < 64; ++p)
        if (p->fileId)
          files[k++] = p->fileId;
      if (k)
        ItemCliRequestFiles(item->id, files, k, 20);
    }
  }
}

void SetGold(ItemCliInventory* inv, bool storage, uint32_t amount, bool add) {
  uint32_t& v = storage ? inv->storageGold : inv->gold;
  if (add) {
    // The sum is held at the maximum instead of wrapping, and the test itself cannot overflow:
    // with v = 0xFFFFFFF0 there is room for 0xF, so adding 0x20 gives 0xFFFFFFFF.
    v = amount > 0xFFFFFFFFu - v ? 0xFFFFFFFFu : v + amount;
  } else if (amount > v) {
    LogMsg(2, "ItemCli: %u gold taken from %u of inventory %u; held at 0", amount, v, inv->agentId);
    v = 0;
  } else {
    v -= amount;
  }
  // The broadcast carries the new total, not the amount added or taken.
  uint32_t m[2] = {inv->agentId, v};
  ItemCliBroadcast(storage ? UI_MSG_ITEM_STORAGE_GOLD : UI_MSG_ITEM_GOLD, m);
}

void OnBag318(const void* msg) {
  const uint32_t agent = MsgReadU32(msg, 4) & 0xFFFF, type = MsgReadU32(msg, 8) & 0xFF, slot = MsgReadU32(msg, 12) & 0xFF;
  const uint32_t bagId = MsgReadU32(msg, 16) & 0xFFFF, size = MsgReadU32(msg, 20) & 0xFF, itemId = MsgReadU32(msg, 24);
  ItemCliInventory* inv = Inventory(318, agent);
  if (!inv)
    return;
  // Item id 0 means a bag that no item forms. An unknown id other than 0 ends the message here,
  // before the old bag of the same id is destroyed.
  CItem* bagItem = nullptr;
  if (itemId && !(bagItem = Item(318, itemId)))
    return;
  if (CBag* old = ItemCliFindBag(bagId))
    ItemCliDestroyBag(old);
  CBag* bag    = ItemCliCreateBag();
  bag->bagType = type;
  // The slot in the message counts just for basic and storage bags. An aux bag goes to
  // ITEM_BAG_SLOT_AUX and type 5 to slot 5 whatever the message says; other types get
  // ITEM_BAG_SLOTS, the value a new bag starts with, which lies outside the m_bag array.
  bag->bagSlot = type == BAG_TYPE_BASIC || type == BAG_TYPE_STORAGE ? slot
                 : type == BAG_TYPE_AUX                             ? (uint32_t)ITEM_BAG_SLOT_AUX
                 : type == BAG_TYPE_SLOT5                           ? 5u
                                                                    : (uint32_t)ITEM_BAG_SLOTS;
  bag->bagId = bagId;
  bag->items.assign(size, nullptr);
  if (bagItem) {
    bagItem->internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
    ItemCliLinkBagItem(bag, bagItem);
  }
  ItemCliAddBag(inv, bag);
}

void OnEquipBag325(const void* msg) {
  const uint32_t agent = MsgReadU32(msg, 4) & 0xFFFF, slot = MsgReadU32(msg, 8) & 0xFF, bagId = MsgReadU32(msg, 12) & 0xFFFF;
  const uint32_t size = MsgReadU32(msg, 16) & 0xFF, itemId = MsgReadU32(msg, 20);
  ItemCliInventory* inv  = Inventory(325, agent);
  CItem*            item = inv ? Item(325, itemId) : nullptr;
  if (!item)
    return;
  if (slot >= ITEM_BAG_SLOTS) {
    Drop(325, "the bag slot", slot);
    return;
  }
  CBag* old = ItemCliFindBag(bagId);
  // The slot may be held by the bag that has this same id, since that one is about to be replaced;
  // any other bag there refuses the message. The checks come before the first change, so a refusal
  // leaves item and bags as they were.
  if (inv->m_bag[slot] && inv->m_bag[slot] != old) {
    Drop(325, "the taken bag slot", slot);
    return;
  }
  if (item->bagParent) {
    if (item->bagParent == old) {
      Drop(325, "a bag item inside its own bag, item", itemId);
      return;
    }
    // The item stops being the content of a slot and becomes a bag, so it has to leave its slot
    // first.
    ItemCliRemove(item);
  }
  if (old)
    ItemCliDestroyBag(old);
  CBag* bag    = ItemCliCreateBag();
  bag->bagType = BAG_TYPE_BASIC;
  bag->bagSlot = slot;
  bag->bagId   = bagId;
  bag->items.assign(size, nullptr);
  ItemCliLinkBagItem(bag, item);
  // The bag item now lies in no bag slot but still belongs to the inventory. Without the mark, the
  // next general info would take it out of its weapon sets.
  item->internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
  ItemCliAddBag(inv, bag);
}

void OnMove330(const void* msg) {
  ItemCliInventory* inv  = Inventory(330, MsgReadU32(msg, 4) & 0xFFFF);
  CItem*            item = inv ? Item(330, MsgReadU32(msg, 8)) : nullptr;
  CBag*             bag  = item ? Bag(330, MsgReadU32(msg, 12) & 0xFFFF) : nullptr;
  const uint32_t    slot = MsgReadU32(msg, 16) & 0xFF;
  // The target is tested while the item is still in its old slot; if it were removed first, a
  // refused target would leave it in no bag at all.
  if (!bag || !ItemCliCanPlace(bag, slot, item))
    return;
  if (item->bag == bag) {
    Drop(330, "a bag item into its own bag, item", item->id);
    return;
  }
  ItemCliRemove(item);
  // An item that goes into storage cannot stay in a weapon set.
  if (ItemCliPlace(bag, slot, item) && bag->bagType == BAG_TYPE_STORAGE)
    ItemCliTakeOutOfSets(bag->inventory, item);
}

void OnSwap337(const void* msg) {
  ItemCliInventory* inv = Inventory(337, MsgReadU32(msg, 4) & 0xFFFF);
  CItem*            a   = inv ? Item(337, MsgReadU32(msg, 8)) : nullptr;
  CItem*            b   = a ? Item(337, MsgReadU32(msg, 12)) : nullptr;
  if (!b)
    return;
  if (a == b || !a->IsInInventory() || !b->IsInInventory() || !a->bagParent || !b->bagParent) {
    Drop(337, "an item outside the inventory, item", a == b || !a->bagParent ? a->id : b->id);
    return;
  }
  // Both places are copied now because they are needed after the two items have been taken out of
  // them.
  CBag*          bagA = a->bagParent;
  CBag*          bagB = b->bagParent;
  const uint32_t slotA = a->slot, slotB = b->slot;
  // Each item goes into the other's bag, so the check is crosswise: a must not form the bag b lies
  // in, nor b the bag a lies in.
  if (a->bag == bagB || b->bag == bagA) {
    Drop(337, "a bag item into its own bag, item", a->bag == bagB ? a->id : b->id);
    return;
  }
  if (bagB->bagType == BAG_TYPE_STORAGE && bagA->inventory)
    ItemCliTakeOutOfSets(bagA->inventory, a);
  if (bagA->bagType == BAG_TYPE_STORAGE && bagB->inventory)
    ItemCliTakeOutOfSets(bagB->inventory, b);
  // Both leave before either is placed, since a taken slot refuses an item. With a in slot 2 and b
  // in slot 7, both slots are emptied, then a goes to 7 and b to 2.
  ItemCliRemove(a);
  ItemCliRemove(b);
  ItemCliPlace(bagB, slotB, a);
  ItemCliPlace(bagA, slotA, b);
}

void OnUnequipBag338(const void* msg) {
  ItemCliInventory* inv  = Inventory(338, MsgReadU32(msg, 4) & 0xFFFF);
  CItem*            item = inv ? Item(338, MsgReadU32(msg, 8)) : nullptr;
  if (!item)
    return;
  CBag* own = item->bag;
  // The item must form a bag, that bag must be in this inventory, and it must be in one of the
  // basic slots.
  if (!own || own->inventory != inv || own->bagSlot > ITEM_BAG_SLOT_BASIC_LAST) {
    Drop(338, "an item that forms no basic bag, item", item->id);
    return;
  }
  // Resolved before the bag is taken off, so an unknown target leaves it equipped.
  CBag* target = Bag(338, MsgReadU32(msg, 12) & 0xFFFF);
  if (!target)
    return;
  // The bag first leaves the inventory, then the link between bag and item is cut, and then the
  // item can be placed like any other.
  ItemCliRemoveBag(own, true);
  ItemCliUnlinkBagItem(own);
  if (item->bagParent)
    ItemCliRemove(item);
  ItemCliPlace(target, MsgReadU32(msg, 16) & 0xFF, item);
}

void OnEquipSpec347(const void* msg) {
  // Looked up without the logging helper: an inventory that is unknown or has no equipment record
  // is passed over in silence.
  ItemCliInventory* inv = ItemCliFindInventory(MsgReadU32(msg, 4) & 0xFFFF);
  if (!inv || !inv->m_equipSpec)
    return;
  ItemCliEquipSpec& equip = inv->m_equipSpec->equip;
  uint32_t          n    = MsgReadU32(msg, 8);
  if (n > ITEM_EQUIP_SPEC_ENTRIES)
    n = ITEM_EQUIP_SPEC_ENTRIES;
  equip.count = n;
  for (uint32_t e = 0; e < n; ++e) {
    // Entries are 28 bytes apart after a 12-byte head, so entry 2 starts at 68. Room for three
    // unlocks is there whatever unlockCount says, which keeps the last word at 12 + 3 * 4 = 24.
    const uint32_t         at = 12 + 28 * e;
    ItemCliEquipSpecEntry& d  = equip.entries[e];
    d.equipSlot               = MsgReadU32(msg, at) & 0xFF;
    d.pvpItem                 = MsgReadU32(msg, at + 4) & 0xFFFF;
    d.unlockCount             = MsgReadU32(msg, at + 8) & 0xFF;
    // Capped before the loop below uses it as its bound. Places past unlockCount are not written
    // and may hold values of an earlier message, so readers must go by the count.
    if (d.unlockCount > ITEM_UPGRADE_SLOTS) {
      LogMsg(2, "ItemCli: %u unlocks in an equipment entry; 3 kept", d.unlockCount);
      d.unlockCount = ITEM_UPGRADE_SLOTS;
    }
    for (uint32_t u = 0; u < d.unlockCount; ++u)
      d.unlocks[u] = MsgReadU32(msg, at + 12 + 4 * u) & 0xFFFF;
    d.last = MsgReadU32(msg, at + 24) & 0xFFFF;
  }
  inv->m_equipSpec->valid = 1;
  uint32_t agent          = inv->agentId;
  ItemCliBroadcast(UI_MSG_ITEM_EQUIP_SPEC, &agent);
}

void OnBook311(const void* msg) {
  const uint32_t book = MsgReadU32(msg, 4), page = MsgReadU32(msg, 8) & 0xFF;
  if (book >= ITEM_BOOKS) {
    Drop(311, "the book", book);
    return;
  }
  ItemCliContext* c = ItemCliContextGet();
  // The tables grow on demand: page 3 of a book without pages creates pages 0 to 3, the first
  // three with empty strings. The check on book and the one-byte page limit the growth.
  if (c->books.size() <= book)
    c->books.resize(book + 1);
  if (c->books[book].size() <= page)
    c->books[book].resize(page + 1);
  for (uint32_t t = 0; t < 4; ++t) {
    wchar_t text[8];
    // The four texts are 16 bytes apart, so text 2 starts at 12 + 32 = 44, and 7 characters of it
    // are kept at most.
    Text(msg, 12 + 16 * t, 8, text);
    c->books[book][page][t] = text;
  }
}

void On348(uint32_t fresh, uint32_t old) {
  // Two equal ids other than 0 are just announced. Otherwise the halves are independent and 0
  // skips one: fresh 7 with old 5 destroys 5 and announces 7, while fresh 0 with old 5 only
  // destroys. An unknown old is logged and fresh is still announced.
  if (fresh && fresh == old) {
    ItemCliBroadcast(UI_MSG_ITEM_SERVER_348_SAME, &fresh);
    return;
  }
  if (old) {
    if (CItem* item = ItemCliFind(old)) {
      ItemCliDestroyItem(item, true);
      // The record is gone by now, so listeners get nothing but its id.
      ItemCliBroadcast(UI_MSG_ITEM_DESTROYED, &old);
    } else {
      Drop(348, "the unknown item", old);
    }
  }
  if (fresh)
    ItemCliBroadcast(UI_MSG_ITEM_SERVER_348_NEW, &fresh);
}

void Forward354(uint32_t ui, const void* msg) {
  uint32_t n    = MsgReadU32(msg, 12);
  // Listeners get five words whatever the count: with n = 2 the fifth stays 0, and with n = 9 just
  // the first three extra words are read.
  uint32_t m[5] = {MsgReadU32(msg, 4) & 0xFFFF, MsgReadU32(msg, 8), 0, 0, 0};
  for (uint32_t k = 0; k < n && k < 3; ++k)
    m[2 + k] = MsgReadU32(msg, 16 + 4 * k);
  Forward(ui, m);
}

}  // namespace

// The result is 1 for a dropped or unknown message too, so it does not tell whether the model
// changed. The second parameter is not used.
uint32_t ItemCliHandleMessage(const void* msg, void*) {
  const uint32_t id = MsgReadU32(msg, 0);
  switch (id) {
    case 308: {
      CItem* item = Item(id, MsgReadU32(msg, 4));
      if (!item)
        break;
      if (!item->IsDetailHigh()) {
        Drop(id, "the item without details", item->id);
        break;
      }
      float seconds;
      // The word holds the bits of a float, so they are copied and not converted as an integer.
      memcpy(&seconds, static_cast<const uint8_t*>(msg) + 12, 4);
      ItemCliAssign(item, MsgReadU32(msg, 8) & 0xFFFF, seconds);
      break;
    }
    case 309: {
      uint32_t v = MsgReadU32(msg, 4);
      Forward(UI_MSG_ITEM_SERVER_309, &v);
      break;
    }
    case 310: {
      uint32_t m[2] = {MsgReadU32(msg, 4), MsgReadU32(msg, 8)};
      Forward(UI_MSG_ITEM_BOOK_OPEN, m);
      break;
    }
    case 311: OnBook311(msg); break;
    case 312:
      if (CItem* item = Item(id, MsgReadU32(msg, 4))) {
        item->quantity = (uint16_t)MsgReadU32(msg, 8);
        ItemCliRebuildNames(item, false);
        ItemCliNotifyItemChanged(item);
      }
      break;
    case 313:
      if (CItem* item = Item(id, MsgReadU32(msg, 4))) {
        wchar_t name[32];
        Text(msg, 8, 32, name);
        delete[] item->customizedFor;
        // An empty name clears the field, and null stands for an item customized for nobody.
        item->customizedFor = name[0] ? CopyText(name) : nullptr;
        ItemCliNotifyItemChanged(item);
      }
      break;
    case 314:
      if (CItem* item = Item(id, MsgReadU32(msg, 4))) {
        uint32_t file = MsgReadU32(msg, 8);
        ItemCliRequestFiles(item->id, &file, 1, 20);
      }
      break;
    case 315:
      if ((MsgReadU32(msg, 4) & 0xFF) == 3) {
        uint32_t m[2] = {0, MsgReadU32(msg, 8)};
        Forward(UI_MSG_ITEM_SERVER_315, m);
      }
      break;
    // Accepted without effect; without this case it would be logged as a foreign message.
    case 316: break;
    case 317: {
      ItemCliInventory* inv  = Inventory(id, MsgReadU32(msg, 4) & 0xFFFF);
      CItem*            item = inv ? Item(id, MsgReadU32(msg, 8)) : nullptr;
      CBag*             bag  = item ? Bag(id, MsgReadU32(msg, 12) & 0xFFFF) : nullptr;
      if (!bag)
        break;
      if (item->bag == bag) {
        Drop(id, "a bag item into its own bag, item", item->id);
        break;
      }
      if (!ItemCliPlace(bag, MsgReadU32(msg, 16) & 0xFF, item))
        break;
      if (item->data.flags & ITEM_FLAG_COMPOSITE) {
        uint32_t files[64];
        // The result is cut to 64 because the array holds no more, whatever count the manifest
        // returns.
        uint32_t n = CompositeManifest(&item->data.modelFileId, 1, files, 64);
        if (n > 64)
          n = 64;
        if (n)
          ItemCliRequestFiles(item->id, files, n, 16);
      }
      break;
    }
    case 318: OnBag318(msg); break;
    case 319:
    case 320:
    case 334:
    case 335:
      // Four messages share this line: 320 and 335 concern storage gold, 319 and 334 the other;
      // the ids below 330 add and the rest take away.
      if (ItemCliInventory* inv = Inventory(id, MsgReadU32(msg, 4) & 0xFFFF))
        SetGold(inv, id == 320 || id == 335, MsgReadU32(msg, 8), id < 330);
      break;
    case 321:
    case 324:
      if (ItemCliInventory* inv = Inventory(id, MsgReadU32(msg, 4) & 0xFFFF))
        ItemCliDestroyInventory(inv);
      break;
    case 322: {
      ItemCliInventory* inv = Inventory(id, MsgReadU32(msg, 4) & 0xFFFF);
      CBag*             bag = inv ? Bag(id, MsgReadU32(msg, 8) & 0xFFFF) : nullptr;
      if (!bag)
        break;
      uint32_t to = 0;
      for (uint32_t s = 0; s < bag->Size(); ++s)
        if (CItem* item = bag->items[s]) {
          // The old slot is emptied before the new one is written, since both can be the same slot
          // and the item would be lost the other way round. As to never passes s, no item is
          // overwritten: [-, A, -, B] becomes [A, B, -, -].
          bag->items[s]  = nullptr;
          bag->items[to] = item;
          item->slot     = (uint8_t)to++;
        }
      if (bag->bagType == BAG_TYPE_BASIC && bag->inventory) {
        uint32_t m[2] = {bag->inventory->agentId, bag->bagSlot};
        ItemCliBroadcast(UI_MSG_ITEM_BAG_COMPACTED, m);
      }
      break;
    }
    case 323: {
      const uint32_t agent = MsgReadU32(msg, 4) & 0xFFFF;
      if (ItemCliFindInventory(agent))
        Drop(id, "the existing inventory", agent);
      else
        ItemCliCreateInventory(agent, (MsgReadU32(msg, 8) & 0xFF) != 0);
      break;
    }
    case 325: OnEquipBag325(msg); break;
    case 326: {
      ItemCliInventory* inv = Inventory(id, MsgReadU32(msg, 4) & 0xFFFF);
      const uint32_t    set = MsgReadU32(msg, 8) & 0xFF;
      if (!inv)
        break;
      if (set >= ITEM_PLAYER_EQUIP_SETS) {
        Drop(id, "the weapon set", set);
        break;
      }
      CItem* a = nullptr;
      CItem* b = nullptr;
      // Id 0 leaves that hand empty. If either id is unknown the whole set is left as it was, so
      // it is never half changed.
      if ((MsgReadU32(msg, 12) && !(a = Item(id, MsgReadU32(msg, 12)))) || (MsgReadU32(msg, 16) && !(b = Item(id, MsgReadU32(msg, 16)))))
        break;
      ItemCliSetWeaponSet(inv, set, a, b);
      break;
    }
    case 327: {
      ItemCliInventory* inv = Inventory(id, MsgReadU32(msg, 4) & 0xFFFF);
      const uint32_t    set = MsgReadU32(msg, 8) & 0xFF;
      // An inventory created as another's ignores the active set, and a set that is active already
      // causes no broadcast.
      if (!inv || inv->isOther || set == inv->activeSet)
        break;
      if (set >= ITEM_PLAYER_EQUIP_SETS) {
        Drop(id, "the weapon set", set);
        break;
      }
      inv->activeSet = set;
      uint32_t m[2]  = {inv->agentId, set};
      ItemCliBroadcast(UI_MSG_ITEM_ACTIVE_SET, m);
      break;
    }
    case 328: {
      ItemCliInventory* inv = Inventory(id, MsgReadU32(msg, 4) & 0xFFFF);
      CBag*             bag = inv ? Bag(id, MsgReadU32(msg, 8) & 0xFFFF) : nullptr;
      if (!bag)
        break;
      const uint32_t size = MsgReadU32(msg, 12) & 0xFF;
      // Items in the slots cut off leave the bag first, announced.
      for (uint32_t s = size; s < bag->Size(); ++s)
        if (CItem* item = bag->items[s])
          ItemCliRemove(item);
      // Growing adds empty slots: going from 5 to 8 makes slots 5 to 7 null.
      bag->items.resize(size, nullptr);
      uint32_t m[3] = {inv->agentId, bag->bagSlot, size};
      ItemCliBroadcast(UI_MSG_ITEM_BAG_RESIZED, m);
      break;
    }
    case 330: OnMove330(msg); break;
    case 331: {
      ItemCliInventory* inv = Inventory(id, MsgReadU32(msg, 4) & 0xFFFF);
      const uint32_t    s1 = MsgReadU32(msg, 8) & 0xFF, s2 = MsgReadU32(msg, 12) & 0xFF;
      if (!inv || s1 == s2)
        break;
      // The first slot must hold a bag but the second may be empty, which makes the swap a plain
      // move. The log packs both slots in one number: 2 and 9 show as 521.
      if (s1 > ITEM_BAG_SLOT_BASIC_LAST || s2 > ITEM_BAG_SLOT_BASIC_LAST || !inv->m_bag[s1]) {
        Drop(id, "the basic bag slots", s1 << 8 | s2);
        break;
      }
      CBag* a       = inv->m_bag[s1];
      CBag* b       = inv->m_bag[s2];
      inv->m_bag[s1] = b;
      inv->m_bag[s2] = a;
      // The slot stored in a bag must match its place in m_bag, so both sides change together.
      a->bagSlot     = s2;
      if (b)
        b->bagSlot = s1;
      uint32_t m[3] = {inv->agentId, s1, s2};
      ItemCliBroadcast(UI_MSG_ITEM_BAGS_SWAPPED, m);
      break;
    }
    case 332:
      // A missing inventory or item is passed over here without a log line.
      if (ItemCliFindInventory(MsgReadU32(msg, 4) & 0xFFFF))
        if (CItem* item = ItemCliFind(MsgReadU32(msg, 8)))
          ItemCliRemove(item);
      break;
    case 333: {
      ItemCliInventory* inv = Inventory(id, MsgReadU32(msg, 4) & 0xFFFF);
      CBag*             bag = inv ? Bag(id, MsgReadU32(msg, 8) & 0xFFFF) : nullptr;
      if (!bag)
        break;
      if (bag->inventory != inv) {
        Drop(id, "a bag outside the inventory, bag", bag->bagId);
        break;
      }
      ItemCliRemoveBag(bag, true);
      break;
    }
    case 336: {
      ItemCliInventory* inv   = Inventory(id, MsgReadU32(msg, 4) & 0xFFFF);
      CItem*            hands = nullptr;
      if (!inv || (MsgReadU32(msg, 8) && !(hands = Item(id, MsgReadU32(msg, 8)))))
        break;
      // Stored before the two refreshes, which work on the inventory and would otherwise still see
      // the former item.
      inv->handsItem = hands;
      ItemCliRefreshHand(inv, 0);
      ItemCliRefreshHand(inv, 1);
      break;
    }
    case 337: OnSwap337(msg); break;
    case 338: OnUnequipBag338(msg); break;
    case 339: {
      uint32_t m[3] = {MsgReadU32(msg, 4), MsgReadU32(msg, 8) & 0xFF, MsgReadU32(msg, 12) & 0xFF};
      Forward(UI_MSG_ITEM_SERVER_339, m);
      break;
    }
    case 340:
    case 341:
      if (CItem* item = Item(id, MsgReadU32(msg, 4))) {
        item->price = id == 340 ? MsgReadU32(msg, 8) : 0;
        ItemCliRebuildNames(item, true);
        ItemCliNotifyItemChanged(item);
      }
      break;
    // Entries from 342 gather until 343 names the list that takes them all.
    case 342: ItemCliMarketAppend(MsgReadU32(msg, 4), MsgReadU32(msg, 8), MsgReadU32(msg, 12), MsgReadU32(msg, 16)); break;
    case 343:
      if (!ItemCliMarketCommit(MsgReadU32(msg, 4) & 0xFF, MsgReadU32(msg, 8) & 0xFF))
        Drop(id, "the market list", MsgReadU32(msg, 4) & 0xFF);
      break;
    case 344:
      if (CItem* item = Item(id, MsgReadU32(msg, 4))) {
        // A running assignment is ended before the item's agent is sent to its new owner; an item
        // with agentId 0 has no agent to move.
        ItemCliUnassign(item);
        item->data.flags &= ~0x2000u;
        if (item->agentId)
          AvItemMoveToAgent(item->agentId, MsgReadU32(msg, 8) & 0xFFFF);
      }
      break;
    case 345:
      if (CItem* item = Item(id, MsgReadU32(msg, 4)))
        item->profession = (uint8_t)MsgReadU32(msg, 8);
      break;
    case 346:
      // Forwarded only if both words are equal and not 0; other pairs are ignored.
      if (MsgReadU32(msg, 4) && MsgReadU32(msg, 4) == MsgReadU32(msg, 8)) {
        uint32_t a = MsgReadU32(msg, 4);
        Forward(UI_MSG_ITEM_SERVER_346, &a);
      }
      break;
    case 347: OnEquipSpec347(msg); break;
    case 348: On348(MsgReadU32(msg, 4), MsgReadU32(msg, 8)); break;
    case 349:
    case 350:
    case 352:
    case 353: {
      bool   existed = false;
      CItem* item    = GeneralInfo(id, msg, id == 350 || id == 353, &existed);
      if (!item)
        break;
      // The general info ends with the word at 36, so the details follow at 40; in 351 they come
      // right after the item id, at 8.
      if (id >= 352)
        FullDetails(item, msg, 40);
      // Only an update in place of a known item is announced here; items newly created or started
      // over by 350 and 353 are not.
      if (existed && (id == 349 || id == 352))
        ItemCliNotifyItemChanged(item);
      break;
    }
    case 351:
      if (CItem* item = Item(id, MsgReadU32(msg, 4)))
        FullDetails(item, msg, 8);
      break;
    case 354: Forward354(UI_MSG_ITEM_SERVER_354, msg); break;
    case 361: Forward354(UI_MSG_ITEM_SERVER_361, msg); break;
    // These five notices carry no words, so listeners must not read through the pointer.
    case 355: Forward(UI_MSG_ITEM_SERVER_355, nullptr); break;
    case 356: Forward(UI_MSG_ITEM_SERVER_356, nullptr); break;
    case 357: Forward(UI_MSG_ITEM_SERVER_357, nullptr); break;
    case 362: Forward(UI_MSG_ITEM_SERVER_362, nullptr); break;
    case 363: Forward(UI_MSG_ITEM_SERVER_363, nullptr); break;
    case 358:
    case 364: {
      uint32_t v = MsgReadU32(msg, 4) & 0xFF;
      Forward(id == 358 ? UI_MSG_ITEM_SERVER_358 : UI_MSG_ITEM_SERVER_364, &v);
      break;
    }
    case 359: AvAttachToAgent(MsgReadU32(msg, 4) & 0xFFFF, MsgReadU32(msg, 8) & 0xFFFF); break;
    case 360: {
      uint32_t m[2] = {MsgReadU32(msg, 4) & 0xFF, MsgReadU32(msg, 8)};
      Forward(UI_MSG_ITEM_SERVER_360, m);
      break;
    }
    default: LogMsg(2, "ItemCli: message %u is not the item client's", id); break;
  }
  return 1;
}

// Until this runs, the module's messages do not reach the handler above.
void ItemCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_ITEM, ItemCliHandleMessage); }
