#pragma once
// The sound data cache: one entry per file name (any case) and per
// combination of the pan, pitch and 3-D flags. An entry reads its file, has
// its data decoded whole on the decode thread or marks it for streaming, and
// starts the instances that wait on it. Entries no instance uses wait in a
// least-recently-used list and are deleted, oldest first, while the cache
// holds more bytes than its budget. Game thread only.

#include <cstdint>

// The budget for a machine with this much physical memory (MB): 16 MiB below
// 272 MB, 32 MiB below 400 MB, 64 MiB otherwise.
uint32_t SndCacheBudgetFor(uint32_t physicalMb);

// Tests and diagnostics.
struct SndCacheStats {
  uint32_t entries;
  uint32_t pending;
  uint32_t idle;
  uint32_t bytes;   // the cache total
  uint32_t budget;
};
SndCacheStats SndCacheGetStats();
void          SndCacheSetBudgetBytes(uint32_t bytes);

// One entry by name and cache flags (pan, pitch, 3-D), for tests: false when
// there is none.
struct SndCacheEntryInfo {
  bool     ok;
  bool     streaming;
  bool     hasBuffer;
  bool     idle;
  uint32_t sounds;
  uint32_t bytes;
  uint32_t bufferSize;
};
bool SndCacheGetEntry(const wchar_t* name, uint32_t flags, SndCacheEntryInfo* info);
