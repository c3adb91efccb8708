// The request side against doubles of the server and archive sides: what is
// asked of the server, when, and when requests finish.
#include "net/filecli/fcapi.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/os/host/timer_host.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "net/filecli/fcdep.h"
#include "net/filecli/fcsrv.h"

namespace {

using Batch = std::vector<std::pair<uint32_t, uint32_t>>;  // file id, delta file id

// What the request side sent to the server double. SetUp replaces the whole struct, so counts and
// batches start empty in each test.
struct SrvDouble {
  std::vector<Batch> batches;
  int cancels = 0;
  int drops = 0;
  bool busy = false;
} g_srv;

// A record stands for a file that is wanted but not yet written. hasData covers both a received
// file and one parked in an earlier run, and either way the request side need not ask the server
// for it.
struct ArcRecord {
  uint32_t delta = 0;
  bool hasData = false;
};
// A file moves through these containers: FcArchiveRequestFile makes its record, FcArchiveStoreFile
// gives the record data, and the fixture's Write turns it into a present and finished file.
struct ArcDouble {
  std::set<uint32_t> present;
  std::map<uint32_t, ArcRecord> records;
  std::map<uint32_t, uint32_t> deltaFor;  // file id -> old version the archive offers
  std::set<uint32_t> parked;              // held from an earlier run
  std::vector<uint32_t> finished;
  int resets = 0;
} g_arc;

std::vector<uint32_t> g_signals, g_posts;
char g_context;

// The context is just the address of a char. It is compared and passed along but never
// dereferenced by these doubles, so no real event context is needed.
EventContext* Active() { return reinterpret_cast<EventContext*>(&g_context); }
void Signal(EventContext*, uint32_t sequence) { g_signals.push_back(sequence); }
// Checks the form of the report: code 0, key 0 and a payload of exactly four bytes, which is the
// request's sequence number.
int Post(EventContext*, uint32_t code, uint32_t key, const void* data, uint32_t bytes) {
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(bytes, 4u);
  uint32_t v;
  memcpy(&v, data, 4);
  g_posts.push_back(v);
  return 1;
}

}  // namespace

// The server side.
void FcSrvStart(HArchive, uint32_t) {}
void FcSrvStop() {}
// The double is connected at all times, so a FILECLI_STATE_CONNECT_FAILURE seen by a test has to
// come from the request side itself.
uint32_t FcSrvGetState() { return FILECLI_STATE_CONNECTED; }
void FcSrvGetProgress(FcSrvProgress* p) { *p = {}; }
void FcSrvSetBusy(bool busy) { g_srv.busy = busy; }
void FcSrvSendRequest(uint32_t n, const FcSrvRequestEntry* e) {
  Batch b;
  for (uint32_t i = 0; i < n; ++i)
    b.push_back({e[i].fileId, e[i].deltaFileId});
  g_srv.batches.push_back(b);
}
void FcSrvSendCancel() { ++g_srv.cancels; }
void FcSrvSetWindowMode(uint32_t) {}
// Losing the connection is told to the request side from inside the call, as a hello whose ids are
// all zero. The request side therefore has to cope with FileCliSetServer arriving while it is
// still dropping the server.
void FcSrvDrop() {
  ++g_srv.drops;
  FileCliSetServer(0, 0, 0);
}
uint32_t FcSrvGetPort() { return FCSRV_DEFAULT_PORT; }

// The archive side.
void FcArchiveStart(HArchive, const FileCliExpander*) {}
void FcArchiveBindContext() {}
void FcArchiveStop() {}
// The record is looked up before the present set, and the delta is fixed when the record is made.
// A test that wants another delta later has to change the record, not deltaFor. On the true path
// delta and pending are left untouched.
bool FcArchiveRequestFile(FcDepResult**, uint32_t, uint32_t fileId, uint32_t, uint32_t* delta, uint32_t* pending) {
  auto it = g_arc.records.find(fileId);
  if (it == g_arc.records.end()) {
    if (g_arc.present.count(fileId))
      return true;
    ArcRecord r;
    r.delta = g_arc.deltaFor.count(fileId) ? g_arc.deltaFor[fileId] : 0;
    r.hasData = g_arc.parked.count(fileId) != 0;
    it = g_arc.records.emplace(fileId, r).first;
  }
  *delta = it->second.delta;
  *pending = it->second.hasData;
  return false;
}
// The double owns the data from here on and frees it on the refusing path too. A file without a
// record, or one whose record already has data, is refused.
bool FcArchiveStoreFile(uint32_t fileId, uint32_t, uint32_t, uint32_t, uint32_t, void* data) {
  MemFree(data);
  auto it = g_arc.records.find(fileId);
  if (it == g_arc.records.end() || it->second.hasData)
    return false;
  it->second.hasData = true;
  return true;
}
void FcArchiveSetMode(uint32_t, bool) {}
void FcArchiveResetPriorities() { ++g_arc.resets; }
// Nothing is processed by pumping here; files finish when a test calls the fixture's Write.
uint32_t FcArchivePump() { return 0; }
void FcArchivePurge() {}
// The list is emptied as it is handed over, so each finished id is seen by one update.
void FcArchiveTakeFinished(CArray<uint32_t>* ids) {
  for (uint32_t id : g_arc.finished)
    ids->Add(id);
  g_arc.finished.clear();
}

namespace {

constexpr uint32_t kProgram = 0x9001, kTable = 0x9002;

// Builds a dependency table of little-endian words: a leading word, then per file its file id, its
// base id, the base ids it needs and a closing 0. Table(100, 2) gives 0, 0x10064, 100, 0, 0x10065,
// 101, 0. File ids are 0x10000 above their base ids throughout the tests.
std::vector<uint8_t> Table(uint32_t first, uint32_t count, uint32_t needer = 0) {
  std::vector<uint8_t> b;
  auto word = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b.push_back((uint8_t)(v >> (8 * i)));
  };
  // The version word. The corrupt table test sets its first byte to 1 to have the table refused.
  word(0);
  for (uint32_t i = 0; i < count; ++i) {
    word(0x10000 + first + i);  // file id
    word(first + i);            // base id
    word(0);
  }
  // One more file that needs each of the others. Table(100, 4, 200) ends with 0x100C8, 200, 100,
  // 101, 102, 103, 0.
  if (needer) {
    word(0x10000 + needer);
    word(needer);
    for (uint32_t i = 0; i < count; ++i)
      word(first + i);
    word(0);
  }
  return b;
}

class FileCli : public ::testing::Test {
 protected:
  // The doubles are cleared and the report procs set before FileCliStart, so that nothing the
  // start does is recorded in leftovers of the previous test or reported to the real event system.
  void SetUp() override {
    g_srv = SrvDouble();
    g_arc = ArcDouble();
    g_signals.clear();
    g_posts.clear();
    HostTimerReset();
    std::wstring path = L"fcapi_test.dat";
    // An archive left by an aborted run would bring its stored tables into this test.
    remove("fcapi_test.dat");
    m_archive = ArchiveFileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(m_archive);
    // Static, so the pointer passed on stays valid after SetUp returns.
    static const FileCliReportProcs procs = {Active, Signal, Post};
    FileCliSetReportProcs(&procs);
    FileCliStart(m_archive, 0, nullptr);
  }
  // The client is shut down while the archive is still open, and the default report procs come
  // back only once it no longer runs.
  void TearDown() override {
    FileCliShutdown();
    FileCliSetReportProcs(nullptr);
    HandleClose(m_archive);
    remove("fcapi_test.dat");
  }
  // Stores the table under the file id that Hello announces. A test that calls this before the
  // hello gets its table from the archive, with no download.
  void PutTable(const std::vector<uint8_t>& bytes) {
    HFile f = FileOpenIdStream(m_archive, kTable, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, bytes.data(), (uint32_t)bytes.size()));
    FileClose(f);
  }
  // The hello alone does not load the table; that happens on the timer, hence the run right after
  // it.
  void Hello() {
    FileCliSetServer(kProgram, kTable, 7);
    HostTimerRun(nullptr);
  }
  // A request; the first one starts the table's loading on the timer.
  uint32_t Request(const uint32_t* bases, uint32_t count, uint32_t flags) {
    uint32_t seq = FileCliRequest(bases, count, flags);
    HostTimerRun(nullptr);
    return seq;
  }
  // Returns 1 when the file was taken and 0 when it was refused. The buffer comes from MemAlloc
  // because the receiving side frees it with MemFree.
  uint32_t Receive(uint32_t fileId) {
    void* data = MemAlloc(4, 0, __FILE__, __LINE__);
    return FileCliFileReceived(fileId, 0, 4, 4, data);
  }
  // The archive writes a file it holds.
  void Write(uint32_t fileId) {
    ASSERT_TRUE(g_arc.records.count(fileId));
    // The double's state is brought up to date before FileCliUpdate runs, because the update takes
    // the finished list and may ask for files again. The argument 1 says that a record finished,
    // as BgProc does.
    g_arc.records.erase(fileId);
    g_arc.present.insert(fileId);
    g_arc.finished.push_back(fileId);
    FileCliUpdate(1);
  }
  std::vector<size_t> BatchSizes() {
    std::vector<size_t> s;
    for (const Batch& b : g_srv.batches)
      s.push_back(b.size());
    return s;
  }
  HArchive m_archive = nullptr;
};

// Forty files go out as 16, 16 and 8: two batches fill the limit of 32, and the third has to wait
// for room.
TEST_F(FileCli, BatchesOfSixteenAtMostThirtyTwoOutstanding) {
  PutTable(Table(20000, 40));
  std::vector<uint32_t> bases;
  for (uint32_t i = 0; i < 40; ++i)
    bases.push_back(20000 + i);
  // The low bits are the priority, here 1. FILECLI_REQUEST_POST_NET asks for a post in addition to
  // the signal, which is why g_posts is filled at the end of this test.
  uint32_t seq = FileCliRequest(bases.data(), 40, 1 | FILECLI_REQUEST_POST_NET);
  EXPECT_TRUE(g_srv.batches.empty());  // no hello yet
  FileCliProgress progress;
  FileCliGetProgress(&progress);
  // Without a table the base ids cannot be expanded yet, so the client counts as preparing.
  EXPECT_EQ(progress.preparing, 1u);
  FileCliSetServer(kProgram, kTable, 7);
  EXPECT_TRUE(g_srv.batches.empty());  // the table loads on the timer thread
  EXPECT_EQ(HostTimerRun(nullptr), 1u);
  EXPECT_EQ(BatchSizes(), (std::vector<size_t>{16, 16}));
  EXPECT_TRUE(g_srv.busy);
  EXPECT_EQ(g_srv.batches[0][0].first, 0x10000u + 20000);
  // Fifteen arrivals leave 17 outstanding, and 17 + 16 would exceed 32. Nothing is sent although
  // only 8 files remain; the sixteenth arrival makes room for a full batch.
  for (uint32_t i = 0; i < 15; ++i)
    EXPECT_EQ(Receive(0x10000 + 20000 + i), 1u);
  EXPECT_EQ(BatchSizes(), (std::vector<size_t>{16, 16}));
  EXPECT_EQ(Receive(0x10000 + 20000 + 15), 1u);
  EXPECT_EQ(BatchSizes(), (std::vector<size_t>{16, 16, 8}));
  for (uint32_t i = 16; i < 40; ++i)
    EXPECT_EQ(Receive(0x10000 + 20000 + i), 1u);
  EXPECT_FALSE(g_srv.busy);
  // Received is not finished: the request ends when the last file is written.
  EXPECT_EQ(FileCliGetState(seq), FILECLI_STATE_CONNECTED);
  // Thirty-nine of forty files written must not report anything yet.
  for (uint32_t i = 0; i < 39; ++i)
    Write(0x10000 + 20000 + i);
  EXPECT_TRUE(g_signals.empty());
  Write(0x10000 + 20000 + 39);
  EXPECT_EQ(g_signals, (std::vector<uint32_t>{seq}));
  EXPECT_EQ(g_posts, (std::vector<uint32_t>{seq}));
  EXPECT_EQ(FileCliGetState(seq), FILECLI_STATE_DONE);
  FileCliGetProgress(&progress);
  EXPECT_EQ(progress.totalFileCount, 40u);
  EXPECT_EQ(progress.downloadIndex, 40u);
  EXPECT_EQ(progress.localIndex, 0u);
  EXPECT_EQ(progress.bloatIndex, 40u);
  EXPECT_EQ(progress.preparing, 0u);
}

// Files that finish at index 0 and beyond the dispatch index leave the task
// without moving where its dispatch goes on.
TEST_F(FileCli, FilesFinishingAroundTheDispatchIndexKeepTheTaskDispatching) {
  // Forty files, so dispatch stops at index 32 after two batches and both removals happen while
  // eight files are still to be looked at.
  PutTable(Table(20000, 40));
  g_arc.parked = {0x10000 + 20000 + 35};  // held locally: written without a request
  Hello();
  std::vector<uint32_t> bases;
  for (uint32_t i = 0; i < 40; ++i)
    bases.push_back(20000 + i);
  uint32_t seq = Request(bases.data(), 40, 1);
  ASSERT_EQ(BatchSizes(), (std::vector<size_t>{16, 16}));
  // The record already exists although dispatch has not come this far: files are looked up in the
  // archive before their batch is due.
  Write(0x10000 + 20000 + 35);  // beyond the index (32)
  EXPECT_EQ(Receive(0x10000 + 20000), 1u);
  // Removing an entry before the dispatch index shifts the rest down by one, so the index has to
  // go from 32 to 31 to keep pointing at file 32. Otherwise that file would be skipped.
  Write(0x10000 + 20000);       // index 0
  for (uint32_t i = 1; i < 16; ++i)
    EXPECT_EQ(Receive(0x10000 + 20000 + i), 1u);
  // Files 32 to 39 without 35, which left the task, make seven.
  ASSERT_EQ(BatchSizes(), (std::vector<size_t>{16, 16, 7}));
  Batch expected;
  for (uint32_t i = 32; i < 40; ++i)
    if (i != 35)
      expected.push_back({0x10000 + 20000 + i, 0});
  EXPECT_EQ(g_srv.batches[2], expected);
  // Files 0 to 15 were received above, and 35 never needed receiving.
  for (uint32_t i = 1; i < 40; ++i)
    if (i != 35 && i >= 16) {
      EXPECT_EQ(Receive(0x10000 + 20000 + i), 1u);
    }
  for (uint32_t i = 1; i < 40; ++i)
    if (i != 35)
      Write(0x10000 + 20000 + i);
  EXPECT_EQ(g_signals, (std::vector<uint32_t>{seq}));
}

TEST_F(FileCli, PresentFilesAreSkippedAndSharedFilesAskedOnce) {
  // Of the four files that 200 needs, one is present, one is parked and one has an old version to
  // patch from. Each takes a different way through the request side.
  PutTable(Table(100, 4, 200));  // 200 needs 100..103
  g_arc.present = {0x10000 + 101};
  g_arc.parked = {0x10000 + 102};
  g_arc.deltaFor[0x10000 + 103] = 0x10000 + 3;
  Hello();
  uint32_t a = 200;
  uint32_t b[] = {103, 100};
  uint32_t s1 = Request(&a, 1, 0);
  uint32_t s2 = Request(b, 2, 0);
  EXPECT_NE(s1, s2);
  // The second request adds no batch, since the first one already asked for both of its files.
  ASSERT_EQ(g_srv.batches.size(), 1u);
  // 103, 100 and 200 in closure order (101 is present, 102 is held
  // locally); each once.
  EXPECT_EQ(g_srv.batches[0], (Batch{{0x10000 + 103, 0x10000 + 3}, {0x10000 + 100, 0}, {0x10000 + 200, 0}}));
  FileCliProgress progress;
  FileCliGetProgress(&progress);
  // The one local file is 102, which is held but still has to be written.
  EXPECT_EQ(progress.localIndex, 1u);
  for (uint32_t id : {100u, 103u, 200u})
    Receive(0x10000 + id);
  for (uint32_t id : {100u, 102u, 103u})
    Write(0x10000 + id);
  // The later request ends first: its files 100 and 103 are written, while the first one still
  // waits for 200.
  EXPECT_EQ(g_signals, (std::vector<uint32_t>{s2}));
  Write(0x10000 + 200);
  EXPECT_EQ(g_signals, (std::vector<uint32_t>{s2, s1}));
  EXPECT_TRUE(g_posts.empty());
}

TEST_F(FileCli, FilesArrivingTwiceOrUnaskedAreRefused) {
  PutTable(Table(100, 2));
  Hello();
  uint32_t bases[] = {100, 101};
  Request(bases, 2, 0);
  // No record exists for this id. The repeated file further down is refused although its record
  // exists, because that record already has data.
  EXPECT_EQ(Receive(0x10000 + 999), 0u);  // never asked
  EXPECT_EQ(Receive(0x10000 + 100), 1u);
  EXPECT_EQ(Receive(0x10000 + 100), 0u);  // again
  EXPECT_EQ(Receive(0x10000 + 101), 1u);
}

// File 100 has arrived before the connection is lost and its data is held, so only 101 and 102 are
// asked again.
TEST_F(FileCli, LosingTheServerAsksEveryUnfinishedFileAgain) {
  PutTable(Table(100, 3));
  Hello();
  uint32_t bases[] = {100, 101, 102};
  uint32_t seq = Request(bases, 3, 0);
  Receive(0x10000 + 100);
  FileCliSetServer(0, 0, 0);
  EXPECT_FALSE(g_srv.busy);
  // Changed in the record itself, since the double no longer consults deltaFor for it. The
  // repeated request must carry this delta, which shows that the archive is asked anew.
  g_arc.records[0x10000 + 101].delta = 0x10000 + 55;  // the archive now offers a delta base
  g_srv.batches.clear();
  FileCliSetServer(kProgram + 1, kTable + 1, 0);  // a second hello keeps the first ids
  uint32_t program = 0;
  EXPECT_EQ(FileCliGetProgramFileId(&program), FILECLI_STATE_DONE);
  EXPECT_EQ(program, kProgram);
  EXPECT_EQ(g_srv.batches, (std::vector<Batch>{{{0x10000 + 101, 0x10000 + 55}, {0x10000 + 102, 0}}}));
  Receive(0x10000 + 101);
  Receive(0x10000 + 102);
  for (uint32_t id : {100u, 101u, 102u})
    Write(0x10000 + id);
  EXPECT_EQ(g_signals, (std::vector<uint32_t>{seq}));
}

TEST_F(FileCli, CancellingTheLastTaskSendsOneCancelAndItsReplyReleases) {
  PutTable(Table(100, 40));
  Hello();
  std::vector<uint32_t> bases;
  for (uint32_t i = 0; i < 40; ++i)
    bases.push_back(100 + i);
  uint32_t big = Request(bases.data(), 40, 0);
  // File 139 belongs to the big request too, so this one sends nothing.
  uint32_t small = Request(bases.data() + 39, 1, 2);  // already wanted by the big one
  EXPECT_EQ(BatchSizes(), (std::vector<size_t>{16, 16}));
  // Cancelling a task that is not the last one looks at every file again
  // and leaves the other task's dispatching alone.
  FileCliCancel(small);
  // Other work remains, so the server is not told to stop; the archive priorities are reset and
  // built up again from the task that is left.
  EXPECT_EQ(g_srv.cancels, 0);
  EXPECT_EQ(g_arc.resets, 1);
  for (uint32_t i = 0; i < 16; ++i)
    Receive(0x10000 + 100 + i);
  EXPECT_EQ(BatchSizes(), (std::vector<size_t>{16, 16, 8}));
  // At this point 24 files are outstanding, 116 to 139. Cancelling the last task leaves the client
  // busy until the server's answer settles which of them still arrive.
  FileCliCancel(big);
  EXPECT_EQ(g_srv.cancels, 1);
  EXPECT_TRUE(g_srv.busy);
  // The server finishes file 116 and drops the rest up to the marker.
  FileCliOnCancelReply(0x10000 + 116);
  EXPECT_TRUE(g_srv.busy);
  // The announced file is still taken although no task wants it any more.
  EXPECT_EQ(Receive(0x10000 + 116), 1u);
  EXPECT_FALSE(g_srv.busy);
  // The double still has a record without data for 117 and would accept it, so this refusal comes
  // from the request side, which let go of the file at the cancel reply.
  EXPECT_EQ(Receive(0x10000 + 117), 0u);
  EXPECT_EQ(FileCliGetState(0), FILECLI_STATE_DONE);
  // Wanted again, the dropped files are asked for again.
  g_srv.batches.clear();
  Request(bases.data() + 30, 1, 0);
  EXPECT_EQ(g_srv.batches, (std::vector<Batch>{{{0x10000 + 130, 0}}}));
}

// The first corrupt download is repeated without a delta base, the second one costs the server its
// connection.
TEST_F(FileCli, CorruptFilesAreAskedWholeThenFromAnotherServer) {
  PutTable(Table(100, 1));
  g_arc.deltaFor[0x10000 + 100] = 0x10000 + 1;
  Hello();
  uint32_t base = 100;
  Request(&base, 1, 0);
  ASSERT_EQ(g_srv.batches.back(), (Batch{{0x10000 + 100, 0x10000 + 1}}));
  PropContext* context = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
  PropContextSet(context);
  Receive(0x10000 + 100);
  // The real archive side drops the bad data before it reports, and it refuses a new download as
  // long as data is held. The double has to match that.
  g_arc.records[0x10000 + 100].hasData = false;  // the archive found it corrupt
  FileCliReportCorrupt(0x10000 + 100, 100);
  // Delta 0, although the record still offers the old version.
  EXPECT_EQ(g_srv.batches.back(), (Batch{{0x10000 + 100, 0}}));
  EXPECT_EQ(g_srv.drops, 0);
  Receive(0x10000 + 100);
  g_arc.records[0x10000 + 100].hasData = false;
  FileCliReportCorrupt(0x10000 + 100, 100);
  EXPECT_EQ(g_srv.drops, 1);
  PropContextSet(nullptr);
  PropContextDestroy(context);
}

// Stored files whose read proves corrupt during the run: those the table
// names are deleted and downloaded again whole; others stay and are logged.
TEST_F(FileCli, StoredFilesFoundCorruptAreDeletedAndDownloadedAgain) {
  PutTable(Table(100, 2));
  // Stored with a malformed trailer (a size record 4 bytes long): every read
  // of it proves corrupt.
  const uint8_t bad[] = {1, 2, 3, 4, 0x04, 0x00, 0x01, 0x80};
  CExeFileArchive* arc = static_cast<CExeFileArchive*>(FileGetManagerObject(m_archive));
  // One file the table names and one it does not, so that both outcomes are covered.
  for (uint32_t id : {0x10000u + 100, 3u})
    ASSERT_TRUE(ExeArchiveStreamWriteStored(arc, id, 0, bad, sizeof(bad), 4));
  ASSERT_TRUE(FileLink(m_archive, 100, 0x10000 + 100));
  g_arc.present = {0x10000 + 100, 0x10000 + 101};
  g_arc.deltaFor[0x10000 + 100] = 0x10000 + 1;
  Hello();
  uint32_t bases[] = {100, 101};
  // The archive double calls both files present, so the request ends at once and the damage shows
  // only when the file is read.
  uint32_t seq = Request(bases, 2, 0);
  EXPECT_EQ(FileCliGetState(seq), FILECLI_STATE_DONE);
  EXPECT_TRUE(g_srv.batches.empty());
  PropContext* context = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
  PropContextSet(context);
  for (uint32_t id : {100u, 3u}) {
    HFile f = FileOpenIdStream(m_archive, id, 0, FILE_OPEN_READ, nullptr);
    ASSERT_TRUE(f);
    // Starts at 1 so that the 0 expected below is known to have been written by the read.
    uint32_t bytes = 1;
    const void* data = FileReadAll(f, &bytes);
    EXPECT_EQ(bytes, 0u);
    FileFreeBuffer(f, data);
    FileClose(f);
  }
  // The double does not see deletions in the real archive, so the file has to be taken out by hand
  // before it can be wanted again.
  g_arc.present.erase(0x10000 + 100);  // the archive side looks at the archive
  // Nothing finished, yet the update still picks up the files found corrupt.
  FileCliUpdate(0);
  // The base id and the file id both go, since either one would still lead to the damaged data.
  EXPECT_FALSE(FileExists(m_archive, 100, 0));
  EXPECT_FALSE(FileExists(m_archive, 0x10000 + 100, 0));
  EXPECT_TRUE(FileExists(m_archive, 3, 0));  // not the server's: kept
  // Asked whole, though an old version would serve as a delta base.
  EXPECT_EQ(g_srv.batches, (std::vector<Batch>{{{0x10000 + 100, 0}}}));
  // A request of the file while it is on its way shares the download.
  seq = Request(bases, 1, 0);
  EXPECT_EQ(g_srv.batches.size(), 1u);
  Receive(0x10000 + 100);
  Write(0x10000 + 100);
  EXPECT_EQ(FileCliGetState(seq), FILECLI_STATE_DONE);
  // Taken once: nothing more is asked.
  FileCliUpdate(0);
  EXPECT_EQ(g_srv.batches.size(), 1u);
  PropContextSet(nullptr);
  PropContextDestroy(context);
}

TEST_F(FileCli, ACorruptTableIsDeletedAndAskedAgainUntilEveryServerFailed) {
  std::vector<uint8_t> corrupt = Table(100, 1);
  corrupt[0] = 1;  // version 1
  PutTable(corrupt);
  uint32_t base = 100;
  // Asked before the hello, the request waits for a table, and its state shows what becomes of
  // that wait.
  uint32_t seq = Request(&base, 1, 0);
  Hello();
  EXPECT_FALSE(FileExists(m_archive, kTable, 0));
  EXPECT_EQ(g_srv.batches, (std::vector<Batch>{{{kTable, 0}}}));
  EXPECT_EQ(FileCliGetState(seq), FILECLI_STATE_CONNECTED);
  // Downloaded twice more and refused each time: the download fails.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Plays what the archive side does with a refused table: the data is gone and the failure is
    // reported with the loader's code. The first round leads to another request, the second to the
    // drop.
    Receive(kTable);
    g_arc.records[kTable].hasData = false;
    FileCliFailCorrupt(kTable, FILECLI_BASE_DEPS, FCDEP_ERROR_DUPLICATE);
  }
  EXPECT_EQ(g_srv.drops, 1);
  EXPECT_EQ(FileCliGetState(seq), FILECLI_STATE_CONNECT_FAILURE);
}

TEST_F(FileCli, ADownloadedTableResolvesWaitingRequests) {
  uint32_t base = 100;
  uint32_t seq = Request(&base, 1, 0);
  Hello();
  EXPECT_EQ(g_srv.batches, (std::vector<Batch>{{{kTable, 0}}}));
  Receive(kTable);
  std::vector<uint8_t> table = Table(100, 1);
  // The table is loaded before its file counts as finished, the order the archive side keeps when
  // it writes a table.
  EXPECT_EQ(FileCliLoadDependencies(table.data(), (uint32_t)table.size()), 0u);
  Write(kTable);
  EXPECT_EQ(g_srv.batches.back(), (Batch{{0x10000 + 100, 0}}));
  EXPECT_EQ(FileCliGetState(seq), FILECLI_STATE_CONNECTED);
}

TEST_F(FileCli, AnEndingContextTakesItsTasksAlong) {
  PutTable(Table(100, 2));
  Hello();
  PropContext* context = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
  PropContextSet(context);
  uint32_t base = 100;
  uint32_t seq = Request(&base, 1, 0);
  // Sequence numbers begin at 1 after a start.
  EXPECT_EQ(seq, 1u);
  EXPECT_EQ(FileCliGetState(seq), FILECLI_STATE_CONNECTED);
  // The context is destroyed while its request is unfinished. No file is ever received or written,
  // so the request can only have gone with the context.
  PropContextDestroy(context);
  PropContextSet(nullptr);
  EXPECT_EQ(FileCliGetState(0), FILECLI_STATE_DONE);
}

}  // namespace
