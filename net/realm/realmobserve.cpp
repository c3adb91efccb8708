// The realm's observable games and the observer's requests (realmobserve.h).
#include "net/realm/realmobserve.h"

#include <cstring>
#include <mutex>
#include <string>

#include "base/rtl/log.h"
#include "net/realm/realmchat.h"
#include "net/realm/realmgamemsg.h"

namespace {

// A game: key, mission, running minutes, type, event, teams (0 to 2: the
// message holds two at most) with names, colours and whether a cape shows.
struct Game {
  uint32_t    key, mission, minutes, type, event, teams;
  const char* names[2];
  uint32_t    colours[2];
  bool        capes[2];
};

// Every type (0 to 9 and an unknown 11), events of each kind for type 0
// (none, special 3 and 12, unnamed 25, named 100), one, two and no teams.
const Game kGames[] = {
    {0x0B000001, 1, 12, 0, 0, 2, {"Red Oaks", "Blue Rivers"}, {1, 2}, {true, false}},
    {0x0B000002, 1, 3, 0, 3, 2, {"Dawn", "Dusk"}, {3, 4}, {true, true}},
    {0x0B000003, 2, 45, 0, 12, 1, {"Lone Wolves", ""}, {5, 0}, {true, false}},
    {0x0B000004, 1, 7, 0, 25, 2, {"North", "South"}, {1, 2}, {false, false}},
    {0x0B000005, 3, 90, 0, 100, 2, {"Eagles", "Hawks"}, {6, 7}, {false, true}},
    {0x0B000006, 1, 20, 1, 0, 2, {"Arena A", "Arena B"}, {1, 2}, {false, false}},
    {0x0B000007, 2, 5, 2, 0, 2, {"Guild One", "Guild Two"}, {1, 2}, {true, true}},
    {0x0B000008, 3, 61, 3, 0, 2, {"Heroes", "Villains"}, {3, 5}, {false, false}},
    {0x0B000009, 1, 2, 4, 0, 2, {"Left", "Right"}, {1, 2}, {false, false}},
    {0x0B00000A, 2, 33, 5, 0, 1, {"Solo", ""}, {4, 0}, {false, false}},
    {0x0B00000B, 3, 15, 6, 0, 2, {"Codex A", "Codex B"}, {2, 3}, {false, false}},
    {0x0B00000C, 1, 1, 7, 0, 2, {"Alliance", "Horde"}, {1, 2}, {false, false}},
    {0x0B00000D, 2, 240, 8, 0, 2, {"Old Guard", "New Blood"}, {6, 1}, {false, false}},
    {0x0B00000E, 3, 9, 9, 0, 2, {"Watchers", "Wardens"}, {2, 7}, {false, false}},
    {0x0B00000F, 1, 4, 11, 0, 0, {"", ""}, {0, 0}, {false, false}},
};
constexpr uint32_t kGameCount = sizeof(kGames) / sizeof(kGames[0]);

std::mutex            s_mutex;
uint32_t              s_answers;  // lists sent for 141
std::vector<uint32_t> s_requests;

// The list after n answers: the first n games gone (at most five), as many
// new ones (copies of them under new keys) come, started just now.
std::vector<Game> List(uint32_t n) {
  const uint32_t    gone = n < 5 ? n : 5;
  std::vector<Game> out(kGames + gone, kGames + kGameCount);
  for (uint32_t i = 0; i < gone; ++i) {
    Game g    = kGames[i];
    g.key     = 0x0B000100 + i;
    g.minutes = 0;
    out.push_back(g);
  }
  return out;
}

void Send(RealmConn* conn, const Game& g) {
  GameMsg msg(412);
  msg.U(g.key).U(g.mission).U(g.minutes).U(g.type).U(g.event).U(0).Struct(g.teams);
  for (uint32_t t = 0; t < g.teams; ++t) {
    // Flags: bit 1, the cape; a cape of colours 1 to 3, pattern 1, trim 2,
    // emblem 3, no overlay.
    msg.Element().U(g.capes[t] ? 2 : 0).U(g.colours[t]).U(1).U(2).U(3).U(1).U(2).U(3).U(0);
    msg.Units(RealmChatCoded(g.names[t]));
  }
  msg.EndStruct().Send(conn);
}

void Line(RealmConn* conn, const std::string& text, bool good) {
  GameMsg(430).Units(RealmChatCoded(text)).Send(conn);
  GameMsg(377).U(good ? 1 : 0).Send(conn);
}

}  // namespace

void RealmObserveReset() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_answers = 0;
  s_requests.clear();
}

std::vector<uint32_t> RealmObserveGames() {
  std::lock_guard<std::mutex> lock(s_mutex);
  std::vector<uint32_t>       keys;
  for (const Game& g : List(s_answers ? s_answers - 1 : 0))
    keys.push_back(g.key);
  return keys;
}

std::vector<uint32_t> RealmObserveRequests() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_requests;
}

void RealmObserveOnRequest(RealmConn* conn, uint32_t id, const void* msg) {
  uint32_t value = 0;
  memcpy(&value, static_cast<const uint8_t*>(msg) + 4, 4);
  if (id == 30) {
    LogMsg(1, "Realm: automatic observer camera %u", value);
    return;
  }
  if (id == 141) {
    std::vector<Game> games;
    uint32_t          n = 0;
    {
      std::lock_guard<std::mutex> lock(s_mutex);
      n     = s_answers++;
      games = List(n);
    }
    LogMsg(1, "Realm: observe list %u: %u games", n, (uint32_t)games.size());
    if (!conn)
      return;
    for (const Game& g : games)
      Send(conn, g);
    GameMsg(413).Send(conn);
    return;
  }
  if (id != 140)
    return;
  bool listed = false;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_requests.push_back(value);
    for (const Game& g : List(s_answers ? s_answers - 1 : 0))
      listed = listed || g.key == value;
  }
  LogMsg(1, "Realm: observe game %08x %s", value, listed ? "accepted" : "refused");
  if (conn)
    Line(conn, listed ? "You are watching the game." : "That game has ended.", listed);
}

void RealmObserveRunWorld(RealmConn* conn) {
  LogMsg(1, "Realm: the player observes (468), a rival team's party 3 (team 7f)");
  if (!conn)
    return;
  GameMsg(428).U(3).U(0x7F).U(1).U(2).U(0).Text("Rival Party").Send(conn);
  GameMsg(468).Send(conn);
}
