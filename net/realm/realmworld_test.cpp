// The game world: a game login with the outpost world selected receives the
// script in order, through the client's tables of every game module, and
// what the client sends back is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "net/msg/msgconn.h"
#include "net/msg/testdata/msg_test_channel.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmchar.h"
#include "net/realm/realmguild.h"
#include "net/realm/realmparty.h"
#include "net/realm/realmchest.h"
#include "net/realm/realmparty.h"
#include "net/realm/realmpopup.h"
#include "net/realm/realmprogress.h"
#include "net/realm/realmvendor.h"
#include "net/realm/testing/realmpipe.h"
#include "ov/char/gamemsgdesc.h"
#include "explore_world.inc"
#include "worldgen.inc"
#include "gadgetitem.inc"

namespace {
using namespace gamemsgdesc;

struct Got {
  uint32_t             id;
  std::vector<uint8_t> bytes;
};
std::vector<Got> s_got;

uint32_t Record(const void* msg, void*) {
  uint32_t id;
  memcpy(&id, msg, 4);
  uint32_t bytes = 12;
  for (const Module& m : kModules)
    for (uint32_t i = 0; i < m.inCount; ++i)
      if (m.in[i].desc[0] == id)
        bytes = MsgDescSize(m.in[i].desc, m.in[i].count, MSG_FIELD_LIMIT_LARGE);
  const uint8_t* p = static_cast<const uint8_t*>(msg);
  s_got.push_back({id, std::vector<uint8_t>(p, p + bytes)});
  return 1;
}

struct RealmWorld : testing::Test {
  realmtesting::Pipe pipe;
  RealmConn* realm  = nullptr;
  MsgConn*   client = nullptr;

  void SetUp() override {
    s_got.clear();
    // The client's side: the game connection's own messages and every
    // module's tables.
    realmtesting::RegisterGameChannel(Record);
    realmtesting::RegisterGameModules(Record);
    RealmAcctReset();
    RealmWorldReset();
    RealmGameRegister();
    realm = realmtesting::OpenOutpost(pipe);
    ASSERT_TRUE(realm);
  }
  void TearDown() override {
    realmtesting::Close(client, realm);
  }
  void Connect() {
    client = realmtesting::Connect(pipe);
    ASSERT_TRUE(client);
  }
  void Pump() {
    ASSERT_TRUE(realmtesting::Pump(pipe, realm, client));
  }
  // The client in its map: its languages (143) follow the location, and
  // the realm sends the parties owed since the login.
  void Placed() {
    uintptr_t m143[] = {143, 0, 0};
    MsgConnSendChecked(client, m143, 3);
    MsgConnFlush(client);
    Pump();
  }
  // A second game login on a fresh connection, what arrived before forgotten.
  void Relogin() {
    MsgConnDestroy(client, false, 0);
    client = nullptr;
    RealmConnDestroy(realm);
    realm = RealmConnCreate(realmtesting::Pipe::RealmWrite, &pipe, 2);
    pipe  = realmtesting::Pipe();
    s_got.clear();
    Connect();
    Pump();
  }
  static uint32_t At(const Got& g, uint32_t offset) {
    uint32_t v = 0;
    memcpy(&v, g.bytes.data() + offset, 4);
    return v;
  }
};

TEST_F(RealmWorld, OutpostScriptFollowsTheGameLogin) {
  Connect();
  Pump();
  std::vector<uint32_t> ids;
  for (const Got& g : s_got)
    ids.push_back(g.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{10,  15,  29,  48,  90,  241, 88,  85,  86,  182, 55,  56,  57,  58,  217, 218, 232,
                                         365, 408, 419, 383, 430, 430, 378, 412, 412, 413, 407, 405, 406, 414, 428,
                                         428, 427, 429, 421, 424, 423, 421, 422, 415, 417, 418, 415, 416,
                                         // the standing (realmchar.cpp)
                                         232, 233, 234, 235, 236, 242, 242, 242, 245, 245,
                                         // the items (realmitem.cpp)
                                         323, 352, 352, 352, 352, 352, 352, 352, 352, 352, 318, 318, 317, 317, 317,
                                         317, 317, 317, 317, 325, 317, 319, 308, 342, 342, 343,
                                         352, 352, 352, 352, 352, 352, 352, 318, 318, 318, 318, 317, 317, 317, 317,
                                         317, 320, 352, 352, 318, 317, 317}));
  ASSERT_EQ(s_got.size(), 103u);
  EXPECT_EQ(At(s_got[0], 8), 0u);  // the login accepted
  // 88: player 1 with agent 100; 419: the same player, the outpost's map
  // file, its first start point, the name of the character (none played:
  // the first).
  const Got& player = s_got[6];
  EXPECT_EQ(At(player, 4), 1u);
  EXPECT_EQ(At(player, 8), 100u);
  // 85 and 86: monster class 1, the NPCs' class, names the generated
  // monster's model file (word 0) and skin (word 1), class flag 4 (word 4),
  // level 5 (the last byte field) and lists the monster's geometry.
  const Got& monster = s_got[7];
  EXPECT_EQ(At(monster, 4), 1u);
  EXPECT_EQ(At(monster, 8), kWorldgenMonster.model);
  EXPECT_EQ(At(monster, 12), kWorldgenMonster.skin);
  EXPECT_EQ(At(monster, 24), kWorldgenMonster.flags);
  EXPECT_EQ(At(monster, 28), 0u);  // profession
  EXPECT_EQ(At(monster, 32), 5u);  // level
  const Got& parts = s_got[8];
  EXPECT_EQ(At(parts, 4), 1u);
  EXPECT_EQ(At(parts, 8), 1u);  // one id
  EXPECT_EQ(At(parts, 12), kWorldgenMonster.geometry);
  const Got& location = s_got[18];
  EXPECT_EQ(At(location, 4), 1u);
  EXPECT_EQ(At(location, 8), 1u);   // mission 1
  EXPECT_EQ(At(location, 12), 0u);  // an outpost
  const Got& enter = s_got[19];
  EXPECT_EQ(At(enter, 4), 1u);
  EXPECT_EQ(At(enter, 28), 600001u);  // after w5 i2 i1 i4 i1 i1
  float x, y;
  memcpy(&x, enter.bytes.data() + 32, 4);
  memcpy(&y, enter.bytes.data() + 36, 4);
  EXPECT_EQ(x, 2208.0f);
  EXPECT_EQ(y, 1776.0f);
  EXPECT_EQ(At(enter, 44), 65u);  // facing byte
  EXPECT_EQ(enter.bytes[52], 'A');  // "Aria"
  EXPECT_EQ(enter.bytes[54], 'r');

  // 412: a game with two teams, the second team's name after the first
  // team record (9 words and 48 units); 405: the map file's id in phase 1;
  // 414: two records; 428: the second party of token 0x7E.
  const Got& game = s_got[24];
  EXPECT_EQ(At(game, 4), 0x0A000001u);
  EXPECT_EQ(At(game, 28), 2u);
  EXPECT_EQ(game.bytes[32 + 132 + 36], 'B');
  const Got& data = s_got[28];
  EXPECT_EQ(At(data, 4), 6u);
  EXPECT_EQ(At(data, 10), 600001u);
  const Got& versions = s_got[30];
  EXPECT_EQ(At(versions, 4), 2u);
  EXPECT_EQ(At(versions, 16), 2u);
  EXPECT_EQ(At(versions, 20), 7u);
  EXPECT_EQ(At(s_got[32], 8), 0x7Eu);

  // The parties come once the client is in its map (143), once a login.
  s_got.clear();
  Placed();
  ids.clear();
  for (const Got& g : s_got)
    ids.push_back(g.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{465, 458, 466, 433, 446, 449, 111, 465, 458, 466, 452, 465, 458, 458, 466,
                                         451, 476, 476, 476, 477, 474, 479, 480, 478, 435, 434, 434, 436, 437, 438,
                                         366, 368, 368, 368, 372, 372, 375, 375, 376, 367}));
  s_got.clear();
  Placed();
  uintptr_t m142[] = {142, (uintptr_t) "0123456789abcdef"};
  MsgConnSendChecked(client, m142, 2);
  MsgConnFlush(client);
  Pump();
  ASSERT_EQ(s_got.size(), 1u);
  EXPECT_EQ(s_got[0].id, 397u);
  RealmWorldReset();

  // What the client sends is recorded: a character and a mission request.
  uintptr_t m94[]  = {94, 1, 2};
  uintptr_t m138[] = {138};
  MsgConnSendChecked(client, m94, 3);
  MsgConnSendChecked(client, m138, 1);
  MsgConnFlush(client);
  Pump();
  EXPECT_EQ(RealmWorldSeenList(), (std::vector<uint32_t>{94, 138}));
}

// The outpost's map as a mission the party enters ("formation", kind 1)
// and as a guild hall ("guildhall", kind 4): 408 and 419 name that mission.
TEST_F(RealmWorld, FormationAndGuildHallWorldsNameTheirMission) {
  for (const auto& [world, mission] : {std::pair<const char*, uint32_t>{"formation", 125u}, {"guildhall", 22u}}) {
    ASSERT_TRUE(RealmWorldSelect(world));
    if (client)
      Relogin();
    else
      Connect(), Pump();
    std::vector<uint32_t> missions;
    for (const Got& g : s_got)
      if (g.id == 408 || g.id == 419)
        missions.push_back(At(g, 8));
    EXPECT_EQ(missions, (std::vector<uint32_t>{mission, mission})) << world;
  }
}

// The mission part answers a creation, a loaded map and logs the rest.
TEST_F(RealmWorld, MissionRequestsAreAnswered) {
  Connect();
  Pump();
  Placed();
  s_got.clear();
  auto create = [&](const wchar_t* name) {
    uint8_t   words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uintptr_t m137[]   = {137, (uintptr_t)name, (uintptr_t)words};
    MsgConnSendChecked(client, m137, 3);
    MsgConnFlush(client);
    Pump();
  };
  create(L"Nova");
  ASSERT_EQ(s_got.size(), 1u);
  EXPECT_EQ(s_got[0].id, 391u);
  EXPECT_EQ(s_got[0].bytes[20], 'N');
  EXPECT_EQ(s_got[0].bytes[22], 'o');
  EXPECT_EQ(At(s_got[0], 60), 1u);  // the map
  create(L"Refused");
  ASSERT_EQ(s_got.size(), 2u);

  EXPECT_EQ(s_got[1].id, 394u);
  EXPECT_EQ(At(s_got[1], 4), 1u);
  uintptr_t m142[] = {142, (uintptr_t) "0123456789abcdef"};
  MsgConnSendChecked(client, m142, 2);
  MsgConnFlush(client);
  Pump();
  ASSERT_EQ(s_got.size(), 3u);
  EXPECT_EQ(s_got[2].id, 397u);
}

// The redirect world sends the first game login on with 420, once.
TEST_F(RealmWorld, RedirectWorldSendsTheFirstLoginOn) {
  ASSERT_TRUE(RealmWorldSelect("redirect"));
  Connect();
  Pump();
  ASSERT_FALSE(s_got.empty());
  EXPECT_EQ(s_got.back().id, 420u);
  EXPECT_EQ(At(s_got.back(), 36), 2u);  // mission 2
  EXPECT_EQ(s_got.back().bytes[8], 127);
  // A second login is the outpost alone.
  Relogin();
  ASSERT_FALSE(s_got.empty());
  EXPECT_EQ(s_got.back().id, 317u);  // the outpost script's last (the material storage's stacks placed)
  for (const Got& g : s_got)
    EXPECT_NE(g.id, 420u);
}

// The mission world: the first login's 420 (to game mission 6, a game
// destination) comes before the login's answer (10) and nothing after it;
// the next login gets the outpost, then 408 into mission 6 and 404 for the
// outpost's map.
TEST_F(RealmWorld, MissionWorldSendsOnBeforeTheAnswerThenEntersTheGame) {
  ASSERT_TRUE(RealmWorldSelect("mission"));
  Connect();
  Pump();
  ASSERT_EQ(2u, s_got.size());
  EXPECT_EQ(420u, s_got[0].id);
  EXPECT_EQ(At(s_got[0], 36), 6u);  // mission 6
  EXPECT_EQ(At(s_got[0], 40), 1u);  // a game destination
  EXPECT_EQ(10u, s_got[1].id);
  Relogin();
  ASSERT_GE(s_got.size(), 3u);
  EXPECT_EQ(10u, s_got[0].id);
  const Got& location = s_got[s_got.size() - 2];
  EXPECT_EQ(408u, location.id);
  EXPECT_EQ(At(location, 8), 6u);  // mission 6
  EXPECT_EQ(At(location, 12), 1u);  // a game map
  EXPECT_EQ(404u, s_got.back().id);
  EXPECT_EQ(At(s_got.back(), 4), 600001u);  // the outpost's map
  for (const Got& g : s_got)
    EXPECT_NE(g.id, 420u);
}

// The party requests are answered: entering (the hall's battles, a
// tournament the party may enter, 440), the mission lists (470), a battle
// joined while entering (allowed, 481 {80}, and 441), travel by a redirect to the mission asked
// for (420); a battle join and a cancel when not entering are refused.
TEST_F(RealmWorld, PartyRequestsAreAnswered) {
  Connect();
  Pump();
  s_got.clear();
  uintptr_t m150[] = {150}, m152[] = {152}, m162[] = {162, 3, (uintptr_t)L"go"}, m175[] = {175, 549, 2, 3, 1, 1};
  uintptr_t m151[] = {151}, m162b[] = {162, 1, (uintptr_t)L""};
  MsgConnSendChecked(client, m150, 1);
  MsgConnSendChecked(client, m152, 1);
  MsgConnSendChecked(client, m162, 3);
  MsgConnSendChecked(client, m175, 6);
  MsgConnSendChecked(client, m162b, 3);
  MsgConnSendChecked(client, m151, 1);
  MsgConnFlush(client);
  Pump();
  std::vector<uint32_t> ids;
  for (const Got& g : s_got)
    ids.push_back(g.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{435, 368, 373, 372, 434, 434, 434, 434, 434, 434, 434, 440, 470, 481, 441,
                                        420, 481, 439}));
  ASSERT_EQ(ids.size(), 18u);
  EXPECT_EQ(At(s_got[1], 4), 10u);   // tournament 10
  EXPECT_EQ(At(s_got[3], 4), 10u);   // the own party entered in it
  EXPECT_EQ(At(s_got[3], 8), 1u);
  EXPECT_EQ(At(s_got[6], 4), 3u);    // battle 3: the tournament's open entry
  EXPECT_EQ(At(s_got[6], 8), 7u);
  EXPECT_EQ(At(s_got[12], 4), 2u);   // the mission lists asked for: two missions
  EXPECT_EQ(At(s_got[13], 4), 80u);  // the join allowed
  EXPECT_EQ(At(s_got[15], 36), 549u);
  EXPECT_EQ(At(s_got[16], 4), 10u);  // no battle without entering
  EXPECT_EQ(At(s_got[17], 4), 42u);  // nothing to cancel
  EXPECT_EQ(RealmWorldSeenList(), (std::vector<uint32_t>{150, 152, 162, 175, 162, 151}));
}

// The own party's team agents on a chat line: two monster classes, one of
// the first group (flag 0x100), one of the second (0x4000); the player's
// pet (177) and three members of the party's team 0x7E (169).
TEST_F(RealmWorld, MinionsAreAgentsOfThePartysTeam) {
  Connect();
  Pump();
  s_got.clear();
  RealmPartyRunMinions(realm);
  Pump();
  std::vector<const Got*> got;
  for (const Got& g : s_got)
    if (g.id == 85 || g.id == 86 || g.id == 177 || g.id == 169)
      got.push_back(&g);
  std::vector<uint32_t> ids;
  for (const Got* g : got)
    ids.push_back(g->id);
  ASSERT_EQ(ids, (std::vector<uint32_t>{85, 86, 85, 86, 177, 169, 169, 169}));
  EXPECT_EQ(At(*got[0], 4), 2u);
  EXPECT_EQ(At(*got[0], 24), kWorldgenMonster.flags | 0x100u);
  EXPECT_EQ(At(*got[2], 4), 3u);
  EXPECT_EQ(At(*got[2], 24), kWorldgenMonster.flags | 0x4000u);
  EXPECT_EQ(At(*got[4], 4), 120u);  // the pet, the player's agent's
  EXPECT_EQ(At(*got[4], 8), 100u);
  const uint32_t agents[3] = {120, 121, 122}, classes[3] = {0x20000002, 0x20000002, 0x20000003};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(At(*got[5 + i], 4), agents[i]);
    EXPECT_EQ(At(*got[5 + i], 8), 0x7Eu);
    EXPECT_EQ(At(*got[5 + i], 12), classes[i]);
  }
}

// The formation requests: Bram invited by name joins, another name is
// refused, a kick, the mode, an accepted invitation, leaving and entering
// the mission (a map change).
TEST_F(RealmWorld, FormationRequestsAreAnswered) {
  Connect();
  Pump();
  Placed();
  auto ids = [&](std::vector<uintptr_t> m) {
    s_got.clear();
    MsgConnSendChecked(client, m.data(), (uint32_t)m.size());
    MsgConnFlush(client);
    Pump();
    std::vector<uint32_t> v;
    for (const Got& g : s_got)
      v.push_back(g.id);
    return v;
  };
  EXPECT_EQ(ids({159, (uintptr_t)L"Bram"}), (std::vector<uint32_t>{87, 465, 458, 466, 451, 456, 458}));
  EXPECT_EQ(At(s_got.back(), 4), 1u);  // the own party
  EXPECT_EQ(At(s_got.back(), 8), 6u);  // Bram
  EXPECT_EQ(ids({159, (uintptr_t)L"Nobody"}), (std::vector<uint32_t>{481}));
  EXPECT_EQ(At(s_got[0], 4), 40u);
  EXPECT_EQ(ids({153, 1}), (std::vector<uint32_t>{445}));
  EXPECT_EQ(At(s_got[0], 4), 1u);
  EXPECT_EQ(ids({167, 6}), (std::vector<uint32_t>{463}));
  EXPECT_EQ(ids({154, 2}), (std::vector<uint32_t>{454, 458}));
  EXPECT_EQ(ids({166, 110}), (std::vector<uint32_t>{447}));
  EXPECT_EQ(ids({160}), (std::vector<uint32_t>{447, 450, 463}));
  EXPECT_EQ(At(s_got[2], 8), 2u);  // party 2's player, who joined
  EXPECT_EQ(ids({163, 1}), (std::vector<uint32_t>{408, 404}));
  EXPECT_EQ(At(s_got[0], 8), 6u);  // mission 6
}

// The party search requests: advertising makes the own advertisement 1,
// requests pair and unpair it with the party asked, the type changes.
TEST_F(RealmWorld, PartySearchRequestsAreAnswered) {
  Connect();
  Pump();
  Placed();
  auto ids = [&](std::vector<uintptr_t> m) {
    s_got.clear();
    MsgConnSendChecked(client, m.data(), (uint32_t)m.size());
    MsgConnFlush(client);
    Pump();
    std::vector<uint32_t> v;
    for (const Got& g : s_got)
      v.push_back(g.id);
    return v;
  };
  EXPECT_EQ(ids({168, 2, (uintptr_t)L"Healers", 0}), (std::vector<uint32_t>{476}));
  EXPECT_EQ(At(s_got[0], 4), 1u);   // the own advertisement
  EXPECT_EQ(At(s_got[0], 24), 2u);  // its type
  EXPECT_EQ(ids({170, 10}), (std::vector<uint32_t>{474}));
  EXPECT_EQ(At(s_got[0], 4), 1u);
  EXPECT_EQ(At(s_got[0], 8), 10u);
  EXPECT_EQ(ids({171, 10}), (std::vector<uint32_t>{475}));
  EXPECT_EQ(ids({172, 4}), (std::vector<uint32_t>{480}));
  EXPECT_EQ(At(s_got[0], 8), 4u);
  EXPECT_EQ(ids({169}), (std::vector<uint32_t>{478}));
}

// The party search's company: the hero pool (115, the professions in
// fields 3 and 4) and the henchmen on offer (112, each after its
// professions, 182); adding a hero of the pool activates it (113) without
// telling the pool again (114).
TEST_F(RealmWorld, PartySearchBringsTheHeroPoolAndHenchmen) {
  Connect();
  Pump();
  Placed();
  s_got.clear();
  RealmPartyRunSearch(realm);
  Pump();
  std::vector<std::vector<uint32_t>> heroes;
  std::vector<uint32_t>              henchmen;
  for (size_t i = 0; i < s_got.size(); ++i) {
    const Got& g = s_got[i];
    if (g.id == 115)
      heroes.push_back({At(g, 4), At(g, 12), At(g, 16), At(g, 76)});
    if (g.id == 112) {
      henchmen.push_back(At(g, 4));
      ASSERT_GT(i, 0u);
      EXPECT_EQ(s_got[i - 1].id, 182u);
      EXPECT_EQ(At(s_got[i - 1], 4), At(g, 4));
    }
  }
  EXPECT_EQ(heroes, (std::vector<std::vector<uint32_t>>{
                        {1, 2, 0, 1}, {3, 1, 5, 1}, {5, 6, 0, 1}, {7, 4, 2, 1}, {9, 0, 0, 1}}));
  EXPECT_EQ(henchmen, (std::vector<uint32_t>{120, 121, 122}));
  s_got.clear();
  uintptr_t m28[] = {28, 3};
  MsgConnSendChecked(client, m28, 2);
  MsgConnFlush(client);
  Pump();
  ASSERT_EQ(s_got.size(), 1u);
  EXPECT_EQ(s_got[0].id, 113u);
  EXPECT_EQ(At(s_got[0], 4), 3u);
}

// A travel request to a district the realm does not know (4094) is refused
// (481, code 10), not redirected.
TEST_F(RealmWorld, TravelToAnUnknownDistrictIsRefused) {
  Connect();
  Pump();
  s_got.clear();
  uintptr_t m175[] = {175, 156, 2, 4094, 1, 1};
  MsgConnSendChecked(client, m175, 6);
  MsgConnFlush(client);
  Pump();
  ASSERT_EQ(s_got.size(), 1u);
  EXPECT_EQ(s_got[0].id, 481u);
  EXPECT_EQ(At(s_got[0], 4), 10u);
}

// The secondary profession given on a chat line: 182 with it, then the
// attributes (58) with one rank in the profession's attribute.
TEST_F(RealmWorld, SecondaryProfessionComesWithAnAttributeRank) {
  Connect();
  Pump();
  s_got.clear();
  RealmCharTakeSecondary(realm, 2, 3, 14);
  Pump();
  ASSERT_EQ(s_got.size(), 2u);
  EXPECT_EQ(s_got[0].id, 182u);
  EXPECT_EQ(At(s_got[0], 4), 100u);
  EXPECT_EQ(s_got[1].id, 58u);
  EXPECT_EQ(At(s_got[1], 4), 100u);
  EXPECT_EQ(At(s_got[1], 8), 3u);  // one attribute: id, base, value
  EXPECT_EQ(At(s_got[1], 12), 14u);
  EXPECT_EQ(At(s_got[1], 16), 1u);
  EXPECT_EQ(At(s_got[1], 20), 1u);
}

// The guild hall given on a chat line: the own guild's record at status 50
// (288) and its hall (301); a hall's travel (174) is logged with the
// guild's key and redirected.
TEST_F(RealmWorld, GuildHallGivenAndTravelledToByTheKey) {
  Connect();
  Pump();
  s_got.clear();
  LogCapture log;
  RealmGuildGiveHall(realm, 191);
  Pump();
  ASSERT_EQ(s_got.size(), 2u);
  EXPECT_EQ(s_got[0].id, 288u);
  EXPECT_EQ(s_got[1].id, 301u);
  EXPECT_EQ(log.Count(L"Realm: the guild's hall is mission 191 (key 0000016b 00000000 00000000 5b000000)"), 1);
  const uint8_t key[16] = {0x6B, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5B};
  uintptr_t     m174[]  = {174, (uintptr_t)key, 0};
  s_got.clear();
  MsgConnSendChecked(client, m174, 3);
  MsgConnFlush(client);
  Pump();
  ASSERT_FALSE(s_got.empty());
  EXPECT_EQ(s_got.back().id, 420u);
  EXPECT_EQ(log.Count(L"Realm: guild hall travel request key 0000016b 00000000 00000000 5b000000"), 1);
}

// The travel world: a travel answered by its redirect makes the next login
// enter that mission on the second outpost's map, at its first start point;
// a refused one changes nothing.
TEST_F(RealmWorld, TravelWorldEntersTheSecondOutpostAfterATravel) {
  ASSERT_TRUE(RealmWorldSelect("travel"));
  Connect();
  Pump();
  auto entered = [&](uint32_t* mission, uint32_t* file, float* x) {
    for (const Got& g : s_got)
      if (g.id == 419) {
        *mission = At(g, 8);
        *file    = At(g, 28);
        memcpy(x, g.bytes.data() + 32, 4);
        return true;
      }
    return false;
  };
  uintptr_t refused[] = {175, 156, 2, 4094, 1, 1};
  MsgConnSendChecked(client, refused, 6);
  MsgConnFlush(client);
  Pump();
  Relogin();
  uint32_t mission = 0, file = 0;
  float    x = 0;
  ASSERT_TRUE(entered(&mission, &file, &x));
  EXPECT_EQ(mission, 1u);
  EXPECT_EQ(file, 600001u);
  uintptr_t travel[] = {175, 156, 2, 3, 1, 1};
  MsgConnSendChecked(client, travel, 6);
  MsgConnFlush(client);
  s_got.clear();
  Pump();
  ASSERT_FALSE(s_got.empty());
  EXPECT_EQ(s_got.back().id, 420u);
  Relogin();
  ASSERT_TRUE(entered(&mission, &file, &x));
  EXPECT_EQ(mission, 156u);
  EXPECT_EQ(file, 600002u);
  EXPECT_EQ(x, 2256.0f);
}

// A tournament bracket asked for (148) comes as twelve entries and a commit
// of that instance; the first takes tournament 8 away (369); other
// tournaments and instances have none.
TEST_F(RealmWorld, TournamentBracketsAreAnswered) {
  Connect();
  Pump();
  Placed();
  for (uint32_t instance : {2u, 1u, 3u}) {
    s_got.clear();
    uintptr_t m148[] = {148, 9, instance, 0};
    MsgConnSendChecked(client, m148, 4);
    MsgConnFlush(client);
    Pump();
    if (instance == 3) {
      EXPECT_TRUE(s_got.empty());
      continue;
    }
    ASSERT_EQ(s_got.size(), instance == 2 ? 14u : 13u) << instance;
    for (uint32_t i = 0; i < 12; ++i)
      EXPECT_EQ(s_got[i].id, 375u);
    EXPECT_EQ(At(s_got[0], 4), 100 * instance);  // the party
    EXPECT_EQ(s_got[12].id, 376u);
    EXPECT_EQ(At(s_got[12], 4), 9u);
    EXPECT_EQ(At(s_got[12], 8), instance);
    if (instance == 2) {
      EXPECT_EQ(s_got[13].id, 369u);
      EXPECT_EQ(At(s_got[13], 4), 8u);
    }
  }
}

// The character requests: a raise (13) answered by 54, 59 and 56 by the
// points table (30 points, base 0 costs 1), a hot key (90) by 216, a bar
// (91) by 217, a skill used (68) by 227, 228 (2 s) and 225, the creation's
// profession (94) by 182, a hero added twice (28: 114 once, 113) and kicked
// (29: 116), a walk (60) by the server position 102.
TEST_F(RealmWorld, CharacterRequestsAreAnswered) {
  Connect();
  Pump();
  s_got.clear();
  auto send = [&](std::vector<uintptr_t> m) {
    MsgConnSendChecked(client, m.data(), (uint32_t)m.size());
    MsgConnFlush(client);
    Pump();
  };
  auto ids = [&] {
    std::vector<uint32_t> v;
    for (const Got& g : s_got)
      v.push_back(g.id);
    return v;
  };
  send({13, 100, 4, 17});
  ASSERT_EQ(ids(), (std::vector<uint32_t>{54, 59, 56}));
  EXPECT_EQ(At(s_got[0], 8), 4u);   // the sequence
  EXPECT_EQ(At(s_got[1], 8), 17u);  // attribute 17
  EXPECT_EQ(At(s_got[1], 12), 1u);  // base 1
  EXPECT_EQ(At(s_got[2], 8), 29u);  // points left
  s_got.clear();
  send({90, 100, 2, 300, 0});
  const uint32_t bar[3] = {11, 11, 12};
  send({91, 100, 3, (uintptr_t)bar});
  ASSERT_EQ(ids(), (std::vector<uint32_t>{216, 217}));
  EXPECT_EQ(At(s_got[0], 8), 2u);
  EXPECT_EQ(At(s_got[0], 12), 300u);
  EXPECT_EQ(At(s_got[1], 8), 8u);    // eight skills
  EXPECT_EQ(At(s_got[1], 16), 11u);  // hot key 1
  EXPECT_EQ(At(s_got[1], 44), 8u);   // eight copies
  EXPECT_EQ(At(s_got[1], 52), 1u);   // hot key 1's copy
  s_got.clear();
  send({68, 11, 1, 100, 0});
  ASSERT_EQ(ids(), (std::vector<uint32_t>{227, 228, 225}));
  EXPECT_EQ(At(s_got[1], 8), 11u);
  EXPECT_EQ(At(s_got[1], 12), 1u);
  EXPECT_EQ(At(s_got[1], 16), 2u);
  s_got.clear();
  send({94, 3, 5});
  ASSERT_EQ(ids(), (std::vector<uint32_t>{182}));
  EXPECT_EQ(At(s_got[0], 8), 5u);
  s_got.clear();
  send({28, 4});
  send({29, 4});
  send({28, 4});
  ASSERT_EQ(ids(), (std::vector<uint32_t>{114, 113, 116, 113}));
  EXPECT_EQ(At(s_got[1], 8), 204u);
  EXPECT_EQ(At(s_got[2], 4), 204u);
  s_got.clear();
  float          x = 12.5f, y = -3.0f;
  uintptr_t      xw, yw;
  uint32_t       bits;
  memcpy(&bits, &x, 4);
  xw = bits;
  memcpy(&bits, &y, 4);
  yw = bits;
  send({60, xw, yw, 0});
  ASSERT_EQ(ids(), (std::vector<uint32_t>{102}));
  float got;
  memcpy(&got, s_got[0].bytes.data() + 4, 4);
  EXPECT_EQ(got, 12.5f);
  // A direction (59: where the client stands, the vector, movement code 1)
  // and a stop where it stands (69) are answered by the position they
  // carry; a position that is not finite is refused without an answer.
  const float nan = NAN;
  memcpy(&bits, &nan, 4);
  const uintptr_t nanw = bits;
  s_got.clear();
  send({59, xw, yw, 0, yw, xw, 1});
  send({69, xw, yw, 0});
  send({59, nanw, yw, 0, yw, xw, 1});
  send({59, xw, yw, 0, nanw, xw, 1});
  send({70, xw, nanw, 0});
  ASSERT_EQ(ids(), (std::vector<uint32_t>{102, 102}));
  memcpy(&got, s_got[1].bytes.data() + 4, 4);
  EXPECT_EQ(got, 12.5f);
  // Turning (62 {angle, factor}): the turning keys' endless turn (an infinite
  // angle) is taken, an angle that is not a number refused.
  {
    const float inf = INFINITY, half = 0.5f;
    uint32_t    infBits, halfBits;
    memcpy(&infBits, &inf, 4);
    memcpy(&halfBits, &half, 4);
    LogCapture log;
    send({62, infBits, halfBits});
    send({62, nanw, halfBits});
    EXPECT_EQ(log.Count(std::string("move request 62: facing inf")), 1);
    EXPECT_EQ(log.Count(std::string("move request 62 refused")), 1);
  }
  // Weapon sets (48): sets 0 to 2 become the active set (327 {inventory,
  // set}); set 3, empty, is refused (315 {3, set}).
  s_got.clear();
  send({48, 2});
  send({48, 3});
  ASSERT_EQ(ids(), (std::vector<uint32_t>{327, 315}));
  EXPECT_EQ(At(s_got[0], 4), 100u);
  EXPECT_EQ(At(s_got[0], 8), 2u);
  EXPECT_EQ(At(s_got[1], 4), 3u);
  EXPECT_EQ(At(s_got[1], 8), 3u);
}

// The explorable world: the outpost's place as a game map (408 and 419 with
// map kind 1), the bar's skill on hot key 0 (217 after the outpost's empty
// bar); the skill used is answered, used again while recharging only
// released, and once its 2 s are over the realm ends the recharge (229).
TEST_F(RealmWorld, ExplorableWorldRechargesTheSkillUsed) {
  ASSERT_TRUE(RealmWorldSelect("explorable"));
  Connect();
  Pump();
  std::vector<const Got*> bars;
  for (const Got& g : s_got) {
    if (g.id == 408 || g.id == 419) {
      EXPECT_EQ(At(g, 12), 1u) << g.id;
    }
    if (g.id == 217)
      bars.push_back(&g);
  }
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(At(*bars[1], 12), 8u);  // hot key 0
  EXPECT_EQ(At(*bars[1], 16), 0u);  // hot key 1 empty
  EXPECT_EQ(At(*bars[1], 80), 0u);  // not created anew
  auto use = [&] {
    s_got.clear();
    uintptr_t m68[] = {68, 8, 0, 100, 0};
    MsgConnSendChecked(client, m68, 5);
    MsgConnFlush(client);
    Pump();
    std::vector<uint32_t> v;
    for (const Got& g : s_got)
      v.push_back(g.id);
    return v;
  };
  EXPECT_EQ(use(), (std::vector<uint32_t>{227, 228, 225}));
  EXPECT_EQ(use(), (std::vector<uint32_t>{225}));
  s_got.clear();
  RealmConnPoll(realm);
  Pump();
  EXPECT_TRUE(s_got.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  RealmConnPoll(realm);
  Pump();
  ASSERT_EQ(s_got.size(), 1u);
  EXPECT_EQ(s_got[0].id, 229u);
  EXPECT_EQ(At(s_got[0], 4), 100u);
  EXPECT_EQ(At(s_got[0], 8), 8u);
  EXPECT_EQ(use(), (std::vector<uint32_t>{227, 228, 225}));
}

// "!skills" on a game map: skill 73 on hot key 1 beside the bar's skill 8
// (217), and its use is answered as the first one's.
TEST_F(RealmWorld, SkillsLinePutsASecondSkillOnTheBar) {
  ASSERT_TRUE(RealmWorldSelect("explorable"));
  Connect();
  Pump();
  s_got.clear();
  RealmCharRunSkills(realm);
  Pump();
  ASSERT_EQ(s_got.size(), 1u);
  EXPECT_EQ(s_got[0].id, 217u);
  EXPECT_EQ(At(s_got[0], 12), 8u);   // hot key 0
  EXPECT_EQ(At(s_got[0], 16), 73u);  // hot key 1
  s_got.clear();
  uintptr_t m68[] = {68, 73, 0, 100, 0};
  MsgConnSendChecked(client, m68, 5);
  MsgConnFlush(client);
  Pump();
  std::vector<uint32_t> ids;
  for (const Got& g : s_got)
    ids.push_back(g.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{227, 228, 225}));
}

// The fight world: the explorable map, then the NPC's three attacks on the
// player's agent with their damage, the death and the resurrection.
TEST_F(RealmWorld, FightWorldKillsAndRaisesThePlayer) {
  ASSERT_TRUE(RealmWorldSelect("fight"));
  Connect();
  Pump();
  std::vector<const Got*> fight;
  for (const Got& g : s_got)
    if (g.id == 159 || g.id == 162 || g.id == 239 || (g.id == 158 && At(g, 4) == 42))
      fight.push_back(&g);
  ASSERT_EQ(fight.size(), 8u);
  EXPECT_EQ(At(*fight[0], 12), 500u);  // the health maximum
  float total = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    const Got& attack = *fight[1 + 2 * i];
    const Got& damage = *fight[2 + 2 * i];
    EXPECT_EQ(attack.id, 159u);
    EXPECT_EQ(At(attack, 4), 4u);
    EXPECT_EQ(At(attack, 8), 101u);
    EXPECT_EQ(At(attack, 12), 100u);
    EXPECT_EQ(damage.id, 162u);
    EXPECT_EQ(At(damage, 4), i == 0 ? 55u : 16u);  // the first a health change
    EXPECT_EQ(At(damage, 8), 100u);
    float amount;
    memcpy(&amount, damage.bytes.data() + 16, 4);
    total += amount;
  }
  EXPECT_FLOAT_EQ(total, -1.0f);  // the last one kills
  EXPECT_EQ(At(*fight[7], 8), 0x10u);
  // Raised by the poll, 3 s later.
  s_got.clear();
  RealmConnPoll(realm);
  Pump();
  EXPECT_TRUE(s_got.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(kFightRaiseMs + 100));
  RealmConnPoll(realm);
  Pump();
  ASSERT_EQ(s_got.size(), 2u);
  EXPECT_EQ(s_got[0].id, 239u);
  EXPECT_EQ(At(s_got[0], 4), 100u);
  EXPECT_EQ(At(s_got[0], 8), 0u);
  EXPECT_EQ(s_got[1].id, 161u);
  // "!raise" raises at once and drops the pending raise; "!fight stay"
  // leaves the player dead.
  s_got.clear();
  RealmCharRunFight(realm);
  RealmCharRaiseFighter(realm);
  Pump();
  ASSERT_GE(s_got.size(), 2u);
  EXPECT_EQ(s_got[s_got.size() - 2].id, 239u);
  EXPECT_EQ(At(s_got[s_got.size() - 2], 8), 0u);
  EXPECT_EQ(s_got.back().id, 161u);
  s_got.clear();
  RealmCharRunFight(realm, false);
  Pump();
  ASSERT_FALSE(s_got.empty());
  EXPECT_EQ(s_got.back().id, 239u);
  EXPECT_EQ(At(s_got.back(), 8), 0x10u);
  s_got.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(kFightRaiseMs + 100));
  RealmConnPoll(realm);
  Pump();
  EXPECT_TRUE(s_got.empty());
}

// The chest world: the explorable map, the chest's type (the generated chest
// model, selectable), its two items (the generated item model), the second
// reserved for the NPC; the opening (276, with the agents) and the pick-ups
// by the player's agent and by the NPC come from the poll when due. (Without
// the agent messages the chest's agents, their pairing and its opening are
// left out.)
TEST_F(RealmWorld, ChestWorldDropsItsItemsAndTheyArePickedUp) {
  ASSERT_TRUE(RealmWorldSelect("chest"));
  RealmChestSetDelays(0, 300);
  Connect();
  Pump();
  const Got* type = nullptr;
  std::vector<const Got*> items, reserved;
  for (const Got& g : s_got) {
    if (g.id == 262)
      type = &g;
    if (g.id == 352 && (At(g, 4) == REALM_CHEST_ITEMS[0] || At(g, 4) == REALM_CHEST_ITEMS[1]))
      items.push_back(&g);
    if (g.id == 308 && At(g, 4) == REALM_CHEST_ITEMS[1])
      reserved.push_back(&g);
  }
  ASSERT_TRUE(type);
  EXPECT_EQ(At(*type, 4), REALM_CHEST_TYPE);
  EXPECT_EQ(At(*type, 8), kGadgetChest);
  EXPECT_EQ(At(*type, 12), 0x2u);
  ASSERT_EQ(items.size(), 2u);
  for (const Got* g : items)
    EXPECT_EQ(At(*g, 8), kGadgetItem);
  ASSERT_EQ(reserved.size(), 1u);
  EXPECT_EQ(At(*reserved[0], 8), 101u);
  s_got.clear();
  RealmConnPoll(realm);
  Pump();
  for (const Got& g : s_got)
    EXPECT_NE(g.id, 344u);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  RealmConnPoll(realm);
  Pump();
  RealmChestSetDelays(0, 0);
  std::vector<const Got*> picked;
  for (const Got& g : s_got)
    if (g.id == 344)
      picked.push_back(&g);
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(At(*picked[0], 4), REALM_CHEST_ITEMS[0]);
  EXPECT_EQ(At(*picked[0], 8), 100u);
  EXPECT_EQ(At(*picked[1], 4), REALM_CHEST_ITEMS[1]);
  EXPECT_EQ(At(*picked[1], 8), 101u);
}

// The character preference block (67) comes back (180) at the next login.
TEST_F(RealmWorld, CharacterPreferencesReturnAtTheNextLogin) {
  Connect();
  Pump();
  const uint8_t prefs[5] = {9, 8, 7, 6, 5};
  uintptr_t     m67[]    = {67, 5, (uintptr_t)prefs};
  MsgConnSendChecked(client, m67, 3);
  MsgConnFlush(client);
  Pump();
  Relogin();
  ASSERT_FALSE(s_got.empty());
  const Got& back = s_got.back();
  ASSERT_EQ(back.id, 180u);
  EXPECT_EQ(At(back, 4), 5u);
  EXPECT_EQ(back.bytes[8], 9);
  EXPECT_EQ(back.bytes[12], 5);
}

TEST_F(RealmWorld, WithoutAWorldOnlyTheLoginAnswers) {
  RealmWorldSelect("");
  Connect();
  Pump();
  ASSERT_EQ(s_got.size(), 1u);
  EXPECT_EQ(s_got[0].id, 10u);
  EXPECT_FALSE(RealmWorldSelect("elsewhere"));
}

// The outpost's standing: statistics, faction caps, tiers and titles; the
// displayed title's answers; the feats board's pages.
TEST_F(RealmWorld, StandingTitlesAndFeats) {
  Connect();
  Pump();
  const Got* stats = nullptr;
  std::vector<const Got*> titles;
  for (const Got& g : s_got) {
    if (g.id == 232)
      stats = &g;
    if (g.id == 245)
      titles.push_back(&g);
  }
  ASSERT_TRUE(stats);
  EXPECT_EQ(At(*stats, 4), 1500u);        // experience
  EXPECT_EQ(At(*stats, 4 + 4 * 9), 5u);   // statistic 9
  EXPECT_EQ(At(*stats, 4 + 4 * 14), 20u);  // statistic 14
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(At(*titles[0], 4), kStandingTitle);
  EXPECT_EQ(At(*titles[0], 12), 150u);   // points
  EXPECT_EQ(At(*titles[0], 28), 300u);   // the next tier's points
  EXPECT_EQ(At(*titles[1], 28), 0xFFFFFFFFu);  // the top tier
  s_got.clear();
  auto send = [&](std::vector<uintptr_t> m) {
    MsgConnSendChecked(client, m.data(), (uint32_t)m.size());
    MsgConnFlush(client);
    Pump();
  };
  send({86, kStandingTitle});
  send({87});
  ASSERT_EQ(s_got.size(), 2u);
  EXPECT_EQ(s_got[0].id, 243u);
  EXPECT_EQ(At(s_got[0], 8), kStandingTier);
  EXPECT_EQ(At(s_got[1], 8), 0u);
  s_got.clear();
  send({139, kFeatSet, 0});
  send({139, kFeatSet, 1});
  send({139, kFeatSet, 2});
  std::vector<uint32_t> ids;
  for (const Got& g : s_got)
    ids.push_back(g.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{401, 401, 401, 401, 401, 401, 402, 401, 401, 402}));
  EXPECT_EQ(At(s_got[5], 16), 5u);  // the sixth feat's level
}

}  // namespace

// The pop-up announcements the chat lines ask for: their messages in order
// with the words the client reads; other lines are not theirs.
TEST_F(RealmWorld, PopupAnnouncements) {
  Connect();
  Pump();
  s_got.clear();
  const struct {
    const char*           line;
    std::vector<uint32_t> ids;
  } cases[] = {
      {"notices", {184, 184, 184}}, {"clearnotices", {185}}, {"notify", {430, 430, 378}},
      {"hint", {217, 121}},         {"unlock", {28}},        {"promotion", {20}},
      {"countdown", {21}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(RealmPopupRun(realm, c.line)) << c.line;
    Pump();
    std::vector<uint32_t> ids;
    for (const Got& g : s_got)
      ids.push_back(g.id);
    EXPECT_EQ(ids, c.ids) << c.line;
    const std::string line = c.line;
    if (line == "hint" && s_got.size() == 2) {
      EXPECT_EQ(At(s_got[0], 4), 100u);         // the player's agent
      EXPECT_EQ(At(s_got[0], 8), 8u);           // eight hot keys
      EXPECT_EQ(At(s_got[0], 12 + 4 * 3), 8u);  // skill 8 on hot key 3
      EXPECT_EQ(At(s_got[1], 4), 77u);          // the hint's id
    } else if (line == "unlock" && !s_got.empty()) {
      EXPECT_EQ(At(s_got[0], 4), 8u);
    } else if (line == "promotion" && !s_got.empty()) {
      EXPECT_EQ(At(s_got[0], 4), 1u);
      EXPECT_EQ(At(s_got[0], 8), 7200u);
      EXPECT_EQ(At(s_got[0], 12), 86400u);
    } else if (line == "countdown" && !s_got.empty()) {
      EXPECT_EQ(At(s_got[0], 4), 1u);
      EXPECT_EQ(At(s_got[0], 8), 45u);
    }
    s_got.clear();
  }
  EXPECT_FALSE(RealmPopupRun(realm, "notice"));
  EXPECT_FALSE(RealmPopupRun(realm, ""));
  Pump();
  EXPECT_TRUE(s_got.empty());
}

// The progress scripts and the merchant: the quest's life, the explored
// map's transfer (its bytes those of tools/worldgen/explore.py), the score
// series, the quest log with its requests, and a quote, an offer and an
// offer with quantities answered.
TEST_F(RealmWorld, ProgressScriptsAndTheMerchant) {
  Connect();
  Pump();
  auto ids = [&] {
    std::vector<uint32_t> v;
    for (const Got& g : s_got)
      v.push_back(g.id);
    s_got.clear();
    return v;
  };
  ids();
  RealmProgressRunQuest(realm);
  Pump();
  EXPECT_EQ(ids(), (std::vector<uint32_t>{79, 82, 140, 76, 142, 147, 148, 152, 73, 141}));
  RealmProgressRunExplore(realm);
  Pump();
  ASSERT_GE(s_got.size(), 3u);
  EXPECT_EQ(s_got[0].id, 138u);
  EXPECT_EQ(At(s_got[0], 4), kExploreWidth);
  EXPECT_EQ(At(s_got[0], 12), (uint32_t)sizeof(kExploreBytes));
  std::vector<uint8_t> bytes;
  for (size_t i = 1; i + 1 < s_got.size(); ++i) {
    ASSERT_EQ(s_got[i].id, 137u);
    const uint32_t count = At(s_got[i], 4);
    bytes.insert(bytes.end(), s_got[i].bytes.begin() + 8, s_got[i].bytes.begin() + 8 + 4 * count);
  }
  bytes.resize(sizeof(kExploreBytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>(kExploreBytes, kExploreBytes + sizeof(kExploreBytes)));
  EXPECT_EQ(s_got.back().id, 139u);
  s_got.clear();
  RealmProgressRunScores(realm);
  Pump();
  EXPECT_EQ(ids(), (std::vector<uint32_t>{190, 192, 190, 193}));
  // The growing series: 600 slices of two teams (3,600 words in 190s of
  // at most 63), then one slice more for both once a second has gone by.
  RealmProgressRunScoreGrowth(realm);
  Pump();
  {
    std::vector<uint32_t> got = ids();
    ASSERT_EQ(got.size(), 59u);
    EXPECT_EQ(std::count(got.begin(), got.end(), 190u), 58);
    EXPECT_EQ(got.back(), 192u);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  RealmProgressPoll(realm);
  Pump();
  ASSERT_EQ(s_got.size(), 2u);
  EXPECT_EQ(At(s_got[0], 4), 6u);                  // 190: six words
  EXPECT_EQ(At(s_got[1], 4), kRealmScoreSlices);  // 193: the new slice's index
  EXPECT_EQ(At(s_got[1], 8), 6u);                  // both teams
  EXPECT_EQ(ids(), (std::vector<uint32_t>{190, 193}));
  RealmProgressConnGone(realm);
  auto send = [&](std::vector<uintptr_t> m) {
    MsgConnSendChecked(client, m.data(), (uint32_t)m.size());
    MsgConnFlush(client);
    Pump();
  };
  // The quest log's script, and its requests: a quest's command removes it,
  // a text request brings its texts, the active quest's requests go unanswered.
  RealmProgressRunQuestLog(realm);
  Pump();
  EXPECT_EQ(ids(), (std::vector<uint32_t>{79, 79, 79, 79, 79, 79, 75, 186, 186, 187, 82}));
  RealmProgressRunObjectives(realm);
  Pump();
  EXPECT_EQ(ids(), (std::vector<uint32_t>{188, 187, 186}));
  send({15, 42});
  ASSERT_EQ(s_got.size(), 1u);
  EXPECT_EQ(At(s_got[0], 4), 42u);
  EXPECT_EQ(ids(), (std::vector<uint32_t>{81}));
  send({16, 44});
  ASSERT_EQ(s_got.size(), 1u);
  EXPECT_EQ(At(s_got[0], 4), 44u);
  EXPECT_EQ(ids(), (std::vector<uint32_t>{75}));
  send({17});
  send({18, 43, 1});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{}));
  const uint32_t items[2] = {900, 901};
  const uint8_t  quantities[2] = {1, 2};
  send({74, 1, 0, 0, 0, 0, 0, 2, (uintptr_t)items});
  ASSERT_EQ(s_got.size(), 2u);
  EXPECT_EQ(At(s_got[0], 4), kRealmMerchant);           // 195: the partner
  EXPECT_EQ(At(s_got[1], 8), 2 * kRealmMerchantGold);   // 198: the price
  EXPECT_EQ(At(s_got[1], 12), 2u);
  EXPECT_EQ(At(s_got[1], 20), 901u);
  EXPECT_EQ(ids(), (std::vector<uint32_t>{195, 198}));
  send({72, 1, 200, 0, 0, 0, 2, (uintptr_t)items});
  ASSERT_EQ(s_got.size(), 3u);
  EXPECT_EQ(At(s_got[0], 4), 2u);  // 131: the items received
  EXPECT_EQ(At(s_got[0], 8), 900u);
  EXPECT_EQ(ids(), (std::vector<uint32_t>{131, 132, 203}));
  send({75, 4, 0, 2, (uintptr_t)items, 2, (uintptr_t)quantities, 0, 0, 0, 0, 0});
  ASSERT_EQ(s_got.size(), 4u);
  EXPECT_EQ(At(s_got[1], 4), 2u);  // 223: into the second list
  EXPECT_EQ(At(s_got[1], 8), 2u);
  EXPECT_EQ(ids(), (std::vector<uint32_t>{131, 223, 133, 203}));
}

// The merchant's services, purchases into the backpack with the gold paid
// (the third refused with reason 8), sales of part and of the rest of a
// stack of 40 (one more refused), and of a whole stack without quantities.
TEST_F(RealmWorld, MerchantOffersBuysAndSells) {
  Connect();
  Pump();
  s_got.clear();
  auto ids = [&] {
    std::vector<uint32_t> v;
    for (const Got& g : s_got)
      v.push_back(g.id);
    return v;
  };
  auto send = [&](std::vector<uintptr_t> m) {
    s_got.clear();
    MsgConnSendChecked(client, m.data(), (uint32_t)m.size());
    MsgConnFlush(client);
    Pump();
  };
  RealmProgressRunMerchant(realm);
  Pump();
  EXPECT_EQ(ids(), (std::vector<uint32_t>{352, 352, 352, 352, 352, 352, 317, 195, 214, 201, 194}));
  ASSERT_EQ(s_got.size(), 11u);
  EXPECT_EQ(At(s_got[8], 4), 5u);    // 214: five goods
  EXPECT_EQ(At(s_got[8], 8), 950u);
  EXPECT_EQ(At(s_got[9], 4), 1u);    // 201: buy at 1.5
  EXPECT_EQ(At(s_got[9], 8), 0x3FC00000u);
  EXPECT_EQ(At(s_got[10], 4), 11u);  // 194: sell

  const uint32_t potion[1] = {950}, sword[1] = {951}, stack[1] = {955};
  const uint8_t  two[1] = {2}, one[1] = {1}, fifteen[1] = {15}, rest[1] = {25};
  send({75, 1, 42, 0, 0, 0, 0, 0, 1, (uintptr_t)potion, 1, (uintptr_t)two});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{352, 317, 334, 203}));
  ASSERT_EQ(s_got.size(), 4u);
  EXPECT_EQ(At(s_got[0], 44), 2u);  // the new stack's quantity
  const uint32_t bought[1] = {At(s_got[0], 4)};
  EXPECT_EQ(At(s_got[2], 8), 42u);  // 334: the gold taken
  EXPECT_EQ(At(s_got[3], 4), 1u);
  send({75, 1, 300, 0, 0, 0, 0, 0, 1, (uintptr_t)sword, 1, (uintptr_t)one});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{352, 317, 334, 203}));
  send({75, 1, 300, 0, 0, 0, 0, 0, 1, (uintptr_t)sword, 1, (uintptr_t)one});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  EXPECT_EQ(At(s_got[0], 4), 1u);
  EXPECT_EQ(At(s_got[0], 8), 8u);

  send({75, 11, 0, 1, (uintptr_t)stack, 1, (uintptr_t)fifteen, 60, 0, 0, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{312, 319, 203}));
  ASSERT_EQ(s_got.size(), 3u);
  EXPECT_EQ(At(s_got[0], 8), 25u);
  EXPECT_EQ(At(s_got[1], 8), 60u);  // 319: the gold added
  send({75, 11, 0, 1, (uintptr_t)stack, 1, (uintptr_t)rest, 100, 0, 0, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{332, 319, 203}));
  send({75, 11, 0, 1, (uintptr_t)stack, 1, (uintptr_t)one, 4, 0, 0, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  // A whole stack sold comes without quantities (72): the two potions bought.
  send({72, 11, 0, 1, (uintptr_t)bought, 6, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{332, 319, 203}));
  ASSERT_EQ(s_got.size(), 3u);
  EXPECT_EQ(At(s_got[0], 8), bought[0]);  // 332: the stack gone
  EXPECT_EQ(At(s_got[1], 8), 6u);         // 319: the gold added
  send({72, 11, 0, 1, (uintptr_t)bought, 6, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
}

// Talking to the merchant (the character client's world actions 1 and 2,
// messages 49 and 55) opens its services; talking to another agent only
// logs the request.
TEST_F(RealmWorld, TalkToTheMerchantOpensItsServices) {
  Connect();
  Pump();
  struct Case {
    std::vector<uintptr_t> message;
    bool                   services;
  };
  const Case cases[] = {
      {{49, kRealmMerchant}, true},
      {{55, kRealmMerchant, 0}, true},
      {{49, 100}, false},
      {{55, 100, 1}, false},
      {{61, kRealmMerchant, 0}, false},
  };
  for (const Case& c : cases) {
    s_got.clear();
    std::vector<uintptr_t> m = c.message;
    MsgConnSendChecked(client, m.data(), (uint32_t)m.size());
    MsgConnFlush(client);
    Pump();
    bool partner = false, buy = false, sell = false;
    for (const Got& g : s_got) {
      partner |= g.id == 195 && At(g, 4) == kRealmMerchant;
      buy |= g.id == 201;
      sell |= g.id == 194;
    }
    EXPECT_EQ(partner && buy && sell, c.services) << c.message[0];
    if (!c.services) {
      EXPECT_TRUE(s_got.empty()) << c.message[0];
    }
  }
}

// A salvage kit used on the stored item with components is answered with the
// offer of its two components; on another item nothing is sent.
TEST_F(RealmWorld, SalvageKitOnTheStoredItemOffersItsComponents) {
  Connect();
  Pump();
  auto send = [&](std::vector<uintptr_t> m) {
    s_got.clear();
    MsgConnSendChecked(client, m.data(), (uint32_t)m.size());
    MsgConnFlush(client);
    Pump();
  };
  send({117, 1, 21, 23});
  ASSERT_EQ(s_got.size(), 1u);
  EXPECT_EQ(s_got[0].id, 354u);
  EXPECT_EQ(At(s_got[0], 8), 23u);
  EXPECT_EQ(At(s_got[0], 12), 2u);
  EXPECT_EQ(At(s_got[0], 16), 24u);
  EXPECT_EQ(At(s_got[0], 20), 25u);
  send({117, 1, 21, 5});
  EXPECT_TRUE(s_got.empty());
}

// The ids of the messages received, and a request sent with what it brought.
std::vector<uint32_t> GotIds() {
  std::vector<uint32_t> v;
  for (const Got& g : s_got)
    v.push_back(g.id);
  return v;
}
// A vendor's chat script run, what it sent received.
void RunVendor(RealmWorld* w, const char* script) {
  s_got.clear();
  ASSERT_TRUE(RealmVendorRun(w->realm, script));
  w->Pump();
}
void Exchange(RealmWorld* w, std::vector<uintptr_t> m) {
  s_got.clear();
  MsgConnSendChecked(w->client, m.data(), (uint32_t)m.size());
  MsgConnFlush(w->client);
  w->Pump();
}

// The guild and account vendors: the services offered with gold for them,
// each request logged and answered (a taken guild name and too little gold
// refused; a registration brings the guild; the account name changed).
TEST_F(RealmWorld, GuildVendorsAnswerTheirRequests) {
  Connect();
  Pump();
  LogCapture log;
  auto ids = GotIds;
  auto send = [&](std::vector<uintptr_t> m) { Exchange(this, m); };
  s_got.clear();
  ASSERT_TRUE(RealmVendorRun(realm, "guildvendor"));
  EXPECT_FALSE(RealmVendorRun(realm, "guildvendors"));
  Pump();
  EXPECT_EQ(ids(), (std::vector<uint32_t>{319, 195, 199, 194, 194, 194}));
  ASSERT_EQ(s_got.size(), 6u);
  EXPECT_EQ(At(s_got[0], 8), kRealmVendorGold);
  EXPECT_EQ(At(s_got[1], 4), kRealmMerchant);
  EXPECT_EQ((std::vector<uint32_t>{At(s_got[2], 4), At(s_got[2], 8), At(s_got[2], 12)}),
            (std::vector<uint32_t>{5, 0x7FFE, 0x6}));
  EXPECT_EQ((std::vector<uint32_t>{At(s_got[3], 4), At(s_got[3], 8)}), (std::vector<uint32_t>{8, kRealmRegisterPrice}));
  EXPECT_EQ((std::vector<uint32_t>{At(s_got[4], 4), At(s_got[4], 8)}), (std::vector<uint32_t>{9, kRealmTabardPrice}));
  EXPECT_EQ((std::vector<uint32_t>{At(s_got[5], 4), At(s_got[5], 8)}), (std::vector<uint32_t>{0, 0}));
  RunVendor(this, "factionvendor");
  EXPECT_EQ(ids(), (std::vector<uint32_t>{195, 200}));
  EXPECT_EQ((std::vector<uint32_t>{At(s_got[1], 4), At(s_got[1], 8)}), (std::vector<uint32_t>{6, 0}));

  // A service: paid and done; one beyond the gold refused with reason 3.
  send({50, 50000, 3, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{334, 203}));
  EXPECT_EQ(At(s_got[0], 8), 50000u);
  EXPECT_EQ(At(s_got[1], 4), 5u);
  send({50, 1000000, 4, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  EXPECT_EQ(At(s_got[0], 8), 3u);
  EXPECT_EQ(log.Count(L"Realm: guild service 50: service 3 for 50000 gold"), 1);

  // Registration: the taken name refused by reason 14; another founds the
  // guild (its records follow the answer).
  send({52, kRealmRegisterPrice, (uintptr_t)L"Realm Guild", (uintptr_t)L"RG"});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  EXPECT_EQ(At(s_got[0], 4), 8u);
  EXPECT_EQ(At(s_got[0], 8), 14u);
  send({52, kRealmRegisterPrice, (uintptr_t)L"Test Guild", (uintptr_t)L"TG"});
  ASSERT_GE(s_got.size(), 3u);
  EXPECT_EQ(s_got[0].id, 334u);
  EXPECT_EQ(s_got[1].id, 203u);
  EXPECT_EQ(At(s_got[1], 4), 8u);
  EXPECT_TRUE(std::any_of(s_got.begin() + 2, s_got.end(), [](const Got& g) { return g.id == 288; }));
  EXPECT_EQ(log.Count(L"Realm: guild register 52: \"Test Guild\" [TG] for 1000 gold"), 1);

  // The tabard's seven words.
  send({54, kRealmTabardPrice, 0x38, 0x5A, 0xF2, 4, 17, 150, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{334, 203}));
  EXPECT_EQ(At(s_got[1], 4), 9u);
  EXPECT_EQ(log.Count(L"Realm: guild tabard 54 for 5000 gold: 56 90 242 4 17 150 0"), 1);

  // The account name: done, then the name's change.
  send({76, 0, (uintptr_t)L"Realm Alt"});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{203, 49}));
  EXPECT_EQ(At(s_got[0], 4), 0u);
  EXPECT_EQ(log.Count(L"Realm: named transaction 76 of kind 0: \"Realm Alt\""), 1);
}

// The dye trader: its pages and price list, quotes, price checks, a
// purchase and a sale at the quote; a deal at another price refused.
TEST_F(RealmWorld, TradersQuoteBuyAndSell) {
  Connect();
  Pump();
  LogCapture log;
  auto ids = GotIds;
  auto send = [&](std::vector<uintptr_t> m) { Exchange(this, m); };
  RunVendor(this, "traders");
  std::vector<uint32_t> got = ids();
  ASSERT_GE(got.size(), 6u);
  EXPECT_EQ(std::vector<uint32_t>(got.end() - 6, got.end()), (std::vector<uint32_t>{195, 199, 199, 214, 248, 133}));
  const Got* list = &s_got[s_got.size() - 3];
  const Got* prices = &s_got[s_got.size() - 2];
  ASSERT_EQ(At(*list, 4), 5u);  // five goods
  const uint32_t good = At(*list, 8);
  EXPECT_EQ(At(*prices, 8), 100u);
  EXPECT_EQ(At(*prices, 12), 110u);
  EXPECT_EQ(At(s_got[s_got.size() - 1], 4), 12u);
  EXPECT_EQ(At(s_got[s_got.size() - 5], 4), 12u);
  EXPECT_EQ(At(s_got[s_got.size() - 5], 8), 10u);
  EXPECT_EQ(At(s_got[s_got.size() - 4], 4), 13u);

  // A quote for the first good, then the purchase at it.
  const uint32_t one[1] = {good}, dye[1] = {6}, checks[3] = {5, 6, 8};
  send({74, 12, 0, 0, 0, 0, 0, 1, (uintptr_t)one});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{246}));
  EXPECT_EQ(At(s_got[0], 4), good);
  EXPECT_EQ(At(s_got[0], 8), 100u);
  send({72, 12, 100, 0, 0, 0, 1, (uintptr_t)one});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{352, 317, 334, 203}));
  EXPECT_EQ(At(s_got[3], 4), 12u);
  send({72, 12, 99, 0, 0, 0, 1, (uintptr_t)one});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  EXPECT_EQ(At(s_got[0], 8), 10u);

  // Price checks of three items: a price list of kind 13.
  send({74, 13, 1, 0, 3, (uintptr_t)checks, 0, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{214, 248, 133}));
  EXPECT_EQ(At(s_got[1], 12), 35u);
  EXPECT_EQ(At(s_got[2], 4), 13u);
  // The dye: quoted at 35 and sold.
  send({74, 13, 0, 0, 1, (uintptr_t)dye, 0, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{246}));
  EXPECT_EQ(At(s_got[0], 8), 35u);
  send({72, 13, 0, 1, (uintptr_t)dye, 35, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{332, 319, 203}));
  send({73, 13});
  EXPECT_TRUE(s_got.empty());
  EXPECT_EQ(log.Count(L"Realm: trader sale: item 6 for 35 gold"), 1);
  EXPECT_EQ(log.Count(L"Realm: transaction 13 cancelled (73)"), 1);
}

// The customizer's fee and the trainer's stock and learn requests.
TEST_F(RealmWorld, CustomizerAndTrainer) {
  Connect();
  Pump();
  LogCapture log;
  auto ids = GotIds;
  auto send = [&](std::vector<uintptr_t> m) { Exchange(this, m); };
  RunVendor(this, "customizer");
  EXPECT_EQ(ids(), (std::vector<uint32_t>{195, 194}));
  EXPECT_EQ(At(s_got[1], 4), 4u);
  EXPECT_EQ(At(s_got[1], 8), 100u);
  const uint32_t sword[1] = {1};
  send({72, 4, 100, 1, (uintptr_t)sword, 0, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{334, 203}));
  send({72, 4, 50, 1, (uintptr_t)sword, 0, 0, 0});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));

  RunVendor(this, "trainer");
  EXPECT_EQ(ids(), (std::vector<uint32_t>{195, 214, 202}));
  EXPECT_EQ(At(s_got[1], 4), 4u);
  EXPECT_EQ(At(s_got[1], 8), 8u);
  EXPECT_EQ(At(s_got[2], 4), 10u);
  send({57, 0x0A000009});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{219}));
  EXPECT_EQ(At(s_got[0], 4), 9u);
  send({57, 0x0A000030});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  send({57, 0x05000001});
  EXPECT_TRUE(s_got.empty());
  EXPECT_EQ(log.Count(L"Realm: unlock request 57: 0x0A000009"), 1);
  EXPECT_EQ(log.Count(L"Realm: skill 9 learned"), 1);
}

// The crafter: its items and the player's materials; two items crafted from
// the three stacks.
TEST_F(RealmWorld, CrafterMakesItemsFromTheStacks) {
  Connect();
  Pump();
  LogCapture log;
  auto ids = GotIds;
  auto send = [&](std::vector<uintptr_t> m) { Exchange(this, m); };
  RunVendor(this, "crafter");
  std::vector<uint32_t> got = ids();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(std::vector<uint32_t>(got.end() - 3, got.end()), (std::vector<uint32_t>{195, 214, 201}));
  EXPECT_EQ(At(s_got[s_got.size() - 2], 4), 2u);
  EXPECT_EQ(At(s_got[s_got.size() - 2], 8), 960u);
  EXPECT_EQ(At(s_got[s_got.size() - 1], 4), 3u);
  // The craftable item's formula word (the index plus 1) and scale.
  const auto item = std::find_if(s_got.begin(), s_got.end(), [](const Got& g) { return g.id == 352 && At(g, 4) == 960; });
  ASSERT_NE(item, s_got.end());
  EXPECT_EQ(At(*item, 24), 3u);
  EXPECT_EQ(At(*item, 28), 1u);

  const uint32_t stacks[3] = {970, 971, 972}, made[1] = {960};
  const uint8_t  whole[3] = {4, 20, 30}, two[1] = {2};
  send({75, 3, 8816, 3, (uintptr_t)stacks, 3, (uintptr_t)whole, 0, 1, (uintptr_t)made, 1, (uintptr_t)two});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{332, 332, 332, 352, 317, 334, 203}));
  EXPECT_EQ(At(s_got[6], 4), 3u);
  EXPECT_EQ(log.Count(L"Realm: craft: item 960, quantity 2, for 8816 gold, stacks 970 971 972"), 1);
  // The stacks are gone: a second craft is refused.
  send({75, 3, 8816, 3, (uintptr_t)stacks, 3, (uintptr_t)whole, 0, 1, (uintptr_t)made, 1, (uintptr_t)two});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
}

// The unlocker: the points, the three pages, the hero list, the components
// of type 0 and the skills of profession 2; heroes, components of type 22
// and skills unlocked once, a second time refused.
TEST_F(RealmWorld, UnlockerAnswersHeroItemAndSkillUnlocks) {
  Connect();
  Pump();
  LogCapture log;
  auto ids = GotIds;
  auto send = [&](std::vector<uintptr_t> m) { Exchange(this, m); };
  RunVendor(this, "unlocker");
  EXPECT_EQ(ids(), (std::vector<uint32_t>{232, 195, 194, 194, 194, 119, 352, 345, 352, 345, 352, 345, 352, 345, 214,
                                          132, 223, 223, 224}));
  EXPECT_EQ(At(s_got[0], 4 + 4 * 11), 20000u);
  EXPECT_EQ((std::vector<uint32_t>{At(s_got[2], 4), At(s_got[3], 4), At(s_got[4], 4)}),
            (std::vector<uint32_t>{14, 15, 16}));
  EXPECT_EQ(At(s_got[15], 4), 15u);
  EXPECT_EQ(At(s_got[18], 4), 16u);
  send({57, 0x0E000002});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{203}));
  EXPECT_EQ(At(s_got[0], 4), 14u);
  send({57, 0x0E000002});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  send({57, 0x0E000001});  // unlocked already
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  send({57, 0x0F000016});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{352, 345, 352, 345, 214, 132}));
  send({57, 0x10020000});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{223, 223, 224}));
  send({57, 0x10000000 + 253});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{28, 203}));
  EXPECT_EQ(At(s_got[0], 4), 253u);
  send({57, 0x10000000 + 149});  // unlocked already
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  const uint32_t none[1] = {0}, component[1] = {711};
  const uint8_t  nothing[1] = {0}, one[1] = {1};
  send({75, 15, 0, 0, (uintptr_t)none, 0, (uintptr_t)nothing, 0, 1, (uintptr_t)component, 1, (uintptr_t)one});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{352, 345, 205, 203}));
  EXPECT_EQ((std::vector<uint32_t>{At(s_got[2], 4), At(s_got[2], 8)}), (std::vector<uint32_t>{711, 1511}));
  send({75, 15, 0, 0, (uintptr_t)none, 0, (uintptr_t)nothing, 0, 1, (uintptr_t)component, 1, (uintptr_t)one});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  EXPECT_EQ(log.Count(L"Realm: unlock request 57: 0x0E000002"), 2);
  EXPECT_EQ(log.Count(L"Realm: unlock item 75 of kind 15: component 711"), 2);
  // The trainer's requests stay the trainer's.
  send({57, 0x0A000030});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
}

// The components trader: its buy page of type 257 only, the price list.
TEST_F(RealmWorld, ComponentsTraderOffersItsBuyPage) {
  Connect();
  Pump();
  RunVendor(this, "componenttrader");
  const std::vector<uint32_t> got = GotIds();
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(std::vector<uint32_t>(got.end() - 5, got.end()), (std::vector<uint32_t>{195, 199, 214, 248, 133}));
  const Got& page = s_got[s_got.size() - 4];
  EXPECT_EQ((std::vector<uint32_t>{At(page, 4), At(page, 8), At(page, 12)}), (std::vector<uint32_t>{12, 257, 1}));
}

// The collector: the trophy's record (its definition the potions' kind's),
// the list of trophy and rewards, its words; trades of the trophy's kind
// only, five together, for one reward.
TEST_F(RealmWorld, CollectorTradesTheTrophiesForAReward) {
  Connect();
  Pump();
  LogCapture log;
  auto ids = GotIds;
  auto send = [&](std::vector<uintptr_t> m) { Exchange(this, m); };
  RunVendor(this, "collector");
  const std::vector<uint32_t> got = ids();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(std::vector<uint32_t>(got.end() - 3, got.end()), (std::vector<uint32_t>{195, 214, 196}));
  EXPECT_EQ(got[0], 352u);
  EXPECT_EQ(At(s_got[0], 4), 980u);
  EXPECT_EQ(At(s_got[0], 40), 37291u);  // the definition: the potions' kind
  EXPECT_EQ(At(s_got[0], 44), 5u);      // five wanted
  const Got& list = s_got[s_got.size() - 2];
  EXPECT_EQ(At(list, 4), 6u);  // the trophy and five rewards
  EXPECT_EQ(At(list, 8), 980u);
  EXPECT_EQ(At(s_got.back(), 4), 2u);

  const uint32_t dye[1] = {6}, potions[1] = {5}, reward[1] = {951};
  const uint8_t  three[1] = {3};
  send({72, 2, 0, 1, (uintptr_t)dye, 0, 1, (uintptr_t)reward});  // not a trophy
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  send({75, 2, 0, 1, (uintptr_t)potions, 1, (uintptr_t)three, 0, 1, (uintptr_t)reward, 0, 0});  // too few
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
  send({72, 2, 0, 1, (uintptr_t)potions, 0, 1, (uintptr_t)reward});  // the five potions, whole
  EXPECT_EQ(ids(), (std::vector<uint32_t>{332, 352, 317, 203}));
  EXPECT_EQ(At(s_got[1], 8), 0x10000u + 951u);
  EXPECT_EQ(log.Count(L"Realm: collector trade: reward 951 for 5x5"), 1);
  EXPECT_EQ(log.Count(L"Realm: collector trade: reward 951 for 5x3"), 1);
  // The potions are gone: a second trade is refused.
  send({72, 2, 0, 1, (uintptr_t)potions, 0, 1, (uintptr_t)reward});
  EXPECT_EQ(ids(), (std::vector<uint32_t>{197}));
}
