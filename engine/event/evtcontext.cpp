// Event contexts and the scheduler.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/os/clock.h"
#include "base/os/critsect.h"
#include "base/os/exe.h"
#ifdef _WIN32
#include "base/os/guard.h"
#include "base/os/ostime.h"
#include "engine/event/win32/evtwin32.h"
#endif
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/event/evtcontext.h"

namespace {

// Scheduler state, under s_lock.
CStaticCritSect s_lock;
// A context is absent from this list while its tick runs; EventIdleProc links it again afterwards.
LIST_DECLARE(EventContext, schedLink) s_queue;  // contexts by due time, earliest first
// Counts allocated contexts, queued or not. The first and the last one switch the time source and
// the idle procedure.
uint32_t s_contextCount;
std::atomic<uint32_t> s_seq{0};
// Atomic because a tick reads it without s_lock. Once set, it stays set until EvtSchedulerReset.
std::atomic<bool> s_quit{false};
uint32_t s_fps;
uint64_t s_periodUs;
// Set and called on the game thread only.
void (*s_closeHook)();

// Sequence numbers are compared by signed difference, so their order survives the counter
// wrapping.
uint32_t NextSeq() { return s_seq.fetch_add(1) + 1; }

enum QueueOrder { AFTER_TICK, BY_SEQ };

// Under the lock. A context put back after its tick goes behind contexts due
// at the same time; one whose due time changes in place is ordered among
// equal due times by its sequence number.
void QueueInsert(EventContext* context, QueueOrder order) {
  EventContext* other = s_queue.Head();
  for (; other; other = s_queue.Next(other)) {
    // The signed difference keeps the order across a wrap of the millisecond clock: 5 against
    // 0xFFFFFFF0 gives 21, so 5 counts as later.
    const int32_t d = (int32_t)(other->due - context->due);
    if (d > 0 || (order == BY_SEQ && d == 0 && (int32_t)(other->seq - context->seq) > 0))
      break;
  }
  s_queue.Link(context, LIST_LINK_BEFORE, other);  // none: at the tail
}

bool IsQueued(EventContext* context) { return context->schedLink.IsLinked(); }

// Under the lock: makes a queued context due at `due` with a fresh sequence.
void Reschedule(EventContext* context, uint32_t due) {
  // A context in the middle of its tick is not linked and is left alone; EventIdleProc gives it a
  // new due time when the tick ends.
  if (!IsQueued(context))
    return;
  s_queue.Unlink(context);
  context->due = due;
  context->seq = NextSeq();
  QueueInsert(context, BY_SEQ);
}

// Under the lock.
void WakeAll(uint32_t now) {
  // Collect first: rescheduling reorders the list.
  LIST_DECLARE(EventContext, schedLink) all;
  all.Splice(&s_queue, nullptr, nullptr, LIST_LINK_BEFORE);
  while (EventContext* context = all.Head()) {
    all.Unlink(context);
    context->due = now;
    // Numbers are handed out in the old list order, so the contexts, now all due at the same time,
    // keep their relative order.
    context->seq = NextSeq();
    QueueInsert(context, BY_SEQ);
  }
}

[[maybe_unused]] int RunTickDirect(EventContext* context, uint32_t now) { return EventContextTick(context, now); }

#ifdef _WIN32
// A crash inside a tick adds the context's map, flags and running time to
// the crash report.
void FormatGameContext(void*, char* text, size_t chars) {
  EventContext* context = EvtContextCurrent();
  // Outside an interactive context the report gets an empty string, so the buffer is terminated
  // either way.
  if (!context || !(context->flags & CONTEXT_INTERACTIVE)) {
    text[0] = 0;
    return;
  }
  EvtFormatGameContext(text, chars, context->mapId, context->flags, context->now - context->startTime);
}

// Carries the arguments and the result of a tick through the single pointer that the guarded call
// passes on.
struct TickCall {
  EventContext* context;
  uint32_t now;
  int alive;
};

void TickProc(void* param) {
  TickCall* call = static_cast<TickCall*>(param);
  call->alive = EventContextTick(call->context, call->now);
}

int RunTickGuarded(EventContext* context, uint32_t now) {
  TickCall call = {context, now, 0};
  EvtReportContext report = {FormatGameContext, nullptr};
  // The filter never ends the call: an exception it does not resume goes
  // on to the process's top-level filter.
  OsGuardedCall(TickProc, &call, EvtExceptionFilter, &report, nullptr);
  return call.alive;
}
#endif

void* PropCreateInteractive() { return PropContextCreate(PROP_CONTEXT_INTERACTIVE); }
void PropDestroy(void* prop) { PropContextDestroy(static_cast<PropContext*>(prop)); }
void* PropGetCurrent() { return PropContextGet(); }
void PropSetCurrent(void* prop) { PropContextSet(static_cast<PropContext*>(prop)); }
// A null property context yields no event context, which lets EvtContextCurrent be asked on a
// thread that has none.
EventContext* PropEvent(void* prop) {
  return prop ? static_cast<EventContext*>(static_cast<PropContext*>(prop)->slot[PROP_SLOT_EVENT]) : nullptr;
}
void TimeStart(uint64_t fileTime, uint32_t ms) { TimeContextStart(fileTime, ms); }
void TimeAdvance(uint32_t ms) { TimeContextAdvance(ms); }

constexpr EvtEnv MakeDefaultEnv() {
  // Entries not assigned below stay null. Without a platform counter frames are not paced, and the
  // missing quit and idle hooks are tested before use.
  EvtEnv env = {};
  env.getMs = TimeGetMsPlatform;
  env.getFileTime = ExeTimeGetFileTime;
#ifdef _WIN32
  env.getCounter = OsTimeGetCounter;
  env.counterToUs = OsTimeCounterToMicroseconds;
  env.sleep = EvtWin32Sleep;
  env.runTick = RunTickGuarded;
  // The workers run the scheduler as their idle procedure; the end of the
  // last context lets the main thread leave its run loop.
  env.quit = ExeQuit;
  env.idleProcAdd = ExeIdleProcAdd;
  env.idleProcRemove = ExeIdleProcRemove;
#else
  env.runTick = RunTickDirect;
#endif
  env.timeSourceContext = TimeSourceSetContext;
  env.timeSourcePlatform = TimeSourceSetPlatform;
  env.timeContextStart = TimeStart;
  env.timeContextAdvance = TimeAdvance;
  env.propCreate = PropCreateInteractive;
  env.propDestroy = PropDestroy;
  env.propGet = PropGetCurrent;
  env.propSet = PropSetCurrent;
  env.propEvent = PropEvent;
  return env;
}
constexpr EvtEnv s_defaultEnv = MakeDefaultEnv();
std::atomic<const EvtEnv*> s_env{&s_defaultEnv};

// The event system's property slot: every interactive property context
// holds an event context.
const bool s_hooksRegistered = [] {
  PropRegisterCreateHook(PROP_SLOT_EVENT, EvtContextAllocHook);
  PropRegisterDestroyHook(PROP_SLOT_EVENT, EvtContextFreeHook);
  return true;
}();

}  // namespace

const EvtEnv* EvtDefaultEnv() { return &s_defaultEnv; }

const EvtEnv* EvtGetEnv() { return s_env.load(std::memory_order_relaxed); }

// Null selects the default environment. The previous pointer is returned so that a caller can put
// it back, and the struct must outlive its use here.
const EvtEnv* EvtSetEnv(const EvtEnv* env) { return s_env.exchange(env ? env : &s_defaultEnv); }

EventContext* EvtContextCurrent() {
  const EvtEnv* env = EvtGetEnv();
  return env->propEvent(env->propGet());
}

// Runs while a property context is being created. EventContextCreate and the playback variant get
// the context made here back through propEvent and fill in the rest.
void* EvtContextAllocHook() {
  // Property contexts that other modules create for their own threads are
  // not event contexts.
  if (!PropIsInteractive())
    return nullptr;
  // Built in place on zeroed memory, so EvtContextFreeHook has to pair it with an explicit
  // destructor call and FREE.
  EventContext* context = new (ALLOCZERO(sizeof(EventContext))) EventContext();
  EvtDispatchInit(context->handler);
  EvtQueueInit(&context->input);
  EvtQueueInit(&context->stream);
  EvtTimersInit(&context->timers);
  CritSectInit(&context->wait.lock);
  context->maxWait = EVT_MAX_WAIT;
  const EvtEnv* env = EvtGetEnv();
  CCritSectScope scope(&s_lock);
  // Only the step from 0 to 1 switches the time source and adds the idle procedure; further
  // contexts share both.
  if (++s_contextCount == 1) {
    if (env->timeSourceContext)
      env->timeSourceContext();
    if (env->idleProcAdd)
      env->idleProcAdd(EventIdleProc);
  }
  return context;
}

// Undoes EvtContextAllocHook: the close hook and the quit request come first, while the context is
// still whole, then its parts, and the count last.
void EvtContextFreeHook(void* p) {
  EventContext* context = static_cast<EventContext*>(p);
  const EvtEnv* env = EvtGetEnv();
  if (context->flags & CONTEXT_INTERACTIVE) {
    if (void (*hook)() = s_closeHook) {
      // Cleared before the call, so the hook runs once even if it leads back here or several
      // contexts end.
      s_closeHook = nullptr;
      hook();
    }
    CCritSectScope scope(&s_lock);
    // The end of one interactive context ends the program: the others become due at once, and
    // their next tick dispatches EVENT_QUIT.
    if (!s_quit.load()) {
      s_quit = true;
      WakeAll(context->now);
    }
  }
  {
    CCritSectScope scope(&s_lock);
    // A context destroyed outside a tick may still be linked and must leave the list before its
    // memory is freed.
    if (IsQueued(context))
      s_queue.Unlink(context);
  }
  EvtTimersDestroy(&context->timers);
  EvtPlayerDestroy(context);
  if (context->recorder) {
    EvtRecorderReset(context->recorder);
    delete context->recorder;
    context->recorder = nullptr;
  }
  CritSectDestroy(&context->wait.lock);
  EvtQueueDestroy(&context->stream);
  EvtQueueDestroy(&context->input);
  EvtDispatchDestroy(context->handler);
  context->~EventContext();
  FREE(context);

  bool last;
  {
    CCritSectScope scope(&s_lock);
    ASSERT(s_contextCount);
    // The decision is made under the lock, but env->quit is called after the lock is released.
    last = --s_contextCount == 0;
    if (last) {
      if (env->idleProcRemove)
        env->idleProcRemove(EventIdleProc);
      if (env->timeSourcePlatform)
        env->timeSourcePlatform();
    }
  }
  if (last && env->quit)
    env->quit();
}

// The calling thread must have no current property context. The context is only prepared and
// queued here; createHandler runs later, when a tick dispatches the EVENT_START record.
EventContext* EventContextCreate(EventHandler createHandler, uint32_t createBytes, const void* createData,
                                 const wchar_t* recordFilename) {
  const EvtEnv* env = EvtGetEnv();
  ASSERTMSG(!env->propGet(), "!PropContextGet()");
  ASSERT(createHandler);
  ASSERT(!createBytes || createData);

  void* prop = env->propCreate();
  ASSERTMSG(prop, "property");
  EventContext* context = env->propEvent(prop);
  ASSERT(context);
  void* previous = env->propGet();
  // EventSetHandler works on the current context, so the new one has to be current while it is set
  // up.
  env->propSet(prop);

  context->prop = prop;
  context->maxWait = EVT_MAX_WAIT;
  context->flags = CONTEXT_INTERACTIVE;
  context->playback = false;
  context->now = context->startTime = env->getMs();
  EvtQueueSetSource(&context->input, true);
  context->due = context->now;
  context->seq = NextSeq();
  if (recordFilename && *recordFilename) {
    context->recorder        = new EvtRecorder;
    context->recorder->limit = EVENT_LOG_RECORD_LIMIT;
    size_t n = 0;
    // A name longer than the array is cut, leaving room for the terminating zero. The log itself
    // is written in EventContextDiscard.
    for (; recordFilename[n] && n + 1 < arrsize(context->recordFilename); ++n)
      context->recordFilename[n] = recordFilename[n];
    context->recordFilename[n] = 0;
  }
  EventSetHandler(EVENT_START, createHandler, 0);
  EventStart start = {env->getFileTime ? env->getFileTime() : 0, context->now, createBytes};
  // The payload goes in as two parts, the fixed head and then the create data, which is the layout
  // EventStart describes.
  EvtQueueAppend(&context->input, EVENT_START, sizeof(start), &start, createBytes, createData, true);

  {
    CCritSectScope scope(&s_lock);
    // After quit was requested a new context is never run.
    if (!s_quit.load())
      QueueInsert(context, BY_SEQ);
  }
  env->propSet(previous);
  return context;
}

// Header and build are checked before anything is created, so a refused file leaves no context
// behind. The caller keeps ownership of `data`.
EventContext* EvtContextCreatePlaybackBytes(EventHandler createHandler, const void* data, size_t bytes,
                                            const wchar_t* name) {
  ASSERT(createHandler);
  const uint8_t* curr = static_cast<const uint8_t*>(data);
  uint32_t       build;
  if (!EventLogReadHeader(&curr, curr + bytes, &build)) {
    LogMsgW(2, L"Invalid playback file '%s'", name);
    return nullptr;
  }
  if (build != EVENT_LOG_BUILD) {
    LogMsgW(2, L"Incorrect build id for playback file '%s': found %u, expected %u", name, build,
            EVENT_LOG_BUILD);
    return nullptr;
  }
  const EvtEnv* env = EvtGetEnv();
  ASSERTMSG(!env->propGet(), "!PropContextGet()");
  void* prop = env->propCreate();
  ASSERTMSG(prop, "property");
  EventContext* context = env->propEvent(prop);
  ASSERT(context);
  void* previous = env->propGet();
  env->propSet(prop);

  context->prop     = prop;
  context->maxWait  = EVT_MAX_WAIT;
  // The program's own input still arrives, as non-source events; replayed
  // updates run without waiting for real time.
  context->flags    = CONTEXT_INTERACTIVE | CONTEXT_PLAYBACK | CONTEXT_UNPACED;
  context->playback = true;
  context->now = context->startTime = env->getMs();
  // Input from this program is marked as not being the source, which sets it apart from the
  // replayed events.
  EvtQueueSetSource(&context->input, false);
  context->due = context->now;
  context->seq = NextSeq();
  EvtPlayer* player = new EvtPlayer;
  // `curr` now stands behind the 8-byte header, so a 20-byte log leaves 12 bytes to play. They are
  // copied because the caller frees its buffer, and at least one byte is allocated for an empty
  // rest.
  const size_t rest = bytes - 8;
  player->data      = (uint8_t*)MemAlloc(rest ? rest : 1, 0, __FILE__, __LINE__);
  if (rest)
    memcpy(player->data, curr, rest);
  player->curr    = player->data;
  player->term    = player->data + rest;
  context->player = player;
  EventSetHandler(EVENT_START, createHandler, 0);
  {
    CCritSectScope scope(&s_lock);
    if (!s_quit.load())
      QueueInsert(context, BY_SEQ);
  }
  env->propSet(previous);
  return context;
}

EventContext* EventContextCreatePlayback(EventHandler createHandler, const wchar_t* playbackFilename) {
  ASSERTMSG(playbackFilename, "filename");
  unsigned error = 0;
  uint64_t size  = 0;
  ExeFile* file  = EventLogOpen(playbackFilename, EXE_FILE_OPEN_READ_ONLY, &error, &size);
  if (!file) {
    LogMsgW(2, L"Failed to open playback file '%s'", playbackFilename);
    return nullptr;
  }
  // Checked before the allocation. The limit also keeps the size within the 32-bit count that the
  // read takes.
  if (size > EVENT_LOG_FILE_LIMIT) {
    LogMsgW(2, L"Playback file '%s' refused: %llu bytes (at most %llu)", playbackFilename, (unsigned long long)size,
            (unsigned long long)EVENT_LOG_FILE_LIMIT);
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
    return nullptr;
  }
  uint8_t*      data   = (uint8_t*)MemAlloc(size ? (size_t)size : 1, 0, __FILE__, __LINE__);
  ExeFileStatus status = {};
  if (size)
    ExeFileRead(file, 0, data, (uint32_t)size, EXE_FILE_IMMEDIATE, 0, &status);
  ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
  EventContext* context = nullptr;
  // A short read counts as a failure. An empty file is not a read error and goes on to the header
  // check.
  if (size && (status.result != FILE_SUCCESS || status.transferred != size))
    LogMsgW(2, L"Failed to read playback file '%s' (error %u)", playbackFilename, status.result);
  else
    context = EvtContextCreatePlaybackBytes(createHandler, data, (size_t)size, playbackFilename);
  MemFree(data);
  return context;
}

// For callers that must be inside a context: it asserts a property context, where
// EvtContextCurrent returns null.
EventContext* EventContextGetActive() {
  const EvtEnv* env = EvtGetEnv();
  void* prop = env->propGet();
  ASSERTMSG(prop, "PropContextGet()");
  return env->propEvent(prop);
}

bool EventIsPlayback() {
  EventContext* context = EvtContextCurrent();
  return context && context->playback;
}

void EventSetMapId(uint32_t mapId) {
  EventContext* context = EvtContextCurrent();
  ASSERT(context);
  context->mapId = mapId;
}

void EventSetMaxFps(uint32_t fps) {
  CCritSectScope scope(&s_lock);
  s_fps = fps;
  // 60 fps give 16666 us, rounded down. A rate of 0 gives a period of 0, which turns pacing off.
  s_periodUs = fps ? 1000000u / fps : 0;
}

// Ends only the current context, through a record in its own queue. Called from a handler, the
// reschedule does nothing, as the context is unlinked during its tick.
void EventContextClose() {
  EventContext* context = EvtContextCurrent();
  ASSERT(context);
  EvtQueueAppend(&context->input, EVENT_QUIT, 0, nullptr);
  CCritSectScope scope(&s_lock);
  Reschedule(context, context->now);
}

void EventQuit() {
  EventContext* current = EvtContextCurrent();
  // A playback context ignores the request, so the replay runs until its data ends or another
  // context quits.
  if (current && current->playback)
    return;
  const EvtEnv* env = EvtGetEnv();
  bool none;
  {
    CCritSectScope scope(&s_lock);
    s_quit = true;
    // Without a context there is no last one whose end would call env->quit, so it is called
    // directly below.
    none = s_contextCount == 0;
    if (!none)
      WakeAll(env->getMs());
  }
  if (none && env->quit)
    env->quit();
}

void EventContextWake(EventContext* context) {
  ASSERT(context);
  const EvtEnv* env = EvtGetEnv();
  CCritSectScope scope(&s_lock);
  const uint32_t now = env->getMs();
  // Only moves a context forward. At time 1000 one due at 1010 becomes due now, while one due at
  // 990 is already late and keeps its place.
  if ((int32_t)(now - context->due) <= 0)
    Reschedule(context, now);
}

void EventSetCloseHook(void (*proc)()) { s_closeHook = proc; }

int EventPost(EventContext* context, uint32_t code, uint32_t key, const void* data, uint32_t bytes) {
  ASSERT(context);
  // In playback, posts with code 0 are dropped, yet the caller is told they succeeded.
  if (context->playback && code == 0)
    return 1;
  const void* datas[1] = {data};
  return EvtQueuePostApp(&context->input, code, key, 1, &bytes, datas);
}

// A live context gets the signal as a queued record. In playback the value goes into a set that
// EventWaitSatisfied consults, and the context is woken if it waits for that value.
void EventSignal(EventContext* context, uint32_t value) {
  ASSERT(context);
  if (!context->playback) {
    EvtQueueAppend(&context->input, EVENT_SIGNAL, sizeof(value), &value);
    return;
  }
  bool wake;
  {
    CCritSectScope     scope(&context->wait.lock);
    CArray<uint32_t>&  set = context->wait.values;
    // Finds the first entry not below `value`. In {3, 7, 9} the value 8 ends at index 2 and is
    // inserted before 9; 7 ends at index 1 and is not stored twice.
    uint32_t           lo = 0, hi = set.Count();
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      if (set[mid] < value)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == set.Count() || set[lo] != value)
      set.Insert(lo, value);
    // Decided under the wait lock but acted on after it, so s_lock is not taken while the wait
    // lock is held.
    wake = context->wait.awaiting && context->wait.awaited == value;
  }
  if (wake)
    EventContextWake(context);
}

// The lookup and the arming share one lock, so a signal arriving between them cannot be missed. A
// value found stays in the set, and a later wait for it succeeds at once.
bool EventWaitSatisfied(EventContext* context, uint32_t value) {
  CCritSectScope          scope(&context->wait.lock);
  const CArray<uint32_t>& set = context->wait.values;
  uint32_t                lo = 0, hi = set.Count();
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (set[mid] < value)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < set.Count() && set[lo] == value) {
    context->wait.awaiting = false;
    return true;
  }
  context->wait.awaiting = true;
  context->wait.awaited  = value;
  return false;
}

// Runs one round of a context: system input, then quit, playback, a normal frame or the start
// phase. Returns 0 when the context has been destroyed and must not be touched again.
int EventContextTick(EventContext* context, uint32_t now) {
  const EvtEnv* env = EvtGetEnv();
  // A clock that stood still or went back gives 0, and a long stall is capped at EVT_MAX_ELAPSED,
  // so one update cannot carry an arbitrary jump.
  int32_t elapsed = (int32_t)(now - context->now);
  if (elapsed < 1)
    elapsed = 0;
  else if (elapsed > (int32_t)EVT_MAX_ELAPSED - 1)
    elapsed = EVT_MAX_ELAPSED;
  context->now = now;
  // Handlers reach their context through the current property context, so it must be set before
  // the first dispatch.
  env->propSet(context->prop);

  if (context->flags & CONTEXT_INTERACTIVE)
    EvtOsPump(&context->input);
  const bool source = !context->playback;

  if (s_quit.load()) {
    EventDispatch(context, EVENT_QUIT, 0, nullptr, false, source);
  } else if (context->playback) {
    // With the file played (or refused) the context quits.
    if (!EvtPlaybackStep(context))
      EventDispatch(context, EVENT_QUIT, 0, nullptr, false, source);
  } else if (context->flags & CONTEXT_STARTED) {
    const uint32_t ms = (uint32_t)elapsed;
    EventDispatch(context, EVENT_UPDATE, sizeof(ms), &ms, false, source);
    EventDispatchQueued(context);
    // A queued event may have ended the context, in which case no further frame is produced.
    if (!(context->flags & CONTEXT_QUITTING)) {
      EventDispatch(context, EVENT_FRAME, sizeof(ms), &ms, false, source);
      // Recorded after the dispatch, because the handlers of EVENT_FRAME can reach the sample
      // through `extra`.
      EvtRecord(context, EVENT_FRAME_SAMPLE, sizeof(context->frameSample), context->frameSample, source);
    }
  } else {
    // Before CONTEXT_STARTED is set only the queue is served, so no update or frame comes ahead of
    // EVENT_START.
    EventDispatchQueued(context);
  }

  if (context->flags & CONTEXT_QUITTING) {
    EventContextDiscard(context);
    return 0;
  }
  return 1;
}

void EventContextDiscard(EventContext* context) {
  // The log must be written before propDestroy, whose free hook deletes the recorder.
  if (context->recorder && context->recordFilename[0])
    EventLogWrite(context->recorder, context->recordFilename);
  EvtGetEnv()->propDestroy(context->prop);
}

// Ticks the due contexts, earliest first, at most once each per call. It sleeps briefly itself
// when an interactive context has time left, and returns 0xFFFFFFFF when the queue was empty from
// the start.
uint32_t EventIdleProc(uint32_t now, uint32_t workerNumber) {
  ASSERTMSG(workerNumber, "threadId");
  const EvtEnv* env = EvtGetEnv();
  const uint32_t startSeq = NextSeq();
  bool isInteractive = false;
  uint32_t wait = 0xFFFFFFFF;
  CritSectEnter(&s_lock);
  for (;;) {
    EventContext* context = s_queue.Head();
    if (!context)
      break;
    // A context stays with the first worker that picked it up, so its handlers keep running on one
    // thread. Other workers back off.
    if (context->boundWorker && context->boundWorker != workerNumber) {
      wait = 1;
      break;
    }
    context->boundWorker = workerNumber;
    isInteractive = true;
    wait = 0;

    // Already ticked in this call, or due later.
    if ((int32_t)(context->seq - startSeq) >= 0 || (int32_t)(context->due - now) > 0) {
      const int32_t ahead = (int32_t)(context->due - now);
      wait = (s_periodUs && ahead > 0) ? (uint32_t)ahead : 0;
      break;
    }

    const bool paced = s_periodUs && env->getCounter && !(context->flags & CONTEXT_UNPACED);
    if (paced) {
      uint64_t counter = env->getCounter();
      // Time left until a full period has passed since the last frame began. A long rest leaves
      // the loop to sleep; a short one is spun away, which starts the frame more exactly than a
      // sleep could.
      int64_t left = (int64_t)s_periodUs - (int64_t)env->counterToUs(counter - context->lastFrameCounter);
      if (left > EVT_SPIN_US) {
        wait = 1;
        break;
      }
      while (left > 0) {
        counter = env->getCounter();
        left = (int64_t)s_periodUs - (int64_t)env->counterToUs(counter - context->lastFrameCounter);
      }
      context->lastFrameCounter = counter;
    }

    // Unlinked and unlocked for the tick, because handlers may call functions that take s_lock,
    // such as EventQuit or EventSetMaxFps.
    s_queue.Unlink(context);
    CritSectLeave(&s_lock);
    const int alive = env->runTick(context, now);
    CritSectEnter(&s_lock);
    // After a tick that returned 0 the context is already freed, so nothing here may read it.
    if (alive) {
      int64_t left = 0;
      if (paced)
        left = (int64_t)s_periodUs - (int64_t)env->counterToUs(env->getCounter() - context->lastFrameCounter);
      context->seq = NextSeq();
      // The tick's own duration is taken off the wait: with a period of 16666 us and 4000 us
      // spent, 12666 remain and the context is due 12 ms later.
      context->due = context->now + (left > 0 ? (uint32_t)(left / 1000) : 0);
      QueueInsert(context, AFTER_TICK);
      if (left > 0)
        wait = (uint32_t)(left / 1000);
    }
  }
  CritSectLeave(&s_lock);
  // The worker thread serves other work too and must not keep the context as its current one.
  env->propSet(nullptr);
  if (isInteractive && wait) {
    // A wait of 1 only gives up the time slice, and a longer one sleeps 1 ms. Returning 0 then
    // brings the worker back soon, so pacing does not depend on one long sleep.
    env->sleep(wait == 1 ? 0 : 1);
    wait = 0;
  }
  ASSERTMSG(!isInteractive || !wait, "!isInteractive || !sleep");
  return wait;
}

uint32_t EvtSchedulerContextCount() {
  CCritSectScope scope(&s_lock);
  return s_contextCount;
}

bool EvtSchedulerQuitRequested() { return s_quit.load(); }

// All contexts must have ended first. The environment and the sequence counter keep their values.
void EvtSchedulerReset() {
  CCritSectScope scope(&s_lock);
  ASSERT(s_contextCount == 0);
  s_quit = false;
  s_fps = 0;
  s_periodUs = 0;
  s_closeHook = nullptr;
  s_queue.UnlinkAll();
}

uint64_t EvtSchedulerFramePeriodUs() {
  CCritSectScope scope(&s_lock);
  return s_periodUs;
}

bool EvtContextIsQueued(EventContext* context) {
  CCritSectScope scope(&s_lock);
  return IsQueued(context);
}

// Splits the milliseconds into hours, minutes and seconds: 3725000 prints as 01:02:05. Hours do
// not wrap at 24.
void EvtFormatGameContext(char* text, size_t chars, uint32_t mapId, uint32_t flags, uint32_t elapsedMs) {
  snprintf(text, chars, "MapId: %u\r\nFlags: 0x%x\r\nElapsedTime: %02u:%02u:%02u\r\n", (unsigned)mapId,
           (unsigned)flags, (unsigned)(elapsedMs / 3600000), (unsigned)(elapsedMs % 3600000 / 60000),
           (unsigned)(elapsedMs % 60000 / 1000));
}
