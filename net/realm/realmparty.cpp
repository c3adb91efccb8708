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
#include "ov/char/gamemsgdesc.h"

namespace {
using namespace gamemsgdesc;

const MsgSendRow* FindRow(uint32_t id) {
  for (const Module& m : kModules)
    for (uint32_t i = 0; i < m.inCount; ++i)
      if (m.in[i].desc[0] == id)
        return &m.in[i];
  return nullptr;
}

// A message the client receives, in the unpacked layout, field by field
// in descriptor order.
class Out {
 public:
  explicit Out(uint32_t id) : m_row(FindRow(id)) {
    ASSERT(m_row);
    memset(m_b, 0, sizeof(m_b));
    Put(&id, 4);
  }
  Out& U(uint32_t v) {
    const uint32_t type = MSG_FIELD_TYPE_GET(Next());
    ASSERT(type == MSG_FIELD_WORD || type == MSG_FIELD_DWORD);
    return Put(&v, 4);
  }
  Out& Text(const std::string& text) {
    const MsgDesc field = Next();
    ASSERT(MSG_FIELD_TYPE_GET(field) == MSG_FIELD_STRING);
    const uint32_t units = MSG_FIELD_COUNT_GET(field);
    for (uint32_t i = 0; i < units; ++i) {
      const uint8_t unit[2] = {i + 1 < units && i < text.size() ? (uint8_t)text[i] : (uint8_t)0, 0};
      Put(unit, 2);
    }
    return *this;
  }
  Out& Block(const void* data, uint32_t bytes) {
    const MsgDesc field = Next();
    ASSERT(MSG_FIELD_TYPE_GET(field) == MSG_FIELD_BYTES && MSG_FIELD_COUNT_GET(field) == bytes);
    return Put(data, bytes);
  }
  // A counted array of 16-bit values.
  Out& Ids16(std::initializer_list<uint16_t> ids) {
    const MsgDesc count = Next();
    ASSERT(MSG_FIELD_TYPE_GET(count) == MSG_FIELD_ARRAY_COUNT && MSG_FIELD_INDEX_GET(count) == 1);
    ASSERT(ids.size() <= MSG_FIELD_COUNT_GET(count));
    const uint32_t n = (uint32_t)ids.size();
    Put(&n, 4);
    Next();
    const uint32_t at = m_at;
    for (uint16_t id : ids)
      Put(&id, 2);
    m_at = at + 2 * MSG_FIELD_COUNT_GET(count);
    return *this;
  }
  // A struct array of 32-bit fields: its count, then the elements' words.
  Out& Words(uint32_t count, std::initializer_list<uint32_t> words) {
    const MsgDesc field = Next();
    ASSERT(MSG_FIELD_TYPE_GET(field) == MSG_FIELD_STRUCT && count <= MSG_FIELD_COUNT_GET(field));
    Put(&count, 4);
    // The block holds room for every element the descriptor allows.
    const uint32_t at      = m_at;
    const uint32_t element = 4 * (m_row->count - m_field);
    ASSERT(words.size() == count * (size_t)(element / 4));
    for (uint32_t w : words)
      Put(&w, 4);
    m_at    = at + MSG_FIELD_COUNT_GET(field) * element;
    m_field = m_row->count;
    return *this;
  }
  void Send(RealmConn* conn) {
    ASSERT(m_field == m_row->count);
    RealmSend(conn, m_at, m_b);
  }

 private:
  MsgDesc Next() {
    ASSERT(m_field < m_row->count);
    return m_row->desc[m_field++];
  }
  Out& Put(const void* data, uint32_t bytes) {
    ASSERT(m_at + bytes <= sizeof(m_b));
    memcpy(m_b + m_at, data, bytes);
    m_at += bytes;
    return *this;
  }
  const MsgSendRow* m_row;
  uint32_t          m_at    = 0;
  uint32_t          m_field = 1;
  uint8_t           m_b[2048];
};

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
  Out(476).U(id).U(1).U(0).U(1).U(2).U(3).U(4).Text(description).Text(leader).U(1).U(2).U(3).U(0).Send(conn);
}

void Battle(RealmConn* conn, uint32_t msg, uint32_t index, uint32_t type, const char* name, uint32_t value) {
  Out(msg).U(index).U(type).Text(name).U(value).U(1).U(0).Send(conn);
}

void BracketEntry(RealmConn* conn, uint32_t party, const char* name, const char* tag, uint32_t opponent) {
  Out m(375);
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
  Out(420).Block(address, 24).U(1).U(0xFD).U(mission ? mission : 2).U(0).U(0x42).Send(conn);
  LogMsg(1, "Realm: party travel redirected to mission %u", mission ? mission : 2);
}

}  // namespace

void RealmPartyRunWorld(RealmConn* conn, uint32_t playerId) {
  s_waiting = false;
  // Server seconds count from 2001-01-01.
  const uint32_t serverSeconds = (uint32_t)(time(nullptr) - 978307200);
  // The own party, built, then named with the player leading.
  Out(465).U(kOwnParty).Send(conn);
  Out(458).U(kOwnParty).U(playerId).U(2).Send(conn);
  Out(466).U(kOwnParty).Send(conn);
  Out(433).U(kOwnParty).U(1).Send(conn);
  Out(446).U(kOwnParty).U(kHenchman).Text("Realm Henchman").U(1).U(2).Send(conn);
  Out(449).U(kOwnParty).U(playerId).U(kHero).U(3).U(0).Send(conn);
  // An invitation from another party.
  Out(465).U(kOtherParty).Send(conn);
  Out(458).U(kOtherParty).U(2).U(0).Send(conn);
  Out(466).U(kOtherParty).Send(conn);
  Out(452).U(kOtherParty).Send(conn);
  // The party search: the own advertisement paired with another one.
  SearchEntry(conn, 1, "Realm Party", "Aria");
  SearchEntry(conn, 2, "Looking for a group", "Bram");
  SearchEntry(conn, 3, "Gone", "Cato");
  Out(477).U(1).Send(conn);
  Out(474).U(1).U(2).Send(conn);
  Out(479).U(2).U(5).U(6).Send(conn);
  Out(480).U(2).U(7).U(8).Send(conn);
  Out(478).U(3).Send(conn);
  // Battles.
  Out(435).Send(conn);
  Battle(conn, 434, 1, 0, "Realm Arena", 8);
  Battle(conn, 434, 2, 1, "Team Arena", 4);
  Battle(conn, 436, 3, 2, "Hidden Arena", 0);
  Out(437).Send(conn);
  Out(438).U(3).Send(conn);
  // Formation lists: two ids, one triple.
  Out(470).Ids16({10, 11}).Words(1, {1, 2, 3}).Send(conn);
  // A tournament batch: tournament 7 an hour ahead, the player's party in
  // it, a bracket of two.
  Out(366).Send(conn);
  Out(368)
      .U(kTournament).U(1).U(59884).U(100298).U(serverSeconds).U(0).U(0).U(serverSeconds + 3600)
      .U(1).U(2).U(3).U(1).U(4)
      .U(1).U(2).U(3).U(4).U(5)
      .U(0).U(1).U(2).U(0).U(1)
      .Send(conn);
  Out(372).U(kTournament).U(kOwnParty).U(1).Text("Realm Party").Send(conn);
  BracketEntry(conn, kOwnParty, "Realm Party", "RP", 1);
  BracketEntry(conn, kOtherParty, "Other Party", "OP", 0);
  Out(376).U(kTournament).U(1).U(0).Send(conn);
  Out(367).Send(conn);
  LogMsg(1, "Realm: parties sent");
}

void RealmPartyOnMessage(RealmConn* conn, uint32_t id, const void* msg) {
  LogMsg(1, "Realm: party message %u", id);
  if (!conn)
    return;
  switch (id) {
    case 150:
      Out(440).Send(conn);
      Out(441).Send(conn);
      return;
    case 151: Out(439).U(5).Send(conn); return;
    case 161: Out(469).U(0).Send(conn); return;
    case 162: Out(481).U(10).Send(conn); return;
    case 163: Out(482).Text("The mission is full").Send(conn); return;
    case 164: Out(483).U(1).Send(conn); return;
    case 165: Out(481).U(80).Send(conn); return;
    case 173:
      s_waiting = !s_waiting;
      Out(472).U(s_waiting ? 1 : 0).U(s_waiting ? 1 : 0).Text(s_waiting ? "Waiting for the other party" : "")
          .Send(conn);
      return;
    case 174:
    case 176: Redirect(conn, 0); return;
    case 175: Redirect(conn, Field(msg, 4)); return;
    default: return;
  }
}
