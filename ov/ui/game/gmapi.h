#pragma once
// The game view's services that the UI shell uses.
// Declared here for callers; built with the game view.

#include <cstdint>

#include "ov/ui/uipref.h"

// The game-UI context: made with the UI context, reset when the account
// changes, destroyed with it.
void GmContextCreate();
void GmContextDestroy();
void GmContextReset();

// The game UI's mapping table of a mapped value preference; none (null, 0)
// for any other preference.
void GmPrefGetMappingTable(uint32_t pref, const UiPrefMappingPair** table, uint32_t* count);
