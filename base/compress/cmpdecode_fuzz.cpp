// Feeds arbitrary bytes to the decoder. Input: byte 0 bit 0 selects an old
// source, bytes 1..3 the output size (little-endian, at most 256 KiB), the rest
// the stored buffer. Some of the inputs then go through the compressor and back,
// which must give them back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

  // Every fourth input also makes a round trip (the encoder's tables are
  // large next to these inputs).
  static unsigned s_count;
  if (s_count++ % 4)
    return 0;
  // Old source for the round trip: the input itself, lightly changed, so the
  // delta method is chosen and finds copies.
  uint32_t n = (uint32_t)size;
  std::vector<uint8_t> packed(n), back(n), old(data, data + n);
  for (size_t i = 0; i < old.size(); i += 97)
    old[i] ^= 0x5A;
  uint32_t packedBytes = 0;
  CmpCompress(packed.data(), &packedBytes, data, n, withOld ? old.data() : nullptr, withOld ? n : 0, 0);
  if (packedBytes > n || !CmpDecompress(back.data(), n, packed.data(), packedBytes,
                                        withOld ? old.data() : nullptr, withOld ? n : 0) ||
      memcmp(back.data(), data, n))
    abort();
  return 0;
}
