// The game data tables (items, materials, ...) are not built yet: dye colours
// read the identity entry, which tints nothing.
#include "base/rtl/log.h"
#include "ov/const/const.h"

const ConstColorEntry* ConstItemGetColorMaterial(unsigned, unsigned) {
  static const ConstColorEntry kIdentity = {128, 64, 0, 64, 128};
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "Game data constant tables are not built: dye colours are not applied");
  }
  return &kIdentity;
}
