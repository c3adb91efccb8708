// A program that calls only ImgBltLevels: every registration of the image
// library must still be linked in (a static library drops object files that
// nobody references).
#include <cstdio>
#include <cstring>

#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/imgops.h"

// Compares the key of each entry with those after it, so a pair of equal keys counts once. Keys
// are KeyCount() 32-bit words long. Returns 1 on failure so that main can add up the results.
static unsigned Check(const char* what, const IGrRegistry& registry, unsigned want) {
  unsigned count = 0, twice = 0;
  for (const IGrRegistryEntry* e = registry.First(); e; e = registry.Next(e)) {
    ++count;
    for (const IGrRegistryEntry* o = registry.Next(e); o; o = registry.Next(o))
      twice += !memcmp(o->Key(), e->Key(), 4 * registry.KeyCount());
  }
  bool ok = count == want && !twice && registry.MaxSlotLoad() <= 4;
  printf("%s: %u entries (want %u), %u keys twice, at most %u a slot: %s\n", what, count, want, twice,
         registry.MaxSlotLoad(), ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

int main() {
  uint32_t source = 0xFF102030, dest = 0;
  void* destBits[1] = {&dest};
  const void* sourceBits[1] = {&source};
  ImgBltLevels(destBits, nullptr, GR_FORMAT_XRGB_8888, nullptr, sourceBits, nullptr, GR_FORMAT_ARGB_8888, nullptr,
               {1, 1}, 1, 0, nullptr);
  // The whole word is compared, so the top byte must arrive as 0xFF even though XRGB has no alpha.
  unsigned failed = dest != source;
  // The expected totals are exact: adding or removing a registration means changing its number
  // here.
  failed += Check("blitters", ImgBltRegistry(), 163);
  failed += Check("mip filters", ImgMipRegistry(), 19);
  failed += Check("unpackers", ImgUnpackRegistry(), 4);
  failed += Check("adjusters", ImgAdjRegistry(), 17);
  failed += Check("flips", ImgFlipRegistry(), 24);
  return failed ? 1 : 0;
}
