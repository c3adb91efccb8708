// Self-patching: the running executable is replaced by a downloaded one
// through a temporary copy. Files are never overwritten in place: the new
// bytes go to a sibling that is flushed and then moved over the old file, so
// a failed write or a crash leaves the old executable as it was. Written
// files keep the folder's inherited access rights.
#include "ospatch.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "base/os/codepage.h"
#include "base/os/install.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

namespace {

// Non-null exactly while this process holds the lock, so it also serves as the flag that makes a
// second lock or unlock do nothing.
HANDLE s_mutex;
uint64_t s_failWritesAfter = ~uint64_t(0);

constexpr unsigned kChunk = 65536;

// Number 7 turns Ov.exe into Ov.007. Callers stay below 1000, so the dot, three digits and
// terminator fit in ext.
void WithNumber(wchar_t* dest, const wchar_t* path, unsigned number, unsigned chars) {
  wchar_t ext[8];
  StrPrintf(ext, 8, L".%03u", number);
  PathAddExtension(dest, path, ext, chars);
}

bool Exists(const wchar_t* path) { return OsGetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Errors that may pass once another process ends or closes the file. A running executable can
// report access denied instead of a sharing violation, so both count.
bool IsHeld(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED; }

// format is expected to hold one %s, which receives the path in narrow form.
[[noreturn]] void FatalPath(const char* format, const wchar_t* path) {
  char narrow[MAX_PATH];
  OsStrToNarrow(narrow, path, MAX_PATH);
  static char text[256];
  snprintf(text, sizeof(text), format, narrow);
  ErrAssert(text, nullptr, 0);
}

// Source and target share a folder, so this is a rename and not a copy; write-through makes the
// call return after the move has reached the disk.
bool MoveReplacing(const wchar_t* from, const wchar_t* to) {
  if (OsIsAnsiMode()) {
    char a[MAX_PATH], b[MAX_PATH];
    OsStrToNarrow(a, from, MAX_PATH);
    OsStrToNarrow(b, to, MAX_PATH);
    return MoveFileExA(a, b, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Writes the bytes to a new sibling (the highest free ".0xx" name, so that
// moved-aside files take the lowest); false, with nothing left, on failure.
bool WriteSibling(const wchar_t* path, const void* bytes, unsigned count, wchar_t* sibling) {
  HANDLE file = INVALID_HANDLE_VALUE;
  // Tries .099 down to .000. CREATE_NEW refuses a name that exists, so no other file is
  // overwritten, and the loop ends with sibling holding the name that was created.
  for (unsigned i = 100; i-- > 0 && file == INVALID_HANDLE_VALUE;) {
    WithNumber(sibling, path, i, MAX_PATH);
    file = OsCreateFile(sibling, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE)
    return false;
  const uint8_t* at = static_cast<const uint8_t*>(bytes);
  uint64_t written = 0;
  bool ok = true;
  while (written < count) {
    DWORD chunk = count - written < kChunk ? (DWORD)(count - written) : kChunk;
    // Cuts the chunk at the test limit. With a limit of 70000 and 100000 bytes, the chunks are
    // 65536 and 4464; the next is 0 and fails as a full disk. The default limit is never reached,
    // since count has 32 bits.
    if (written + chunk > s_failWritesAfter)
      chunk = written < s_failWritesAfter ? (DWORD)(s_failWritesAfter - written) : 0;
    DWORD done = 0;
    if (!chunk || !WriteFile(file, at + written, chunk, &done, nullptr) || done != chunk) {
      LogMsg(2, "OsPatch: write failed [%u]", chunk ? (unsigned)GetLastError() : (unsigned)ERROR_DISK_FULL);
      ok = false;
      break;
    }
    written += done;
  }
  if (ok && !FlushFileBuffers(file))
    ok = false;
  if (!CloseHandle(file)) {
    LogMsg(2, "OsPatch: close failed [%u]", (unsigned)GetLastError());
    ok = false;
  }
  // Comes after the close because the file was opened without sharing and could not be deleted
  // before.
  if (!ok)
    OsDeleteFile(sibling);
  return ok;
}

}  // namespace

void IOsPatchFailWritesAfter(uint64_t bytes) { s_failWritesAfter = bytes; }

// A leftover under the name is deleted first. One still in use survives that, the move onto it
// fails and the next number is tried. On success aside holds the new name, otherwise it is empty.
bool IOsPatchMoveAside(const wchar_t* path, wchar_t* aside, unsigned chars) {
  for (unsigned i = 0; i < 100; ++i) {
    WithNumber(aside, path, i, chars);
    OsDeleteFile(aside);
    if (OsMoveFile(path, aside))
      return true;
  }
  aside[0] = 0;
  return false;
}

// Not counted: further calls in this process return at once, and a single OsPatchUnlock releases
// the lock.
void OsPatchLock() {
  if (s_mutex)
    return;
  s_mutex = CreateMutexW(nullptr, TRUE, L"TW-Mutex-OsPatch");
  if (!s_mutex)
    FATAL("CreateMutex");
  // Must be read directly after CreateMutexW. Ownership is granted on creation just to the process
  // that made the mutex; any other has to wait for it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // An abandoned mutex is owned by this thread as well.
    DWORD result = WaitForSingleObject(s_mutex, INFINITE);
    ASSERTMSG(result == WAIT_OBJECT_0 || result == WAIT_ABANDONED, "result");
  }
}

// Has to run on the thread that took the lock, since ReleaseMutex fails on another one and the
// assertion then ends the program.
void OsPatchUnlock() {
  if (!s_mutex)
    return;
  BOOL result = ReleaseMutex(s_mutex);
  ASSERTMSG(result, "result");
  CloseHandle(s_mutex);
  s_mutex = nullptr;
}

// Writes the sibling, then moves it over path. If that is refused, the old file is renamed out of
// the way once, and after that the move is retried for up to waitMs. After a success the
// moved-aside file may remain; OsPatchFinish removes it at a later start.
bool OsPatch(const wchar_t* path, const void* bytes, unsigned count, unsigned waitMs) {
  DWORD attributes = OsGetFileAttributes(path);
  // A read-only file cannot be replaced by a move, so the attribute has to go first.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    OsSetFileAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  wchar_t sibling[MAX_PATH];
  if (!WriteSibling(path, bytes, count, sibling))
    return false;
  wchar_t aside[MAX_PATH] = L"";
  unsigned waited = 0;
  for (bool first = true;; first = false) {
    if (MoveReplacing(sibling, path))
      return true;
    // Saved here because the calls below overwrite the last error, which decides whether waiting
    // makes sense.
    DWORD error = GetLastError();
    // A file in use (a running program, a reader) may still be renamed.
    if (first && Exists(path) && IOsPatchMoveAside(path, aside, MAX_PATH))
      continue;
    if (!IsHeld(error) || waited >= waitMs)
      break;
    // The last step is shortened to fit the limit: a waitMs of 120 sleeps 50, 50 and 20 ms, then
    // gives up. With 0 there is no sleep at all.
    unsigned step = waitMs - waited < 50 ? waitMs - waited : 50;
    Sleep(step);
    waited += step;
  }
  OsDeleteFile(sibling);
  // Puts the old program back under its name, unless something exists there by now.
  if (aside[0] && !Exists(path))
    OsMoveFile(aside, path);
  return false;
}

// Starts application with this process's own arguments and does not wait for it. The line is built
// in a heap buffer because CreateProcessW may write to it.
bool OsPatchRunImage(const wchar_t* application, bool imageFlag) {
  wchar_t* line = static_cast<wchar_t*>(ALLOC(OS_COMMAND_LINE_CHARS * sizeof(wchar_t)));
  if (!OsPatchCommandLine(line, OS_COMMAND_LINE_CHARS, application, OsCommandLineArguments(OsGetCommandLine()),
                          imageFlag)) {
    LogMsg(2, "OsPatch: command line too long");
    FREE(line);
    return false;
  }
  PROCESS_INFORMATION info{};
  BOOL started;
  // Twice the size, since a character can take two bytes in a double-byte code page. The narrow
  // line serves both CreateProcessA and the WinExec fallback.
  char* narrow = static_cast<char*>(ALLOC(OS_COMMAND_LINE_CHARS * 2));
  OsStrToNarrow(narrow, line, OS_COMMAND_LINE_CHARS * 2);
  if (OsIsAnsiMode()) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    char app[MAX_PATH];
    OsStrToNarrow(app, application, MAX_PATH);
    started = CreateProcessA(app, narrow, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
  } else {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started = CreateProcessW(application, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
  }
  bool ok = started != 0;
  if (ok) {
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  } else {
    LogMsgW(2, L"CreateProcess(%s) failed [%u]", line, (unsigned)GetLastError());
    UINT result = WinExec(narrow, SW_SHOW);
    // WinExec reports success with a value above 31; smaller ones are error codes.
    ok = result >= 32;
    if (!ok)
      LogMsg(2, "WinExec(%s) failed [%u, %u]", narrow, result, (unsigned)GetLastError());
  }
  FREE(narrow);
  FREE(line);
  return ok;
}

// The lock is taken and not released here. The started copy therefore waits in OsPatchLock until
// this process unlocks or ends; in the latter case the wait returns WAIT_ABANDONED.
void OsPatchLaunch(const void* image, unsigned bytes, const wchar_t* target, bool imageFlag) {
  OsPatchLock();
  wchar_t path[MAX_PATH];
  DWORD attributes = target ? OsGetFileAttributes(target) : INVALID_FILE_ATTRIBUTES;
  // A target that is missing or is a folder falls back to the running program's own path.
  if (target && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    StrCopy(path, target, MAX_PATH);
  else
    PathGetProgramFile(path, MAX_PATH);
  wchar_t written[MAX_PATH];
  StrCopy(written, path, MAX_PATH);
  // With no bytes nothing is written and the program at path is started as it is.
  if (bytes) {
    // Tries .tmp, then .000 up to .999. A name that exists but could not be replaced is probably
    // in use, so the next one is tried; if it does not even exist, the folder cannot be written
    // and another number would not help.
    for (unsigned i = 0;; ++i) {
      if (i == 0)
        PathAddExtension(written, path, L".tmp", MAX_PATH);
      else
        WithNumber(written, path, i - 1, MAX_PATH);
      if (OsPatch(written, image, bytes, 0))
        break;
      if (!Exists(written) || i == 1000)
        FatalPath("Unable to write patch file '%s'", written);
    }
  }
  if (!OsPatchRunImage(written, imageFlag))
    FatalPath("Unable to execute patch file '%s'", written);
}

// Returns 0 when this temporary copy has installed and started the real program, with the lock
// still held until the process ends. Otherwise it unlocks and returns 1, also when the copy could
// not do its work.
unsigned OsPatchFinish() {
  OsPatchLock();
  wchar_t self[MAX_PATH];
  PathGetProgramFile(self, MAX_PATH);
  if (OsPatchIsTemporaryCopy(self)) {
    wchar_t real[MAX_PATH];
    PathAddExtension(real, self, L".exe", MAX_PATH);
    HANDLE file = OsCreateFile(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD size = GetFileSize(file, nullptr);
      // At least one byte is requested, so a null pointer stands for an unknown size and not for
      // an empty file.
      void* bytes = size != INVALID_FILE_SIZE ? ALLOC(size ? size : 1) : nullptr;
      DWORD read = 0;
      bool whole = bytes && ReadFile(file, bytes, size, &read, nullptr) && read == size;
      CloseHandle(file);
      // The order matters: the real file is replaced before it is run, and a short read stops
      // both. The 2000 ms give the program that started this copy time to end and release its
      // file.
      bool started = whole && OsPatch(real, bytes, size, 2000) && OsPatchRunImage(real, false);
      if (bytes)
        FREE(bytes);
      if (started)
        return 0;
    }
  } else {
    wchar_t path[MAX_PATH];
    PathAddExtension(path, self, L".tmp", MAX_PATH);
    // The temporary copy goes; the one that started this program may take a
    // moment to end, and one that still runs then is moved aside under a
    // numbered name (removed below, or at a later start).
    DWORD attributes = OsGetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      OsSetFileAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    // Up to 40 sleeps of 50 ms. The loop ends early when the file is deleted or was never there,
    // and at once on an error that waiting would not cure.
    for (unsigned waited = 0; !OsDeleteFile(path); waited += 50) {
      DWORD error = GetLastError();
      if (!Exists(path))
        break;
      if (!IsHeld(error) || waited >= 2000) {
        wchar_t aside[MAX_PATH];
        if (!IOsPatchMoveAside(path, aside, MAX_PATH))
          LogMsgW(2, L"OsPatch: the patch file %s stays", path);
        break;
      }
      Sleep(50);
    }
    // Every moved-aside file goes, not only those before a gap.
    for (unsigned i = 0; i < 100; ++i) {
      WithNumber(path, self, i, MAX_PATH);
      OsDeleteFile(path);
    }
  }
  OsPatchUnlock();
  return 1;
}

void OsRelaunchMediaCenter() {
  if (!GetSystemMetrics(SM_MEDIACENTER))
    return;
  wchar_t shell[MAX_PATH];
  DWORD length = ExpandEnvironmentStringsW(L"%SystemRoot%\\ehome\\ehshell.exe", shell, MAX_PATH);
  // The length includes the terminator; one above MAX_PATH means the path did not fit and shell
  // must not be used.
  if (!length || length > MAX_PATH || !Exists(shell))
    return;
  ShellExecuteW(nullptr, L"open", shell, nullptr, nullptr, SW_SHOWNORMAL);
}
