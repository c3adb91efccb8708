// Single instance between two processes.
#include "base/os/instance.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

namespace {

// Plays one instance in the test process and the other in instchild.exe, so that the mutex is
// contested between two real processes. In the first test this process owns the mutex and a
// window, and the child has to find that window; in the second the child owns the mutex and ends
// while this process waits for it. The child reports through its exit code, ten times the result
// plus the no-window flag. Titles carry the process id, which keeps parallel runs off each other's
// mutex.
std::string UniqueTitle(const char* what) {
  return std::string("OvInstanceTest-") + what + "-" + std::to_string(GetCurrentProcessId());
}

std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// The arguments are widened character by character, which suits plain ASCII only. The returned
// process handle is the caller's, who passes it to WaitForExit to be closed; null means the start
// failed.
HANDLE StartChild(const std::string& arguments) {
  std::wstring exe = ModuleFolder() + L"instchild.exe";
  std::wstring commandLine = L"instchild.exe " + std::wstring(arguments.begin(), arguments.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return nullptr;
  CloseHandle(info.hThread);
  return info.hProcess;
}

// Waits for the child while answering messages sent to this thread's windows.
DWORD WaitForExit(HANDLE process, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction stays right when the tick count wraps past zero.
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs)
      return 999;
    DWORD wait = MsgWaitForMultipleObjects(1, &process, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0)
      break;
    MSG message;
    // Empties the whole queue, because the wait does not wake again for input that it has already
    // reported.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&message);
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

}  // namespace

TEST(SingleInstance, SecondInstanceFindsTheFirstOnesWindow) {
  std::string title = UniqueTitle("window");
  bool noWindow = true;
  ASSERT_EQ(0, OsSingleInstance(title.c_str(), &noWindow));
  EXPECT_FALSE(noWindow);

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  // OsSingleInstance only considers windows whose class name starts with "Tarnwick".
  windowClass.lpszClassName = "Tarnwick_Instance_Test";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("Tarnwick_Instance_Test", title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, windowClass.hInstance, nullptr);
  ASSERT_TRUE(window);
  HANDLE child = StartChild(title);
  ASSERT_TRUE(child);
  DWORD start = GetTickCount();
  EXPECT_EQ(10u, WaitForExit(child, 30000));  // 1, the flag clear
  EXPECT_LT(GetTickCount() - start, 20000u);
  DestroyWindow(window);
}

TEST(SingleInstance, AnAbandonedMutexIsTakenOver) {
  std::string title = UniqueTitle("abandoned");
  std::string eventName = title + "-release";
  // Both events must exist before the child starts, as it only opens them and never creates them.
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (eventName + "-ready").c_str());
  HANDLE first = StartChild(title + " hold " + eventName);
  ASSERT_TRUE(first);
  // Waits until the child has made its OsSingleInstance call; otherwise this process could take
  // the mutex first.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 30000));

  // The first instance ends (without releasing) while this one waits.
  std::thread ender([&] {
    // Longer than two of the 250 ms waits in OsSingleInstance, so the call below is normally
    // already waiting when the child ends.
    Sleep(600);
    SetEvent(release);
  });
  bool noWindow = true;
  EXPECT_EQ(0, OsSingleInstance(title.c_str(), &noWindow));
  EXPECT_FALSE(noWindow);
  ender.join();
  EXPECT_EQ(0u, WaitForExit(first, 30000));  // the first one had been alone
  CloseHandle(release);
  CloseHandle(ready);
}
