// Host stand-in for the timer thread (see timer_host.h).
#include "base/os/host/timer_host.h"

#include <list>
#include <mutex>
#include <vector>

#include "base/rtl/propctx.h"

// Keeps timers in a list that runs only through HostTimerRun: creating or setting a timer stores
// its delay, a run calls the timers armed at that moment, and what each procedure returns becomes
// its next delay. No delay is waited for; any value but -1 counts as armed. Deleting only marks an
// entry, so pointers into the list stay valid until HostTimerReset clears it.
struct ExeTimer {
  ExeTimerProc proc;
  uint32_t     arg;
  PropContext* context;
  int          delay;  // -1 dormant
  bool         deleted;
};

namespace {

std::recursive_mutex s_mutex;
std::list<ExeTimer> s_timers;

}  // namespace

void ExeTimerCreate(ExeTimer** timer, ExeTimerProc proc, int delay, uint32_t arg, PropContext* context) {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  s_timers.push_back(ExeTimer{proc, arg, context, delay < -1 ? 120000 : delay, false});
  if (timer)
    *timer = &s_timers.back();
}

void ExeTimerSet(ExeTimer* timer, int delay, unsigned flags) {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  // With the flag, a timer at 50 ignores 80 but takes 20; a dormant one takes any delay.
  if ((flags & EXE_TIMER_KEEP_EARLIER) && (delay == -1 || (timer->delay != -1 && timer->delay <= delay)))
    return;
  timer->delay = delay < -1 ? 120000 : delay;
}

void ExeTimerDelete(ExeTimer* timer, unsigned) {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  timer->deleted = true;
  timer->delay = -1;
}

void ExeTimerDestroy(unsigned) {}

unsigned HostTimerRun(ExeTimerProc proc) {
  std::vector<ExeTimer*> due;
  {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    for (ExeTimer& t : s_timers)
      if ((!proc || t.proc == proc) && !t.deleted && t.delay != -1)
        due.push_back(&t);
  }
  // Procedures run without the lock held, and timers they create wait for the next run.
  for (ExeTimer* t : due) {
    PropContext* saved = PropContextGet();
    PropContextSet(t->context);
    int next = t->proc(t->arg);
    PropContextSet(saved);
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // A timer deleted during its own call stays dormant, whatever it returned.
    if (!t->deleted)
      t->delay = next < -1 ? 120000 : next;
  }
  return (unsigned)due.size();
}

int HostTimerDelay(ExeTimerProc proc) {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  for (ExeTimer& t : s_timers)
    if (t.proc == proc && !t.deleted)
      return t.delay;
  return -2;
}

void HostTimerReset() {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  s_timers.clear();
}
