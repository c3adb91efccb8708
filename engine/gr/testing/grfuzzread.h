#pragma once
// Reads fuzz input as little 32-bit words; past its end every word is 0.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct GrFuzzReader {
  const uint8_t* p;
  size_t         left;
  uint32_t Word() {
    uint32_t v = 0;
    size_t   n = left < 4 ? left : 4;
    if (n)
      memcpy(&v, p, n);
    p += n;
    left -= n;
    return v;
  }
  float Float() {
    uint32_t w = Word();
    float    f;
    memcpy(&f, &w, 4);
    return f;
  }
};
