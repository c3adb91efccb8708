// Guild services, emblems, cape patterns and trims.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

// The service must be in range, and both prices are written, so neither pointer may be null.
void ConstGuildGetService(uint32_t service, uint32_t* price, uint32_t* price2) {
  ASSERT(service < GUILD_SERVICES);
  *price = kGuildServices[service].price;
  *price2 = kGuildServices[service].price2;
}

uint32_t ConstGuildGetEmblemCount() { return GUILD_EMBLEMS; }
uint32_t ConstGuildGetValidEmblemCount() { return GUILD_EMBLEMS_VALID; }
// The bound is the full count, not the valid one, and an index past it reads entry 0 instead of
// asserting.
uint32_t ConstGuildGetEmblem(uint32_t index) { return kEmblems[index < GUILD_EMBLEMS ? index : 0]; }

uint32_t ConstGuildGetCapePatternCount() { return GUILD_CAPE_PATTERNS; }
const ConstCapePattern* ConstGuildGetCapePattern(uint32_t index) {
  return &kCapePatterns[index < GUILD_CAPE_PATTERNS ? index : 0];
}

uint32_t ConstGuildGetCapeTrimCount() { return GUILD_CAPE_TRIMS; }
uint32_t ConstGuildGetCapeTrim(uint32_t index) { return kCapeTrims[index < GUILD_CAPE_TRIMS ? index : 0]; }
