#pragma once
// Id cache: a set of 32-bit ids (0 cannot be held) with fast insertion and
// membership tests, used as a "seen" set. Open addressing with linear probing
// on the low bits of the id, load kept below two thirds. No lock: one thread.

#include <cstdint>

struct IdCache {
  uint32_t count = 0;
  uint32_t mask = 0;  // table size - 1
  uint32_t* table = nullptr;

  IdCache() = default;
  ~IdCache();
  IdCache(const IdCache&) = delete;
  IdCache& operator=(const IdCache&) = delete;
};

void IdCacheInit(IdCache* cache, uint32_t expected);
void IdCacheAddMany(IdCache* cache, uint32_t count, const uint32_t* ids);
bool IdCacheContains(const IdCache* cache, uint32_t id);
void IdCacheClear(IdCache* cache);
