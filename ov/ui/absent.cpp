// The UI shell is not built yet: it supplies no preference mapping tables,
// does not change the frame cap, and its start-up fails by closing the game
// context, so that the program quits cleanly once the download and update
// screens are done.
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "ov/ui/ui.h"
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

HandleRec* UiPlaySound(const wchar_t*, uint32_t) {
  NotBuilt();
  return nullptr;
}
