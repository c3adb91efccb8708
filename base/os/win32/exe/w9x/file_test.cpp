#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/codepage.h"
#include "base/os/exe.h"
#include "base/os/win32/exe/w9x/w9x.h"

namespace {

struct TempPath {
  wchar_t path[MAX_PATH];
  explicit TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wsprintfW(path, L"%sov_file_%u_%s", dir, (unsigned)GetCurrentProcessId(), name);
    Remove();
  }
  ~TempPath() { Remove(); }
  void Remove() {
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path);
  }
  void Fill(const char* text) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(h, text, (DWORD)strlen(text), &written, nullptr);
    CloseHandle(h);
  }
  std::string Read() {
    std::string out;
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
      return "<missing>";
    char buf[4096];
    DWORD read;
    while (ReadFile(h, buf, sizeof(buf), &read, nullptr) && read)
      out.append(buf, read);
    CloseHandle(h);
    return out;
  }
};

struct Done {
  CRITICAL_SECTION lock;
  std::vector<ExeFileRequest> records;
  std::vector<unsigned> kinds;
  HANDLE gate    = nullptr;
  HANDLE entered = nullptr;  // set when a completion starts, before the gate
  Done() { InitializeCriticalSection(&lock); }
  ~Done() { DeleteCriticalSection(&lock); }
};

void Notify(ExeFile*, unsigned kind, ExeFileRequest* request, void* param) {
  Done* done = static_cast<Done*>(param);
  if (done->entered)
    SetEvent(done->entered);
  if (done->gate)
    WaitForSingleObject(done->gate, INFINITE);
  EnterCriticalSection(&done->lock);
  done->records.push_back(*request);
  done->kinds.push_back(kind);
  LeaveCriticalSection(&done->lock);
}

ExeFile* Open(const wchar_t* path, unsigned flags, unsigned* error, Done* done = nullptr, uint64_t* size = nullptr) {
  *error = 99;
  return ExeFileOpen(path, Notify, error, flags, 0, done, size, nullptr);
}

}  // namespace

TEST(W9xFile, Opens) {
  TempPath missing(L"missing");
  TempPath readOnly(L"readonly");
  readOnly.Fill("abc");
  ASSERT_TRUE(SetFileAttributesW(readOnly.path, FILE_ATTRIBUTE_READONLY));
  TempPath readShared(L"readshared");
  readShared.Fill("abc");
  // Held for reading with read sharing only: the read-write attempt fails, reading works.
  HANDLE reader = CreateFileW(readShared.path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Whether this system refuses to write a read-only file (an administrator's may not).
  HANDLE probe = CreateFileW(readOnly.path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool readOnlyEnforced = probe == INVALID_HANDLE_VALUE;
  if (!readOnlyEnforced)
    CloseHandle(probe);

  struct Case {
    const wchar_t* path;
    unsigned flags;
    bool opens;
    unsigned error;
  } cases[] = {
      {missing.path, EXE_FILE_OPEN_WRITE | EXE_FILE_OPEN_MUST_EXIST, false, FILE_ERROR_NOT_FOUND},
      {missing.path, 0, false, FILE_ERROR_NOT_FOUND},
      {missing.path, EXE_FILE_OPEN_READ_ONLY, false, FILE_ERROR_NOT_FOUND},
      {readShared.path, 0, true, FILE_ERROR_SHARING},                  // read-write failed, reading works
      {readShared.path, EXE_FILE_OPEN_WRITE, false, FILE_ERROR_SHARING},
      {readOnly.path, 0, true, readOnlyEnforced ? FILE_ERROR_ACCESS : FILE_SUCCESS},
      {readOnly.path, EXE_FILE_OPEN_READ_ONLY, true, FILE_ERROR_SHARING},  // read only, without trying
      {L"\\\\.\\NUL", 0, false, FILE_ERROR_NOT_FOUND},               // a device, not a disk file
      {missing.path, EXE_FILE_OPEN_WRITE, true, FILE_SUCCESS},          // creates it
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << row++);
    unsigned error;
    uint64_t size = 77;
    ExeFile* file = Open(c.path, c.flags, &error, nullptr, &size);
    EXPECT_EQ(file != nullptr, c.opens);
    EXPECT_EQ(error, c.error);
    if (file) {
      EXPECT_EQ(size, c.path == missing.path ? 0u : 3u);
      ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
    }
  }
  if (readOnlyEnforced) {
    unsigned error;
    EXPECT_FALSE(Open(readOnly.path, EXE_FILE_OPEN_WRITE, &error));
    EXPECT_EQ(error, FILE_ERROR_ACCESS);
  }
  CloseHandle(reader);
  EXPECT_EQ(missing.Read(), "");
}

TEST(W9xFile, SharingViolationWithAnotherProcess) {
  TempPath held(L"held");
  held.Fill("held");
  wchar_t ready[64], release[64];
  wsprintfW(ready, L"ov_holder_ready_%u", (unsigned)GetCurrentProcessId());
  wsprintfW(release, L"ov_holder_release_%u", (unsigned)GetCurrentProcessId());
  HANDLE readyEvent = CreateEventW(nullptr, TRUE, FALSE, ready);
  HANDLE releaseEvent = CreateEventW(nullptr, TRUE, FALSE, release);

  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  *wcsrchr(exe, L'\\') = 0;
  std::wstring cmd = std::wstring(L"\"") + exe + L"\\ov_w9x_holder.exe\" \"" + held.path + L"\" " + ready + L" " + release;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  HANDLE waitFor[2] = {readyEvent, pi.hProcess};
  ASSERT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, 20000), WAIT_OBJECT_0);

  for (unsigned flags : {0u, (unsigned)EXE_FILE_OPEN_WRITE, (unsigned)EXE_FILE_OPEN_READ_ONLY}) {
    unsigned error;
    ExeFile* file = Open(held.path, flags, &error);
    EXPECT_FALSE(file) << flags;
    EXPECT_EQ(error, FILE_ERROR_SHARING) << flags;
    if (file)
      ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
  }

  SetEvent(releaseEvent);
  WaitForSingleObject(pi.hProcess, 20000);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(readyEvent);
  CloseHandle(releaseEvent);

  unsigned error;
  ExeFile* file = Open(held.path, 0, &error);
  EXPECT_TRUE(file);
  if (file)
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
}

// Reads: zeros only past the end of the file; a failed read says so.
TEST(W9xFile, ReadResults) {
  TempPath path(L"read");
  path.Fill("0123456789");
  Done done;
  unsigned error;
  ExeFile* file = Open(path.path, 0, &error, &done);
  ASSERT_TRUE(file);

  char buf[8];
  memset(buf, 'x', sizeof(buf));
  ExeFileStatus status{99, 99};
  EXPECT_EQ(ExeFileRead(file, 2, buf, 4, EXE_FILE_IMMEDIATE, 0, &status), 0u);
  EXPECT_EQ(status.result, FILE_SUCCESS);
  EXPECT_EQ(status.transferred, 4u);
  EXPECT_EQ(std::string(buf, 4), "2345");

  char tail[8];
  memset(tail, 'x', sizeof(tail));
  uint32_t key = ExeFileRead(file, 7, tail, sizeof(tail), EXE_FILE_NOTIFY, 42);
  EXPECT_NE(key, 0u);
  // A failing request: the offset cannot be reached.
  char bad[4];
  uint32_t badKey = ExeFileRead(file, 0x8000000000000000ull, bad, sizeof(bad), EXE_FILE_NOTIFY, 43);
  EXPECT_EQ(ExeFileWait(file, badKey, INFINITE), 1u);
  ExeFileClose(file, IO_FILE_DONT_TRUNCATE);

  ASSERT_EQ(done.records.size(), 2u);
  // Completions of one file may run on either worker: order them by value.
  if (done.records[0].value != 42)
    std::swap(done.records[0], done.records[1]);
  const ExeFileRequest& r = done.records[0];
  EXPECT_EQ(done.kinds[0], (unsigned)NOTIFY_FILE_READ);
  EXPECT_EQ(r.value, 42u);
  EXPECT_EQ(r.key, key);
  EXPECT_EQ(r.result, FILE_SUCCESS);
  EXPECT_EQ(r.transferred, 3u);
  EXPECT_EQ(std::string(tail, 8), std::string("789\0\0\0\0\0", 8));
  EXPECT_EQ(done.records[1].value, 43u);
  EXPECT_NE(done.records[1].result, FILE_SUCCESS);
  EXPECT_EQ(done.records[1].transferred, 0u);
}

// A worker still in a request's completion no longer uses the handle: the
// close shuts it at once, so the file can be deleted straight away.
TEST(W9xFile, CloseDuringACompletionFreesTheFile) {
  TempPath path(L"closing");
  path.Fill("0123456789");
  Done done;
  done.gate    = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  done.entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  unsigned error;
  ExeFile* file = Open(path.path, 0, &error, &done);
  ASSERT_TRUE(file);
  char buf[4];
  uint32_t key = ExeFileRead(file, 0, buf, sizeof(buf), EXE_FILE_NOTIFY, 7);
  ASSERT_EQ(WaitForSingleObject(done.entered, 10000), WAIT_OBJECT_0);
  ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
  EXPECT_TRUE(DeleteFileW(path.path)) << GetLastError();
  SetEvent(done.gate);
  for (int i = 0; i < 1000; ++i) {
    EnterCriticalSection(&done.lock);
    size_t n = done.records.size();
    LeaveCriticalSection(&done.lock);
    if (n)
      break;
    Sleep(5);
  }
  ASSERT_EQ(done.records.size(), 1u);
  EXPECT_EQ(done.records[0].key, key);
  EXPECT_EQ(done.records[0].result, FILE_SUCCESS);
  CloseHandle(done.gate);
  CloseHandle(done.entered);
}

TEST(W9xFile, WriteFailureIsReported) {
  TempPath path(L"writefail");
  Done done;
  unsigned error;
  ExeFile* file = Open(path.path, EXE_FILE_OPEN_WRITE, &error, &done);
  ASSERT_TRUE(file);
  W9xFileSetWriteFault(ERROR_ACCESS_DENIED);
  ExeFileStatus status{99, 99};
  ExeFileWrite(file, 0, "abc", 3, EXE_FILE_IMMEDIATE, 0, &status);
  uint32_t key = ExeFileWrite(file, 0, "abc", 3, EXE_FILE_NOTIFY, 5);
  ExeFileWait(file, key, INFINITE);
  W9xFileSetWriteFault(0);
  uint32_t good = ExeFileWrite(file, 0, "abc", 3, EXE_FILE_NOTIFY, 6);
  ExeFileWait(file, good, INFINITE);
  ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
  EXPECT_EQ(status.result, FILE_ERROR_ACCESS);
  ASSERT_EQ(done.records.size(), 2u);
  EXPECT_EQ(done.records[0].result, FILE_ERROR_ACCESS);
  EXPECT_EQ(done.records[1].result, FILE_SUCCESS);
  EXPECT_EQ(done.records[1].transferred, 3u);
  EXPECT_EQ(path.Read(), "abc");
}

// Closing with a size cuts the file at once when nothing is queued, and after
// the requests queued before otherwise.
TEST(W9xFile, TruncationOnClose) {
  TempPath idle(L"trunc_idle");
  idle.Fill("0123456789");
  unsigned error;
  ExeFile* file = Open(idle.path, EXE_FILE_OPEN_WRITE, &error);
  ASSERT_TRUE(file);
  ExeFileClose(file, 4);
  EXPECT_EQ(idle.Read(), "0123");

  TempPath busy(L"trunc_busy");
  Done done;
  done.gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  file = Open(busy.path, EXE_FILE_OPEN_WRITE, &error, &done);
  ASSERT_TRUE(file);
  uint32_t first = ExeFileQueueNotify(file, true, 1);  // holds the worker in its completion
  uint32_t write = ExeFileWrite(file, 0, "abcdefgh", 8, EXE_FILE_NOTIFY, 2);
  ExeFileClose(file, 5);
  SetEvent(done.gate);
  EXPECT_EQ(ExeFileWait(nullptr, first, INFINITE), 1u);
  EXPECT_EQ(ExeFileWait(nullptr, write, INFINITE), 1u);
  // The cut is queued behind the write: wait for it through a later request on another file.
  TempPath other(L"trunc_other");
  ExeFile* marker = Open(other.path, EXE_FILE_OPEN_WRITE, &error);
  ASSERT_TRUE(marker);
  for (int i = 0; i < 200 && busy.Read() != "abcde"; ++i)
    Sleep(10);
  ExeFileClose(marker, IO_FILE_DONT_TRUNCATE);
  EXPECT_EQ(busy.Read(), "abcde");
  CloseHandle(done.gate);
}

// Whether the name survives the system code page unchanged.
bool FitsCodePage(const wchar_t* name) {
  BOOL lossy = FALSE;
  char narrow[MAX_PATH];
  const bool utf8 = GetACP() == CP_UTF8;
  int bytes = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, name, -1, narrow, sizeof(narrow), nullptr,
                                  utf8 ? nullptr : &lossy);
  return bytes > 0 && !lossy;
}

// Forces the narrow system functions for the scope.
struct NarrowApi {
  bool previous = OsSetAnsiMode(true);
  ~NarrowApi() { OsSetAnsiMode(previous); }
};

// On systems without wide file functions the file requests use the narrow
// ones: a Latin-1 name is created, written, read and deleted through them,
// and the wide functions see the same file.
TEST(W9xFile, NarrowApiFiles) {
  TempPath path(L"\u00e9t\u00e9_\u00fc\u00df.tmp");
  if (!FitsCodePage(path.path))
    GTEST_SKIP() << "the system code page " << GetACP() << " lacks Latin-1 letters";
  {
    NarrowApi narrow;
    Done done;
    unsigned error;
    ExeFile* file = Open(path.path, EXE_FILE_OPEN_WRITE, &error, &done);
    ASSERT_TRUE(file);
    EXPECT_EQ(error, FILE_SUCCESS);
    ExeFileStatus status{99, 99};
    ExeFileWrite(file, 0, "narrow", 6, EXE_FILE_IMMEDIATE, 0, &status);
    EXPECT_EQ(status.result, FILE_SUCCESS);
    uint32_t key = ExeFileWrite(file, 6, " path", 5, EXE_FILE_NOTIFY, 1);
    ExeFileWait(file, key, INFINITE);
    char buf[11] = {};
    ExeFileRead(file, 0, buf, sizeof(buf), EXE_FILE_IMMEDIATE, 0, &status);
    EXPECT_EQ(std::string(buf, sizeof(buf)), "narrow path");
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
  }
  // The wide functions find the file under its wide name.
  EXPECT_EQ(path.Read(), "narrow path");
  {
    NarrowApi narrow;
    unsigned error;
    uint64_t size = 0;
    ExeFile* file = Open(path.path, EXE_FILE_OPEN_READ_ONLY, &error, nullptr, &size);
    ASSERT_TRUE(file);
    EXPECT_EQ(size, 11u);
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
    EXPECT_TRUE(ExeFileDelete(path.path));
  }
  EXPECT_EQ(GetFileAttributesW(path.path), INVALID_FILE_ATTRIBUTES);
}

// The narrow functions are really the ones called: a name outside the code
// page is out of their reach, while the wide functions open it.
TEST(W9xFile, NarrowApiCannotNameOtherScripts) {
  TempPath path(L"\u4e2d\u6587.tmp");
  if (FitsCodePage(path.path))
    GTEST_SKIP() << "the system code page " << GetACP() << " holds every name";
  path.Fill("wide");
  for (bool ansi : {true, false}) {
    SCOPED_TRACE(ansi ? "narrow" : "wide");
    bool previous = OsSetAnsiMode(ansi);
    unsigned error = 99;
    ExeFile* file = s_api.fileOpen(path.path, Notify, &error, EXE_FILE_OPEN_WRITE | EXE_FILE_OPEN_MUST_EXIST, 0,
                                   nullptr, nullptr, nullptr);
    EXPECT_EQ(file != nullptr, !ansi);
    EXPECT_EQ(error == FILE_SUCCESS, !ansi);
    if (file)
      ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
    EXPECT_EQ(ExeFileDelete(path.path), !ansi);
    OsSetAnsiMode(previous);
  }
  EXPECT_EQ(GetFileAttributesW(path.path), INVALID_FILE_ATTRIBUTES);
}

// Reads the text of the message box titled "Error" to standard error, then answers it.
DWORD WINAPI AnswerErrorBox(void*) {
  for (;;) {
    HWND box = FindWindowW(nullptr, L"Error");
    if (box) {
      wchar_t text[64] = L"";
      GetDlgItemTextW(box, 0xFFFF, text, 64);
      char narrow[64];
      WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof(narrow), nullptr, nullptr);
      fprintf(stderr, "box: %s\n", narrow);
      fflush(stderr);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return 0;
    }
    Sleep(20);
  }
}

// A full disk shows "Disk full!" and ends the program with exit code 1.
TEST(W9xFileDeathTest, DiskFullEndsTheProgram) {
  TempPath path(L"diskfull");
  auto body = [&] {
    CreateThread(nullptr, 0, AnswerErrorBox, nullptr, 0, nullptr);
    unsigned error;
    ExeFile* file = Open(path.path, EXE_FILE_OPEN_WRITE, &error);
    W9xFileSetWriteFault(ERROR_DISK_FULL);
    uint32_t key = ExeFileWrite(file, 0, "abc", 3, 0, 0);
    ExeFileWait(file, key, INFINITE);
  };
  EXPECT_EXIT(body(), testing::ExitedWithCode(1), "box: Disk full!");
}

// The file layer names files by full, normal paths; anything else is a
// caller's fault, in either mode of the system functions.
TEST(W9xFileDeathTest, OpenNeedsANormalFullPath) {
  for (bool ansi : {false, true}) {
    for (const wchar_t* path : {L"relative.tmp", L"C:\\folder\\..\\file.tmp", L"C:/folder/file.tmp"}) {
      bool previous = OsSetAnsiMode(ansi);
      unsigned error;
      EXPECT_DEATH(Open(path, 0, &error), "StrCmpI") << ansi;
      OsSetAnsiMode(previous);
    }
  }
}
