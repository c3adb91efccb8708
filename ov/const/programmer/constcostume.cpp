// Costume sets: items per profession and the reverse lookups.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

uint32_t ConstCostumeGetBody(uint32_t set, uint32_t slot, uint32_t profession) {
  // Sets count from 1. For set 0 the unsigned subtraction wraps to the largest value, so this one
  // comparison refuses both 0 and numbers past the end.
  ASSERT(set - 1 < COSTUME_BODY_COUNT);
  ASSERT(slot < 4);
  ASSERT(profession < CHAR_PROFESSIONS);
  return kCostumeBodies[set - 1].slots[profession][slot];
}

uint32_t ConstCostumeGetBodyValue(uint32_t set) {
  ASSERT(set - 1 < COSTUME_BODY_COUNT);
  return kCostumeBodies[set - 1].value;
}

uint32_t ConstCostumeGetHat(uint32_t set, uint32_t profession) {
  ASSERT(set - 1 < COSTUME_HAT_COUNT);
  ASSERT(profession < CHAR_PROFESSIONS);
  return kCostumeHats[set - 1].professions[profession];
}

uint32_t ConstCostumeGetHatValue(uint32_t set) {
  ASSERT(set - 1 < COSTUME_HAT_COUNT);
  return kCostumeHats[set - 1].value;
}

// Goes through the sets in order and compares only the given profession's items, so the lowest
// matching set wins and another profession's item finds nothing.
uint32_t ConstCostumeFindBodySet(uint32_t fileId, uint32_t profession) {
  ASSERT(profession < CHAR_PROFESSIONS);
  for (uint32_t s = 0; s < COSTUME_BODY_COUNT; ++s)
    for (uint32_t slot = 0; slot < COSTUME_BODY_SLOTS; ++slot)
      if (kCostumeBodies[s].slots[profession][slot] == fileId)
        return s + 1;
  // Set numbers start at 1, which leaves 0 free to mean no match.
  return 0;
}

uint32_t ConstCostumeFindHatSet(uint32_t fileId, uint32_t profession) {
  ASSERT(profession < CHAR_PROFESSIONS);
  for (uint32_t s = 0; s < COSTUME_HAT_COUNT; ++s)
    if (kCostumeHats[s].professions[profession] == fileId)
      return s + 1;
  return 0;
}
