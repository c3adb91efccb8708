// Summary bytes of any size and content: decoding never reads past them,
// and whatever decodes holds values every table it reaches accepts and
// re-encodes to bytes that decode to the same summary.
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "ov/char/charcli.h"
#include "ov/ui/char/charsummary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  CharSummary          s;
  CharSummaryInit(&s);
  bool stale = false;
  if (!CharSummaryDecode(&s, (uint32_t)size, size ? bytes.data() : nullptr, &stale)) {
    ASSERT(s.chapter == 1 && s.appearance == 0 && s.mapId == 0);
    return 0;
  }
  ASSERT(!stale || size > 8);
  ASSERT(CharSummaryGetProfession(&s) <= 10);
  ASSERT(CharCliAppearanceUnpack(4, s.appearance) <= 2);
  ASSERT(s.chapter <= 5 && s.secondaryProfession <= 10 && s.itemCount <= 5 && s.mapId <= 877);
  CArray<uint8_t> again;
  CharSummaryEncode(&s, &again);
  ASSERT(again.Count() == 37 + 5 * s.itemCount && again.Count() <= NET_CHARACTER_SUMMARY_MAX);
  CharSummary back;
  CharSummaryInit(&back);
  ASSERT(CharSummaryDecode(&back, again.Count(), again.Ptr(), &stale) && !stale);
  ASSERT(!memcmp(&back, &s, sizeof(s)));
  return 0;
}
