// The UI shell is not built yet: it supplies no preference mapping tables,
// does not change the frame cap, and its start-up fails by closing the game
// context, so that the program quits cleanly once the download and update
// screens are done.
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/ui/ui.h"
#include "ov/ui/uicountdown.h"
#include "ov/ui/uiframerate.h"
#include "ov/ui/uipref.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Ui: not built");
  }
}
}  // namespace

void UiPrefMapping(uint32_t, const UiPrefMappingPair** table, uint32_t* count) {
  NotBuilt();
  *table = nullptr;
  *count = 0;
}

void UiSetFrameRateCap(uint32_t) { NotBuilt(); }

bool UiInitialize(LogQueue*, const void*) {
  NotBuilt();
  EventContextClose();
  return false;
}

void UiCreateRoot() { NotBuilt(); }
void UiShutdown() { NotBuilt(); }

// The countdown and the placement flags the game controls use: a countdown
// that never moves and no placement flags.
void    UiCountdownSet(float* countdown, int32_t seconds) {
  NotBuilt();
  *countdown = (float)seconds;
}
void    UiCountdownAdd(float*, float, bool* changed) {
  NotBuilt();
  if (changed)
    *changed = false;
}
int32_t UiCountdownGetSeconds(const float* countdown) { return (int32_t)*countdown; }
const wchar_t* UiCountdownFormat(const float*) {
  NotBuilt();
  return TextEncode(0);
}

uint32_t UiPlacementFlagsCompute(const FramePoint&, const FramePoint&, const FramePoint&, uint32_t) {
  NotBuilt();
  return 0;
}
