// The notification queue (what happened to an agent, told to the client
// that registered its definition) and the world clocks with their timer
// queues (agent events and outside timers in time order, ties by insertion).
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/agent/agentint.h"

namespace agent {

namespace {
// Firings at one time after which a node is no longer fired at that time
// in the same advance.
constexpr uint32_t REPS_LIMIT = 0x1000;
}  // namespace

// ---- timer queue ----

int32_t* TimerQueue::IndexOf(const QEntry& e) { return e.agent ? &e.agent->heapIndex : &e.timer->queueIndex; }

// Every entry that moves in the heap goes through here, so the back index kept in its agent or
// timer matches its slot. Remove and RemoveTimer rely on that index to find an entry without a
// search.
void TimerQueue::Place(uint32_t i, const QEntry& e) {
  m_heap[i]   = e;
  *IndexOf(e) = (int32_t)i;
}

// The entry is held aside while parents that come after it slide down, and it is written once at
// the end. From slot 5 the path goes to slot 2, then slot 0.
void TimerQueue::Up(uint32_t i) {
  QEntry e = m_heap[i];
  while (i) {
    const uint32_t parent = (i - 1) / 2;
    if (!Before(e, m_heap[parent]))
      break;
    Place(i, m_heap[parent]);
    i = parent;
  }
  Place(i, e);
}

void TimerQueue::Down(uint32_t i) {
  QEntry         e = m_heap[i];
  const uint32_t n = (uint32_t)m_heap.size();
  for (;;) {
    uint32_t c = 2 * i + 1;
    if (c >= n)
      break;
    // The earlier of the two children must move up; lifting the other would put a later entry
    // above an earlier one.
    if (c + 1 < n && Before(m_heap[c + 1], m_heap[c]))
      ++c;
    if (!Before(m_heap[c], e))
      break;
    Place(i, m_heap[c]);
    i = c;
  }
  Place(i, e);
}

void TimerQueue::Insert(QEntry e) {
  // Callers pass 0 for the sequence; the real number is given here, so scheduling again also puts
  // an entry behind others of the same time.
  e.seq = m_seq++;
  m_heap.push_back(e);
  Up((uint32_t)m_heap.size() - 1);
}

void TimerQueue::RemoveAt(uint32_t i) {
  *IndexOf(m_heap[i]) = -1;
  // The last entry fills the hole. If the removed slot was itself the last, nothing is left to
  // fill.
  const QEntry last   = m_heap.back();
  m_heap.pop_back();
  if (i < m_heap.size()) {
    Place(i, last);
    // The filler can come from another branch, so it may belong lower or higher than slot i. Up
    // starts from the index Down left behind, and at most one of the two moves it.
    Down(i);
    Up((uint32_t)(*IndexOf(last)));
  }
}

void TimerQueue::Schedule(CAgent* a, uint32_t due) {
  // Taking out the old entry first keeps an agent to one entry at most.
  Remove(a);
  a->due = due;
  Insert(QEntry{due, 0, a, nullptr});
}

void TimerQueue::ScheduleTimer(AgentTimer* timer, uint32_t due) {
  RemoveTimer(timer);
  timer->due = due;
  Insert(QEntry{due, 0, nullptr, timer});
}

void TimerQueue::Remove(CAgent* a) {
  // The slot must really hold this agent, so an outdated index cannot remove someone else's entry.
  if (a->heapIndex >= 0 && (uint32_t)a->heapIndex < m_heap.size() && m_heap[a->heapIndex].agent == a)
    RemoveAt((uint32_t)a->heapIndex);
  a->heapIndex = -1;
}

void TimerQueue::RemoveTimer(AgentTimer* timer) {
  if (timer->queueIndex >= 0 && (uint32_t)timer->queueIndex < m_heap.size() &&
      m_heap[timer->queueIndex].timer == timer)
    RemoveAt((uint32_t)timer->queueIndex);
  timer->queueIndex = -1;
}

void TimerQueue::Clear() {
  while (!m_heap.empty())
    RemoveAt((uint32_t)m_heap.size() - 1);
}

void TimerQueue::SetTime(uint32_t t) {
  // Clock and due times shift by the same amount, so remaining delays survive and the heap need
  // not be rebuilt. Setting 400 to 1000 moves a due time of 450 to 1050, still 50 ms ahead. A step
  // back works through unsigned wraparound.
  const uint32_t shift = t - m_time;
  for (uint32_t i = 0; i < m_heap.size(); ++i) {
    m_heap[i].due += shift;
    if (m_heap[i].agent)
      m_heap[i].agent->due = m_heap[i].due;
    else
      m_heap[i].timer->due = m_heap[i].due;
  }
  m_time = t;
}

// Fires what falls due within the elapsed time and returns the milliseconds to the next entry, at
// least 1, or -1 for an empty queue or a nested call.
int32_t TimerQueue::Advance(uint32_t elapsedMs) {
  if (m_advancing) {
    LogMsg(2, "Agent: the clock of world %u is already advancing", m_world);
    return -1;
  }
  m_advancing   = true;
  uint32_t e    = elapsedMs;
  uint32_t reps = 0;
  for (;;) {
    // Delivery can delete agents or change the queue, so it comes before the top entry is read. It
    // also runs once more after the last firing.
    NotifyDeliver();
    if (m_heap.empty())
      break;
    const QEntry top   = m_heap[0];
    const int32_t delay = (int32_t)(top.due - m_time);
    if (delay <= 0) {
      // Due now (or overdue after a clock set): fire, but never without end.
      if (++reps >= REPS_LIMIT) {
        LogMsg(2, "Agent: %u firings at time %u in world %u; the rest wait for the next advance", reps, m_time,
               m_world);
        break;
      }
    } else {
      if (e < (uint32_t)delay)
        break;
      // The clock stops at each due time before firing, so a handler runs at its own time and not
      // at the end of the advance.
      m_time += (uint32_t)delay;
      e -= (uint32_t)delay;
      reps = 1;
    }
    // The entry leaves the queue before its handler runs, which lets the handler schedule the same
    // agent or timer again.
    RemoveAt(0);
    if (top.agent)
      OnTimer(top.agent, m_time);
    else if (top.timer->ops && top.timer->ops->fired)
      top.timer->ops->fired(top.timer);
  }
  m_time += e;
  m_advancing = false;
  if (m_heap.empty())
    return -1;
  const int32_t delay = (int32_t)(m_heap[0].due - m_time);
  return delay > 0 ? delay : 1;
}

// ---- notifications ----

void NotifyRegister(uint32_t index, AgentNotifyProc notify, void* owner) {
  Context* c = Ctx();
  if (!index || index >= AGENT_INDEX_LIMIT || !notify)
    return;
  if (c->notifyQueue.registrations.size() <= index)
    c->notifyQueue.registrations.resize(index + 1);
  c->notifyQueue.registrations[index] = Registration{notify, owner};
}

void NotifyUnregister(uint32_t index) {
  Context* c = Ctx();
  if (index < c->notifyQueue.registrations.size())
    c->notifyQueue.registrations[index] = Registration{};
}

// Owner and function are copied into the entry now, so a later NotifyUnregister does not change
// what is already queued.
void NotifyPost(uint32_t kind, const CAgent* a, const CAgent* other, uint32_t value) {
  Context*      c      = Ctx();
  const CAgent* server = Find(WORLD_SYNC, a->index);
  if (server && (server->flags & INTERNAL_FLAG_DESTROYING))
    return;
  if (other) {
    const CAgent* otherServer = Find(WORLD_SYNC, other->index);
    if (otherServer && (otherServer->flags & INTERNAL_FLAG_DESTROYING))
      return;
  }
  const auto&  regs = c->notifyQueue.registrations;
  // An agent whose client gave no function is still deleted after kind 1.
  Registration reg  = a->index < regs.size() ? regs[a->index] : Registration{};
  Registration otherReg = other && other->index < regs.size() ? regs[other->index] : Registration{};
  Notification n        = {kind,
                           a->index,
                           a->def,
                           reg.owner,
                           other ? other->index : 0,
                           other ? other->def : 0,
                           otherReg.owner,
                           value,
                           reg.notify};
  c->notifyQueue.buffers[c->notifyQueue.current].push_back(n);
}

namespace {
void Process(uint32_t buffer) {
  Context* c = Ctx();
  // Entries are appended only to the other buffer meanwhile.
  for (size_t i = 0; i < c->notifyQueue.buffers[buffer].size(); ++i) {
    const Notification n = c->notifyQueue.buffers[buffer][i];
    if (n.notify)
      n.notify(AgentNotification{n.kind, n.other, n.owner, n.value, n.agent});
    if (n.kind == NOTIFY_DESTROY) {
      for (uint32_t w = 0; w < WORLD_COUNT; ++w)
        if (CAgent* a = Find(w, n.agent))
          AgentDelete(a);
    }
  }
  c->notifyQueue.buffers[buffer].clear();
}
}  // namespace

// Leftovers in the other buffer are older and go first; what their callbacks post joins the
// current buffer and is delivered in this call. The switch then sends posts made during the second
// pass to the emptied buffer, where they wait for the next delivery.
void NotifyDeliver() {
  Context*       c   = Ctx();
  const uint32_t cur = c->notifyQueue.current;
  Process(1 - cur);
  if (c->notifyQueue.buffers[cur].empty())
    return;
  c->notifyQueue.current = 1 - cur;
  Process(cur);
}

bool NotifyEmpty() {
  Context* c = Ctx();
  return c->notifyQueue.buffers[0].empty() && c->notifyQueue.buffers[1].empty();
}

}  // namespace agent
