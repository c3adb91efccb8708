// The account client is not built yet: no account feature is available.
#include "base/rtl/log.h"
#include "ov/account/acctcli.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"

uint32_t AccountCliGetFeatureUnused(uint32_t) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "AccountCli: not built");
  }
  return 0;
}

void AccountCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_ACCOUNT, GameMsgAcceptNotBuilt); }

// Nothing of the game state is kept yet: both hooks log once.
void AccountCliGameConnected() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "AccountCli: game connection hooks not built");
  }
}
void AccountCliGameReset() { AccountCliGameConnected(); }
