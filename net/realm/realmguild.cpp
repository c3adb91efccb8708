// The test account's guild (game channel) and friends (authentication
// channel), built field by field from the client's incoming tables.
#include "net/realm/realmguild.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmgamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/net/cli/gcauthdesc.h"

namespace {

std::mutex            s_mutex;
bool                  s_enabled;
std::vector<uint32_t> s_requests;

// A guild's 16-byte key.
std::array<uint8_t, 16> Key(uint8_t k) {
  return {0x6B, k, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, (uint8_t)(k ^ 0x5A)};
}

// The seven tabard values (five 8-bit, one 16-bit, one 8-bit).
void Tabard(GameMsg& m) { m.U(0x34).U(0x5C).U(0x07).U(2).U(4).U(17).U(0); }

GameMsg Guild(uint32_t id) {
  return GameMsg(gamemsgdesc::kGuildInRows, (uint32_t)std::size(gamemsgdesc::kGuildInRows), id);
}
GameMsg Auth(uint32_t id) { return GameMsg(gcauthdesc::kInRows, (uint32_t)std::size(gcauthdesc::kInRows), id); }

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
  Guild(287).U(2).Block(Key(2).data(), 16).Text("Allied Realm").Text("ALLY").U(25).With(Tabard).U(1).U(300).U(0)
      .SendFull(conn);
  Guild(288).U(1).Block(Key(1).data(), 16).Text("Realm Guild").Text("RG").U(20).U(7).With(Tabard).U(1).U(500).U(3)
      .U(1).U(2).U(0).SendFull(conn);
  Guild(279).U(1).Block(Key(1).data(), 16).U(5).SendFull(conn);
  Guild(284).U(5).SendFull(conn);
  Guild(277).U(2).Block(Key(2).data(), 16).U(2).U(0).SendFull(conn);
  static const char* const kMembers[] = {"Realm Leader", "Realm Officer", "Realm Member", "Realm Recruit",
                                         "Realm Guest",  "Realm Veteran", "Realm Scout"};
  for (uint32_t i = 0; i < 7; ++i)
    Guild(294).Text(kMembers[i]).Text("").Text("").Text("").U(0).U(i).U(0).U(0).U(5 - i % 6).SendFull(conn);
  Guild(296).Text("Scout").SendFull(conn);
  Guild(298).U(0).Text("on patrol").SendFull(conn);
  Guild(299).U(1).U(2).SendFull(conn);
  Guild(300).U(1).SendFull(conn);
  Guild(297).Text("Realm Scout").SendFull(conn);
  Guild(302).Text("Welcome to the realm's guild.").Text("Realm Leader").SendFull(conn);
  Guild(290).Block(Key(3).data(), 16).Text("Inviting Guild").Text("INV").Text("Realm Herald").U(1).U(2).U(1)
      .SendFull(conn);
  Guild(286).U(1).Text("The guild was founded.").SendFull(conn);
  Guild(281).U(20).U(1).U(0).U(3).Text("Realm Guild").Text("RG").With(Tabard).SendFull(conn);
  Guild(281).U(10).U(1).U(1).U(4).Text("Allied Realm").Text("ALLY").With(Tabard).SendFull(conn);
  Guild(282).U(1).U(2).SendFull(conn);
  Guild(283).SendFull(conn);
  Guild(307).SendFull(conn);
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
    Guild(305).U(requestId).U(0).SendFull(conn);
}

void RealmGuildOnLogin(RealmConn* conn, uint32_t trans) {
  // Two friends (categories 1 and 2) and one more in category 1.
  Auth(10).U(trans).U(1).Block(Key(11).data(), 16).Text("Realm Friend").SendFull(conn);
  Auth(10).U(trans).U(2).Block(Key(12).data(), 16).Text("Realm Foe").SendFull(conn);
  Auth(10).U(trans).U(1).Block(Key(13).data(), 16).Text("Realm Pal").SendFull(conn);
  // Status and character names: {status, key, friend name, character name}.
  Auth(11).U(1).Block(Key(11).data(), 16).Text("Realm Friend").Text("Friendly Hero").SendFull(conn);
  Auth(11).U(3).Block(Key(13).data(), 16).Text("Realm Pal").Text("Pal Hero").SendFull(conn);
  // A location: {value, map, two values, friend name}.
  Auth(32).U(0).U(6).U(0).U(0).Text("Realm Friend").SendFull(conn);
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
