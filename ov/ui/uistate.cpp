// The UI state query: the game root answers it; without one the UI has no
// state. Kept apart from the game root so that start-up asks without it.
#include "engine/frame/frame.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

int UiGetState() {
  int32_t state = UI_STATE_NONE;
  FrameBroadcastMessage(UI_MSG_GET_STATE, &state, nullptr);
  return state;
}
