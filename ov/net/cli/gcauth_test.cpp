/*
 * Runs the authentication client against an in-process realm over host socket doubles and checks
 * what each side saw. The fixture builds the file archive, connection layer, timers and realm
 * afresh for each test, then registers the protocol. A test connects, lets the realm answer, and
 * compares the realm's list of received messages with the hooks' records, the archive records and
 * the captured log. Process-wide values such as the machine identity and the last server are
 * dropped with GcAuthResetForTest when a test needs them read again from the archive.
 */
#ifndef _WIN32  // host socket doubles carry the bytes to the realm in-process
#include "ov/net/cli/gcauth.h"

#include "base/compress/cmp.h"
#include "base/os/host/ident_host.h"
#include "base/os/host/sock_host.h"
#include "base/rtl/crc32.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/event/event.h"
#include "net/msg/msgconn.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcsocial.h"
#include "ov/net/cli/gcsrv.h"
#include "ov/net/cli/gctimer.h"
#include "ov/param/param.h"
#include "ov/net/cli/gctest_realm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace gctest;

// The archive must be the default one before Init, because GcAuthCmdInit opens the cached-file
// record from it.
struct GcAuthTest : testing::Test, RealmLinks {
  HArchive archive = nullptr;

  void SetUp() override {
    HostSockReset();
    s_posted.clear();
    s_timers.clear();
    s_log.clear();
    s_replies.clear();
    s_lost = s_filesWritten = s_filesKept = 0;
    HostSetComputerName(L"HOSTPC");
    HostSetGuidFails(false);
    archive = ArchiveFileOpen(L"gcauth_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    LogSinkRegister(Sink);
    ParamSetFlag(PARAM_FLAG_FQDN, 1);
    GcConnSetPostProc(Post);
    GcTimerSetProcs(SetTimer, KillTimer);
    GcConnInitWithContext(6112, reinterpret_cast<EventContext*>(&s_contextStandIn));
    RealmAuthReset();
    RealmAuthRegister();
    GcAuthResetForTest();
    queue = MsgQueueCreate(16);
    GcAuthSetQueue(queue);
    Init();
  }
  // Apart from SetUp so that a test can shut the protocol down, change the archive and start
  // again: the cached file is opened at this point, and a record written later would not be the
  // one read at the hello.
  void Init() {
    GcAuthCmdInit();
    static const GcAuthHooks hooks = {Reply, nullptr, FileDone, Lost};
    GcAuthSetHooks(&hooks);
  }
  // The links are closed and the events drained while the protocol is still registered, so that
  // each connection gets its closing notices and is freed. The queue is taken away from the
  // protocol before it is destroyed, and the archive goes after everything that may write to it.
  void TearDown() override {
    CloseAll();
    GcConnShutdown();
    Drain();
    GcSrvDestroyAll();
    GcConnWaitIdle();
    Free();
    GcAuthCmdShutdown();
    GcAuthSetHooks(nullptr);
    GcAuthSetQueue(nullptr);
    MsgQueueDestroy(queue);
    RealmAuthUnregister();
    RealmAuthReset();
    GcTimerSetProcs(nullptr, nullptr);
    GcConnSetPostProc(nullptr);
    LogSinkUnregister(Sink);
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"gcauth_test.dat", nullptr);
    HostSockReset();
  }
  // An explicit address fixes which server the selection yields, and Accept returns the realm's
  // end of the link.
  Link& Connect() {
    ExeAddr a;
    ExeAddrParse(&a, L"127.0.0.2", 6112);
    GcConnSetExplicitServer(&a);
    GcConnSelect(0, nullptr);
    return Accept();
  }
  uint32_t Seen(uint32_t id) {
    uint32_t n = 0;
    for (const RealmAuthSeen& s : RealmAuthSeenList())
      n += s.id == id;
    return n;
  }
  // The newest message wins. An id that never came gives ~0u as the id and 0 for both figures, so
  // absence shows in the id alone.
  RealmAuthSeen Last(uint32_t id) {
    RealmAuthSeen last{~0u, 0, 0};
    for (const RealmAuthSeen& s : RealmAuthSeenList())
      if (s.id == id)
        last = s;
    return last;
  }
};

TEST_F(GcAuthTest, ConnectIdentifiesAndReportsNoCachedFile) {
  Connect();
  uint32_t serial = 0;
  EXPECT_EQ(GcAuthGetStatus(&serial), 0);
  EXPECT_NE(serial, 0u);
  std::vector<uint32_t> order;
  for (const RealmAuthSeen& s : RealmAuthSeenList())
    order.push_back(s.id);
  // Identification, then the keep-alive and the CRC after the hello.
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 0, 35}));
  EXPECT_EQ(Last(2).a, GC_BUILD_NUMBER);
  EXPECT_EQ(Last(35).a, 0u);
  // The client sets the low bit of the time it sends, so the value is odd whatever the clock says.
  EXPECT_EQ(Last(0).a & 1, 1u);
  ASSERT_EQ(s_timers.size(), 1u);
  EXPECT_EQ(s_timers[0].seconds, 120.0f);
  // The keep-alive fires: another message 0 and the timer again.
  Timer t = s_timers[0];
  // Emptied so that the one timer counted below can only be the re-armed one.
  s_timers.clear();
  // The tag must be the connection's serial; the handler ignores a timer with another tag.
  EventTimer payload{t.tag, 120};
  t.handler(nullptr, &payload);
  Pump();
  EXPECT_EQ(Seen(0), 2u);
  EXPECT_EQ(s_timers.size(), 1u);
  // The hello alone does not count as playing; that takes message 17.
  EXPECT_FALSE(GcAuthIsPlaying());
}

TEST_F(GcAuthTest, SecondConnectionIsRefusedWhileOneIsCurrent) {
  Connect();
  // The null socket does no harm here: the refusal comes before the record is read or a message
  // connection made, and the slot stays untouched.
  GcConnectedRecord record{999, GC_PROTOCOL_AUTH, {}, {}};
  uint8_t bytes[GC_CONNECTED_BYTES];
  GcConnectedWrite(record, bytes);
  uintptr_t slot = 0;
  EXPECT_EQ(GcAuthCmdNotify(GC_SRV_CONNECTED, nullptr, sizeof(bytes), bytes, &slot), 0u);
  EXPECT_EQ(slot, 0u);
}

TEST_F(GcAuthTest, LanguageGoesOutAfterTheKeyExchange) {
  GcAuthSetLanguage(6);  // no connection yet: nothing sent, kept
  Connect();
  EXPECT_EQ(Last(22).a, 6u);
  GcAuthSetLanguage(0);
}

TEST_F(GcAuthTest, CachedFileIsWrittenOnlyWhenItChecks) {
  // Each case starts from this record, so a refused transfer can be told from a written one by
  // what the archive holds afterwards.
  std::vector<uint8_t> old = {'o', 'l', 'd'};
  std::vector<uint8_t> content(5000);
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = (uint8_t)(i * 7 / 13);
  uint32_t crc = CrcCompute(0, content.data(), content.size());
  // The cases stop at different checks: 3 bytes are fewer than the 8-byte header, 70000 bytes pass
  // the 65536 limit on pieces, and the flipped CRC bit fails after a good expansion.
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    bool written;
  } cases[] = {
      {"matching CRC", FileBody(content, crc), true},
      {"wrong CRC", FileBody(content, crc ^ 1), false},
      {"too short", {1, 2, 3}, false},
      {"over 64 KiB of pieces", std::vector<uint8_t>(70000, 0x11), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record is replaced between shutdown and Init, while the protocol holds no open handle to
    // it.
    GcAuthCmdShutdown();
    WriteArchive(GC_AUTH_FILE_CACHED, 0, old);
    Init();
    RealmAuthSetCachedFile(c.body.data(), (uint32_t)c.body.size(), 0x12345678);
    s_filesWritten = s_filesKept = 0;
    Link& l = Connect();
    // The CRC reported at the hello is the old file's, since it is sent before the transfer can
    // replace anything.
    EXPECT_EQ(Last(35).a, CrcCompute(0, old.data(), old.size()));
    EXPECT_EQ(s_filesWritten, c.written ? 1u : 0u);
    EXPECT_EQ(s_filesKept, c.written ? 0u : 1u);
    EXPECT_EQ(ReadArchive(GC_AUTH_FILE_CACHED, 0), c.written ? content : old);
    EXPECT_EQ(GcAuthGetCachedCrc(), c.written ? crc : CrcCompute(0, old.data(), old.size()));
    Close(l);
    Pump();
  }
  EXPECT_EQ(LogCount(L"GcAuth: cached server file over 65536 bytes dropped"), 1);
}

// The stored count goes 1 for ALPHA, 2 for BETA and 3 for GAMMA. DELTA then finds 3, which is
// above 2, and keeps GAMMA's identity although the name hash differs.
TEST_F(GcAuthTest, MachineIdentitySurvivesTheThirdNameChange) {
  const wchar_t* names[] = {L"ALPHA", L"BETA", L"GAMMA", L"DELTA"};
  std::vector<std::vector<uint8_t>> ids;
  for (const wchar_t* name : names) {
    HostSetComputerName(name);
    GcAuthResetForTest();
    const uint8_t* id = GcAuthGetMachineId();
    ids.emplace_back(id, id + 16);
  }
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_EQ(ids[2], ids[3]);
  std::vector<uint8_t> record = ReadArchive(GC_AUTH_FILE_MACHINE, 1);
  ASSERT_EQ(record.size(), 24u);
  // Byte 16 is the low byte of the stored count; DELTA did not raise it.
  EXPECT_EQ(record[16], 3);
  // Same name again: the identity read back.
  GcAuthResetForTest();
  EXPECT_EQ(std::vector<uint8_t>(GcAuthGetMachineId(), GcAuthGetMachineId() + 16), ids[3]);
  // A machine that cannot make one uses zeros.
  FileDelete(nullptr, GC_AUTH_FILE_MACHINE);
  // The record is deleted first, as a stored identity would be returned without trying to make a
  // new one.
  HostSetGuidFails(true);
  GcAuthResetForTest();
  EXPECT_EQ(std::vector<uint8_t>(GcAuthGetMachineId(), GcAuthGetMachineId() + 16), std::vector<uint8_t>(16, 0));
}

TEST_F(GcAuthTest, LastServerIsIgnoredWhenOldFutureOrMalformed) {
  ExeAddr a;
  ExeAddrParse(&a, L"127.0.0.7:6112", 0);
  GcAuthStoreLastServer(&a);
  // Without the reset the load would answer from memory and prove nothing about the record.
  GcAuthResetForTest();
  ExeAddr back = GcAuthLoadLastServer();
  EXPECT_TRUE(ExeAddrEqual(&back, &a));
  std::vector<uint8_t> record = ReadArchive(GC_AUTH_FILE_MACHINE, 2);
  ASSERT_EQ(record.size(), 28u);
  uint32_t now = TimeGetSeconds();
  // The limit is inclusive: 43199 seconds is used, 43200 is not. Age -60 puts the time a minute
  // ahead, and lengths 27 and 29 show that exactly 28 bytes are required.
  struct Case {
    int32_t age;
    size_t bytes;
    bool used;
  } cases[] = {{43199, 28, true}, {43200, 28, false}, {-60, 28, false}, {0, 27, false}, {0, 29, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> r = record;
    uint32_t when = now - (uint32_t)c.age;
    // The time sits after the 24 address bytes.
    memcpy(r.data() + 24, &when, 4);
    r.resize(c.bytes);
    WriteArchive(GC_AUTH_FILE_MACHINE, 2, r);
    GcAuthResetForTest();
    ExeAddr got = GcAuthLoadLastServer();
    EXPECT_EQ(ExeAddrEqual(&got, &a), c.used) << c.age << " " << c.bytes;
  }
}

TEST_F(GcAuthTest, ServerDataGoesInPiecesOf512) {
  Connect();
  // 1025 is two full pieces and one byte over, so it covers both the full and the short piece.
  std::vector<uint8_t> data(1025, 0xAB);
  GcAuthSendServerData(77, data.data(), (uint32_t)data.size());
  GcAuthSendServerData(78, nullptr, 0);
  // The senders leave the messages with the message connection; the flush hands them on before the
  // realm is pumped.
  MsgConnFlush(GcAuthGetMsgConn());
  Pump();
  std::vector<std::vector<uint32_t>> got;
  for (const RealmAuthSeen& s : RealmAuthSeenList())
    if (s.id == 32 || s.id == 33)
      got.push_back({s.id, s.a, s.b});
  EXPECT_EQ(got, (std::vector<std::vector<uint32_t>>{
                     {33, 77, 1025}, {32, 77, 512}, {32, 77, 512}, {32, 77, 1}, {33, 78, 0}, {32, 78, 0}}));
}

// The realm sends a message of the client's incoming table at once.
void ServerSends(Link& l, const std::vector<uint32_t>& words, uint32_t bytes) {
  // Words not given stay zero, and the copy is bounded by both sizes, so a short list can stand
  // for a long message.
  std::vector<uint8_t> block(bytes);
  memcpy(block.data(), words.data(), std::min<size_t>(bytes, words.size() * 4));
  RealmSend(l.realm, bytes, block.data());
}

TEST_F(GcAuthTest, LoginDataSendsSystemInformationAndALostConnectionIsReported) {
  Link& l = Connect();
  // Message 17: trans, two values, 8, 8, 16, 16 bytes, value, bytes <= 200, 8-bit, value.
  uint32_t bytes17 = 4 + 12 + 8 + 8 + 16 + 16 + 4 + 4 + 200 + 4 + 4;
  // Sent twice to show that the system information goes out once while the reply hook gets both
  // messages. All fields after the id and the transaction are zero.
  ServerSends(l, {17, 5}, bytes17);
  ServerSends(l, {17, 5}, bytes17);
  Pump();
  EXPECT_EQ(Seen(15), 1u);  // once per connection
  EXPECT_TRUE(GcAuthIsPlaying());
  EXPECT_TRUE(GcApiIsAuthReady());
  EXPECT_EQ(s_replies, (std::vector<uint32_t>{17, 17}));
  Close(l);
  Pump();
  // One report per loss: the first notice clears the played flag, so a later one for the same
  // connection finds nothing to report.
  EXPECT_EQ(s_lost, 1u);
  EXPECT_EQ(LogCount(L"Login server connection lost"), 1);
  EXPECT_FALSE(GcAuthIsPlaying());
  EXPECT_FALSE(GcApiIsAuthReady());
  EXPECT_NE(GcAuthGetStatus(nullptr), 0);
  EXPECT_TRUE(s_timers.empty());
}

TEST_F(GcAuthTest, UnequalSubtotalCountsClose) {
  Link& l = Connect();
  // 144 bytes, or 36 words. The first count is word 2 (byte 8) and the second is word 19 (byte
  // 76), after the 16 words of the first list.
  uint32_t bytes31 = 4 + 4 + 4 + 64 + 4 + 64;
  std::vector<uint32_t> equal(bytes31 / 4, 0), unequal(bytes31 / 4, 0);
  equal[0] = unequal[0] = 31;
  equal[2] = 1, equal[2 + 1 + 16] = 1;
  unequal[2] = 1, unequal[2 + 1 + 16] = 2;
  ServerSends(l, equal, bytes31);
  Pump();
  EXPECT_TRUE(HostSockIsOpen(l.socket));
  EXPECT_EQ(s_replies, std::vector<uint32_t>{31});
  ServerSends(l, unequal, bytes31);
  Pump();
  EXPECT_FALSE(HostSockIsOpen(l.socket));
  // The refused message did not reach the reply hook; the list still holds just the first one.
  EXPECT_EQ(s_replies, std::vector<uint32_t>{31});
}

}  // namespace
#endif
