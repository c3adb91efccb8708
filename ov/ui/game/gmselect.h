#pragma once
// The game select UI messages: select an agent (0x100000b1) or a player's
// agent (0x100000b2), broadcast by the game view on a click and by the
// windows that select.
#include <cstdint>

enum : uint32_t {
  UI_MSG_GAME_SELECT        = 0x100000b1,  // const UiMsgGameSelect*
  UI_MSG_GAME_SELECT_PLAYER = 0x100000b2,  // const UiMsgGameSelect*, a player id for the agent
};
struct UiMsgGameSelect {
  enum : uint32_t {
    FLAG_DBL_CLICK    = 1,  // always with FLAG_DUE_TO_CLICK
    FLAG_DUE_TO_CLICK = 2,
    FLAG_NO_INTERACT  = 4,
  };
  uint32_t flags;
  uint32_t agent;
};
