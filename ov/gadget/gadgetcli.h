#pragma once
// The gadget client: not built yet.

// Registers the gadget client's message tables on the game channel; until the
// client is built its messages are accepted and logged once.
void GadgetCliMsgRegister();
