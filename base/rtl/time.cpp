// Time from the platform clocks or from the current context's clock.
#include "base/rtl/time.h"

#include <atomic>

#include "base/os/clock.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"

// One switch for the whole process; with it on, the answer still depends on the current property
// context.
static std::atomic<bool> s_contextSource{false};

// Zeroed memory gives realTime 0, the not-started state that TimeContextStart requires.
static void* ClockCreate() { return ALLOCZERO(sizeof(TimeContextClock)); }
static void ClockDestroy(void* clock) { FREE(clock); }

// Run for its side effect: the hooks are registered during static initialisation.
static const bool s_hooks = [] {
  PropRegisterCreateHook(PROP_SLOT_CLOCK, ClockCreate);
  PropRegisterDestroyHook(PROP_SLOT_CLOCK, ClockDestroy);
  return true;
}();

// The context clock that answers now, or none for the platform clocks.
static TimeContextClock* SourceClock() {
  if (!s_contextSource.load(std::memory_order_relaxed))
    return nullptr;
  // A context without a clock falls back to the platform, but reading one whose clock was not
  // started is fatal.
  TimeContextClock* context = static_cast<TimeContextClock*>(PropGet(PROP_SLOT_CLOCK));
  if (context)
    ASSERT(context->realTime);
  return context;
}

uint32_t TimeGetMs() {
  (void)s_hooks;
  if (TimeContextClock* context = SourceClock())
    return context->ms;
  return ExeTimeGetMs();
}

uint32_t TimeGetMsPlatform() { return ExeTimeGetMs(); }

uint64_t TimeGetFileTime() {
  if (TimeContextClock* context = SourceClock())
    return context->realTime;
  return ExeTimeGetFileTime();
}

uint32_t TimeGetSeconds() { return TimeFileTimeToSeconds(TimeGetFileTime()); }

uint32_t TimeGetMinutes() {
  return (uint32_t)(TimeGetFileTime() / (60 * TIME_FILETIME_PER_SECOND) - TIME_EPOCH_MINUTES);
}

uint64_t TimeSecondsToFileTime(uint32_t seconds) {
  // Widened first, as the product no longer fits 32 bits after 429 seconds.
  return (uint64_t)seconds * TIME_FILETIME_PER_SECOND + TIME_EPOCH_FILETIME;
}

uint32_t TimeFileTimeToSeconds(uint64_t fileTime) {
  return (uint32_t)((fileTime - TIME_EPOCH_FILETIME) / TIME_FILETIME_PER_SECOND);
}

void TimeFormatSpan(uint32_t seconds, TimeSpan* span) {
  static const uint32_t s_unitSeconds[TIME_NUM_UNITS] = {1, 60, 3600, 86400, 604800, 2629744, 31556926};
  // Searches from years down for the largest unit that fits, and the division drops the rest: 90
  // seconds become 1 minute. Stopping at unit 0 covers 0 seconds.
  int unit = TIME_NUM_UNITS - 1;
  while (unit > 0 && seconds < s_unitSeconds[unit])
    --unit;
  span->unit = (TimeUnit)unit;
  span->value = seconds / s_unitSeconds[unit];
}

static TimeContextClock* CurrentClock() {
  TimeContextClock* context = static_cast<TimeContextClock*>(PropGet(PROP_SLOT_CLOCK));
  ASSERT(context);
  return context;
}

void TimeContextStart(uint64_t realTime, uint32_t ms) {
  // 0 marks a clock that is not started, so it cannot be a start time; the second check allows one
  // start per clock.
  ASSERT(realTime);
  TimeContextClock* context = CurrentClock();
  ASSERT(!context->realTime);
  context->realTime = realTime;
  context->ms = ms;
}

uint32_t TimeContextAdvance(uint32_t elapsedMs) {
  TimeContextClock* context = CurrentClock();
  ASSERT(context->realTime);
  // One millisecond is 10000 units of 100 ns. The 32-bit ms may wrap while realTime goes on.
  context->realTime += (uint64_t)elapsedMs * 10000;
  context->ms += elapsedMs;
  return context->ms;
}

void TimeSourceSetContext() { s_contextSource.store(true); }
void TimeSourceSetPlatform() { s_contextSource.store(false); }
