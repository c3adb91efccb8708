// The platform's side of the binding: the registry value and the library
// loader. Off Windows there is no service.
#include "engine/sound/artistry/artistry.h"

#ifdef _WIN32
#include <windows.h>

#include "base/os/reg.h"

namespace {

// Supplies the function table behind ArtistryPlatformOs: on Windows it reads the registry string
// and wraps the module loader, elsewhere it gives an empty folder, so ArtistryOpen ends as absent
// before loading anything.
void ReadMusicPath(wchar_t* dest, unsigned chars) {
  OsRegQueryProgramString(L"Cantaria", L"MusicPath", dest, chars);
}

void* Load(const wchar_t* path) {
  char ansi[MAX_PATH * 2];
  // The length of -1 converts the terminator as well; a path too long for the buffer gives 0 and
  // so counts as not loaded.
  int  n = WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, sizeof(ansi), nullptr, nullptr);
  if (n <= 0)
    return nullptr;
  return (void*)LoadLibraryA(ansi);
}

void* Resolve(void* library, const char* name) { return (void*)GetProcAddress((HMODULE)library, name); }

void Release(void* library) { FreeLibrary((HMODULE)library); }

const ArtistryOs kOs = {ReadMusicPath, Load, Resolve, Release};

}  // namespace

#else

namespace {

void ReadMusicPath(wchar_t* dest, unsigned chars) {
  if (chars)
    dest[0] = 0;
}
void* Load(const wchar_t*) { return nullptr; }
void* Resolve(void*, const char*) { return nullptr; }
void  Release(void*) {}

const ArtistryOs kOs = {ReadMusicPath, Load, Resolve, Release};

}  // namespace

#endif

const ArtistryOs* ArtistryPlatformOs() { return &kOs; }
