// Money as the item client holds it: the purses and their limits of the
// moment.
#include "ov/item/itemcli.h"
#include "ov/ui/game/gmgold.h"

void GmGoldGetPurses(uint32_t* characterGold, uint32_t* storageGold) {
  // No inventory yet (between maps, observing): both purses are empty.
  const bool inventory = ItemCliHasInventory() != 0;
  *characterGold       = inventory ? ItemCliGetGold() : 0;
  *storageGold         = inventory ? ItemCliGetStorageGold() : 0;
}

uint32_t GmGoldGetDepositMax() {
  uint32_t character, storage;
  GmGoldGetPurses(&character, &storage);
  return GmGoldDepositMax(character, storage);
}

uint32_t GmGoldGetWithdrawMax() {
  uint32_t character, storage;
  GmGoldGetPurses(&character, &storage);
  return GmGoldWithdrawMax(character, storage);
}
