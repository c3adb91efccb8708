#pragma once
// Tests: a little-endian writer of file and message bytes, independent of
// the readers under test.

#include <cstdint>
#include <cstring>
#include <vector>

struct LeBytes {
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      U8((uint8_t)(v >> (8 * i)));
  }
  void F32(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    U32(u);
  }
};
