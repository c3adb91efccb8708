// Worker threads "W9xWorker": two workers share one idle token. The holder
// runs the idle procedures (the event scheduler); the other performs the
// queued work items (file requests), one at a time in arrival order.
//
// So that a worker is not woken for reads their callers are about to wait for
// (and carry out themselves), a worker with nothing to do looks at the queue
// every millisecond while items keep coming (for 100 ms after the last one),
// and a read queued meanwhile does not signal it: the look carries it out if
// nobody waits for it. Other items, and reads queued while no worker looks,
// wake a worker at once.
#include "base/os/win32/exe/w9x/w9x.h"

#include <initializer_list>

#include "base/os/clock.h"
#include "base/os/thread.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"


namespace {

struct Waiter {
  Waiter* next;
  Waiter* prev;
  HANDLE  event;
};

struct WorkItem {
  WorkItem*    next;
  WorkItem*    prev;
  CW9xAsyncOp* op;
  void*        request;
  uint32_t     key;
  Waiter*      waiters;  // first waiter; unlinked and signalled when the item is done
};

struct ItemList {
  WorkItem* first = nullptr;
  WorkItem* last = nullptr;

  bool Empty() const { return !first; }
  void Append(WorkItem* item) {
    item->next = nullptr;
    item->prev = last;
    if (last)
      last->next = item;
    else
      first = item;
    last = item;
  }
  void Unlink(WorkItem* item) {
    if (item->prev)
      item->prev->next = item->next;
    else
      first = item->next;
    if (item->next)
      item->next->prev = item->prev;
    else
      last = item->prev;
    item->next = item->prev = nullptr;
  }
  WorkItem* Find(uint32_t key) const {
    for (WorkItem* item = first; item; item = item->next) {
      if (item->key == key)
        return item;
    }
    return nullptr;
  }
};

}  // namespace

static HANDLE s_destroyEvent;   // manual reset: the workers must stop
static HANDLE s_signalEvent;    // auto reset: a queued item (see above), and ExeRun
static HANDLE s_shutdownEvent;  // manual reset: set by ExeQuit
static HANDLE s_workers[2];
static DWORD  s_workerIds[2];
static volatile LONG s_idleToken = -1;

__attribute__((init_priority(200))) static CStaticCritSect s_workerLock;
static ItemList s_pending;
static ItemList s_running;
static uint32_t s_keyCounter;
static bool     s_destroying;
static unsigned s_lookers;     // workers in a timed look that ends by carrying out the queue
static DWORD    s_lastQueued;  // tick count of the last queued item
constexpr DWORD kLookMs = 1;
constexpr DWORD kLookingMs = 100;

// Idle procedures, under their own lock.
__attribute__((init_priority(200))) static CStaticCritSect s_idleLock;
static ExeIdleProc* s_idleProcs;
static unsigned     s_idleCount;
static unsigned     s_idleCapacity;

CCritSect* W9xWorkerLock() { return &s_workerLock; }

static void SetFailWait(uintptr_t value) {
  TlsSetValue(s_tlsFailWaitCall, reinterpret_cast<void*>(value));
}

bool ExeCanWait() { return s_tlsFailWaitCall == (DWORD)-1 || !TlsGetValue(s_tlsFailWaitCall); }

bool W9xIsWorkerThread() {
  DWORD self = GetCurrentThreadId();
  return self == s_workerIds[0] || self == s_workerIds[1];
}

// ---------------------------------------------------------------------------
// Idle procedures

void ExeIdleProcAdd(ExeIdleProc proc) {
  ASSERT(proc);
  ExeApiInitialize();
  CCritSectScope scope(&s_idleLock);  // idle lock
  if (s_idleCount == s_idleCapacity) {
    s_idleCapacity = s_idleCapacity ? s_idleCapacity * 2 : 4;
    s_idleProcs = static_cast<ExeIdleProc*>(REALLOC(s_idleProcs, s_idleCapacity * sizeof(ExeIdleProc)));
  }
  s_idleProcs[s_idleCount++] = proc;
  // Workers asleep without a limit would not see the new procedure otherwise.
  SetEvent(s_signalEvent);
}

void ExeIdleProcRemove(ExeIdleProc proc) {
  CCritSectScope scope(&s_idleLock);  // idle lock
  for (unsigned i = 0; i < s_idleCount; ++i) {
    if (s_idleProcs[i] == proc) {
      s_idleProcs[i] = s_idleProcs[--s_idleCount];
      break;
    }
  }
}

unsigned ExeIdleProcsCount() {
  CCritSectScope scope(&s_idleLock);  // idle lock
  return s_idleCount;
}

unsigned ExeIdleProcsRun(unsigned now, unsigned worker) {
  PropContextSet(nullptr);
  // Procedures may add or remove idle procedures while they run: run a copy.
  ExeIdleProc local[16];
  ExeIdleProc* procs = local;
  unsigned count;
  {
    CCritSectScope scope(&s_idleLock);  // idle lock: copy only
    count = s_idleCount;
    if (count > arrsize(local))
      procs = static_cast<ExeIdleProc*>(ALLOC(count * sizeof(ExeIdleProc)));
    for (unsigned i = 0; i < count; ++i)
      procs[i] = s_idleProcs[i];
  }
  SetFailWait(0);
  unsigned wish = 0xFFFFFFFF;
  for (unsigned i = 0; i < count; ++i) {
    unsigned next = procs[i](now, worker);
    if (next < wish)
      wish = next;
  }
  SetFailWait(1);
  PropContextSet(nullptr);
  if (procs != local)
    FREE(procs);
  return wish;
}

// ---------------------------------------------------------------------------
// Work items

uint32_t W9xWorkQueue(CW9xAsyncOp* op, void* request, bool lazy) {
  WorkItem* item = static_cast<WorkItem*>(ALLOCZERO(sizeof(WorkItem)));
  item->op = op;
  item->request = request;
  uint32_t key;
  bool signal;
  {
    CCritSectScope scope(&s_workerLock);  // worker lock: queue the item
    ASSERT(!s_destroying);
    ++op->m_refCount;
    if (++s_keyCounter == 0)
      s_keyCounter = 1;
    key = item->key = s_keyCounter;
    s_pending.Append(item);
    s_lastQueued = GetTickCount();
    signal = !lazy || !s_lookers;
  }
  if (signal)
    SetEvent(s_signalEvent);
  return key;
}

void W9xWorkSetKeyCounter(uint32_t value) {
  CCritSectScope scope(&s_workerLock);  // worker lock: key counter
  s_keyCounter = value;
}

bool W9xWorkHasPendingItems(CW9xAsyncOp* op) {
  for (WorkItem* item = s_pending.first; item; item = item->next) {
    if (item->op == op)
      return true;
  }
  return false;
}

bool W9xWorkHasItems(CW9xAsyncOp* op) {
  for (const ItemList* list : {&s_pending, &s_running}) {
    for (WorkItem* item = list->first; item; item = item->next) {
      if (item->op == op)
        return true;
    }
  }
  return false;
}

void W9xOpRelease(CW9xAsyncOp* op) {
  ASSERT(op->m_refCount > 0);
  if (!--op->m_refCount)
    delete op;
}

// Whether the calling thread is carrying out an item (a waiter may, too).
static thread_local bool t_runningItem;
// Items being carried out by waiting callers. Items finish in queue order, so
// a worker starts none meanwhile, and a caller starts none while a worker's
// item is under way.
static unsigned s_callerItems;

// Takes the first pending item and runs it; false when none was pending or,
// with a key (a waiting caller), when the item with that key is no longer
// pending or another thread's item is under way.
static bool RunOneItem(uint32_t upTo = 0) {
  CritSectEnter(&s_workerLock);  // worker lock: take the item; Run releases it
  WorkItem* item = s_pending.first;
  const bool busy = upTo ? !t_runningItem && !s_running.Empty() : s_callerItems != 0;
  if (!item || busy || (upTo && !s_pending.Find(upTo))) {
    CritSectLeave(&s_workerLock);
    return false;
  }
  s_pending.Unlink(item);
  s_running.Append(item);
  if (upTo)
    ++s_callerItems;
  const bool outer = !t_runningItem;
  t_runningItem = true;
  item->op->Run(item->request, &s_workerLock, item->key);
  item->op->FreeRequest(item->request);
  t_runningItem = !outer;
  {
    CCritSectScope scope(&s_workerLock);  // worker lock: finish the item
    s_running.Unlink(item);
    // A worker that found the queue taken by a caller waits for a signal.
    if (upTo && --s_callerItems == 0 && !s_pending.Empty())
      SetEvent(s_signalEvent);
    while (Waiter* waiter = item->waiters) {
      item->waiters = waiter->next;
      if (waiter->next)
        waiter->next->prev = nullptr;
      waiter->next = waiter->prev = nullptr;
      SetEvent(waiter->event);
    }
    W9xOpRelease(item->op);
  }
  FREE(item);
  return true;
}

static unsigned W9xWorkerProc(ExeThread* thread) {
  const unsigned number = (unsigned)reinterpret_cast<uintptr_t>(thread->data) + 1;
  s_workerIds[number - 1] = GetCurrentThreadId();
  ExeClock clock;
  ExeClockInit(&clock);
  bool holding = false;
  for (;;) {
    unsigned wait = INFINITE;
    if (!holding) {
      if (InterlockedIncrement(&s_idleToken) == 0)
        holding = true;
      else
        InterlockedDecrement(&s_idleToken);
    }
    bool takeItem = true;
    if (holding) {
      wait = ExeIdleProcsRun(ExeClockGetMs(&clock), number);
      if (wait) {
        InterlockedDecrement(&s_idleToken);
        holding = false;
      } else {
        takeItem = false;
      }
    }
    if (takeItem && RunOneItem())
      wait = 0;
    if (!wait) {
      if (WaitForSingleObject(s_destroyEvent, 0) == WAIT_OBJECT_0)
        break;
    } else {
      bool look = false;
      if (wait > kLookMs) {
        CCritSectScope scope(&s_workerLock);  // worker lock: start a look
        if (GetTickCount() - s_lastQueued < kLookingMs) {
          look = true;
          ++s_lookers;
          wait = kLookMs;
        }
      }
      HANDLE events[2] = {s_destroyEvent, s_signalEvent};
      const bool destroy = WaitForMultipleObjects(2, events, FALSE, wait) == WAIT_OBJECT_0;
      // A look ends only with the queue empty, or taken by a waiting caller
      // (which signals when it leaves items behind): no read queued during it
      // unsignalled is left.
      while (look) {
        {
          CCritSectScope scope(&s_workerLock);  // worker lock: end the look
          if (destroy || s_pending.Empty() || s_callerItems) {
            --s_lookers;
            look = false;
          }
        }
        if (look)
          RunOneItem();
      }
      if (destroy)
        break;
    }
  }
  if (holding)
    InterlockedDecrement(&s_idleToken);
  return 0;
}

// ---------------------------------------------------------------------------
// Slots

// Creates the events that run and quit need; the shutdown event is reset only
// when it is new, so that a quit requested before a later initialize stays.
static void CreateEvents() {
  if (!s_destroyEvent) {
    s_destroyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT(s_destroyEvent);
  } else {
    ResetEvent(s_destroyEvent);
  }
  if (!s_signalEvent) {
    s_signalEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT(s_signalEvent);
  }
  if (!s_shutdownEvent) {
    s_shutdownEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT(s_shutdownEvent);
  }
}

void W9xThreadInit() {
  {
    CCritSectScope scope(&s_workerLock);  // worker lock: destroying flag
    s_destroying = false;
  }
  CreateEvents();
  for (uintptr_t i = 0; i < 2; ++i) {
    if (!s_workers[i])
      s_workers[i] = static_cast<HANDLE>(ExeThreadCreate(W9xWorkerProc, reinterpret_cast<void*>(i), L"W9xWorker"));
  }
}

void W9xRun() {
  CreateEvents();
  SetEvent(s_signalEvent);
  WaitForSingleObject(s_shutdownEvent, INFINITE);
}

void W9xQuit() {
  CreateEvents();
  SetEvent(s_shutdownEvent);
}

void W9xSleep(unsigned ms) { Sleep(ms); }

void W9xThreadDestroy(unsigned ms) {
  // A thread that ends the process while it carries out an item (a full
  // disk), or a worker, cannot wait for the items.
  const bool self = W9xIsWorkerThread() || t_runningItem;
  const DWORD start = GetTickCount();
  CritSectEnter(&s_workerLock);  // worker lock: drain the lists
  while (!self && (!s_pending.Empty() || !s_running.Empty()) &&
         (ms == INFINITE || GetTickCount() - start < ms)) {
    CritSectLeave(&s_workerLock);
    Sleep(10);
    CritSectEnter(&s_workerLock);
  }
  s_destroying = true;
  CritSectLeave(&s_workerLock);
  if (s_destroyEvent)
    SetEvent(s_destroyEvent);
  for (int i = 1; i >= 0; --i) {
    if (!s_workers[i])
      continue;
    if (s_workerIds[i] != GetCurrentThreadId())
      WaitForSingleObject(s_workers[i], ms);
    CloseHandle(s_workers[i]);
    s_workers[i] = nullptr;
    s_workerIds[i] = 0;
  }
  W9xSockShutdown(ms);
  for (HANDLE* event : {&s_destroyEvent, &s_shutdownEvent, &s_signalEvent}) {
    if (*event)
      CloseHandle(*event);
    *event = nullptr;
  }
}

// A caller that waits without a time limit carries out the requests queued up
// to its own itself, in queue order: a read issued and waited for at once then
// costs no hand-off to a worker and back (two thread wake-ups, each long under
// Wine and on a busy machine). It waits for a worker only when the request is
// already under way.
unsigned W9xFileWait(ExeFile*, uint32_t key, unsigned ms) {
  if (ms == INFINITE) {
    while (RunOneItem(key)) {
    }
  }
  Waiter waiter{};
  {
    CCritSectScope scope(&s_workerLock);  // worker lock: find the item, add the waiter
    WorkItem* item = s_pending.Find(key);
    if (!item)
      item = s_running.Find(key);
    if (!item)
      return 1;
    if (!ms)
      return 0;
    waiter.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT(waiter.event);
    // Append at the end of the item's waiter list.
    Waiter** link = &item->waiters;
    Waiter* prev = nullptr;
    while (*link) {
      prev = *link;
      link = &(*link)->next;
    }
    waiter.prev = prev;
    *link = &waiter;
  }
  if (WaitForSingleObject(waiter.event, ms) == WAIT_OBJECT_0) {
    CloseHandle(waiter.event);
    return 1;
  }
  unsigned finished = 0;
  {
    CCritSectScope scope(&s_workerLock);  // worker lock: remove the waiter unless the item finished meanwhile
    WorkItem* item = s_pending.Find(key);
    if (!item)
      item = s_running.Find(key);
    if (!item) {
      finished = 1;
    } else {
      if (waiter.prev)
        waiter.prev->next = waiter.next;
      else
        item->waiters = waiter.next;
      if (waiter.next)
        waiter.next->prev = waiter.prev;
    }
  }
  CloseHandle(waiter.event);
  return finished;
}
