// Full paths, folders, file enumeration and free disk space.
#include "base/os/folder.h"

#include <windows.h>
#include <cstring>

#include "base/os/codepage.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "osansi.h"

// The program module: nothing sets it, so module queries name the executable.
static HMODULE s_programModule;

static bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Resolves a relative path against the process's current directory. On failure dst holds an empty
// string, and a path of MAX_PATH characters or more is refused without setting a last error.
bool PathFromString(wchar_t* dst, const wchar_t* path, unsigned dstChars) {
  ASSERT(dst);
  ASSERT(dstChars);
  wchar_t source[MAX_PATH];
  size_t length = wcslen(path);
  if (length >= MAX_PATH) {
    dst[0] = 0;
    return false;
  }
  // Working from a copy lets dst and path be the same buffer.
  memcpy(source, path, (length + 1) * sizeof(wchar_t));
  DWORD result = OsGetFullPathName(source, dstChars, dst, nullptr);
  // GetFullPathName returns the length without the terminator on success, but the size needed when
  // the buffer is too small, so a result of dstChars or more means dst was not filled.
  if (!result || result >= dstChars) {
    dst[0] = 0;
    return false;
  }
  return true;
}

// Makes baseDir the current directory for the length of one PathFromString call, so that relative
// paths resolve against it. The early returns all come before the switch and so have nothing to
// restore.
bool PathFromStringInDir(wchar_t* dst, const wchar_t* path, unsigned dstChars, const wchar_t* baseDir) {
  ASSERT(baseDir);
  ASSERT(dstChars);
  wchar_t saved[MAX_PATH];
  DWORD length = OsGetCurrentDirectory(MAX_PATH, saved);
  if (!length || length >= MAX_PATH) {
    LogMsg(2, "GetDir() failed %#x", (unsigned)GetLastError());
    dst[0] = 0;
    return false;
  }
  wchar_t source[MAX_PATH];
  size_t pathLength = wcslen(path);
  if (pathLength >= MAX_PATH) {
    dst[0] = 0;
    return false;
  }
  memcpy(source, path, (pathLength + 1) * sizeof(wchar_t));
  bool ok = OsSetCurrentDirectory(baseDir) && PathFromString(dst, source, dstChars);
  if (!ok)
    dst[0] = 0;
  // Runs on success and failure alike, even when baseDir could not be entered.
  OsSetCurrentDirectory(saved);
  return ok;
}

// A null module stands for the executable of the process. Failure is logged and leaves dst empty,
// which is all a caller can test.
void PathGetModuleFile(void* module, wchar_t* dst, unsigned dstChars) {
  ASSERT(dst);
  ASSERT(dstChars);
  wchar_t file[MAX_PATH];
  DWORD length = OsGetModuleFileName(static_cast<HMODULE>(module), file, MAX_PATH);
  // A name that was cut short comes back with the full buffer size as its length, hence the upper
  // check.
  if (!length || length >= MAX_PATH) {
    LogMsg(2, "GetModuleName() failed %#x", (unsigned)GetLastError());
    dst[0] = 0;
    return;
  }
  DWORD full = OsGetFullPathName(file, dstChars, dst, nullptr);
  if (!full || full >= dstChars) {
    LogMsg(2, "GetFullPathName() failed %#x", (unsigned)GetLastError());
    dst[0] = 0;
  }
}

void PathGetProgramFile(wchar_t* dst, unsigned dstChars) { PathGetModuleFile(nullptr, dst, dstChars); }

void PathGetProgramModuleFile(wchar_t* dst, unsigned dstChars) { PathGetModuleFile(s_programModule, dst, dstChars); }

// Returns the length without the terminator, or 0 with dst empty on failure.
unsigned PathGetPersonalDir(wchar_t* dst, unsigned dstChars) {
  ASSERTMSG(dstChars >= MAX_PATH, "chars>=MAX_PATH");
  wchar_t folder[MAX_PATH];
  HRESULT result = OsGetPersonalFolder(folder);
  size_t length = SUCCEEDED(result) ? wcslen(folder) : 0;
  if (FAILED(result) || !length || length >= dstChars) {
    LogMsg(2, "GetPersonalDir() failed %#x", (unsigned)result);
    dst[0] = 0;
    return 0;
  }
  memcpy(dst, folder, (length + 1) * sizeof(wchar_t));
  return (unsigned)length;
}

void PathGetTempDir(wchar_t* dst, unsigned dstChars) {
  ASSERT(dstChars);
  DWORD length = OsGetTempPath(dstChars, dst);
  if (!length || length >= dstChars) {
    const wchar_t fallback[] = L"C:\\temp\\";
    // The fallback is cut to fit: with dstChars 4, three characters are copied and dst becomes
    // "C:\".
    size_t chars = wcslen(fallback) < dstChars - 1 ? wcslen(fallback) : dstChars - 1;
    memcpy(dst, fallback, chars * sizeof(wchar_t));
    dst[chars] = 0;
  }
}

void OsInitFolders() {
  wchar_t folder[MAX_PATH];
  PathGetProgramDir(folder, MAX_PATH);
  // An empty folder means the lookup failed; the current directory then stays as it was.
  if (folder[0])
    OsSetCurrentDirectory(folder);
}

// Cuts a full path back to its folder (no final separator unless a root).
static void CutToFolder(wchar_t* path) {
  // "C:\a\b.txt" is first cut after its last separator to "C:\a\", then to "C:\a". "C:\b.txt"
  // stops at "C:\", because the separator after a colon is kept: "C:" alone would mean the current
  // folder of that drive.
  size_t length = wcslen(path);
  while (length && !IsSeparator(path[length - 1]))
    --length;
  while (length > 1 && IsSeparator(path[length - 1]) && path[length - 2] != L':')
    --length;
  path[length] = 0;
}

// Without PATH_CREATE_SYSERR the result is 0 for success, 1 for a general failure, 2 for access
// denied, 3 when something other than a folder has the name, and 4 for a folder that was already
// there, if PATH_CREATE_REPORT_SOME asks for it. With PATH_CREATE_SYSERR it is a Windows error
// code.
unsigned PathCreateDirectory(const wchar_t* path, unsigned flags) {
  wchar_t full[MAX_PATH];
  if (!PathFromString(full, path, MAX_PATH)) {
    // PathFromString can fail on length alone with no Windows error set, so a zero here is
    // replaced to keep the failure from reading as success.
    DWORD error = GetLastError();
    return (flags & PATH_CREATE_SYSERR) ? (error ? error : ERROR_FILENAME_EXCED_RANGE) : 1;
  }
  if (flags & PATH_CREATE_FILE)
    CutToFolder(full);

  if (flags & PATH_CREATE_PARENTS) {
    // Skip leading separators and the first component (drive or server).
    size_t at = 0;
    while (IsSeparator(full[at]))
      ++at;
    while (full[at] && !IsSeparator(full[at]))
      ++at;
    for (; full[at]; ++at) {
      // Only the first separator of a run ends a component. For "C:\a\b" the calls below get "C:"
      // and "C:\a"; the full path is left to the call after the loop.
      if (!IsSeparator(full[at]) || !at || IsSeparator(full[at - 1]))
        continue;
      wchar_t saved = full[at];
      full[at] = 0;
      // The result is ignored because parents usually exist already; a parent that is really
      // missing makes the final creation fail.
      OsCreateDirectory(full, nullptr);
      full[at] = saved;
    }
  }
  if (OsCreateDirectory(full, nullptr))
    return 0;
  // Read before the attribute query, which can overwrite the last error.
  DWORD error = GetLastError();
  DWORD attributes = OsGetFileAttributes(full);
  bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (flags & PATH_CREATE_SYSERR)
    return error == ERROR_ALREADY_EXISTS && isFolder && !(flags & PATH_CREATE_REPORT_SOME) ? 0 : error;
  if (error == ERROR_ACCESS_DENIED)
    return 2;
  if (error != ERROR_ALREADY_EXISTS || attributes == INVALID_FILE_ATTRIBUTES)
    return 1;
  if (!isFolder)
    return 3;
  return (flags & PATH_CREATE_REPORT_SOME) ? 4 : 0;
}

// Returns whether the folder itself was removed; how far the climb through the parents got is not
// reported.
bool PathRemoveDirectory(const wchar_t* path, unsigned flags) {
  wchar_t full[MAX_PATH];
  if (!PathFromString(full, path, MAX_PATH))
    return false;
  if (flags & PATH_REMOVE_FILE)
    CutToFolder(full);
  bool removedFirst = false;
  for (;;) {
    DWORD attributes = OsGetFileAttributes(full);
    // Links to folders are left alone. Windows refuses to remove a folder that is not empty, and
    // that is what normally ends the climb.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !OsRemoveDirectory(full))
      break;
    removedFirst = true;
    if (!(flags & PATH_REMOVE_PARENTS))
      break;
    // The parent: without the last component and the separators before it.
    size_t length = wcslen(full), cut = length;
    // "C:\a\b" loses "b", then the separator before it, and becomes "C:\a".
    while (cut && IsSeparator(full[cut - 1]))
      --cut;
    while (cut && !IsSeparator(full[cut - 1]))
      --cut;
    while (cut && IsSeparator(full[cut - 1]))
      --cut;
    if (cut == length || !cut)
      break;
    full[cut] = 0;
  }
  return removedFirst;
}

bool PathDeleteFile(const wchar_t* path) { return OsDeleteFile(path) != 0; }

bool PathIsFile(const wchar_t* path) {
  DWORD attributes = OsGetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Matches exactly "." and "..", so a name such as ".cfg" is still listed. Following these two
// entries would make the recursive search revisit the same folders.
static bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]));
}

// The hidden and system rules; 0 when the entry is left out, else the
// kind bits they add plus 1.
static uint32_t AttributeKind(DWORD attributes, uint32_t flags, bool* allowed) {
  // The bits are returned as they are, and the verdict goes through allowed. An entry both hidden
  // and system needs both flags: with PATH_FIND_HIDDEN alone, the second test clears allowed
  // again.
  uint32_t kind = 0;
  *allowed = true;
  if (attributes & FILE_ATTRIBUTE_HIDDEN) {
    kind |= PATH_FIND_HIDDEN;
    *allowed &= (flags & PATH_FIND_HIDDEN) != 0;
  }
  if (attributes & FILE_ATTRIBUTE_SYSTEM) {
    kind |= PATH_FIND_SYSTEM;
    *allowed &= (flags & PATH_FIND_SYSTEM) != 0;
  }
  return kind;
}

// Appends to result without clearing it, which the recursion relies on: matches in the pattern's
// own folder come first, then those of each sub-folder.
void PathFindFiles(CArray<PathFoundFile>* result, const wchar_t* pattern, uint32_t flags) {
  if (result->GrowStep() < 64)
    result->SetGrowStep(64);
  wchar_t folder[MAX_PATH];
  PathGetDir(folder, pattern, MAX_PATH);

  WIN32_FIND_DATAW data;
  HANDLE find = OsFindFirstFile(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // Finding nothing is an ordinary outcome and is not logged. No failure here returns early,
    // since sub-folders may still hold matches.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      char narrow[MAX_PATH];
      OsStrToNarrow(narrow, pattern, MAX_PATH);
      LogMsg(2, "PathFindFiles(%s) failed %#x", narrow, (unsigned)error);
      // Puts the error back for the caller, as the conversion and logging may have changed it.
      SetLastError(error);
    }
  } else {
    do {
      bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      // In this do-while loop, continue jumps to the OsFindNextFile condition, so a skipped entry
      // still advances the search.
      if (isFolder ? !(flags & PATH_FIND_FOLDERS) || IsDotEntry(data.cFileName) : !(flags & PATH_FIND_FILES))
        continue;
      bool allowed;
      uint32_t kind = AttributeKind(data.dwFileAttributes, flags, &allowed);
      if (!allowed)
        continue;
      PathFoundFile* entry = result->New();
      entry->kind = kind | (isFolder ? PATH_FIND_FOLDERS : PATH_FIND_FILES);
      // The high half counts units of 4 GiB: high 1 and low 0 give 4294967296 bytes.
      entry->size = (uint64_t)data.nFileSizeHigh << 32 | data.nFileSizeLow;
      entry->lastWrite = (uint64_t)data.ftLastWriteTime.dwHighDateTime << 32 | data.ftLastWriteTime.dwLowDateTime;
      PathCombine(entry->path, folder, data.cFileName, MAX_PATH);
    } while (OsFindNextFile(find, &data));
    FindClose(find);
  }

  if (!(flags & PATH_FIND_RECURSE) && !wcsstr(pattern, L"**"))
    return;
  const wchar_t* namePattern = PathFindFileName(pattern);
  wchar_t all[MAX_PATH];
  // Sub-folders need a listing of their own, because a name pattern such as "*.txt" would not
  // match a folder called "a".
  PathCombine(all, folder, L"*", MAX_PATH);
  find = OsFindFirstFile(all, &data);
  if (find == INVALID_HANDLE_VALUE)
    return;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotEntry(data.cFileName))
      continue;
    bool allowed;
    // Only the verdict matters here: a hidden or system folder is not entered unless its flag is
    // set, even if files inside it would match.
    AttributeKind(data.dwFileAttributes, flags, &allowed);
    if (!allowed)
      continue;
    // A path cut at MAX_PATH would name this folder again (or another one):
    // a sub-folder whose pattern does not fit is left out.
    if (wcslen(folder) + 1 + wcslen(data.cFileName) + 1 + wcslen(namePattern) >= MAX_PATH)
      continue;
    wchar_t sub[MAX_PATH], subPattern[MAX_PATH];
    PathCombine(sub, folder, data.cFileName, MAX_PATH);
    PathCombine(subPattern, sub, namePattern, MAX_PATH);
    // This level's search handle stays open, and its path buffers stay on the stack, until the
    // deeper levels return.
    PathFindFiles(result, subPattern, flags);
  } while (OsFindNextFile(find, &data));
  FindClose(find);
}

// Returns the free bytes on the volume holding path. 0 means either a full disk or a failed query.
uint64_t OsGetDiskFree(const wchar_t* path) {
  wchar_t root[MAX_PATH + 1];
  size_t length = wcslen(path);
  if (length >= MAX_PATH)
    return 0;
  memcpy(root, path, (length + 1) * sizeof(wchar_t));
  // The extra element of root is for this separator: a path of 259 characters puts it at index 259
  // and the terminator at 260. An empty path becomes "\", the root of the current drive.
  if (!length || !IsSeparator(root[length - 1])) {
    root[length] = L'\\';
    root[length + 1] = 0;
  }
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  ULARGE_INTEGER toCaller, total, free;
  if (!OsIsAnsiMode()) {
    typedef BOOL(WINAPI * FreeProc)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    auto getFree = reinterpret_cast<FreeProc>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExW")));
    // The function is looked up at run time, and the cluster query further down serves systems
    // that lack it. If it exists but fails, the answer is 0 with no second attempt.
    if (getFree) {
      if (!getFree(root, &toCaller, &total, &free))
        return 0;
      // A disk quota can leave the caller less than the volume has free, so the smaller figure
      // counts.
      return toCaller.QuadPart < free.QuadPart ? toCaller.QuadPart : free.QuadPart;
    }
  } else {
    typedef BOOL(WINAPI * FreeProc)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    auto getFree = reinterpret_cast<FreeProc>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExA")));
    char narrow[MAX_PATH];
    OsStrToNarrow(narrow, root, MAX_PATH);
    if (getFree) {
      if (!getFree(narrow, &toCaller, &total, &free))
        return 0;
      return toCaller.QuadPart < free.QuadPart ? toCaller.QuadPart : free.QuadPart;
    }
    DWORD sectors, bytes, freeClusters, clusters;
    if (!GetDiskFreeSpaceA(narrow, &sectors, &bytes, &freeClusters, &clusters))
      return 0;
    return (uint64_t)sectors * bytes * freeClusters;
  }
  DWORD sectors, bytes, freeClusters, clusters;
  if (!GetDiskFreeSpaceW(root, &sectors, &bytes, &freeClusters, &clusters))
    return 0;
  // The cast comes first so that the product is 64 bits wide: 8 sectors of 512 bytes times 1048576
  // clusters is 4 GiB, which would wrap to 0 in 32 bits.
  return (uint64_t)sectors * bytes * freeClusters;
}
