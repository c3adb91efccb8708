// Random message-of-the-day files through the profile parser into items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ov/ui/account/motd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  // The signed cast lets negative territories through, and a whole byte of language goes past the
  // 16 known bits.
  const int territory = (int8_t)data[0];
  const uint32_t language = data[1];
  const uint32_t seconds = data[2] | (uint32_t)data[3] << 8 | (uint32_t)data[4] << 16 | (uint32_t)data[5] << 24;
  MotdList list;
  MotdBuild(&list, data + 6, size - 6, territory, language, seconds);
  // Aborts when the cap is broken or an offset points outside the text, which Header and Body
  // would then read.
  if (list.items.Count() > MOTD_MAX_ITEMS) abort();
  for (uint32_t i = 0; i < list.items.Count(); ++i)
    if (list.items[i].headerAt >= list.text.Count() || list.items[i].bodyAt >= list.text.Count()) abort();
  return 0;
}
