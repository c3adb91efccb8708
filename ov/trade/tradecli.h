#pragma once
// The trade client: not built yet.

// Registers the trade client's message tables on the game channel; until the
// client is built its messages are accepted and logged once.
void TradeCliMsgRegister();

// Clears the trade at the end of the game connection (mission client).
void TradeCliClear();
