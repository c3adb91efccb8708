// The character client is not built yet: no character preference block is sent.
#include "ov/char/charcli.h"

#include "base/rtl/log.h"

void CharCliSendPrefs(uint32_t, const void*) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "CharCli: not built");
  }
}

// Without the character client every appearance property reads 0 and
// packing leaves the word unchanged.
uint32_t CharCliAppearanceUnpack(uint32_t, uint32_t) { return 0; }
uint32_t CharCliAppearancePack(uint32_t, uint32_t, uint32_t appearance) { return appearance; }
