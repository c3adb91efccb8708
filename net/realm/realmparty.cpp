// The realm's parties: the party part of the game world and the answers to
// the party requests. The world: the player's own party (party 1, the
// player leading) with a henchman and a hero, an invitation from party 2,
// party search entries (the own advertisement 1 paired with 2), battles,
// the formation lists and a tournament batch (tournament 7 with the
// player's party entered and a bracket of two). Answers: 150 (enter) with
// 440 then 441, 151 with 439; 161 with 469; 162 with 481 (refused, code
// 10), 163 with 482, 164 with 483, 165 with 481 {80}; 173 (ready) with a
// wait (472) that the next 173 ends; 174 to 176 with a redirect (420) to
// the mission asked for (or mission 2), an outpost.
#include "net/realm/realmparty.h"

#include <cstring>
#include <ctime>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmgamemsg.h"
#include "ov/char/gamemsgdesc.h"

namespace {
using namespace gamemsgdesc;

uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

constexpr uint32_t kOwnParty   = 1;
constexpr uint32_t kOtherParty = 2;
constexpr uint32_t kHenchman   = 110;
constexpr uint32_t kHero       = 111;
constexpr uint32_t kTournament = 7;

bool s_waiting;

void SearchEntry(RealmConn* conn, uint32_t id, const char* description, const char* leader) {
  GameMsg(476).U(id).U(1).U(0).U(1).U(2).U(3).U(4).Text(description).Text(leader).U(1).U(2).U(3).U(0).Send(conn);
}

void Battle(RealmConn* conn, uint32_t msg, uint32_t index, uint32_t type, const char* name, uint32_t value) {
  GameMsg(msg).U(index).U(type).Text(name).U(value).U(1).U(0).Send(conn);
}

void BracketEntry(RealmConn* conn, uint32_t party, const char* name, const char* tag, uint32_t opponent) {
  GameMsg m(375);
  m.U(party).Text(name).Text(tag).U(opponent);
  for (int i = 0; i < 4; ++i)
    m.U(i);
  m.U(10).U(11);
  for (int i = 0; i < 4; ++i)
    m.U(i);
  m.U(12).U(13).U(1).U(2).U(3).U(0);
  m.Send(conn);
}

void Redirect(RealmConn* conn, uint32_t mission) {
  uint8_t address[24];
  RealmAcctGameAddress(address);
  GameMsg(420).Block(address, 24).U(1).U(0xFD).U(mission ? mission : 2).U(0).U(0x42).Send(conn);
  LogMsg(1, "Realm: party travel redirected to mission %u", mission ? mission : 2);
}

}  // namespace

void RealmPartyRunWorld(RealmConn* conn, uint32_t playerId) {
  s_waiting = false;
  // Server seconds count from 2001-01-01.
  const uint32_t serverSeconds = (uint32_t)(time(nullptr) - 978307200);
  // The own party, built, then named with the player leading.
  GameMsg(465).U(kOwnParty).Send(conn);
  GameMsg(458).U(kOwnParty).U(playerId).U(2).Send(conn);
  GameMsg(466).U(kOwnParty).Send(conn);
  GameMsg(433).U(kOwnParty).U(1).Send(conn);
  GameMsg(446).U(kOwnParty).U(kHenchman).Text("Realm Henchman").U(1).U(2).Send(conn);
  GameMsg(449).U(kOwnParty).U(playerId).U(kHero).U(3).U(0).Send(conn);
  // An invitation from another party.
  GameMsg(465).U(kOtherParty).Send(conn);
  GameMsg(458).U(kOtherParty).U(2).U(0).Send(conn);
  GameMsg(466).U(kOtherParty).Send(conn);
  GameMsg(452).U(kOtherParty).Send(conn);
  // The party search: the own advertisement paired with another one.
  SearchEntry(conn, 1, "Realm Party", "Aria");
  SearchEntry(conn, 2, "Looking for a group", "Bram");
  SearchEntry(conn, 3, "Gone", "Cato");
  GameMsg(477).U(1).Send(conn);
  GameMsg(474).U(1).U(2).Send(conn);
  GameMsg(479).U(2).U(5).U(6).Send(conn);
  GameMsg(480).U(2).U(7).U(8).Send(conn);
  GameMsg(478).U(3).Send(conn);
  // Battles.
  GameMsg(435).Send(conn);
  Battle(conn, 434, 1, 0, "Realm Arena", 8);
  Battle(conn, 434, 2, 1, "Team Arena", 4);
  Battle(conn, 436, 3, 2, "Hidden Arena", 0);
  GameMsg(437).Send(conn);
  GameMsg(438).U(3).Send(conn);
  // Formation lists: two ids, one triple.
  GameMsg(470).Ids16({10, 11}).StructWords(1, {1, 2, 3}).Send(conn);
  // A tournament batch: tournament 7 an hour ahead, the player's party in
  // it, a bracket of two.
  GameMsg(366).Send(conn);
  GameMsg(368)
      .U(kTournament).U(1).U(59884).U(100298).U(serverSeconds).U(0).U(0).U(serverSeconds + 3600)
      .U(1).U(2).U(3).U(1).U(4)
      .U(1).U(2).U(3).U(4).U(5)
      .U(0).U(1).U(2).U(0).U(1)
      .Send(conn);
  GameMsg(372).U(kTournament).U(kOwnParty).U(1).Text("Realm Party").Send(conn);
  BracketEntry(conn, kOwnParty, "Realm Party", "RP", 1);
  BracketEntry(conn, kOtherParty, "Other Party", "OP", 0);
  GameMsg(376).U(kTournament).U(1).U(0).Send(conn);
  GameMsg(367).Send(conn);
  LogMsg(1, "Realm: parties sent");
}

void RealmPartyOnMessage(RealmConn* conn, uint32_t id, const void* msg) {
  LogMsg(1, "Realm: party message %u", id);
  if (!conn)
    return;
  switch (id) {
    case 150:
      GameMsg(440).Send(conn);
      GameMsg(441).Send(conn);
      return;
    case 151: GameMsg(439).U(5).Send(conn); return;
    case 161: GameMsg(469).U(0).Send(conn); return;
    case 162: GameMsg(481).U(10).Send(conn); return;
    case 163: GameMsg(482).Text("The mission is full").Send(conn); return;
    case 164: GameMsg(483).U(1).Send(conn); return;
    case 165: GameMsg(481).U(80).Send(conn); return;
    case 173:
      s_waiting = !s_waiting;
      GameMsg(472).U(s_waiting ? 1 : 0).U(s_waiting ? 1 : 0).Text(s_waiting ? "Waiting for the other party" : "")
          .Send(conn);
      return;
    case 174:
    case 176: Redirect(conn, 0); return;
    case 175: Redirect(conn, Field(msg, 4)); return;
    default: return;
  }
}
