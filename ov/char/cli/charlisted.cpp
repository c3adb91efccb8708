// The skills the windows list per chapter and profession: a walk over the
// constant skill table needing no client state, so that the store's pages
// can enumerate skills before (or without) a character.
#include "ov/char/cli/charentry.h"
#include "ov/const/const.h"

bool CharCliNextSkill(uint32_t chapter, uint32_t profession, uint32_t* cursor, uint32_t* skill) {
  for (;;) {
    *skill = ++*cursor;
    if (*cursor >= SKILLS) {
      *cursor = *skill = SKILLS;
      return false;
    }
    const ConstSkill* row = ConstSkillGet(*cursor);
    if (row->skillKind == 1 && (row->chapter & 0xFF) == chapter && row->profession == profession)
      return true;
  }
}
