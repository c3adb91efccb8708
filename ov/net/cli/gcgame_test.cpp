/*
 * Runs the client's game connection against a realm in the same process, from opening the socket
 * to its close. SetUp empties the recording globals, installs the log, post and timer procedures,
 * and registers the realm and the client before a test connects. Connect then opens a connection
 * and hands back the realm's end of it. A test sends messages from that end, disconnects or fires
 * the timer, and pumps the bytes across. The results are read from what the hooks and doubles
 * recorded and from the connection's own queries.
 */
#ifndef _WIN32  // host socket doubles carry the bytes to the realm in-process
#include "ov/net/cli/gcgame.h"

#include "engine/agent/agent.h"
#include "engine/gr/gr.h"
#include "ov/net/cli/gctest_realm.h"
#include "ov/param/param.h"

#include <gtest/gtest.h>

namespace {

using namespace gctest;

// Doubles of the agents and the performance counters.
MsgConn* s_agentConn;
int s_agentCalls;
unsigned s_frames;

std::vector<std::pair<uint32_t, uint32_t>> s_done;  // trans, result
// The return value matters: HandshakeDone keeps the connection only when this gives true, so a
// result of 0 has to count as taken.
bool ReplyDone(uint32_t trans, uint32_t result) {
  s_done.push_back({trans, result});
  return result == 0;
}
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> s_records;
// The bytes are copied because the caller passes the address of its own reason variable, which the
// next connect resets.
void PostRecord(uint32_t code, const void* data, uint32_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  s_records.push_back({code, std::vector<uint8_t>(p, p + bytes)});
}
std::vector<uint32_t> s_messages;
uint32_t Message(uint32_t id, const void*) {
  s_messages.push_back(id);
  return 1;
}

}  // namespace

// Defined outside the unnamed namespace so that the client layer's call links to it; the same
// holds for the counter below.
void AgentSetConnection(MsgConn* connection) {
  s_agentConn = connection;
  ++s_agentCalls;
}
// A count is given just for the counter and period that GcGameSendFrameTime asks for. With another
// pair the frames read as 0, the answer would be 40, and the expected 20 in the frame time test
// would fail.
unsigned GrPerfGetCounter(unsigned counter, unsigned period) {
  return counter == GR_COUNTER_FRAMES && period == GR_PERIOD_WINDOW ? s_frames : 0;
}

namespace {

struct GcGameTest : testing::Test, RealmLinks {
  void SetUp() override {
    HostSockReset();
    s_posted.clear();
    s_timers.clear();
    s_log.clear();
    s_done.clear();
    s_records.clear();
    s_messages.clear();
    s_agentConn = nullptr;
    s_agentCalls = 0;
    s_frames = 0;
    LogSinkRegister(Sink);
    GcConnSetPostProc(Post);
    GcTimerSetProcs(SetTimer, KillTimer);
    GcConnInitWithContext(6112, reinterpret_cast<EventContext*>(&s_contextStandIn));
    RealmAuthReset();
    RealmGameRegister();
    queue = MsgQueueCreate(16);
    GcGameSetQueue(queue);
    GcGameCmdInit();
    static const GcGameHooks hooks = {ReplyDone, Message, PostRecord};
    GcGameSetHooks(&hooks);
  }
  // Connections are closed and drained while the protocol and the queue still exist, because a
  // keyed connection has been given that queue. Only then are the tables, hooks and queue taken
  // away.
  void TearDown() override {
    CloseAll();
    GcConnShutdown();
    Drain();
    GcSrvDestroyAll();
    GcConnWaitIdle();
    Free();
    GcGameCmdShutdown();
    GcGameSetHooks(nullptr);
    GcGameSetQueue(nullptr);
    MsgQueueDestroy(queue);
    RealmGameUnregister();
    RealmAuthReset();
    GcTimerSetProcs(nullptr, nullptr);
    GcConnSetPostProc(nullptr);
    LogSinkUnregister(Sink);
    HostSockReset();
  }
  Link& Connect(uint32_t trans = 5) {
    ExeAddr a;
    ExeAddrParse(&a, L"127.0.0.3", 6112);
    // The bytes are little-endian words: 0x000C0500, then 0x0000918B (37259) where ConnectTrans
    // puts the build number, then 1. The rest of the 64 bytes is zero.
    uint8_t record[GC_GAME_LOGIN_RECORD_BYTES] = {0x00, 0x05, 0x0C, 0x00, 0x8B, 0x91, 0, 0, 1};
    GcGameConnect(trans, &a, sizeof(record), record);
    EXPECT_TRUE(GcGameIsConnecting());
    return Accept();
  }
  std::vector<RealmAuthSeen> Seen() { return RealmGameSeenList(); }
  // Fires the one armed timer.
  void FireTimer() {
    ASSERT_EQ(s_timers.size(), 1u);
    Timer t = s_timers[0];
    // The list is emptied before the handler runs, so a timer armed by the handler would not be
    // wiped out.
    s_timers.clear();
    EventTimer payload{t.tag, t.seconds};
    t.handler(nullptr, &payload);
    Pump();
  }
};

// Two replies are expected: HandshakeDone reports with the transaction number given to Connect,
// while Dispatch passes on the number inside message 10, here 0.
TEST_F(GcGameTest, ConnectCompletesWithTheHandshakeThenMessage10) {
  Connect(5);
  ASSERT_GE(s_done.size(), 2u);
  EXPECT_EQ(s_done[0], std::make_pair(5u, 0u));  // the end of the key exchange
  EXPECT_EQ(s_done[1], std::make_pair(0u, 0u));  // message 10 from the realm
  EXPECT_TRUE(GcGetGameConnection());
  EXPECT_EQ(s_agentConn, GcGetGameConnection());
  EXPECT_EQ(GcGameGetDisconnectReason(), 0u);
}

// The second call finds the notice sent and the timer armed, so it changes nothing. The later loss
// would set reason 7, but the first reason, 1, stands.
TEST_F(GcGameTest, TwoDisconnectsSendOneNoticeAndCloseAfterFourSeconds) {
  Link& l = Connect();
  GcGameDisconnect();
  GcGameDisconnect();
  Pump();
  uint32_t notices = 0;
  for (const RealmAuthSeen& s : Seen())
    notices += s.id == 8;
  EXPECT_EQ(notices, 1u);
  ASSERT_EQ(s_timers.size(), 1u);
  EXPECT_EQ(s_timers[0].seconds, 4.0f);
  EXPECT_TRUE(HostSockIsOpen(l.socket));
  FireTimer();
  EXPECT_FALSE(HostSockIsOpen(l.socket));
  EXPECT_FALSE(GcGetGameConnection());
  EXPECT_EQ(s_agentConn, nullptr);
  EXPECT_EQ(GcGameGetDisconnectReason(), (uint32_t)GC_GAME_REASON_CLIENT);
  // Lost after the key exchange: record 31 with the kept reason.
  ASSERT_EQ(s_records.size(), 1u);
  EXPECT_EQ(s_records[0].first, (uint32_t)GC_RECORD_GAME_LOST);
  EXPECT_EQ(s_records[0].second, (std::vector<uint8_t>{1, 0, 0, 0}));
}

// Dispatch keeps reason 9 and returns 0, which ends the connection without a local disconnect or
// timer.
TEST_F(GcGameTest, ServerReasonIsKeptAfterTheClose) {
  Link& l = Connect();
  std::vector<uint8_t> m11 = {11, 0, 0, 0, 9, 0, 0, 0};
  RealmSend(l.realm, (uint32_t)m11.size(), m11.data());
  Pump();
  EXPECT_FALSE(GcGetGameConnection());
  EXPECT_EQ(GcGameGetDisconnectReason(), 9u);
  ASSERT_EQ(s_records.size(), 1u);
  EXPECT_EQ(s_records[0].second, (std::vector<uint8_t>{9, 0, 0, 0}));
}

TEST_F(GcGameTest, FrameTimeAnswersTheServer) {
  Link& l = Connect();
  // 25 frames give 1000 / 25 = 40, no frames give the fixed 40, and 50 frames give 20.
  for (unsigned frames : {25u, 0u, 50u}) {
    s_frames = frames;
    std::vector<uint8_t> m12 = {12, 0, 0, 0};
    RealmSend(l.realm, 4, m12.data());
    Pump();
  }
  std::vector<uint32_t> values;
  for (const RealmAuthSeen& s : Seen())
    if (s.id == 9)
      values.push_back(s.a);
  EXPECT_EQ(values, (std::vector<uint32_t>{40, 40, 20}));
}

TEST_F(GcGameTest, ConnectFailureAfterLocalDisconnectKeepsReasonOne) {
  ExeAddr a;
  ExeAddrParse(&a, L"127.0.0.3", 6112);
  uint8_t record[GC_GAME_LOGIN_RECORD_BYTES] = {};
  GcGameConnect(6, &a, sizeof(record), record);
  GcGameDisconnect();  // no message connection yet: the connect is dropped
  EXPECT_EQ(GcGameGetDisconnectReason(), (uint32_t)GC_GAME_REASON_CLIENT);
  // A failed connect after a local disconnect keeps reason 1.
  GcGameCmdNotify(GC_SRV_CONNECT_FAILED, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(GcGameGetDisconnectReason(), (uint32_t)GC_GAME_REASON_CLIENT);
  EXPECT_FALSE(GcGameIsConnecting());
}

TEST_F(GcGameTest, RefusedRecordClosesWithoutConnection) {
  // A login record of another build: the realm answers 3 and the client's
  // transaction sees it through message 10.
  ExeAddr a;
  ExeAddrParse(&a, L"127.0.0.3", 6112);
  uint8_t record[GC_GAME_LOGIN_RECORD_BYTES] = {0x00, 0x05, 0x0C, 0x00, 1, 0, 0, 0};
  GcGameConnect(7, &a, sizeof(record), record);
  Accept();
  // The key exchange itself succeeds and gives the first entry with result 0, so the refusal is
  // the second.
  ASSERT_EQ(s_done.size(), 2u);
  EXPECT_EQ(s_done[1].second, 3u);
}

TEST_F(GcGameTest, ServerMessagesGoToTheirHandlers) {
  Link& l = Connect();
  std::vector<uint8_t> m13 = {13, 0, 0, 0, 4, 0, 0, 0};
  RealmSend(l.realm, (uint32_t)m13.size(), m13.data());
  // 4 bytes for the id, 8 for the two words and 1024 for two texts of 256 two-byte characters.
  std::vector<uint8_t> m14(4 + 8 + 1024, 0);
  m14[0] = 14;
  RealmSend(l.realm, (uint32_t)m14.size(), m14.data());
  Pump();
  EXPECT_EQ(s_messages, (std::vector<uint32_t>{13, 14}));
}

}  // namespace
#endif
