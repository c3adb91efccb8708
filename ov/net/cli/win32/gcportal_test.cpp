// Under Wine: the stand-in login library is signed into an archive file,
// written beside the program, loaded and driven through a whole log-in
// against the realm on a thread of this process.
#include "ov/net/cli/gcportal.h"

#include <windows.h>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "engine/agent/agent.h"
#include "engine/event/event.h"
#include "engine/gr/gr.h"
#include "net/msg/msgconn.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/win32/realmwin.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gcsrv.h"
#include "ov/net/cli/gctimer.h"
#include "ov/net/cli/gctrans.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// Runs the portal log-in end to end: a signed library goes into a scratch archive, the loader
// extracts it, and its notices travel from the library's thread to the test thread through a
// locked queue. Post and NoticePost feed that queue; Drain, on the test thread, takes records out
// one by one and hands portal notices to GcPortalHandleNotice and the rest to GcSrvEventProc.
// Results come back through Record into s_records, which the tests inspect. SetUp installs the
// hooks this needs and TearDown takes them out again after unloading the library.
void AgentSetConnection(MsgConn*) {}
unsigned GrPerfGetCounter(unsigned, unsigned) { return 0; }

namespace {

struct Posted {
  uint32_t code, key;
  std::vector<uint8_t> bytes;
};
// Held around s_posted, the two notice vectors and s_log once the hooks are installed, since other
// threads can append to them. s_records is used without it.
std::mutex s_mutex;
std::condition_variable s_cv;
std::deque<Posted> s_posted;
std::vector<DWORD> s_noticeThreads;
std::vector<uint32_t> s_noticeCodes;
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> s_records;
std::vector<std::wstring> s_log;

// Copies the bytes, so the caller's buffer may go away as soon as this returns, then wakes a Drain
// that is waiting on the condition variable.
void Push(uint32_t code, uint32_t key, const void* data, uint32_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  std::lock_guard<std::mutex> lock(s_mutex);
  s_posted.push_back({code, key, std::vector<uint8_t>(p, p + bytes)});
  s_cv.notify_all();
}
int Post(EventContext*, uint32_t code, uint32_t key, const void* data, uint32_t bytes) {
  Push(code, key, data, bytes);
  return 1;
}
// Record 206 from the library's thread.
void NoticePost(uint32_t code, const void* data, uint32_t bytes) {
  {
    // The inner scope gives the lock back before Push takes it again: std::mutex is not recursive,
    // so holding it across the call would hang the thread.
    std::lock_guard<std::mutex> lock(s_mutex);
    s_noticeThreads.push_back(GetCurrentThreadId());
    uint32_t notice;
    // The record opens with the notice's own code. Keeping the codes in arrival order lets a test
    // compare the whole sequence, not just the last one.
    memcpy(&notice, data, 4);
    s_noticeCodes.push_back(notice);
  }
  Push(code, 0, data, bytes);
}
void Record(uint32_t code, const void* data, uint32_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  s_records.push_back({code, std::vector<uint8_t>(p, p + bytes)});
}
void Sink(int, const wchar_t* text) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_log.push_back(text);
}
// Timer requests that reach these hooks are dropped, so progress in the tests comes from posted
// records and the message queue.
void NoTimer(float, EventHandler, uint32_t) {}
void NoKill(EventHandler, uint32_t) {}

std::vector<uint8_t> ReadFileBytes(const char* path) {
  std::vector<uint8_t> out;
  FILE* f = fopen(path, "rb");
  if (!f)
    return out;
  uint8_t buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), f)) > 0;)
    out.insert(out.end(), buffer, buffer + n);
  fclose(f);
  return out;
}

// Gives 0 when the four bytes do not all fit: with 8 bytes, offset 4 reads the last value and
// offset 5 gives 0.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= b.size())
    memcpy(&v, b.data() + at, 4);
  return v;
}
// Reads 16-bit characters up to a zero unit, the unit limit or the end of the bytes. Only the low
// byte of each is kept, so it suits ASCII text alone.
std::string Text(const std::vector<uint8_t>& b, size_t at, size_t units) {
  std::string s;
  for (size_t i = 0; i < units && at + 2 * i + 1 < b.size() && (b[at + 2 * i] | b[at + 2 * i + 1]); ++i)
    s += (char)b[at + 2 * i];
  return s;
}

// Only its address matters, as a non-null context; Post ignores the pointer it is given.
int s_contextStandIn;

struct GcPortalTest : testing::Test {
  HArchive archive = nullptr;
  MsgQueue* queue = nullptr;
  uint32_t port = 0;
  std::wstring address;

  // The containers are emptied before any hook is installed, while nothing can append to them yet.
  // A failed assertion here skips the test body, but TearDown still runs.
  void SetUp() override {
    s_posted.clear();
    s_noticeThreads.clear();
    s_noticeCodes.clear();
    s_records.clear();
    s_log.clear();
    archive = ArchiveFileOpen(L"gcportal_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    LogSinkRegister(Sink);
    RealmAuthReset();
    RealmAuthRegister();
    RealmPortalRegister();
    port = RealmStart();
    ASSERT_NE(port, 0u);
    RealmAcctSetGamePort(6113);
    address = L"127.0.0.1:" + std::to_wstring(port);
    GcConnSetPostProc(Post);
    GcTimerSetProcs(NoTimer, NoKill);
    GcConnInitWithContext(port, reinterpret_cast<EventContext*>(&s_contextStandIn));
    GcSrvSetAfterEventProc(GcRunTransactions);
    GcAuthResetForTest();
    queue = MsgQueueCreate(16);
    GcAuthSetQueue(queue);
    GcAuthCmdInit();
    GcApiInstallBinders();
    GcTransSetPostProc(Record);
    GcSessionSetNoticePost(NoticePost);
    GcSessionReset();
    // The address text already carries the realm's port; 6112 is the default handed to the parser
    // for text without one.
    ExeAddr a{};
    ASSERT_TRUE(ExeAddrParse(&a, address.c_str(), 6112));
    GcConnSetExplicitServer(&a);
    GcAuthReselect(0);
  }
  // Undoes SetUp with the library first: the stub's destroy call waits for its worker thread, so
  // that thread must be finished before NoticePost is taken out. The archive is closed before its
  // file is deleted.
  void TearDown() override {
    GcPortalUnload();
    GcTransDeleteAll();
    GcSrvDisconnectAll();
    GcConnShutdown();
    // The condition is never true, so this keeps handing on records for 300 ms and gives the
    // closing connections time to report before the servers are destroyed.
    Drain([] { return false; }, 300);
    GcSrvDestroyAll();
    GcConnWaitIdle();
    GcSrvSetAfterEventProc(nullptr);
    GcAuthCmdShutdown();
    GcAuthSetHooks(nullptr);
    GcGameSetHooks(nullptr);
    GcAuthSetQueue(nullptr);
    MsgQueueDestroy(queue);
    GcTransSetPostProc(nullptr);
    GcSessionSetNoticePost(nullptr);
    GcTimerSetProcs(nullptr, nullptr);
    GcConnSetPostProc(nullptr);
    RealmStop();
    RealmPortalUnregister();
    RealmAuthUnregister();
    RealmAuthReset();
    MsgChannelsFree();
    LogSinkUnregister(Sink);
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"gcportal_test.dat", nullptr);
  }
  // Stores the signed bytes under the archive id the loader reads. The ASSERT macros leave only
  // this helper, not the calling test.
  void PutLibrary(const char* path, bool tamper = false) {
    std::vector<uint8_t> dll = ReadFileBytes(path);
    ASSERT_GT(dll.size(), 1000u) << path;
    std::vector<uint8_t> signedDll = RealmSign(dll.data(), (uint32_t)dll.size());
    // One bit changes after signing, so the signature no longer matches the content. The size
    // check above keeps index 100 in range.
    if (tamper)
      signedDll[100] ^= 1;
    HFile f = FileOpenIdStream(nullptr, GC_PORTAL_ARCHIVE_FILE, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, signedDll.data(), (uint32_t)signedDll.size()));
    FileClose(f);
  }
  // Hands posted records on, as the game thread would, until done holds.
  template <typename F>
  bool Drain(F done, int ms = 10000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      // Flushed on every round, because messages in this queue do not signal s_cv.
      MsgQueueFlush(queue);
      Posted p;
      {
        std::unique_lock<std::mutex> lock(s_mutex);
        // Waits at most 20 ms at a time, so the queue above is flushed and done is tested again
        // even when no record arrives. The overall deadline is looked at only when nothing is
        // pending.
        if (!s_cv.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)),
                             [] { return !s_posted.empty(); })) {
          if (done())
            return true;
          if (std::chrono::steady_clock::now() >= until)
            return false;
          continue;
        }
        // The record is copied out under the lock and handled after it is released. A handler may
        // post again, and Push would then block on a mutex this thread already holds.
        p = s_posted.front();
        s_posted.pop_front();
      }
      if (p.code == GC_RECORD_PORTAL_NOTICE) {
        // This path does not pass through GcSrvEventProc, where GcRunTransactions is installed as
        // the after-event step, so the transactions are run by hand.
        GcPortalHandleNotice(p.bytes.data(), (uint32_t)p.bytes.size());
        GcRunTransactions();
      } else {
        // An application event is one block, the head followed directly by the payload, and the
        // size in the event header covers both.
        std::vector<uint8_t> data(sizeof(EventAppHead));
        EventAppHead head{p.code, p.key, (uint32_t)p.bytes.size()};
        memcpy(data.data(), &head, sizeof(head));
        data.insert(data.end(), p.bytes.begin(), p.bytes.end());
        int stop = 0;
        EventHdr hdr{0, EVENT_APP, (uint32_t)data.size(), &stop, nullptr};
        GcSrvEventProc(&hdr, data.data());
      }
      if (done())
        return true;
    }
  }
  std::vector<std::vector<uint8_t>> Records(uint32_t code) {
    std::vector<std::vector<uint8_t>> out;
    for (auto& r : s_records)
      if (r.first == code)
        out.push_back(r.second);
    return out;
  }
  bool Has(uint32_t code) { return !Records(code).empty(); }
  // Counts whole-line matches, so the expected text must equal the logged line exactly, numbers
  // included.
  int LogCount(const wchar_t* text) {
    std::lock_guard<std::mutex> lock(s_mutex);
    int n = 0;
    for (auto& l : s_log)
      n += l == text;
    return n;
  }
};

TEST_F(GcPortalTest, LoginThroughTheLibraryFromTheArchive) {
  PutLibrary(OV_PORTAL_STUB);
  // Starts as true so that the check after loading proves the loader wrote false.
  bool rights = true;
  ASSERT_TRUE(GcPortalLoad(address.c_str(), &rights));
  EXPECT_FALSE(rights);
  // The library's file beside the program equals the archive's content.
  wchar_t dir[MAX_PATH];
  PathGetProgramDir(dir, MAX_PATH);
  EXPECT_NE(GetFileAttributesW((std::wstring(dir) + L"\\OvLoginClient.dll").c_str()), INVALID_FILE_ATTRIBUTES);

  GcApiLogin(L"tester", L"secret", nullptr);
  // Both records must be in before the checks start; waiting for the log-in result alone could end
  // the loop before the session record is handled.
  ASSERT_TRUE(Drain([this] { return Has(14) && Has(GC_RECORD_SESSION_STATE); }));
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    // The full sequence of one log-in: the portal accepts, the account list arrives, then the game
    // token.
    EXPECT_EQ(s_noticeCodes, (std::vector<uint32_t>{0, 4, 2}));
    for (DWORD t : s_noticeThreads)
      EXPECT_NE(t, GetCurrentThreadId());
  }
  std::vector<uint8_t> r = Records(14).back();
  // The size is asserted first because U32 reads 0 past the end, and the result check below
  // expects 0.
  ASSERT_EQ(r.size(), (size_t)GC_LOGIN_RESULT_BYTES);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_RESULT), 0u);
  EXPECT_EQ(Text(r, GC_LOGIN_AT_EMAIL, 64), "tester");
  EXPECT_EQ(Text(r, GC_LOGIN_AT_NAME, 20), "Aria");
  // The port is in network order, high byte first: 0x17 << 8 | 0xE1 = 6113, the game port given to
  // the realm in SetUp.
  EXPECT_EQ(r[GC_LOGIN_AT_ADDRESS + 2] << 8 | r[GC_LOGIN_AT_ADDRESS + 3], 6113);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_HOME), 4u);              // message 8
  EXPECT_EQ(U32(r, GC_LOGIN_AT_STATUS), 1u);            // message 20
  EXPECT_EQ(U32(r, GC_LOGIN_AT_VALUE), 0x1234u);        // message 17
  EXPECT_EQ(U32(r, GC_LOGIN_AT_TYPE), 1u);
  EXPECT_EQ(r[GC_LOGIN_AT_ACCOUNT_ID], 0xA0);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_MASK2 + 4), 0x80000000u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_FURTHER), 0xF00Du);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_RENAMES), 3u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_VALUES27), 0x27Au);      // message 27
  EXPECT_EQ(U32(r, GC_LOGIN_AT_FLAG34), 1u);            // message 34
  EXPECT_EQ(GcCharCount(), 2u);                         // messages 7
  const uint8_t* prefs;
  uint32_t prefBytes;
  EXPECT_EQ(GcApiGetAuthData(&prefs, &prefBytes), 0u);  // message 22
  EXPECT_EQ(prefBytes, 5u);

  // Without this, Has would find the session record left from the log-in and Drain could return
  // before the selection is answered.
  s_records.clear();
  GcApiSelectCharacter(L"Bram");
  ASSERT_TRUE(Drain([this] { return Has(GC_RECORD_SELECT) && Has(GC_RECORD_SESSION_STATE); }));
  EXPECT_EQ(U32(Records(GC_RECORD_SELECT).back(), 0), 0u);
  EXPECT_EQ(U32(Records(GC_RECORD_SESSION_STATE).back(), 0), 1u);
}

TEST_F(GcPortalTest, LibraryFailuresReachTheLoginResult) {
  PutLibrary(OV_PORTAL_STUB);
  bool rights = false;
  ASSERT_TRUE(GcPortalLoad(address.c_str(), &rights));
  GcApiLogin(L"locked", L"secret", nullptr);
  ASSERT_TRUE(Drain([this] { return Has(14); }));
  EXPECT_EQ(U32(Records(14).back(), 0), (uint32_t)GC_LOGIN_LIBRARY_42);
  // The library reports its error as a 16-bit value, so only the low half of the detail word is
  // compared.
  EXPECT_EQ(U32(Records(14).back(), GC_LOGIN_AT_DETAIL) & 0xFFFF, 42u);
  s_records.clear();
  GcApiLogin(L"twin", L"secret", nullptr);
  ASSERT_TRUE(Drain([this] { return Has(14); }));
  EXPECT_EQ(U32(Records(14).back(), 0), (uint32_t)GC_LOGIN_TOO_MANY_ACCOUNTS);
  EXPECT_EQ(LogCount(L"Too many Ov1 accounts associated with this portal account (n=2)"), 1);

  // With the library gone the result is recorded inside GcApiLogin itself, which is why no Drain
  // follows.
  GcPortalUnload();
  s_records.clear();
  GcApiLogin(L"tester", L"secret", nullptr);
  ASSERT_EQ(Records(14).size(), 1u);  // at once
  EXPECT_EQ(U32(Records(14).back(), 0), (uint32_t)GC_LOGIN_NO_LIBRARY);
}

TEST_F(GcPortalTest, OnlySignedCompleteLibrariesAreUsed) {
  bool rights = false;
  // TearDown deletes the archive file, so each test starts without a library and this first load
  // finds none.
  EXPECT_FALSE(GcPortalLoad(address.c_str(), &rights));  // none in the archive
  PutLibrary(OV_PORTAL_STUB, true);
  EXPECT_FALSE(GcPortalLoad(address.c_str(), &rights));
  EXPECT_FALSE(GcPortalIsLoaded());
  PutLibrary(OV_PORTAL_STUB_PARTIAL);
  EXPECT_FALSE(GcPortalLoad(address.c_str(), &rights));
  // This line is logged while entry points are bound, which shows that the partial library passed
  // the signature check and failed only for the missing function.
  EXPECT_EQ(LogCount(L"Portal function PortalCancelLogin not found in DLL"), 1);
  EXPECT_FALSE(rights);
}

TEST_F(GcPortalTest, RefusedProgramFolderLeadsToATemporaryCopyRemovedAtUnload) {
  PutLibrary(OV_PORTAL_STUB);
  wchar_t dir[MAX_PATH];
  PathGetProgramDir(dir, MAX_PATH);
  std::wstring target = std::wstring(dir) + L"\\OvLoginClient.dll";
  // A copy left by another test would make CreateDirectoryW fail, and a matching one would be
  // reused by the loader.
  DeleteFileW(target.c_str());
  // A folder of the library's name refuses the file; a copy an earlier run
  // left behind is removed.
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring leftover = std::wstring(temp) + L"OvAFFFF.tmp";
  HANDLE h = CreateFileW(leftover.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  bool rights = true;
  // Creating a file over a folder fails with access denied, and the loader goes on to a temporary
  // copy only if InIsAdministrator() holds; otherwise it reports missing rights. The empty address
  // also takes the loader's plain initialize path.
  bool loaded = GcPortalLoad(L"", &rights);
  // Removed before the assertions, so a failed one does not leave the folder blocking later loads.
  RemoveDirectoryW(target.c_str());
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(rights);
  EXPECT_EQ(GetFileAttributesW(leftover.c_str()), INVALID_FILE_ATTRIBUTES);
  auto count = [&] {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((std::wstring(temp) + L"OvA*.tmp").c_str(), &found);
    int n = 0;
    if (find != INVALID_HANDLE_VALUE) {
      do
        ++n;
      while (FindNextFileW(find, &found));
      FindClose(find);
    }
    return n;
  };
  // The planted leftover is gone and the loader's own copy is there, hence one. Unloading deletes
  // that copy too.
  EXPECT_EQ(count(), 1);
  GcPortalUnload();
  EXPECT_EQ(count(), 0);
}

}  // namespace
