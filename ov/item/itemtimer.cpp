// Item timers on the agent module's timer queue.
#include "ov/item/itemtimer.h"

#include "base/rtl/err.h"

const AgentTimerOps CItemTimer::s_ops = {CItemTimer::Destroy, CItemTimer::Fired};

CItemTimer::CItemTimer(uint32_t key, ItemTimerTable* table) : m_key(key), m_table(table) {
  m_node.timer.ops        = &s_ops;
  m_node.timer.due        = 0;
  m_node.timer.queueIndex = -1;
  // The queue passes back only the AgentTimer, which Fired and Destroy cast to Node, so timer must
  // stay the first member of Node.
  m_node.owner            = this;
  if (m_table)
    (*m_table)[key] = this;
}

CItemTimer::~CItemTimer() {
  ASSERTMSG(!m_list, "!m_list.Head()");
  if (m_table) {
    auto it = m_table->find(m_key);
    // The constructor overwrites an entry already held for its key, so the table may point to a
    // later timer by now; only this timer's own entry is erased.
    if (it != m_table->end() && it->second == this)
      m_table->erase(it);
  }
  if (IsQueued())
    AgentTimerRemove(&m_node.timer);
}

uint32_t CItemTimer::EntryCount() const {
  uint32_t n = 0;
  for (const Entry* e = m_list; e; e = e->next)
    ++n;
  return n;
}

void CItemTimer::Requeue() {
  if (m_list)
    AgentTimerSet(&m_node.timer, m_list->due);
  else if (IsQueued())
    AgentTimerRemove(&m_node.timer);
}

// Closes one Enter. The outermost call deletes a stopped timer, so callers must touch no member
// afterwards.
void CItemTimer::Leave() {
  ASSERT(m_busy);
  if (--m_busy == 0 && m_stopped)
    delete this;
}

void CItemTimer::AddEntry(void* object, uint32_t delayMs, uint32_t value) {
  if (m_stopped)
    return;
  if (!delayMs) {
    Enter();
    OnExpire(object, value);
    Leave();
    return;
  }
  Entry* e = new Entry{AgentGetTime() + delayMs, object, value, nullptr};
  // Before the first entry due at the same time or later: among equal due
  // times the newest comes first.
  Entry** at = &m_list;
  // The signed difference keeps the order when the 32-bit clock wraps: due 0xFFFFFFF0 against 0x10
  // gives -32, so the older entry stays ahead.
  while (*at && (int32_t)((*at)->due - e->due) < 0)
    at = &(*at)->next;
  e->next = *at;
  *at     = e;
  if (m_list == e)
    AgentTimerSet(&m_node.timer, e->due);
}

void CItemTimer::RemoveEntry(void* object) {
  Entry** at = &m_list;
  while (*at && (*at)->object != object)
    at = &(*at)->next;
  Entry* e = *at;
  if (!e)
    return;
  const bool first = e == m_list;
  *at              = e->next;
  if (first)
    Requeue();
  Enter();
  OnCancel(e->object, e->value);
  delete e;
  Leave();
}

void CItemTimer::Stop() {
  if (m_stopped)
    return;
  m_stopped = true;
  // Out of the owner's table at once: a new timer for the key may follow.
  if (m_table) {
    auto it = m_table->find(m_key);
    if (it != m_table->end() && it->second == this)
      m_table->erase(it);
    m_table = nullptr;
  }
  Enter();
  // With m_stopped already set, an OnCancel that calls AddEntry cannot refill the list, so the
  // loop ends.
  while (Entry* e = m_list) {
    m_list = e->next;
    OnCancel(e->object, e->value);
    delete e;
  }
  if (IsQueued())
    AgentTimerRemove(&m_node.timer);
  Leave();
}

void CItemTimer::ItemTimerUpdate() {
  Entry* e = m_list;
  if (!e)
    return;  // cancelled meanwhile
  // The entry is unlinked and the timer set for the next one before OnExpire runs, because the
  // callback may add, remove or stop; the entry is then out of reach of those calls and is freed
  // here.
  m_list = e->next;
  Requeue();
  Enter();
  OnExpire(e->object, e->value);
  delete e;
  Leave();
}

void CItemTimer::Fired(AgentTimer* timer) {
  CItemTimer* t = reinterpret_cast<Node*>(timer)->owner;
  t->ItemTimerUpdate();
}

void CItemTimer::Destroy(AgentTimer* timer, bool freeMemory) {
  CItemTimer* t = reinterpret_cast<Node*>(timer)->owner;
  if (freeMemory)
    t->Stop();
}
