// Feats, manifests, configuration, observing, progress, summaries, teams and
// scores are not built yet: their messages are accepted and logged once,
// their queries answer none, configuration names their defaults, and
// summaries neither pack nor unpack.
#include <cstring>

#include "base/rtl/log.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"

namespace {
bool s_logged[512];
bool s_notBuilt;
void NotBuilt() {
  if (!s_notBuilt) {
    s_notBuilt = true;
    LogMsg(1, "MissionCli: feats, manifests, observing, progress, summaries, teams and scores: not built");
  }
}
}  // namespace

uint32_t MissionCliHandleMore(const void* msg) {
  uint32_t id;
  memcpy(&id, msg, 4);
  if (id < 512 && !s_logged[id]) {
    s_logged[id] = true;
    LogMsg(1, "MissionCli: message %u: not built", id);
  }
  return 1;
}
void     MissionCliMoreStop() {}
void     MissionCliMoreReset() {}
void     MissionCliMoreDestroy() {}
void     MissionCliMoreResume() { NotBuilt(); }
void     MissionCliMoreConnected() {}
bool     MissionCliValidateTeam(uint32_t) { return false; }
uint32_t MissionCliTeamGetParty(uint32_t, uint32_t) { return 0; }
uint32_t MissionCliTeamGetPartyCount() { return 0; }
uint32_t MissionCliPartyGetColor(uint32_t) { return 0; }

uint32_t MissionCliGetNamedValue(const wchar_t*, uint32_t defaultValue) { return defaultValue; }
void     MissionCliSummaryEncode(const MissionCliSummary*, CArray<uint8_t>*) { NotBuilt(); }
bool     MissionCliSummaryDecode(uint32_t, const void*, MissionCliSummary*, bool* stale) {
  NotBuilt();
  if (stale)
    *stale = false;
  return false;
}
