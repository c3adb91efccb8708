// The realm's trade partner (see realmtrade.h).
#include "net/realm/realmtrade.h"

#include <cstring>
#include <mutex>

#include "base/rtl/log.h"
#include "net/realm/realmgamemsg.h"
#include "net/realm/realmitem.h"

namespace {
std::mutex            s_mutex;
std::vector<uint32_t> s_seen;
}  // namespace

void RealmTradeStart(RealmConn* conn) {
  LogMsg(1, "Realm: player %u asks for a trade", REALM_TRADE_PARTNER);
  GameMsg(0).U(REALM_TRADE_PARTNER).Send(conn);
}

void RealmTradeIntroducePartner(RealmConn* conn) {
  // The partner's player record: its agent and name.
  GameMsg(88).U(REALM_TRADE_PARTNER).U(REALM_TRADE_PARTNER_AGENT).U(0).U(20).U(0).U(0).Text("Realm Trader").Send(conn);
}

void RealmTradeOnMessage(RealmConn* conn, uint32_t id, const void* msg) {
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_seen.push_back(id);
  }
  uint32_t a = 0;
  if (id == 0 || id == 2 || id == 3 || id == 5)
    memcpy(&a, static_cast<const uint8_t*>(msg) + 4, 4);
  LogMsg(1, "Realm: trade message %u (%u)", id, a);
  if (!conn)
    return;
  switch (id) {
    case 0: GameMsg(2).U(0).U(1).Send(conn); break;  // the session is open: one item slot in use
    case 1: GameMsg(1).U(2).Send(conn); break;       // cancelled
    case 3:
      GameMsg(1).U(0).Send(conn);
      // The partner's item first, then its submission with the gold: the
      // client shows the offer when it is submitted.
      RealmItemSendOffered(conn, 900);
      GameMsg(4).U(900).U(1).Send(conn);
      GameMsg(3).U(75).Send(conn);
      GameMsg(6).Send(conn);
      break;
    case 7:
      GameMsg(1).U(0).Send(conn);
      GameMsg(9).Send(conn);
      break;
    default: GameMsg(1).U(0).Send(conn); break;
  }
}

std::vector<uint32_t> RealmTradeSeen() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_seen;
}

void RealmTradeReset() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_seen.clear();
}
