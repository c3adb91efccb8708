// The realm's chat: the game server's answers to chat lines and the
// authentication server's chat notices (see realmchat.h).
#include "net/realm/realmchat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmagent.h"
#include "net/realm/realmchar.h"
#include "net/realm/realmgamemsg.h"
#include "net/realm/realmguild.h"
#include "net/realm/realmpopup.h"
#include "net/realm/realmtrade.h"
#include "net/realm/realmhud.h"
#include "net/realm/realmitem.h"
#include "net/realm/realmpath.h"
#include "net/realm/realmparty.h"
#include "net/realm/realmprogress.h"
#include "net/realm/realmvendor.h"
#include "ov/comm/commmsgdesc.h"
#include "ov/net/cli/gcauthdesc.h"

namespace {

constexpr uint32_t kPlayerId = 1;
constexpr uint32_t kPlayerAgent = 100;

std::mutex                           s_mutex;
std::vector<RealmChatLine>           s_seen;
std::vector<std::string>             s_reports;
std::map<RealmConn*, uint32_t>       s_lineCount;  // 98s per game connection
std::vector<std::vector<uint8_t>>    s_authQueue;  // unpacked auth messages to send

std::string Narrow(const uint8_t* p, uint32_t units) {
  std::string s;
  for (uint32_t i = 0; i < units && (p[2 * i] | p[2 * i + 1]); ++i)
    s += p[2 * i + 1] || p[2 * i] < 32 ? '?' : (char)p[2 * i];
  return s;
}

// An authentication message in the unpacked layout, sized by its row.
class AuthMsg {
 public:
  explicit AuthMsg(uint32_t id) {
    for (const MsgSendRow& row : gcauthdesc::kInRows)
      if (row.desc[0] == id)
        m_b.resize(MsgDescSize(row.desc, row.count, MSG_FIELD_LIMIT_LARGE));
    U32(id);
  }
  AuthMsg& U32(uint32_t v) {
    memcpy(m_b.data() + m_n, &v, 4);
    m_n += 4;
    return *this;
  }
  AuthMsg& Raw(const void* p, uint32_t bytes) {
    memcpy(m_b.data() + m_n, p, bytes);
    m_n += bytes;
    return *this;
  }
  AuthMsg& Text(const std::string& t, uint32_t units) {
    for (uint32_t i = 0; i < units; ++i) {
      m_b[m_n++] = i + 1 < units && i < t.size() ? (uint8_t)t[i] : 0;
      m_b[m_n++] = 0;
    }
    return *this;
  }
  void Queue() {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_authQueue.push_back(m_b);
  }

 private:
  std::vector<uint8_t> m_b;
  uint32_t             m_n = 0;
};

// The comm type of a line's designator; none: 0.
uint32_t CommType(char designator, bool* known) {
  *known = true;
  switch (designator) {
    case '%': return 0;
    case '!': return 3;
    case '@': return 9;
    case '#': return 11;
    case '$': return 12;
    case '"': return 14;
    default: *known = false; return 0;
  }
}

}  // namespace

// Text 8 with the line as a literal: the coded form of a plain text.
std::vector<uint16_t> RealmChatCoded(const std::string& text) {
  std::vector<uint16_t> units = {0x108, 0x107};
  for (char c : text) {
    if (c == '[' || c == ']' || c == '\\')
      units.push_back('\\');
    units.push_back((uint8_t)c);
  }
  units.push_back(1);
  return units;
}

void RealmChatAddRows(std::vector<MsgSendRow>* send, std::vector<MsgRecvRow>* recv, MsgHandler handler) {
  for (const MsgSendRow& row : commmsgdesc::kInRows)
    send->push_back(row);
  for (const MsgSendRow& row : commmsgdesc::kOutRows)
    recv->push_back(MsgRecvRow{row.desc, row.count, handler});
}

void RealmChatOnMessage(RealmConn* conn, const void* msg) {
  const uint8_t* p = static_cast<const uint8_t*>(msg);
  uint32_t       agent;
  memcpy(&agent, p + 4, 4);
  const std::string line = Narrow(p + 8, commmsgdesc::COMM_CHAT_UNITS);
  uint32_t          count;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_seen.push_back(RealmChatLine{agent, line});
    count = ++s_lineCount[conn];
  }
  LogMsg(1, "Realm: chat line 98 (agent %u): %s", agent, line.c_str());
  if (!conn)
    return;
  bool           known;
  const uint32_t commType = CommType(line.empty() ? 0 : line[0], &known);
  const std::string text  = known ? line.substr(1) : line;
  if (commType == 14) {
    // "Name,text": the addressee whispers the text back.
    const size_t      comma = text.find(',');
    const std::string name  = comma == std::string::npos ? std::string("Bram") : text.substr(0, comma);
    const std::string reply = comma == std::string::npos ? text : text.substr(comma + 1);
    AuthMsg(12).U32(0).Text(name, 20).Text(reply, 256).Queue();
    return;
  }
  GameMsg(92).Units(RealmChatCoded(text)).Send(conn);
  GameMsg(96).U(kPlayerId).U(commType).Send(conn);
  if (RealmPopupRun(conn, text)) {
    // A pop-up announcement (realmpopup.h).
  } else if (text == "corner") {
    // "corner": the player's agent placed beside the yard, clear of it.
    RealmPoint place;
    if (RealmPathBesideWall(&place)) {
      RealmAgentTeleport(conn, kPlayerAgent, place.x, place.y);
      LogMsg(1, "Realm: agent %u placed at (%.1f, %.1f) beside the yard", kPlayerAgent, place.x, place.y);
    }
  } else if (text.rfind("corner ", 0) == 0) {
    // "corner DX DY": the player's agent placed so that a walk of that
    // offset would cross the yard's middle (its way goes around a corner).
    float      dx = NAN, dy = NAN;
    RealmPoint start;
    if (sscanf(text.c_str() + 7, "%f %f", &dx, &dy) == 2 && RealmPathStartAcrossWall(dx, dy, &start)) {
      RealmAgentTeleport(conn, kPlayerAgent, start.x, start.y);
      LogMsg(1, "Realm: agent %u placed at (%.1f, %.1f) for a walk of (%.1f, %.1f) across the yard", kPlayerAgent,
             start.x, start.y, dx, dy);
    } else {
      LogMsg(1, "Realm: no place for a walk of (%.1f, %.1f) across the yard", dx, dy);
    }
  } else if (text == "secondary") {
    // "secondary": the played character takes profession 3 as its second,
    // with a rank in its attribute 14.
    std::string name;
    uint8_t     summary[64] = {};
    uint32_t    bytes       = 0;
    RealmAcctPlayedCharacter(&name, &bytes, summary);
    RealmCharTakeSecondary(conn, RealmSummaryAppearance(bytes, summary) >> 20 & 0xF, 3, 14);
  } else if (text == "partysearch") {
    RealmPartyRunSearch(conn);
  } else if (text == "minions") {
    RealmPartyRunMinions(conn);
  } else if (text == "guildhall") {
    RealmGuildGiveHall(conn, 191);
  } else if (text == "trade") {
    RealmTradeIntroducePartner(conn);
    RealmTradeStart(conn);
  } else if (text.rfind("pay ", 0) == 0) {
    // "pay N": the character's purse shrinks by N gold.
    const uint32_t gold = (uint32_t)strtoul(text.c_str() + 4, nullptr, 10);
    LogMsg(1, "Realm: pay %u gold: %s", gold, RealmItemPay(conn, gold) ? "paid" : "refused");
  } else if (text == "npc") {
    RealmCharRunNpcPage(conn);
  } else if (text == "skirmish") {
    RealmCharRunSkirmish(conn);
  } else if (text == "bundle") {
    RealmCharRunBundle(conn);
  } else if (text == "skills") {
    RealmCharRunSkills(conn);
  } else if (text == "fight") {
    RealmCharRunFight(conn);
  } else if (text == "fight stay") {
    RealmCharRunFight(conn, false);
  } else if (text == "raise") {
    RealmCharRaiseFighter(conn);
  } else if (text == "feats") {
    RealmCharRunFeats(conn);
  } else if (text == "quest") {
    RealmProgressRunQuest(conn);
  } else if (text == "scoregrow") {
    RealmProgressRunScoreGrowth(conn);
  } else if (text == "objectives") {
    RealmProgressRunObjectives(conn);
  } else if (text == "questlog") {
    RealmProgressRunQuestLog(conn);
  } else if (text == "explore") {
    RealmProgressRunExplore(conn);
  } else if (text == "mapwnd") {
    RealmWorldRunMapMarkers(conn);
  } else if (text == "scores") {
    RealmProgressRunScores(conn);
  } else if (text == "merchant") {
    RealmProgressRunMerchant(conn);
  } else if (text == "merchant near") {
    // The outpost's merchant, who patrols out of view, placed before the
    // player's agent (the camera first looks along +x) and to its side, so
    // that the own character does not hide it, turned to it.
    float x, y;
    if (RealmAgentServerPosition(kRealmMerchant, &x, &y) && RealmAgentServerPosition(kPlayerAgent, &x, &y)) {
      x += 300.0f, y += 120.0f;
      RealmAgentTeleport(conn, kRealmMerchant, x, y);
      RealmAgentRotate(conn, kRealmMerchant, 3.1415927f);
      LogMsg(1, "Realm: merchant %u placed at (%.1f, %.1f) before the player", kRealmMerchant, x, y);
    }
  } else if (text == "missionhud") {
    RealmHudRun(conn);
  } else if (text == "missionhudclear") {
    RealmHudClear(conn);
  } else if (text == "missionhudreward") {
    RealmHudReward(conn);
  } else if (text == "missionhudobjective") {
    RealmHudObjective(conn);
  } else if (RealmVendorRun(conn, text)) {
    // A vendor's services (realmvendor.h).
  } else if (text == "report") {
    // The ring slot the client kept this line in.
    GameMsg(commmsgdesc::kInRows, 1, 261).U((count - 1) % 16).Send(conn);
  } else if (text == "notice") {
    AuthMsg(13).U32(2).U32(0).Text("Bram", 256).Text("", 256).Queue();
    const uint8_t identity[16] = {0xE0, 7};
    AuthMsg(18).U32(7).U32(45000u | 600u << 16).Raw(identity, 16).Text("Bram", 20).Text("Bram", 20)
        .Text("note", 256).Queue();
    AuthMsg(19).U32(0).Queue();
  }
}

void RealmChatOnReport(const void* msg) {
  const std::string text = Narrow(static_cast<const uint8_t*>(msg) + 4, 256);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_reports.push_back(text);
  }
  LogMsg(1, "Realm: chat report 17: %s", text.c_str());
}

void RealmChatPoll(RealmConn* conn) {
  if (RealmConnGetKind(conn) != REALM_KIND_AUTH)
    return;
  std::vector<std::vector<uint8_t>> queue;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    queue.swap(s_authQueue);
  }
  for (const std::vector<uint8_t>& m : queue)
    RealmSend(conn, (uint32_t)m.size(), m.data());
}

void RealmChatConnGone(RealmConn* conn) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_lineCount.erase(conn);
}

std::vector<RealmChatLine> RealmChatSeen() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_seen;
}

std::vector<std::string> RealmChatReports() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_reports;
}

void RealmChatReset() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_seen.clear();
  s_reports.clear();
  s_lineCount.clear();
  s_authQueue.clear();
}
