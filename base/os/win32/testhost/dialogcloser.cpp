// In a death-test child (a test program started with GoogleTest's internal
// death-test flag), a thread watches for the process's crash dialog and
// presses "Don't send", so that the failure ends the child as it would end
// the program once the user answered. Other test processes start nothing.
#include <windows.h>

#include <cwchar>

namespace {

wchar_t s_caption[MAX_PATH];

BOOL CALLBACK PressDontSend(HWND window, LPARAM) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != GetCurrentProcessId())
    return TRUE;
  wchar_t className[16], caption[MAX_PATH];
  if (!GetClassNameW(window, className, 16) || wcscmp(className, L"#32770"))
    return TRUE;
  if (!GetWindowTextW(window, caption, MAX_PATH) || wcscmp(caption, s_caption))
    return TRUE;
  HWND button = GetDlgItem(window, IDCANCEL);
  if (!button)
    return TRUE;
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return FALSE;
}

DWORD WINAPI WatchForCrashDialog(void*) {
  for (;;) {
    Sleep(50);
    EnumWindows(PressDontSend, 0);
  }
}

struct DeathTestDialogCloser {
  DeathTestDialogCloser() {
    if (!wcsstr(GetCommandLineW(), L"gtest_internal_run_death_test"))
      return;
    // The dialog's caption is the executable's file name.
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (!length || length >= MAX_PATH)
      return;
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p) {
      if (*p == L'\\' || *p == L'/')
        name = p + 1;
    }
    wcsncpy(s_caption, name, MAX_PATH - 1);
    HANDLE thread = CreateThread(nullptr, 0, WatchForCrashDialog, nullptr, 0, nullptr);
    if (thread)
      CloseHandle(thread);
  }
} s_closer;

}  // namespace
