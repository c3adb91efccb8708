// Manifest data of any content: the first byte chooses a phase buffer (even)
// or a cache file (odd), the rest is the data. Decoding never reads past it
// and keeps within its id limit; a cache either loads or is the empty dirty
// one, and a loaded cache writes a file that loads the same.
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "ov/mission/cli/mscliman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size)
    return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  const uint8_t*       p = bytes.empty() ? nullptr : bytes.data();
  if (!(data[0] & 1)) {
    CArray<uint32_t> ids;
    bool             ok = MissionCliManDecodePhase(p, (uint32_t)bytes.size(), &ids, 1000);
    ASSERT(ids.Count() <= 1000);
    ASSERT(!ok || ids.Count() >= 1);
    return 0;
  }
  static MissionManifestCache cache, back;
  uint64_t now = 134000000000000000ull;
  if (!MissionCliManParseCache(p, (uint32_t)bytes.size(), now, &cache)) {
    ASSERT(cache.flags == (MANIFEST_CACHE_DIRTY | MANIFEST_CACHE_LOADED) && !cache.stamp);
    return 0;
  }
  CArray<uint8_t> out;
  MissionCliManWriteCache(&cache, &out);
  ASSERT(MissionCliManParseCache(out.Ptr(), out.Count(), cache.stamp, &back));
  ASSERT(!memcmp(back.versions, cache.versions, sizeof(cache.versions)));
  ASSERT(!memcmp(back.mask, cache.mask, sizeof(cache.mask)));
  return 0;
}
