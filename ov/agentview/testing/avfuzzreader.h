#pragma once
// The agent view fuzz targets' reader of their input: words taken from the
// front in the machine's order (what is missing past the end reads as zero)
// and floats that are now and then NaN, infinite or extreme.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace avfuzz {

struct Reader {
  const uint8_t* p;
  size_t         n;
  uint32_t       U32() {
    uint32_t v = 0;
    size_t   k = n < 4 ? n : 4;
    std::memcpy(&v, p, k);
    p += k;
    n -= k;
    return v;
  }
  uint8_t U8() { return uint8_t(U32()); }
  // A float from the next word: the special value its masked low bits pick
  // while they are below the specials' count, else scaled(word).
  template <size_t N, typename Scaled>
  float Float(uint32_t mask, const float (&specials)[N], Scaled scaled) {
    const uint32_t v = U32();
    return (v & mask) < N ? specials[v & mask] : scaled(v);
  }
};

}  // namespace avfuzz
