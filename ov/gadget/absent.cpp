// The gadget client is not built yet: its messages are accepted and logged.
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/gadget/gadgetcli.h"

void GadgetCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_GADGET, GameMsgAcceptNotBuilt); }
