// The trade client's messages go out on the current game connection.
#include "base/rtl/log.h"
#include "net/msg/msgconn.h"
#include "ov/net/cli/gcgame.h"
#include "ov/trade/tradecli.h"

void TradeCliSend(uint32_t bytes, const void* record) {
  MsgConn* connection = GcGetGameConnection();
  if (!connection) {
    LogMsg(2, "TradeCli: message %u without a game connection", MsgReadU32(record, 0));
    return;
  }
  MsgSend(connection, bytes, record);
}
