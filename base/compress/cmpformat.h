#pragma once
// Tables of the compressed stream format shared by the encoder and the decoder.

#include <cstdint>

namespace cmp {

enum : unsigned {
  MAX_CODE_BITS     = 31,    // longest prefix code
  LITLEN_PLAIN      = 285,   // literal/length alphabet, plain method
  LITLEN_DELTA      = 314,   // literal/length alphabet, delta method
  DIST_WINDOW       = 32,    // window distance alphabet (codes 30 and 31 unused)
  DIST_WINDOW_USED  = 30,
  DIST_DELTA        = 124,   // delta offset alphabet
  LENGTH_CODES      = 29,
  SYMBOL_GROUP      = 4096,  // a block holds (k + 1) groups of literal/length symbols
  MIN_LENGTH        = 3,
  MIN_DELTA_LENGTH  = 6,
  MAX_LENGTH        = 258,
  MAX_DELTA_LENGTH  = 261,
  WINDOW_SIZE       = 32768,
  ITEM_SYMBOLS      = 256,   // code-table run items (r * 32) + L
  HEADER_A          = 2,     // length offsets written by the encoder
  HEADER_B          = 5,
  NEAR_DELTA        = HEADER_B + 256,
};

inline constexpr uint8_t s_extraBitsLength[LENGTH_CODES] = {
  0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0,
};
inline constexpr uint8_t s_baseLength[LENGTH_CODES] = {
  0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28,
  32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255,
};

// Length code of each coded length value 0..255 (255 takes the last code).
struct CodeLengthTable {
  uint8_t t[256];
  constexpr CodeLengthTable() : t() {
    for (unsigned code = 0; code + 1 < LENGTH_CODES; ++code)
      for (unsigned v = s_baseLength[code]; v < s_baseLength[code] + (1u << s_extraBitsLength[code]); ++v)
        t[v] = (uint8_t)code;
    t[255] = LENGTH_CODES - 1;
  }
};
inline constexpr CodeLengthTable s_codeLength;

// Code lengths of the fixed code for run items, rows r = 0..7 of L = 0..31.
#define CMP_R16 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16
inline constexpr uint8_t s_itemCodeBits[ITEM_SYMBOLS] = {
  4, 10, 10, 7, 6, 6, 5, 4, 3, 3, 3, 4, 4, 7, 11, 15,
  15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
  6, 16, 13, 9, 8, 7, 7, 7, 6, 5, 5, 6, 6, 10, 13, 16, CMP_R16,
  6, 16, 16, 10, 10, 10, 9, 8, 7, 7, 6, 8, 8, 11, 14, 16, CMP_R16,
  9, 16, 16, 9, 11, 10, 10, 9, 9, 8, 8, 11, 11, 14, 16, 16, CMP_R16,
  10, 16, 16, 12, 11, 11, 12, 10, 9, 9, 10, 11, 13, 15, 16, 16, CMP_R16,
  9, 16, 16, 16, 11, 11, 12, 12, 10, 10, 11, 15, 15, 16, 16, 16, CMP_R16,
  10, 16, 16, 16, 13, 16, 14, 12, 11, 10, 12, 16, 15, 16, 16, 16, CMP_R16,
  5, 16, 16, 16, 13, 11, 13, 12, 9, 10, 15, 16, 14, 16, 16, 16, CMP_R16,
};
#undef CMP_R16

// Extra bits and base of distance and offset magnitude classes: classes 0..3
// have no extra bits, class c >= 4 has c / 2 - 1 of them.
constexpr unsigned ClassExtraBits(unsigned c) { return c < 4 ? 0 : c / 2 - 1; }
constexpr uint32_t ClassBase(unsigned c) {
  return c < 4 ? c : (2u + (c & 1)) << (c / 2 - 1);
}
// Class of a magnitude (distance - 1 or |offset|), 0..61.
inline unsigned ClassOf(uint32_t value) {
  if (value < 4)
    return value;
  unsigned top = 31 - (unsigned)__builtin_clz(value);  // value >= 4: top >= 2
  return 2 * top + ((value >> (top - 1)) & 1);
}

// Codes for lengths[0..n) by the format's rule: per length, rising symbols
// take falling codes, starting from 1 at length 1, then 2c + 1 per length.
void AssignCodes(const uint8_t* lengths, unsigned n, uint32_t* codes);
// Huffman code lengths of at most 31 bits for counts[0..N), N <= 314; returns
// n, 1 + the highest symbol that occurs. With fewer than two symbols that
// occur every length stays 0.
unsigned BuildLengths(const uint32_t* counts, unsigned N, uint8_t* lengths);

// The compressor indexes old sources below this many bytes in one word per
// position, larger ones in two; tests lower it to run the wide form.
extern uint32_t g_packedIndexLimit;

}  // namespace cmp
