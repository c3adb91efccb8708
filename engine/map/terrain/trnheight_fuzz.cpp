// Height code streams: the first two bytes give the chunk counts less one
// (at most 8 a side), the rest is the stream.
#include <cstddef>
#include <cstdint>

#include "engine/map/terrain/trncodecheight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 20)
    return 0;
  const uint32_t dx = ((data[0] & 7) + 1) * 32u, dy = ((data[1] & 7) + 1) * 32u;
  const uint8_t* pos = data + 2;
  const uint8_t* end = data + size;
  CArray<float>  out;
  if (TrnHeightDecode(dx, dy, &pos, end, &out)) {
    if (pos < data + 2 || pos > end || out.Count() != dx * dy)
      __builtin_trap();
  } else if (pos != data + 2 || out.Count()) {
    __builtin_trap();
  }
  return 0;
}
