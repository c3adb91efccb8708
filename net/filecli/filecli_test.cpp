// The whole file client against the loopback realm's file server, on the
// host's stand-ins: sockets are bridged to realm connections in this thread
// and timers run by hand, so every run is the same.
#include "net/filecli/fcapi.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/os/clock.h"
#include "base/os/host/file_host.h"
#include "base/os/host/sock_host.h"
#include "base/os/host/timer_host.h"
#include "base/rtl/crc32.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "net/realm/realm.h"
#include "net/realm/realmfile.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t g_now = 0x20000000;
uint32_t Clock() { return g_now; }
std::vector<uint32_t> g_signals;
char g_context;
PropContext* g_testContext;
// Only the test's own context has an event context (the file client's timers
// run in a context of their own).
EventContext* Active() {
  return PropContextGet() == g_testContext ? reinterpret_cast<EventContext*>(&g_context) : nullptr;
}
void Signal(EventContext*, uint32_t sequence) { g_signals.push_back(sequence); }
int Post(EventContext*, uint32_t, uint32_t, const void*, uint32_t) { return 1; }

struct Bridge {
  ExeSocket* socket = nullptr;
  RealmConn* realm = nullptr;
  Bytes toClient;
  size_t seen = 0;
  bool done = false;
  bool refused = false;  // the client closed it on bytes it was given
  uint32_t host = 0;
};

void ToClient(void* param, const void* data, uint32_t bytes) {
  Bridge* b = static_cast<Bridge*>(param);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  b->toClient.insert(b->toClient.end(), p, p + bytes);
}

constexpr uint32_t kFiles = 12;
uint32_t FileId(uint32_t i) { return 0x20000 + i; }
uint32_t BaseId(uint32_t i) { return 10000 + i; }

class FileCliRealm : public ::testing::Test {
 protected:
  void SetUp() override {
    ExeTimeSetTestClock(Clock);
    HostSockReset();
    HostTimerReset();
    g_signals.clear();
    RealmFileReset();
    RealmFileGenerate(7, kFiles, 3000);
    RealmFileSetHello(0x5000, 0x1F000, 0);
    remove("filecli_test.dat");
    m_archive = ArchiveFileOpen(L"filecli_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(m_archive);
    static const FileCliReportProcs procs = {Active, Signal, Post};
    FileCliSetReportProcs(&procs);
    m_context = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    g_testContext = m_context;
    PropContextSet(m_context);
  }
  void TearDown() override {
    for (auto& b : m_bridges)
      if (!b->done)
        Finish(b.get());
    if (m_started)
      FileCliShutdown();
    FileCliSetReportProcs(nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(m_context);
    HandleClose(m_archive);
    remove("filecli_test.dat");
    ExeTimeSetTestClock(nullptr);
  }
  void Start() {
    FileCliStart(m_archive, 0, nullptr);
    m_started = true;
  }
  void Finish(Bridge* b) {
    b->done = true;
    HostSockPeerClose(b->socket);
    RealmConnDestroy(b->realm);
  }
  // One round: lookups, connects, bytes both ways, timers; the clock moves
  // on by a second. The archive's reads and writes run on the file worker in
  // real time: a round lets it finish what is queued before and after, so
  // that a busy machine cannot make the rounds (and with them the clock)
  // outrun the disk.
  void Round() {
    HostFileDrain();
    for (const HostLookup& l : HostLookupPending()) {
      std::wstring name(l.name.data());
      std::vector<ExeAddr> addrs;
      for (uint32_t host = 1; host <= 2; ++host)
        if (name == L"File" + std::to_wstring(host) + L".orvanta.example") {
          ExeAddr a{};
          ExeAddrParse(&a, (L"127.0.0." + std::to_wstring(host)).c_str(), 6112);
          addrs.push_back(a);
        }
      HostLookupComplete(l.id, addrs);
    }
    for (const HostConnect& c : HostSockPendingConnects()) {
      uint32_t host = ntohl(c.addr.addr) & 0xFF;
      if (host == m_down) {
        HostSockCompleteConnect(c.id, false);
        continue;
      }
      auto b = std::make_unique<Bridge>();
      b->host = host;
      b->realm = RealmConnCreate(ToClient, b.get(), (uint32_t)m_bridges.size() + 1);
      b->socket = HostSockCompleteConnect(c.id, true);
      m_connects.push_back(host);
      m_bridges.push_back(std::move(b));
    }
    for (auto& bp : m_bridges) {
      Bridge* b = bp.get();
      if (b->done)
        continue;
      Bytes sent = HostSockSent(b->socket);
      bool realmOpen = true;
      if (sent.size() > b->seen) {
        realmOpen = RealmConnReceive(b->realm, sent.data() + b->seen, (uint32_t)(sent.size() - b->seen));
        b->seen = sent.size();
      }
      bool clientOpen = HostSockIsOpen(b->socket);
      if (clientOpen && !b->toClient.empty()) {
        Bytes out;
        out.swap(b->toClient);
        clientOpen = HostSockDeliver(b->socket, out.data(), (uint32_t)out.size()) != 0;
        b->refused = !clientOpen;
      }
      if (!realmOpen || !clientOpen)
        Finish(b);
    }
    HostTimerRun(nullptr);
    HostFileDrain();
    g_now += 1000;
  }
  bool RunUntil(const std::function<bool()>& done, int rounds = 400) {
    for (int i = 0; i < rounds; ++i) {
      if (done())
        return true;
      Round();
    }
    return done();
  }
  bool Finished(uint32_t seq) {
    return RunUntil([&] { return std::find(g_signals.begin(), g_signals.end(), seq) != g_signals.end(); });
  }
  Bytes Read(uint32_t id, unsigned stream = 0) {
    Bytes out;
    HFile f = FileOpenIdStream(m_archive, id, stream, FILE_OPEN_READ, nullptr);
    if (!f)
      return out;
    uint32_t bytes = 0;
    const uint8_t* p = static_cast<const uint8_t*>(FileReadAll(f, &bytes));
    out.assign(p, p + bytes);
    FileFreeBuffer(f, p);
    FileClose(f);
    return out;
  }
  void Write(uint32_t id, unsigned stream, const Bytes& data) {
    HFile f = FileOpenIdStream(m_archive, id, stream, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
    FileClose(f);
  }
  uint32_t Request(std::vector<uint32_t> bases, uint32_t flags = 1) {
    return FileCliRequest(bases.data(), (uint32_t)bases.size(), flags);
  }
  void ExpectPresent(uint32_t i) {
    uint32_t lo = 0, hi = 0;
    ASSERT_TRUE(FileGetIdRange(m_archive, BaseId(i), &lo, &hi)) << i;
    EXPECT_EQ(lo, BaseId(i));
    EXPECT_EQ(hi, FileId(i));
    EXPECT_FALSE(FileGetIdRange(m_archive, BaseId(i) | 0x80000000, &lo, &hi)) << "saved ids remain of " << i;
  }
  HArchive m_archive = nullptr;
  PropContext* m_context = nullptr;
  bool m_started = false;
  uint32_t m_down = 0;
  std::vector<std::unique_ptr<Bridge>> m_bridges;
  std::vector<uint32_t> m_connects;
};

TEST_F(FileCliRealm, RequestHelloTableClosureAndDeltas) {
  // The archive holds old versions of files 0, 3, 6 and 9 (the realm keeps
  // those as delta bases).
  Bytes before[kFiles];
  for (uint32_t i = 0; i < kFiles; i += 3) {
    before[i] = Bytes(100, (uint8_t)i);
    Write(0x10000 + i, 0, before[i]);
    ASSERT_TRUE(FileLink(m_archive, BaseId(i), 0x10000 + i));
  }
  Start();
  uint32_t last = kFiles - 1;
  uint32_t seq = Request({BaseId(last)});
  ASSERT_TRUE(Finished(seq));
  uint32_t program = 0;
  EXPECT_EQ(FileCliGetProgramFileId(&program), FILECLI_STATE_DONE);
  EXPECT_EQ(program, 0x5000u);
  // The closure of the last file: whatever the table makes it need is there.
  uint32_t present = 0;
  for (uint32_t i = 0; i < kFiles; ++i) {
    uint32_t lo, hi;
    if (FileGetIdRange(m_archive, BaseId(i), &lo, &hi) && hi == FileId(i)) {
      ExpectPresent(i);
      ++present;
    }
  }
  EXPECT_GE(present, 2u);
  ExpectPresent(last);
  // Everything else now: the old versions go as deltas, none stays saved.
  std::vector<uint32_t> all;
  for (uint32_t i = 0; i < kFiles; ++i)
    all.push_back(BaseId(i));
  seq = Request(all);
  ASSERT_TRUE(Finished(seq));
  for (uint32_t i = 0; i < kFiles; ++i)
    ExpectPresent(i);
  EXPECT_GE(RealmFileDeltaCount(), 1u);
  uint32_t lo, hi;
  EXPECT_FALSE(FileGetIdRange(m_archive, 0x10000 | 0x80000000, &lo, &hi));
  EXPECT_EQ(FileCliGetState(0), FILECLI_STATE_DONE);
}

TEST_F(FileCliRealm, BadCrcIsAskedWholeThenFromAnotherServer) {
  RealmFileAddFault(FileId(1), REALM_FILE_FAULT_CRC);
  Start();
  uint32_t seq = Request({BaseId(1)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  ExpectPresent(1);
  size_t connectsBefore = m_connects.size();
  RealmFileAddFault(FileId(2), REALM_FILE_FAULT_CRC);
  RealmFileAddFault(FileId(2), REALM_FILE_FAULT_CRC);
  seq = Request({BaseId(2)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  ExpectPresent(2);
  EXPECT_GT(m_connects.size(), connectsBefore);  // the second failure dropped the server
}

TEST_F(FileCliRealm, DuplicateAndUnsolicitedFilesCloseTheConnection) {
  for (uint32_t fault : {REALM_FILE_FAULT_DUPLICATE, REALM_FILE_FAULT_UNSOLICITED, REALM_FILE_FAULT_SEQUENCE,
                         REALM_FILE_FAULT_LENGTH}) {
    SCOPED_TRACE(fault);
    uint32_t i = 3 + fault;
    RealmFileAddFault(FileId(i), fault);
    if (!m_started)
      Start();
    size_t connectsBefore = m_connects.size();
    uint32_t seq = Request({BaseId(i)}, 1 | FILECLI_REQUEST_NO_DEPS);
    ASSERT_TRUE(Finished(seq));
    ExpectPresent(i);
    EXPECT_GT(m_connects.size(), connectsBefore);
  }
}

std::vector<std::wstring> g_errors;  // log lines of severity 2 and above
void ErrorSink(int severity, const wchar_t* text) {
  if (severity >= 2)
    g_errors.push_back(text);
}

// Malformed packets of a server that answers: each closes its connection with
// one logged line naming the file server and what was wrong, and the file
// then comes from a connection without the fault.
TEST_F(FileCliRealm, MalformedPacketsCloseWithOneLoggedLine) {
  struct Case {
    uint32_t fileFault;      // a fault of the file's request, or
    const char* connFault;   // one of every connection (cleared after the first close)
    const wchar_t* logged;
  } cases[] = {
      {REALM_FILE_FAULT_DATA_ALONE, nullptr, L"file data packet of 5 bytes with no transfer under way"},
      {REALM_FILE_FAULT_LONG_DATA_ALONE, nullptr, L"file data packet of 2004 bytes with no transfer under way"},
      {REALM_FILE_FAULT_SHORT_HEADER, nullptr, L"file header of 19 bytes, shorter than 20"},
      {~0u, "file:connect:shorthello=28", L"hello of 28 bytes, shorter than 32"},
      {~0u, "file:connect:shorthello=4", L"hello of 4 bytes, shorter than 32"},
  };
  LogSinkRegister(ErrorSink);
  uint32_t i = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    ++i;
    if (c.connFault) {
      // It reaches new connections: the open ones close first.
      RealmFault f;
      ASSERT_TRUE(RealmParseFault(c.connFault, &f));
      RealmAddFault(f);
      for (auto& b : m_bridges)
        if (!b->done)
          Finish(b.get());
    } else {
      RealmFileAddFault(FileId(i), c.fileFault);
    }
    Round();  // the closes above are seen
    g_errors.clear();
    size_t refusedBefore = 0;
    for (auto& b : m_bridges)
      refusedBefore += b->refused;
    if (!m_started)
      Start();
    uint32_t seq = Request({BaseId(i)}, 1 | FILECLI_REQUEST_NO_DEPS);
    if (c.connFault) {
      ASSERT_TRUE(RunUntil([&] { return !g_errors.empty(); }));
      RealmClearFaults();
    }
    ASSERT_TRUE(Finished(seq));
    ExpectPresent(i);
    size_t refused = 0;
    for (auto& b : m_bridges)
      refused += b->refused;
    ASSERT_GE(g_errors.size(), 1u);
    EXPECT_EQ(g_errors.size(), refused - refusedBefore);
    for (const std::wstring& line : g_errors) {
      EXPECT_EQ(line.find(L"FcSrv: file server 127.0.0."), 0u) << line;
      EXPECT_NE(line.find(c.logged), std::wstring::npos) << line;
    }
  }
  LogSinkUnregister(ErrorSink);
}

TEST_F(FileCliRealm, LosingTheServerMidFileAsksTheOtherServer) {
  RealmFileAddFault(FileId(4), REALM_FILE_FAULT_CLOSE);
  Start();
  ASSERT_TRUE(RunUntil([] { return FileCliGetState(0) == FILECLI_STATE_DONE && FileCliGetPort(); }, 3));
  uint32_t seq = Request({BaseId(4)}, 1 | FILECLI_REQUEST_NO_DEPS);
  // Once the first server has closed, it stays down.
  ASSERT_TRUE(RunUntil([&] {
    for (auto& b : m_bridges)
      if (b->done && b->host == 1)
        return true;
    return false;
  }));
  m_down = 1;
  ASSERT_TRUE(Finished(seq));
  ExpectPresent(4);
  EXPECT_EQ(m_connects.back(), 2u);
}

TEST_F(FileCliRealm, ThresholdParksAndAParkedFileIsWrittenWithoutDownload) {
  Start();
  FileCliSetMode(2);
  uint32_t seq = Request({BaseId(5)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(RunUntil([&] { return FileExists(m_archive, FileId(5), 255); }));
  for (int i = 0; i < 5; ++i)
    Round();
  EXPECT_FALSE(FileExists(m_archive, FileId(5), 0));
  EXPECT_TRUE(std::find(g_signals.begin(), g_signals.end(), seq) == g_signals.end());
  FileCliSetMode(0);
  ASSERT_TRUE(Finished(seq));
  ExpectPresent(5);
  EXPECT_FALSE(FileExists(m_archive, FileId(5), 255));

  // A download parked by an earlier run (stored as received, plain).
  Bytes data(500, 'x');
  uint8_t id[4] = {(uint8_t)FileId(6), (uint8_t)(FileId(6) >> 8), (uint8_t)(FileId(6) >> 16), 0};
  uint32_t crc = CrcCompute(CrcCompute(0, data.data(), data.size()), id, 4);
  Bytes parked = data;
  for (uint32_t v : {crc, 500u, 0u})
    for (int k = 0; k < 4; ++k)
      parked.push_back((uint8_t)(v >> (8 * k)));
  Write(FileId(6), 255, parked);
  uint32_t requests = RealmFileRequestCount();
  seq = Request({BaseId(6)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  EXPECT_EQ(RealmFileRequestCount(), requests);
  ExpectPresent(6);
  EXPECT_EQ(Read(FileId(6)), data);
}

// Files of class 1 (maps) are written only on the game's context. Received
// while none is bound, a map is parked once and waits there: it is not read
// back, classified and parked again and again, nothing is written, and the
// task that wants it waits. Another file of the same task is written.
uint32_t g_classified;
uint32_t ClassifyMap(uint32_t fileId, uint32_t, const void*, uint32_t) {
  if (fileId != FileId(3))
    return 0;
  ++g_classified;
  return 3;
}
uint32_t StoreAsReceived(uint32_t, uint32_t, const void*, uint32_t, void**, bool, CArray<uint8_t>*) { return 0; }
void NoState(void*) {}

TEST_F(FileCliRealm, AMapReceivedWithoutTheGameContextStaysParked) {
  static const FileCliExpander expander = {ClassifyMap, StoreAsReceived, NoState};
  g_classified = 0;
  FileCliStart(m_archive, 0, &expander);
  m_started = true;
  uint32_t seq = Request({BaseId(3), BaseId(4)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(RunUntil([&] { return FileExists(m_archive, FileId(3), 255) && FileExists(m_archive, FileId(4), 0); }));
  uint32_t requests = RealmFileRequestCount();
  for (int i = 0; i < 20; ++i)
    Round();
  EXPECT_EQ(g_classified, 1u);
  EXPECT_FALSE(FileExists(m_archive, FileId(3), 0));
  EXPECT_TRUE(FileExists(m_archive, FileId(3), 255));
  ExpectPresent(4);
  EXPECT_EQ(RealmFileRequestCount(), requests);
  EXPECT_TRUE(std::find(g_signals.begin(), g_signals.end(), seq) == g_signals.end());
  FileCliProgress progress = {};
  FileCliGetProgress(&progress);
  EXPECT_EQ(progress.totalFileCount - progress.bloatIndex, 1u);
  // At shut-down it stays parked for the next start.
  FileCliShutdown();
  m_started = false;
  EXPECT_TRUE(FileExists(m_archive, FileId(3), 255));
  EXPECT_FALSE(FileExists(m_archive, FileId(3), 0));
}

TEST_F(FileCliRealm, BadParkedTrailersAreAskedAgain) {
  Write(FileId(7), 255, Bytes(12, 0));                        // no room for data
  Write(FileId(8), 255, {1, 2, 3, 4, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0});  // L 9 past the file
  Start();
  uint32_t seq = Request({BaseId(7), BaseId(8)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  ExpectPresent(7);
  ExpectPresent(8);
  EXPECT_GE(RealmFileRequestCount(), 2u);
}

TEST_F(FileCliRealm, CancellingTheLastTaskSendsOneCancel) {
  RealmFileAddFault(FileId(9), REALM_FILE_FAULT_SILENCE);
  Start();
  uint32_t seq = Request({BaseId(9)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(RunUntil([] { return RealmFileRequestCount() > 0; }));
  Round();
  FileCliCancel(seq);
  for (int i = 0; i < 3; ++i)
    Round();
  EXPECT_EQ(RealmFileCancelCount(), 1u);
  EXPECT_EQ(FileCliGetState(seq), FILECLI_STATE_DONE);
}

// A file that was written sound and later fails its CRC on disk (found so by
// a reader during the run): the next request, even of another file, deletes
// it and downloads it again whole, and it reads back as the server's.
TEST_F(FileCliRealm, AStoredFileFailingItsCrcIsDownloadedAgainInTheSameRun) {
  Start();
  uint32_t seq = Request({BaseId(4)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  ExpectPresent(4);
  const Bytes sound = Read(BaseId(4));
  ASSERT_GT(sound.size(), 100u);
  uint64_t offset = 0;
  uint32_t stored = 0;
  std::vector<ArchiveEnumRecord> records;
  ExeArchiveEnumerate(static_cast<CExeFileArchive*>(FileGetManagerObject(m_archive)), &records);
  for (const ArchiveEnumRecord& r : records)
    if (r.highId == FileId(4) && r.stream == 0) {
      offset = r.offset;
      stored = r.bytes;
    }
  ASSERT_GT(stored, 16u);
  HostFileDrain();
  FILE* f = fopen("filecli_test.dat", "r+b");
  ASSERT_TRUE(f);
  uint8_t byte = 0;
  ASSERT_EQ(fseek(f, (long)(offset + stored / 2), SEEK_SET), 0);
  ASSERT_EQ(fread(&byte, 1, 1, f), 1u);
  byte ^= 0x40;
  ASSERT_EQ(fseek(f, (long)(offset + stored / 2), SEEK_SET), 0);
  ASSERT_EQ(fwrite(&byte, 1, 1, f), 1u);
  fclose(f);
  EXPECT_TRUE(Read(BaseId(4)).empty());  // corrupt: read as nothing
  uint32_t requests = RealmFileRequestCount();
  seq = Request({BaseId(5)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  ASSERT_TRUE(RunUntil([&] { return FileCliGetState(0) == FILECLI_STATE_DONE; }));
  EXPECT_GT(RealmFileRequestCount(), requests);
  ExpectPresent(4);
  ExpectPresent(5);
  EXPECT_EQ(Read(BaseId(4)), sound);
}

}  // namespace
