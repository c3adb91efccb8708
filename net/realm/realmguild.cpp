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

// Plays the server side of a guild and friends list by sending fixed sequences of messages, and
// answers the client's guild requests. RealmGuildRunWorld sends one of two worlds, chosen by
// s_window, and RealmGuildOnRequest reads the same flag to choose between a plain zero answer and
// a scripted one. Each message is built as a chain of fields whose order must match its row table.
// s_mutex guards the two flags and the request list; it is held to read or change them and
// released before messages are sent.
std::mutex            s_mutex;
// Stored and reported here, but not tested by the functions that send.
bool                  s_enabled;
bool                  s_window;
// Grows by one id per request, repeats included, until RealmGuildReset.
std::vector<uint32_t> s_requests;

// A guild's 16-byte key.
std::array<uint8_t, 16> Key(uint8_t k) {
  // The index sits in the second byte and again, XORed, in the last, so different indices give
  // different keys: Key(1) ends in 0x5B, Key(2) in 0x58.
  return {0x6B, k, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, (uint8_t)(k ^ 0x5A)};
}

// The seven tabard values (five 8-bit, one 16-bit, one 8-bit).
void Tabard(GameMsg& m) { m.U(0x34).U(0x5C).U(0x07).U(2).U(4).U(17).U(0); }

GameMsg Guild(uint32_t id) {
  return GameMsg(gamemsgdesc::kGuildInRows, (uint32_t)std::size(gamemsgdesc::kGuildInRows), id);
}
// Friends use their own row table, so the same id means a different message here than in Guild().
GameMsg Auth(uint32_t id) { return GameMsg(gcauthdesc::kInRows, (uint32_t)std::size(gcauthdesc::kInRows), id); }

// Copies the bytes because the offset may not be aligned for a uint32_t. The caller must pass a
// message of at least offset + 4 bytes; nothing is checked here.
uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

// The window's world: packed dates (days since 1900 low, minute high).
constexpr uint32_t kJoined = 46000 | (600u << 16), kInvited = 46010 | (720u << 16);
// Stand-in history texts (ov/ui/game/guild/testdata/uidata_guild.py).
constexpr uint32_t kHistoryFounded = 98971, kHistoryAllied = 98972;

void RunWindowWorld(RealmConn* conn) {
  Guild(287).U(2).Block(Key(2).data(), 16).Text("Allied Realm").Text("ALLY").U(45).With(Tabard).U(1).U(300).U(0)
      .SendFull(conn);
  Guild(287).U(3).Block(Key(3).data(), 16).Text("Invited Guild").Text("INV").U(25).With(Tabard).U(1).U(120).U(0)
      .SendFull(conn);
  Guild(288).U(1).Block(Key(1).data(), 16).Text("Realm Guild").Text("RG").U(50).U(7).With(Tabard).U(1).U(500).U(3)
      .U(1).U(2).U(0).SendFull(conn);
  Guild(279).U(1).Block(Key(1).data(), 16).U(5).SendFull(conn);
  Guild(284).U(5).SendFull(conn);
  Guild(277).U(1).Block(Key(1).data(), 16).U(3).U(kJoined).SendFull(conn);
  // Adding 3 changes only the day in the low half: 46000 becomes 46003 and the minute stays 600
  // (10:00).
  Guild(277).U(2).Block(Key(2).data(), 16).U(2).U(kJoined + 3).SendFull(conn);
  Guild(277).U(3).Block(Key(3).data(), 16).U(1).U(kInvited).SendFull(conn);
  // {name, shown name, further name, text, -, minutes offline, join date,
  // online status, rank}.
  struct Member {
    const char* name;
    uint32_t    minutes, online, rank;
  };
  // Ranks run from 5 down to 1, with 3 used twice. 190 minutes is the 3 h 10 min case; the recruit
  // pairs online status 0 with 0 minutes, which is offline without a last-seen time.
  static const Member kMembers[] = {{"Realm Leader", 0, 1, 5},  {"Realm Officer", 0, 1, 4},
                                    {"Realm Member", 190, 0, 3}, {"Realm Recruit", 0, 0, 3},
                                    {"Realm Guest", 0, 2, 2},    {"Realm Invitee", 30, 0, 1}};
  for (const Member& m : kMembers)
    Guild(294).Text(m.name).Text("").Text("Realm Alt").Text("").U(0).U(m.minutes).U(kJoined).U(m.online).U(m.rank)
        .SendFull(conn);
  Guild(302).Text("Welcome to the realm's guild.").Text("Realm Leader").SendFull(conn);
  // An alliance, a guest and a membership invitation: {key, guild, tag,
  // sender, date sent, minutes elapsed, kind}.
  Guild(290).Block(Key(4).data(), 16).Text("Grand Alliance").Text("GA").Text("Grand Herald").U(kInvited).U(5).U(0)
      .SendFull(conn);
  Guild(290).Block(Key(5).data(), 16).Text("Hall Keepers").Text("HK").Text("Hall Herald").U(kInvited).U(70).U(1)
      .SendFull(conn);
  Guild(290).Block(Key(6).data(), 16).Text("Recruiters").Text("REC").Text("Recruit Herald").U(kInvited).U(0).U(2)
      .SendFull(conn);
  // History lines go as coded text ids here, while the default world sends its event as plain
  // text.
  Guild(286).U(kJoined).Units(RealmCodedTextId(kHistoryFounded)).SendFull(conn);
  Guild(286).U(kJoined + 3).Units(RealmCodedTextId(kHistoryAllied)).SendFull(conn);
  Guild(283).SendFull(conn);
  Guild(307).SendFull(conn);
  LogMsg(1, "Realm: guild window world sent");
}

// The script's result of a request.
uint32_t ScriptedResult(uint32_t id) {
  // A request that falls to the default succeeds with 0. The promotion (187) relies on that: a
  // nonzero result for it would suppress the rank update in RealmGuildOnRequest.
  switch (id) {
    case 182: return 25;
    case 184: return 26;
    case 181: return 17;
    default: return 0;
  }
}


}  // namespace

void RealmGuildWindowWorld(bool on) {
  std::lock_guard<std::mutex> lock(s_mutex);
  // Takes effect at the next world or request; a world already sent is not sent again.
  s_window = on;
}

void RealmGuildEnable(bool on) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_enabled = on;
}

bool RealmGuildEnabled() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_enabled;
}

void RealmGuildRunWorld(RealmConn* conn) {
  bool window;
  {
    // The flag is copied in its own scope so that the lock is not held during the long run of
    // sends.
    std::lock_guard<std::mutex> lock(s_mutex);
    window = s_window;
  }
  if (window) {
    RunWindowWorld(conn);
    return;
  }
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
  // The index doubles as the minutes offline. Ranks go 5, 4, 3, 2, 1, 0 and wrap to 5 for the
  // seventh member. The bound 7 must follow the size of kMembers.
  for (uint32_t i = 0; i < 7; ++i)
    Guild(294).Text(kMembers[i]).Text("").Text("").Text("").U(0).U(i).U(0).U(0).U(5 - i % 6).SendFull(conn);
  // The pending values come first and 297 then names the member they apply to, so it has to stay
  // last. That member is already in the roster through 294.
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

// Sends the own guild's record again under the same index and key, now with status 50, before 301
// names the hall's mission.
void RealmGuildGiveHall(RealmConn* conn, uint32_t mission) {
  Guild(288).U(1).Block(Key(1).data(), 16).Text("Realm Guild").Text("RG").U(50).U(7).With(Tabard).U(1).U(500).U(3)
      .U(1).U(2).U(0).SendFull(conn);
  Guild(301).U(mission).SendFull(conn);
  const std::array<uint8_t, 16> key = Key(1);
  uint32_t                      words[4];
  // The key is logged as four native words: on a little-endian machine Key(1) prints as 0000016b
  // 00000000 00000000 5b000000.
  memcpy(words, key.data(), 16);
  LogMsg(1, "Realm: the guild's hall is mission %u (key %08x %08x %08x %08x)", mission, words[0], words[1], words[2],
         words[3]);
}

void RealmGuildOnRequest(RealmConn* conn, uint32_t id, const void* msg) {
  const uint32_t requestId = Field(msg, 4);
  bool window;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    // Recorded before any answer and even without a connection, so RealmGuildRequests also shows
    // requests that got no reply.
    s_requests.push_back(id);
    window = s_window;
  }
  if (!window) {
    LogMsg(1, "Realm: guild request %u (request id %u)", id, requestId);
    if (conn)
      Guild(305).U(requestId).U(0).SendFull(conn);
    return;
  }
  // Requests naming a member or a guild carry the name after the id (179
  // and 189: 32 units; 189 after its kind).
  std::string name;
  // The kind in 189 pushes its name from offset 8 to 12. Other ids leave the name empty, but 187
  // must stay in the list below because its name is sent again in 297.
  if (id == 189)
    name = RealmNameAt(msg, 12, 32);
  else if (id == 179)
    name = RealmNameAt(msg, 8, 32);
  else if (id == 177 || id == 178 || id == 182 || id == 184 || id == 187)
    name = RealmNameAt(msg, 8, 20);
  const uint32_t    result = ScriptedResult(id);
  LogMsg(1, "Realm: guild request %u (request id %u)%s%s answered %u", id, requestId, name.empty() ? "" : " ",
         name.c_str(), result);
  if (!conn)
    return;
  // The request id is echoed from the message, and this answer goes out before any rank update.
  Guild(305).U(requestId).U(result).SendFull(conn);
  if (id == 187 && result == 0) {
    // The promoted member's new rank: a pending update, then applied.
    Guild(300).U(4).SendFull(conn);
    // The rank sent is 4 whatever the member's rank was before.
    Guild(297).Text(name).SendFull(conn);
  }
}

void RealmGuildOnLogin(RealmConn* conn, uint32_t trans) {
  // Two friends (categories 1 and 2) and one more in category 1.
  Auth(10).U(trans).U(1).Block(Key(11).data(), 16).Text("Realm Friend").SendFull(conn);
  // This entry gets no status message below; only keys 11 and 13 do.
  Auth(10).U(trans).U(2).Block(Key(12).data(), 16).Text("Realm Foe").SendFull(conn);
  Auth(10).U(trans).U(1).Block(Key(13).data(), 16).Text("Realm Pal").SendFull(conn);
  // Status and character names: {status, key, friend name, character name}.
  Auth(11).U(1).Block(Key(11).data(), 16).Text("Realm Friend").Text("Friendly Hero").SendFull(conn);
  // Key and friend name repeat those of the matching message 10; keep them in step when changing
  // either.
  Auth(11).U(3).Block(Key(13).data(), 16).Text("Realm Pal").Text("Pal Hero").SendFull(conn);
  // A location: {value, map, two values, friend name}.
  Auth(32).U(0).U(6).U(0).U(0).Text("Realm Friend").SendFull(conn);
  LogMsg(1, "Realm: friends sent with the log-in");
}

std::vector<uint32_t> RealmGuildRequests() {
  std::lock_guard<std::mutex> lock(s_mutex);
  // Returns a copy made under the lock, so the caller can walk it while new requests arrive.
  return s_requests;
}

void RealmGuildReset() {
  std::lock_guard<std::mutex> lock(s_mutex);
  // Clears the list only; both flags keep their values.
  s_requests.clear();
}
