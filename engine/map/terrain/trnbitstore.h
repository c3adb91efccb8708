#pragma once
// Bit streams of the terrain: the height code, the bit-packed lists and the
// shadow code are read and written most significant bit first, bytes in
// order.

#include <cstdint>

#include "base/rtl/err.h"

// Reads [start, end) as one bit string. Past the end it supplies zero bits,
// which are not counted as valid: bits remain while valid ones are left.
struct TrnBitReader {
  const uint8_t* start = nullptr;
  const uint8_t* pos   = nullptr;
  const uint8_t* end   = nullptr;
  uint64_t       cache = 0;  // the next bits from the top; zeros below the valid ones
  uint32_t       valid = 0;  // valid bits in cache

  void Open(const uint8_t* data, uint32_t length) {
    start = pos = data;
    end         = data + length;
    cache       = 0;
    valid       = 0;
    Refill();
  }
  void Refill() {
    while (valid <= 56 && pos < end) {
      cache |= (uint64_t)*pos++ << (56 - valid);
      valid += 8;
    }
  }
  // The next n bits, 1 <= n <= 32.
  uint32_t Peek(uint32_t n) {
    ASSERT(n >= 1 && n <= 32);
    if (valid < n)
      Refill();
    return (uint32_t)(cache >> (64 - n));
  }
  // Drops n bits, n <= 31.
  void Skip(uint32_t n) {
    ASSERTMSG(n < 32, "bitCount < 8 * sizeof(dword)");
    if (valid < n)
      Refill();
    cache <<= n;
    valid = valid > n ? valid - n : 0;
  }
  uint32_t Read(uint32_t n) {
    ASSERTMSG(n, "bitCount");
    uint32_t v = Peek(n);
    if (n == 32) {
      Skip(16);
      Skip(16);
    } else {
      Skip(n);
    }
    return v;
  }
  bool BitsRemain() const { return valid || pos < end; }
  // To the next byte boundary when bits remain.
  void Align() {
    if (BitsRemain())
      Skip(valid & 7);
  }
  // Bytes consumed, a partly read last byte included.
  uint32_t BytesUsed() const { return (uint32_t)(((uint64_t)(pos - start) * 8 - valid + 7) / 8); }
};

// Writes bits into [start, end); bits past the end are dropped.
struct TrnBitWriter {
  uint8_t* pos   = nullptr;
  uint8_t* end   = nullptr;
  uint32_t acc   = 0;   // filled from the top
  uint32_t free_ = 32;  // free bits of acc

  void Open(uint8_t* data, uint32_t length) {
    pos = data, end = data + length, acc = 0, free_ = 32;
  }
  // n <= 31 bits of value, value < 2^n.
  void Put(uint32_t n, uint32_t value) {
    ASSERTMSG(n < 32, "bitCount < 8 * sizeof(dword)");
    ASSERTMSG(!(value & ~((1u << n) - 1)), "!(value & ~((1 << bitCount) - 1))");
    if (n < free_) {
      free_ -= n;
      acc |= value << free_;
      return;
    }
    const uint32_t rest = n - free_;
    acc |= value >> rest;
    Emit(4);
    free_ = 32 - rest;
    acc   = rest ? value << free_ : 0;
  }
  // n copies of bit b.
  void PutRun(uint32_t n, uint32_t b) {
    while (n) {
      const uint32_t k = n < 31 ? n : 31;
      Put(k, b ? (1u << k) - 1 : 0);
      n -= k;
    }
  }
  // Writes the pending bits, padded with zeros to whole bytes.
  void Flush() {
    if (free_ < 32)
      Emit((32 - free_ + 7) / 8);
    acc = 0, free_ = 32;
  }

 private:
  void Emit(uint32_t bytes) {
    for (uint32_t i = 0; i < bytes && pos < end; ++i)
      *pos++ = (uint8_t)(acc >> (24 - 8 * i));
  }
};
