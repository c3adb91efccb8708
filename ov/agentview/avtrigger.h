#pragma once
// Triggers: timed events on the agent view's own clock that call a function
// or are delivered to an agent view's OnTrigger.
#include <cstdint>

namespace IAgentView {
struct CTrigger;
typedef void (*TriggerProc)(CTrigger* trigger);
// A list of triggers owned by a ghost or a character.
struct CTriggerList {
  CTrigger* head = nullptr;
};
struct CTrigger {
  uint32_t      heapIndex = ~0u;  // ~0: not queued
  double        due       = 0;    // seconds on the trigger clock
  CTriggerList* owner     = nullptr;
  CTrigger*     ownerPrev = nullptr;
  CTrigger*     ownerNext = nullptr;
  uint32_t      agent     = 0;  // 0: a callback trigger
  bool          fired     = false;
  uint32_t      type      = 0;
  TriggerProc   callback  = nullptr;
  uintptr_t     value     = 0;
  void*         pointer   = nullptr;
  void*         attached  = nullptr;  // the owner's records riding on the trigger
};
}  // namespace IAgentView

enum : uint32_t {
  TRIGGER_TYPE_GHOST_DESTROY_FINAL = 11,
  TRIGGER_TYPE_GHOST_DESTROY_START = 12,
  TRIGGER_TYPE_SEQUENCE_CHANGE     = 17,
};

// Due at clock + delay; a delay that is negative or not finite fires at the
// next update.
IAgentView::CTrigger* AvTriggerCreateForAgent(uint32_t type, float delay, uintptr_t value, void* pointer,
                                              uint32_t agent);
IAgentView::CTrigger* AvTriggerCreate(uint32_t type, float delay, uintptr_t data, void* pointer,
                                      IAgentView::TriggerProc callback);
void   AvTriggerUpdate(float seconds);
void   AvTriggerFire(IAgentView::CTrigger* trigger);
void   AvTriggerCancel(IAgentView::CTrigger* trigger);
void   AvTriggerShutdown();
void   AvTriggerClockReset();
double AvTriggerClock();
uint32_t AvTriggerCount();
void   AvTriggerListAdd(IAgentView::CTriggerList* list, IAgentView::CTrigger* trigger);
void   AvTriggerListRemove(IAgentView::CTrigger* trigger);
