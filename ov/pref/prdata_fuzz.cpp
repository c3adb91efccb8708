// Reads arbitrary bytes as an account or character preference block (the
// first byte chooses), then checks that the block written from the result
// reads back to the same block and fits the server's limit.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ov/param/param.h"
#include "ov/pref/printernal.h"
#include "ov/pref/testing/prdouble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started;
  if (!s_started) {
    s_started = true;
    PrefDouble::Reset();
    ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
    PrefInit();
  }
  if (!size)
    return 0;
  uint32_t location = data[0] & 1;
  PrefApplyServerDefaults();
  PrefLoadData(location, (uint32_t)(size - 1), data + 1);
  CArray<uint8_t> first, second;
  PrefBuildData(location, &first);
  if (first.Count() > PREF_DATA_MAX)
    abort();
  PrefApplyServerDefaults();
  PrefLoadData(location, first.Count(), first.Ptr());
  PrefBuildData(location, &second);
  if (second.Count() != first.Count() || memcmp(first.Ptr(), second.Ptr(), first.Count()))
    abort();
  if (PrefGetDirtyFlags())
    abort();
  return 0;
}
