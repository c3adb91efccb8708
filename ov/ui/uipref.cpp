// The mapped value preferences' tables: the tournament window's party order
// (value preference 0), the rest from the game UI.
#include "ov/ui/game/autotourn/atn.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/uipref.h"

void UiPrefMapping(uint32_t pref, const UiPrefMappingPair** table, uint32_t* count) {
  *table = nullptr;
  *count = 0;
  if (pref == ATN_PREF_PARTY_SORT) {
    *table = AtnPartySortValues;
    *count = 2;
    return;
  }
  GmSmallTableLookup(pref, table, count);
}
