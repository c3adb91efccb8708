// Id cache: linear probing over a power-of-two table.
#include "base/services/idcache.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

namespace {

// Smallest power of two not below wanted, so that size - 1 can serve as the index mask. The 64-bit
// size cannot wrap before the limit is checked.
uint32_t TableSize(uint64_t wanted) {
  uint64_t size = 1;
  while (size < wanted)
    size *= 2;
  ASSERT(size <= 0x80000000u);
  return (uint32_t)size;
}

// Drops all held ids; a caller that wants to keep them must copy them out first.
void Resize(IdCache* c, uint32_t size) {
  FREE(c->table);
  c->table = (uint32_t*)ALLOCZERO((size_t)size * sizeof(uint32_t));
  c->mask = size - 1;
  c->count = 0;
}

// Ids with equal low bits share a start slot and move on to the next free one: with 8 slots, 3 and
// 11 both start at slot 3. A duplicate leaves the count unchanged.
void Insert(IdCache* c, uint32_t id) {
  ASSERT(id);
  uint32_t start = id & c->mask;
  uint32_t index = start;
  do {
    if (c->table[index] == id)
      return;
    if (!c->table[index]) {
      c->table[index] = id;
      ++c->count;
      return;
    }
    index = (index + 1) & c->mask;
  } while (index != start);
  ASSERTMSG(false, "index != start");
}

}  // namespace

IdCache::~IdCache() { FREE(table); }

void IdCacheInit(IdCache* c, uint32_t expected) {
  if (c->count)
    return;
  Resize(c, TableSize(2 * (uint64_t)(expected ? expected : 1)));
}

void IdCacheAddMany(IdCache* c, uint32_t n, const uint32_t* ids) {
  uint64_t size = c->table ? (uint64_t)c->mask + 1 : 0;
  // Duplicates in ids count as new here. With 16 slots and 5 held, 5 more fit (30 < 32), but 6
  // more (33) cause a rebuild with 32 slots.
  if (c->table && ((uint64_t)c->count + n) * 3 < size * 2) {
    for (uint32_t i = 0; i < n; ++i)
      Insert(c, ids[i]);
    return;
  }
  // Rebuild with room for the held ids and the new ones.
  uint64_t total = (uint64_t)c->count + n;
  uint32_t* all = (uint32_t*)ALLOC((size_t)(total ? total : 1) * sizeof(uint32_t));
  uint32_t k = 0;
  for (uint64_t i = 0; i < size; ++i) {
    if (c->table[i])
      all[k++] = c->table[i];
  }
  for (uint32_t i = 0; i < n; ++i)
    all[k++] = ids[i];
  Resize(c, TableSize(2 * (total ? total : 1)));
  for (uint32_t i = 0; i < k; ++i)
    Insert(c, all[i]);
  FREE(all);
}

bool IdCacheContains(const IdCache* c, uint32_t id) {
  // The count test also covers a table not yet allocated. Id 0 must be turned away because it
  // would match an empty slot.
  if (!c->count || !id)
    return false;
  uint32_t start = id & c->mask;
  uint32_t index = start;
  do {
    if (c->table[index] == id)
      return true;
    // An empty slot ends the search, which holds because ids are never removed one by one.
    if (!c->table[index])
      return false;
    index = (index + 1) & c->mask;
  } while (index != start);
  return false;
}

void IdCacheClear(IdCache* c) {
  if (c->table)
    MemZero(c->table, ((size_t)c->mask + 1) * sizeof(uint32_t));
  c->count = 0;
}
