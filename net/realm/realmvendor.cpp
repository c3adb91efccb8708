// The realm's guild and account vendors (realmvendor.h).
#include "net/realm/realmvendor.h"

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "net/realm/realmgamemsg.h"
#include "net/realm/realmguild.h"
#include "net/realm/realmitem.h"
#include "net/realm/realmprogress.h"

namespace {

enum : uint32_t {
  KIND_ACCOUNT = 0, KIND_GUILD_SERVICE = 5, KIND_FACTION = 6, KIND_REGISTER = 8, KIND_TABARD = 9,
  OFFERED = 0x7FFE, OWNED = 0x6,
  REASON_GOLD = 3, REASON_NAME_TAKEN = 14,
  // The texts' room in the client's requests (UTF-16 units).
  NAME_UNITS = 32, TAG_UNITS = 6, NAMED_UNITS = 122,
};
constexpr char kTakenGuild[] = "Realm Guild";

uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}
// A text of UTF-16 units up to its terminator, '?' for units beyond ASCII.
std::string Text(const void* msg, uint32_t offset, uint32_t units) {
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  std::string    s;
  for (uint32_t i = 0; i < units; ++i) {
    const uint32_t u = p[2 * i] | (uint32_t)p[2 * i + 1] << 8;
    if (!u)
      break;
    s += u < 0x80 ? (char)u : '?';
  }
  return s;
}

void Done(RealmConn* conn, uint32_t kind) {
  if (conn)
    GameMsg(203).U(kind).Send(conn);
}
void Refused(RealmConn* conn, uint32_t kind, uint32_t reason) {
  LogMsg(1, "Realm: vendor transaction %u refused, reason %u", kind, reason);
  if (conn)
    GameMsg(197).U(kind).U(reason).Send(conn);
}
// The gold of a request, paid; false (refused, reason 3) when the player
// has too little.
bool Paid(RealmConn* conn, uint32_t kind, uint32_t gold) {
  if (!conn || RealmItemPay(conn, gold))
    return true;
  Refused(conn, kind, REASON_GOLD);
  return false;
}

void RunGuildVendor(RealmConn* conn) {
  LogMsg(1, "Realm: guild vendor %u offers services 0x%X (owned 0x%X), faction 0, registration at %u, tabard at %u "
            "and the account name", kRealmMerchant, OFFERED, OWNED, kRealmRegisterPrice, kRealmTabardPrice);
  RealmItemAddGold(conn, kRealmVendorGold);
  GameMsg(195).U(kRealmMerchant).Send(conn);
  GameMsg(199).U(KIND_GUILD_SERVICE).U(OFFERED).U(OWNED).Send(conn);
  GameMsg(200).U(KIND_FACTION).U(0).Send(conn);
  GameMsg(194).U(KIND_REGISTER).U(kRealmRegisterPrice).Send(conn);
  GameMsg(194).U(KIND_TABARD).U(kRealmTabardPrice).Send(conn);
  GameMsg(194).U(KIND_ACCOUNT).U(0).Send(conn);
}

void OnGuildService(RealmConn* conn, const void* msg) {
  const uint32_t gold = Field(msg, 4), service = Field(msg, 8);
  LogMsg(1, "Realm: guild service 50: service %u for %u gold", service, gold);
  if (Paid(conn, KIND_GUILD_SERVICE, gold))
    Done(conn, KIND_GUILD_SERVICE);
}

void OnRegister(RealmConn* conn, const void* msg) {
  const uint32_t    price = Field(msg, 4);
  const std::string name = Text(msg, 8, NAME_UNITS), tag = Text(msg, 8 + 2 * NAME_UNITS, TAG_UNITS);
  LogMsg(1, "Realm: guild register 52: \"%s\" [%s] for %u gold", name.c_str(), tag.c_str(), price);
  if (name == kTakenGuild) {
    Refused(conn, KIND_REGISTER, REASON_NAME_TAKEN);
    return;
  }
  if (!Paid(conn, KIND_REGISTER, price))
    return;
  Done(conn, KIND_REGISTER);
  if (conn)
    RealmGuildRunWorld(conn);
}

void OnTabard(RealmConn* conn, const void* msg) {
  const uint32_t price = Field(msg, 4);
  uint32_t       w[7];
  for (uint32_t i = 0; i < 7; ++i)
    w[i] = Field(msg, 8 + 4 * i);
  LogMsg(1, "Realm: guild tabard 54 for %u gold: %u %u %u %u %u %u %u", price, w[0], w[1], w[2], w[3], w[4], w[5],
         w[6]);
  if (Paid(conn, KIND_TABARD, price))
    Done(conn, KIND_TABARD);
}

void OnNamed(RealmConn* conn, const void* msg) {
  const uint32_t    kind = Field(msg, 4);
  const std::string name = Text(msg, 8, NAMED_UNITS);
  LogMsg(1, "Realm: named transaction 76 of kind %u: \"%s\"", kind, name.c_str());
  if (kind != KIND_ACCOUNT)
    return;
  Done(conn, KIND_ACCOUNT);
  if (conn)
    GameMsg(49).Text(name).Send(conn);
}

}  // namespace

bool RealmVendorRun(RealmConn* conn, const std::string& text) {
  if (text == "guildvendor") {
    RunGuildVendor(conn);
    return true;
  }
  return false;
}

bool RealmVendorOnMessage(RealmConn* conn, uint32_t id, const void* msg) {
  switch (id) {
    case 50: OnGuildService(conn, msg); return true;
    case 51:
      LogMsg(1, "Realm: guild faction 51: %u, faction %u, %u points", Field(msg, 4), Field(msg, 8), Field(msg, 12));
      Done(conn, KIND_FACTION);
      return true;
    case 52: OnRegister(conn, msg); return true;
    case 53: LogMsg(1, "Realm: guild request 53: %u", Field(msg, 4)); return true;
    case 54: OnTabard(conn, msg); return true;
    case 76: OnNamed(conn, msg); return true;
    default: return false;
  }
}
