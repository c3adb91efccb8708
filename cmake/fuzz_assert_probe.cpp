// Probe of the fuzz configuration (tools/fuzz selftest): an input that
// starts with "assert" fails an assertion, which libFuzzer must report as a
// crash and keep as a reproducer.
#include <cstdint>
#include <cstring>

#include "base/rtl/err.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ASSERT(size < 6 || memcmp(data, "assert", 6) != 0);
  return 0;
}
