// Manifest formats: the ids of a phase buffer, and the manifest cache file
// (a chunk file of type 4: the stamp and mission count, the seen-missions
// mask, the versions).
#include <cstring>

#include "base/services/riff.h"
#include "ov/mission/cli/mscliman.h"

namespace {
// Assembles the value low byte first, so neither alignment nor host byte order matters: 6D 03 00
// 00 gives 877. The caller has to check that the bytes exist.
uint32_t Read(const uint8_t* p, unsigned bytes) {
  uint32_t v = 0;
  for (unsigned i = 0; i < bytes; ++i)
    v |= (uint32_t)p[i] << (8 * i);
  return v;
}
}  // namespace

bool MissionCliManDecodePhase(const uint8_t* bytes, uint32_t size, CArray<uint32_t>* ids, uint32_t maxIds) {
  // Also catches a null buffer of size 0 before the pointer is used.
  if (size < 2 + 4)
    return false;
  // The count is skipped; the end of the buffer decides how many ids follow.
  const uint8_t* p = bytes + 2;
  const uint8_t* end = bytes + size;
  uint32_t       id = Read(p, 4);
  p += 4;
  ids->Add(id);
  while (p < end) {
    // Tested only while bytes remain, so a buffer ending exactly at the limit still succeeds.
    if (ids->Count() >= maxIds)
      return false;
    uint8_t b = *p++;
    if (b <= 253) {
      // The three forms meet without a gap: one byte adds 1 to 254, the next form starts at 255.
      // From id 10, byte 0 gives 11, then 254 with w = 1 gives 267.
      id += b + 1u;
    } else if (b == 254) {
      if (end - p < 2)
        return false;
      id += Read(p, 2) + 255u;
      p += 2;
    } else {
      if (end - p < 4)
        return false;
      id += Read(p, 4);
      p += 4;
    }
    ids->Add(id);
  }
  return true;
}

bool MissionCliManParseCache(const void* data, uint32_t size, uint64_t now, MissionManifestCache* cache) {
  memset(cache, 0, sizeof(*cache));
  cache->flags = MANIFEST_CACHE_DIRTY | MANIFEST_CACHE_LOADED;
  if (!data || RiffGetType(size, data) != MANIFEST_CACHE_TYPE)
    return false;
  HRiff riff = RiffOpen(RIFF_CREATE_BORROW, size, data);
  if (!riff)
    return false;
  size_t         sizes[3] = {};
  const uint8_t* chunks[3];
  for (uint32_t c = 0; c < 3; ++c)
    chunks[c] = RiffChunkLock(riff, c, &sizes[c]);
  // Exact sizes only: 8 bytes of stamp and 4 of count, then the mask, then 4 * 877 = 3508 bytes of
  // versions.
  bool ok = chunks[0] && sizes[0] == 12 && Read(chunks[0] + 8, 4) == MANIFEST_MISSIONS && chunks[1] &&
            sizes[1] == MANIFEST_MASK_BYTES && chunks[2] && sizes[2] == 4 * MANIFEST_MISSIONS;
  if (ok) {
    cache->stamp = Read(chunks[0], 4) | (uint64_t)Read(chunks[0] + 4, 4) << 32;
    memcpy(cache->mask, chunks[1], MANIFEST_MASK_BYTES);
    for (uint32_t m = 0; m < MANIFEST_MISSIONS; ++m)
      cache->versions[m] = Read(chunks[2] + 4 * m, 4);
    // Unsigned, so a stamp later than now wraps to a huge age and fails the same test. The
    // versions are kept either way.
    if (now - cache->stamp > MANIFEST_CACHE_MAX_AGE) {
      memset(cache->mask, 0, MANIFEST_MASK_BYTES);
      cache->stamp = now;
    } else {
      cache->flags &= ~MANIFEST_CACHE_DIRTY;
    }
  }
  for (uint32_t c = 0; c < 3; ++c)
    if (chunks[c])
      RiffChunkUnlock(riff, c);
  HandleClose(riff);
  return ok;
}

// Mirrors the parser's chunk order and byte order; the flags are not stored.
void MissionCliManWriteCache(const MissionManifestCache* cache, CArray<uint8_t>* out) {
  HRiff riff = RiffCreate(MANIFEST_CACHE_TYPE);
  CArray<uint8_t>* chunk = RiffChunkCreate(riff, 0);
  uint8_t*         p = chunk->New(12);
  for (unsigned i = 0; i < 8; ++i)
    p[i] = (uint8_t)(cache->stamp >> (8 * i));
  for (unsigned i = 0; i < 4; ++i)
    p[8 + i] = (uint8_t)(MANIFEST_MISSIONS >> (8 * i));
  RiffChunkCommit(riff, 0);
  chunk = RiffChunkCreate(riff, 1);
  chunk->Add(MANIFEST_MASK_BYTES, cache->mask);
  RiffChunkCommit(riff, 1);
  chunk = RiffChunkCreate(riff, 2);
  p = chunk->New(4 * MANIFEST_MISSIONS);
  for (uint32_t m = 0; m < MANIFEST_MISSIONS; ++m)
    for (unsigned i = 0; i < 4; ++i)
      p[4 * m + i] = (uint8_t)(cache->versions[m] >> (8 * i));
  RiffChunkCommit(riff, 2);
  RiffWrite(riff, out);
  HandleClose(riff);
}

