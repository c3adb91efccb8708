// Handler lists, the dispatch of one event, event timers.

#include <cstdint>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/event/evtcontext.h"

namespace {

EventHdr MakeTimerHdr() {
  EventHdr hdr = {0, EVENT_TIMER, sizeof(EventTimer), nullptr, nullptr};
  return hdr;
}
const EventHdr s_timerHdr = MakeTimerHdr();

}  // namespace

// The lists are constructed empty; they are empty again after destroy.
void EvtDispatchInit(EvtHandlerList* lists) {
  for (uint32_t i = 0; i < EVENTS; ++i)
    ASSERT(lists[i].IsEmpty());
}

void EvtDispatchDestroy(EvtHandlerList* lists) {
  for (uint32_t i = 0; i < EVENTS; ++i) {
    while (EvtHandlerNode* node = lists[i].Head()) {
      lists[i].Unlink(node);
      if (node->kind == HANDLER_NODE)
        delete node;
    }
  }
}

void EvtDispatchAddHandler(EvtHandlerList* lists, uint32_t id, EventHandler proc, int32_t priority) {
  ASSERTMSG(id < EVENTS, "id < arrsize(m_handler)");
  EvtHandlerNode* node = new EvtHandlerNode{{}, HANDLER_NODE, proc, priority};
  EvtHandlerList& list = lists[id];
  // Before the first handler of lower priority: higher priorities run first,
  // equal ones in registration order.
  EvtHandlerNode* other = list.Head();
  while (other && !(other->kind == HANDLER_NODE && other->priority < priority))
    other = list.Next(other);
  list.Link(node, LIST_LINK_BEFORE, other);  // none: at the tail
}

void EvtDispatchRemoveHandler(EvtHandlerList* lists, uint32_t id, EventHandler proc) {
  ASSERTMSG(id < EVENTS, "id < arrsize(m_handler)");
  EvtHandlerList& list = lists[id];
  for (EvtHandlerNode* node = list.Head(); node; node = list.Next(node)) {
    if (node->kind == HANDLER_NODE && node->proc == proc) {
      list.Unlink(node);
      delete node;
      return;
    }
  }
}

void EvtDispatchRun(EvtHandlerList* lists, uint32_t mode, uint32_t id, uint32_t bytes, const void* data,
                    void* extra) {
  int stop = 0;
  EventHdr hdr = {mode, id, bytes, &stop, extra};
  ASSERTMSG(id < EVENTS, "id < arrsize(m_handler)");
  // The cursor, not the handler node, holds the position: handlers may add
  // or remove any handler, themselves included, while they run.
  EvtHandlerNode cursor = {{}, CURSOR_NODE, nullptr, 0};
  EvtHandlerList& list = lists[id];
  list.LinkHead(&cursor);
  for (;;) {
    EvtHandlerNode* node = list.Next(&cursor);
    // None, or another cursor: an outer dispatch of this id is positioned there.
    if (!node || node->kind == CURSOR_NODE)
      break;
    list.Link(&cursor, LIST_LINK_AFTER, node);
    node->proc(&hdr, data);
    if (stop)
      break;
  }
  list.Unlink(&cursor);
}

// Timers: a binary heap ordered by (due, seq). Due times are whole 64-bit
// values: signed 32-bit differences ordered inconsistently once two due
// times lay more than 2^31 ms apart, and an overdue timer could stay behind
// one that was not due.
static bool TimerBefore(const EvtTimerNode& a, const EvtTimerNode& b) {
  if (a.due != b.due)
    return a.due < b.due;
  return (int32_t)(a.seq - b.seq) < 0;
}

static void TimerSwap(EvtTimerNode* heap, uint32_t i, uint32_t j) {
  EvtTimerNode tmp = heap[i];
  heap[i] = heap[j];
  heap[j] = tmp;
}

static void TimerSiftUp(EvtTimers* t, uint32_t i) {
  EvtTimerNode* heap = t->heap.Ptr();
  while (i > 0) {
    uint32_t parent = (i - 1) / 2;
    if (!TimerBefore(heap[i], heap[parent]))
      break;
    TimerSwap(heap, i, parent);
    i = parent;
  }
}

static void TimerSiftDown(EvtTimers* t, uint32_t i) {
  EvtTimerNode* heap = t->heap.Ptr();
  const uint32_t count = t->heap.Count();
  for (;;) {
    uint32_t l = 2 * i + 1, r = l + 1, m = i;
    if (l < count && TimerBefore(heap[l], heap[m]))
      m = l;
    if (r < count && TimerBefore(heap[r], heap[m]))
      m = r;
    if (m == i)
      break;
    TimerSwap(heap, i, m);
    i = m;
  }
}

static void TimerRemoveAt(EvtTimers* t, uint32_t i) {
  // The last node takes the place and moves to where it belongs.
  t->heap.RemoveUnordered(i);
  if (i == t->heap.Count())
    return;
  TimerSiftDown(t, i);
  TimerSiftUp(t, i);
}

void EvtTimersInit(EvtTimers* timers) {
  timers->heap.Clear();
  timers->seq = 0;
}

void EvtTimersDestroy(EvtTimers* timers) { EvtTimersInit(timers); }

static void TimerAdd(EvtTimers* t, const EvtTimerNode& node) {
  EvtTimerNode* added = t->heap.Add(node);
  added->seq = t->seq++;
  TimerSiftUp(t, t->heap.Count() - 1);
}

void EvtTimersRun(EvtTimers* timers, uint64_t gameTime) {
  // A handler may set new timers; one already due runs in this loop.
  while (timers->heap.Count() && timers->heap[0].due <= (int64_t)gameTime) {
    EvtTimerNode node = timers->heap[0];
    TimerRemoveAt(timers, 0);
    EventTimer payload = {node.tag, (float)(gameTime - node.startGameTime) / 1000.0f};
    ASSERTMSG(node.proc, "handler");
    node.proc(&s_timerHdr, &payload);
  }
}

// The current context's handler lists, for registering or removing a handler.
static EvtHandlerList* HandlerLists(uint32_t id, EventHandler handler) {
  EventContext* context = EvtContextCurrent();
  ASSERT(context);
  ASSERT(id < EVENTS);
  ASSERT(id != EVENT_TIMER);
  ASSERT(handler);
  return context->handler;
}

void EventSetHandler(uint32_t id, EventHandler handler, int32_t priority) {
  EvtDispatchAddHandler(HandlerLists(id, handler), id, handler, priority);
}

void EventRemoveHandler(uint32_t id, EventHandler handler) {
  EvtDispatchRemoveHandler(HandlerLists(id, handler), id, handler);
}

// Milliseconds of a timer's seconds, truncated toward zero and kept within
// +-2^62 (NaN: none), so that any value gives a defined due time and adding
// the game time cannot overflow.
static int64_t TimerMs(float seconds) {
  constexpr int64_t LIMIT = (int64_t)1 << 62;
  const float ms = seconds * 1000.0f;
  if (!(ms == ms))
    return 0;
  if (ms >= (float)LIMIT)
    return LIMIT;
  if (ms <= -(float)LIMIT)
    return -LIMIT;
  return (int64_t)ms;
}

void EventSetTimer(float seconds, EventHandler handler, uint32_t tag) {
  EventContext* context = EvtContextCurrent();
  ASSERT(context);
  ASSERT(handler);
  EvtTimerNode node = {handler, tag, context->gameTime, (int64_t)context->gameTime + TimerMs(seconds), 0};
  TimerAdd(&context->timers, node);
}

void EventKillTimer(EventHandler handler, uint32_t tag) {
  EventContext* context = EvtContextCurrent();
  ASSERT(context);
  EvtTimers* t = &context->timers;
  for (uint32_t i = 0; i < t->heap.Count(); ++i) {
    if (t->heap[i].proc == handler && t->heap[i].tag == tag) {
      TimerRemoveAt(t, i);
      return;
    }
  }
}

void EventDispatch(EventContext* context, uint32_t id, uint32_t bytes, const void* data, bool replayed,
                   bool source) {
  EvtRecord(context, id, bytes, data, source);
  EvtOsTrackState(id, data);
  void* extra = nullptr;
  switch (id) {
    case EVENT_UPDATE: {
      uint32_t elapsed;
      std::memcpy(&elapsed, data, sizeof(elapsed));
      context->gameTime += elapsed;
      if (EvtGetEnv()->timeContextAdvance)
        EvtGetEnv()->timeContextAdvance(elapsed);
      break;
    }
    case EVENT_FRAME:
      // The due timers, the frame sample and the maximum wait are done here
      // once, for the tick and for playback alike.
      EvtTimersRun(&context->timers, context->gameTime);
      context->frameSample[0] = context->frameSample[1] = 0;
      context->maxWait = EVT_MAX_WAIT;
      extra = context->frameSample;
      break;
    case EVENT_START: {
      EventStart start;
      std::memcpy(&start, data, sizeof(start));
      if (EvtGetEnv()->timeContextStart)
        EvtGetEnv()->timeContextStart(start.fileTime, start.ms);
      context->flags |= CONTEXT_STARTED;
      context->gameTime = context->startGameTime = start.ms;
      break;
    }
    case EVENT_QUIT:
      context->flags |= CONTEXT_QUITTING;
      break;
    case EVENT_FRAME_SAMPLE: {
      uint32_t words[4];
      std::memcpy(words, data, 8);
      if (words[0] != context->frameSample[0] || words[1] != context->frameSample[1]) {
        words[2] = context->frameSample[0];
        words[3] = context->frameSample[1];
        EvtDispatchRun(context->handler, 0, EVENT_FRAME_MISMATCH, sizeof(words), words, nullptr);
      }
      break;
    }
    default:
      break;
  }
  if (id < EVENTS) {
    const uint32_t mode = (replayed ? (uint32_t)EVENT_FLAG_REPLAYED : 0u) | (source ? (uint32_t)EVENT_FLAG_SOURCE : 0u);
    context->flags = (context->flags & ~CONTEXT_MODE_MASK) | (mode << CONTEXT_MODE_SHIFT);
    EvtDispatchRun(context->handler, mode, id, bytes, data, extra);
  }
}

void EventDispatchQueued(EventContext* context) {
  EvtQueueReader reader;
  EvtQueueTake(&context->input, &reader);
  uint32_t id, bytes;
  bool source;
  while (const void* data = EvtQueueNext(&reader, &id, &bytes, &source))
    EventDispatch(context, id, bytes, data, false, source);
  EvtQueueReaderEnd(&reader);
}
