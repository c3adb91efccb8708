#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

struct HostRun {
  DWORD code = 0xDEAD;
  DWORD ms = 0;
  std::string out;
};

std::wstring TempFolder(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  std::wstring path = std::wstring(dir) + L"ov_exe_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
  CreateDirectoryW(path.c_str(), nullptr);
  DeleteFileW((path + L"\\Tarnwick.log").c_str());
  return path;
}

// Runs the test host with the arguments; stdout goes through a file.
HostRun RunHost(const std::wstring& args, DWORD limit, void (*whileRunning)() = nullptr) {
  HostRun run;
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  *wcsrchr(exe, L'\\') = 0;
  std::wstring out = TempFolder(L"out") + L"\\stdout.txt";
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  std::wstring cmd = std::wstring(L"\"") + exe + L"\\ov_exe_host.exe\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = file;
  si.hStdError = file;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  DWORD start = GetTickCount();
  if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(file);
    return run;
  }
  CloseHandle(file);
  if (whileRunning)
    whileRunning();
  if (WaitForSingleObject(pi.hProcess, limit) != WAIT_OBJECT_0)
    TerminateProcess(pi.hProcess, 0xDEAD);
  WaitForSingleObject(pi.hProcess, 5000);
  run.ms = GetTickCount() - start;
  GetExitCodeProcess(pi.hProcess, &run.code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  HANDLE in = CreateFileW(out.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr);
  char buf[8192];
  DWORD read;
  while (ReadFile(in, buf, sizeof(buf), &read, nullptr) && read)
    run.out.append(buf, read);
  CloseHandle(in);
  return run;
}

// The thread report's log file in the data folder given to the test host.
std::wstring ReportPath(const std::wstring& folder) { return folder + L"\\Tarnwick.log"; }

std::string ReadReport(const std::wstring& folder) {
  std::string text;
  HANDLE in = CreateFileW(ReportPath(folder).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  char buf[8192];
  DWORD read;
  while (in != INVALID_HANDLE_VALUE && ReadFile(in, buf, sizeof(buf), &read, nullptr) && read)
    text.append(buf, read);
  if (in != INVALID_HANDLE_VALUE)
    CloseHandle(in);
  return text;
}

}  // namespace

// Start-up, a timer, a file write on a worker, quit from the scheduler's
// place, and a clean exit: every named thread ended, no deadlock report.
TEST(ExeEntry, StartsRunsAndStopsCleanly) {
  HostRun run = RunHost(L"clean", 30000);
  EXPECT_EQ(run.code, 0u) << run.out;
  EXPECT_NE(run.out.find("shutdown timer 1 file 1"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("threads alive 0 started"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Deadlock on shutdown"), std::string::npos) << run.out;
}

// A thread that never ends: "Deadlock on shutdown" about 10 s into exit, a
// thread report naming it in the data folder, and the process still exits.
TEST(ExeEntry, StuckThreadIsReportedAtExit) {
  std::wstring folder = TempFolder(L"stuck");
  HostRun run = RunHost(L"stuck \"" + folder + L"\"", 60000);
  EXPECT_EQ(run.code, 0u) << run.out;
  EXPECT_NE(run.out.find("Deadlock on shutdown"), std::string::npos) << run.out;
  EXPECT_GE(run.ms, 9000u);
  std::string report = ReadReport(folder);
  EXPECT_NE(report.find("Check Deadlock"), std::string::npos) << report;
  EXPECT_NE(report.find("NeverEnds"), std::string::npos) << report;
}

TEST(ExeEntry, AssertionOnAWorkerExits) {
  HostRun run = RunHost(L"assert", 20000);
  EXPECT_EQ(run.code, 1u) << run.out;
  EXPECT_LT(run.ms, 20000u);
}

namespace {
void PressChord() {
  Sleep(1500);
  const WORD keys[] = {VK_CONTROL, VK_MENU, VK_SHIFT, 'D', 'L'};
  INPUT input[5] = {};
  for (int i = 0; i < 5; ++i) {
    input[i].type = INPUT_KEYBOARD;
    input[i].ki.wVk = keys[i];
  }
  SendInput(5, input, sizeof(INPUT));
}
void ReleaseChord() {
  const WORD keys[] = {'L', 'D', VK_SHIFT, VK_MENU, VK_CONTROL};
  INPUT input[5] = {};
  for (int i = 0; i < 5; ++i) {
    input[i].type = INPUT_KEYBOARD;
    input[i].ki.wVk = keys[i];
    input[i].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  SendInput(5, input, sizeof(INPUT));
}
}  // namespace

// Ctrl+Alt+Shift+D+L held from another process: a thread report within about
// 5 s while the program keeps running.
TEST(ExeEntry, KeyChordWritesAThreadReport) {
  if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
    GTEST_SKIP() << "needs a display";
  std::wstring folder = TempFolder(L"chord");
  HostRun run = RunHost(L"chord \"" + folder + L"\"", 40000, PressChord);
  ReleaseChord();
  EXPECT_EQ(run.code, 0u) << run.out;
  EXPECT_NE(run.out.find("report seen"), std::string::npos) << run.out;
  std::string report = ReadReport(folder);
  EXPECT_NE(report.find("W9xWorker"), std::string::npos) << report;
}
