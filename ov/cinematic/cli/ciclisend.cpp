// The cinematic client's messages go out on the current game connection.
#include <cstring>

#include "base/rtl/log.h"
#include "net/msg/msgconn.h"
#include "ov/cinematic/cli/cicliapi.h"
#include "ov/net/cli/gcgame.h"

void CineCliSend(uint32_t bytes, const void* record) {
  MsgConn* connection = GcGetGameConnection();
  if (!connection) {
    uint32_t id;
    memcpy(&id, record, 4);
    LogMsg(2, "CinematicCli: message %u without a game connection", id);
    return;
  }
  MsgSend(connection, bytes, record);
}
