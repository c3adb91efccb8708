// Market lists: entries collected one by one, committed as one of six lists.
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "ov/item/cli/itcliint.h"

namespace {
// Market entries gather one at a time in the context's pending vector, and a commit moves the
// whole batch into one list slot, replacing that slot's former entries and value. Lists are
// allocated on their first commit and freed by the clear. Commit and removal broadcast the list's
// index once the change is made; the clear does so only when told to.
constexpr uint32_t kPendingMax = 1024;
}  // namespace

void ItemCliMarketAppend(uint32_t item, uint32_t a, uint32_t b, uint32_t age) {
  ItemCliContext* c = ItemCliContextGet();
  if (c->pending.size() >= kPendingMax) {
    LogMsg(2, "ItemCli: more than %u pending market entries; item %u dropped", kPendingMax, item);
    return;
  }
  // The age is turned into a moment on the clock: age 30 at second 1000 is stored as 970.
  c->pending.push_back(ItemCliMarketEntry{item, a, b, TimeGetSeconds() - age});
}

bool ItemCliMarketCommit(uint32_t list, uint32_t value) {
  if (list >= ITEM_MARKET_LISTS)
    return false;
  ItemCliContext*     c = ItemCliContextGet();
  ItemCliMarketList*& l = c->markets[list];
  if (!l)
    l = new ItemCliMarketList;
  l->entries.clear();
  l->value = 0;
  if (!c->pending.empty())
    l->entries.swap(c->pending);
  c->pending.clear();
  l->value = value;
  ItemCliBroadcast(UI_MSG_ITEM_MARKET_LIST, &list);
  return true;
}

void ItemCliMarketRemoveItem(uint32_t item) {
  ItemCliContext* c = ItemCliContextGet();
  for (uint32_t list = 0; list < ITEM_MARKET_LISTS; ++list) {
    ItemCliMarketList* l = c->markets[list];
    if (!l)
      continue;
    for (ItemCliMarketEntry& e : l->entries)
      if (e.item == item) {
        // The last entry fills the gap, so order is not kept. The loop must end here, since
        // pop_back invalidates its end iterator.
        e = l->entries.back();
        l->entries.pop_back();
        ItemCliBroadcast(UI_MSG_ITEM_MARKET_LIST, &list);
        break;
      }
  }
}

void ItemCliMarketClear(bool tell) {
  ItemCliContext* c = ItemCliContextGet();
  for (uint32_t list = 0; list < ITEM_MARKET_LISTS; ++list)
    if (c->markets[list]) {
      delete c->markets[list];
      c->markets[list] = nullptr;
      if (tell)
        ItemCliBroadcast(UI_MSG_ITEM_MARKET_LIST, &list);
    }
  // Swapping with a temporary also releases the capacity, which clear() would keep.
  std::vector<ItemCliMarketEntry>().swap(c->pending);
}

const ItemCliMarketEntry* ItemCliGetMarketList(uint32_t list, uint32_t* outCount, uint32_t* outValue) {
  const ItemCliMarketList* l = list < ITEM_MARKET_LISTS ? ItemCliContextGet()->markets[list] : nullptr;
  if (outCount)
    *outCount = l ? (uint32_t)l->entries.size() : 0;
  if (outValue)
    *outValue = l ? l->value : 0;
  return l && !l->entries.empty() ? l->entries.data() : nullptr;
}
