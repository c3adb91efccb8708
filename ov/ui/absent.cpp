// The root frame and the screens below it are not built yet: creating the
// root closes the game context, so that the program quits cleanly once the
// UI has started, and without a game root the UI has no state.
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "ov/ui/ui.h"

void UiCreateRoot() {
  LogMsg(1, "Ui: root frame not built");
  EventContextClose();
}

int UiGetState() { return UI_STATE_NONE; }
