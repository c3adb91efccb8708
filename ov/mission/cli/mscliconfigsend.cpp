// Fireworks.
#include "base/rtl/log.h"
#include "net/msg/msgconn.h"
#include "ov/mission/cli/mscliconfig.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/net/cli/gcgame.h"

// The map's environment effects come with the map core; until then the
// fireworks are logged once.
void MissionCliFireworksStart(const uint32_t*, uint32_t show) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "MissionCli: fireworks (show %u) need the map's environment, not built", show);
  }
}
void MissionCliFireworksStop() {}
