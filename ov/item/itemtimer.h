#pragma once
// Item timers: timed entries for one key on the agent module's timer queue
// and clock. A subclass says what an entry's expiry and cancellation do.
#include <cstdint>
#include <unordered_map>

#include "engine/agent/agent.h"

class CItemTimer;
// The owner's table of timers by key; a timer leaves it when deleted.
typedef std::unordered_map<uint32_t, CItemTimer*> ItemTimerTable;

class CItemTimer {
 public:
  CItemTimer(uint32_t key, ItemTimerTable* table);
  virtual ~CItemTimer();
  CItemTimer(const CItemTimer&)            = delete;
  CItemTimer& operator=(const CItemTimer&) = delete;

  uint32_t Key() const { return m_key; }
  bool     IsQueued() const { return m_node.timer.queueIndex >= 0; }
  uint32_t EntryCount() const;

  // Adds an entry due after delayMs; a delay of 0 expires it at once.
  void AddEntry(void* object, uint32_t delayMs, uint32_t value);
  // Removes the first entry of the object (cancelled); nothing when none.
  void RemoveEntry(void* object);
  // Cancels every entry and deletes the timer. Inside an expiry the delete
  // waits until the timer's own call returns.
  void Stop();
  // The first entry is due: expires it.
  virtual void ItemTimerUpdate();

 protected:
  virtual void OnExpire(void* object, uint32_t value) = 0;
  virtual void OnCancel(void*, uint32_t) {}

 private:
  struct Entry {
    uint32_t due;
    void*    object;
    uint32_t value;
    Entry*   next;
  };
  void Requeue();
  void Enter() { ++m_busy; }
  void Leave();
  static void Fired(AgentTimer* timer);
  static void Destroy(AgentTimer* timer, bool freeMemory);
  static const AgentTimerOps s_ops;

  // The queue hands back the node; its owner is found beside it.
  struct Node {
    AgentTimer  timer;
    CItemTimer* owner;
  };
  Node            m_node;
  uint32_t        m_key;
  Entry*          m_list = nullptr;
  ItemTimerTable* m_table;
  uint32_t        m_busy    = 0;
  bool            m_stopped = false;
};
