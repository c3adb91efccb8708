// The install folder: the proposal and the test that it can be created and
// written and has room. Only folders the test created are removed again.
#include <windows.h>

#include <cwchar>
#include <initializer_list>

#include "base/os/codepage.h"
#include "base/os/folder.h"
#include "base/os/install.h"
#include "base/os/reg.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/err.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "ininstall.h"

namespace {

// Proposes an install folder and checks a chosen one by really creating it and writing a file
// there. WriteTest does the work and reports how many folder levels it made; callers pass that
// number to RemoveCreated, or leave the folders in place as InFolderWriteTest does.
// InFolderValidate adds the free-space check and the message to the player.
// InFolderGetDefaultDirectory tries its sources in order and takes the first that serves. The
// value below replaces the measured free space unless it is all ones.
uint64_t s_freeSpace = ~uint64_t(0);

bool Exists(const wchar_t* path) { return OsGetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Cuts the last level off in place. "C:\Games\New" becomes "C:\Games", which is not cut further:
// its separator is at index 2, and the drive root is not a folder to create or remove.
bool Parent(wchar_t* path) {
  wchar_t* slash = StrRChr(path, L'\\');
  if (!slash || slash - path < 3)
    return false;
  *slash = 0;
  return true;
}

void TrimSeparator(wchar_t* path) {
  unsigned length = StrLen(path);
  // Stopping at three characters keeps "C:\" whole; "C:" would mean the drive's current folder.
  while (length > 3 && (path[length - 1] == L'\\' || path[length - 1] == L'/'))
    path[--length] = 0;
}

// How many folders of the full path do not exist yet.
unsigned MissingLevels(const wchar_t* full) {
  wchar_t at[MAX_PATH];
  StrCopy(at, full, MAX_PATH);
  unsigned missing = 0;
  while (!Exists(at)) {
    ++missing;
    if (!Parent(at))
      break;
  }
  return missing;
}

// Removes, deepest first, the levels the test created while they are empty.
void RemoveCreated(const wchar_t* folder, unsigned levels) {
  // Works on a copy, as the caller still needs the path. Windows refuses to remove a folder that
  // is not empty, and the first refusal ends the loop, so files placed there survive. An empty
  // path or zero levels removes nothing.
  wchar_t at[MAX_PATH];
  StrCopy(at, folder, MAX_PATH);
  for (unsigned i = 0; i < levels && at[0] && OsRemoveDirectory(at); ++i) {
    if (!Parent(at))
      break;
  }
}

// Returns 0 or a system error code. On success path and out hold the full path, the folder exists,
// and the caller must deal with the created levels. On failure out is empty, created is 0 and path
// is unchanged, so a later RemoveCreated call does nothing. out needs room for MAX_PATH
// characters.
unsigned WriteTest(unsigned chars, wchar_t* path, wchar_t* out, unsigned* created) {
  out[0] = 0;
  *created = 0;
  if (!path[0])
    return ERROR_PATH_NOT_FOUND;
  wchar_t full[MAX_PATH];
  if (!PathFromString(full, path, MAX_PATH)) {
    DWORD error = GetLastError();
    return error ? error : ERROR_PATH_NOT_FOUND;
  }
  TrimSeparator(full);
  // Must be counted before the creation; afterwards every level would exist.
  unsigned missing = MissingLevels(full);
  unsigned error = PathCreateDirectory(full, PATH_CREATE_PARENTS | PATH_CREATE_SYSERR);
  if (error) {
    RemoveCreated(full, missing);
    return error;
  }
  wchar_t file[MAX_PATH];
  PathCombine(file, full, L"_temp$.dat", MAX_PATH);
  HANDLE handle = OsCreateFile(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Read before RemoveCreated, whose system calls can overwrite the error.
    error = GetLastError();
    RemoveCreated(full, missing);
    return error ? error : ERROR_ACCESS_DENIED;
  }
  // Closing also deletes the file, which must be gone before a created folder can be removed.
  CloseHandle(handle);
  StrCopy(path, full, chars);
  StrCopy(out, full, MAX_PATH);
  *created = missing;
  return 0;
}

// A candidate: the folder + "\" + the game name, written and removed again.
bool TryCandidate(const wchar_t* folder, unsigned chars, wchar_t* directory) {
  if (!folder[0])
    return false;
  wchar_t path[MAX_PATH], out[MAX_PATH];
  PathCombine(path, folder, IInStrGetLocalizedGameName(), MAX_PATH);
  unsigned created;
  unsigned error = WriteTest(MAX_PATH, path, out, &created);
  // Runs before the error check, which is harmless because a failed test leaves no levels to
  // remove.
  RemoveCreated(out, created);
  if (error)
    return false;
  StrCopy(directory, path, chars);
  return true;
}

}  // namespace

void IInSetFreeSpace(uint64_t bytes) { s_freeSpace = bytes; }

unsigned InFolderWriteTest(unsigned chars, wchar_t* path, wchar_t* outFolder) {
  unsigned created;
  return WriteTest(chars, path, outFolder, &created);
}

// Returns 1 when the folder can be used, or 0 after telling the player why not. An empty message
// stands for success. Folders made by the test are removed either way, before the message is
// shown.
unsigned InFolderValidate(void* owner, unsigned chars, wchar_t* path) {
  wchar_t out[MAX_PATH], message[1024] = L"";
  unsigned created;
  unsigned error = WriteTest(chars, path, out, &created);
  if (error) {
    wchar_t prefix[512], system[512];
    InStrGetWide(error == ERROR_PATH_NOT_FOUND ? IN_STR_CHECK_CAPTION : IN_STR_CANNOT_WRITE, 512, prefix);
    OsFormatError(error, 512, system);
    swprintf(message, 1024, L"%ls %ls (%u)", prefix, system, error);
  } else {
    uint64_t free = s_freeSpace != ~uint64_t(0) ? s_freeSpace : OsGetDiskFree(out);
    // Megabytes are decimal and rounded down: 3599999999 bytes count as 3599 and fail a limit of
    // 3600.
    uint64_t available = free / 1000000;
    unsigned required = OsIsAnsiMode() ? 2000 : 3600;
    if (available < required) {
      char narrow[1024];
      StrPrintfA(narrow, sizeof(narrow), InStrGet(IN_STR_LOW_DISK), required, (unsigned)available);
      OsStrToWide(message, narrow, 1024);
    }
  }
  RemoveCreated(out, created);
  if (!message[0])
    return 1;
  wchar_t caption[MAX_PATH];
  IInMessage(static_cast<HWND>(owner), message, InStrGetWide(IN_STR_CHECK_CAPTION, MAX_PATH, caption), 0);
  return 0;
}

// The order is: the recorded install path, then the program's own folder, then tested candidates.
// The first two are returned without a write test.
void InFolderGetDefaultDirectory(unsigned chars, wchar_t* directory) {
  ASSERTMSG(chars, "chars");
  ASSERTMSG(directory, "directory");
  ASSERTMSG(*IInStrGetLocalizedGameName(), "*IInStrGetLocalizedGameName()");
  wchar_t path[MAX_PATH];
  InGetInstallPath(MAX_PATH, path);
  if (path[0]) {
    PathGetDir(directory, path, chars);
    TrimSeparator(directory);
    return;
  }
  wchar_t self[MAX_PATH];
  PathGetProgramFile(self, MAX_PATH);
  const wchar_t* name = PathFindFileName(self);
  // StrCmp gives nonzero for different names, so this holds when the program is neither setup
  // program. A setup program's own folder is no proposal.
  if (StrCmp(name, L"OvSetup.exe") && StrCmp(name, L"OvSetupFull.exe")) {
    PathGetDir(directory, self, chars);
    TrimSeparator(directory);
    return;
  }
  wchar_t folder[MAX_PATH];
  for (unsigned csidl : {0x26u, 0x05u}) {
    if (InGetFolderPath(csidl, MAX_PATH, folder) && TryCandidate(folder, chars, directory))
      return;
  }
  void* key = OsRegOpenKey(OS_REG_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", OS_REG_READ);
  OsRegQueryString(key, L"ProgramFilesDir", MAX_PATH, folder);
  OsRegClose(key);
  if (TryCandidate(folder, chars, directory))
    return;
  // The last resort is proposed untested; InFolderValidate can still reject it.
  PathCombine(directory, L"C:\\", IInStrGetLocalizedGameName(), chars);
}
