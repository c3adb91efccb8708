/*
 * Drives the connection layer against socket and lookup doubles, where nothing completes until a
 * test says so. Post stands in the place of EventPost and queues copies of the records; Drain then
 * feeds them to the server records, whose protocol procedure, Proto, notes each call. A test
 * therefore goes through three stages: complete a lookup or connect, look at s_posted, drain and
 * look at s_calls. The queues and flags are globals, reset in SetUp before the layer is
 * initialised.
 */
#ifndef _WIN32  // host doubles of the sockets; the Windows test uses real ones
#include "ov/net/cli/gcconn.h"

#include "base/os/host/sock_host.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "ov/net/cli/gcsrv.h"
#include "ov/param/param.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// The payload is copied because the layer passes buffers that live only for the duration of the
// post.
struct Posted {
  uint32_t code, key;
  std::vector<uint8_t> bytes;
};
std::deque<Posted> s_posted;
// Makes Post answer 0, which the layer takes as a record that was not queued.
bool s_refusePosts;
int Post(EventContext*, uint32_t code, uint32_t key, const void* data, uint32_t bytes) {
  if (s_refusePosts)
    return 0;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  s_posted.push_back({code, key, std::vector<uint8_t>(p, p + bytes)});
  return 1;
}

struct Call {
  uint32_t code;
  ExeSocket* socket;
  std::vector<uint8_t> bytes;
};
std::vector<Call> s_calls;
uint32_t s_result = 1;
// A null pointer gives an empty copy whatever the byte count says.
uint32_t Proto(uint32_t code, ExeSocket* socket, uint32_t bytes, const void* data, uintptr_t*) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  s_calls.push_back({code, socket, std::vector<uint8_t>(p, p + (data ? bytes : 0))});
  return s_result;
}

std::vector<std::wstring> s_log;
void Sink(int, const wchar_t* text) { s_log.push_back(text); }

ExeAddr Addr(const wchar_t* text) {
  ExeAddr a;
  EXPECT_TRUE(ExeAddrParse(&a, text, 6112));
  return a;
}

// Only its address is used: the layer posts and retries just while its context is not null, and
// Post ignores the pointer.
int s_contextStandIn;

struct GcConnTest : testing::Test {
  // The flag asks for the qualified host name, whose final dot LookupFindsNothing checks. The post
  // procedure is replaced before init, so no record can go to EventPost.
  void SetUp() override {
    HostSockReset();
    s_posted.clear();
    s_calls.clear();
    s_log.clear();
    s_result = 1;
    s_refusePosts = false;
    ParamSetFlag(PARAM_FLAG_FQDN, 1);
    LogSinkRegister(Sink);
    GcConnSetPostProc(Post);
    GcSrvSetProtocolProc(GC_PROTOCOL_AUTH, Proto);
    GcSrvSetProtocolProc(GC_PROTOCOL_GAME, Proto);
    GcConnInitWithContext(6112, reinterpret_cast<EventContext*>(&s_contextStandIn));
  }
  // GcConnShutdown has to come before GcConnWaitIdle, which asserts that the context is gone. The
  // post procedure is put back only after the wait, when no more callbacks are expected.
  void TearDown() override {
    GcSrvDisconnectAll();
    GcConnShutdown();
    // The platform reports every disconnected socket closed.
    Drain();
    GcSrvDestroyAll();
    GcConnWaitIdle();
    LogSinkUnregister(Sink);
    GcConnSetPostProc(nullptr);
    HostSockReset();
  }
  // Hands the posted records to the server records, in order.
  std::vector<uint32_t> Drain() {
    std::vector<uint32_t> codes;
    while (!s_posted.empty()) {
      // Copied out and popped before it is handled, since handling may add to the queue.
      Posted p = s_posted.front();
      s_posted.pop_front();
      codes.push_back(p.code);
      // The event procedure expects the head and the payload in one block, with the payload size
      // in the head.
      std::vector<uint8_t> data(sizeof(EventAppHead));
      EventAppHead head{p.code, p.key, (uint32_t)p.bytes.size()};
      memcpy(data.data(), &head, sizeof(head));
      data.insert(data.end(), p.bytes.begin(), p.bytes.end());
      int stop = 0;
      EventHdr hdr{0, EVENT_APP, (uint32_t)data.size(), &stop, nullptr};
      GcSrvEventProc(&hdr, data.data());
      // The event must be marked as handled even when its serial is unknown.
      EXPECT_EQ(stop, 1);
    }
    return codes;
  }
  // Returns an empty value when nothing is pending, because a fatal gtest assertion cannot be used
  // in a function that returns a value.
  HostConnect OnlyConnect() {
    auto c = HostSockPendingConnects();
    EXPECT_EQ(c.size(), 1u);
    return c.empty() ? HostConnect{} : c[0];
  }
};

TEST_F(GcConnTest, LookupFindsNothing) {
  // True because init leaves the selection at 1, so 0 is a change.
  EXPECT_TRUE(GcConnSelect(0, nullptr));
  auto lookups = HostLookupPending();
  ASSERT_EQ(lookups.size(), 1u);
  std::wstring name(lookups[0].name.data());
  EXPECT_EQ(name.rfind(L"Auth1.", 0), 0u) << name;
  EXPECT_EQ(name.back(), L'.');
  EXPECT_EQ(lookups[0].port, 6112u);
  EXPECT_EQ(GcConnGetStatus(), GC_STATUS_PENDING);
  // A second select during the lookup starts no other one.
  EXPECT_FALSE(GcConnSelect(1, nullptr));
  EXPECT_EQ(HostLookupPending().size(), 1u);
  // With an empty answer no connect starts, yet the end of the lookup is still reported.
  HostLookupComplete(lookups[0].id, {});
  EXPECT_EQ(Drain(), std::vector<uint32_t>{GC_EVENT_LOOKUP_DONE});
  EXPECT_EQ(GcConnGetStatus(), GC_STATUS_NO_ADDRESS);
}

TEST_F(GcConnTest, FailedAuthConnectRetriesOnceThenReports) {
  ExeAddr a = Addr(L"127.0.0.2"), b = Addr(L"127.0.0.3");
  GcConnSelect(0, &b);
  HostLookupComplete(HostLookupPending()[0].id, {a, b});
  HostConnect c = OnlyConnect();
  EXPECT_TRUE(ExeAddrEqual(&c.addr, &b));  // the preferred address is in the list
  // Four words, low byte first: 0x000C0400, the build number 0x918B, the program id 1 and the
  // constant 4.
  const uint8_t preamble[16] = {0x00, 0x04, 0x0C, 0x00, 0x8B, 0x91, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(c.firstBytes, std::vector<uint8_t>(preamble, preamble + 16));
  EXPECT_EQ(GcConnGetStatus(), GC_STATUS_PENDING);
  // This failure uses up the one retry; the next one is final.
  HostSockCompleteConnect(c.id, false);
  HostConnect retry = OnlyConnect();
  EXPECT_TRUE(ExeAddrEqual(&retry.addr, &b));
  int retries = 0;
  for (const auto& line : s_log)
    retries += line == L"Retrying auth server connection";
  EXPECT_EQ(retries, 1);
  HostSockCompleteConnect(retry.id, false);
  EXPECT_TRUE(HostSockPendingConnects().empty());
  // The lookup's record came first, the failure second. Only the failure reaches the protocol
  // procedure, hence the single call below.
  ASSERT_EQ(s_posted.size(), 2u);
  EXPECT_EQ(s_posted[1].code, (uint32_t)GC_EVENT_CONNECT_FAILED);
  EXPECT_EQ(s_posted[1].bytes, (std::vector<uint8_t>{3, 0, 0, 0}));
  Drain();
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].code, (uint32_t)GC_SRV_CONNECT_FAILED);
  // The addresses are still in the list, so the status is "failed" and not "no address".
  EXPECT_EQ(GcConnGetStatus(), GC_STATUS_FAILED);
}

TEST_F(GcConnTest, PreferredAddressNotInTheListIsIgnored) {
  ExeAddr a = Addr(L"127.0.0.2"), b = Addr(L"127.0.0.3"), other = Addr(L"127.0.0.9");
  GcConnSelect(0, &other);
  HostLookupComplete(HostLookupPending()[0].id, {a, b});
  HostConnect c = OnlyConnect();
  // The pick is random with a seed from the entropy source, so either entry is right.
  EXPECT_TRUE(ExeAddrEqual(&c.addr, &a) || ExeAddrEqual(&c.addr, &b));
}

TEST_F(GcConnTest, ConnectionRecordsArriveInOrder) {
  ExeAddr a = Addr(L"127.0.0.2");
  GcConnSetExplicitServer(&a);
  GcConnSelect(0, nullptr);
  // An explicit server fills the address list, which makes the lookup needless.
  EXPECT_TRUE(HostLookupPending().empty());
  HostConnect c = OnlyConnect();
  ExeSocket* socket = HostSockCompleteConnect(c.id, true);
  ASSERT_TRUE(socket);
  // Another request while the connection is open opens no second socket.
  GcConnSelect(1, nullptr);
  EXPECT_TRUE(HostSockPendingConnects().empty());
  // Ten bytes more than a record holds, so this delivery becomes two data records; with "abc" that
  // makes three.
  std::vector<uint8_t> big(EVENT_APP_MAX_BYTES + 10, 0x5A);
  EXPECT_EQ(HostSockDeliver(socket, "abc", 3), 1u);
  EXPECT_EQ(HostSockDeliver(socket, big.data(), (uint32_t)big.size()), 1u);
  HostSockPeerClose(socket);
  std::vector<uint32_t> codes = Drain();
  EXPECT_EQ(codes, (std::vector<uint32_t>{GC_EVENT_CONNECTED, GC_EVENT_DATA, GC_EVENT_DATA, GC_EVENT_DATA,
                                          GC_EVENT_DISCONNECTED, GC_EVENT_CLOSE}));
  ASSERT_EQ(s_calls.size(), 6u);
  EXPECT_EQ(s_calls[0].code, (uint32_t)GC_SRV_CONNECTED);
  EXPECT_EQ(s_calls[0].socket, socket);
  GcConnectedRecord record;
  ASSERT_TRUE(GcConnectedRead(s_calls[0].bytes.data(), (uint32_t)s_calls[0].bytes.size(), &record));
  EXPECT_EQ(record.protocol, (uint32_t)GC_PROTOCOL_AUTH);
  EXPECT_TRUE(ExeAddrEqual(&record.address, &a));
  EXPECT_EQ(s_calls[1].bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(s_calls[2].bytes.size() + s_calls[3].bytes.size(), big.size());
  EXPECT_EQ(s_calls[4].code, (uint32_t)GC_SRV_DISCONNECTED);
  EXPECT_EQ(s_calls[5].code, (uint32_t)GC_SRV_CLOSED);
  EXPECT_EQ(GcSrvCount(), 0u);
  // With the connection gone, a new request connects again.
  GcConnSelect(1, nullptr);
  EXPECT_EQ(HostSockPendingConnects().size(), 1u);
}

// Quitting waits for the platform's callbacks only: a server record still
// holding its connection (destroyed after the wait) does not hold it up.
TEST_F(GcConnTest, WaitIdleDoesNotWaitForServerRecords) {
  ExeAddr a = Addr(L"127.0.0.2");
  GcConnSetExplicitServer(&a);
  GcConnSelect(0, nullptr);
  ExeSocket* socket = HostSockCompleteConnect(OnlyConnect().id, true);
  ASSERT_TRUE(socket);
  Drain();
  ASSERT_EQ(GcSrvCount(), 1u);
  GcSrvDisconnectAll();
  GcConnShutdown();
  // Settles the connection, which takes the outstanding count to zero although the server record's
  // reference remains.
  HostSockPeerClose(socket);  // the platform reports the disconnected socket closed
  GcConnWaitIdle();
  // Had the wait counted that reference, it would have run for its full 10 seconds and logged the
  // line searched for here.
  for (const std::wstring& line : s_log)
    EXPECT_EQ(line.find(L"left after"), std::wstring::npos) << line;
  EXPECT_EQ(GcSrvCount(), 1u);
}

TEST_F(GcConnTest, RecordsOfUnknownSerialsAreDropped) {
  for (uint32_t code : {GC_EVENT_DISCONNECTED, GC_EVENT_CLOSE, GC_EVENT_DATA}) {
    uint8_t byte = 1;
    // No connection or server record has serial 77; each record must be consumed without a
    // protocol call.
    Post(nullptr, code, 77, &byte, code == GC_EVENT_DATA ? 1 : 0);
  }
  EXPECT_EQ(Drain().size(), 3u);
  EXPECT_TRUE(s_calls.empty());
}

// The refused post makes Connected give back the reference it had just taken and return 0, on
// which the socket is closed. Only the platform's reference is left, and the close notice ends it.
TEST_F(GcConnTest, RefusedPostClosesTheSocketAndKeepsNoReference) {
  ExeAddr a = Addr(L"127.0.0.2");
  GcConnSetExplicitServer(&a);
  GcConnSelect(0, nullptr);
  s_refusePosts = true;
  ExeSocket* socket = HostSockCompleteConnect(OnlyConnect().id, true);
  EXPECT_FALSE(HostSockIsOpen(socket));
  s_refusePosts = false;
  HostSockPeerClose(socket);
  EXPECT_EQ(Drain(), std::vector<uint32_t>{GC_EVENT_DISCONNECTED});  // no server record: dropped
}

TEST_F(GcConnTest, GameConnectRetriesTwice) {
  // The port 1234 must not survive: GcConnOpen puts in the init port, as checked below.
  ExeAddr a = Addr(L"127.0.0.4:1234");
  uint8_t record[64] = {0x00, 0x05, 0x0C, 0x00};
  GcConnOpen(GC_PROTOCOL_GAME, &a, record, sizeof(record));
  HostConnect c = OnlyConnect();
  EXPECT_EQ(ExeAddrGetPort(&c.addr), 6112u);
  EXPECT_EQ(c.firstBytes.size(), 64u);
  HostSockCompleteConnect(c.id, false);
  HostSockCompleteConnect(OnlyConnect().id, false);
  // The third failure in all: the first attempt and two retries are used up, so this one is
  // reported.
  HostSockCompleteConnect(OnlyConnect().id, false);
  EXPECT_TRUE(HostSockPendingConnects().empty());
  ASSERT_EQ(s_posted.size(), 1u);
  EXPECT_EQ(s_posted[0].bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
  int retries = 0;
  for (const auto& line : s_log)
    retries += line == L"Retrying game server connection";
  EXPECT_EQ(retries, 2);
}

TEST_F(GcConnTest, DisconnectCancelsWithoutRetry) {
  ExeAddr a = Addr(L"127.0.0.4");
  GcConnOpen(GC_PROTOCOL_GAME, &a, "x", 1);
  GcConnDisconnect(GC_PROTOCOL_GAME);
  // The cancelled flag keeps the failure path from starting the two retries a game connect would
  // otherwise have.
  EXPECT_TRUE(HostSockPendingConnects().empty());
  EXPECT_TRUE(s_posted.empty());
}

TEST(GcConnRecord, RoundTrip) {
  // Four different bytes in the serial show the byte order: 0x01020304 has to start with 4.
  GcConnectedRecord r{0x01020304, 3, {}, {}};
  ExeAddrParse(&r.address, L"127.0.0.1:6112", 0);
  for (int i = 0; i < 20; ++i)
    r.random[i] = (uint8_t)i;
  uint8_t bytes[GC_CONNECTED_BYTES];
  GcConnectedWrite(r, bytes);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[4], 3);
  GcConnectedRecord back;
  ASSERT_TRUE(GcConnectedRead(bytes, sizeof(bytes), &back));
  // Compares the whole structure, so the address must come back byte for byte too.
  EXPECT_EQ(memcmp(&back, &r, sizeof(r)), 0);
  // One byte short of 52 is refused.
  EXPECT_FALSE(GcConnectedRead(bytes, 51, &back));
}

}  // namespace
#endif
