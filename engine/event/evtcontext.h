#pragma once
// Internals of the event system shared by its source files and its tests:
// the context record, the handler lists, the timers and the seams through
// which the scheduler reaches clocks, threads and property contexts.

#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/event/event.h"
#include "engine/event/evtlog.h"
#include "engine/event/evtqueue.h"

// Context flags.
enum : uint32_t {
  CONTEXT_INTERACTIVE = 0x1,
  CONTEXT_PLAYBACK = 0x4,
  CONTEXT_QUIT_AT_END = 0x10,
  CONTEXT_STARTED = 0x40,
  CONTEXT_QUITTING = 0x80,
  CONTEXT_MODE_SHIFT = 8,  // bits 8, 9: mode bits of the event being dispatched
  CONTEXT_MODE_MASK = 0x300,
  CONTEXT_UNPACED = 0x1000,
};

constexpr uint32_t EVT_MAX_WAIT = 600000;     // ms
constexpr uint32_t EVT_MAX_ELAPSED = 600000;  // ms
constexpr int64_t EVT_SPIN_US = 250;          // spin within this much of the frame time

enum : uint32_t { HANDLER_NODE = 0, CURSOR_NODE = 1 };

struct EvtHandlerNode {
  CListLink link;
  uint32_t kind;
  EventHandler proc;
  int32_t priority;
};

// The handlers of one event id, in calling order.
using EvtHandlerList = LIST_DECLARE(EvtHandlerNode, link);

struct EvtTimerNode {
  EventHandler proc;
  uint32_t tag;
  uint64_t startGameTime;
  int64_t due;   // game time in ms; may lie before the game clock's start
  uint32_t seq;  // equal due times run in the order they were set
};

constexpr uint32_t EVT_TIMER_GROWTH = 64;  // growth step of a context's timer heap

// A binary heap ordered by (due, seq). Due times are 64-bit game times, so
// any two compare correctly however far apart they lie.
struct EvtTimers {
  CArray<EvtTimerNode> heap{EVT_TIMER_GROWTH};
  uint32_t seq = 0;
};

// The playback file of a playback context, read whole.
struct EvtPlayer {
  uint8_t*         data = nullptr;
  const uint8_t*   curr = nullptr;
  const uint8_t*   term = nullptr;
  bool             first = true;  // the next record is the file's first
  CArray<uint32_t> scratch;       // an aligned copy of the payload being dispatched
};

// Values signalled to a playback context: a sorted set, so that any value
// costs one entry; the awaited value is kept apart from "none".
struct EvtWaitBits {
  CCritSect        lock;
  CArray<uint32_t> values;
  uint32_t         awaited  = 0;
  bool             awaiting = false;
};

// Allocated zeroed and constructed in place by the property slot's hook.
struct EventContext {
  // Written by the thread that runs the context while other threads post,
  // so they never read it: the playback bit, which posting tests, is kept
  // in `playback` too, set once before the context is handed out.
  uint32_t flags;
  bool playback;
  void* prop;  // the property context holding this context
  EvtHandlerList handler[EVENTS];
  EvtQueue input;
  EvtQueue stream;
  EvtTimers timers;
  // Scheduler node, under the scheduler lock.
  CListLink schedLink;
  uint32_t due;
  uint32_t seq;
  uint32_t frameSample[2];
  uint32_t maxWait;
  uint32_t now;
  uint32_t startTime;
  // Game time in ms, 64 bits so that timer due times never wrap.
  uint64_t gameTime;
  uint64_t startGameTime;
  uint64_t lastFrameCounter;
  uint32_t mapId;
  EvtPlayer* player;
  EvtRecorder* recorder;  // while recording
  EvtWaitBits wait;
  uint32_t boundWorker;
  wchar_t recordFilename[260];
};

// What the scheduler needs of the platform, the time module and property
// contexts. The product fills it with the platform's functions; tests put in
// a manual clock and record the calls.
struct EvtEnv {
  uint32_t (*getMs)();                 // platform millisecond clock
  uint64_t (*getCounter)();            // precise counter
  uint64_t (*counterToUs)(uint64_t);   // counter units to microseconds
  uint64_t (*getFileTime)();           // system time, 100-ns units since 1601
  void (*sleep)(uint32_t ms);          // 0: yield
  void (*quit)();                      // the main thread leaves its run loop
  void (*idleProcAdd)(EventIdleProcType proc);
  void (*idleProcRemove)(EventIdleProcType proc);
  void (*timeSourceContext)();
  void (*timeSourcePlatform)();
  void (*timeContextStart)(uint64_t fileTime, uint32_t ms);
  void (*timeContextAdvance)(uint32_t ms);
  // Property contexts: create an interactive one (its slot hooks call
  // EvtContextAllocHook), destroy one (EvtContextFreeHook), current one.
  void* (*propCreate)();
  void (*propDestroy)(void* prop);
  void* (*propGet)();
  void (*propSet)(void* prop);
  EventContext* (*propEvent)(void* prop);  // slot of the event system
  // Runs one tick under the scheduler's exception filter.
  int (*runTick)(EventContext* context, uint32_t now);
};

const EvtEnv* EvtGetEnv();
// Replaces the environment (none: the built-in one); returns the previous one.
const EvtEnv* EvtSetEnv(const EvtEnv* env);
// The platform's environment, which tests copy and change.
const EvtEnv* EvtDefaultEnv();

// Slot hooks of the event system's property slot.
void* EvtContextAllocHook();
void EvtContextFreeHook(void* context);

// The current property context's event context, or none.
EventContext* EvtContextCurrent();

// Handler lists.
void EvtDispatchInit(EvtHandlerList* lists);
void EvtDispatchDestroy(EvtHandlerList* lists);
void EvtDispatchAddHandler(EvtHandlerList* lists, uint32_t id, EventHandler proc, int32_t priority);
void EvtDispatchRemoveHandler(EvtHandlerList* lists, uint32_t id, EventHandler proc);
void EvtDispatchRun(EvtHandlerList* lists, uint32_t mode, uint32_t id, uint32_t bytes, const void* data, void* extra);

// Timers.
void EvtTimersInit(EvtTimers* timers);
void EvtTimersDestroy(EvtTimers* timers);
void EvtTimersRun(EvtTimers* timers, uint64_t gameTime);

// OS input.
void EvtOsPump(EvtQueue* queue);
void EvtOsTranslate(OsInputRecord* record, EvtQueue* queue);
void EvtOsTrackState(uint32_t id, const void* data);
void EvtOsReset();  // tests: forget all input state

// The text of the crash report's "Game Context" section.
void EvtFormatGameContext(char* text, size_t chars, uint32_t mapId, uint32_t flags, uint32_t elapsedMs);

// Playback from a file's bytes (copied): none, logged, when the header is
// bad or the build differs. `name` appears in the log lines.
EventContext* EvtContextCreatePlaybackBytes(EventHandler createHandler, const void* data, size_t bytes,
                                            const wchar_t* name);
// Recording and playback steps of a tick.
void EvtRecord(EventContext* context, uint32_t id, uint32_t bytes, const void* data, bool source);
bool EvtPlaybackStep(EventContext* context);  // false when nothing is left to play
void EvtPlayerDestroy(EventContext* context);
// Whether a playback context has seen the value signalled; when not, the
// value becomes the awaited one.
bool EventWaitSatisfied(EventContext* context, uint32_t value);
// Scheduler internals for tests.
uint32_t EvtSchedulerContextCount();
bool EvtSchedulerQuitRequested();
void EvtSchedulerReset();  // tests: clear quit, cap and close hook (no context may exist)
uint64_t EvtSchedulerFramePeriodUs();
bool EvtContextIsQueued(EventContext* context);
