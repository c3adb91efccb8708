#pragma once
// The account client's services that the UI shell uses.
// Declared here for callers; built with the account client.

#include <cstdint>

// The amount of an account feature still available (granted minus used);
// 0 when the account has none.
uint32_t AccountCliGetFeatureUnused(uint32_t feature);

// Registers the account client's message tables on the game channel; until the
// client is built its messages are accepted and logged once.
void AccountCliMsgRegister();

// The game connection's hooks, called by the mission client: a connect
// notice and the reset of the account's game state at the connection's end.
void AccountCliGameConnected();
void AccountCliGameReset();
