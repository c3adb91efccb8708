// The character client is not built yet: no character preference block is sent.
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

void CharCliSendPrefs(uint32_t, const void*) { NotBuilt(); }

void CharCliSetCreationProfession(uint32_t, uint32_t) { NotBuilt(); }

uint32_t CharCliGetChapter() {
  NotBuilt();
  return 0;
}
void CharCliGetSecondaryAndLevel(uint32_t* secondaryProfession, uint32_t* level) {
  NotBuilt();
  *secondaryProfession = 0;
  *level = 0;
}
bool CharCliGetStatsVisible(uint32_t) {
  NotBuilt();
  return false;
}
