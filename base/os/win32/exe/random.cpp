// The system's cryptographic random generator.
#include <windows.h>

#include "base/os/exe.h"

namespace {
typedef BOOLEAN(WINAPI* GenRandomProc)(PVOID, ULONG);
}

bool ExeRandomBytes(void* dest, unsigned bytes) {
  // RtlGenRandom, exported by name only.
  static GenRandomProc s_proc = reinterpret_cast<GenRandomProc>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"advapi32.dll"), "SystemFunction036")));
  return s_proc && s_proc(dest, bytes);
}
