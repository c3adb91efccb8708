// The crafting element cache and what a crafter can make of it (vntrade.h).
#include <algorithm>

#include "base/rtl/log.h"
#include "ov/ui/game/vendor/vntrade.h"

namespace {

// Keeps the player's crafting materials sorted by element and works out from them what can be
// crafted. Each element has a chain of nodes in rising order of quantity plus a running total; the
// nodes live in one pool and refer to each other by index. Panes take and give back shares through
// Build and Free, and the item added, changed and removed calls keep the chains current in
// between. VnCraftLargest reads the totals, while VnCraftGiveList walks the chains to choose
// stacks.
struct Node {
  uint32_t item;
  uint32_t quantity;
  uint32_t next;  // 0: none
};
// The total equals the sum of the quantities in the chain; Link and Unlink keep it so. It is 64
// bits wide so that many large stacks do not wrap it.
struct Slot {
  uint64_t total;
  uint32_t first;
};

// One cache for the crafter panes open at a time; each holds a share.
struct Cache {
  uint32_t     shares = 0;
  Slot         slots[VN_ELEMENTS] = {};
  CArray<Node> pool{64};
  CArray<uint32_t> freeList{64};
};
Cache s_cache;

bool IsMaterial(const VnCacheItem& item) { return item.type == VN_ITEM_TYPE_MATERIAL; }

bool ElementValid(const VnCacheItem& item) {
  if (item.element < VN_ELEMENTS)
    return true;
  LogMsg(2, "Vendor: crafting material %u of element %u, not counted", item.id, item.element);
  return false;
}

// Inserts node `index` into the element's chain after the nodes of smaller
// or equal quantity.
void Link(uint32_t element, uint32_t index) {
  Slot&    slot = s_cache.slots[element];
  Node&    node = s_cache.pool[index];
  uint32_t prev = 0;
  uint32_t cur = slot.first;
  // Equal quantities are passed over, so a new node lands behind its equals: 10 put into 5, 10, 20
  // becomes the third node. A prev of 0 after the loop means the node is the new head.
  while (cur && s_cache.pool[cur].quantity <= node.quantity) {
    prev = cur;
    cur = s_cache.pool[cur].next;
  }
  node.next = cur;
  if (prev)
    s_cache.pool[prev].next = index;
  else
    slot.first = index;
  slot.total += node.quantity;
}

// Needs the prev that Find returned for this node, 0 for the head, and the quantity the node was
// linked with, since that is what leaves the total.
void Unlink(uint32_t element, uint32_t prev, uint32_t index) {
  Slot& slot = s_cache.slots[element];
  Node& node = s_cache.pool[index];
  if (prev)
    s_cache.pool[prev].next = node.next;
  else
    slot.first = node.next;
  node.next = 0;
  slot.total -= node.quantity;
}

// The item's node: its element, the node before it and its index; the
// chains are searched whatever element the item names now.
bool Find(uint32_t item, uint32_t* element, uint32_t* prev, uint32_t* index) {
  for (uint32_t e = 0; e < VN_ELEMENTS; ++e) {
    uint32_t p = 0;
    for (uint32_t cur = s_cache.slots[e].first; cur; p = cur, cur = s_cache.pool[cur].next) {
      if (s_cache.pool[cur].item == item) {
        *element = e;
        *prev = p;
        *index = cur;
        return true;
      }
    }
  }
  // The outputs stay unwritten here, so callers may use them only after a true result.
  return false;
}

bool Insert(const VnCacheItem& item) {
  if (!item.id || !ElementValid(item))
    return false;
  uint32_t element, prev, index;
  if (Find(item.id, &element, &prev, &index))
    return false;  // listed already: a repeated added message
  if (s_cache.freeList.Count()) {
    index = *s_cache.freeList.Top();
    s_cache.freeList.SetCount(s_cache.freeList.Count() - 1);
  } else {
    index = s_cache.pool.Count();
    s_cache.pool.New();
  }
  // The quantity must be in place before Link, which sorts and totals by it.
  s_cache.pool[index] = Node{item.id, item.quantity, 0};
  Link(item.element, index);
  return true;
}

}  // namespace

// Only the call that finds no shares reads the items; later calls just add a share. Each call
// needs its own VnElementCacheFree, and the last one empties the cache.
void VnElementCacheBuild(const VnCacheItem* items, uint32_t count) {
  // A second crafter pane shares the cache the first one built.
  if (s_cache.shares++)
    return;
  for (Slot& slot : s_cache.slots)
    slot = Slot{0, 0};
  s_cache.freeList.Clear();
  s_cache.pool.Clear();
  s_cache.pool.Reserve(18, 1);
  // Index 0 means no node in the chains, so a blank node holds that place.
  s_cache.pool[0] = Node{0, 0, 0};
  for (uint32_t i = 0; i < count; ++i)
    if (IsMaterial(items[i]))
      Insert(items[i]);
}

void VnElementCacheFree() {
  // Without this check the unsigned count would wrap from 0 to its maximum.
  if (!s_cache.shares) {
    LogMsg(2, "Vendor: the element cache freed without a pane holding it");
    return;
  }
  if (--s_cache.shares)
    return;
  for (Slot& slot : s_cache.slots)
    slot = Slot{0, 0};
  s_cache.pool.Clear();
  s_cache.freeList.Clear();
}

bool VnElementCacheExists() { return s_cache.shares != 0; }

uint32_t VnElementCacheTotal(uint32_t element) {
  if (!s_cache.shares || element >= VN_ELEMENTS)
    return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(s_cache.slots[element].total, 0xFFFFFFFFu));
}

// Start with a cursor of 0 and call until the result is 0. For a chain of nodes 3 and 7, the first
// call returns node 3's item and sets the cursor to 7, the second returns node 7's item and sets
// -1, and the third returns 0. The last item arrives together with -1, so test the result, not the
// cursor.
uint32_t VnElementCacheIterate(uint32_t element, int32_t* cursor) {
  if (!s_cache.shares || element >= VN_ELEMENTS || *cursor < 0)
    return 0;
  const uint32_t index = *cursor ? static_cast<uint32_t>(*cursor) : s_cache.slots[element].first;
  if (!index || index >= s_cache.pool.Count()) {
    *cursor = -1;
    return 0;
  }
  const Node& node = s_cache.pool[index];
  *cursor = node.next ? static_cast<int32_t>(node.next) : -1;
  return node.item;
}

bool VnElementCacheItemAdded(const VnCacheItem& item) {
  if (!s_cache.shares || !IsMaterial(item))
    return false;
  return Insert(item);
}

bool VnElementCacheItemChanged(const VnCacheItem& item) {
  if (!s_cache.shares || !IsMaterial(item) || !item.fullDetails)
    return false;
  uint32_t element, prev, index;
  // A material whose details came after it was added is counted now.
  if (!Find(item.id, &element, &prev, &index))
    return Insert(item);
  if (s_cache.pool[index].quantity == item.quantity)
    return false;
  // The node leaves the chain under its old quantity and returns under the new one. Going from 10
  // to 25, the total drops by 10 and gains 25; writing the quantity first would take off 25 and
  // leave the total wrong.
  Unlink(element, prev, index);
  s_cache.pool[index].quantity = item.quantity;
  Link(element, index);
  return true;
}

bool VnElementCacheItemRemoved(const VnCacheItem& item) {
  if (!s_cache.shares)
    return false;
  uint32_t element, prev, index;
  if (!Find(item.id, &element, &prev, &index))
    return false;
  Unlink(element, prev, index);
  s_cache.pool[index] = Node{0, 0, 0};
  s_cache.freeList.Add(index);
  return true;
}

// ---------------------------------------------------------------- crafting

uint32_t VnCraftTimes(uint32_t perItem, uint32_t quantity) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{perItem} * quantity, 0xFFFFFFFFu));
}

uint32_t VnCraftNeed(const VnFormulaCost& cost, uint32_t scale, uint32_t quantity) {
  const uint64_t need = uint64_t{scale} * cost.amount;
  // Dividing first finds an overflow before it happens, and the result then sticks at the 32-bit
  // maximum. Scale 2, amount 50 and quantity 3 give a need of 100 and a result of 300. The test
  // for zero guards the division.
  if (need && quantity > 0xFFFFFFFFu / need)
    return 0xFFFFFFFFu;
  return static_cast<uint32_t>(need * quantity);
}

// Takes the smallest of the gold, skill point, material and stack limits; a cost of zero sets
// none. With 950 gold at 100 each, 5 skill points at 1 each, and 700 of an element at scale 2
// times 50, the limits are 9, 5 and 7, so a stackable item gives 5. Without a cache the totals
// read 0, so any material cost that counts makes the result 0.
uint32_t VnCraftLargest(const VnFormula* formula, uint32_t scale, uint32_t gold, uint32_t skillPoints,
                        uint32_t itemFlags) {
  if (!formula) {
    LogMsg(2, "Vendor: an offered item without a crafting formula, not craftable");
    return 0;
  }
  uint64_t largest = 0xFFFFFFFFu;
  if (formula->goldPerItem)
    largest = gold / formula->goldPerItem;
  if (formula->skillPointsPerItem)
    largest = std::min<uint64_t>(largest, skillPoints / formula->skillPointsPerItem);
  const uint32_t costs = std::min<uint32_t>(formula->costCount, 4);
  for (uint32_t i = 0; i < costs; ++i) {
    const VnFormulaCost& c = formula->costs[i];
    if (c.element >= VN_ELEMENTS) {
      LogMsg(2, "Vendor: a crafting cost of element %u, skipped", c.element);
      continue;
    }
    const uint64_t per = uint64_t{scale} * c.amount;
    if (!per) {
      LogMsg(2, "Vendor: a crafting cost of element %u of scale %u x %u sets no limit", c.element, scale, c.amount);
      continue;
    }
    largest = std::min<uint64_t>(largest, VnElementCacheTotal(c.element) / per);
  }
  const uint64_t cap = (itemFlags & VN_ITEM_FLAG_ONE) ? 1 : (itemFlags & VN_ITEM_FLAG_STACKABLE) ? 250 : 10;
  return static_cast<uint32_t>(std::min(largest, cap));
}

// Lists whole stacks, smallest first, until each need is covered: 25 from stacks of 5, 10 and 20
// lists all three. The out array must hold VN_CRAFT_MAX_STACKS ids; needing more returns false
// with a count of 0. Running short of material still returns true, so the quantity must be checked
// beforehand.
bool VnCraftGiveList(const VnFormula& formula, uint32_t scale, uint32_t quantity, uint32_t* out,
                     uint32_t* count) {
  *count = 0;
  const uint32_t costs = std::min<uint32_t>(formula.costCount, 4);
  for (uint32_t i = 0; i < costs; ++i) {
    const VnFormulaCost& c = formula.costs[i];
    const uint64_t       need = VnCraftNeed(c, scale, quantity);
    if (!need || c.element >= VN_ELEMENTS || !s_cache.shares)
      continue;
    uint64_t taken = 0;
    for (uint32_t cur = s_cache.slots[c.element].first; cur && taken < need; cur = s_cache.pool[cur].next) {
      if (*count == VN_CRAFT_MAX_STACKS) {
        *count = 0;
        return false;
      }
      out[(*count)++] = s_cache.pool[cur].item;
      taken += s_cache.pool[cur].quantity;
    }
  }
  return true;
}

bool VnCraftUsesElement(const VnFormula* formula, uint32_t element) {
  // VN_ELEMENTS, one past the last element, matches every formula, even a null one.
  if (element == VN_ELEMENTS)
    return true;
  if (!formula)
    return false;
  const uint32_t costs = std::min<uint32_t>(formula->costCount, 4);
  for (uint32_t i = 0; i < costs; ++i)
    if (formula->costs[i].element == element)
      return true;
  return false;
}

uint32_t VnCraftElementColour(uint32_t have, uint32_t need) { return have < need ? VN_COLOUR_SHORT : VN_COLOUR_TEXT; }

uint32_t VnCraftSkillPointColour(uint32_t need, uint32_t skillPoints) {
  return need > skillPoints ? 0xFFFF0000 : 0xFFFFFFFF;
}
