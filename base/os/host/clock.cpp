// Host stand-in for the platform clocks and memory status.
#include "base/os/clock.h"

#include <sys/sysinfo.h>
#include <time.h>

#include <atomic>

// Null selects the real clock. It is atomic because any thread may read the time while a test
// swaps the procedure.
static std::atomic<ExeTimeTestProc> s_testClock{nullptr};

static uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

static uint32_t TimerValue() { return (uint32_t)(MonotonicNs() / 1000000u); }

// Taken once at start. A first value of 0x00012345 has bit 0x80 clear, so the offset is 0xFFFE0001
// and the clock starts at 0xFFFF2346, which wraps after 56506 ms.
static const uint32_t s_offset = ExeTimeOffsetFor(TimerValue());

uint32_t ExeTimeGetMs() {
  if (ExeTimeTestProc proc = s_testClock.load())
    return proc();
  return TimerValue() + s_offset;
}

void ExeTimeSetTestClock(ExeTimeTestProc proc) { s_testClock.store(proc); }

uint64_t ExeTimeGetFileTime() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // 1601-01-01 to 1970-01-01 in 100-ns units.
  return (uint64_t)ts.tv_sec * 10000000u + (uint64_t)ts.tv_nsec / 100u + 116444736000000000ull;
}

void ExeClockInit(ExeClock* clock) { ExeClockStart(clock, 1000000000u, MonotonicNs(), ExeTimeGetMs()); }

uint32_t ExeClockGetMs(ExeClock* clock) {
  // A scripted clock bypasses the smoothing and leaves the ExeClock fields untouched.
  if (s_testClock.load())
    return ExeTimeGetMs();
  uint64_t counter = MonotonicNs();
  return ExeClockStep(clock, counter, ExeTimeGetMs());
}

void ExeMemoryGetStatus(ExeMemoryStatus* status) {
  struct sysinfo info;
  sysinfo(&info);
  // The totals are counted in units of mem_unit bytes; 0 is taken as single bytes.
  uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  uint64_t total = info.totalram * unit, avail = info.freeram * unit;
  status->totalPhys = (uint32_t)(total >> 20);
  status->availPhys = (uint32_t)(avail >> 20);
  status->totalPageFile = (uint32_t)((info.totalswap * unit + total) >> 20);
  status->availPageFile = (uint32_t)((info.freeswap * unit + avail) >> 20);
  status->totalVirtual = 0x7FFFFFFFu >> 20;
  status->availVirtual = 0x7FFFFFFFu >> 20;
  // The free share is rounded down, so the load rounds up: 333 free of 1000 gives 100 - 33 = 67.
  status->memoryLoad = total ? (uint32_t)(100 - avail * 100 / total) : 0;
}

void ExeHideTopmostWindow() {}
