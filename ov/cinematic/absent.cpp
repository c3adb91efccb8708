// The cinematic client is not built yet: its messages are accepted and logged.
#include "base/rtl/log.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/cinematic/cinecli.h"

void CineCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_CINEMATIC, GameMsgAcceptNotBuilt); }

// No scene can run yet: logged once.
void CinematicCliReset() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "CinematicCli: reset: not built");
  }
}
