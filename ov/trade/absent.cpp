// The trade client is not built yet: its messages are accepted and logged.
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/trade/tradecli.h"

void TradeCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_TRADE, GameMsgAcceptNotBuilt); }

// No trade is kept yet: nothing to clear.
void TradeCliClear() {}
