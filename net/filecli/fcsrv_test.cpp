// The file-server side against scripted servers on the host's socket
// stand-in: lookups, connects, selection, packets, turns and windows.
#include "net/filecli/fcsrv.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/clock.h"
#include "base/os/host/sock_host.h"
#include "base/os/host/timer_host.h"
#include "base/rtl/mem.h"
#include "base/services/profile.h"
#include "net/filecli/fcapi.h"

namespace {

// Drives the file-server client through a scripted host: a test resolves names, completes or
// refuses connects, delivers hand-built packets and moves a clock by hand. What the client reports
// to the request side lands in the global vectors, what it sends is cut back into packets from the
// socket's byte log, and the tests compare both. The fixture clears the recorded calls and host
// state before each test. Time passes only when g_now changes, and work that waits on a timer also
// needs a HostTimerRun after that.
struct Call {
  uint32_t a, b, c;
};
std::vector<Call> g_servers;     // FileCliSetServer
std::vector<Call> g_files;       // FileCliFileReceived: file id, crc, bytes
std::vector<std::vector<uint8_t>> g_fileData;
std::vector<uint32_t> g_cancels;
// Returned for each received file; 0 tells the client to close the connection.
uint32_t g_keepFiles = 1;
// Not set back by SetUp, so tests work with differences from the current value, never with
// absolute times.
uint32_t g_now = 0x10000000;
uint32_t Clock() { return g_now; }

}  // namespace

void FileCliSetServer(uint32_t a, uint32_t b, uint32_t c) { g_servers.push_back({a, b, c}); }
// The buffer belongs to this function, so it is copied before MemFree. It holds compressedBytes
// bytes; outputBytes is only recorded, as field c.
uint32_t FileCliFileReceived(uint32_t fileId, uint32_t crc, uint32_t outputBytes, uint32_t compressedBytes,
                             void* data) {
  g_files.push_back({fileId, crc, outputBytes});
  const uint8_t* p = static_cast<const uint8_t*>(data);
  g_fileData.emplace_back(p, p + compressedBytes);
  MemFree(data);
  return g_keepFiles;
}
void FileCliOnCancelReply(uint32_t fileId) { g_cancels.push_back(fileId); }
PropContext* FileCliGetContext() { return nullptr; }

namespace {

// A packet starts with sequence, type and a 16-bit little-endian length that counts these four
// bytes too: 1460 is 0x05B4, stored as B4 05. The rest starts as zeros.
struct Pkt {
  std::vector<uint8_t> b;
  Pkt(uint8_t seq, uint8_t type, uint32_t length = 4) {
    b.resize(length);
    b[0] = seq;
    b[1] = type;
    b[2] = (uint8_t)length;
    b[3] = (uint8_t)(length >> 8);
  }
  // Stores v little-endian at byte offset at and returns the packet for chaining. There is no
  // bounds check, so at + 4 must not exceed the length. Offset 0 overwrites the header, which the
  // bad-length cases use.
  Pkt& Word(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + i] = (uint8_t)(v >> (8 * i));
    return *this;
  }
};

// Type 2, 32 bytes. The 5 at +4 comes back as the third argument of FileCliSetServer; +28 stays 0,
// so the program id at +12 counts.
Pkt Hello(uint8_t seq, uint32_t program, uint32_t table) {
  return Pkt(seq, 2, 32).Word(4, 5).Word(8, table).Word(12, program);
}

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is cast before the shift, since shifting a promoted int by 24 could reach the
  // sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

ExeAddr Addr(uint32_t last) {
  ExeAddr a{};
  ExeAddrParse(&a, (L"127.0.0." + std::to_wstring(last)).c_str(), 6112);
  return a;
}

class FcSrvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_servers.clear();
    g_files.clear();
    g_fileData.clear();
    g_cancels.clear();
    g_keepFiles = 1;
    ExeTimeSetTestClock(Clock);
    HostSockReset();
    HostTimerReset();
  }
  void TearDown() override {
    for (ExeSocket* s : m_sockets)
      HostSockPeerClose(s);
    FcSrvStop();
    ExeTimeSetTestClock(nullptr);
    // The archive is closed only after FcSrvStop, because the client was given the handle at
    // start; the file can then be removed.
    if (m_archive) {
      HandleClose(m_archive);
      remove("fcsrv_test.dat");
    }
  }
  void Start(HArchive archive = nullptr) {
    FcSrvStart(archive, 0);
    ASSERT_EQ(HostLookupPending().size(), 12u);
  }
  // Resolves name number n (1..12) to 127.0.0.last.
  void Resolve(unsigned n, uint32_t last) {
    std::wstring name = L"File" + std::to_wstring(n) + L".orvanta.example";
    for (const HostLookup& l : HostLookupPending())
      if (std::wstring(l.name.data()) == name) {
        HostLookupComplete(l.id, {Addr(last)});
        return;
      }
    FAIL() << "no lookup of name " << n;
  }
  ExeSocket* Accept(uint32_t last) {
    for (const HostConnect& c : HostSockPendingConnects())
      if (ntohl(c.addr.addr) == (0x7F000000u | last)) {
        ExeSocket* s = HostSockCompleteConnect(c.id, true);
        m_sockets.push_back(s);
        return s;
      }
    ADD_FAILURE() << "no connect to 127.0.0." << last;
    return nullptr;
  }
  // Lookup, connect and hello answered after `ms`: the server at 127.0.0.1.
  ExeSocket* Current(uint32_t ms = 20) {
    Start();
    Resolve(1, 1);
    ExeSocket* s = Accept(1);
    // Moves the clock between connect and hello, so ms is the latency the client measures. The
    // default of 20 is low enough for the server to be taken at once, though the other names are
    // still unresolved.
    g_now += ms;
    Send(s, Hello(0xF1, 0x9001, 0x9002));
    return s;
  }
  uint32_t Send(ExeSocket* s, const Pkt& p) { return HostSockDeliver(s, p.b.data(), (uint32_t)p.b.size()); }
  // Packets the client sent after the opening bytes, from index `from`.
  std::vector<std::vector<uint8_t>> Sent(ExeSocket* s) {
    std::vector<uint8_t> all = HostSockSent(s);
    std::vector<std::vector<uint8_t>> out;
    // The 21 opening bytes are 5 bytes and a 16-byte packet; the packets after them are walked by
    // their own length fields.
    size_t pos = 21;
    while (pos + 4 <= all.size()) {
      uint32_t len = all[pos + 2] | all[pos + 3] << 8;
      out.emplace_back(all.begin() + (ptrdiff_t)pos, all.begin() + (ptrdiff_t)(pos + len));
      pos += len;
    }
    return out;
  }
  // One turn: a request goes out, a reply with its sequence comes `ms` later.
  void Turn(ExeSocket* s, uint32_t ms) {
    FcSrvRequestEntry e = {1, 0};
    FcSrvSendRequest(1, &e);
    // The request is the last packet sent, so its sequence is the one the reply must carry to end
    // this turn.
    uint8_t seq = Sent(s).back()[0];
    g_now += ms;
    Send(s, Pkt(seq, 9));
  }
  std::vector<uint32_t> Windows(ExeSocket* s) {
    std::vector<uint32_t> w;
    // Type 16 announces a window, with its size at +8. The list keeps the order of sending, so its
    // length tells how often the window changed.
    for (auto& p : Sent(s))
      if (p[1] == 16)
        w.push_back(Word(p, 8));
    return w;
  }
  std::vector<ExeSocket*> m_sockets;
  HArchive m_archive = nullptr;
};

TEST_F(FcSrvTest, OpeningBytesHelloAndState) {
  EXPECT_EQ(FcSrvGetState(), FILECLI_STATE_CONNECT_FAILURE);
  Start();
  EXPECT_EQ(FcSrvGetState(), FILECLI_STATE_LOOKUP);
  Resolve(1, 1);
  EXPECT_EQ(FcSrvGetState(), FILECLI_STATE_CONNECTING);
  auto connects = HostSockPendingConnects();
  ASSERT_EQ(connects.size(), 1u);
  // The array is zero-filled to 21 bytes. After the first five comes a packet of sequence 0xF1,
  // type 0 and length 16, which is why the hello answers with 0xF1.
  const uint8_t opening[21] = {1, 0, 0, 0, 0, 0xF1, 0, 16, 0, 1, 0, 0, 0};
  EXPECT_EQ(connects[0].firstBytes, std::vector<uint8_t>(opening, opening + 21));
  EXPECT_EQ(ExeAddrGetPort(&connects[0].addr), 6112u);
  ExeSocket* s = Accept(1);
  g_now += 150;
  EXPECT_EQ(Send(s, Hello(0xF1, 0x9001, 0x9002).Word(28, 0x9003)), 1u);
  ASSERT_EQ(g_servers.size(), 1u);
  EXPECT_EQ(g_servers[0].a, 0x9003u);  // +28 replaces the program file id
  EXPECT_EQ(g_servers[0].b, 0x9002u);
  EXPECT_EQ(g_servers[0].c, 5u);
  EXPECT_EQ(FcSrvGetState(), FILECLI_STATE_CONNECTED);
}

TEST_F(FcSrvTest, BadHellosClose) {
  // A program id must be non-zero and have its top bit clear; each value breaks one of the two
  // rules.
  for (uint32_t program : {0u, 0x80000001u}) {
    SCOPED_TRACE(program);
    // SetUp runs once for both values, so each pass stops the client and drops the sockets of the
    // pass before.
    FcSrvStop();
    HostSockReset();
    m_sockets.clear();
    Start();
    Resolve(1, 1);
    ExeSocket* s = Accept(1);
    EXPECT_EQ(Send(s, Hello(0xF1, program, 0x9002)), 0u);
    EXPECT_TRUE(g_servers.empty());
    HostSockPeerClose(s);
  }
}

TEST_F(FcSrvTest, PacketLengthsAndSequences) {
  struct Case {
    const char* what;
    std::vector<Pkt> packets;
    uint32_t keep;
  };
  // Lengths from 4 to 32772 (the header and 0x8000 bytes) are taken. Word(0, ...) forges the
  // header: 0x800501F1 is sequence F1, type 1, length 0x8005, or 32773. The current sequence is
  // F1, so F2 is accepted and F3 refused. In a file header +4 is the file id, +8 the output size
  // and +12 the size on the wire; "data past the size" announces 3 bytes and then sends 8 - 4 = 4.
  std::vector<Case> cases = {
      {"1460 in place", {Pkt(0xF1, 1, 1460)}, 1},
      {"1461 reassembled", {Pkt(0xF1, 1, 1461)}, 1},
      {"32772", {Pkt(0xF1, 1, 32772)}, 1},
      {"length 3", {Pkt(0xF1, 1, 4).Word(0, 0x000301F1)}, 0},
      {"length 32773", {Pkt(0xF1, 1, 4).Word(0, 0x800501F1)}, 0},
      {"type 1 short", {Pkt(0xF1, 1, 4)}, 0},
      {"type 16", {Pkt(0xF1, 16, 12)}, 0},
      {"sequence + 2", {Pkt(0xF3, 9)}, 0},
      {"sequence + 1", {Pkt(0xF2, 9)}, 1},
      {"data without header", {Pkt(0xF1, 6, 5)}, 0},
      {"second header", {Pkt(0xF1, 5, 20).Word(4, 7).Word(8, 9).Word(12, 9), Pkt(0xF1, 5, 20).Word(4, 8).Word(8, 9).Word(12, 9)}, 0},
      {"data past the size", {Pkt(0xF1, 5, 20).Word(4, 7).Word(8, 9).Word(12, 3), Pkt(0xF1, 6, 8)}, 0},
      {"header id 0", {Pkt(0xF1, 5, 20).Word(8, 9).Word(12, 9)}, 0},
      {"header saved id", {Pkt(0xF1, 5, 20).Word(4, 0x80000007).Word(8, 9).Word(12, 9)}, 0},
      {"header size 0x3F00001", {Pkt(0xF1, 5, 20).Word(4, 7).Word(8, 0x3F00001).Word(12, 9)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExeSocket* s = Current();
    uint32_t keep = 1;
    for (const Pkt& p : c.packets) {
      // Split in two reads: whole packets wait for the rest.
      size_t half = p.b.size() / 2;
      keep = HostSockDeliver(s, p.b.data(), (uint32_t)half);
      if (keep)
        keep = HostSockDeliver(s, p.b.data() + half, (uint32_t)(p.b.size() - half));
    }
    EXPECT_EQ(keep, c.keep);
    EXPECT_EQ(FcSrvGetState(), keep ? FILECLI_STATE_CONNECTED : FILECLI_STATE_CONNECTING);
    HostSockPeerClose(s);
    m_sockets.clear();
    FcSrvStop();
    HostSockReset();
  }
}

TEST_F(FcSrvTest, FilesArriveWholeAndAreAcknowledged) {
  ExeSocket* s = Current();
  FcSrvRequestEntry e[2] = {{7, 0}, {8, 3}};
  FcSrvSetBusy(true);
  FcSrvSendRequest(2, e);
  auto sent = Sent(s);
  ASSERT_EQ(sent.size(), 1u);
  // Type 3, 4 + 2 * 8 = 20 bytes: each entry is a file id and its delta base, 0 for a whole file.
  // The request moves the sequence from F1 to F2, which the replies then use.
  EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xF2, 3, 20, 0, 7, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0}));
  std::vector<uint8_t> body(3000);
  // The pattern repeats every 256 bytes and the second packet starts at 2000, which is no multiple
  // of that, so a chunk put in the wrong place would change the result.
  for (size_t i = 0; i < body.size(); ++i)
    body[i] = (uint8_t)(i * 7);
  Send(s, Pkt(0xF2, 5, 20).Word(4, 7).Word(8, 5000).Word(12, 3000).Word(16, 0xABCD));
  FcSrvProgress progress;
  Pkt d1(0xF2, 6, 4 + 2000);
  memcpy(d1.b.data() + 4, body.data(), 2000);
  Send(s, d1);
  FcSrvGetProgress(&progress);
  EXPECT_EQ(progress.receivedBytes, 2000u);
  EXPECT_EQ(progress.compressedBytes, 3000u);
  Pkt d2(0xF2, 6, 4 + 1000);
  memcpy(d2.b.data() + 4, body.data() + 2000, 1000);
  FcSrvSetBusy(false);  // the last file: acknowledged at once
  Send(s, d2);
  ASSERT_EQ(g_files.size(), 1u);
  EXPECT_EQ(g_files[0].a, 7u);
  EXPECT_EQ(g_files[0].b, 0xABCDu);
  EXPECT_EQ(g_files[0].c, 5000u);
  EXPECT_EQ(g_fileData[0], body);
  sent = Sent(s);
  ASSERT_EQ(sent.size(), 2u);
  // 0x0BB8 is 3000: one acknowledgement covers both data packets and counts bytes on the wire, not
  // the 5000 of output or the packet headers.
  EXPECT_EQ(sent[1], (std::vector<uint8_t>{0xF2, 7, 8, 0, 0xB8, 0x0B, 0, 0}));
  FcSrvGetProgress(&progress);
  EXPECT_EQ(progress.totalBytes, 3000u);
  // A file the request side refuses closes the connection.
  g_keepFiles = 0;
  Send(s, Pkt(0xF2, 5, 20).Word(4, 9).Word(8, 1).Word(12, 1));
  // Its single data byte completes file 9, so the refusal from FileCliFileReceived comes back as
  // the result of this delivery.
  EXPECT_EQ(Send(s, Pkt(0xF2, 6, 5)), 0u);
  EXPECT_EQ(g_servers.back().a, 0u);  // the request side learns the server is gone
  // The cancel reply goes to the request side.
}

TEST_F(FcSrvTest, WindowDoublesAfterFourFastTurnsWithinBounds) {
  ExeSocket* s = Current();
  // Three fast turns are one short of the four that double the window.
  for (int i = 0; i < 3; ++i)
    Turn(s, 100);
  Send(s, Pkt(Sent(s).back()[0], 9));  // the current sequence starts no turn
  EXPECT_TRUE(Windows(s).empty());
  Turn(s, 100);
  EXPECT_EQ(Windows(s), (std::vector<uint32_t>{0x8000}));
  for (int i = 0; i < 4; ++i)
    Turn(s, 100);
  EXPECT_EQ(Windows(s), (std::vector<uint32_t>{0x8000}));  // at most 0x8000
  // A slow turn between fast ones starts the count again.
  FcSrvSetWindowMode(1);  // 512, turns of 500 ms
  EXPECT_EQ(Windows(s), (std::vector<uint32_t>{0x8000, 512}));
  for (int i = 0; i < 3; ++i)
    Turn(s, 100);
  // 1000 ms is over the 500 ms of this mode. Three fast turns before it and three after it make
  // six, but never four in a row, so no window is sent.
  Turn(s, 1000);
  for (int i = 0; i < 3; ++i)
    Turn(s, 100);
  EXPECT_EQ(Windows(s).size(), 2u);
  Turn(s, 100);
  EXPECT_EQ(Windows(s).back(), 1024u);
  // The slow turns take the window from 1024 to 512, where it stays however many more follow.
  for (int i = 0; i < 8; ++i)
    Turn(s, 1000);
  EXPECT_EQ(Windows(s).back(), 512u);  // halved once, never below 512
  for (int i = 0; i < 4; ++i)
    Turn(s, 1000);
  EXPECT_EQ(Windows(s).back(), 512u);
}

TEST_F(FcSrvTest, FastServersAreTakenAtOnceSlowOnesWhenGroupsSettle) {
  Start();
  Resolve(1, 1);
  Resolve(2, 2);
  ExeSocket* a = Accept(1);
  Accept(2);  // group 1's server says nothing yet
  // 300 ms is over the 200 ms limit for taking a server at once, so the answer is held while a
  // server of an earlier group may still reply.
  g_now += 300;
  Send(a, Hello(0xF1, 0x9001, 0x9002));
  EXPECT_TRUE(g_servers.empty());  // 300 ms while group 1 is not settled
  // Once a little over 3 s more have passed, the timer stops waiting for the silent server and
  // takes the one held.
  g_now += 3001;
  HostTimerRun(nullptr);
  ASSERT_EQ(g_servers.size(), 1u);
  EXPECT_EQ(g_servers[0].a, 0x9001u);
}

// Latencies count from each server's own connect attempt: the names
// resolve 60 and 80 ms after the first, so their hellos at 140 ms measure
// 80 and 60 ms.
TEST_F(FcSrvTest, AFasterServerReplacesTheCurrentOneOnlyByFiftyMilliseconds) {
  Start();
  uint32_t t0 = g_now;
  Resolve(1, 1);
  g_now = t0 + 60;
  Resolve(2, 2);
  g_now = t0 + 80;
  Resolve(3, 3);
  ExeSocket* a = Accept(1);
  g_now = t0 + 120;
  Send(a, Hello(0xF1, 0x9001, 0x9002));
  ASSERT_EQ(g_servers.size(), 1u);  // below 200 ms: taken at once, groups unsettled
  EXPECT_EQ(g_servers[0].a, 0x9001u);
  // The other connects were under way and complete now.
  ExeSocket* b = Accept(2);
  ExeSocket* c = Accept(3);
  g_now = t0 + 140;
  Send(b, Hello(0xF1, 0x9011, 0x9002));  // 80 ms: 120 < 80 + 50, kept
  EXPECT_EQ(g_servers.size(), 1u);
  EXPECT_EQ(FcSrvGetState(), FILECLI_STATE_CONNECTED);
  // The current server took 120 ms and 60 + 50 = 110 is not above that, so the switch happens.
  Send(c, Hello(0xF1, 0x9021, 0x9002));  // 60 ms: replaces it
  // Three calls in all: the first server, zeros when it is closed, then the new one.
  ASSERT_EQ(g_servers.size(), 3u);
  EXPECT_EQ(g_servers[1].a, 0u);  // the old server is closed first
  EXPECT_EQ(g_servers[2].a, 0x9021u);
  EXPECT_FALSE(HostSockIsOpen(a));
  EXPECT_FALSE(HostSockIsOpen(b));
  EXPECT_TRUE(HostSockIsOpen(c));
}

TEST_F(FcSrvTest, AServerAnsweringIn150MsIsTakenAtOnce) {
  Start();
  Resolve(1, 1);
  Resolve(2, 2);
  ExeSocket* a = Accept(1);
  Accept(2);  // group 1 has not settled
  g_now += 150;
  Send(a, Hello(0xF1, 0x9001, 0x9002));
  ASSERT_EQ(g_servers.size(), 1u);
  EXPECT_EQ(g_servers[0].a, 0x9001u);
}

TEST_F(FcSrvTest, ServersRefusingOnBothPortsAreAFailureUntilOneAnswers) {
  Start();
  Resolve(1, 1);
  Resolve(2, 2);
  // The ten other names end without addresses, so only these two servers decide the state.
  for (const HostLookup& l : HostLookupPending())
    HostLookupComplete(l.id, {});
  // Server 1 refuses; server 2 takes the connection and closes it before any
  // hello. Each is tried again 10 s later on the other port.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto connects = HostSockPendingConnects();
    ASSERT_EQ(connects.size(), 2u);
    for (const HostConnect& c : connects) {
      if (ntohl(c.addr.addr) == 0x7F000001u)
        HostSockCompleteConnect(c.id, false);
      else
        HostSockPeerClose(HostSockCompleteConnect(c.id, true));
    }
    // After the first round the other port is still untried, so the client counts as connecting;
    // after the second both ports have failed on both servers.
    EXPECT_EQ(FcSrvGetState(), round ? FILECLI_STATE_CONNECT_FAILURE : FILECLI_STATE_CONNECTING);
    g_now += 10001;
    HostTimerRun(nullptr);
  }
  // Still tried: an answer makes it current again.
  ExeSocket* s = Accept(1);
  Send(s, Hello(0xF1, 1, 2));
  EXPECT_EQ(FcSrvGetState(), FILECLI_STATE_CONNECTED);
}

TEST_F(FcSrvTest, AConnectionWithoutHelloIsDroppedAfterThirtySeconds) {
  Start();
  Resolve(1, 1);
  for (const HostLookup& l : HostLookupPending())
    HostLookupComplete(l.id, {});
  // Completed without Accept, so the socket stays out of m_sockets and TearDown does not close it
  // a second time.
  ExeSocket* s = HostSockCompleteConnect(HostSockPendingConnects()[0].id, true);
  g_now += 29999;
  HostTimerRun(nullptr);
  EXPECT_TRUE(HostSockIsOpen(s));
  // 29999 + 2 = 30001 ms, just past the 30 s limit.
  g_now += 2;
  HostTimerRun(nullptr);
  EXPECT_FALSE(HostSockIsOpen(s));
  HostSockPeerClose(s);  // the close that follows
  EXPECT_EQ(FcSrvGetState(), FILECLI_STATE_CONNECTING);  // the other port is still to try
}

TEST_F(FcSrvTest, PortComesFromTheProfileAndIsWrittenBackKeepingTheRest) {
  remove("fcsrv_test.dat");
  m_archive = ArchiveFileOpen(L"fcsrv_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(m_archive);
  HProfile p = ProfileCreate();
  ProfileSetUnsigned(p, L"File", L"ClientPort", 80);
  // An unrelated key, to show that storing the port rewrites the profile without losing other
  // entries.
  ProfileSetString(p, L"Other", L"Key", L"kept");
  CArray<uint8_t> text;
  ProfileWrite(p, &text);
  HandleClose(p);
  // The client looks for its profile in stream 0 of file id 1, so it has to be written before
  // Start.
  HFile f = FileOpenIdStream(m_archive, 1, 0, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(FileWriteAll(f, text.Ptr(), text.Count()));
  FileClose(f);
  Start(m_archive);
  EXPECT_EQ(FcSrvGetPort(), 80u);
  EXPECT_EQ(HostLookupPending()[0].port, 80u);
  // The server answers on 6112 (a lookup result carries its own port here).
  std::wstring name = L"File1.orvanta.example";
  for (const HostLookup& l : HostLookupPending())
    if (std::wstring(l.name.data()) == name) {
      ExeAddr addr = Addr(1);
      HostLookupComplete(l.id, {addr});
    }
  auto connects = HostSockPendingConnects();
  ASSERT_EQ(connects.size(), 1u);
  // The address was resolved with 6112, yet the connect goes to 80: the configured port overrides
  // the one in the lookup result.
  EXPECT_EQ(ExeAddrGetPort(&connects[0].addr), 80u);
  // The connect on 80 fails: the next attempt, 10 s later, uses 6112.
  HostSockCompleteConnect(connects[0].id, false);
  g_now += 10001;
  HostTimerRun(nullptr);
  connects = HostSockPendingConnects();
  ASSERT_EQ(connects.size(), 1u);
  EXPECT_EQ(ExeAddrGetPort(&connects[0].addr), 6112u);
  ExeSocket* s = Accept(1);
  Send(s, Hello(0xF1, 1, 2));
  // The port that answered replaces the configured one in memory first; the archive gets it only
  // after the ticks below.
  EXPECT_EQ(FcSrvGetPort(), 6112u);
  // Seventeen ticks later the port is stored, the rest of the profile kept.
  for (int i = 0; i < 17; ++i)
    HostTimerRun(nullptr);
  // Read back from the archive rather than asked of the client, so this checks what was stored.
  f = FileOpenIdStream(m_archive, 1, 0, FILE_OPEN_READ, nullptr);
  ASSERT_TRUE(f);
  uint32_t bytes = 0;
  const void* data = FileReadAll(f, &bytes);
  p = ProfileCreate();
  ProfileAddBytes(p, bytes, data);
  FileFreeBuffer(f, data);
  FileClose(f);
  EXPECT_EQ(ProfileGetUnsigned(p, L"File", L"ClientPort", 0), 6112u);
  EXPECT_STREQ(ProfileGetString(p, L"Other", L"Key", L""), L"kept");
  HandleClose(p);
}

}  // namespace
