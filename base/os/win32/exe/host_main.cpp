// Test host of the program entry: OsMain with a start-up chosen by the first
// argument, and the log printed to standard output.
//   ov_exe_host clean|stuck|assert|chord [data folder]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "base/os/err.h"
#include "base/os/exe.h"
#include "base/os/thread.h"
#include "base/os/timer.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"

// Runs the program entry with a start-up picked by the first argument and prints what happens to
// standard output. wmain stores the arguments, then OsMain calls MainStartup, runs the program and
// calls MainShutdown. The modes clean, assert and chord leave the rest to an idle callback; stuck
// leaves a thread running and quits, and an unknown mode just quits. The timer and file callbacks
// report to CleanIdle through two volatile flags.
static const wchar_t* s_mode = L"clean";
static const wchar_t* s_folder = L"";
static ExeTimer* s_timer;
static volatile LONG s_timerRuns;
static volatile LONG s_fileDone;

static void PrintSink(int severity, const wchar_t* text) {
  char narrow[1024];
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof(narrow), nullptr, nullptr);
  printf("log %d: %s\n", severity, narrow);
  fflush(stdout);
}

static void PrintCounts() {
  printf("threads alive %u started %u\n", ExeIoPerfGet(IOPERF_THREADS_ALIVE), ExeIoPerfGet(IOPERF_THREADS_STARTED));
  fflush(stdout);
}

static int TimerProc(uint32_t) {
  InterlockedIncrement(&s_timerRuns);
  return -1;
}

static void FileDone(ExeFile*, unsigned, ExeFileRequest* request, void*) {
  // 4 is the length of the "data" written by MainStartup; the two must change together, or
  // CleanIdle never quits.
  if (request->result == FILE_SUCCESS && request->transferred == 4)
    InterlockedExchange(&s_fileDone, 1);
}

// Quits once the timer and the file write have been seen.
static unsigned CleanIdle(unsigned, unsigned) {
  if (s_timerRuns && s_fileDone) {
    ExeIdleProcRemove(CleanIdle);
    ExeQuit();
    return 0xFFFFFFFF;
  }
  Sleep(1);
  return 0;
}

static unsigned AssertIdle(unsigned, unsigned) {
  ASSERT(!"worker assertion");
  return 0;
}

static unsigned StuckProc(ExeThread*) {
  Sleep(INFINITE);
  return 0;
}

static bool ReportSeen() {
  // The report goes to the log file in the data folder.
  wchar_t path[MAX_PATH];
  InGetDataFolder(MAX_PATH, path);
  wcscat(path, L"\\Tarnwick.log");
  // Sharing for write lets the open succeed while the log is still held open by its writer.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  // Zero-filled and read one byte short, so strstr finds a terminator; only the first 4095 bytes
  // are searched.
  char text[4096] = {};
  DWORD read = 0;
  ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
  CloseHandle(file);
  return strstr(text, "Check Deadlock") != nullptr;
}

static unsigned ChordIdle(unsigned, unsigned) {
  // Set on the first call, so the 20 seconds run from the first idle pass. The unsigned difference
  // survives a wrap of the tick count: 0x100 - 0xFFFFFF00 is 0x200, or 512 ms.
  static DWORD start = GetTickCount();
  if (ReportSeen() || GetTickCount() - start > 20000) {
    printf("report %s\n", ReportSeen() ? "seen" : "missing");
    fflush(stdout);
    ExeIdleProcRemove(ChordIdle);
    ExeQuit();
    return 0xFFFFFFFF;
  }
  return 100;
}

void MainStartup() {
  LogSinkRegister(PrintSink);
  if (*s_folder)
    InSetDataFolder(s_folder);
  ExeWatchdogStart(EXE_WATCHDOG_KEY_CHORD, 0);
  if (!wcscmp(s_mode, L"clean")) {
    ExeTimerCreate(&s_timer, TimerProc, 10, 0, nullptr);
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    wchar_t name[64];
    swprintf(name, 64, L"ov_exe_host_%u.tmp", (unsigned)GetCurrentProcessId());
    wcscat(path, name);
    unsigned error;
    ExeFile* file = ExeFileOpen(path, FileDone, &error, EXE_FILE_OPEN_WRITE, 0, nullptr, nullptr, nullptr);
    if (file) {
      ExeFileWrite(file, 0, "data", 4, EXE_FILE_NOTIFY, 0);
      ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
    }
    ExeIdleProcAdd(CleanIdle);
  } else if (!wcscmp(s_mode, L"stuck")) {
    ExeApiInitialize();
    // Closing the handle does not end the thread, which stays counted as alive when the program
    // quits.
    ExeThreadClose(ExeThreadCreate(StuckProc, nullptr, L"NeverEnds"));
    ExeQuit();
  } else if (!wcscmp(s_mode, L"assert")) {
    ErrSetReportOptions(ERR_REPORT_NO_DIALOG | ERR_REPORT_NO_MINIDUMP);
    ExeIdleProcAdd(AssertIdle);
  } else if (!wcscmp(s_mode, L"chord")) {
    ExeIdleProcAdd(ChordIdle);
  } else {
    ExeQuit();
  }
}

void MainShutdown() {
  if (s_timer)
    ExeTimerDelete(s_timer, EXE_TIMER_WAIT);
  printf("shutdown timer %ld file %ld\n", s_timerRuns, s_fileDone);
  fflush(stdout);
}

int wmain(int argc, wchar_t** argv) {
  if (argc > 1)
    s_mode = argv[1];
  if (argc > 2)
    s_folder = argv[2];
  // Handlers run in reverse order of registration, so this one has to be registered before OsMain
  // runs.
  atexit(PrintCounts);  // runs after the platform's exit hook
  return OsMain();
}
