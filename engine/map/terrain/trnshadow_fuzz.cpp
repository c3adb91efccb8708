// Run-length shadow codes: any bytes decode or fail; what decodes codes
// again into a code that decodes to the same image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/map/terrain/trncodecshadow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20)
    return 0;
  static uint8_t image[TRN_SHADOW_BYTES], again[TRN_SHADOW_BYTES];
  static uint8_t code[TRN_SHADOW_SIZE * (TRN_SHADOW_SIZE + 1)];
  if (!TrnShadowDecode(size ? data : nullptr, (uint32_t)size, image, TRN_SHADOW_SIZE, TRN_SHADOW_STRIDE,
                       TRN_SHADOW_SIZE))
    return 0;
  const uint32_t n =
      TrnShadowEncode(image, TRN_SHADOW_SIZE, TRN_SHADOW_STRIDE, TRN_SHADOW_SIZE, code, sizeof(code));
  if (!TrnShadowDecode(code, n, again, TRN_SHADOW_SIZE, TRN_SHADOW_STRIDE, TRN_SHADOW_SIZE) ||
      std::memcmp(image, again, sizeof(image)))
    __builtin_trap();
  return 0;
}
