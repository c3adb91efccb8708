// The item client is not built yet: no item exists.
#include "ov/item/itemcli.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"

bool ItemCliValidate(uint32_t) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "ItemCli: not built");
  }
  return false;
}

const ItemCliData* ItemCliGetData(uint32_t itemId) {
  ASSERTMSG(ItemCliValidate(itemId), "ItemCliValidate(itemId)");
  return nullptr;
}

uint32_t ItemCliGetProfession(uint32_t itemId) {
  ItemCliValidate(itemId);
  return 0;
}
