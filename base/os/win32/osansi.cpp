// Wide file and folder functions with their narrow fallbacks.
#include "osansi.h"

#include <shlobj.h>
#include <cstring>

#include "base/os/codepage.h"
#include "base/rtl/err.h"

namespace {
// A path in the system code page (MAX_PATH bytes, cut when longer).
class Narrow {
 public:
  // A null path becomes an empty string. Used as a temporary, the object lives to the end of the
  // full expression, which covers the system call it is passed to; a pointer from Get() must not
  // be kept beyond that.
  explicit Narrow(const wchar_t* text) { OsStrToNarrow(m_text, text ? text : L"", MAX_PATH); }
  const char* Get() const { return m_text; }

 private:
  char m_text[MAX_PATH];
};

// Copies a narrow result into wide text of `chars` characters; returns the
// length, or the size needed (terminator included) when it does not fit, as
// the system functions do.
DWORD ToWide(const char* narrow, DWORD narrowResult, DWORD chars, wchar_t* dest) {
  // Zero is the system's failure result. It is handed on before any other call is made, and dest
  // stays untouched.
  if (!narrowResult)
    return 0;
  wchar_t wide[MAX_PATH * 2];
  unsigned length = OsStrToWide(wide, narrow, MAX_PATH * 2);
  // Ten characters with room for ten return 11 and leave dest alone; with room for eleven they are
  // copied with their terminator and 10 is returned. Callers can thus tell the cases apart by
  // comparing the result with chars.
  if (length + 1 > chars)
    return length + 1;
  memcpy(dest, wide, (length + 1) * sizeof(wchar_t));
  return length;
}

// The two structures differ in the character type of their names, so they cannot be copied as one
// block. The name limits, MAX_PATH and 14, are the array sizes that Windows declares.
void FindDataToWide(const WIN32_FIND_DATAA& from, WIN32_FIND_DATAW* to) {
  to->dwFileAttributes = from.dwFileAttributes;
  to->ftCreationTime = from.ftCreationTime;
  to->ftLastAccessTime = from.ftLastAccessTime;
  to->ftLastWriteTime = from.ftLastWriteTime;
  to->nFileSizeHigh = from.nFileSizeHigh;
  to->nFileSizeLow = from.nFileSizeLow;
  to->dwReserved0 = from.dwReserved0;
  to->dwReserved1 = from.dwReserved1;
  OsStrToWide(to->cFileName, from.cFileName, MAX_PATH);
  OsStrToWide(to->cAlternateFileName, from.cAlternateFileName, 14);
}
}  // namespace

HANDLE OsCreateFile(const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security, DWORD disposition,
                    DWORD flags, HANDLE templateFile) {
  if (!OsIsAnsiMode())
    return CreateFileW(path, access, share, security, disposition, flags, templateFile);
  // Only the path needs converting; the remaining arguments mean the same to both system calls,
  // and failure is INVALID_HANDLE_VALUE either way.
  return CreateFileA(Narrow(path).Get(), access, share, security, disposition, flags, templateFile);
}

BOOL OsCreateDirectory(const wchar_t* path, SECURITY_ATTRIBUTES* security) {
  return OsIsAnsiMode() ? CreateDirectoryA(Narrow(path).Get(), security) : CreateDirectoryW(path, security);
}

BOOL OsRemoveDirectory(const wchar_t* path) {
  return OsIsAnsiMode() ? RemoveDirectoryA(Narrow(path).Get()) : RemoveDirectoryW(path);
}

BOOL OsDeleteFile(const wchar_t* path) {
  return OsIsAnsiMode() ? DeleteFileA(Narrow(path).Get()) : DeleteFileW(path);
}

BOOL OsMoveFile(const wchar_t* from, const wchar_t* to) {
  // Each path gets its own temporary buffer, and both last until the move has returned.
  return OsIsAnsiMode() ? MoveFileA(Narrow(from).Get(), Narrow(to).Get()) : MoveFileW(from, to);
}

HANDLE OsFindFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
  if (!OsIsAnsiMode())
    return FindFirstFileW(pattern, data);
  WIN32_FIND_DATAA narrow;
  HANDLE find = FindFirstFileA(Narrow(pattern).Get(), &narrow);
  // The narrow data is filled in only on success, so after a failed search data keeps what it
  // held.
  if (find != INVALID_HANDLE_VALUE)
    FindDataToWide(narrow, data);
  return find;
}

BOOL OsFindNextFile(HANDLE find, WIN32_FIND_DATAW* data) {
  if (!OsIsAnsiMode())
    return FindNextFileW(find, data);
  WIN32_FIND_DATAA narrow;
  // This is also the normal end of a listing. data still holds the previous entry then, so callers
  // must look at the result first.
  if (!FindNextFileA(find, &narrow))
    return FALSE;
  FindDataToWide(narrow, data);
  return TRUE;
}

DWORD OsGetCurrentDirectory(DWORD chars, wchar_t* dir) {
  ASSERT(dir);
  if (!OsIsAnsiMode())
    return GetCurrentDirectoryW(chars, dir);
  char narrow[MAX_PATH];
  DWORD result = GetCurrentDirectoryA(MAX_PATH, narrow);
  // A result of MAX_PATH or more is the size the system would have needed, and the narrow buffer
  // then holds no usable path. It is reported as 0, a failure, so unlike in wide mode the caller
  // does not learn the size.
  return result < MAX_PATH ? ToWide(narrow, result, chars, dir) : 0;
}

BOOL OsSetCurrentDirectory(const wchar_t* dir) {
  ASSERT(dir);
  return OsIsAnsiMode() ? SetCurrentDirectoryA(Narrow(dir).Get()) : SetCurrentDirectoryW(dir);
}

DWORD OsGetFileAttributes(const wchar_t* path) {
  return OsIsAnsiMode() ? GetFileAttributesA(Narrow(path).Get()) : GetFileAttributesW(path);
}

BOOL OsSetFileAttributes(const wchar_t* path, DWORD attributes) {
  return OsIsAnsiMode() ? SetFileAttributesA(Narrow(path).Get(), attributes) : SetFileAttributesW(path, attributes);
}

DWORD OsGetFullPathName(const wchar_t* path, DWORD chars, wchar_t* dest, wchar_t** filePart) {
  if (!OsIsAnsiMode())
    return GetFullPathNameW(path, chars, dest, filePart);
  char narrow[MAX_PATH];
  char* narrowPart = nullptr;
  DWORD result = GetFullPathNameA(Narrow(path).Get(), MAX_PATH, narrow, &narrowPart);
  // The full path did not fit the narrow buffer, so there is nothing to convert; dest and filePart
  // stay as they were.
  if (result >= MAX_PATH)
    return 0;
  DWORD length = ToWide(narrow, result, chars, dest);
  // When ToWide returned a needed size instead of a length, dest was not written and must not be
  // searched.
  if (filePart && length && length < chars) {
    // The file part points into the wide result: after the last separator.
    *filePart = nullptr;
    // narrowPart points into the local buffer and serves only as a sign that there is a file part.
    // Its offset cannot be reused, since in a multi-byte code page one character may take two
    // bytes and shift the position.
    if (narrowPart) {
      wchar_t* last = nullptr;
      // For C:\dir\a.txt the last separator is at index 6, so the file part starts at index 7. A
      // path that ends in a separator has no file part and gives null.
      for (wchar_t* p = dest; *p; ++p) {
        if (*p == L'\\' || *p == L'/')
          last = p;
      }
      *filePart = last && last[1] ? last + 1 : nullptr;
    }
  }
  return length;
}

DWORD OsGetModuleFileName(HMODULE module, wchar_t* dest, DWORD chars) {
  if (!OsIsAnsiMode())
    return GetModuleFileNameW(module, dest, chars);
  char narrow[MAX_PATH];
  DWORD result = GetModuleFileNameA(module, narrow, MAX_PATH);
  // A result that fills the whole buffer means the system cut the path, so it counts as a failure
  // just like 0.
  if (!result || result >= MAX_PATH)
    return 0;
  DWORD length = ToWide(narrow, result, chars, dest);
  // ToWide may return a needed size above chars. Capping it follows the wide function, where a
  // result equal to chars means that the path did not fit.
  return length < chars ? length : chars;
}

HRESULT OsGetPersonalFolder(wchar_t* dest) {
  if (!OsIsAnsiMode())
    return SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, dest);
  char narrow[MAX_PATH];
  HRESULT result = SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, narrow);
  // dest is written only on success, so callers must check the result before they use it.
  if (SUCCEEDED(result))
    OsStrToWide(dest, narrow, MAX_PATH);
  return result;
}

DWORD OsGetTempPath(DWORD chars, wchar_t* dest) {
  if (!OsIsAnsiMode())
    return GetTempPathW(chars, dest);
  char narrow[MAX_PATH];
  DWORD result = GetTempPathA(MAX_PATH, narrow);
  // The same guard as for the current directory: a needed size instead of a length means there is
  // no text to convert.
  return result < MAX_PATH ? ToWide(narrow, result, chars, dest) : 0;
}
