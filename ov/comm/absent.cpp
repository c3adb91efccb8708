// The communication client is not built yet: posted texts go nowhere.
#include "ov/comm/commcli.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "CommCli: not built");
  }
}
}  // namespace

void CommCliPostCoded(uint32_t, const wchar_t*) { NotBuilt(); }
void CommCliReset() { NotBuilt(); }
