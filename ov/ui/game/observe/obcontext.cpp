// The observer UI context: an empty record made and freed with the game UI
// context. Nothing of the browser lives in it.
#include "base/rtl/err.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/observe/observe.h"

namespace {
ObContext* s_context;
}  // namespace

void ObContextCreate() {
  ASSERTMSG(!s_context, "!s_context");
  s_context = new ObContext{};
}

void ObContextDestroy() {
  delete s_context;
  s_context = nullptr;
}

// Nothing to clear on a map or character change.
void ObContextReset() {}

ObContext* ObContextGet() {
  ASSERTMSG(s_context, "s_context");
  return s_context;
}
