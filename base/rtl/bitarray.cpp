/*
 * Stores the bits so that the last word, if there is one, is nonzero: growth appends zeroed words
 * and changes end by trimming. Set goes through SetBits, which grows first, writes under a mask
 * and trims only when it touched the last word. Equality depends on this form, since it compares
 * word counts before contents.
 */
#include "base/rtl/bitarray.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

// The builtin is undefined for 0, so both callers test the word first.
static uint32_t LowBit(uint32_t x) { return (uint32_t)__builtin_ctz(x); }

void CBitArray::Grow(uint32_t words) {
  uint32_t count = m_words.Count();
  if (words > count)
    m_words.NewZero(words - count);
}

bool CBitArray::Get(uint32_t bit) const {
  uint32_t word = bit / 32;
  return word < m_words.Count() && (m_words[word] >> (bit % 32)) & 1;
}

void CBitArray::Set(uint32_t bit, bool value) { SetBits(bit, 1, value ? 1 : 0); }

bool CBitArray::operator==(const CBitArray& other) const {
  return m_words.Count() == other.m_words.Count() && !MemCompare(m_words.Ptr(), other.m_words.Ptr(), m_words.Bytes());
}

void CBitArray::SetBytes(const void* bytes, size_t count) {
  ASSERT(bytes || !count);
  uint64_t words = ((uint64_t)count + 3) / 4;
  ASSERT(words < 0x40000000);
  // Emptying the array first makes Grow append zeroed words, which the OR below needs. The input
  // must therefore not point into this set's own words.
  m_words.SetCount(0);
  Grow((uint32_t)words);
  ASSERT(Bytes() >= count);
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i)
    m_words[(uint32_t)(i / 4)] |= (uint32_t)p[i] << (8 * (i % 4));
  Trim(m_words.Count());
}

void CBitArray::Or(const CBitArray& other) {
  if (&other == this)
    return;
  Grow(other.m_words.Count());
  for (uint32_t i = 0; i < other.m_words.Count(); ++i)
    m_words[i] |= other.m_words[i];
  Trim(m_words.Count());
}

uint32_t CBitArray::FindSet(uint32_t startWord, uint32_t mask) const {
  for (uint32_t i = startWord; i < m_words.Count(); ++i) {
    uint32_t word = m_words[i];
    if (i == startWord)
      word &= mask;
    if (word)
      return i * 32 + LowBit(word);
  }
  return 0xFFFFFFFF;
}

uint32_t CBitArray::FindClear(uint32_t startWord, uint32_t mask) const {
  for (uint32_t i = startWord; i < m_words.Count(); ++i) {
    uint32_t word = ~m_words[i];
    if (i == startWord)
      word &= mask;
    if (word)
      return i * 32 + LowBit(word);
  }
  return 0xFFFFFFFF;
}

void CBitArray::SetBits(uint32_t position, uint32_t count, uint32_t value) {
  ASSERT(count <= 8 * sizeof(unsigned));
  // Shifting a 32-bit value by 32 is undefined, so the full width is tested before the shift.
  ASSERT((count == 8 * sizeof(value)) || !(value >> count));
  if (!count)
    return;
  uint64_t last = (uint64_t)position + count - 1;
  ASSERT(last < 0x100000000ull);
  uint32_t lastWord = (uint32_t)(last / 32);
  Grow(lastWord + 1);
  uint32_t word = position / 32;
  uint32_t shift = position % 32;
  // The mask has 64 bits so that a run can cross into the next word: position 28 with count 8
  // gives 0xF0000000 for word 0 and 0xF for word 1.
  uint64_t mask = (count == 32 ? 0xFFFFFFFFull : ((1ull << count) - 1)) << shift;
  uint64_t bits = (uint64_t)value << shift;
  m_words[word] = (m_words[word] & ~(uint32_t)mask) | (uint32_t)bits;
  if (lastWord != word)
    m_words[lastWord] = (m_words[lastWord] & ~(uint32_t)(mask >> 32)) | (uint32_t)(bits >> 32);
  // A write below the last word leaves that word nonzero, so there is nothing to trim.
  if (lastWord + 1 == m_words.Count())
    Trim(m_words.Count());
}

void CBitArray::Trim(uint32_t count) {
  ASSERT(count <= m_words.Count());
  while (count && !m_words[count - 1])
    --count;
  if (count < m_words.Count()) {
    // Only trailing zero words can go: everything after count must be zero.
    for (uint32_t i = count; i < m_words.Count(); ++i) {
      if (m_words[i])
        return;
    }
    m_words.SetCount(count);
  }
}
