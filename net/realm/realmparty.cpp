// The realm's parties: the party part of the game world and the answers to
// the party requests. The world, sent once the client is in its map (its
// 143 or 142 after the game login): the player's own party (party 1, the
// player leading) with a henchman and a hero, an invitation from party 2,
// an invitation of the own party to party 3 (two players),
// party search entries (the own advertisement 1 paired with 2), battles
// and a tournament batch (tournament 7 with the
// player's party entered and a bracket of two, tournament 8 of type 0 ahead,
// removed once a bracket is asked for, tournament 9 of type 1 under way with
// two instances, the player's party in the second). Answers: 148 with the
// bracket of twelve parties of an instance of tournament 9; 150 (enter)
// with the hall's battles and 440 (entering), 151 while entering with 441
// (else 439); 152 with the formation lists (470: two
// missions, one foe option); 161 with 469; 162 while entering with 481
// {80} and 441 for a battle offered (else 481, code 10), 163 with the map change into game mission 6 (408, 404), 164 with
// 483, 165 with 481 {80}; 173 (ready) with a wait (472) that the next 173
// ends; 174 to 176 with a redirect (420) to the mission asked for (or
// mission 2), an outpost. Formation: 153 (mode) with 445; 154 (accept)
// removes the invitation (454) and party 2's player joins (458); 155 and
// 156 remove the invitation (453, 454); 157 adds the agent as a henchman
// (446); 158 invites a party of that player (451); 159 invites Bram (player
// 6, party 6), who accepts (456, then 458), any other name is refused (481
// {40}); 160 (leave) takes the henchman, the hero and the joined players
// away (447, 450, 463); 166 and 167 kick a henchman or player (447, 463).
// The party search: 168 advertises as the own advertisement 1 (476), 169
// withdraws it (478), 170 and 171 ask and withdraw a request (474, 475),
// 172 changes its type (480); "!partysearch" in the chat adds
// advertisements of every type, battles of every type, the player's hero
// pool and three henchmen on offer; "!minions" (in a game map) the own
// party's team agents: the player's pet and a minion (monster flag 0x100)
// and a spirit (0x4000), members of the party's team.
#include "net/realm/realmparty.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmchar.h"
#include "net/realm/realmchat.h"
#include "net/realm/realmgamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "worldgen.inc"

namespace {
using namespace gamemsgdesc;

uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

constexpr uint32_t kOwnParty   = 1;
constexpr uint32_t kOtherParty = 2;
constexpr uint32_t kInvitedParty = 3;
constexpr uint32_t kHenchman   = 110;
constexpr uint32_t kHero       = 111;
constexpr uint32_t kTournament = 7;
constexpr uint32_t kTournSoon  = 8;
constexpr uint32_t kTournOn    = 9;
constexpr uint32_t kPlayerParty = 5;   // a party made for an invited player
constexpr uint32_t kBramParty   = 6;
constexpr uint32_t kBramPlayer  = 6;
constexpr uint32_t kUnknownName = 40;  // the notice of a name the realm does not know

bool s_waiting;
bool s_tournSoonSent;
// The party is entering (440 sent, 441 not yet): the hall's battles offered.
bool s_entering;
// The player owed the parties since its game login (0: none owed).
uint32_t s_owedTo;
// The players who joined the own party since the world was sent, and the
// player that leads it.
std::vector<uint32_t> s_joined;
uint32_t              s_leaderId;

// A party of one player, named, linked to the own party by `link` (451 an
// invitation of the own party, 452 one to it).
void PartyOfOne(RealmConn* conn, uint32_t party, uint32_t player, const char* name, uint32_t link) {
  GameMsg(87).U(player).Text(name).Send(conn);
  GameMsg(465).U(party).Send(conn);
  GameMsg(458).U(party).U(player).U(0).Send(conn);
  GameMsg(466).U(party).Send(conn);
  GameMsg(link).U(party).Send(conn);
}

// A player joins the own party.
void Join(RealmConn* conn, uint32_t player) {
  GameMsg(458).U(kOwnParty).U(player).U(0).Send(conn);
  s_joined.push_back(player);
  LogMsg(1, "Realm: player %u joined the party", player);
}

void SearchEntry(RealmConn* conn, uint32_t id, const char* description, const char* leader) {
  GameMsg(476).U(id).U(1).U(0).U(1).U(2).U(3).U(4).Text(description).Text(leader).U(1).U(2).U(3).U(0).Send(conn);
}

void Battle(RealmConn* conn, uint32_t msg, uint32_t index, uint32_t type, const char* name, uint32_t value) {
  GameMsg(msg).U(index).U(type).Text(name).U(value).U(1).U(0).Send(conn);
}

// An advertisement of the party search (476): {id, district, language,
// members, second count, search type, mode, description, leader, the
// leader's professions and level, order}.
void SearchAd(RealmConn* conn, uint32_t id, uint32_t district, uint32_t language, uint32_t type, const char* text,
              const char* leader, uint32_t members) {
  GameMsg(476).U(id).U(district).U(language).U(members).U(0).U(type).U(0).Text(text).Text(leader).U(1).U(2).U(20)
      .U(id).Send(conn);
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

// A tournament record (368, or 371 to change one): times in server seconds,
// the status text's total, phase and done counts, the instances and the
// size line's two values, the extra value, the entry cost and the period.
struct RealmTourn {
  uint32_t id, type, nameText, descriptionText, start, end, next;
  uint32_t total, phase, done, instances, size1, size2, extra, ticketType, ticketCount, period;
};
void Tournament(RealmConn* conn, uint32_t serverSeconds, const RealmTourn& t) {
  GameMsg(368)
      .U(t.id).U(t.type).U(t.nameText).U(t.descriptionText).U(serverSeconds).U(t.start).U(t.end).U(t.next)
      .U(0).U(0).U(t.total).U(t.phase).U(t.done)
      .U(0).U(t.instances).U(t.size1).U(t.size2).U(0)
      .U(t.extra).U(t.ticketType).U(t.ticketCount).U(0).U(t.period)
      .Send(conn);
}

// A bracket entry of tournament 9: its opponent (0xFFFF none), results,
// rank, list flag and status.
void TournEntry(RealmConn* conn, uint32_t party, const std::string& name, const char* tag, uint32_t opponent,
                uint32_t wins, uint32_t rank, uint32_t listed, uint32_t status) {
  GameMsg m(375);
  m.U(party).Text(name.c_str()).Text(tag).U(opponent);
  m.U(wins).U(1).U(0).U(2).U(40 + wins).U(7 * party);  // results B: four bytes, two words
  m.U(wins / 2).U(0).U(1).U(1).U(20 + wins).U(3 * party);  // results A
  m.U(rank).U(listed).U(0).U(status);
  m.Send(conn);
}

void Redirect(RealmConn* conn, uint32_t mission) {
  uint8_t address[24];
  RealmAcctGameAddress(address);
  GameMsg(420).Block(address, 24).U(1).U(0xFD).U(mission ? mission : 2).U(0).U(0x42).Send(conn);
  LogMsg(1, "Realm: party travel redirected to mission %u", mission ? mission : 2);
}

// A travel request (175) {mission, territory, district, language}: logged
// with its fields; a district the realm does not know (4094) is refused
// (481, code 10), any other travels by a redirect to the mission.
constexpr uint32_t kUnknownDistrict = 4094;
void Travel(RealmConn* conn, const void* msg) {
  const uint32_t mission = Field(msg, 4), territory = Field(msg, 8), district = Field(msg, 12);
  const uint32_t language = Field(msg, 16);
  LogMsg(1, "Realm: travel request mission %u territory %u language %u district %u", mission, territory, language,
         district);
  if (district == kUnknownDistrict) {
    GameMsg(481).U(10).Send(conn);
    LogMsg(1, "Realm: travel to district %u refused", district);
    return;
  }
  Redirect(conn, mission);
  RealmWorldTravelled(mission);
}

// The outpost's company for the party search: the player's hero pool and
// three henchmen on offer (112) of professions 1, 3 and 8 (182).
void SearchCompany(RealmConn* conn) {
  RealmCharRunHeroPool(conn);
  static const uint32_t kHenchmen[3][2] = {{120, 1}, {121, 3}, {122, 8}};
  for (const auto& h : kHenchmen) {
    GameMsg(182).U(h[0]).U(h[1]).U(0).U(0).Send(conn);
    GameMsg(112).U(h[0]).Send(conn);
  }
}

// Entering (150): the battles a guild hall offers while the party enters,
// then 440. Battle 3 is the open entry of tournament 10, which the own
// party is entered in (party value 1) and whose tickets are of type 0, so
// that the battle guide may enter it; battle 8 (type 8) is never listed.
constexpr uint32_t kTournHall = 10;
struct HallBattle {
  uint32_t index, type;
  const char* name;
  uint32_t value, tournament;
};
constexpr HallBattle kHallBattles[] = {
    {1, 0, "Guild Battle", 0, 0}, {2, 3, "Named", 0, 0},  {3, 7, "Hall", 0, kTournHall},
    {4, 4, "Realm", 3, 0},        {5, 5, "Practice", 0, 0}, {6, 10, "Ten", 0, 0}, {8, 8, "Eight", 0, 0},
};

const HallBattle* HallBattleAt(uint32_t index) {
  for (const HallBattle& b : kHallBattles)
    if (b.index == index)
      return &b;
  return nullptr;
}

void EnterHall(RealmConn* conn) {
  const uint32_t serverSeconds = (uint32_t)(time(nullptr) - 978307200);
  GameMsg(435).Send(conn);
  Tournament(conn, serverSeconds, {kTournHall, 1, 59882, 59881, serverSeconds + 3600, serverSeconds + 7200,
                                   serverSeconds + 3600, 4, 0, 0, 1, 4, 2, 0, 0, 1, 0});
  GameMsg(373).U(kTournHall).U(0).Send(conn);
  GameMsg(372).U(kTournHall).U(kOwnParty).U(1).Text("Realm Party").Send(conn);
  for (const HallBattle& b : kHallBattles)
    GameMsg(434).U(b.index).U(b.type).Text(b.name).U(b.value).U(1).U(b.tournament).Send(conn);
  GameMsg(440).Send(conn);
  s_entering = true;
  LogMsg(1, "Realm: entering, %u battles offered", (uint32_t)(sizeof(kHallBattles) / sizeof(kHallBattles[0])));
}

// A battle joined (162 {index, name}) while entering: logged, the join
// answered as allowed (481 {80}, which ends the join request), and the
// party leaves the hall for it (441 ends the entering).
void JoinBattle(RealmConn* conn, const void* msg) {
  const uint32_t    index = Field(msg, 4);
  const std::string name  = RealmNameAt(msg, 8, 64);
  const HallBattle* b     = s_entering ? HallBattleAt(index) : nullptr;
  if (!b) {
    LogMsg(1, "Realm: battle %u refused", index);
    GameMsg(481).U(10).Send(conn);
    return;
  }
  if (b->tournament)
    LogMsg(1, "Realm: battle %u of tournament %u entered", index, b->tournament);
  else
    LogMsg(1, "Realm: battle %u entered \"%s\"", index, name.c_str());
  s_entering = false;
  GameMsg(481).U(80).Send(conn);
  GameMsg(441).Send(conn);
}

// Entering cancelled (151): 441 while entering, else refused (439).
void CancelEnter(RealmConn* conn) {
  if (!s_entering) {
    GameMsg(439).U(42).Send(conn);
    return;
  }
  s_entering = false;
  GameMsg(441).Send(conn);
  LogMsg(1, "Realm: entering cancelled");
}

}  // namespace

void RealmPartyRunWorld(RealmConn* conn, uint32_t playerId) {
  s_waiting = false;
  s_entering = false;
  s_joined.clear();
  s_leaderId = playerId;
  // Server seconds count from 2001-01-01.
  const uint32_t serverSeconds = (uint32_t)(time(nullptr) - 978307200);
  // The own party, built, then named with the player leading.
  GameMsg(465).U(kOwnParty).Send(conn);
  GameMsg(458).U(kOwnParty).U(playerId).U(2).Send(conn);
  GameMsg(466).U(kOwnParty).Send(conn);
  GameMsg(433).U(kOwnParty).U(1).Send(conn);
  GameMsg(446).U(kOwnParty).U(kHenchman).Text("Realm Henchman").U(1).U(2).Send(conn);
  GameMsg(449).U(kOwnParty).U(playerId).U(kHero).U(3).U(0).Send(conn);
  // The character's mission mode flag: the party may choose its mode.
  GameMsg(111).U(1).Send(conn);
  // An invitation from another party.
  GameMsg(465).U(kOtherParty).Send(conn);
  GameMsg(458).U(kOtherParty).U(2).U(0).Send(conn);
  GameMsg(466).U(kOtherParty).Send(conn);
  GameMsg(452).U(kOtherParty).Send(conn);
  // The own party's invitation to a party of two.
  GameMsg(465).U(kInvitedParty).Send(conn);
  GameMsg(458).U(kInvitedParty).U(4).U(1).Send(conn);
  GameMsg(458).U(kInvitedParty).U(5).U(1).Send(conn);
  GameMsg(466).U(kInvitedParty).Send(conn);
  GameMsg(451).U(kInvitedParty).Send(conn);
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
  // A tournament batch: tournament 7 an hour ahead, the player's party in
  // it, a bracket of two.
  GameMsg(366).Send(conn);
  GameMsg(368)
      .U(kTournament).U(1).U(59884).U(100298).U(serverSeconds).U(0).U(0).U(serverSeconds + 3600)
      .U(1).U(2).U(3).U(1).U(4)
      .U(1).U(2).U(3).U(4).U(5)
      .U(0).U(1).U(2).U(0).U(1)
      .Send(conn);
  // Tournament 8 (type 0, period 0) from 2027-01-15 18:00, tournament 9
  // (type 1, period 4) under way since 2026-06-01 12:00 with two instances,
  // the player's party in the second; fixed dates, so that the windows show
  // the same on every run. Their brackets come on request (148).
  constexpr uint32_t kSoonStart = 821728800, kOnStart = 802008000;
  Tournament(conn, serverSeconds, {kTournSoon, 0, 59883, 59880, kSoonStart, kSoonStart + 86400, kSoonStart, 8, 0, 0, 1,
                                   8, 4, 500, 2, 1, 0});
  Tournament(conn, serverSeconds, {kTournOn, 1, 59882, 59881, kOnStart, kOnStart + 10800, kOnStart + 3600, 4, 2, 2, 2,
                                   3, 4, 0, 1, 3, 4});
  GameMsg(372).U(kTournament).U(kOwnParty).U(1).Text("Realm Party").Send(conn);
  GameMsg(372).U(kTournOn).U(2).U(1).Text("Realm Party").Send(conn);
  BracketEntry(conn, kOwnParty, "Realm Party", "RP", 1);
  BracketEntry(conn, kOtherParty, "Other Party", "OP", 0);
  GameMsg(376).U(kTournament).U(1).U(0).Send(conn);
  GameMsg(367).Send(conn);
  s_tournSoonSent = true;
  LogMsg(1, "Realm: parties sent");
}

void RealmPartyRunSearch(RealmConn* conn) {
  // Advertisements of every search type in districts 1 and 2 and languages
  // 0 and 2; party 11 asks the own party (1), the own party asked 12.
  const char* leaders[5] = {"Dana", "Edda", "Finn", "Gale", "Hale"};
  for (uint32_t t = 0; t < 5; ++t)
    SearchAd(conn, 10 + t, 1 + t % 2, t % 2 ? 2 : 0, t, "Realm search", leaders[t], 1 + t);
  GameMsg(474).U(11).U(1).Send(conn);
  GameMsg(474).U(1).U(12).Send(conn);
  // Battles of every type; 6 and 7 belong to tournaments 7 and 9.
  const char* names[11] = {"Arena", "Team", "Hidden", "Named", "Ladder", "Guild", "Cup", "Open", "Eight", "Nine",
                           "Ten"};
  for (uint32_t t = 0; t < 11; ++t)
    GameMsg(434).U(20 + t).U(t).Text(names[t]).U(t).U(1).U(t == 6 ? kTournament : t == 7 ? kTournOn : 0).Send(conn);
  GameMsg(437).Send(conn);
  SearchCompany(conn);
  LogMsg(1, "Realm: party search sent");
}

void RealmPartyRunMinions(RealmConn* conn) {
  // Two monster classes of the generated monster: minions (flag 0x100) and
  // spirits (0x4000); the agents stand beside the player's.
  constexpr uint32_t kMinionClass = 2, kSpiritClass = 3, kTeam = 0x7E, kPlayerAgent = 100;
  static const struct {
    uint32_t    agent, monsterClass;
    const char* name;
  } kAgents[] = {{120, kMinionClass, "Realm Pet"}, {121, kMinionClass, "Realm Minion"}, {122, kSpiritClass, "Realm Spirit"}};
  for (uint32_t c : {kMinionClass, kSpiritClass}) {
    GameMsg(85)
        .U(c).U(kWorldgenMonster.model).U(kWorldgenMonster.skin).U(0).U(0)
        .U(kWorldgenMonster.flags | (c == kMinionClass ? 0x100u : 0x4000u))
        .U(0).U(3)
        .Units(RealmChatCoded(c == kMinionClass ? "Minion" : "Spirit"))
        .Send(conn);
    GameMsg(86).U(c).Words({kWorldgenMonster.geometry}).Send(conn);
  }
  // Without the agent messages only the classes, the pet and the team.
  if (RealmAgentEnabled()) {
    float x = 0, y = 0;
    RealmAgentServerPosition(kPlayerAgent, &x, &y);
    float side = -120;
    for (const auto& a : kAgents) {
      RealmAgentCreate(conn, a.agent, 0x20000000u | a.monsterClass, 1, x + 200, y + side, 150, 1);
      side += 120;
    }
  }
  // The pet is the player's (177 {agent, owner, name, values, behaviour}).
  GameMsg(177).U(kAgents[0].agent).U(kPlayerAgent).Text(kAgents[0].name).U(0).U(0).U(1).Send(conn);
  for (const auto& a : kAgents)
    GameMsg(169).U(a.agent).U(kTeam).U(0x20000000u | a.monsterClass).Send(conn);
  LogMsg(1, "Realm: team agents 120 (pet) and 121 (minion) and 122 (spirit) sent");
}

void RealmPartyOwe(uint32_t playerId) { s_owedTo = playerId; }

void RealmPartyWhenPlaced(RealmConn* conn) {
  if (!s_owedTo || !conn)
    return;
  const uint32_t player = s_owedTo;
  s_owedTo = 0;
  RealmPartyRunWorld(conn, player);
}

void RealmPartyTournInstance(RealmConn* conn, uint32_t tournament, uint32_t instance) {
  LogMsg(1, "Realm: mission message 148: tournament %u instance %u", tournament, instance);
  if (!conn)
    return;
  if (tournament == kTournament && instance == 1) {
    BracketEntry(conn, kOwnParty, "Realm Party", "RP", 1);
    BracketEntry(conn, kOtherParty, "Other Party", "OP", 0);
    GameMsg(376).U(kTournament).U(1).U(0).Send(conn);
    return;
  }
  if (tournament != kTournOn || instance < 1 || instance > 2) {
    LogMsg(1, "Realm: no bracket of tournament %u instance %u", tournament, instance);
    return;
  }
  // Twelve parties: four mutual pairs, one naming a paired party, one
  // alone, a mutual pair both out (status 5: listed single); two not
  // listed in the first category (flag 0). The player's party leads
  // instance 2.
  static const struct {
    uint32_t opponent, wins, rank, listed, status;
  } kEntries[12] = {
      {1, 2, 1, 1, 2}, {0, 1, 4, 1, 2}, {3, 2, 2, 1, 3}, {2, 0, 0, 1, 4},  {5, 1, 0, 1, 2},      {4, 1, 0, 0, 2},
      {7, 2, 3, 1, 7}, {6, 0, 0, 1, 8}, {1, 0, 0, 1, 1}, {0xFFFF, 0, 0, 0, 1}, {11, 0, 0, 1, 5}, {10, 0, 0, 1, 5},
  };
  static const char* const kNames[12] = {"Aurora", "Basalt", "Cinder", "Drift", "Ember", "Fable",
                                         "Gale",   "Harbor", "Ivory",  "Juniper", "Kestrel", "Lumen"};
  for (uint32_t i = 0; i < 12; ++i) {
    const std::string name = instance == 2 && i == 0 ? std::string("Realm Party") : std::string(kNames[i]) +
                                                                                       (instance == 2 ? " II" : "");
    TournEntry(conn, 100 * instance + i, name, i % 3 ? "" : "RLM", kEntries[i].opponent, kEntries[i].wins,
               kEntries[i].rank, kEntries[i].listed, kEntries[i].status);
  }
  GameMsg(376).U(kTournOn).U(instance).U(0).Send(conn);
  // Tournament 8 is called off once the first bracket has been asked for.
  if (s_tournSoonSent) {
    s_tournSoonSent = false;
    GameMsg(369).U(kTournSoon).Send(conn);
    LogMsg(1, "Realm: tournament %u removed", kTournSoon);
  }
}

void RealmPartyOnMessage(RealmConn* conn, uint32_t id, const void* msg) {
  LogMsg(1, "Realm: party message %u", id);
  if (!conn)
    return;
  switch (id) {
    case 150: EnterHall(conn); return;
    case 151: CancelEnter(conn); return;
    // The mission lists, asked for: two missions and one foe option (value,
    // name and description texts).
    case 152: GameMsg(470).Ids16({10, 11}).StructWords(1, {1, 2, 3}).Send(conn); return;
    case 161: GameMsg(469).U(0).Send(conn); return;
    case 162: JoinBattle(conn, msg); return;
    case 163: RealmWorldEnterMission(conn); return;
    case 164: GameMsg(483).U(1).Send(conn); return;
    case 165: GameMsg(481).U(80).Send(conn); return;
    case 173:
      s_waiting = !s_waiting;
      // The wait text is a coded text, as the server's texts are.
      GameMsg(472).U(s_waiting ? 1 : 0).U(s_waiting ? 1 : 0)
          .Units(s_waiting ? RealmChatCoded("Waiting for the other party") : std::vector<uint16_t>{})
          .Send(conn);
      return;
    case 174:
      // The own guild's hall, by the guild's key.
      LogMsg(1, "Realm: guild hall travel request key %08x %08x %08x %08x", Field(msg, 4), Field(msg, 8),
             Field(msg, 12), Field(msg, 16));
      Redirect(conn, 0);
      return;
    case 176: Redirect(conn, 0); return;
    case 175: Travel(conn, msg); return;
    case 153: GameMsg(445).U(Field(msg, 4) ? 1 : 0).Send(conn); return;
    case 154: {
      // The invitation of another party accepted: its player joins.
      const uint32_t party = Field(msg, 4);
      GameMsg(454).U(party).Send(conn);
      if (party == kOtherParty)
        Join(conn, 2);
      return;
    }
    case 155: GameMsg(453).U(Field(msg, 4)).Send(conn); return;
    case 156: GameMsg(454).U(Field(msg, 4)).Send(conn); return;
    case 157: GameMsg(446).U(kOwnParty).U(Field(msg, 4)).Text("Realm Recruit").U(1).U(2).Send(conn); return;
    case 158: PartyOfOne(conn, kPlayerParty, Field(msg, 4), "Invited Player", 451); return;
    case 159: {
      // Bram, the realm's second player, takes the invitation; no one else
      // is known (refused as a join notice).
      const std::string name = RealmNameAt(msg, 4, 20);
      LogMsg(1, "Realm: invitation of \"%s\"", name.c_str());
      if (name != "Bram") {
        GameMsg(481).U(kUnknownName).Send(conn);
        return;
      }
      PartyOfOne(conn, kBramParty, kBramPlayer, "Bram", 451);
      GameMsg(456).U(kBramParty).Send(conn);
      Join(conn, kBramPlayer);
      return;
    }
    case 160:
      // The player leaves: the own party keeps only the player.
      GameMsg(447).U(kOwnParty).U(kHenchman).Send(conn);
      GameMsg(450).U(kOwnParty).U(s_leaderId).U(kHero).Send(conn);
      for (uint32_t player : s_joined)
        GameMsg(463).U(kOwnParty).U(player).Send(conn);
      s_joined.clear();
      return;
    case 166: GameMsg(447).U(kOwnParty).U(Field(msg, 4)).Send(conn); return;
    case 168: {  // advertise {type, description, party asked}: the own advertisement 1
      char text[33] = {};
      for (uint32_t i = 0; i < 32; ++i)
        text[i] = (char)(static_cast<const uint8_t*>(msg)[8 + 2 * i]);
      LogMsg(1, "Realm: advertised type %u '%s' asking %u", Field(msg, 4) & 0xFF, text, Field(msg, 72));
      SearchAd(conn, 1, 1, 0, Field(msg, 4) & 0xFF, text, "Aria", 1);
      return;
    }
    case 169: GameMsg(478).U(1).Send(conn); return;
    case 170: GameMsg(474).U(1).U(Field(msg, 4)).Send(conn); return;
    case 171: GameMsg(475).U(1).U(Field(msg, 4)).Send(conn); return;
    case 172: GameMsg(480).U(1).U(Field(msg, 4) & 0xFF).U(0).Send(conn); return;
    case 167: {
      const uint32_t player = Field(msg, 4);
      GameMsg(463).U(kOwnParty).U(player).Send(conn);
      s_joined.erase(std::remove(s_joined.begin(), s_joined.end(), player), s_joined.end());
      return;
    }
    default: return;
  }
}
