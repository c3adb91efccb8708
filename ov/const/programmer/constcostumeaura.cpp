// Costume auras: the aura a worn costume set shows (CONST_AURAS for none).
// A file of its own: tests of the character client stand in for these two.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

uint32_t ConstCostumeBodyAura(uint32_t set) {
  ASSERT(set - 1 < COSTUME_BODY_COUNT);
  return kCostumeBodies[set - 1].aura;
}

uint32_t ConstCostumeHatAura(uint32_t set) {
  ASSERT(set - 1 < COSTUME_HAT_COUNT);
  return kCostumeHats[set - 1].aura;
}
