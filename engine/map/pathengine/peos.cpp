// The platform's side of the binding: the library loaded by its full path
// (so the search order never picks a copy from the current folder) and its
// export with ordinal 1. Off Windows there is no library.
#include "engine/map/pathengine/pebind.h"

#ifdef _WIN32
#include <windows.h>

#include <cstring>

namespace {

void* Load(const wchar_t* path) {
  // Full path, and the library's own dependencies looked for beside it; a
  // damaged file fails without a system dialog.
  DWORD previous = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  HMODULE library = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetThreadErrorMode(previous, nullptr);
  return (void*)library;
}

PeEntryPoint Entry(void* library) {
  FARPROC      proc = GetProcAddress((HMODULE)library, MAKEINTRESOURCEA(1));
  PeEntryPoint entry;
  static_assert(sizeof(entry) == sizeof(proc), "function pointers");
  memcpy(&entry, &proc, sizeof(entry));
  return entry;
}

void Release(void* library) { FreeLibrary((HMODULE)library); }

}  // namespace

#else

namespace {
void*        Load(const wchar_t*) { return nullptr; }
PeEntryPoint Entry(void*) { return nullptr; }
void         Release(void*) {}
}  // namespace

#endif

const PeLibraryOps* PeSystemLibrary() {
  static const PeLibraryOps s_ops = {Load, Entry, Release};
  return &s_ops;
}
