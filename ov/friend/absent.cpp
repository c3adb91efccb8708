// The friend client is not built yet: no friend list and no status.
#include "ov/friend/friendcli.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "FriendCli: not built");
  }
}
}  // namespace

void FriendCliStart() { NotBuilt(); }
void FriendCliStop() { NotBuilt(); }
void FriendSetStatus(uint32_t) { NotBuilt(); }
void FriendCliReset() { NotBuilt(); }
