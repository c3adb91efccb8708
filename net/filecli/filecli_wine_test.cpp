// The whole file client on the Windows platform (real lookups, sockets,
// timers and threads) against the realm's file server, which runs on a
// thread of this process and listens on 127.0.0.1, .2 and .3. The names
// File1/2/3.orvanta.example resolve to those through the project's hosts
// file (tools/with-hosts); the realm's port is stored in archive file 1.
#include "net/filecli/fcapi.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/crc32.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/services/profile.h"
#include "net/realm/realmfile.h"
#include "net/realm/win32/realmwin.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::mutex s_mutex;
std::vector<uint32_t> s_signals;
std::vector<std::wstring> s_log;
PropContext* s_testContext;
char s_eventContext;

EventContext* Active() {
  return PropContextGet() == s_testContext ? reinterpret_cast<EventContext*>(&s_eventContext) : nullptr;
}
void Signal(EventContext*, uint32_t sequence) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_signals.push_back(sequence);
}
int Post(EventContext*, uint32_t, uint32_t, const void*, uint32_t) { return 1; }
void Sink(int, const wchar_t* text) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_log.push_back(text);
}

constexpr uint32_t kFiles = 48;
constexpr uint32_t kTableId = 0x1F000;
uint32_t FileId(uint32_t i) { return 0x20000 + i; }
uint32_t OldId(uint32_t i) { return 0x10000 + i; }
uint32_t BaseId(uint32_t i) { return 10000 + i; }

// File i: text-like bytes that compress a little; it needs files i - 1 and
// i / 2, so the closure of file n is files 0 to n.
Bytes Data(uint32_t i) {
  Bytes d(2000 + 97 * i);
  for (size_t k = 0; k < d.size(); ++k)
    d[k] = (uint8_t)("orvanta file data "[(k * 7 + i) % 18] ^ (k % 11 == 0 ? i : 0));
  return d;
}
Bytes Old(uint32_t i) {
  Bytes d = Data(i);
  d[d.size() / 2] ^= 0xFF;
  return d;
}

bool WaitFor(const std::function<bool()>& done, uint32_t ms = 60000) {
  for (uint32_t waited = 0; waited < ms; waited += 20) {
    if (done())
      return true;
    Sleep(20);
  }
  return done();
}

class FileCliWine : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> lock(s_mutex);
      s_signals.clear();
      s_log.clear();
    }
    LogSinkRegister(Sink);
    RealmFileReset();
    for (uint32_t i = 0; i < kFiles; ++i) {
      std::vector<uint32_t> deps;
      if (i)
        deps.push_back(BaseId(i - 1));
      if (i > 1)
        deps.push_back(BaseId(i / 2));
      RealmFileAdd(FileId(i), BaseId(i), Data(i), deps);
      if (i % 3 == 0)
        RealmFileAddOld(OldId(i), Old(i));
    }
    RealmFileBuildTable(kTableId);
    RealmFileSetHello(0x5000, kTableId, 0);
    m_port = RealmStart();
    ASSERT_NE(m_port, 0u);
    for (uint32_t h = 1; h <= 3; ++h)
      ASSERT_TRUE(RealmSetHostUp(h, true)) << "127.0.0." << h;

    DeleteFileW(L"filecli_wine.dat");
    m_archive = ArchiveFileOpen(L"filecli_wine.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(m_archive);
    HProfile p = ProfileCreate();
    ProfileSetUnsigned(p, L"File", L"ClientPort", m_port);
    CArray<uint8_t> text;
    ProfileWrite(p, &text);
    HandleClose(p);
    Write(1, 0, Bytes(text.Ptr(), text.Ptr() + text.Count()));

    static const FileCliReportProcs procs = {Active, Signal, Post};
    FileCliSetReportProcs(&procs);
    m_context = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    s_testContext = m_context;
    PropContextSet(m_context);
  }
  void TearDown() override {
    if (HasFailure()) {
      std::lock_guard<std::mutex> lock(s_mutex);
      for (const std::wstring& line : s_log)
        printf("log: %ls\n", line.c_str());
    }
    if (m_started)
      FileCliShutdown();
    FileCliSetReportProcs(nullptr);
    PropContextSet(nullptr);
    if (m_context)
      PropContextDestroy(m_context);
    RealmStop();
    if (m_archive)
      HandleClose(m_archive);
    DeleteFileW(L"filecli_wine.dat");
    LogSinkUnregister(Sink);
  }
  void Start() {
    FileCliStart(m_archive, 0, nullptr);
    m_started = true;
  }
  // Only 127.0.0.1 takes connections: no faster server can replace it when
  // a loaded machine delays the first hellos.
  void OnlyFirstHost() {
    ASSERT_TRUE(RealmSetHostUp(2, false));
    ASSERT_TRUE(RealmSetHostUp(3, false));
  }
  bool Signalled(uint32_t seq) {
    std::lock_guard<std::mutex> lock(s_mutex);
    return std::find(s_signals.begin(), s_signals.end(), seq) != s_signals.end();
  }
  bool Finished(uint32_t seq, uint32_t ms = 90000) {
    return WaitFor([&] { return Signalled(seq); }, ms);
  }
  size_t CountLogged(const wchar_t* text) {
    std::lock_guard<std::mutex> lock(s_mutex);
    size_t n = 0;
    for (const std::wstring& line : s_log)
      n += line.find(text) != std::wstring::npos;
    return n;
  }
  // Files refused as a second copy or as not asked for, logged so far.
  size_t Refusals() {
    std::lock_guard<std::mutex> lock(s_mutex);
    size_t n = 0;
    for (const std::wstring& line : s_log)
      n += line.find(L"arrived twice") != std::wstring::npos ||
           line.find(L"without being asked for") != std::wstring::npos;
    return n;
  }
  bool Logged(const wchar_t* text) {
    std::lock_guard<std::mutex> lock(s_mutex);
    for (const std::wstring& line : s_log)
      if (line.find(text) != std::wstring::npos)
        return true;
    return false;
  }
  Bytes Read(uint32_t id, unsigned stream = 0) {
    Bytes out;
    HFile f = FileOpenIdStream(m_archive, id, stream, FILE_OPEN_READ, nullptr);
    if (!f)
      return out;
    uint32_t bytes = 0;
    const uint8_t* p = static_cast<const uint8_t*>(FileReadAll(f, &bytes));
    if (p)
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
  uint32_t Request(const std::vector<uint32_t>& bases, uint32_t flags = 1) {
    return FileCliRequest(bases.data(), (uint32_t)bases.size(), flags);
  }
  // The base id names the new file, no saved version remains, and the
  // bytes are the realm's.
  void ExpectPresent(uint32_t i) {
    uint32_t lo = 0, hi = 0;
    ASSERT_TRUE(FileGetIdRange(m_archive, BaseId(i), &lo, &hi)) << i;
    EXPECT_EQ(lo, BaseId(i));
    EXPECT_EQ(hi, FileId(i));
    EXPECT_FALSE(FileGetIdRange(m_archive, BaseId(i) | 0x80000000, &lo, &hi)) << "saved ids remain of " << i;
    EXPECT_EQ(Read(BaseId(i)), Data(i)) << i;
  }
  // The servers made current so far ("FcSrv: current server ADDRESS ...").
  std::vector<std::wstring> Selections() {
    std::lock_guard<std::mutex> lock(s_mutex);
    std::vector<std::wstring> out;
    for (const std::wstring& line : s_log)
      if (line.find(L"FcSrv: current server ") == 0)
        out.push_back(line);
    return out;
  }
  // Every file id asked for from request index `from` on.
  std::multiset<uint32_t> AskedFrom(size_t from) {
    std::multiset<uint32_t> ids;
    std::vector<RealmFileRequestSeen> log = RealmFileRequests();
    for (size_t r = from; r < log.size(); ++r)
      ids.insert(log[r].fileIds.begin(), log[r].fileIds.end());
    return ids;
  }
  uint32_t m_port = 0;
  HArchive m_archive = nullptr;
  PropContext* m_context = nullptr;
  bool m_started = false;
};

TEST_F(FileCliWine, RequestHelloTableClosureBatchesAndDeltas) {
  // Old versions of every third file are in the archive under their base id.
  for (uint32_t i = 0; i < 40; i += 3) {
    Write(OldId(i), 0, Old(i));
    ASSERT_TRUE(FileLink(m_archive, BaseId(i), OldId(i)));
  }
  OnlyFirstHost();
  Start();
  uint32_t seq = Request({BaseId(39)});
  ASSERT_TRUE(Finished(seq));
  uint32_t program = 0;
  EXPECT_EQ(FileCliGetProgramFileId(&program), FILECLI_STATE_DONE);
  EXPECT_EQ(program, 0x5000u);

  // The table first, alone; then the closure of file 39 (40 files) in
  // packets of 16, 16 and, once files have come, 8; never more than 32
  // outstanding.
  std::vector<RealmFileRequestSeen> log = RealmFileRequests();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].fileIds, std::vector<uint32_t>{kTableId});
  EXPECT_EQ(log[1].fileIds.size(), 16u);
  EXPECT_EQ(log[2].fileIds.size(), 16u);
  EXPECT_EQ(log[3].fileIds.size(), 8u);
  EXPECT_GE(log[3].sentBefore, 1u + 16u);
  std::set<uint32_t> asked;
  for (size_t r = 0; r < log.size(); ++r) {
    EXPECT_LE(log[r].held, 32u) << r;
    for (size_t k = 0; k < log[r].fileIds.size(); ++k) {
      asked.insert(log[r].fileIds[k]);
      uint32_t i = log[r].fileIds[k] - FileId(0);
      // Files with an old version go as deltas against it.
      if (r) {
        EXPECT_EQ(log[r].deltaIds[k], i % 3 == 0 ? OldId(i) : 0u) << i;
      }
    }
  }
  EXPECT_EQ(asked.size(), 41u);
  EXPECT_GE(RealmFileDeltaCount(), 14u);
  for (uint32_t i = 0; i < 40; ++i)
    ExpectPresent(i);
  for (uint32_t i = 0; i < 40; i += 3)
    EXPECT_FALSE(FileExists(m_archive, OldId(i) | 0x80000000, 0)) << i;
  uint32_t lo, hi;
  EXPECT_FALSE(FileGetIdRange(m_archive, BaseId(40), &lo, &hi));  // outside the closure
  EXPECT_EQ(FileCliGetState(0), FILECLI_STATE_DONE);
}

TEST_F(FileCliWine, ThresholdParksAndParkedFilesAreWrittenWithoutDownload) {
  OnlyFirstHost();
  Start();
  FileCliSetMode(2);
  uint32_t seq = Request({BaseId(5), BaseId(6)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(WaitFor([&] { return FileExists(m_archive, FileId(5), 255) && FileExists(m_archive, FileId(6), 255); }));
  Sleep(500);
  EXPECT_FALSE(FileExists(m_archive, FileId(5), 0));
  EXPECT_FALSE(Signalled(seq));
  FileCliSetMode(0);
  ASSERT_TRUE(Finished(seq));
  ExpectPresent(5);
  ExpectPresent(6);
  EXPECT_FALSE(FileExists(m_archive, FileId(5), 255));

  // A download parked by an earlier run: stored as received (plain), with
  // its CRC and sizes after it.
  Bytes data = Data(7);
  uint8_t id[4] = {(uint8_t)FileId(7), (uint8_t)(FileId(7) >> 8), (uint8_t)(FileId(7) >> 16), 0};
  uint32_t crc = CrcCompute(CrcCompute(0, data.data(), data.size()), id, 4);
  Bytes parked = data;
  for (uint32_t v : {crc, (uint32_t)data.size(), 0u})
    for (int k = 0; k < 4; ++k)
      parked.push_back((uint8_t)(v >> (8 * k)));
  Write(FileId(7), 255, parked);
  size_t before = RealmFileRequests().size();
  seq = Request({BaseId(7)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  EXPECT_EQ(AskedFrom(before).count(FileId(7)), 0u);
  ExpectPresent(7);
  EXPECT_FALSE(FileExists(m_archive, FileId(7), 255));
}

TEST_F(FileCliWine, CancellingTheLastTaskSendsOneCancelAll) {
  RealmFileAddFault(FileId(9), REALM_FILE_FAULT_SILENCE);
  OnlyFirstHost();
  Start();
  uint32_t seq = Request({BaseId(9), BaseId(10)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(WaitFor([] { return RealmFileRequestCount() >= 2; }));
  FileCliCancel(seq);
  EXPECT_EQ(FileCliGetState(seq), FILECLI_STATE_DONE);
  ASSERT_TRUE(WaitFor([] { return RealmFileCancelCount() >= 1; }));
  Sleep(500);
  EXPECT_EQ(RealmFileCancelCount(), 1u);
  EXPECT_FALSE(Signalled(seq));  // a cancelled request is not reported
}

TEST_F(FileCliWine, LosingTheServerMidFileAsksEverythingAgainFrom127_0_0_2) {
  // Only 127.0.0.1 answers at first, and it stops taking connections once
  // the client is connected; 127.0.0.2 comes up.
  ASSERT_TRUE(RealmSetHostUp(2, false));
  ASSERT_TRUE(RealmSetHostUp(3, false));
  Start();
  uint32_t seq = Request({BaseId(19)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  ASSERT_TRUE(RealmSetHostUp(1, false));
  ASSERT_TRUE(RealmSetHostUp(2, true));
  // The first file of the next request closes the connection halfway.
  RealmFileAddFault(FileId(20), REALM_FILE_FAULT_CLOSE);
  std::vector<uint32_t> bases;
  for (uint32_t i = 20; i < 32; ++i)
    bases.push_back(BaseId(i));
  seq = Request(bases, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  EXPECT_TRUE(Logged(L"closing in the middle of a file"));
  for (uint32_t i = 20; i < 32; ++i)
    ExpectPresent(i);
  // Every file is asked again, once, after the request that was cut off.
  std::vector<RealmFileRequestSeen> log = RealmFileRequests();
  size_t cut = 0;
  while (cut < log.size() && std::find(log[cut].fileIds.begin(), log[cut].fileIds.end(), FileId(20)) ==
                                 log[cut].fileIds.end())
    ++cut;
  ASSERT_LT(cut, log.size());
  std::multiset<uint32_t> again = AskedFrom(cut + 1);
  for (uint32_t i = 20; i < 32; ++i)
    EXPECT_EQ(again.count(FileId(i)), 1u) << i;
  EXPECT_EQ(RealmAcceptedOn(2), 1u);
  EXPECT_EQ(RealmAcceptedOn(3), 0u);
}

TEST_F(FileCliWine, BadCrcIsAskedWholeThenFromAnotherServer) {
  // File 12 has an old version: asked as a delta, then whole.
  Write(OldId(12), 0, Old(12));
  ASSERT_TRUE(FileLink(m_archive, BaseId(12), OldId(12)));
  RealmFileAddFault(FileId(12), REALM_FILE_FAULT_CRC);
  OnlyFirstHost();
  Start();
  uint32_t seq = Request({BaseId(12)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  ExpectPresent(12);
  std::vector<RealmFileRequestSeen> log = RealmFileRequests();
  std::vector<uint32_t> deltas;
  for (const RealmFileRequestSeen& r : log)
    for (size_t k = 0; k < r.fileIds.size(); ++k)
      if (r.fileIds[k] == FileId(12))
        deltas.push_back(r.deltaIds[k]);
  EXPECT_EQ(deltas, (std::vector<uint32_t>{OldId(12), 0}));
  EXPECT_EQ(Selections().size(), 1u);  // one bad copy keeps the server

  // Wrong twice: the second time it is asked of another server (the only
  // one that now takes connections).
  ASSERT_TRUE(RealmSetHostUp(2, true));
  ASSERT_TRUE(RealmSetHostUp(1, false));
  RealmFileAddFault(FileId(13), REALM_FILE_FAULT_CRC);
  RealmFileAddFault(FileId(13), REALM_FILE_FAULT_CRC);
  seq = Request({BaseId(13)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  ExpectPresent(13);
  std::vector<std::wstring> current = Selections();
  ASSERT_EQ(current.size(), 2u);
  EXPECT_NE(current[1].find(L"127.0.0.2:"), std::wstring::npos);
  EXPECT_EQ(RealmFileRequests().back().fileIds, std::vector<uint32_t>{FileId(13)});
}

TEST_F(FileCliWine, DuplicateAndUnsolicitedFilesCloseTheConnection) {
  OnlyFirstHost();
  Start();
  uint32_t seq = Request({BaseId(16)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  uint32_t i = 14;
  for (uint32_t fault : {REALM_FILE_FAULT_DUPLICATE, REALM_FILE_FAULT_UNSOLICITED}) {
    SCOPED_TRACE(fault);
    RealmFileAddFault(FileId(i), fault);
    size_t selections = Selections().size();
    const size_t refused = Refusals();
    seq = Request({BaseId(i)}, 1 | FILECLI_REQUEST_NO_DEPS);
    ASSERT_TRUE(Finished(seq));
    ExpectPresent(i);
    // The second copy comes while the first is held or after it was
    // written (the request may finish before it arrives): refused either
    // way, and the connection closed.
    EXPECT_TRUE(WaitFor([&] { return Refusals() > refused; }));
    EXPECT_TRUE(WaitFor([&] { return Selections().size() > selections; }));
    ++i;
  }
}

// Over real sockets: file data with no transfer under way (handled in place
// and reassembled) and a header shorter than 20 bytes each close the
// connection with one logged line; the file then comes on a new connection.
TEST_F(FileCliWine, MalformedPacketsCloseWithOneLoggedLine) {
  OnlyFirstHost();
  Start();
  uint32_t seq = Request({BaseId(16)}, 1 | FILECLI_REQUEST_NO_DEPS);
  ASSERT_TRUE(Finished(seq));
  struct Case {
    uint32_t fault;
    const wchar_t* logged;
  } cases[] = {
      {REALM_FILE_FAULT_DATA_ALONE, L"file data packet of 5 bytes with no transfer under way; closing"},
      {REALM_FILE_FAULT_LONG_DATA_ALONE, L"file data packet of 2004 bytes with no transfer under way; closing"},
      {REALM_FILE_FAULT_SHORT_HEADER, L"file header of 19 bytes, shorter than 20; closing"},
  };
  uint32_t i = 21;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    RealmFileAddFault(FileId(i), c.fault);
    size_t selections = Selections().size();
    seq = Request({BaseId(i)}, 1 | FILECLI_REQUEST_NO_DEPS);
    ASSERT_TRUE(Finished(seq));
    ExpectPresent(i);
    EXPECT_EQ(CountLogged(c.logged), 1u);
    EXPECT_TRUE(WaitFor([&] { return Selections().size() > selections; }));
    ++i;
  }
}

}  // namespace
