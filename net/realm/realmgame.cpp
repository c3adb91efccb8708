// The realm's game world: the game modules' tables on the game channel, as
// the server registers them, and the world script that a game login runs.
// The "outpost" script: the account's features and skills, the account
// name, client flags, team token, the player of the played character (its
// summary's appearance), professions, attributes, skill bar and skills,
// stats, then the mission messages that place the player in the first
// generated outpost: privileges, location, map entry, a counting mission
// clock and a notify text, then those of observing, manifests, teams, scores
// and progress bars, then the player's items (realmitem.cpp) ("mission":
// after a redirect into a game mission, then that mission and the map
// entered once more; "explorable": the same place as a game map, where
// skills are used; "observe": that game map watched by an observer; "fight": the same game map, where the NPC fights the
// player's agent, kills it and raises it again, realmchar.cpp; "texts": that game map with two NPCs standing before
// the player's agent). The mission part answers
// what the client sends: 137 (a creation) with 391, or 394 for the name
// "Refused"; 142 (the map loaded) with 397 (in the game). Every mission
// message the client sends (134 to 148) is logged.
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/agent/agentmsgdesc.h"
#include "net/realm/realm.h"
#include "net/realm/realmaccount.h"
#include "net/realm/realmagent.h"
#include "net/realm/realmchar.h"
#include "net/realm/realmchest.h"
#include "net/realm/realmcinematic.h"
#include "net/realm/realmguild.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmchat.h"
#include "net/realm/realmgamemsg.h"
#include "net/realm/realmitem.h"
#include "net/realm/realmparty.h"
#include "net/realm/realmpath.h"
#include "net/realm/realmprogress.h"
#include "net/realm/realmobserve.h"
#include "net/realm/realmvendor.h"
#include "net/realm/realmtrade.h"
#include "ov/char/gamemsgdesc.h"
#include "worldgen.inc"

namespace {
using namespace gamemsgdesc;

std::mutex            s_mutex;
std::string           s_world;
std::vector<uint32_t> s_seen;
std::vector<RealmMoveRequest> s_moves;  // the first kMovesKept
constexpr size_t              kMovesKept = 10000;
bool                  s_redirected;  // the "redirect" or "mission" world sent its 420
bool                  s_sentOn;      // the "mission" world's 420 went before a login's answer
uint32_t              s_travelled;   // the "travel" world's mission travelled to, 0 before

constexpr uint32_t kPlayerId = 1;
constexpr uint32_t kAgent    = 100;
constexpr uint32_t kFormationMission = 125;  // kind 5: a party of up to 8 forms and enters it
constexpr uint32_t kGuildHallMission = 22;  // kind 4: a guild hall

uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

std::string Narrow(const void* msg, uint32_t offset, uint32_t units) {
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  std::string    s;
  for (uint32_t i = 0; i + 1 < units && (p[2 * i] | p[2 * i + 1]); ++i)
    s += p[2 * i + 1] ? '?' : (char)p[2 * i];
  return s;
}

// The mission messages the client sends.
void OnMission(RealmConn* conn, uint32_t id, const void* msg) {
  switch (id) {
    case 137: {
      const std::string name = Narrow(msg, 4, 20);
      LogMsg(1, "Realm: mission message 137: create %s", name.c_str());
      if (!conn)
        return;
      if (name == "Refused") {
        GameMsg(394).U(1).Send(conn);
        return;
      }
      uint8_t key[16] = {0x37, 1, 0, 0, 0, 2};
      GameMsg(391).Block(key, 16).Text(name).U(1).Bytes({}).Send(conn);
      return;
    }
    case 138: LogMsg(1, "Realm: mission message 138: the map was not loaded"); return;
    case 142:
      LogMsg(1, "Realm: mission message 142: the map was loaded, client id %08x %08x %08x %08x", Field(msg, 4),
             Field(msg, 8), Field(msg, 12), Field(msg, 16));
      if (conn)
        GameMsg(397).Send(conn);
      RealmPartyWhenPlaced(conn);
      return;
    case 143:
      LogMsg(1, "Realm: mission message 143: languages %u and %u", Field(msg, 4), Field(msg, 8));
      RealmPartyWhenPlaced(conn);
      return;
    case 139: RealmCharOnFeats(conn, Field(msg, 4), Field(msg, 8)); return;
    case 148: RealmPartyTournInstance(conn, Field(msg, 4), Field(msg, 8)); return;
    default: LogMsg(1, "Realm: mission message %u", id); return;
  }
}

float FieldF(const void* msg, uint32_t offset) {
  float v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

// The character client's movement requests, each logged with the position
// it carries: the server position (102), and the player's agent walks to
// the point asked for (60, 70), along the direction from where the client
// stands (59: position, plane, the direction's vector, movement code; code
// 0 stops there), stops where the client reports it (69) or turns (62:
// angle, rate factor; 46). Values that are not finite are refused.
void OnMoveRequest(RealmConn* conn, uint32_t id, const void* msg) {
  if (!conn)
    return;
  if (id == 62) {
    const float angle = FieldF(msg, 4), factor = FieldF(msg, 8);
    // An infinite angle is a turn without end (the turning keys); not a
    // number, or a factor that is not finite, is refused.
    if (std::isnan(angle) || !std::isfinite(factor)) {
      LogMsg(2, "Realm: move request 62 refused: facing not a number");
      return;
    }
    LogMsg(1, "Realm: move request 62: facing %.3f, factor %.3f", angle, factor);
    RealmAgentRotate(conn, kAgent, angle);
    return;
  }
  const float    x = FieldF(msg, 4), y = FieldF(msg, 8);
  const uint32_t plane = Field(msg, 12);
  float          tx = x, ty = y;
  uint32_t       code = 0;
  if (id == 59) {
    tx += FieldF(msg, 16), ty += FieldF(msg, 20);
    code = Field(msg, 24);
    if (code == 0)
      tx = x, ty = y;
  }
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(tx) || !std::isfinite(ty)) {
    LogMsg(2, "Realm: move request %u refused: a value is not finite", id);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_moves.size() < kMovesKept)
      s_moves.push_back(RealmMoveRequest{id, x, y, tx, ty, code});
  }
  if (id == 59)
    LogMsg(1, "Realm: move request 59 at (%.1f, %.1f) toward (%.1f, %.1f), movement code %u", x, y, tx, ty, code);
  else
    LogMsg(1, "Realm: move request %u to (%.1f, %.1f)", id, x, y);
  GameMsg(102).F2(x, y).U(plane & 0xFFFF).Send(conn);
  // A point asked for is walked to around walls; a direction's step is short.
  if (id == 60 || id == 70)
    RealmAgentWalkTo(conn, kAgent, tx, ty);
  else
    RealmAgentMove(conn, kAgent, tx, ty);
}

// The "compass" world: two map markers around the start (one near, one
// far), and a second scripted player who answers each batch of the
// player's compass points with a stroke of its own (144: player key 2,
// stroke 5, the same points) and a ping (145) at its first point.
enum : uint32_t { kCompassOther = 2, kCompassStroke = 5, kCompassPingColor = 0xFF20A0FF, kCompassQuest = 11 };
bool s_compassQuestMoved;

// Also an active quest whose marker lies south-west of the start; the
// first batch of compass points moves it (the quest marker's arrival).
void CompassMarkers(RealmConn* conn) {
  const WorldgenStart& start = kWorldgenStarts[0];
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_compassQuestMoved = false;
  }
  GameMsg(79).U(kCompassQuest).U(0).Units(RealmChatCoded("Find")).Units(RealmChatCoded("the")).Units(RealmChatCoded("way"))
      .U(0).Send(conn);
  GameMsg(82).U(kCompassQuest).F2((float)start.x - 2000, (float)start.y - 1500).U(0).U(0).Send(conn);
  GameMsg(140).U(901).F2((float)start.x + 1500, (float)start.y + 1200).U(0).U(0).U(3).U(50468).Text("Near")
      .Send(conn);
  GameMsg(140).U(902).F2((float)start.x - 20000, (float)start.y + 9000).U(0).U(0).U(3).U(50468).Text("Far")
      .Send(conn);
  LogMsg(1, "Realm: compass markers 901 and 902 and quest %u sent", kCompassQuest);
}

void CompassRelay(RealmConn* conn, const void* msg) {
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_world != "compass")
      return;
  }
  const uint32_t count = Field(msg, 8);
  if (!conn || !count || count > 16)
    return;
  std::vector<uint32_t> knots;
  for (uint32_t i = 0; i < count; ++i)
    knots.push_back(Field(msg, 12 + 4 * i));
  GameMsg(144).U(kCompassOther).U(kCompassStroke).Words(knots).Send(conn);
  GameMsg(145).U(knots[0]).U(kCompassPingColor).Send(conn);
  bool move = false;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    move = !s_compassQuestMoved;
    s_compassQuestMoved = true;
  }
  if (move) {
    const WorldgenStart& start = kWorldgenStarts[0];
    GameMsg(76).U(kCompassQuest).F2((float)start.x - 2500, (float)start.y - 1000).U(0).U(0).Send(conn);
    LogMsg(1, "Realm: compass quest %u marker moved", kCompassQuest);
  }
  LogMsg(1, "Realm: compass stroke and ping of player %u relayed (%u points)", kCompassOther, count);
}

uint32_t OnMessage(const void* msg, void* param) {
  uint32_t id;
  memcpy(&id, msg, 4);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_seen.push_back(id);
  }
  // The vendors' requests (realmvendor.h) before the merchant's.
  if (RealmVendorOnMessage(static_cast<RealmConn*>(param), id, msg))
    return 1;
  if (id >= 134 && id <= 148)
    OnMission(static_cast<RealmConn*>(param), id, msg);
  if (id == 30 || id == 140 || id == 141)
    RealmObserveOnRequest(static_cast<RealmConn*>(param), id, msg);
  // The observer asks for the games once its view is there: the watched
  // game's rivals and the party server's word that the player observes come
  // with the answer.
  if (id == 141) {
    bool observe = false;
    {
      std::lock_guard<std::mutex> lock(s_mutex);
      observe = s_world == "observe";
    }
    if (observe)
      RealmObserveRunWorld(static_cast<RealmConn*>(param));
  }
  if (id >= 177 && id <= 189)
    RealmGuildOnRequest(static_cast<RealmConn*>(param), id, msg);
  if (id >= 99 && id <= 133)
    RealmItemOnMessage(static_cast<RealmConn*>(param), id, msg);
  if (id >= 150 && id <= 176)
    RealmPartyOnMessage(static_cast<RealmConn*>(param), id, msg);
  if ((id >= 12 && id <= 14) || (id >= 19 && id <= 29) || id == 37 || id == 67 || id == 68 || (id >= 90 && id <= 94))
    RealmCharOnMessage(static_cast<RealmConn*>(param), kAgent, id, msg);
  if (id == 33 || id == 36 || id == 44 || id == 48 || id == 49 || id == 55 || id == 61 || id == 63 || id == 79 ||
      id == 83 || id == 84 || id == 86 || id == 87)
    RealmCharOnMessage(static_cast<RealmConn*>(param), kAgent, id, msg);
  if (id == 98)
    RealmChatOnMessage(static_cast<RealmConn*>(param), msg);
  if (id == 72 || id == 74 || id == 75 || (id >= 15 && id <= 18))
    RealmProgressOnMessage(static_cast<RealmConn*>(param), id, msg);
  if (id <= 7)
    RealmTradeOnMessage(static_cast<RealmConn*>(param), id, msg);
  if (id == 97)
    RealmCinematicOnMessage(static_cast<RealmConn*>(param), id, msg);
  if (id == 59 || id == 60 || id == 62 || id == 69 || id == 70)
    OnMoveRequest(static_cast<RealmConn*>(param), id, msg);
  // A batch of the player's compass points (a ping or a line's part).
  if (id == 41) {
    LogMsg(1, "Realm: compass points: stroke %u, %u points", Field(msg, 4), Field(msg, 8));
    CompassRelay(static_cast<RealmConn*>(param), msg);
  }
  return 1;
}

// The server's time as a 64-bit file time (100 ns since 1601).
void FileTimeNow(uint8_t out[8]) {
  const uint64_t t = ((uint64_t)time(nullptr) + 11644473600ull) * 10000000ull;
  memcpy(out, &t, 8);
}

// The mission client's smaller parts in the outpost: two observable games,
// a manifest of the outpost's map file with the mission versions, two
// parties of one team with their account and guild records, a score box
// with a timer, and a progress bar.
void SendMissionParts(RealmConn* conn, uint32_t mapFileId) {
  GameMsg observe(412);
  observe.U(0x0A000001).U(1).U(12).U(0).U(0).U(0).Struct(2);
  observe.Element().U(3).U(1).U(1).U(2).U(3).U(4).U(5).U(0x106).U(7).Text("Red Team");
  observe.Element().U(0).U(2).U(0).U(0).U(0).U(0).U(0).U(0).U(0).Text("Blue Team");
  observe.EndStruct().Send(conn);
  GameMsg(412).U(0x0A000002).U(1).U(3).U(1).U(2).U(3).Struct(0).EndStruct().Send(conn);
  GameMsg(413).Send(conn);

  // Phase 1 holds the map file alone (uint16 count, uint32 first id).
  const std::vector<uint8_t> files = {1, 0, (uint8_t)mapFileId, (uint8_t)(mapFileId >> 8),
                                      (uint8_t)(mapFileId >> 16), (uint8_t)(mapFileId >> 24)};
  GameMsg(407).U(1).Send(conn);
  GameMsg(405).Bytes(files).Send(conn);
  GameMsg(406).U(2).U(1).U(1).Send(conn);
  GameMsg(414).Struct(2).Element().U(1).U(1).Element().U(2).U(7).EndStruct().Send(conn);

  GameMsg(428).U(1).U(0x7E).U(1).U(1).U(0).Text("Realm Party").Send(conn);
  GameMsg(428).U(2).U(0x7E).U(6).U(1).U(3).Text("Guild Party").Send(conn);
  GameMsg(427).U(1).U(10).U(11).Text("Realm Account").Send(conn);
  GameMsg(429).U(2).U(1).U(2).U(3).U(4).U(5).U(0x106).U(7).U(20).U(21).Text("Realm Guild").Text("RG").Send(conn);

  GameMsg(421).U(0).U(2).U(300000).Text("Time left").U(0).Text("").U(0).U(0).U(0).Send(conn);
  GameMsg(424).U(0).U(1000).Send(conn);
  GameMsg(423).U(0).U(0).Send(conn);
  GameMsg(421).U(1).U(0).U(0).Text("Score").U(5).Text("Points").U(1).U(2).U(3).Send(conn);
  GameMsg(422).U(1).Send(conn);

  const float rate = 0.1f, fraction = 0.25f;
  uint32_t    rateBits, fractionBits;
  memcpy(&rateBits, &rate, 4);
  memcpy(&fractionBits, &fraction, 4);
  GameMsg(415).U(0).Text("Capture").Text("").U(0xFF).U(rateBits).U(fractionBits).U(1).U(2).Send(conn);
  GameMsg(417).U(0).U(3).U(rateBits).U(fractionBits).U(1).U(2).Send(conn);
  GameMsg(418).U(0).Text("Capture").Text("Shrine").Send(conn);
  GameMsg(415).U(1).Text("Gone").Text("").U(0).U(0).U(0).U(0).U(0).Send(conn);
  GameMsg(416).U(1).Send(conn);
}

// The outpost's map as mission `home`, or after a travel (mission non-zero)
// the second outpost's, at its first start point.
void RunOutpost(RealmConn* conn, uint32_t mapKind, bool observing = false, uint32_t travelled = 0,
                uint32_t home = 1) {
  std::string name = "Aria";
  uint8_t     summary[64] = {};
  uint32_t    summaryBytes = 0;
  RealmAcctPlayedCharacter(&name, &summaryBytes, summary);
  const uint32_t appearance = RealmSummaryAppearance(summaryBytes, summary);
  const uint32_t primary = appearance >> 20 & 0xF;

  RealmAccountRun(conn);
  GameMsg(48).Text("Realm Player").U(1).U(2).U(3).U(4).U(5).U(6).Send(conn);
  GameMsg(90).U(0).Send(conn);
  GameMsg(241).U(1).Send(conn);
  GameMsg(88).U(kPlayerId).U(kAgent).U(appearance).U(20).U(RealmAccountPvpCharacter() ? 0x800 : 0).U(0).Text(name).Send(conn);
  // The class of the worlds' NPCs (monster class 1): the generated
  // monster's model file and skin, level 5, its geometry as the class's
  // composite list.
  GameMsg(85)
      .U(1)
      .U(kWorldgenMonster.model)
      .U(kWorldgenMonster.skin)
      .U(0)  // packed appearance
      .U(0)  // class value: no colour shift, normal scale
      .U(kWorldgenMonster.flags)
      .U(0)  // profession
      .U(5)  // level
      .Units(RealmChatCoded("Ogre"))
      .Send(conn);
  GameMsg(86).U(1).Words({kWorldgenMonster.geometry}).Send(conn);
  GameMsg(182).U(kAgent).U(primary).U(0).U(1).Send(conn);
  GameMsg(55).U(kAgent).U(0).U(0).Send(conn);
  GameMsg(56).U(kAgent).U(kRealmCharAttribPoints).Send(conn);
  GameMsg(57).U(kAgent).U(kRealmCharAttribPoints).Send(conn);
  GameMsg(58).U(kAgent).Words({}).Send(conn);
  GameMsg(217).U(kAgent).Words({0, 0, 0, 0, 0, 0, 0, 0}).Words({0, 0, 0, 0, 0, 0, 0, 0}).U(1).Send(conn);
  GameMsg(218).Words({0x00000001}).Send(conn);
  GameMsg s(232);
  for (int i = 0; i < 15; ++i)
    s.U(0);
  s.Send(conn);

  const WorldgenWorld& outpost = kWorldgenWorlds[travelled ? 1 : 0];
  const WorldgenStart& start   = kWorldgenStarts[travelled ? 1 : 0];
  const uint32_t       mission = travelled ? travelled : home;
  uint8_t              serverTime[8];
  FileTimeNow(serverTime);
  GameMsg(365).U(0).Send(conn);
  GameMsg(408).U(kPlayerId).U(mission).U(mapKind).U(1).U(0).U(0).Send(conn);
  GameMsg(419)
      .U(kPlayerId)
      .U(mission)
      .U(mapKind)
      .U(1)  // district
      .U(0)  // district language
      .U(observing ? 1 : 0)  // observing
      .U(outpost.fileId)
      .F2((float)start.x, (float)start.y)
      .U(0)  // plane
      .U((uint32_t)(uint8_t)start.facing)
      .U(start.value & 0xFE)  // the start value; bit 0 (an entry cinematic) clear
      .Text(name)
      .Block(serverTime, 8)
      .Send(conn);
  GameMsg(383).Text("Outpost").U(0).U(0).U(0).Send(conn);
  GameMsg(430).Text("Welcome to the ").Send(conn);
  GameMsg(430).Text("outpost.").Send(conn);
  GameMsg(378).Send(conn);
  SendMissionParts(conn, outpost.fileId);
  RealmCharRunStanding(conn);
  RealmItemRunWorld(conn, kAgent);
  RealmPartyOwe(kPlayerId);
  RealmCharRunWorld(conn, kAgent, mapKind == 1);
  LogMsg(1, "Realm: world %s sent to %s (map %u)", outpost.name, name.c_str(), outpost.fileId);
}

// The "mission" world sends its first game login on to game mission 6 (a
// game destination, by 420 before the login's answer, so that the client
// gets it while its connect waits for that answer); on the next login it
// goes on from the outpost into that mission and enters the outpost's map
// once more (404): the client answers the loaded map with 142, and 142's
// answer (397) arms its reconnect record.
void RunMission(RealmConn* conn) {
  const WorldgenWorld& outpost = kWorldgenWorlds[0];
  const WorldgenStart& start   = kWorldgenStarts[0];
  uint8_t              serverTime[8];
  FileTimeNow(serverTime);
  GameMsg(408).U(kPlayerId).U(6).U(1).U(1).U(0).U(0).Send(conn);
  GameMsg(404)
      .U(outpost.fileId)
      .F2((float)start.x, (float)start.y)
      .U(0)  // plane
      .U((uint32_t)(uint8_t)start.facing)
      .U(start.value & 0xFE)  // the start value; bit 0 (an entry cinematic) clear
      .Block(serverTime, 8)
      .Send(conn);
  LogMsg(1, "Realm: world mission sent (map %u)", outpost.fileId);
}

// The "travel" world's character knows some missions of worlds 0 and 3
// (152 each): the locations of world 0 around and left of the outpost, a
// chapter-0 mission among them, a guild hall (shown only as the own guild's
// hall, "!guildhall"), and a few of world 3.
void KnownMissions(RealmConn* conn) {
  static const uint32_t kKnown[] = {1, 46, 60, 156, 225, 226, 345, 380, 443, 655, 191, 6, 7, 14, 18, 35};
  for (uint32_t mission : kKnown)
    GameMsg(152).U(mission).U(0).Send(conn);
  LogMsg(1, "Realm: %u known missions sent", (unsigned)(sizeof(kKnown) / sizeof(kKnown[0])));
}

// The first login of the "redirect" world goes on to the same game server
// (mission 2, an outpost, district unchanged); that of the "mission" world
// to game mission 6 there, a game destination.
void Redirect(RealmConn* conn, bool toGame) {
  uint8_t address[24];
  RealmAcctGameAddress(address);
  if (toGame)
    GameMsg(420).Block(address, 24).U(4).U(0xFD).U(6).U(1).U(0x42).Send(conn);
  else
    GameMsg(420).Block(address, 24).U(1).U(0xFD).U(2).U(0).U(0x42).Send(conn);
  LogMsg(1, "Realm: redirect sent");
}
}  // namespace

void RealmWorldTravelled(uint32_t mission) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_world == "travel")
    s_travelled = mission;
}

void RealmWorldEnterMission(RealmConn* conn) {
  RunMission(conn);
  LogMsg(1, "Realm: the party entered its mission");
}

void RealmWorldRegister() {
  std::vector<MsgSendRow> send;
  std::vector<MsgRecvRow> recv;
  for (const Module& m : kModules) {
    for (uint32_t i = 0; i < m.inCount; ++i)
      send.push_back(m.in[i]);
    for (uint32_t i = 0; i < m.outCount; ++i)
      recv.push_back(MsgRecvRow{m.out[i].desc, m.out[i].count, OnMessage});
  }
  // The agents' messages: 30 to 47 sent, 10 and 11 recorded.
  for (const MsgSendRow& row : agentmsgdesc::kInRows)
    send.push_back(row);
  for (const MsgSendRow& row : agentmsgdesc::kOutRows)
    recv.push_back(MsgRecvRow{row.desc, row.count, OnMessage});
  RealmChatAddRows(&send, &recv, OnMessage);
  RealmRegisterProtocol(MSG_CHANNEL_GAME, send.data(), (uint32_t)send.size(), recv.data(), (uint32_t)recv.size());
}

bool RealmWorldSelect(const char* name) {
  const std::string world = name ? name : "";
  if (!world.empty() && world != "outpost" && world != "redirect" && world != "mission" && world != "crowd" &&
      world != "explorable" && world != "fight" && world != "chest" && world != "compass" &&
      world != "observe" && world != "travel" && world != "texts" && world != "formation" && world != "guildhall")
    return false;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_world      = world;
    s_redirected = false;
    s_sentOn     = false;
    s_travelled  = 0;
  }
  // Every world plays on the outpost's map: its agents walk around the yard.
  if (world.empty())
    RealmPathSetWalls({});
  else
    RealmPathSetOutpostWalls();
  RealmAcctUseWorld(!world.empty());
  return true;
}

void RealmWorldOnLogin(RealmConn* conn) {
  std::string world;
  bool        redirect  = false;
  uint32_t    travelled = 0;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    world     = s_world;
    travelled = s_travelled;
    if (world == "redirect" && !s_redirected)
      redirect = s_redirected = true;
    if (world == "mission" && s_sentOn) {
      // The login sent on before its answer gets nothing more.
      s_sentOn = false;
      return;
    }
  }
  if (world == "outpost" || world == "redirect" || world == "mission" || world == "crowd" || world == "explorable" ||
      world == "compass" || world == "travel" || world == "formation" || world == "guildhall") {
    // "formation": the outpost's map as mission 125, whose party enters a
    // mission (the party window's enter button); "guildhall": as mission 22,
    // a guild hall.
    const uint32_t home = world == "formation" ? kFormationMission : world == "guildhall" ? kGuildHallMission : 1;
    RunOutpost(conn, world == "explorable" ? 1 : 0, false, travelled, home);
    if (world == "travel")
      KnownMissions(conn);
    if (world == "compass")
      CompassMarkers(conn);
    const WorldgenStart& start = kWorldgenStarts[travelled ? 1 : 0];
    if (world == "crowd" || RealmAgentEnabled())
      RealmAgentRunWorld(conn, world == "crowd" ? "crowd" : "outpost", (float)start.x, (float)start.y,
                         0x30000000 | kPlayerId);
    if (RealmGuildEnabled())
      RealmGuildRunWorld(conn);
    if (RealmCinematicEnabled())
      RealmCinematicRunWorld(conn, kAgent);
  }
  if (world == "observe") {
    // The outpost's place as a game map, watched: the player's agent and the
    // walking NPC, no character of the client's own.
    RunOutpost(conn, 1, true);
    // A second team of one guild party (colour 2), for the party window's switch.
    GameMsg(428).U(3).U(0x7F).U(2).U(1).U(0).Text("Rival Guild Party").Send(conn);
    GameMsg(429).U(3).U(1).U(2).U(3).U(4).U(5).U(0x107).U(7).U(22).U(23).Text("Rival Guild").Text("RV").Send(conn);
    const WorldgenStart& start = kWorldgenStarts[0];
    if (RealmAgentEnabled())
      RealmAgentRunWorld(conn, "outpost", (float)start.x, (float)start.y, 0x30000000 | kPlayerId);
  }
  if (world == "fight") {
    RunOutpost(conn, 1);
    const WorldgenStart& start = kWorldgenStarts[0];
    if (RealmAgentEnabled())
      RealmAgentRunWorld(conn, "fight", (float)start.x, (float)start.y, 0x30000000 | kPlayerId);
    RealmCharRunFight(conn);
  }
  if (world == "texts") {
    // The same game map with two NPCs standing before the player's agent,
    // for texts over three agents.
    RunOutpost(conn, 1);
    const WorldgenStart& start = kWorldgenStarts[0];
    if (RealmAgentEnabled())
      RealmAgentRunWorld(conn, "texts", (float)start.x, (float)start.y, 0x30000000 | kPlayerId);
  }
  if (world == "chest") {
    RunOutpost(conn, 1);
    const WorldgenStart& start = kWorldgenStarts[0];
    if (RealmAgentEnabled())
      RealmAgentRunWorld(conn, "chest", (float)start.x, (float)start.y, 0x30000000 | kPlayerId);
    RealmChestRunWorld(conn, (float)start.x, (float)start.y);
  }
  if (world == "mission")
    RunMission(conn);
  if (redirect)
    Redirect(conn, false);
}

void RealmWorldRunMapMarkers(RealmConn* conn) {
  const WorldgenStart& start = kWorldgenStarts[0];
  const float          x = (float)start.x, y = (float)start.y;
  LogMsg(1, "Realm: map markers 21 and 22 and the party flag beside (%.0f, %.0f)", x, y);
  // Fields: id, position, plane, kind (the tint), value (flags), value2 (the
  // image), the tip (coded, as the character client requires).
  GameMsg(140).U(21).F2(x + 4800, y + 2400).U(0).U(0).U(1).U(3400001).Units(RealmChatCoded("Gate")).Send(conn);
  GameMsg(140).U(22).F2(x - 4800, y - 2400).U(0).U(3).U(1).U(3400003).Units(RealmChatCoded("Tower")).Send(conn);
  GameMsg(102).F2(x + 2400, y - 4800).U(0).Send(conn);
}

void RealmWorldBeforeLoginAnswer(RealmConn* conn) {
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_world != "mission" || s_redirected)
      return;
    s_redirected = s_sentOn = true;
  }
  Redirect(conn, true);
}

std::vector<uint32_t> RealmWorldSeenList() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_seen;
}

std::vector<RealmMoveRequest> RealmWorldMoveRequests() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_moves;
}

void RealmWorldReset() {
  RealmCharReset();
  std::lock_guard<std::mutex> lock(s_mutex);
  s_seen.clear();
  s_moves.clear();
}
