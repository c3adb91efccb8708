// Moving items (gmitemhelpers.h).
#include "ov/ui/game/gmitemhelpers.h"

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/sound/snd.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/item/itemcli.h"

namespace {
void PlayItemSound(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  SndPlay(name, 0);
}

// The active hero of an agent, null for none.
const CharCliActiveHero* HeroOf(uint32_t agent) { return agent ? CharCliGetActiveHero(agent) : nullptr; }
}  // namespace

bool GmItemCanEquip(uint32_t equipMask) {
  ASSERTMSG(equipMask == (equipMask & EQUIP_MASK_ALL), "equipMask == (equipMask & EQUIP_MASK_ALL)");
  return (equipMask & 0x1FC) != 0;
}

bool GmItemUsesFirstSlots(uint32_t equipMask) {
  ASSERTMSG(equipMask == (equipMask & EQUIP_MASK_ALL), "equipMask == (equipMask & EQUIP_MASK_ALL)");
  return (equipMask & 0x3) != 0;
}

uint32_t GmItemGetInventoryAgent(uint32_t inventory) {
  if (!inventory)
    return 0;
  if (inventory == ItemCliGetInventoryAgent())
    return CharCliAgentGetControlled();
  uint32_t index = 0;
  while (const CharCliActiveHero* hero = CharCliEnumActiveHeroes(&index)) {
    if (hero->inventoryId == inventory)
      return hero->agent;
  }
  return 0;
}

uint32_t GmItemGetAgentBag(uint32_t agent) {
  if (!agent)
    return 0;
  if (agent == CharCliAgentGetControlled())
    return ItemCliGetInventoryAgent();
  const CharCliActiveHero* hero = HeroOf(agent);
  return hero ? hero->inventoryId : 0;
}

bool GmItemEquip(uint32_t item, uint32_t agent) {
  if (!item || !agent) {
    LogMsg(1, "GmItemEquip: item %u or agent %u missing", item, agent);
    return false;
  }
  if (agent == CharCliAgentGetControlled()) {
    PlayItemSound(ITEM_SOUND_EQUIP);
    CharCliUseItem(item);
    return true;
  }
  if (HeroOf(agent)) {
    PlayItemSound(ITEM_SOUND_EQUIP);
    CharCliUseItemOn(agent, item);
    return true;
  }
  // A hero removed while its item was dragged onto it.
  LogMsg(1, "GmItemEquip: agent %u is neither the player nor an active hero", agent);
  return false;
}

bool GmItemUnequip(uint32_t agent, uint32_t equipSlot, int32_t bagSlot, uint32_t slot) {
  const bool player = agent && agent == CharCliAgentGetControlled();
  if (!player && !HeroOf(agent)) {
    LogMsg(1, "GmItemUnequip: agent %u is neither the player nor an active hero", agent);
    return false;
  }
  // The bag's id comes from the player's own inventory, which must exist,
  // and a bag slot the item client knows (-1: the first with room).
  if ((bagSlot != -1 && (bagSlot < 0 || bagSlot >= (int32_t)ITEM_BAG_SLOTS)) || !ItemCliHasInventory()) {
    LogMsg(1, "GmItemUnequip: bag slot %d refused", bagSlot);
    return false;
  }
  PlayItemSound(ITEM_SOUND_MOVE);
  const uint32_t bag = ItemCliGetBagIdOfSlot(bagSlot);
  if (player)
    CharCliItemRequest77(equipSlot, bag, slot);
  else
    CharCliItemRequest78(agent, equipSlot, bag, slot);
  return true;
}

void GmItemMove(uint32_t item, uint32_t bag, uint32_t slot, uint32_t quantity) {
  // The item, or part of its stack, may be gone by the time a drag or a
  // split dialog ends.
  if (!item || !ItemCliValidate(item)) {
    LogMsg(1, "GmItemMove: item %u unknown", item);
    return;
  }
  if (!quantity || bag >= ITEM_BAG_SLOTS) {
    LogMsg(1, "GmItemMove: item %u quantity %u to bag %u refused", item, quantity, bag);
    return;
  }
  uint32_t ownBagSlot = ITEM_BAG_SLOTS, ownBagCount = 0;
  ItemCliGetOwnedBagInfo(item, &ownBagSlot, &ownBagCount);
  if (ownBagSlot != ITEM_BAG_SLOTS && ownBagCount)
    return;  // a bag is never moved with items in it
  const uint32_t equipSlot = ItemCliGetEquippedSlot(item);
  const uint32_t total     = ItemCliGetQuantity(item);
  if (equipSlot == ITEM_EQUIP_SLOTS) {
    if (ownBagSlot != ITEM_BAG_SLOTS)
      ItemCliMoveBagItem(item, (int32_t)bag, (int32_t)slot);
    else if (quantity == total)
      ItemCliMoveItem(item, (int32_t)bag, slot);
    else if (quantity < total)
      ItemCliMoveItemPart(item, quantity, (int32_t)bag, slot);
    else
      LogMsg(1, "GmItemMove: item %u holds %u, not %u", item, total, quantity);
    return;
  }
  // An equipped item moves whole, out of its owner's equipment.
  if (quantity != total) {
    LogMsg(1, "GmItemMove: equipped item %u holds %u, not %u", item, total, quantity);
    return;
  }
  const uint32_t agent = GmItemGetInventoryAgent(ItemCliGetOwnerAgent(item));
  if (!agent) {
    LogMsg(1, "GmItemMove: no owner of equipped item %u", item);
    return;
  }
  GmItemUnequip(agent, equipSlot, (int32_t)bag, slot);
}
