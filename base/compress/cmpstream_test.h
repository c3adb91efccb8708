#pragma once
// Test helper: writes compressed streams field by field, so tests can build
// exact bit patterns and damaged streams.

#include <cstdint>
#include <string>
#include <vector>

#include "base/compress/cmpformat.h"

class TestStream {
public:
  // n bits of value, most significant first.
  void Bits(uint32_t value, unsigned n) {
    for (unsigned i = n; i--;)
      Bit(i < 32 ? (value >> i) & 1 : 0);
  }
  // A string of '0' and '1'.
  void Bits(const char* text) {
    for (; *text; ++text)
      Bit(*text == '1');
  }
  void Bit(unsigned b) {
    if (m_used % 32 == 0)
      m_words.push_back(0);
    if (b)
      m_words.back() |= 1u << (31 - m_used % 32);
    ++m_used;
  }
  size_t BitCount() const { return m_used; }
  std::string BitString() const {
    std::string text;
    for (size_t i = 0; i < m_used; ++i)
      text += (m_words[i / 32] >> (31 - i % 32)) & 1 ? '1' : '0';
    return text;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    for (uint32_t w : m_words)
      for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(w >> (8 * i)));
    return out;
  }

  // Codes by the format's rule: per length, rising symbols get falling codes.
  static std::vector<uint32_t> Codes(const std::vector<uint8_t>& lengths) {
    std::vector<uint32_t> codes(lengths.size());
    int64_t c = 1;
    for (unsigned L = 1; L <= 31; ++L) {
      for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] == L)
          codes[s] = (uint32_t)c--;
      c = 2 * c + 1;
    }
    return codes;
  }
  static const std::vector<uint8_t>& ItemLengths() {
    static std::vector<uint8_t> v(cmp::s_itemCodeBits, cmp::s_itemCodeBits + 256);
    return v;
  }
  void Item(unsigned r, unsigned L) {
    static std::vector<uint32_t> codes = Codes(ItemLengths());
    unsigned b = r * 32 + L;
    Bits(codes[b], cmp::s_itemCodeBits[b]);
  }
  // A code table: n, then runs of up to 8 equal lengths from the top down.
  void Table(const std::vector<uint8_t>& lengths) {
    Bits((uint32_t)lengths.size(), 16);
    for (size_t top = lengths.size(); top;) {
      unsigned run = 1;
      while (run < 8 && run < top && lengths[top - 1 - run] == lengths[top - 1])
        ++run;
      Item(run - 1, lengths[top - 1]);
      top -= run;
    }
  }
  // A symbol of a table given by its lengths.
  void Sym(const std::vector<uint8_t>& lengths, unsigned sym) {
    std::vector<uint32_t> codes = Codes(lengths);
    Bits(codes[sym], lengths[sym]);
  }

private:
  std::vector<uint32_t> m_words;
  size_t m_used = 0;
};
