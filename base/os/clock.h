#pragma once
// Platform clocks and memory figures.
//
// ExeTimeGetMs is the millisecond clock every module's timing rests on. It
// starts close to a 32-bit boundary so that wrap-around is met within about a
// minute of every run: compare its values only as signed 32-bit differences.

#include <cstdint>

uint32_t ExeTimeGetMs();
// The system time as a 64-bit file time (100-ns units since 1601-01-01 UTC).
uint64_t ExeTimeGetFileTime();

// The offset added to the multimedia timer for a first timer value t; never 0.
constexpr uint32_t ExeTimeOffsetFor(uint32_t t) {
  uint32_t base = (t & 0x80) ? 0x7FFF0000u : 0xFFFF0000u;
  return base - (t & 0xFFFF0000u) + 1;
}

// Tests only: replaces the whole millisecond clock with a scripted one (none
// restores the real clock). ExeClock readings follow it as well.
typedef uint32_t (*ExeTimeTestProc)();
void ExeTimeSetTestClock(ExeTimeTestProc proc);

// Precise clock of one thread: follows the performance counter smoothly, stays
// within 100 ms of ExeTimeGetMs and never runs backwards.
struct ExeClock {
  uint64_t frequency;    // counter ticks per second
  uint64_t baseCounter;
  uint32_t baseMs;
  uint32_t lastMs;
};
void     ExeClockInit(ExeClock* clock);
uint32_t ExeClockGetMs(ExeClock* clock);

// The precise clock's rule over given readings (the platform functions above
// read the counter and ExeTimeGetMs and call these).
inline void ExeClockStart(ExeClock* clock, uint64_t frequency, uint64_t counter, uint32_t ms) {
  clock->frequency = frequency;
  clock->baseCounter = counter;
  clock->baseMs = ms;
  clock->lastMs = ms;
}

inline uint32_t ExeClockStep(ExeClock* clock, uint64_t counter, uint32_t ms) {
  uint64_t elapsed = (counter - clock->baseCounter) * 1000 / clock->frequency;
  uint32_t value = clock->baseMs + (uint32_t)elapsed;
  if (value - ms <= 100 || ms - value <= 100) {
    clock->lastMs = value;
    // Keep the base recent so that the multiplication above cannot overflow.
    if (elapsed > 1000 && (int32_t)(ms - clock->baseMs) > 1000) {
      clock->baseCounter += clock->frequency;
      clock->baseMs += 1000;
    }
    return value;
  }
  // The two clocks drifted apart: re-anchor on the millisecond clock, but
  // never go back behind the last reading.
  uint32_t result = (clock->lastMs - ms < 0x7FFFFFFF) ? clock->lastMs : ms;
  clock->baseCounter = counter;
  clock->baseMs = result;
  clock->lastMs = result;
  return result;
}

// System memory in MB (byte counts shifted right by 20) and the load in percent.
struct ExeMemoryStatus {
  uint32_t totalPhys;
  uint32_t availPhys;
  uint32_t totalPageFile;
  uint32_t availPageFile;
  uint32_t totalVirtual;
  uint32_t availVirtual;
  uint32_t memoryLoad;
};
void ExeMemoryGetStatus(ExeMemoryStatus* status);

// When the active window is a topmost pop-up, moves it out of the topmost band
// and hides it, so that a message box shown next can be seen.
void ExeHideTopmostWindow();
