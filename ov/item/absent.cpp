// The item client is not built yet: no item exists.
#include "ov/item/itemcli.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"

namespace {
// The stubs that call this then give an empty answer; the static flag holds the notice to one log
// line however often they run.
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "ItemCli: not built");
  }
}
}  // namespace

bool ItemCliValidate(uint32_t) {
  NotBuilt();
  return false;
}

const ItemCliData* ItemCliGetData(uint32_t itemId) {
  // Validation answers false for every id here, so reaching this getter fails the assertion.
  ASSERTMSG(ItemCliValidate(itemId), "ItemCliValidate(itemId)");
  return nullptr;
}

void ItemCliSetEquipColor(uint32_t, uint32_t) { NotBuilt(); }

uint32_t ItemCliGetEquippedSlot(uint32_t) {
  NotBuilt();
  // This is one past the last equipment slot, so it reads as not equipped, whereas 0 would name a
  // real slot.
  return ITEM_EQUIP_SLOTS;
}

uint32_t ItemCliGetInventoryAgent() {
  NotBuilt();
  return 0;
}

uint32_t ItemCliGetEquippedItem(uint32_t, uint32_t, uint32_t* flags) {
  NotBuilt();
  if (flags)
    *flags = 0;
  return 0;
}

uint32_t ItemCliGetProfession(uint32_t) {
  NotBuilt();
  return 0;
}

void ItemCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_ITEM, GameMsgAcceptNotBuilt); }

void ItemCliReset() { NotBuilt(); }
void ItemCliTrackDownloads() { NotBuilt(); }
