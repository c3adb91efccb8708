// The test account's guild (game channel) and friends (authentication
// channel), built field by field from the client's incoming tables.
#include "net/realm/realmguild.h"

#include <cstring>
#include <mutex>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/net/cli/gcauthdesc.h"

namespace {

std::mutex            s_mutex;
bool                  s_enabled;
std::vector<uint32_t> s_requests;

// A message at its full unpacked size, fields in descriptor order.
class Out {
 public:
  Out(const MsgSendRow* rows, uint32_t count, uint32_t id) {
    for (uint32_t i = 0; i < count; ++i)
      if (rows[i].desc[0] == id)
        m_row = &rows[i];
    ASSERT(m_row);
    m_size = MsgDescSize(m_row->desc, m_row->count, MSG_FIELD_LIMIT_LARGE);
    ASSERT(m_size <= sizeof(m_b));
    Put(&id, 4);
  }
  Out& U(uint32_t v) {
    Next();
    return Put(&v, 4);
  }
  Out& Key(uint8_t k) {
    Next();
    uint8_t key[16] = {0x6B, k, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, (uint8_t)(k ^ 0x5A)};
    return Put(key, 16);
  }
  Out& Text(const char* text) {
    const uint32_t units = MSG_FIELD_COUNT_GET(Next());
    for (uint32_t i = 0; i < units; ++i) {
      const uint8_t unit[2] = {i + 1 < units && i < strlen(text) ? (uint8_t)text[i] : (uint8_t)0, 0};
      Put(unit, 2);
    }
    return *this;
  }
  // The seven tabard values (five 8-bit, one 16-bit, one 8-bit).
  Out& Tabard() { return U(0x34).U(0x5C).U(0x07).U(2).U(4).U(17).U(0); }
  void Send(RealmConn* conn) {
    ASSERT(m_field == m_row->count);
    RealmSend(conn, m_size, m_b);
  }

 private:
  MsgDesc Next() {
    ASSERT(m_field < m_row->count);
    return m_row->desc[m_field++];
  }
  Out& Put(const void* p, uint32_t bytes) {
    ASSERT(m_at + bytes <= m_size);
    memcpy(m_b + m_at, p, bytes);
    m_at += bytes;
    return *this;
  }
  const MsgSendRow* m_row = nullptr;
  uint32_t          m_size = 0, m_at = 0, m_field = 1;
  uint8_t           m_b[2048] = {};
};

Out Guild(uint32_t id) { return Out(gamemsgdesc::kGuildInRows, (uint32_t)std::size(gamemsgdesc::kGuildInRows), id); }
Out Auth(uint32_t id) { return Out(gcauthdesc::kInRows, (uint32_t)std::size(gcauthdesc::kInRows), id); }

uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

}  // namespace

void RealmGuildEnable(bool on) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_enabled = on;
}

bool RealmGuildEnabled() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_enabled;
}

void RealmGuildRunWorld(RealmConn* conn) {
  // The allied guild, then the own guild's full record with its tabard.
  Guild(287).U(2).Key(2).Text("Allied Realm").Text("ALLY").U(25).Tabard().U(1).U(300).U(0).Send(conn);
  Guild(288).U(1).Key(1).Text("Realm Guild").Text("RG").U(20).U(7).Tabard().U(1).U(500).U(3).U(1).U(2).U(0).Send(
      conn);
  Guild(279).U(1).Key(1).U(5).Send(conn);
  Guild(284).U(5).Send(conn);
  Guild(277).U(2).Key(2).U(2).U(0).Send(conn);
  static const char* const kMembers[] = {"Realm Leader", "Realm Officer", "Realm Member", "Realm Recruit",
                                         "Realm Guest",  "Realm Veteran", "Realm Scout"};
  for (uint32_t i = 0; i < 7; ++i)
    Guild(294).Text(kMembers[i]).Text("").Text("").Text("").U(0).U(i).U(0).U(0).U(5 - i % 6).Send(conn);
  Guild(296).Text("Scout").Send(conn);
  Guild(298).U(0).Text("on patrol").Send(conn);
  Guild(299).U(1).U(2).Send(conn);
  Guild(300).U(1).Send(conn);
  Guild(297).Text("Realm Scout").Send(conn);
  Guild(302).Text("Welcome to the realm's guild.").Text("Realm Leader").Send(conn);
  Guild(290).Key(3).Text("Inviting Guild").Text("INV").Text("Realm Herald").U(1).U(2).U(1).Send(conn);
  Guild(286).U(1).Text("The guild was founded.").Send(conn);
  Guild(281).U(20).U(1).U(0).U(3).Text("Realm Guild").Text("RG").Tabard().Send(conn);
  Guild(281).U(10).U(1).U(1).U(4).Text("Allied Realm").Text("ALLY").Tabard().Send(conn);
  Guild(282).U(1).U(2).Send(conn);
  Guild(283).Send(conn);
  Guild(307).Send(conn);
  LogMsg(1, "Realm: guild world sent");
}

void RealmGuildOnRequest(RealmConn* conn, uint32_t id, const void* msg) {
  const uint32_t requestId = Field(msg, 4);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_requests.push_back(id);
  }
  LogMsg(1, "Realm: guild request %u (request id %u)", id, requestId);
  if (conn)
    Guild(305).U(requestId).U(0).Send(conn);
}

void RealmGuildOnLogin(RealmConn* conn, uint32_t trans) {
  // Two friends (categories 1 and 2) and one more in category 1.
  Auth(10).U(trans).U(1).Key(11).Text("Realm Friend").Send(conn);
  Auth(10).U(trans).U(2).Key(12).Text("Realm Foe").Send(conn);
  Auth(10).U(trans).U(1).Key(13).Text("Realm Pal").Send(conn);
  // Status and character names: {status, key, friend name, character name}.
  Auth(11).U(1).Key(11).Text("Realm Friend").Text("Friendly Hero").Send(conn);
  Auth(11).U(3).Key(13).Text("Realm Pal").Text("Pal Hero").Send(conn);
  // A location: {value, map, two values, friend name}.
  Auth(32).U(0).U(6).U(0).U(0).Text("Realm Friend").Send(conn);
  LogMsg(1, "Realm: friends sent with the log-in");
}

std::vector<uint32_t> RealmGuildRequests() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_requests;
}

void RealmGuildReset() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_requests.clear();
}
