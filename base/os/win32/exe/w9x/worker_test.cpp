#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <vector>

#include "base/os/exe.h"
#include "base/os/win32/exe/w9x/w9x.h"

namespace {

// A scratch file in the temporary folder, removed at the end of the test.
struct TempFile {
  wchar_t path[MAX_PATH];
  explicit TempFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wsprintfW(path, L"%sov_w9x_%u_%s", dir, (unsigned)GetCurrentProcessId(), name);
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path);
  }
  ~TempFile() {
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path);
  }
};

std::atomic<DWORD> g_idleThread;
std::atomic<int> g_idleCalls;
std::atomic<bool> g_idleOtherThread;

unsigned IdleKeepToken(unsigned, unsigned worker) {
  DWORD self = GetCurrentThreadId();
  DWORD expected = 0;
  if (!g_idleThread.compare_exchange_strong(expected, self) && expected != self)
    g_idleOtherThread = true;
  EXPECT_TRUE(worker == 1 || worker == 2);
  ++g_idleCalls;
  Sleep(1);
  return 0;
}

struct Completions {
  std::vector<uint32_t> values;
  std::vector<DWORD> threads;
  std::vector<ExeFileRequest> records;
  CRITICAL_SECTION lock;
  HANDLE gate = nullptr;  // when set, the first completion waits for it
  Completions() { InitializeCriticalSection(&lock); }
  ~Completions() { DeleteCriticalSection(&lock); }
};

void Notify(ExeFile*, unsigned, ExeFileRequest* request, void* param) {
  Completions* done = static_cast<Completions*>(param);
  if (done->gate)
    WaitForSingleObject(done->gate, INFINITE);
  EnterCriticalSection(&done->lock);
  done->values.push_back(request->value);
  done->threads.push_back(GetCurrentThreadId());
  done->records.push_back(*request);
  LeaveCriticalSection(&done->lock);
}

ExeFile* OpenTemp(TempFile& temp, Completions* done) {
  unsigned error = 99;
  ExeFile* file = ExeFileOpen(temp.path, Notify, &error, EXE_FILE_OPEN_WRITE, 0, done, nullptr, nullptr);
  EXPECT_TRUE(file);
  EXPECT_EQ(error, FILE_SUCCESS);
  return file;
}

// One worker keeps the idle token, so that the other alone runs the items.
class W9xWorker : public testing::Test {
 protected:
  void SetUp() override {
    g_idleThread = 0;
    g_idleCalls = 0;
    g_idleOtherThread = false;
    ExeIdleProcAdd(IdleKeepToken);
    while (g_idleCalls < 5)
      Sleep(1);
  }
  void TearDown() override { ExeIdleProcRemove(IdleKeepToken); }
};

}  // namespace

// Work items run only on the worker that does not hold the idle token, and
// requests on one file complete in queue order.
TEST_F(W9xWorker, ItemsRunOffTheIdleWorkerInOrder) {
  TempFile temp(L"order");
  Completions done;
  ExeFile* file = OpenTemp(temp, &done);
  uint32_t last = 0;
  for (uint32_t i = 0; i < 200; ++i) {
    last = ExeFileQueueNotify(file, true, i);
    ASSERT_NE(last, 0u);
  }
  EXPECT_EQ(ExeFileWait(file, last, 10000), 1u);
  ExeFileClose(file, IO_FILE_DONT_TRUNCATE);

  ASSERT_EQ(done.values.size(), 200u);
  for (uint32_t i = 0; i < 200; ++i) {
    EXPECT_EQ(done.values[i], i);
    EXPECT_NE(done.threads[i], g_idleThread.load());
  }
  EXPECT_FALSE(g_idleOtherThread);
}

TEST_F(W9xWorker, WaitForKeys) {
  TempFile temp(L"wait");
  Completions done;
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  done.gate = gate;
  ExeFile* file = OpenTemp(temp, &done);

  // A key never issued has finished.
  EXPECT_EQ(ExeFileWait(file, 0x7654321u, 0), 1u);

  uint32_t blocked = ExeFileQueueNotify(file, true, 1);
  uint32_t behind = ExeFileQueueNotify(file, true, 2);
  EXPECT_EQ(ExeFileWait(file, behind, 0), 0u);
  EXPECT_EQ(ExeFileWait(file, blocked, 30), 0u);  // times out, leaves no waiter behind
  SetEvent(gate);
  EXPECT_EQ(ExeFileWait(file, behind, INFINITE), 1u);
  EXPECT_EQ(ExeFileWait(file, blocked, 0), 1u);
  ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
  CloseHandle(gate);
  EXPECT_EQ(done.values, (std::vector<uint32_t>{1, 2}));
}

TEST_F(W9xWorker, KeyAfterMaxIsOne) {
  TempFile temp(L"key");
  Completions done;
  ExeFile* file = OpenTemp(temp, &done);
  W9xWorkSetKeyCounter(0xFFFFFFFEu);
  uint32_t a = ExeFileQueueNotify(file, true, 0);
  uint32_t b = ExeFileQueueNotify(file, true, 0);
  uint32_t c = ExeFileQueueNotify(file, true, 0);
  EXPECT_EQ(a, 0xFFFFFFFFu);
  EXPECT_EQ(b, 1u);
  EXPECT_EQ(c, 2u);
  EXPECT_EQ(ExeFileWait(file, c, INFINITE), 1u);
  ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
  ASSERT_EQ(done.records.size(), 3u);
  EXPECT_EQ(done.records[1].key, 1u);
}

// A read that nobody waits for is carried out by a worker, whether it is
// queued while the workers look at the queue (just after another request; it
// signals none) or once they have gone back to sleep (it wakes one).
TEST_F(W9xWorker, ReadsNobodyWaitsForComplete) {
  TempFile temp(L"lazy");
  Completions done;
  ExeFile* file = OpenTemp(temp, &done);
  ExeFileStatus status{};
  ExeFileWrite(file, 0, "abcdef", 6, EXE_FILE_IMMEDIATE, 0, &status);
  ASSERT_EQ(status.result, FILE_SUCCESS);
  char buf[2][5] = {};
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    uint32_t before = ExeFileQueueNotify(file, true, 100 + i);
    EXPECT_EQ(ExeFileWait(file, before, INFINITE), 1u);
    if (i)
      Sleep(300);  // past the look
    ASSERT_NE(ExeFileRead(file, 1, buf[i], 4, EXE_FILE_NOTIFY, i), 0u);
    bool finished = false;
    for (int ms = 0; ms < 10000 && !finished; ++ms) {
      EnterCriticalSection(&done.lock);
      finished = done.values.back() == i;
      LeaveCriticalSection(&done.lock);
      if (!finished)
        Sleep(1);
    }
    ASSERT_TRUE(finished);
    EXPECT_STREQ(buf[i], "bcde");
    EXPECT_NE(done.threads.back(), GetCurrentThreadId());
  }
  ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
}
