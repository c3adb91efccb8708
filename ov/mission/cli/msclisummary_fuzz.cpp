// Summary bytes of any size and content: unpacking never reads past them,
// and what unpacks packs to the current version and unpacks to the same
// words unconverted.
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "ov/mission/missioncli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  MissionCliSummary    s;
  bool                 converted = false;
  if (!MissionCliUnpackSummary((uint32_t)size, size ? bytes.data() : nullptr, &s, &converted))
    return 0;
  ASSERT(s.itemCount <= MISSION_SUMMARY_ITEMS);
  ASSERT(s.chapter <= 15 && s.level <= 31 && s.pvp <= 1 && s.secondaryProfession <= 15 && s.statsVisibility <= 1);
  CArray<uint8_t> again;
  MissionCliPackSummary(&s, &again);
  ASSERT(again.Count() == 37 + 5 * s.itemCount);
  MissionCliSummary back;
  ASSERT(MissionCliUnpackSummary(again.Count(), again.Ptr(), &back, &converted) && !converted);
  ASSERT(!memcmp(&back, &s, sizeof(s)));
  return 0;
}
