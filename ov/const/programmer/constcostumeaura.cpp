// Costume auras: not in the tables yet, so no set has one.
#include "base/rtl/log.h"
#include "ov/const/const.h"

namespace {
uint32_t NoAura() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Const: costume auras not in the tables");
  }
  return CONST_AURAS;
}
}  // namespace

uint32_t ConstCostumeBodyAura(uint32_t) { return NoAura(); }
uint32_t ConstCostumeHatAura(uint32_t) { return NoAura(); }
