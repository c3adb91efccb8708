// The login library's loader: the signed archive copy is written beside
// the program (or, when that folder refuses, to a temporary file), loaded,
// bound and initialised.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "base/os/addr.h"
#include "base/os/folder.h"
#include "base/os/install.h"
#include "base/os/sysinfo.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "net/services/signverify.h"
#include "ov/param/param.h"
#include "ov/net/cli/gcportal.h"

namespace {

// Gets the login library out of the archive and gives the caller its entry points. GcPortalLibLoad
// verifies the signature before anything is written, reuses or writes a copy on disk, then loads
// it, binds every name and initialises it. The static variables describe the one library in use,
// and GcPortalLibUnload reads them to reverse the steps. They have no lock, so loading and
// unloading must not overlap.
constexpr wchar_t kTempPrefix[] = L"OvA";
HMODULE         s_module;
wchar_t         s_path[MAX_PATH];
bool            s_temporary;
GcPortalEntries s_entries;

// dst must have room for MAX_PATH characters; longer results are cut and stay terminated. A
// separator is added only where one is lacking, and an empty dir adds none, so the name then stays
// relative.
void Join(wchar_t* dst, const wchar_t* dir, const wchar_t* name) {
  size_t n = wcslen(dir);
  wcsncpy(dst, dir, MAX_PATH - 1);
  dst[MAX_PATH - 1] = 0;
  if (n && n < MAX_PATH - 1 && dst[n - 1] != L'\\' && dst[n - 1] != L'/')
    wcsncat(dst, L"\\", MAX_PATH - 1 - wcslen(dst));
  wcsncat(dst, name, MAX_PATH - 1 - wcslen(dst));
}

// Copies of earlier runs: the system names them OvA<hex>.tmp; those still
// loaded by another run stay.
void RemoveLeftovers(const wchar_t* tempDir) {
  wchar_t pattern[MAX_PATH];
  Join(pattern, tempDir, L"OvA*.tmp");
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE)
    return;
  do {
    wchar_t path[MAX_PATH];
    Join(path, tempDir, found.cFileName);
    DeleteFileW(path);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

// The sizes are compared first, then the content in blocks: 40000 bytes are read as 16384, 16384
// and 7232. A failed or short read counts as different, which makes the caller write the file
// again.
bool SameContent(const wchar_t* path, const uint8_t* data, uint32_t bytes) {
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE)
    return false;
  bool same = GetFileSize(f, nullptr) == bytes;
  uint8_t buffer[16384];
  for (uint32_t at = 0; same && at < bytes;) {
    DWORD want = bytes - at < sizeof(buffer) ? bytes - at : (DWORD)sizeof(buffer), got = 0;
    same = ReadFile(f, buffer, want, &got, nullptr) && got == want && !memcmp(buffer, data + at, want);
    at += want;
  }
  CloseHandle(f);
  return same;
}

bool WriteWhole(HANDLE f, const uint8_t* data, uint32_t bytes) {
  while (bytes) {
    DWORD wrote = 0;
    // A successful call that wrote nothing also ends the loop, which would otherwise never finish.
    if (!WriteFile(f, data, bytes, &wrote, nullptr) || !wrote)
      return false;
    data += wrote;
    bytes -= wrote;
  }
  return true;
}

// Deletes only a temporary copy; the one in the program folder stays for SameContent to find next
// time. The module must be freed before this, because Windows does not delete the file of a loaded
// DLL.
void Forget() {
  if (s_temporary)
    DeleteFileW(s_path);
  s_temporary = false;
  s_path[0] = 0;
}

}  // namespace

bool GcPortalLibLoad(const wchar_t* address, bool* rightsMissing, GcPortalEntries* entries) {
  *rightsMissing = false;
  OsSystemInfo info = {};
  OsGetSystemInfo(&info);
  // Accepts 5.1 (Windows XP) and later: 5.0 is refused, 5.1 and 6.0 pass.
  if (info.osMajor < 5 || (info.osMajor == 5 && info.osMinor < 1)) {
    LogMsg(2, "Portal not supported on this version of Windows (%u)", info.osMajor);
    return false;
  }
  wchar_t tempDir[MAX_PATH];
  PathGetTempDir(tempDir, MAX_PATH);
  RemoveLeftovers(tempDir);

  HFile file = FileOpenId(GC_PORTAL_ARCHIVE_FILE, FILE_OPEN_READ, nullptr);
  if (!file)
    return false;
  uint32_t bytes = 0;
  const uint8_t* data = static_cast<const uint8_t*>(FileReadAll(file, &bytes));
  uint32_t content = 0;
  // On success content is the length used from here on for comparing and writing, so the trailer
  // does not reach the disk.
  bool signedOk = data && SignVerifyTrailer(data, bytes, &content);
  if (!signedOk) {
    LogMsg(2, "Portal .dll in the archive is not signed by the project: not used");
    FileFreeBuffer(file, data);
    FileClose(file);
    return false;
  }

  wchar_t programDir[MAX_PATH];
  PathGetProgramDir(programDir, MAX_PATH);
  Join(s_path, programDir, GC_PORTAL_DLL_NAME);
  s_temporary = false;
  // A matching file is not written again, so a folder without write access, or a copy another
  // process has loaded, is no obstacle.
  if (!SameContent(s_path, data, content)) {
    HANDLE f = CreateFileW(s_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      // The only path that sets rightsMissing. An administrator, or another error, goes on to the
      // temporary copy.
      if (error == ERROR_ACCESS_DENIED && !InIsAdministrator()) {
        *rightsMissing = true;
        FileFreeBuffer(file, data);
        FileClose(file);
        s_path[0] = 0;
        return false;
      }
      // A private copy with the system's default permissions: nobody else
      // may replace it before it is loaded.
      if (!GetTempFileNameW(tempDir, kTempPrefix, 0, s_path) ||
          (s_temporary = true,
           f = CreateFileW(s_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr)) ==
              INVALID_HANDLE_VALUE) {
        LogMsg(2, "Portal .dll: no temporary copy (err=%u)", (unsigned)GetLastError());
        FileFreeBuffer(file, data);
        FileClose(file);
        Forget();
        return false;
      }
    }
    bool wrote = WriteWhole(f, data, content);
    // Read before CloseHandle, which may change the thread's last error. The file must be closed
    // before LoadLibraryW, which fails while a handle with write access is open.
    DWORD error = GetLastError();
    CloseHandle(f);
    if (!wrote) {
      LogMsgW(2, L"Portal .dll '%s' not written (err=%u)", s_path, (unsigned)error);
      DeleteFileW(s_path);
      s_temporary = false;
      FileFreeBuffer(file, data);
      FileClose(file);
      return false;
    }
  }
  FileFreeBuffer(file, data);
  FileClose(file);

  s_module = LoadLibraryW(s_path);
  if (!s_module) {
    LogMsgW(2, L"Failed to load Portal .dll '%s' err=%u", s_path, (unsigned)GetLastError());
    Forget();
    return false;
  }
  void* procs[GC_PORTAL_ENTRY_COUNT];
  // One missing name rejects the whole library, so the caller does not receive a partly filled
  // table.
  for (uint32_t i = 0; i < GC_PORTAL_ENTRY_COUNT; ++i) {
    procs[i] = reinterpret_cast<void*>(GetProcAddress(s_module, kGcPortalEntryNames[i]));
    if (!procs[i]) {
      LogMsg(2, "Portal function %s not found in DLL", kGcPortalEntryNames[i]);
      FreeLibrary(s_module);
      s_module = nullptr;
      Forget();
      return false;
    }
  }
  // The pointers are copied over the struct as a block, so its fields must be in the order of
  // kGcPortalEntryNames; this checks the size only.
  static_assert(sizeof(GcPortalEntries) == sizeof(procs));
  memcpy(&s_entries, procs, sizeof(procs));
  // The port value replaces the default port when it is given.
  uint32_t port = ParamGetValue(PARAM_VALUE_PORTAL_PORT);
  if (address && address[0]) {
    LogMsgW(1, L"Using Portal DLL %s with %u, %u, %s", s_path, GC_PORTAL_PROGRAM_ID, 0u, address);
    ExeAddr a = {};
    ExeAddrParse(&a, address, port ? port : GC_PORTAL_ADDRESS_PORT);
    s_entries.initializeWithParams(GC_PORTAL_PROGRAM_ID, 0, &a, ExeAddrGetPort(&a), GC_PORTAL_PROGRAM_NAME);
  } else {
    s_entries.initialize(port ? port : GC_PORTAL_PORT);
  }
  *entries = s_entries;
  return true;
}

void GcPortalLibUnload() {
  // Makes unloading twice, or after a failed load, do nothing.
  if (!s_module)
    return;
  // Must come before FreeLibrary: the library may have a thread of its own, and unmapping the code
  // under it would crash the process.
  s_entries.destroy();
  if (!FreeLibrary(s_module)) {
    DWORD error = GetLastError();
    wchar_t text[MAX_PATH + 64];
    swprintf(text, MAX_PATH + 63, L"Failed to unload Portal .dll '%ls' err=%u\n", s_path, (unsigned)error);
    text[MAX_PATH + 63] = 0;
    OutputDebugStringW(text);
    LogMsgW(2, L"Failed to unload Portal .dll '%s' err=%u", s_path, (unsigned)error);
  }
  s_module = nullptr;
  s_entries = {};
  Forget();
}
