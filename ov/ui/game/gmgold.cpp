// Money as the item client holds it: the purses' limits of the moment.
#include "ov/item/itemcli.h"
#include "ov/ui/game/gmgold.h"

uint32_t GmGoldGetDepositMax() { return GmGoldDepositMax(ItemCliGetGold(), ItemCliGetStorageGold()); }
uint32_t GmGoldGetWithdrawMax() { return GmGoldWithdrawMax(ItemCliGetGold(), ItemCliGetStorageGold()); }
