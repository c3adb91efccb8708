// The character client's display flags are not built yet: no stat is visible.
#include "ov/char/charcli.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "CharCli: not built");
  }
}
}  // namespace

bool CharCliGetStatsVisible(uint32_t) {
  NotBuilt();
  return false;
}
