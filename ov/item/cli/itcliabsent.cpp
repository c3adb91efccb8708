// The item client's parts not built yet: items' definitions are unknown.
#include "base/rtl/log.h"
#include "ov/item/itemcli.h"

namespace {
bool Unknown(uint32_t* def) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "ItemCli: items' definitions are not built");
  }
  if (def)
    *def = 0;
  return false;
}
}  // namespace

bool ItemCliGetItemDef(uint32_t, uint32_t* def) { return Unknown(def); }
bool ItemCliGetLootDef(uint32_t, uint32_t* def) { return Unknown(def); }
