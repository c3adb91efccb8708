// The item client's requests: each checks its arguments and sends one
// message; the model changes only when the server answers.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/const/const.h"
#include "ov/item/cli/itcliint.h"

using namespace ItemClient;

namespace {

// Builds one outgoing message as consecutive 32-bit words in a fixed 64-byte buffer, the message
// id first. U and Array append at m_size and return the record, so a request reads as one chain
// that ends in Send. The order of the calls is the field order of the message, so swapping two
// calls changes what is sent.
class Record {
 public:
  explicit Record(uint32_t id) { U(id); }
  Record& U(uint32_t v) {
    // The id and an array's count pass through here too, so the 64 bytes hold at most 16 words in
    // total.
    ASSERT(m_size + 4 <= sizeof(m_bytes));
    memcpy(m_bytes + m_size, &v, 4);
    m_size += 4;
    return *this;
  }
  // A counted array with room for `max` elements of `size` bytes.
  Record& Array(uint32_t count, const uint32_t* values, uint32_t size, uint32_t max) {
    // The count goes in first, so the bounds check below already sees the m_size at which the
    // elements start.
    U(count);
    ASSERT(count <= max && m_size + size * max <= sizeof(m_bytes));
    // The array takes its full `max` elements whatever the count is, so the fields after it stay
    // at a fixed offset. Unused elements are zero: 3 values of 2 bytes with room for 4 give 6
    // bytes of values and 2 zero bytes.
    memset(m_bytes + m_size, 0, size * max);
    // Values arrive as 32-bit words but only their first `size` bytes are copied; on a
    // little-endian machine these are the low ones, so with size 2 a value must fit 16 bits.
    for (uint32_t k = 0; k < count; ++k)
      memcpy(m_bytes + m_size + k * size, &values[k], size);
    m_size += size * max;
    return *this;
  }
  void Send() { ItemCliSend(m_size, m_bytes); }

 private:
  uint8_t  m_bytes[64];
  uint32_t m_size = 0;
};

// The common gate of the requests: an id the model doesn't hold is logged, with `what` naming the
// request, and the caller then sends nothing.
bool Exists(uint32_t item, const char* what) {
  if (ItemCliFind(item))
    return true;
  LogMsg(2, "ItemCli: %s for the unknown item %u not sent", what, item);
  return false;
}

void Send0(uint32_t id) { Record(id).Send(); }

// The target of a move: the bag of a bag slot of the own inventory, or the
// first basic bag with room for bag slot -1; null when none.
CBag* MoveTarget(int32_t bagSlot) {
  ItemCliInventory* inv = ItemCliContextGet()->own;
  if (!inv)
    return nullptr;
  // Full bags are passed over only in this automatic search; a bag named by its slot is returned
  // below without a look at its room.
  if (bagSlot == -1) {
    for (uint32_t s = ITEM_BAG_SLOT_BASIC_FIRST; s <= ITEM_BAG_SLOT_BASIC_LAST; ++s)
      if (CBag* bag = inv->m_bag[s])
        if (bag->itemCount < bag->Size())
          return bag;
    return nullptr;
  }
  if (bagSlot < 0 || bagSlot >= (int32_t)ITEM_BAG_SLOTS)
    return nullptr;
  return inv->m_bag[bagSlot];
}

// Shared by the whole-item move (112) and the partial move (115). Returns 1 once the message is
// handed to Send, and 0 when the item, the own inventory or the target bag is missing, or when the
// move would be pointless or too large.
uint32_t Move(uint32_t id, uint32_t item, uint32_t quantity, int32_t bagSlot, uint32_t slot) {
  const CItem* p = ItemCliFind(item);
  if (!p || !ItemCliContextGet()->own)
    return 0;
  CBag* bag = MoveTarget(bagSlot);
  if (!bag)
    return 0;
  // The item already lies in that very place, so there is nothing to ask for.
  if (p->bagParent == bag && p->slot == slot)
    return 0;
  if (id == 115 && quantity > p->quantity)
    return 0;
  Record r(id);
  r.U(item);
  // Only 115 carries a quantity, between the item and the bag: 115, item, quantity, bag id, slot.
  // Message 112 goes straight from the item to the bag id.
  if (id == 115)
    r.U(quantity);
  r.U(bag->bagId).U(slot).Send();
  return 1;
}

// Turns a bag slot into the bag id to send. A result of 0 has two meanings, which `empty` tells
// apart: no bag was asked for (-1 or ITEM_BAG_SLOTS, empty false), or the slot is out of range or
// holds no bag (empty true).
uint32_t BagIdOfSlot(int32_t bagSlot, bool* empty) {
  *empty = false;
  if (bagSlot == -1 || bagSlot == (int32_t)ITEM_BAG_SLOTS)
    return 0;
  ItemCliInventory* inv = ItemCliContextGet()->own;
  // The range is tested before m_bag is indexed, and the casts keep the comparison signed.
  const CBag*       bag = inv && bagSlot >= 0 && bagSlot < (int32_t)ITEM_BAG_SLOTS ? inv->m_bag[bagSlot] : nullptr;
  *empty                = !bag;
  return bag ? bag->bagId : 0;
}

}  // namespace

void ItemCliBookAction(uint32_t item) {
  if (Exists(item, "the book action"))
    Record(99).U(item).Send();
}

void ItemCliApplyItemToItem(uint32_t item, uint32_t target, uint32_t page) {
  if (Exists(item, "a page") && Exists(target, "a page target"))
    Record(100).U(item).U(target).U(page).Send();
}

void ItemCliMovePageToBag(uint32_t item, uint32_t page, int32_t bagSlot, uint32_t slot) {
  ASSERTMSG(page < 18, "page < 18");
  if (!Exists(item, "a page move") || !ItemCliContextGet()->own)
    return;
  bool           empty;
  const uint32_t bag = BagIdOfSlot(bagSlot, &empty);
  // With bag slot -1 the message still goes out, with bag id 0; only a slot that names no existing
  // bag stops it.
  if (!empty)
    Record(101).U(item).U(page).U(bag).U(slot).Send();
}

void ItemCliDestroyItem(uint32_t item) {
  if (Exists(item, "the destruction"))
    Record(103).U(item).Send();
}

void ItemCliDyeMix(uint32_t item, uint32_t count, const uint32_t* dyes) {
  ASSERTMSG(count >= 1 && count <= ITEM_DYE_MIX_MAX, "count && count <= ITEM_DYE_MIX_MAX");
  if (!Exists(item, "the dye mix"))
    return;
  // Every dye is checked before the record is built, so one unknown dye drops the whole mix.
  for (uint32_t k = 0; k < count; ++k)
    if (!Exists(dyes[k], "a dye"))
      return;
  Record(104).U(item).Array(count, dyes, 4, ITEM_DYE_MIX_MAX).Send();
}

void ItemCliEquipBag(uint32_t item, int32_t slot) {
  const CItem* p = ItemCliFind(item);
  // The item must be of the bag type and must not already form a bag, which a non-null p->bag
  // would show.
  if (!p || p->data.type != ITEM_TYPE_BAG || p->bag) {
    LogMsg(2, "ItemCli: item %u is no free bag item; not equipped", item);
    return;
  }
  // The slot is sent one higher, so -1 becomes 0 and slot 2 becomes 3.
  Record(105).U(item).U((uint32_t)(slot + 1)).Send();
}

void ItemCliMergeItems(uint32_t source, uint32_t target) {
  if (Exists(source, "the merge") && Exists(target, "the merge"))
    Record(106).U(source).U(target).Send();
}

void ItemCliUseTome(uint32_t item, uint32_t skill) {
  if (Exists(item, "the tome"))
    Record(107).U(item).U(skill).Send();
}

void ItemCliUseItem(uint32_t item) {
  if (Exists(item, "the use"))
    Record(110).U(item).Send();
}

uint32_t ItemCliMoveItem(uint32_t item, int32_t bagSlot, uint32_t slot) { return Move(112, item, 0, bagSlot, slot); }

uint32_t ItemCliMoveItemPart(uint32_t item, uint32_t quantity, int32_t bagSlot, uint32_t slot) {
  return Move(115, item, quantity, bagSlot, slot);
}

void ItemCliAcceptAuxItems(uint32_t bagSlot) {
  ItemCliInventory* inv = ItemCliContextGet()->own;
  // Equality with ITEM_BAG_SLOT_AUX (6) also keeps the index below inside the 21 bag slots.
  if (bagSlot != ITEM_BAG_SLOT_AUX || !inv || !inv->m_bag[bagSlot])
    return;
  Record(113).U(inv->m_bag[bagSlot]->bagId).Send();
}

void ItemCliBagSlotRequest(int32_t bagSlot, int32_t value) {
  ItemCliInventory* inv = ItemCliContextGet()->own;
  if (bagSlot < 0 || value < 0 || bagSlot >= (int32_t)ITEM_BAG_SLOTS || !inv || !inv->m_bag[bagSlot])
    return;
  // This message names the bag by its slot number, where the moves above send its bag id.
  Record(114).U((uint32_t)bagSlot).U((uint32_t)value).Send();
}

void ItemCliMoveItemToInventory(uint32_t source, uint32_t inventory, uint32_t target) {
  // Zero ids and an unknown inventory are dropped silently; the log line comes only from Exists.
  if (!source || !inventory || !target || !ItemCliFindInventory(inventory) || !Exists(source, "the give") ||
      !Exists(target, "the give"))
    return;
  // The inventory goes first, unlike in the parameter list.
  Record(117).U(inventory).U(source).U(target).Send();
}

void ItemCliNotify118() { Send0(118); }
void ItemCliNotify119() { Send0(119); }
void ItemCliNotify120() { Send0(120); }
void ItemCliNotify121(uint32_t value) { Record(121).U(value).Send(); }
void ItemCliTransferGold(uint32_t gold, uint32_t storageGold) { Record(122).U(gold).U(storageGold).Send(); }

void ItemCliMoveBagItem(uint32_t item, int32_t bagSlot, int32_t slot) {
  const CItem* p = ItemCliFind(item);
  ASSERTMSG(p && p->GetBag(), "item->GetBag()");
  bool           empty;
  const uint32_t bag = BagIdOfSlot(bagSlot, &empty);
  Record(123).U(item).U(bag).U((uint32_t)(slot + 1)).Send();
}

void ItemCliUseToolItem(uint32_t item) {
  // Item 0 is turned away before Exists, so it leaves no log line.
  if (item && Exists(item, "the tool"))
    Record(124).U(item).Send();
}

void ItemCliApplyUpgrade(uint32_t a, uint32_t upgrade) {
  if (upgrade && Exists(upgrade, "the upgrade"))
    Record(125).U(a).U(upgrade).Send();
}

void ItemCliGiveItem(uint32_t inventory, uint32_t item) {
  if (ItemCliFindInventory(inventory) && item && Exists(item, "the give"))
    Record(126).U(inventory).U(item).Send();
}

void ItemCliNotify127() { Send0(127); }
void ItemCliNotify128() { Send0(128); }

void ItemCliSetEquipColor(uint32_t equipSlot, uint32_t color) {
  ASSERTMSG(equipSlot < ITEM_EQUIP_SLOTS, "slot < ITEM_EQUIP_SLOTS");
  ASSERTMSG(color < ITEM_COLORS, "color < ITEM_COLORS");
  Record(130).U(equipSlot).U(color).Send();
}

// Marks the stored equipment record as not valid before asking for a new one. The record is made,
// zeroed, on the first request for an inventory and reused afterwards. The request goes out even
// when the model doesn't know the inventory.
void ItemCliRequestEquipSpec(uint32_t inventory) {
  ItemCliInventory* inv = ItemCliFindInventory(inventory);
  if (inv) {
    if (!inv->m_equipSpec) {
      inv->m_equipSpec = new ItemCliEquipSpecRecord;
      memset(inv->m_equipSpec, 0, sizeof(*inv->m_equipSpec));
    }
    inv->m_equipSpec->valid = 0;
  }
  Record(131).U(inventory).Send();
}

void ItemCliPvpItemCreate(uint32_t inventory, uint32_t pvpItem, uint32_t count, const uint32_t* unlocks, uint32_t a,
                          uint32_t slot, uint32_t b) {
  ASSERTMSG(ItemCliFindInventory(inventory), "inventory");
  ASSERTMSG(count <= ITEM_UPGRADE_SLOTS, "count <= ITEM_UPGRADE_SLOTS");
  ASSERTMSG(pvpItem < ITEM_PVP_ITEM_COUNT, "pvpItem < ITEM_PVP_ITEM_COUNT");
  // ITEM_EQUIP_SLOTS itself is allowed here, as it stands for not equipped.
  ASSERTMSG(slot <= ITEM_EQUIP_SLOTS, "slot <= ITEM_EQUIP_SLOTS");
  for (uint32_t k = 0; k < count; ++k)
    ASSERTMSG(unlocks[k] < ITEM_PVP_UNLOCK_COUNT, "unlock < ITEM_PVP_UNLOCK_COUNT");
  // The unlocks travel as 2-byte elements with room for 4, while at most 3 are accepted, so the
  // last element is always zero. The message is 36 bytes long: seven words and 8 bytes of array.
  Record(132).U(inventory).U(pvpItem).Array(count, unlocks, 2, 4).U(a).U(slot).U(b).Send();
}
