// The platform layer's window title is not built yet: the title goes nowhere.
#include "base/os/window.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Os: not built");
  }
}
}  // namespace

void OsSetAppTitle(const char*, bool) { NotBuilt(); }
