// Any received bytes get a type and a class without fault; only maps are of
// a class other than 0.
#include "ov/download/dnbloat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16)
    return 0;
  uint32_t type = DnBloatGetFileType((uint32_t)size, size ? data : nullptr);
  uint32_t cls = DnBloatGetClass((uint32_t)size, size ? data : nullptr);
  if (type > DN_FILE_INVALID || (cls != 0) != (type == DN_FILE_MAP) || (cls && cls != 3))
    __builtin_trap();
  if (size >= 5 && type == DN_FILE_PLAIN && data[0] == 'f' && data[1] == 'f' && data[2] == 'w' && data[3] == 't' &&
      data[4] >= 1 && data[4] <= 8)
    __builtin_trap();  // every container type has its file type
  return 0;
}
