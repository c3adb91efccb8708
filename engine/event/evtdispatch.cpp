// Handler lists, the dispatch of one event, event timers.

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/event/evtcontext.h"

namespace {

EvtHandlerNode* NodeOf(EvtLink* link) { return EvtNode<EvtHandlerNode>(link); }

constexpr uint32_t TIMER_GROWTH = 64;

EventHdr MakeTimerHdr() {
  EventHdr hdr = {0, EVENT_TIMER, sizeof(EventTimer), nullptr, nullptr};
  return hdr;
}
const EventHdr s_timerHdr = MakeTimerHdr();

}  // namespace

void EvtDispatchInit(EvtLink* lists) {
  for (uint32_t i = 0; i < EVENTS; ++i)
    lists[i].InitHead();
}

void EvtDispatchDestroy(EvtLink* lists) {
  for (uint32_t i = 0; i < EVENTS; ++i) {
    while (!lists[i].IsEmpty()) {
      EvtLink* l = lists[i].First();
      l->Unlink();
      EvtHandlerNode* node = NodeOf(l);
      if (node->kind == HANDLER_NODE)
        delete node;
    }
  }
}

void EvtDispatchAddHandler(EvtLink* lists, uint32_t id, EventHandler proc, int32_t priority) {
  ASSERTMSG(id < EVENTS, "id < arrsize(m_handler)");
  EvtHandlerNode* node = new EvtHandlerNode{{nullptr, nullptr}, HANDLER_NODE, proc, priority};
  EvtLink* head = &lists[id];
  // Before the first handler of lower priority: higher priorities run first,
  // equal ones in registration order.
  for (EvtLink* l = head->First(); l != head; l = l->next) {
    EvtHandlerNode* other = NodeOf(l);
    if (other->kind == HANDLER_NODE && other->priority < priority) {
      l->InsertBefore(&node->link);
      return;
    }
  }
  head->InsertBefore(&node->link);
}

void EvtDispatchRemoveHandler(EvtLink* lists, uint32_t id, EventHandler proc) {
  ASSERTMSG(id < EVENTS, "id < arrsize(m_handler)");
  EvtLink* head = &lists[id];
  for (EvtLink* l = head->First(); l != head; l = l->next) {
    EvtHandlerNode* node = NodeOf(l);
    if (node->kind == HANDLER_NODE && node->proc == proc) {
      l->Unlink();
      delete node;
      return;
    }
  }
}

// The cursor lives on this stack frame and is unlinked before it returns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
void EvtDispatchRun(EvtLink* lists, uint32_t mode, uint32_t id, uint32_t bytes, const void* data, void* extra) {
  int stop = 0;
  EventHdr hdr = {mode, id, bytes, &stop, extra};
  ASSERTMSG(id < EVENTS, "id < arrsize(m_handler)");
  // The cursor, not the handler node, holds the position: handlers may add
  // or remove any handler, themselves included, while they run.
  EvtHandlerNode cursor = {{nullptr, nullptr}, CURSOR_NODE, nullptr, 0};
  EvtLink* head = &lists[id];
  head->InsertAfter(&cursor.link);
  for (;;) {
    EvtLink* l = cursor.link.next;
    if (l == head)
      break;
    EvtHandlerNode* node = NodeOf(l);
    // Another cursor: an outer dispatch of this id is positioned there.
    if (node->kind == CURSOR_NODE)
      break;
    cursor.link.Unlink();
    l->InsertAfter(&cursor.link);
    node->proc(&hdr, data);
    if (stop)
      break;
  }
  cursor.link.Unlink();
}
#pragma GCC diagnostic pop

// Timers: a binary heap ordered by (due, seq), due times as signed differences.
static bool TimerBefore(const EvtTimerNode& a, const EvtTimerNode& b) {
  const int32_t d = (int32_t)(a.due - b.due);
  if (d != 0)
    return d < 0;
  return (int32_t)(a.seq - b.seq) < 0;
}

static void TimerSiftUp(EvtTimers* t, uint32_t i) {
  while (i > 0) {
    uint32_t parent = (i - 1) / 2;
    if (!TimerBefore(t->heap[i], t->heap[parent]))
      break;
    EvtTimerNode tmp = t->heap[i];
    t->heap[i] = t->heap[parent];
    t->heap[parent] = tmp;
    i = parent;
  }
}

static void TimerSiftDown(EvtTimers* t, uint32_t i) {
  for (;;) {
    uint32_t l = 2 * i + 1, r = l + 1, m = i;
    if (l < t->count && TimerBefore(t->heap[l], t->heap[m]))
      m = l;
    if (r < t->count && TimerBefore(t->heap[r], t->heap[m]))
      m = r;
    if (m == i)
      break;
    EvtTimerNode tmp = t->heap[i];
    t->heap[i] = t->heap[m];
    t->heap[m] = tmp;
    i = m;
  }
}

static void TimerRemoveAt(EvtTimers* t, uint32_t i) {
  --t->count;
  if (i == t->count)
    return;
  t->heap[i] = t->heap[t->count];
  TimerSiftDown(t, i);
  TimerSiftUp(t, i);
}

void EvtTimersInit(EvtTimers* timers) { std::memset(timers, 0, sizeof(*timers)); }

void EvtTimersDestroy(EvtTimers* timers) {
  FREE(timers->heap);
  std::memset(timers, 0, sizeof(*timers));
}

static void TimerAdd(EvtTimers* t, const EvtTimerNode& node) {
  if (t->count == t->capacity) {
    t->capacity += TIMER_GROWTH;
    t->heap = static_cast<EvtTimerNode*>(REALLOC(t->heap, t->capacity * sizeof(EvtTimerNode)));
  }
  t->heap[t->count] = node;
  t->heap[t->count].seq = t->seq++;
  TimerSiftUp(t, t->count++);
}

void EvtTimersRun(EvtTimers* timers, uint32_t gameTime) {
  // A handler may set new timers; one already due runs in this loop.
  while (timers->count && (int32_t)(timers->heap[0].due - gameTime) <= 0) {
    EvtTimerNode node = timers->heap[0];
    TimerRemoveAt(timers, 0);
    EventTimer payload = {node.tag, (float)(uint32_t)(gameTime - node.startGameTime) / 1000.0f};
    ASSERTMSG(node.proc, "handler");
    node.proc(&s_timerHdr, &payload);
  }
}

void EventSetHandler(uint32_t id, EventHandler handler, int32_t priority) {
  EventContext* context = EvtContextCurrent();
  ASSERT(context);
  ASSERT(id < EVENTS);
  ASSERT(id != EVENT_TIMER);
  ASSERT(handler);
  EvtDispatchAddHandler(context->handler, id, handler, priority);
}

void EventRemoveHandler(uint32_t id, EventHandler handler) {
  EventContext* context = EvtContextCurrent();
  ASSERT(context);
  ASSERT(id < EVENTS);
  ASSERT(id != EVENT_TIMER);
  ASSERT(handler);
  EvtDispatchRemoveHandler(context->handler, id, handler);
}

void EventSetTimer(float seconds, EventHandler handler, uint32_t tag) {
  EventContext* context = EvtContextCurrent();
  ASSERT(context);
  ASSERT(handler);
  EvtTimerNode node = {handler, tag, context->gameTime, context->gameTime + (uint32_t)(int32_t)(seconds * 1000.0f), 0};
  TimerAdd(&context->timers, node);
}

void EventKillTimer(EventHandler handler, uint32_t tag) {
  EventContext* context = EvtContextCurrent();
  ASSERT(context);
  EvtTimers* t = &context->timers;
  for (uint32_t i = 0; i < t->count; ++i) {
    if (t->heap[i].proc == handler && t->heap[i].tag == tag) {
      TimerRemoveAt(t, i);
      return;
    }
  }
}

void EventDispatch(EventContext* context, uint32_t id, uint32_t bytes, const void* data, bool replayed,
                   bool source) {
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
