#pragma once
// Manifest formats: phase buffers of ids and the manifest cache file.

#include <cstdint>

#include "base/rtl/array.h"

enum : uint32_t {
  MANIFEST_MISSIONS       = 877,
  MANIFEST_MASK_BYTES     = 112,
  MANIFEST_CACHE_FILE_ID  = 5,
  MANIFEST_CACHE_TYPE     = 4,
  MANIFEST_CACHE_DIRTY    = 1u << 1,
  MANIFEST_CACHE_LOADED   = 1u << 2,
};
constexpr uint64_t MANIFEST_CACHE_MAX_AGE = 864000000000ull;  // 24 hours of file time

// Appends the ids of a phase buffer: uint16 count (a hint), uint32 first id,
// then per further id a delta byte b <= 253 (adds b + 1), 254 and a uint16 w
// (adds w + 255) or 255 and a uint32 d (adds d). False, with the ids taken
// so far appended, when a field runs past the end; at most `maxIds` ids.
bool MissionCliManDecodePhase(const uint8_t* bytes, uint32_t size, CArray<uint32_t>* ids, uint32_t maxIds);

struct MissionManifestCache {
  uint32_t versions[MANIFEST_MISSIONS];
  uint32_t flags;
  uint64_t stamp;  // file time
  uint8_t  mask[MANIFEST_MASK_BYTES];
};
// Loads a cache file taken at `now`: true for an accepted file (a stamp more
// than 24 hours old, or later than now, clears the mask and restamps it,
// dirty); false, and an empty dirty cache, for any other content.
bool MissionCliManParseCache(const void* data, uint32_t size, uint64_t now, MissionManifestCache* cache);
// The cache file of a cache.
void MissionCliManWriteCache(const MissionManifestCache* cache, CArray<uint8_t>* out);
