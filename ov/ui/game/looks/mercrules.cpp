// The mercenary roster's rules: the account's slot count, the slot a picked
// index selects, the chatter's steps and texts.
#include "ov/ui/game/looks/looks.h"

namespace {
const uint32_t kChatterTexts[MERC_CHATTERS] = {93735, 93751, 93767, 93783, 93799, 93815, 93831,
                                               93847, 93863, 93879, 93927, 93943, 93895, 93911};
}  // namespace

uint32_t GmMercSlotCount(uint32_t a, uint32_t b, uint32_t c) {
  // Server amounts: a sum past 32 bits is as many as 8.
  uint64_t sum = (uint64_t)a + b + c;
  return sum > MERC_SLOTS ? MERC_SLOTS : (uint32_t)sum;
}

uint32_t GmMercSlotOf(uint32_t index, uint32_t count) { return index < count ? index : 0; }

int32_t GmMercChatterStep(int32_t chatter, bool up) {
  const int32_t next = chatter + (up ? 1 : -1);
  if (next < 0)
    return (int32_t)MERC_CHATTERS - 1;
  if (next >= (int32_t)MERC_CHATTERS)
    return 0;
  return next;
}

uint32_t GmMercChatterText(int32_t chatter) {
  return chatter >= 0 && chatter < (int32_t)MERC_CHATTERS ? kChatterTexts[chatter] : 0;
}
