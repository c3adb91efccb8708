// Any disc description is read without fault; an accepted disc lies inside
// its series and its progress stays within 0..100.
#include "ov/download/dndisc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14)
    return 0;
  HProfile profile = ProfileCreate();
  ProfileAddBytes(profile, size, data);
  DnDiscInfo disc = {};
  DnDiscRead(profile, &disc);
  HandleClose(profile);
  for (uint64_t before : {(uint64_t)0, (uint64_t)1, (uint64_t)disc.seriesBytes - disc.bytes, (uint64_t)disc.seriesBytes}) {
    if (DnDiscAccept(disc, disc, disc.disc, before)) {
      if (!disc.seriesBytes || !disc.discs || disc.disc > disc.discs || before + disc.bytes > disc.seriesBytes)
        __builtin_trap();
      for (uint64_t copied : {0, 1, 1000})
        for (uint64_t total : {0, 1, 1000}) {
          float p = DnDiscPercent(copied, total, disc, before);
          if (!(p >= 0.0f && p <= 100.0f))
            __builtin_trap();
        }
    }
  }
  return 0;
}
