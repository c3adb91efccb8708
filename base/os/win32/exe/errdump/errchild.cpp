// Fails on request (first argument) so that tests can check a whole crash
// report from the outside: exit code, "Tarnwick.log" and "Crash.dmp".
#include <windows.h>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "base/os/err.h"
#include "base/rtl/log.h"
#include "errmail.h"

namespace {

DWORD WINAPI AssertingThread(void*) {
  Sleep(50);
  ASSERT(!"worker assertion");
  return 0;
}

// Joins its worker at exit, like the program's own at-exit code does.
struct JoinAtExit {
  HANDLE thread = nullptr;
  ~JoinAtExit() {
    if (thread)
      WaitForSingleObject(thread, INFINITE);
  }
} s_joinAtExit;

DWORD WINAPI IdleThread(void*) {
  Sleep(INFINITE);
  return 0;
}

// Addresses kept in variables so that the compiler cannot see them.
volatile uintptr_t s_readAddress = 16;
volatile uintptr_t s_writeAddress = 32;

__attribute__((noinline)) void ReadFrom(uintptr_t address) { printf("%d\n", *reinterpret_cast<volatile int*>(address)); }
__attribute__((noinline)) void WriteTo(uintptr_t address) { *reinterpret_cast<volatile int*>(address) = 1; }

__attribute__((noinline)) int Recurse(int depth) {
  volatile char pad[4096];
  pad[0] = (char)depth;
  return depth > 0 ? Recurse(depth + 1) + pad[0] : 0;
}

}  // namespace

int main(int argc, char** argv) {
  SetUnhandledExceptionFilter(reinterpret_cast<LPTOP_LEVEL_EXCEPTION_FILTER>(ErrExceptionFilter));
  const char* mode = argc > 1 ? argv[1] : "";
  // Reports are mailed to a local peer (second argument) or to a port where
  // nobody listens.
  ErrMailSetServer(argc > 2 ? argv[2] : "127.0.0.1:1");
  if (!strcmp(mode, "assert")) {
    ErrReportAddSection("Extra", "first line\nsecond line");
    int value = 3;
    ASSERT(value == 4);
  } else if (!strcmp(mode, "thread-assert")) {
    // The main thread leaves main and joins the worker at exit while the
    // worker's assertion report runs.
    s_joinAtExit.thread = CreateThread(nullptr, 0, AssertingThread, nullptr, 0, nullptr);
    return 0;
  } else if (!strcmp(mode, "texts")) {
    ErrSetEmbeddedText(ERR_TEXT_SEND_FAILED, "Sending failed here");
    ErrSetEmbeddedText(ERR_TEXTS, "ignored");
    FATAL("with own texts");
  } else if (!strcmp(mode, "logs")) {
    // Start-up keeps one queue so that the log keeps its messages.
    LogQueueCreate(0);
    const struct {
      int severity;
      const char* text;
    } messages[] = {{2, "alpha"}, {2, "alpha"}, {1, ""}, {1, "b"},     {1, "c"},
                    {1, "d"},     {1, "alpha"}, {1, "e"}, {3, "alpha"}, {1, ""}};
    for (const auto& m : messages)
      LogMsg(m.severity, "%s", m.text);
    ASSERT(!"after logging");
  } else if (!strcmp(mode, "null-file")) {
    ErrAssert("line one\nline two\r\nend", nullptr, 7);
  } else if (!strcmp(mode, "av-read")) {
    ReadFrom(s_readAddress);
  } else if (!strcmp(mode, "av-high")) {
    ReadFrom(s_readAddress + ((uintptr_t)0x12340000 << 16));
  } else if (!strcmp(mode, "av-write")) {
    WriteTo(s_writeAddress);
  } else if (!strcmp(mode, "overflow")) {
    printf("%d\n", Recurse(1));
  } else if (!strcmp(mode, "int3")) {
    asm volatile("int3\n\tnop");
    puts("after breakpoint");
    return 5;
  } else if (!strcmp(mode, "deadlock")) {
    HANDLE idle = CreateThread(nullptr, 0, IdleThread, nullptr, 0, nullptr);
    HANDLE self;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    ErrThreadEntry threads[] = {{L"Idle", idle}, {L"Main", self}};
    ErrReportDeadlock(threads, 2);
    return 6;
  }
  return 0;
}
