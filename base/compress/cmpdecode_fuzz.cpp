// Feeds arbitrary bytes to the decoder. Input: byte 0 bit 0 selects an old
// source, bytes 1..3 the output size (little-endian, at most 256 KiB), the rest
// the stored buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/compress/cmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4)
    return 0;
  uint32_t outBytes = (data[1] | (data[2] << 8) | (data[3] << 16)) & 0x3FFFF;
  static std::vector<uint8_t> s_old = [] {
    std::vector<uint8_t> old(4096);
    for (size_t i = 0; i < old.size(); ++i)
      old[i] = (uint8_t)(i * 7 ^ i >> 3);
    return old;
  }();
  bool withOld = data[0] & 1;
  // Left uninitialised: the decoder must write every byte it claims to.
  std::unique_ptr<uint8_t[]> out(new uint8_t[outBytes ? outBytes : 1]);
  CmpDecompress(out.get(), outBytes, data + 4, (uint32_t)(size - 4),
                withOld ? s_old.data() : nullptr, withOld ? (uint32_t)s_old.size() : 0);
  return 0;
}
