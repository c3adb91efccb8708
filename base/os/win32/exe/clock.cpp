// Platform clocks, memory status and the topmost-window helper.
#include "base/os/clock.h"

#include <windows.h>
#include <mmsystem.h>

#include "base/rtl/err.h"

static volatile LONG s_offset;  // 0 until fixed; a fixed offset is never 0
// Null means the real clocks are in use.
static ExeTimeTestProc volatile s_testClock;

static uint32_t TimeOffset() {
  LONG offset = s_offset;
  if (!offset) {
    // Two threads may race here; the first to store wins so that every
    // reading uses one offset.
    LONG mine = (LONG)ExeTimeOffsetFor(timeGetTime());
    // The exchange returns the value it found: 0 means this thread's offset was stored, anything
    // else is the winner's offset and is used instead.
    LONG prev = InterlockedCompareExchange(&s_offset, mine, 0);
    offset = prev ? prev : mine;
  }
  return (uint32_t)offset;
}

// Fixes the offset at static initialisation unless a reading came first.
static const uint32_t s_offsetAtStart = TimeOffset();

uint32_t ExeTimeGetMs() {
  // The pointer is read once into a local, so clearing it on another thread between the test and
  // the call cannot lead to a null call.
  if (ExeTimeTestProc proc = s_testClock)
    return proc();
  // The sum wraps modulo 2^32, so readings are to be compared by their difference.
  return timeGetTime() + TimeOffset();
}

void ExeTimeSetTestClock(ExeTimeTestProc proc) { s_testClock = proc; }

uint64_t ExeTimeGetFileTime() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  // The two halves form one count of 100 ns units, 10,000,000 to the second.
  return ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

static uint64_t ReadCounter() {
  LARGE_INTEGER counter;
  BOOL result = QueryPerformanceCounter(&counter);
  ASSERT(result);
  return (uint64_t)counter.QuadPart;
}

void ExeClockInit(ExeClock* clock) {
  (void)s_offsetAtStart;
  LARGE_INTEGER frequency;
  BOOL result = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0;
  ASSERT(result);
  // The counter and the millisecond clock are read back to back because they form one anchor; a
  // delay between them would become a lasting difference.
  uint64_t counter = ReadCounter();
  ExeClockStart(clock, (uint64_t)frequency.QuadPart, counter, ExeTimeGetMs());
}

uint32_t ExeClockGetMs(ExeClock* clock) {
  // A test clock bypasses the step, leaving the state in clock untouched.
  if (s_testClock)
    return ExeTimeGetMs();
  uint64_t counter = ReadCounter();
  return ExeClockStep(clock, counter, ExeTimeGetMs());
}

void ExeMemoryGetStatus(ExeMemoryStatus* status) {
  MEMORYSTATUS ms;
  ms.dwLength = sizeof(ms);
  GlobalMemoryStatus(&ms);
  // Shifting by 20 turns bytes into whole megabytes, rounding down: 536,870,912 becomes 512.
  status->totalPhys = (uint32_t)(ms.dwTotalPhys >> 20);
  status->availPhys = (uint32_t)(ms.dwAvailPhys >> 20);
  status->totalPageFile = (uint32_t)(ms.dwTotalPageFile >> 20);
  status->availPageFile = (uint32_t)(ms.dwAvailPageFile >> 20);
  status->totalVirtual = (uint32_t)(ms.dwTotalVirtual >> 20);
  status->availVirtual = (uint32_t)(ms.dwAvailVirtual >> 20);
  status->memoryLoad = ms.dwMemoryLoad;
}

void ExeHideTopmostWindow() {
  // Sees only windows of the calling thread's message queue.
  HWND wnd = GetActiveWindow();
  if (!wnd)
    return;
  LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  LONG_PTR exStyle = GetWindowLongPtrW(wnd, GWL_EXSTYLE);
  if ((style & WS_POPUP) && (exStyle & WS_EX_TOPMOST))
    SetWindowPos(wnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
}
