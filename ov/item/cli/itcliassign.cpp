// Item assignment: an item lying in the world shows a state until its
// assignment timer ends it.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "engine/agent/agent.h"
#include "ov/item/cli/itcliint.h"

using ItemClient::CItem;

namespace {

// The longest assignment the millisecond conversion takes.
constexpr float kMaxSeconds = 4194.0f;

// Each timer is keyed by its item's id in the context's timer table. It keeps the state so that an
// agent created later for an assigned item can be given it through ItemCliAssignState.
class CAssignTimer : public CItemTimer {
 public:
  CAssignTimer(uint32_t item, ItemTimerTable* table) : CItemTimer(item, table) {}
  uint32_t m_state = 0;

 protected:
  void OnExpire(void*, uint32_t) override {
    CItem* item = ItemCliFind(Key());
    ASSERTMSG(item, "item");
    ASSERTMSG(item->IsAssigned(), "item->IsAssigned()");
    if (item->agentId)
      AvSetItemState(item->agentId, 0);
    item->internalFlags &= ~ItemClient::ITEM_FLAG_INTERNAL_ASSIGNED;
    Stop();
  }
};

CAssignTimer* Find(uint32_t item) {
  ItemTimerTable& t  = ItemCliContextGet()->timers;
  auto            it = t.find(item);
  return it == t.end() ? nullptr : static_cast<CAssignTimer*>(it->second);
}

}  // namespace

void ItemCliAssign(CItem* item, uint32_t state, float seconds) {
  // Ending the old assignment first stops its timer, so its expiry can't cut the new one short.
  if (item->IsAssigned())
    ItemCliUnassign(item);
  // The negated test also catches NaN, which is held at 0 like -5; 1e9 is held at 4194.
  if (!(seconds >= 0.0f) || seconds > kMaxSeconds) {
    const float held = seconds > kMaxSeconds ? kMaxSeconds : 0.0f;
    LogMsg(2, "ItemCli: assignment of item %u for %g s; %g s taken", item->id, (double)seconds, (double)held);
    seconds = held;
  }
  // The flag and m_state must be set before AddEntry: a time of 0 expires inside that call, and
  // OnExpire asserts the flag. The timer may be gone afterwards.
  item->internalFlags |= ItemClient::ITEM_FLAG_INTERNAL_ASSIGNED;
  CAssignTimer* timer = Find(item->id);
  if (!timer)
    timer = new CAssignTimer(item->id, &ItemCliContextGet()->timers);
  timer->m_state = state;
  timer->AddEntry(nullptr, MathFloatToFixed22(seconds * 1000.0f), 0);
}

void ItemCliUnassign(CItem* item) {
  if (!item->IsAssigned())
    return;
  if (CAssignTimer* timer = Find(item->id))
    timer->Stop();
  if (item->agentId)
    AvSetItemState(item->agentId, 0);
  item->internalFlags &= ~ItemClient::ITEM_FLAG_INTERNAL_ASSIGNED;
}

uint32_t ItemCliAssignState(uint32_t item) {
  CAssignTimer* timer = Find(item);
  return timer ? timer->m_state : 0;
}

void ItemCliAssignClear() {
  ItemTimerTable& t = ItemCliContextGet()->timers;
  // Stop takes the timer out of this table, so the loop starts from begin again instead of
  // advancing an iterator.
  while (!t.empty())
    t.begin()->second->Stop();
}
