// Any parked download's bytes give a trailer whose received bytes lie inside
// them, with sizes in bounds, or are refused.
#include "net/filecli/fcarchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20)
    return 0;
  uint32_t crc, output, compressed, length;
  if (FcArchiveParseParked(data, (uint32_t)size, &crc, &output, &compressed, &length)) {
    if (!length || length > size - 12 || !output || output > FCARCHIVE_MAX_BYTES || compressed > FCARCHIVE_MAX_BYTES)
      __builtin_trap();
    volatile uint8_t last = data[length - 1];
    (void)last;
  }
  return 0;
}
