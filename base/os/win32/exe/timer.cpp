// Timer thread "ExeTimer": timers ordered by due time; each procedure runs with
// its creator's property context and returns the delay to its next run.
#include "base/os/timer.h"

#include "base/os/clock.h"
#include "base/os/critsect.h"
#include "base/os/exe.h"
#include "base/os/thread.h"
#include "base/os/win32/exe/api.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"

unsigned ExeIdleProcsCount();

struct ExeTimer {
  ExeTimer*    next;      // queue link, by due time
  ExeTimer*    prev;
  bool         queued;
  unsigned     due;       // platform ms clock
  ExeTimerProc proc;
  uint32_t     arg;
  PropContext* context;
  ExeTimer*    deleteNext;
  bool         deleteLinked;
  bool         warned;    // the negative-delay warning was logged
};

enum : int { TIMER_NEGATIVE_DELAY = 120000 };

// Timer lock: over the queue, the delete list and the running procedure.
__attribute__((init_priority(200))) static CStaticCritSect s_timerLock;
static ExeTimer* s_first;          // earliest due
static ExeTimer* s_deleteList;
static volatile ExeTimerProc s_runningProc;
static HANDLE s_event;
static void*  s_thread;
static volatile bool s_running;
static volatile DWORD s_timerThreadId;

static void Unqueue(ExeTimer* timer) {
  if (!timer->queued)
    return;
  if (timer->prev)
    timer->prev->next = timer->next;
  else
    s_first = timer->next;
  if (timer->next)
    timer->next->prev = timer->prev;
  timer->next = timer->prev = nullptr;
  timer->queued = false;
}

// Inserts by due time (signed differences); wakes the thread when it is earliest.
static void Enqueue(ExeTimer* timer, unsigned due) {
  Unqueue(timer);
  timer->due = due;
  ExeTimer* prev = nullptr;
  ExeTimer* at = s_first;
  while (at && (int)(at->due - due) <= 0) {
    prev = at;
    at = at->next;
  }
  timer->prev = prev;
  timer->next = at;
  if (at)
    at->prev = timer;
  if (prev)
    prev->next = timer;
  else
    s_first = timer;
  timer->queued = true;
  if (s_first == timer && s_event)
    SetEvent(s_event);
}

static int CheckDelay(ExeTimer* timer, int delay) {
  if (delay < -1) {
    if (!timer->warned) {
      timer->warned = true;
      LogMsg(2, "ExeTimer: negative sleep from %p", reinterpret_cast<void*>(timer->proc));
    }
    delay = TIMER_NEGATIVE_DELAY;
  }
  return delay;
}

static unsigned ExeTimerProcThread(ExeThread*) {
  s_timerThreadId = GetCurrentThreadId();
  CritSectEnter(&s_timerLock);  // timer lock: released around each call and each wait
  while (s_running) {
    unsigned now = ExeTimeGetMs();
    while (ExeTimer* timer = s_deleteList) {
      s_deleteList = timer->deleteNext;
      Unqueue(timer);
      FREE(timer);
    }
    ExeTimer* timer = s_first;
    unsigned wait = INFINITE;
    if (timer && (int)(timer->due - now) > 0)
      wait = timer->due - now;
    if (!timer || wait != INFINITE) {
      CritSectLeave(&s_timerLock);
      WaitForSingleObject(s_event, wait);
      CritSectEnter(&s_timerLock);
      continue;
    }
    Unqueue(timer);
    s_runningProc = timer->proc;
    CritSectLeave(&s_timerLock);
    PropContextSet(timer->context);
    int result = timer->proc(timer->arg);
    PropContextSet(nullptr);
    s_runningProc = nullptr;
    CritSectEnter(&s_timerLock);
    now = ExeTimeGetMs();
    result = CheckDelay(timer, result);
    if (result == -1)
      continue;
    unsigned due = now + (unsigned)result;
    if (timer->queued && (int)(timer->due - due) < 0)
      due = timer->due;  // set meanwhile to an earlier time: keep it
    Enqueue(timer, due);
  }
  CritSectLeave(&s_timerLock);
  return 0;
}

void ExeTimerCreate(ExeTimer** out, ExeTimerProc proc, int delay, uint32_t arg, PropContext* context) {
  ASSERT(out);
  ASSERT(proc);
  ExeTimer* timer = static_cast<ExeTimer*>(ALLOCZERO(sizeof(ExeTimer)));
  timer->proc = proc;
  timer->arg = arg;
  timer->context = context;
  *out = timer;
  unsigned now = ExeTimeGetMs();
  CCritSectScope scope(&s_timerLock);  // timer lock
  if (!s_running) {
    s_running = true;
    s_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!s_event)
      ExeFatal("CreateEvent %u", (unsigned)GetLastError());
    s_thread = ExeThreadCreate(ExeTimerProcThread, nullptr, L"ExeTimer");
  }
  delay = CheckDelay(timer, delay);
  if (delay != -1)
    Enqueue(timer, now + (unsigned)delay);
}

void ExeTimerSet(ExeTimer* timer, int delay, unsigned flags) {
  ASSERT(timer);
  CCritSectScope scope(&s_timerLock);  // timer lock
  if (delay == -1) {
    if (!(flags & EXE_TIMER_KEEP_EARLIER))
      Unqueue(timer);
    return;
  }
  delay = CheckDelay(timer, delay);
  unsigned due = ExeTimeGetMs() + (unsigned)delay;
  if (timer->queued && (flags & EXE_TIMER_KEEP_EARLIER) && (int)(timer->due - due) < 0)
    return;
  Enqueue(timer, due);
}

void ExeTimerDelete(ExeTimer* timer, unsigned flags) {
  ASSERT(timer);
  ASSERTMSG(!timer->deleteLinked, "!timer->deleteLink.IsLinked()");
  ExeTimerProc proc = timer->proc;
  {
    CCritSectScope scope(&s_timerLock);  // timer lock
    timer->deleteLinked = true;
    timer->deleteNext = s_deleteList;
    s_deleteList = timer;
    if (s_event)
      SetEvent(s_event);
  }
  if (flags & EXE_TIMER_WAIT) {
    ASSERTMSG(ExeCanWait(), "AssertCanWait");
    // On the timer thread the running call is the caller's own: waiting for
    // it to end would never end.
    if (GetCurrentThreadId() != s_timerThreadId) {
      while (s_runningProc == proc)
        Sleep(1);
    }
  }
}

void ExeTimerDestroy(unsigned ms) {
  {
    CCritSectScope scope(&s_timerLock);  // timer lock
    s_running = false;
    if (s_event)
      SetEvent(s_event);
  }
  if (s_thread) {
    ExeThreadWait(s_thread, ms);
    ExeThreadClose(s_thread);
    s_thread = nullptr;
  }
  if (s_event) {
    CloseHandle(s_event);
    s_event = nullptr;
  }
  CCritSectScope scope(&s_timerLock);  // timer lock
  while (ExeTimer* timer = s_deleteList) {
    s_deleteList = timer->deleteNext;
    Unqueue(timer);
    FREE(timer);
  }
  if (ms == INFINITE) {  // a normal exit: nothing may be left registered
    ASSERTMSG(!s_first, "!s_timerProcs.Root()");
    ASSERTMSG(!ExeIdleProcsCount(), "!s_idleProcs.Count()");
  }
}
