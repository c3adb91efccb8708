// Result records of any size and content through the error texts: every
// text is a well-formed coded text and every read stays inside the record.
// Input: kind selector, reconnect flag, home territory byte, record bytes.
#include <cstring>
#include <vector>

#include "base/rtl/propctx.h"

#include "engine/text/text.h"
#include "ov/ui/testing/uierror_doubles.h"
#include "ov/ui/uierror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint32_t kKinds[] = {13, 14, 16, 18, 22, 29, 30, 33, 35, 37, 55, 59, 60, 203, 0, 1};
  if (size < 3)
    return 0;
  PropContext* prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(prop);
  uint32_t kind = data[0] < 240 ? kKinds[data[0] % 16] : data[0];
  UiErrorDoubles::Reset();
  if (data[1] & 1)
    memset(UiErrorDoubles::ReconnectAddress(), data[1], 24);
  UiErrorDoubles::HomeTerritory() = (int8_t)data[2];
  // The record in a block of exactly its size.
  std::vector<uint8_t> record(data + 3, data + size);
  uint32_t bytes = (uint32_t)record.size();
  const uint8_t* rec = bytes ? record.data() : nullptr;
  uint32_t code = 0;
  const wchar_t* text = UiErrorGetResultText(kind, rec, bytes, &code);
  if (!TextValidateCoded(text))
    __builtin_trap();
  text = UiErrorGetText(rec, bytes, &code);
  if (!TextValidateCoded(text))
    __builtin_trap();
  wchar_t shown[16];
  UiErrorFormatCode(code, shown);
  TextFreeScratch();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
