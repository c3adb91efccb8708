// The party client is not built yet: travel requests go nowhere.
#include "ov/party/partycli.h"

#include "base/rtl/log.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "PartyCli: not built");
  }
}
}  // namespace

void PartyCliTravelToDefault(uint32_t) { NotBuilt(); }
void PartyCliTravelToKey(const UiGameTransition*, uint32_t) { NotBuilt(); }
void PartyCliTravelToMission(uint32_t, int32_t, uint32_t, int32_t, uint32_t) { NotBuilt(); }

void PartyCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_PARTY, GameMsgAcceptNotBuilt); }

void PartyCliReset() { NotBuilt(); }
uint32_t PartyCliGetOwnPartyId() {
  NotBuilt();
  return 0;
}
