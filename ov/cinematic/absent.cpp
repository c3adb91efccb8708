// The cinematic client is not built yet: its messages are accepted and logged.
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/cinematic/cinecli.h"

void CineCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_CINEMATIC, GameMsgAcceptNotBuilt); }
