// The mission client is not built yet: no game master, district language
// English, no alternative content, game type 0, language changes go nowhere,
// and character summaries neither decode nor encode.
#include "base/rtl/log.h"
#include "ov/mission/missioncli.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "MissionCli: not built");
  }
}
}  // namespace

void MissionCliSetMap(uint32_t) { NotBuilt(); }
bool MissionCliIsGameMaster() {
  NotBuilt();
  return false;
}
void MissionCliSetTextLanguage(uint32_t) { NotBuilt(); }
void MissionCliSetAudioLanguage(uint32_t) { NotBuilt(); }
uint32_t MissionCliGetDistrictLanguage() {
  NotBuilt();
  return 0;
}
bool MissionCliIsAltContentTerritory() {
  NotBuilt();
  return false;
}
uint32_t MissionGameType(uint32_t, bool) {
  NotBuilt();
  return 0;
}

void MissionCliSummaryEncode(const MissionCliSummary*, CArray<uint8_t>*) { NotBuilt(); }
bool MissionCliSummaryDecode(uint32_t, const void*, MissionCliSummary*, bool* stale) {
  NotBuilt();
  if (stale)
    *stale = false;
  return false;
}
