#pragma once
// Choice of a game account for a portal account with several: the choose
// button's rule. The names come from the game-server client, which keeps at
// most GC_GAME_ACCOUNTS_MAX of them.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  GAME_ACCOUNT_CHARS = 64,
  FLAG_TRANSACTION_ISSUED = 2,
};

// Choose is offered while no choice was sent and the selected name differs
// (exactly) from the name of the account already known (null or empty: none).
bool GameAccountChooseEnabled(uint32_t flags, const wchar_t* selected, const wchar_t* known);
