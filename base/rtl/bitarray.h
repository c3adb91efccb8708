#pragma once
// A growable set of bits over a dynamic array of 32-bit words: bit i is bit
// (i mod 32) of word i / 32. Trailing zero words are dropped after changes,
// so equal sets have equal word counts; a bit beyond the words reads 0.

#include <cstdint>

#include "base/rtl/array.h"

class CBitArray {
 public:
  explicit CBitArray(uint32_t growStep = ARRAY_DEFAULT_GROW_STEP) : m_words(growStep) {}

  uint32_t        Words() const { return m_words.Count(); }
  size_t          Bytes() const { return m_words.Bytes(); }
  const uint32_t* Ptr() const { return m_words.Ptr(); }
  bool            IsEmpty() const { return !m_words.Count(); }
  bool            Get(uint32_t bit) const;
  void            Set(uint32_t bit, bool value);
  void            Clear() { m_words.Clear(); }
  bool            operator==(const CBitArray& other) const;

  // The set becomes the given bytes (little-endian bit order).
  void     SetBytes(const void* bytes, size_t count);
  // Adds every bit of the other set.
  void     Or(const CBitArray& other);
  // Index of the first set (clear) bit at or after the start word, the start
  // word masked by mask first; -1 (all bits set) when there is none within
  // the stored words.
  uint32_t FindSet(uint32_t startWord, uint32_t mask = 0xFFFFFFFF) const;
  uint32_t FindClear(uint32_t startWord, uint32_t mask = 0xFFFFFFFF) const;
  // Writes the count (at most 32) low bits of value from the bit position.
  void     SetBits(uint32_t position, uint32_t count, uint32_t value);
  // Drops trailing zero words from the first count words.
  void     Trim(uint32_t count);

 private:
  void Grow(uint32_t words);

  CArray<uint32_t> m_words;
};
