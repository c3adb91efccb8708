// The mapped value preferences' tables come from the game UI.
#include "ov/ui/game/gmapi.h"
#include "ov/ui/uipref.h"

void UiPrefMapping(uint32_t pref, const UiPrefMappingPair** table, uint32_t* count) {
  *table = nullptr;
  *count = 0;
  GmSmallTableLookup(pref, table, count);
}
