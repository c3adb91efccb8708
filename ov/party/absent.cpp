// The party client's operations that are not built yet: logged once.
#include "base/rtl/log.h"
#include "ov/party/partycli.h"

void PartyCliOnNotice(uint32_t, uint32_t) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "PartyCli: the notice of character message 52 not built");
  }
}
