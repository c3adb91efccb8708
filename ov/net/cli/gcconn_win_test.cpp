/*
 * Runs the connection layer over real sockets against a realm started in the same process. Records
 * arrive through Post, possibly on another thread, and wait in a locked queue; the test thread
 * takes them out in DrainUntil and hands them to the server records. Those call AuthProc, which
 * keeps one message connection per socket and sends the first message after the key exchange. A
 * test sets any fault it needs on the realm, connects with ConnectExplicit and then drains until
 * the result it waits for shows up.
 */
#ifdef _WIN32  // real sockets against the realm on a thread of this process
#include "ov/net/cli/gcconn.h"

#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "net/msg/msgconn.h"
#include "net/msg/testdata/msg_test_channel.h"
#include "net/realm/realm.h"
#include "net/realm/win32/realmwin.h"
#include "ov/net/cli/gcsrv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace msgtest;

struct Posted {
  uint32_t code, key;
  std::vector<uint8_t> bytes;
};
// Guards s_posted. s_codes needs no lock, as only the draining thread touches it.
std::mutex s_mutex;
std::condition_variable s_cv;
std::deque<Posted> s_posted;
std::vector<uint32_t> s_codes;  // every record handled, in order

int Post(EventContext*, uint32_t code, uint32_t key, const void* data, uint32_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  std::lock_guard<std::mutex> lock(s_mutex);
  s_posted.push_back({code, key, std::vector<uint8_t>(p, p + bytes)});
  s_cv.notify_all();
  return 1;
}

std::vector<uint32_t> s_handshakeCodes;
std::vector<uint8_t> s_clientGot;
std::vector<std::wstring> s_log;
// Log lines can come from the socket thread, for example when a connect is retried, so s_log has a
// lock of its own.
std::mutex s_logMutex;
void Sink(int, const wchar_t* text) {
  std::lock_guard<std::mutex> lock(s_logMutex);
  s_log.push_back(text);
}

// Code 0 means that the key exchange succeeded and is answered with 1; every other code is a
// refusal and gets 0.
uint32_t Handshake(void*, uint32_t code) {
  s_handshakeCodes.push_back(code);
  if (!code) {
    return 1;
  }
  return 0;
}
// The count is at offset 4 and the bytes start at 8. For the realm's reply the count is 3, so only
// DE AD BE is kept and the zeros after it are left out.
uint32_t ClientOnMsg2(const void* msg, void*) {
  const uint8_t* p = static_cast<const uint8_t*>(msg);
  uint32_t count;
  memcpy(&count, p + 4, 4);
  s_clientGot.assign(p + 8, p + 8 + count);
  return 1;
}
// The reply is message 2 with a count of 3 and a byte array filled up to 16: three bytes and 13
// zeros.
uint32_t RealmOnMsg1(const void*, void* param) {
  Bytes reply;
  reply.U32(2).U32(3).U8(0xDE).U8(0xAD).U8(0xBE).Zero(13);
  RealmSend(static_cast<RealmConn*>(param), (uint32_t)reply.b.size(), reply.b.data());
  return 1;
}

// The authentication protocol of these tests: a message connection per socket.
uint32_t AuthProc(uint32_t code, ExeSocket* socket, uint32_t bytes, const void* data, uintptr_t* slot) {
  // The slot carries the message connection from one call to the next; it is filled on connect and
  // emptied on close.
  MsgConn* mc = reinterpret_cast<MsgConn*>(slot ? *slot : 0);
  switch (code) {
    case GC_SRV_CONNECTED: {
      uint32_t blockBytes;
      const void* block = MsgDhGetKeyBlock(&blockBytes);
      mc = MsgConnCreate(socket, MSG_CHANNEL_AUTH, Handshake, blockBytes, block, 0, nullptr);
      *slot = reinterpret_cast<uintptr_t>(mc);
      return mc != nullptr;
    }
    case GC_SRV_DATA: {
      // Receiving comes first, so the data that completes the key exchange also triggers the first
      // message. Once a reply has been stored, nothing more is sent.
      bool ok = MsgConnReceive(mc, data, bytes, nullptr);
      if (ok && MsgConnGetMode(mc) == MSGCONN_MODE_ENCRYPTED && s_handshakeCodes.size() == 1 &&
          s_clientGot.empty()) {
        uintptr_t m1[] = {1, 0x11223344, (uintptr_t)L"hello"};
        MsgConnSendChecked(mc, m1, 3);
        MsgConnFlushIfPending(mc);
      }
      return ok;
    }
    case GC_SRV_CLOSED:
      // Null when no message connection could be created for the socket.
      if (mc)
        MsgConnDestroy(mc, true, 0);
      *slot = 0;
      return 1;
    default:
      return 1;
  }
}

int s_contextStandIn;

struct GcConnWinTest : testing::Test {
  uint32_t port = 0;
  void SetUp() override {
    s_codes.clear();
    s_posted.clear();
    s_handshakeCodes.clear();
    s_clientGot.clear();
    s_log.clear();
    // The client's send row mirrors the realm's receive row and the other way round: message 1
    // goes to the realm, message 2 comes back.
    static const MsgSendRow clientSend[] = {{MSGTEST_ROW(kMsg1)}};
    static const MsgRecvRow clientRecv[] = {{MSGTEST_ROW(kMsg2), ClientOnMsg2}};
    static const MsgSendRow realmSend[] = {{MSGTEST_ROW(kMsg2)}};
    static const MsgRecvRow realmRecv[] = {{MSGTEST_ROW(kMsg1), RealmOnMsg1}};
    MsgRegisterProtocol(MSG_CHANNEL_AUTH, nullptr, clientSend, 1, clientRecv, 1);
    RealmRegisterProtocol(MSG_CHANNEL_AUTH, realmSend, 1, realmRecv, 1);
    port = RealmStart();
    // Without a port there is no realm to connect to, so the test ends here.
    ASSERT_NE(port, 0u);
    LogSinkRegister(Sink);
    GcConnSetPostProc(Post);
    GcSrvSetProtocolProc(GC_PROTOCOL_AUTH, AuthProc);
    GcConnInitWithContext(port, reinterpret_cast<EventContext*>(&s_contextStandIn));
  }
  void TearDown() override {
    GcSrvDisconnectAll();
    GcConnShutdown();
    // The predicate never holds, so this handles whatever arrives during the full 300 ms before
    // the server records are destroyed.
    DrainUntil([] { return false; }, 300);
    GcSrvDestroyAll();
    GcConnWaitIdle();
    LogSinkUnregister(Sink);
    GcConnSetPostProc(nullptr);
    // Stopped only after the client is idle, so its sockets are finished before the realm goes
    // away.
    RealmStop();
    RealmClearFaults();
    RealmUnregisterProtocol(MSG_CHANNEL_AUTH);
    MsgChannelsFree();
  }
  // Hands posted records to the server records until the predicate holds.
  template <typename F>
  bool DrainUntil(F done, int ms = 5000) {
    // One deadline for the whole call, not a fresh one per record.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      Posted p;
      {
        std::unique_lock<std::mutex> lock(s_mutex);
        // At the deadline the predicate has the last word. Before that it is tested only after a
        // record was handled, so a condition that already holds still waits for one more record.
        if (!s_cv.wait_until(lock, until, [] { return !s_posted.empty(); }))
          return done();
        // Taken out under the lock but handled after it is released: handling may lead to another
        // Post, which locks the same mutex and would deadlock.
        p = s_posted.front();
        s_posted.pop_front();
      }
      s_codes.push_back(p.code);
      std::vector<uint8_t> data(sizeof(EventAppHead));
      EventAppHead head{p.code, p.key, (uint32_t)p.bytes.size()};
      memcpy(data.data(), &head, sizeof(head));
      data.insert(data.end(), p.bytes.begin(), p.bytes.end());
      int stop = 0;
      EventHdr hdr{0, EVENT_APP, (uint32_t)data.size(), &stop, nullptr};
      GcSrvEventProc(&hdr, data.data());
      if (done())
        return true;
    }
  }
  void ConnectExplicit(uint32_t toPort) {
    ExeAddr a{};
    std::wstring text = L"127.0.0.1:" + std::to_wstring(toPort);
    ASSERT_TRUE(ExeAddrParse(&a, text.c_str(), 6112));
    // Set before the selection, so GcConnSelect finds an address and connects without a lookup.
    GcConnSetExplicitServer(&a);
    GcConnSelect(0, nullptr);
  }
  void ExchangeMessages() {
    ConnectExplicit(port);
    EXPECT_EQ(GcConnGetStatus(), GC_STATUS_PENDING);
    ASSERT_TRUE(DrainUntil([] { return !s_clientGot.empty(); }));
    EXPECT_EQ(s_handshakeCodes, std::vector<uint32_t>{0});
    EXPECT_EQ(s_clientGot, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE}));
    GcConnDisconnect(GC_PROTOCOL_AUTH);
    // The close record is the last one of a connection, so all its other records have been handled
    // by then.
    ASSERT_TRUE(DrainUntil([] { return !s_codes.empty() && s_codes.back() == GC_EVENT_CLOSE; }));
    // 5, then data, then 6 and 7.
    ASSERT_GE(s_codes.size(), 4u);
    EXPECT_EQ(s_codes.front(), (uint32_t)GC_EVENT_CONNECTED);
    // How the stream is cut into data records is not fixed, so only their kind is checked. With
    // six codes, i runs from 1 to 3 and leaves the last two for the disconnect and the close.
    for (size_t i = 1; i + 2 < s_codes.size(); ++i)
      EXPECT_EQ(s_codes[i], (uint32_t)GC_EVENT_DATA);
    EXPECT_EQ(s_codes[s_codes.size() - 2], (uint32_t)GC_EVENT_DISCONNECTED);
    EXPECT_EQ(GcSrvCount(), 0u);
  }
};

TEST_F(GcConnWinTest, KeyExchangeAndMessagesBothWays) {
  ExchangeMessages();
  EXPECT_GE(RealmAcceptedCount(), 1u);
}

// The same exchange must work when the realm's bytes arrive in tiny pieces, so nothing may rely on
// a whole packet per data record.
TEST_F(GcConnWinTest, OneByteWritesWork) {
  RealmFault f;
  ASSERT_TRUE(RealmParseFault("auth:connect:onebyte", &f));
  RealmAddFault(f);
  ExchangeMessages();
}

TEST_F(GcConnWinTest, RefusalReachesTheHandshakeProcedure) {
  RealmFault f;
  ASSERT_TRUE(RealmParseFault("auth:connect:refuse=21", &f));
  RealmAddFault(f);
  ConnectExplicit(port);
  ASSERT_TRUE(DrainUntil([] { return !s_handshakeCodes.empty(); }));
  // The realm's code has to reach the procedure unchanged, and only once.
  EXPECT_EQ(s_handshakeCodes, std::vector<uint32_t>{21});
}

// Over real sockets: a refused or malformed key exchange closes the
// connection with one line of the message connection, whatever the code.
TEST_F(GcConnWinTest, KeyExchangeFaultsCloseWithOneLoggedLine) {
  struct Case {
    const char* fault;
    const wchar_t* logged;
  } cases[] = {
      {"auth:connect:refuse=0", L"MsgConn: authentication connection: key exchange refused with code 0"},
      {"auth:connect:keylength=23", L"MsgConn: authentication connection: key packet of 23 bytes, not 22"},
      {"auth:connect:shortrefuse=5", L"MsgConn: authentication connection: refusal packet of 5 bytes, shorter than 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    RealmClearFaults();
    RealmFault f;
    ASSERT_TRUE(RealmParseFault(c.fault, &f));
    RealmAddFault(f);
    // Without this the close record of the previous case would satisfy the wait below at the first
    // new record.
    s_codes.clear();
    {
      // Held only for the clearing: Sink takes this mutex too and would block during the connect.
      std::lock_guard<std::mutex> lock(s_logMutex);
      s_log.clear();
    }
    ConnectExplicit(port);
    ASSERT_TRUE(DrainUntil([] { return !s_codes.empty() && s_codes.back() == GC_EVENT_CLOSE; }));
    EXPECT_EQ(GcSrvCount(), 0u);
    std::lock_guard<std::mutex> lock(s_logMutex);
    std::vector<std::wstring> lines;
    // Lines of other sources are skipped; only the message connection's own must be exactly one.
    for (const auto& line : s_log)
      if (line.find(L"MsgConn: ") == 0)
        lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::wstring>{c.logged});
  }
}

TEST_F(GcConnWinTest, FailedConnectRetriesOnceThenReports) {
  // Nothing has been selected yet, so the address list is empty.
  EXPECT_EQ(GcConnGetStatus(), GC_STATUS_NO_ADDRESS);
  ConnectExplicit(1);  // nothing listens there
  EXPECT_EQ(GcConnGetStatus(), GC_STATUS_PENDING);
  // A longer limit than usual, as two real connects have to fail one after the other.
  ASSERT_TRUE(DrainUntil([] { return !s_codes.empty() && s_codes.back() == GC_EVENT_CONNECT_FAILED; }, 20000));
  std::lock_guard<std::mutex> lock(s_logMutex);
  int retries = 0;
  for (const auto& line : s_log)
    retries += line == L"Retrying auth server connection";
  EXPECT_EQ(retries, 1);
  // No lookup record comes before it, because the address was explicit, and the first failure
  // leaves no record either.
  EXPECT_EQ(s_codes, std::vector<uint32_t>{GC_EVENT_CONNECT_FAILED});
  EXPECT_EQ(GcConnGetStatus(), GC_STATUS_FAILED);
}

}  // namespace
#endif
