// The player's hero pool as the party windows read it: the character
// client's hero data, whose two 8-bit server values carry the hero's
// primary and secondary profession. A file of its own, so that tests of the
// windows bring their own pool.
#include "ov/char/cli/charentry.h"
#include "ov/ui/game/gmwindows.h"

const CharCliPoolHero* CharCliHeroEnumPool(uint32_t* cursor) {
  static CharCliPoolHero entry;
  const CharCliHeroData* data = cursor ? CharCliEnumHeroData(cursor) : nullptr;
  if (!data)
    return nullptr;
  entry = {data->hero, data->agent != 0, data->values8[0], data->values8[1], data->level};
  return &entry;
}
