// Any bytes open or are refused; decoding ends, and every frame's PCM stays
// within the destination.
#include "engine/sound/mp3/mp3.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20)
    return 0;
  Mp3Init();
  static Mp3Stream mp;
  // A copy of exactly the input's size, so that the sanitizer sees a read
  // past it.
  std::vector<uint8_t> in(data, data + size);
  if (!Mp3Open(&mp, in.data(), (uint32_t)in.size(), nullptr))
    return 0;
  std::vector<uint8_t> out(4608 + 16);
  for (uint32_t frames = 0;; ++frames) {
    if (frames > size)  // every frame takes at least a header of the input
      __builtin_trap();
    memset(out.data(), 0xA5, out.size());
    uint8_t* p = out.data();
    uint32_t left = 4608;
    int r = Mp3Decode(&mp, &p, &left);
    for (size_t i = 4608; i < out.size(); ++i)
      if (out[i] != 0xA5)
        __builtin_trap();
    if (r == 0)
      break;
    if (r != 1 || p != out.data() + (4608 - left))
      __builtin_trap();
  }
  return 0;
}
