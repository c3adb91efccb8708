// The game channel's tables and the character handlers, through the message
// layer's own packing and unpacking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/crypt/crypt.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "net/msg/msgconn.h"
#include "ov/char/charcli.h"
#include "ov/char/charmsg.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charvalue.h"
#include "ov/char/cli/charwalk.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/char/testing/agentdouble.h"

namespace {
using namespace gamemsgdesc;
using agentdouble::g_calls;

std::vector<std::wstring> s_log;
std::vector<uint32_t>     s_payload;
void LogSink(int severity, const wchar_t* text) {
  if (severity >= 1)
    s_log.push_back(text);
}

// Ids from..to without the listed ones.
std::set<uint32_t> Range(uint32_t from, uint32_t to, std::set<uint32_t> without = {}) {
  std::set<uint32_t> ids;
  for (uint32_t id = from; id <= to; ++id)
    if (!without.count(id))
      ids.insert(id);
  return ids;
}
std::set<uint32_t> Ids(const MsgSendRow* rows, uint32_t count) {
  std::set<uint32_t> ids;
  for (uint32_t i = 0; i < count; ++i)
    ids.insert(rows[i].desc[0]);
  return ids;
}

uint32_t Accept(const void*, void*) { return 1; }

TEST(GameMsgTables, EachModuleHoldsItsIdRanges) {
  struct Case {
    uint32_t           module;
    std::set<uint32_t> out, in;
  };
  std::set<uint32_t> charOut = Range(12, 96, {43});
  charOut.insert(190);
  charOut.insert(191);
  const Case cases[] = {
      {MODULE_ACCOUNT, {}, Range(15, 29)},
      {MODULE_CHARACTER, charOut, Range(48, 252, {78, 84, 126})},
      {MODULE_CINEMATIC, {97}, Range(253, 260)},
      {MODULE_GADGET, {}, Range(262, 276)},
      {MODULE_GUILD, Range(177, 189), Range(277, 307)},
      {MODULE_ITEM, Range(99, 133, {116}), Range(308, 364, {329})},
      {MODULE_MISSION, Range(134, 148), Range(365, 432)},
      {MODULE_PARTY, Range(150, 176), Range(433, 484)},
      {MODULE_TRADE, Range(0, 7), Range(0, 9)},
  };
  for (const Case& c : cases) {
    const Module& m = kModules[c.module];
    EXPECT_EQ(Ids(m.out, m.outCount), c.out) << m.name;
    EXPECT_EQ(Ids(m.in, m.inCount), c.in) << m.name;
    EXPECT_EQ(m.outCount, c.out.size()) << m.name;
    EXPECT_EQ(m.inCount, c.in.size()) << m.name;
  }
  EXPECT_EQ(kModules[MODULE_CHARACTER].inCount, 202u);
  EXPECT_EQ(kModules[MODULE_CHARACTER].outCount, 86u);
}

// Registering all nine modules and the game-server client's own messages
// (a duplicate id is fatal), each descriptor within the layer's bounds.
TEST(GameMsgTables, AllModulesRegisterTogetherWithinTheLayersBounds) {
  static const MsgDesc kOut8[] = {8}, kOut9[] = {9, I4}, kIn10[] = {10, I4, I4}, kIn11[] = {11, I4}, kIn12[] = {12},
                       kIn13[] = {13, I4}, kIn14[] = {14, I4, I4, S(256), S(256)};
  static const MsgSendRow send[] = {Row(kOut8), Row(kOut9)};
  static const MsgRecvRow recv[] = {{kIn10, 3, Accept}, {kIn11, 2, Accept}, {kIn12, 1, Accept}, {kIn13, 2, Accept},
                                    {kIn14, 5, Accept}};
  MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, send, 2, recv, 5);
  for (uint32_t module = 0; module < MODULE_COUNT; ++module)
    GameMsgRegisterModule(module, Accept);
  MsgChannel* channel = MsgChannelAcquire(MSG_CHANNEL_GAME, nullptr, nullptr);
  ASSERT_NE(channel, nullptr);
  for (uint32_t module = 0; module < MODULE_COUNT; ++module) {
    const Module& m = kModules[module];
    for (uint32_t i = 0; i < m.outCount; ++i) {
      EXPECT_EQ(MsgChannelGetSendMsg(channel, m.out[i].desc[0])->desc, m.out[i].desc);
      EXPECT_LE(MsgDescSize(m.out[i].desc, m.out[i].count, MSG_FIELD_LIMIT_SMALL), MSG_MAX_BUFFER_SIZE);
    }
    for (uint32_t i = 0; i < m.inCount; ++i) {
      EXPECT_EQ(MsgChannelGetRecvMsg(channel, m.in[i].desc[0])->desc, m.in[i].desc);
      EXPECT_LE(MsgDescSize(m.in[i].desc, m.in[i].count, MSG_FIELD_LIMIT_LARGE), MSG_MAX_BUFFER_SIZE);
    }
  }
  MsgChannelRelease(channel);
  MsgChannelsFree();
}

// The record sizes the character senders hand to the layer.
TEST(GameMsgTables, CharacterRecordSizes) {
  struct Case {
    uint32_t id, bytes;
  };
  const Case cases[] = {{12, 16}, {13, 16}, {14, 144}, {15, 8}, {16, 8}, {17, 4}, {18, 12}, {19, 12}, {20, 12}, {21, 8}, {23, 12}, {24, 20}, {25, 16}, {26, 20}, {27, 16}, {28, 8}, {29, 8}, {30, 8}, {31, 12}, {32, 12}, {33, 12}, {34, 12}, {35, 16}, {36, 12}, {37, 20}, {38, 4}, {39, 8}, {41, 76}, {42, 12}, {44, 4}, {45, 8}, {46, 8}, {47, 12}, {48, 8}, {49, 8}, {50, 32}, {51, 16}, {52, 84}, {54, 36}, {55, 12}, {57, 8}, {58, 8}, {59, 28}, {60, 16}, {61, 12}, {62, 12}, {63, 12}, {64, 8}, {65, 8}, {66, 8}, {67, 264}, {68, 20}, {69, 16}, {70, 16}, {71, 8}, {72, 152}, {73, 8}, {74, 156}, {75, 192}, {76, 252}, {77, 16}, {78, 20}, {79, 12}, {80, 12}, {81, 8}, {83, 8}, {84, 12}, {85, 12}, {86, 8}, {87, 4}, {88, 4}, {89, 8}, {90, 20}, {91, 44}, {92, 24}, {93, 20}, {94, 12}, {190, 72}, {191, 12}};
  for (const Case& c : cases) {
    const MsgSendRow* row = nullptr;
    for (const MsgSendRow& r : kCharOutRows)
      if (r.desc[0] == c.id)
        row = &r;
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_EQ(MsgDescSize(row->desc, row->count, MSG_FIELD_LIMIT_SMALL), c.bytes) << c.id;
  }
}

// Wire messages through a keyed connection into the real tables and handlers.
class CharMsg : public testing::Test {
 protected:
  void SetUp() override {
    agentdouble::Reset();
    s_log.clear();
    LogSinkRegister(LogSink);
    m_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    PropContextSet(m_prop);
    CharCliStartup();
    for (uint32_t module = 0; module < MODULE_COUNT; ++module)
      if (module != MODULE_CHARACTER)
        GameMsgRegisterModule(module, GameMsgAcceptNotBuilt);
    ctx = CharCliGetContext();
    static const uint8_t kKey[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    memcpy(m_key, kKey, 20);
    m_conn = MsgConnCreateKeyed(MSG_CHANNEL_GAME, nullptr, m_key);
    uint8_t mixed[20];
    memcpy(mixed, m_key, 20);
    MsgRc4MixKey(mixed);
    m_cipher = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, mixed);
  }
  void TearDown() override {
    HandleClose(m_cipher);
    MsgConnDestroy(m_conn, false, 0);
    agentdouble::DestroyAll();
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    MsgChannelsFree();
    LogSinkUnregister(LogSink);
  }
  // Wire bytes of one message.
  struct Wire {
    std::vector<uint8_t> b;
    explicit Wire(uint32_t id) { U16(id); }
    Wire& U8(uint32_t v) { b.push_back((uint8_t)v); return *this; }
    Wire& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Wire& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    Wire& Text(const std::wstring& t) {
      U16((uint32_t)t.size());
      for (wchar_t c : t)
        U16((uint32_t)c);
      return *this;
    }
  };
  bool Receive(const Wire& w) {
    std::vector<uint8_t> bytes = w.b;
    CryptKeyCryptBuffer(m_cipher, bytes.size(), bytes.data());
    return MsgConnReceive(m_conn, bytes.data(), (uint32_t)bytes.size(), nullptr);
  }

  PropContext*    m_prop = nullptr;
  CharCliContext* ctx    = nullptr;
  MsgConn*        m_conn = nullptr;
  HCryptKey       m_cipher{};
  uint8_t         m_key[20];
};

TEST_F(CharMsg, TextBoundsComeFromTheDescriptor) {
  // Message 92 carries a text of fewer than 122 units: 121 pass, 122 close.
  EXPECT_TRUE(Receive(Wire(92).Text(std::wstring(121, L'a'))));
  EXPECT_FALSE(Receive(Wire(92).Text(std::wstring(122, L'a'))));
}

TEST_F(CharMsg, AStructArrayOfCountZeroEndsTheMessage) {
  // Item message 347: i2 then a struct array; then the account name follows.
  EXPECT_TRUE(Receive(Wire(347).U16(5).U8(0)));
  EXPECT_TRUE(Receive(Wire(48).Text(L"Acct").U32(1).U32(2).U32(3).U32(4).U32(5).U32(6)));
  ASSERT_NE(ctx->acctNameData, nullptr);
  EXPECT_STREQ(ctx->acctNameData->name, L"Acct");
  EXPECT_EQ(ctx->acctNameData->values[5], 6u);
}

TEST_F(CharMsg, PlayerRecordFromItsFields) {
  // 88: player 7, agent 12, appearance with profession 5 in slot 3, i1 9,
  // i4 0x800, an unused i4, the name.
  const uint32_t appearance = 5u << 20 | 1;
  EXPECT_TRUE(Receive(Wire(88).U32(7).U32(12).U32(appearance).U8(9).U32(0x800).U32(0xDEAD).Text(L"Ann")));
  const uint32_t* data = CharCliGetPlayerData(7);
  const uint32_t expect[8] = {0, 0, appearance, appearance, 0x808, 5, 9, 0};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(data[i], expect[i]) << i;
  EXPECT_EQ(CharCliGetPlayerAgent(7), 12u);
  EXPECT_STREQ(CharCliGetPlayerCharName(7), L"Ann");
  agentdouble::g_localPlayerId = 7;
  EXPECT_EQ(CharCliAgentGetControlled(), 12u);
}

// A player's appearance from message 88 is what its character view reads
// (the packed appearance) and what its chat lines' style reads (slot 6, the
// sex, of word 3); word 5 is its profession (slot 3, bits 20-23).
TEST_F(CharMsg, PlayerAppearanceReachesTheViewsAndTheChatStyle) {
  struct Case {
    uint32_t appearance, profession, sex;
  };
  const Case cases[] = {{0x00A00001u, 10, 1}, {0x00300000u, 3, 0}, {0x12345678u, 3, 0},
                        {0xFFFFFFFFu, 15, 1}, {0x00000000u, 0, 0},  {0x01F00000u, 15, 0}};
  uint32_t player = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appearance);
    const uint32_t agent = 20 + player;
    ASSERT_TRUE(agentdouble::Create(agent, CHAR_CLASS_PLAYER_BASE + player));
    EXPECT_TRUE(Receive(Wire(88).U32(player).U32(agent).U32(c.appearance).U8(2).U32(0).U32(0).Text(L"Pat")));
    EXPECT_EQ(CharCliGetAgentPackedAppearance(agent), c.appearance);
    const uint32_t* data = CharCliGetPlayerData(player);
    EXPECT_EQ(data[5], c.profession);
    EXPECT_EQ(data[3] & 1, c.sex);  // slot 6: bit 0
    const CharCliClassRecord* record = CharCliGetClassRecordById(CHAR_CLASS_PLAYER_BASE + player);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->appearance, c.appearance);
    EXPECT_EQ(record->defaultProfession, c.profession);
    EXPECT_EQ(record->modelFileId, 0u);  // players are composites
    ++player;
  }
}

TEST_F(CharMsg, MonsterClassRecordPutsZeroBeforeTheLastField) {
  EXPECT_TRUE(Receive(Wire(85).U32(3).U32(11).U32(12).U32(13).U32(14).U32(15).U8(16).U8(18).Text(L"Imp")));
  const uint32_t* data = CharCliClassDataFind(CHAR_CLASS_MONSTER_BASE + 3);
  ASSERT_NE(data, nullptr);
  const uint32_t expect[8] = {11, 12, 13, 14, 15, 16, 0, 18};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(data[i], expect[i]) << i;
  // Its record: model 11, skin 12, appearance 13, flags 15, profession 16,
  // level 18; class value 14.
  const CharCliClassRecord* r = CharCliGetClassRecordById(CHAR_CLASS_MONSTER_BASE + 3);
  ASSERT_NE(r, nullptr);
  const uint32_t got[7]    = {r->flags,      r->defaultProfession, r->defaultLevel,   r->modelFileId,
                              r->skinFileId, r->appearance,        r->professionValue};
  const uint32_t wanted[7] = {15, 16, 18, 11, 12, 13, 16};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(got[i], wanted[i]) << i;
  ASSERT_TRUE(agentdouble::Create(9, CHAR_CLASS_MONSTER_BASE + 3));
  EXPECT_EQ(CharCliGetAgentClassValue(9), 14u);
}

TEST_F(CharMsg, DisplayClassOfACharacterAgent) {
  ASSERT_TRUE(agentdouble::Create(9, CHAR_CLASS_MONSTER_BASE + 1));
  g_calls.clear();
  EXPECT_TRUE(Receive(Wire(173).U32(9).U32(4)));
  EXPECT_EQ(CharCliCharFind(9)->displayClassId, CHAR_CLASS_MONSTER_BASE + 4);
  EXPECT_TRUE(Receive(Wire(173).U32(9).U32(0)));
  EXPECT_EQ(CharCliCharFind(9)->displayClassId, 0u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"AvSetDisplayClass 9 0x20000004", "AvSetDisplayClass 9 0"}));
  // An agent without a record, and a class beyond the bound: logged, nothing.
  s_log.clear();
  EXPECT_TRUE(Receive(Wire(173).U32(10).U32(4)));
  EXPECT_TRUE(Receive(Wire(173).U32(9).U32(0x10000)));
  EXPECT_EQ(s_log.size(), 2u);
  EXPECT_EQ(CharCliCharFind(9)->displayClassId, 0u);
}

TEST_F(CharMsg, ObserversMoveBetweenLists) {
  EXPECT_TRUE(Receive(Wire(87).U32(2).Text(L"A")));
  EXPECT_TRUE(Receive(Wire(87).U32(3).Text(L"B")));
  g_calls.clear();
  EXPECT_TRUE(Receive(Wire(176).U16(5).U16(2)));
  EXPECT_TRUE(Receive(Wire(176).U16(6).U16(2)));
  EXPECT_TRUE(Receive(Wire(176).U16(6).U16(2)));  // unchanged: nothing
  ASSERT_EQ(CharCliGetPlayerObserverCount(2), 2u);
  EXPECT_TRUE(Receive(Wire(176).U16(5).U16(3)));  // the last entry moves into the freed place
  ASSERT_EQ(CharCliGetPlayerObserverCount(2), 1u);
  EXPECT_EQ(CharCliGetPlayerObservers(2)[0], 6u);
  EXPECT_EQ(CharCliGetPlayerObservedId(5), 3u);
  EXPECT_TRUE(Receive(Wire(175).U16(2).U8(9)));
  EXPECT_EQ(CharCliGetPlayerObserverValue(2), 9u);
  EXPECT_TRUE(Receive(Wire(176).U16(6).U16(0)));
  EXPECT_EQ(CharCliGetPlayerObserverCount(2), 0u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Broadcast 0x10000048 5", "Broadcast 0x10000048 6",
                                               "Broadcast 0x10000048 5", "Broadcast 0x10000048 6",
                                               "Broadcast 0x10000048 6"}));
  // Observing a player with no record makes the record.
  s_log.clear();
  EXPECT_TRUE(Receive(Wire(176).U16(5).U16(900)));
  EXPECT_EQ(s_log.size(), 0u);
  EXPECT_EQ(CharCliGetPlayerObservedId(5), 900u);
  EXPECT_EQ(CharCliGetPlayerObserverCount(3), 0u);
  ASSERT_EQ(CharCliGetPlayerObserverCount(900), 1u);
  EXPECT_EQ(CharCliGetPlayerObservers(900)[0], 5u);
}

TEST_F(CharMsg, PlayerIdsWithClassBitsAreDroppedNotAsserted) {
  EXPECT_TRUE(Receive(Wire(87).U32(0x30000002).Text(L"X")));
  EXPECT_TRUE(Receive(Wire(243).U16(0xFFFF).U32(1)));
  EXPECT_TRUE(Receive(Wire(89).U32(0x20000001)));
  EXPECT_EQ(CharCliGetPlayerCharName(2), nullptr);
}

// Agent values and status flags through the tables: the controlled
// character (agent 5 of player 7 at (0, 0)), a monster (6 at (10, 0)) and
// a hero's agent (8 at (0, 10)).
class CharValue : public CharMsg {
 protected:
  void SetUp() override {
    CharMsg::SetUp();
    ctx->ownPlayerId             = 7;
    agentdouble::g_localPlayerId = 7;
    const uint32_t words[8]      = {};
    CharCliOnPlayer(7, 5, words, L"Aria");
    ASSERT_TRUE(agentdouble::Create(5, CHAR_CLASS_PLAYER_BASE + 7));
    ASSERT_TRUE(agentdouble::Create(6, CHAR_CLASS_MONSTER_BASE + 1));
    ASSERT_TRUE(agentdouble::Create(8, CHAR_CLASS_MONSTER_BASE + 2));
    agentdouble::Find(5)->position = PathPoint{0, 0, 0, 0};
    agentdouble::Find(6)->position = PathPoint{10, 0, 0, 0};
    agentdouble::Find(8)->position = PathPoint{0, 10, 0, 0};
    c = CharCliCharFind(5);
    ASSERT_EQ(ctx->playerControlledChar, c);
    g_calls.clear();
  }
  bool Value(uint32_t kind, uint32_t agent, uint32_t value) {
    return Receive(Wire(158).U32(kind).U32(agent).U32(value));
  }
  bool Value(uint32_t kind, uint32_t agent, uint32_t source, uint32_t value) {
    return Receive(Wire(159).U32(kind).U32(agent).U32(source).U32(value));
  }
  float Pool(uint32_t agent, uint32_t pool) const {
    return CharPoolPeek(&CharCliAgentPoolsFind(agent)->pool[pool], agentdouble::g_time);
  }
  bool Called(const std::string& call) const { return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end(); }
  CharCliChar* c = nullptr;
};

TEST_F(CharValue, StatusFlagsReachThePoolsAndTheCharacter) {
  // Full pools regenerating; 239 with the dead bit: every pool at 0 without
  // a rate, the move halted, the turn stopped; requests marked alive stop.
  EXPECT_TRUE(Value(41, 5, 200));
  EXPECT_FLOAT_EQ(Pool(5, 0), 200.0f);
  EXPECT_TRUE(Receive(Wire(239).U32(5).U32(CHAR_STATUS_DEAD | 1)));
  for (uint32_t i = 0; i < CHAR_POOLS; ++i) {
    EXPECT_EQ(Pool(5, i), 0.0f) << i;
    EXPECT_EQ(CharCliAgentPoolsFind(5)->pool[i].rate, 0.0f) << i;
  }
  EXPECT_EQ(CharCliAgentPoolsFind(5)->flags, CHAR_STATUS_DEAD | 1);
  EXPECT_EQ(c->m_status, CHAR_STATUS_DEAD | 1);
  EXPECT_TRUE(Called("AgentStop 5 0"));
  EXPECT_TRUE(Called("AgentStopRotation 5"));
  g_calls.clear();
  CharCliSetFacingRotation(1.0f);
  EXPECT_TRUE(g_calls.empty());
  // A new maximum while dead moves no value.
  EXPECT_TRUE(Value(41, 5, 300));
  EXPECT_EQ(CharCliAgentPoolsFind(5)->pool[0].max, 300.0f);
  EXPECT_EQ(Pool(5, 0), 0.0f);
  // 240 clears it: alive again; then 0x100 halts only.
  EXPECT_TRUE(Receive(Wire(240).U32(5).U32(0)));
  EXPECT_EQ(c->m_status, 0u);
  CharCliSetFacingRotation(1.0f);
  EXPECT_FALSE(g_calls.empty());
  g_calls.clear();
  EXPECT_TRUE(Receive(Wire(240).U32(5).U32(CHAR_STATUS_NO_MOVE)));
  EXPECT_EQ(g_calls, std::vector<std::string>{"AgentStop 5 0"});
  // Flags for an agent without a record wait in its pool record for it.
  EXPECT_TRUE(Receive(Wire(239).U32(30).U32(CHAR_STATUS_DEAD)));
  ASSERT_TRUE(agentdouble::Create(30, CHAR_CLASS_MONSTER_BASE + 1));
  EXPECT_EQ(CharCliCharFind(30)->m_status, CHAR_STATUS_DEAD);
  // Beyond the agent bound: logged, no record.
  s_log.clear();
  EXPECT_TRUE(Receive(Wire(239).U32(CHAR_MAX_AGENTS).U32(CHAR_STATUS_DEAD)));
  EXPECT_EQ(s_log.size(), 1u);
  EXPECT_EQ(CharCliAgentPoolsFind(CHAR_MAX_AGENTS), nullptr);
}

TEST_F(CharValue, FreezeAndThaw) {
  c->turnInput = 0.5f;
  EXPECT_TRUE(Value(8, 5, 1));
  EXPECT_TRUE(c->m_flags & CHAR_FLAG_FROZEN);
  EXPECT_EQ(c->turnInput, 0.0f);
  EXPECT_TRUE(Value(8, 5, 0));
  EXPECT_FALSE(c->m_flags & CHAR_FLAG_FROZEN);
  EXPECT_EQ(c->timerBits, CHAR_TIMER_FACING_REPORT);
}

TEST_F(CharValue, HitsTurnTowardsTheSourceAndCountAsRecent) {
  // 4 and 50 from a live source: its position, the time (1 for 0); the
  // character turns towards it (atan2 of the offset).
  agentdouble::g_time = 0;
  EXPECT_TRUE(Value(4, 5, 6, 0));
  EXPECT_EQ(c->sourceSnapshot.x, 10.0f);
  EXPECT_EQ(c->snapshotTime, 1u);
  EXPECT_TRUE(Called("AgentRotateTo 5 0 2.0944"));
  EXPECT_TRUE(CharCliIsRecentlyHit());
  agentdouble::g_time = 5000;
  EXPECT_FALSE(CharCliIsRecentlyHit());
  g_calls.clear();
  EXPECT_TRUE(Value(50, 5, 8, 0));
  EXPECT_EQ(c->snapshotTime, 5000u);
  EXPECT_EQ(c->sourceSnapshot.y, 10.0f);
  EXPECT_TRUE(Called("AgentRotateTo 5 1.5708 2.0944"));
  agentdouble::g_time = 7499;
  EXPECT_TRUE(CharCliIsRecentlyHit());
  agentdouble::g_time = 7500;
  EXPECT_FALSE(CharCliIsRecentlyHit());
  // A source that is gone takes no snapshot and turns nothing; 60 clears
  // the event value; 13 is kept.
  g_calls.clear();
  c->eventValue = 3;
  EXPECT_TRUE(Value(4, 5, 77, 0));
  EXPECT_EQ(c->snapshotTime, 5000u);
  EXPECT_EQ(c->eventValue, 0.0f);
  EXPECT_FALSE(Called("AgentRotateTo 5 0 2.0944"));
  c->eventValue = 3;
  EXPECT_TRUE(Value(60, 5, 0, 0));
  EXPECT_EQ(c->eventValue, 0.0f);
  EXPECT_TRUE(Value(13, 5, 99));
  EXPECT_EQ(c->event13Value, 99u);
  // A monster of a class that keeps its facing does not turn.
  CharCliCharFind(6)->m_flags |= CHAR_FLAG_CLASS_1000;
  g_calls.clear();
  EXPECT_TRUE(Value(4, 6, 5, 0));
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(CharValue, LevelsAndModelValues) {
  // 36 on the controlled agent: its level; 37 on an active hero's agent: the
  // hero's level as well.
  EXPECT_TRUE(Value(36, 5, 12));
  uint32_t secondary = 0, level = 0;
  CharCliGetSecondaryAndLevel(&secondary, &level);
  EXPECT_EQ(level, 12u);
  EXPECT_EQ(CharCliGetAgentShownValue(5), 12u);
  const uint32_t none[5] = {};
  CharCliOnHeroDataAdd(3, 1, 0, 0, 0, 0, 0, 0, none, none, 0, nullptr);
  CharCliOnHeroActivate(3, 8, 0, 0);
  EXPECT_TRUE(Value(37, 8, 15));
  EXPECT_EQ(CharCliHeroDataFind(3)->level, 15u);
  EXPECT_EQ(CharCliGetAgentShownValue(8), 15u);
  // Without a value of its own an agent shows its class's word 7.
  EXPECT_TRUE(Receive(Wire(85).U32(1).U32(11).U32(12).U32(13).U32(14).U32(15).U8(16).U8(18).Text(L"Imp")));
  EXPECT_EQ(CharCliGetAgentShownValue(6), 18u);
  // Appearance, slot values, 48's broadcast.
  EXPECT_TRUE(Value(0, 6, 0xABC));
  EXPECT_TRUE(Value(14, 6, 4, 21));
  EXPECT_TRUE(Value(15, 6, 0, 22));
  EXPECT_EQ(ctx->displays[6].appearance, 0xABCu);
  EXPECT_EQ(ctx->displays[6].slotValueA[4], 21u);
  EXPECT_EQ(ctx->displays[6].slotValueB[0], 22u);
  agentdouble::g_onBroadcast = [](uint32_t id, const void* data) {
    if (id == CHAR_UI_AGENT_VALUE48)
      s_payload.assign(static_cast<const uint32_t*>(data), static_cast<const uint32_t*>(data) + 2);
  };
  EXPECT_TRUE(Value(48, 6, 7));
  agentdouble::g_onBroadcast = nullptr;
  EXPECT_EQ(s_payload, (std::vector<uint32_t>{6, 7}));
  // A synthetic client keeps the character's events but not the model's.
  ctx->clientFlags = CHAR_CLIENT_FLAG_SYNTH;
  EXPECT_TRUE(Value(36, 5, 40));
  EXPECT_TRUE(Value(13, 5, 41));
  EXPECT_EQ(CharCliGetAgentShownValue(5), 12u);
  EXPECT_EQ(c->event13Value, 41u);
}

// Values that would assert: a maximum of 0, a slot beyond the five.
TEST_F(CharValue, ValuesOutOfRangeAreLoggedAndIgnored) {
  EXPECT_TRUE(Value(41, 6, 50));
  s_log.clear();
  EXPECT_TRUE(Value(41, 6, 0));
  EXPECT_TRUE(Value(42, 6, 0));
  EXPECT_TRUE(Value(14, 6, 5, 1));
  EXPECT_TRUE(Value(15, 6, 0xFFFFFFFF, 1));
  EXPECT_TRUE(Value(36, CHAR_MAX_AGENTS, 1));
  EXPECT_EQ(s_log.size(), 5u);
  EXPECT_EQ(CharCliAgentPoolsFind(6)->pool[0].max, 50.0f);
  EXPECT_EQ(CharCliAgentPoolsFind(6)->pool[2].max, 1.0f);
}

TEST_F(CharMsg, MessagesOfModulesNotBuiltAreAcceptedAndLoggedOnce) {
  s_log.clear();
  EXPECT_TRUE(Receive(Wire(365).U8(1)));
  EXPECT_TRUE(Receive(Wire(365).U8(1)));
  EXPECT_EQ(s_log.size(), 1u);
}

}  // namespace


namespace {
// The character's progress through the real handlers: each message's
// fields reach its module as the message maps them.
TEST_F(CharMsg, ProgressMessagesReachTheirModules) {
  // 233 to 236: one faction value each.
  for (uint32_t n = 0; n < 4; ++n)
    EXPECT_TRUE(Receive(Wire(233 + n).U32(10 + n)));
  for (uint32_t n = 0; n < 4; ++n)
    EXPECT_EQ(CharCliGetFactionValue(n), 10 + n);
  // 138 and 137: a transfer of one band (runs 0 and 31 + 1 set).
  EXPECT_TRUE(Receive(Wire(138).U32(32).U32(16).U32(4)));
  EXPECT_TRUE(Receive(Wire(137).U16(1).U32(0x1F000200)));
  EXPECT_EQ(CharCliGetMapBits()[0], 0xFFFFFFFFu);
  // 72: the marker from the position and the first 16-bit field, the map the second.
  Wire w72(72);
  w72.U32(9);
  const float xy[2] = {1.5f, -2.0f};
  uint32_t    bits[2];
  memcpy(bits, xy, 8);
  w72.U32(bits[0]).U32(bits[1]).U16(3).U16(40).U32(0x10).Text(L"N").Text(L"D").Text(L"E").U16(7);
  EXPECT_TRUE(Receive(w72));
  PathPoint marker;
  uint32_t  questId = 0, map = 0;
  ASSERT_TRUE(CharCliGetActiveQuestMarker(&questId, &marker, &map));
  EXPECT_EQ(questId, 9u);
  EXPECT_EQ(marker.x, 1.5f);
  EXPECT_EQ(marker.map, 3u);
  EXPECT_EQ(map, 40u);
  // 223: field 1 equal to 2 selects list 1; 224 hands both on.
  agentdouble::g_onBroadcast = [](uint32_t id, const void* data) {
    if (id == CHAR_UI_ACCUM_BOTH) {
      auto m = static_cast<const CharCliAccumBothMsg*>(data);
      agentdouble::g_calls.push_back("both " + std::to_string(m->count0) + " " + std::to_string(m->count1));
    }
  };
  EXPECT_TRUE(Receive(Wire(223).U8(2).U16(2).U32(1).U32(2)));
  EXPECT_TRUE(Receive(Wire(223).U8(1).U16(1).U32(3)));
  g_calls.clear();
  EXPECT_TRUE(Receive(Wire(224).U8(0)));
  EXPECT_EQ(g_calls.back(), "both 1 2");
  agentdouble::g_onBroadcast = nullptr;
  // 190 and 192: a series of one slice for team 1.
  EXPECT_TRUE(Receive(Wire(190).U16(3).U32(4).U32(5).U32(6)));
  EXPECT_TRUE(Receive(Wire(192).U32(1).U32(0x2)));
  CArray<uint32_t> column;
  CharCliGetScoreColumn(1, 1, &column);
  ASSERT_EQ(column.Count(), 1u);
  EXPECT_EQ(column[0], 5u);
  // 140: the marker from the position and the plane; the kind a byte.
  EXPECT_TRUE(Receive(Wire(140).U32(7).U32(bits[0]).U32(bits[1]).U16(4).U8(9).U32(10).U32(11).Text(L"Gate")));
  CharCliMarkerInfo info;
  ASSERT_TRUE(CharCliGetMarker(7, &info));
  EXPECT_EQ(info.position.x, 1.5f);
  EXPECT_EQ(info.position.map, 4u);
  EXPECT_EQ(info.kind, 9u);
  EXPECT_EQ(info.value2, 11u);
  EXPECT_EQ(std::wstring(info.text), L"Gate");
  // 148, 186, 242, 245: fields in order, the tier's and the title's words.
  EXPECT_TRUE(Receive(Wire(148).U16(33).U32(3)));
  EXPECT_EQ(CharCliTestMission(33), 3u);
  EXPECT_TRUE(Receive(Wire(186).U32(8).U32(1).Text(L"Entry")));
  const wchar_t* text  = nullptr;
  uint32_t       flags = 0;
  ASSERT_TRUE(CharCliGetMissionEntry(8, &text, &flags));
  EXPECT_EQ(flags, 1u);
  EXPECT_EQ(std::wstring(text), L"Entry");
  EXPECT_TRUE(Receive(Wire(242).U32(2).U32(1).U32(125).Text(L"Rank")));
  CharCliTitleTier tier;
  ASSERT_TRUE(CharCliGetTitleTier(2, &tier));
  EXPECT_EQ(tier.flags, 1u);
  EXPECT_EQ(tier.value, 125u);
  Wire w245(245);
  w245.U32(3);
  for (uint32_t i = 0; i < 8; ++i)
    w245.U32(20 + i);
  EXPECT_TRUE(Receive(w245.Text(L"One").Text(L"Two")));
  EXPECT_EQ(CharCliGetTitleValue(3), 21u);
  EXPECT_EQ(std::wstring(CharCliGetTitleText2(3)), L"Two");
  // 232: the fifteen stats.
  Wire w232(232);
  for (uint32_t i = 0; i < 15; ++i)
    w232.U32(i);
  EXPECT_TRUE(Receive(w232));
  EXPECT_EQ(CharCliGetStat(14), 14);
}
}  // namespace
