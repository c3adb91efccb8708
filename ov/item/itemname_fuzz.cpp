// Random modifier lists, item types, flags and counts through the name
// builder: no assertion, no sanitizer report, every result a valid coded
// string.
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "engine/text/text.h"
#include "ov/item/itemname.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 24)
    return 0;
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  uint32_t head[6];
  memcpy(head, data, 24);
  std::vector<uint32_t> words((size - 24) / 4);
  if (!words.empty())
    memcpy(words.data(), data + 24, words.size() * 4);
  // Mostly identifiers the renderer knows, from the byte above the word.
  for (uint32_t& w : words)
    if (!(w & 0x80000000))
      w = (w & ~(0x3FFu << 20)) | ((w >> 20 & 1 ? 1u : 513u) + (w >> 21 & 0x7F)) << 20;
  const wchar_t* name   = nullptr;
  const wchar_t* single = nullptr;
  const wchar_t* d = ItemNameCompose(TextEncode(9000), head[0] & 0xFFFF, head[1] & 0x3F, head[2] % 21, head[3] & 0x7FF,
                                     head[4], head[5], head[5] >> 3, (uint32_t)words.size(), words.data(), &name,
                                     &single);
  for (const wchar_t* s : {d, name, single})
    ASSERT(!s || TextValidateCoded(s));
  TextFreeScratch();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
