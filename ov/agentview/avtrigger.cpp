// Triggers on a binary heap by due time (double seconds).
#include "ov/agentview/avtrigger.h"

#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/agentview/avint.h"

using IAgentView::CTrigger;

namespace {

CArray<CTrigger*> s_heap;
CArray<CTrigger*> s_held;  // made while firing: queued after the round
double            s_clock;
bool              s_firing;
bool              s_roundsLogged;

// Rounds of one update: the triggers made while a round fires join the
// queue after it, and those already due fire in the next round. A chain of
// zero delays (from model sequences or server durations) that goes on past
// the last round waits for the next update instead of holding the frame.
constexpr uint32_t ROUNDS_PER_UPDATE = 16;

bool Before(const CTrigger* a, const CTrigger* b) { return a->due < b->due; }

void Put(uint32_t i, CTrigger* t) {
  s_heap[i]    = t;
  t->heapIndex = i;
}

void SiftUp(uint32_t i) {
  CTrigger* t = s_heap[i];
  while (i > 0) {
    uint32_t parent = (i - 1) / 2;
    if (!Before(t, s_heap[parent]))
      break;
    Put(i, s_heap[parent]);
    i = parent;
  }
  Put(i, t);
}

void SiftDown(uint32_t i) {
  CTrigger* t = s_heap[i];
  uint32_t  n = s_heap.Count();
  for (;;) {
    uint32_t c = 2 * i + 1;
    if (c >= n)
      break;
    if (c + 1 < n && Before(s_heap[c + 1], s_heap[c]))
      ++c;
    if (!Before(s_heap[c], t))
      break;
    Put(i, s_heap[c]);
    i = c;
  }
  Put(i, t);
}

void Push(CTrigger* t) {
  s_heap.Add(t);
  SiftUp(s_heap.Count() - 1);
}

void Unqueue(CTrigger* t) {
  if (t->heapIndex == ~0u) {
    for (uint32_t i = 0; i < s_held.Count(); ++i)
      if (s_held[i] == t) {
        s_held.Remove(i);
        break;
      }
    return;
  }
  uint32_t  i    = t->heapIndex;
  CTrigger* last = *s_heap.Top();
  s_heap.SetCount(s_heap.Count() - 1);
  t->heapIndex = ~0u;
  if (last != t) {
    Put(i, last);
    SiftUp(i);
    SiftDown(last->heapIndex);
  }
}

CTrigger* Make(uint32_t type, float delay, uintptr_t value, void* pointer) {
  auto* t = new CTrigger;
  t->type    = type;
  t->value   = value;
  t->pointer = pointer;
  // Delays come from model sequences and server durations.
  t->due = std::isfinite(delay) && delay >= 0 ? s_clock + (double)delay : s_clock;
  if (s_firing)
    s_held.Add(t);
  else
    Push(t);
  return t;
}

}  // namespace

void AvTriggerListAdd(IAgentView::CTriggerList* list, CTrigger* t) {
  AvTriggerListRemove(t);
  t->owner     = list;
  t->ownerPrev = nullptr;
  t->ownerNext = list->head;
  if (list->head)
    list->head->ownerPrev = t;
  list->head = t;
}

void AvTriggerListRemove(CTrigger* t) {
  if (!t->owner)
    return;
  (t->ownerPrev ? t->ownerPrev->ownerNext : t->owner->head) = t->ownerNext;
  if (t->ownerNext)
    t->ownerNext->ownerPrev = t->ownerPrev;
  t->owner = nullptr;
  t->ownerPrev = t->ownerNext = nullptr;
}

CTrigger* AvTriggerCreateForAgent(uint32_t type, float delay, uintptr_t value, void* pointer, uint32_t agent) {
  CTrigger* t = Make(type, delay, value, pointer);
  t->agent    = agent;
  return t;
}

CTrigger* AvTriggerCreate(uint32_t type, float delay, uintptr_t data, void* pointer,
                          IAgentView::TriggerProc callback) {
  CTrigger* t = Make(type, delay, data, pointer);
  t->callback = callback;
  return t;
}

void AvTriggerFire(CTrigger* t) {
  t->fired = true;
  if (t->agent) {
    if (AvAgentView* v = ManagerFindAgent(t->agent))
      v->OnTrigger(t);
  } else if (t->callback) {
    t->callback(t);
  }
  Unqueue(t);
  AvTriggerListRemove(t);
  t->attached = nullptr;
  delete t;
}

void AvTriggerUpdate(float seconds) {
  if (std::isfinite(seconds) && seconds > 0)
    s_clock += seconds;
  if (s_firing) {
    // Called from a trigger: the outer update's rounds fire what is due.
    while (s_heap.Count() && s_heap[0]->due <= s_clock)
      AvTriggerFire(s_heap[0]);
    return;
  }
  s_firing = true;
  // What a trigger makes due at once fires in this update too: a ghost of
  // one play of an empty sequence (a model whose file is missing shows the
  // placeholder) ends before the frame draws it.
  for (uint32_t round = 0;; ++round) {
    while (s_heap.Count() && s_heap[0]->due <= s_clock)
      AvTriggerFire(s_heap[0]);
    const bool held = s_held.Count() != 0;
    for (CTrigger* t : s_held)
      Push(t);
    s_held.SetCount(0);
    if (!held || !s_heap.Count() || s_heap[0]->due > s_clock)
      break;
    if (round + 1 == ROUNDS_PER_UPDATE) {
      if (!s_roundsLogged) {
        s_roundsLogged = true;
        LogMsg(2, "Agent view: triggers still due after %u rounds of an update wait for the next", ROUNDS_PER_UPDATE);
      }
      break;
    }
  }
  s_firing = false;
}

void AvTriggerCancel(CTrigger* t) {
  Unqueue(t);
  AvTriggerListRemove(t);
  if (!t->fired)
    delete t;
}

void AvTriggerShutdown() {
  for (CTrigger* t : s_heap) {
    AvTriggerListRemove(t);
    delete t;
  }
  for (CTrigger* t : s_held) {
    AvTriggerListRemove(t);
    delete t;
  }
  s_heap.Clear();
  s_held.Clear();
  s_roundsLogged = false;
}

void     AvTriggerClockReset() { s_clock = 0; }
double   AvTriggerClock() { return s_clock; }
uint32_t AvTriggerCount() { return s_heap.Count() + s_held.Count(); }
