// The guild client's messages go out on the current game connection.
#include <cstring>

#include "base/rtl/log.h"
#include "net/msg/msgconn.h"
#include "ov/guild/cli/guildint.h"
#include "ov/net/cli/gcgame.h"

void GuildCliSend(uint32_t bytes, const void* record) {
  MsgConn* connection = GcGetGameConnection();
  if (!connection) {
    uint32_t id;
    memcpy(&id, record, 4);
    LogMsg(2, "GuildCli: message %u without a game connection", id);
    return;
  }
  MsgSend(connection, bytes, record);
}
