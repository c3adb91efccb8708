// The mission client is not built yet: character summaries neither decode
// nor encode.
#include "ov/mission/missioncli.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "MissionCli: not built");
  }
}
}  // namespace

void MissionCliSummaryEncode(const MissionCliSummary*, CArray<uint8_t>*) { NotBuilt(); }
bool MissionCliSummaryDecode(uint32_t, const void*, MissionCliSummary*, bool* stale) {
  NotBuilt();
  if (stale)
    *stale = false;
  return false;
}
