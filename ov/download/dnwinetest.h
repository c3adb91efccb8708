#pragma once
// Shared by the download layer's Windows tests.

#include <windows.h>

// The top-level window of this process with that title (null if none): the tests of a run
// share one display, where another program's window may bear the same one. Looked up by
// FindWindowExW, which reads titles without sending messages: a title asked of a busy
// window's thread would wait on it.
inline HWND DnTestOwnWindow(const wchar_t* title) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, nullptr, title))) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId())
      return window;
  }
  return nullptr;
}
