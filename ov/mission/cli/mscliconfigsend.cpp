// The mission messages these parts send, on the game connection.
#include "base/rtl/log.h"
#include "net/msg/msgconn.h"
#include "ov/mission/cli/mscliconfig.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/net/cli/gcgame.h"

void MissionCliMoreSend(uint32_t bytes, const void* record) {
  MsgConn* connection = GcGetGameConnection();
  if (!connection) {
    uint32_t id = *static_cast<const uint32_t*>(record);
    LogMsg(2, "MissionCli: message %u without a game connection", id);
    return;
  }
  MsgSend(connection, bytes, record);
}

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
