/*
 * Probes the character tables mainly at their edges, where a wrong bound would show: the first and
 * last characters of a range and their neighbours outside it. The ideograph flags are checked by
 * known values at the start of the block and by a pass over the whole block.
 */
#include "base/services/chars.h"

#include <gtest/gtest.h>

TEST(Chars, Ranges) {
  // Index -1 marks a gap, such as 0x3040 between the ranges that end at 0x301F and begin at
  // 0x3041.
  const struct { unsigned ch; int range; } cases[] = {
      {0x0000, 0},  {0x001F, 0},  {0x0020, 1},  {0x007E, 1},  {0x007F, -1}, {0x00A0, -1},
      {0x00A1, 2},  {0x0390, -1}, {0x045F, 3},  {0x3000, 6},  {0x3040, -1}, {0x4E00, 11},
      {0x9FA5, 11}, {0x9FA6, -1}, {0xD7A3, 12}, {0xFF64, 14}, {0xFF65, 15}, {0xFFE6, 16},
      {0xFFE7, -1}, {0xFFFF, -1},
  };
  for (auto& c : cases)
    EXPECT_EQ(CharGetRange((wchar_t)c.ch), c.range) << std::hex << c.ch;
  // Every range's bounds map back to it.
  for (int i = 0; i <= 16; ++i) {
    wchar_t first, last;
    CharGetRangeBounds(i, &first, &last);
    EXPECT_EQ(CharGetRange(first), i);
    EXPECT_EQ(CharGetRange(last), i);
  }
}

TEST(Chars, LettersAndCase) {
  // 0xD7 and 0xF7 are the multiplication and division signs; they count as letters because 0xC0 to
  // 0x17F is taken as one block.
  for (unsigned ch : {0x41u, 0x7Au, 0xD7u, 0xF7u, 0xC0u, 0x17Fu, 0x3041u, 0x4E00u, 0xAC00u,
                      0xFF21u, 0xFF5Au})
    EXPECT_TRUE(CharIsLetter((wchar_t)ch)) << std::hex << ch;
  for (unsigned ch : {0x30u, 0x40u, 0x5Bu, 0xBFu, 0x180u, 0x3000u, 0xFF20u, 0xFF3Bu, 0xFF10u})
    EXPECT_FALSE(CharIsLetter((wchar_t)ch)) << std::hex << ch;
  EXPECT_EQ(CharToLower(L'Q'), L'q');
  EXPECT_EQ(CharToLower(L'q'), L'q');
  // Accented letters have case, but the mapping covers ASCII only and must leave them alone.
  EXPECT_EQ(CharToLower((wchar_t)0xC4), (wchar_t)0xC4);
  EXPECT_EQ(CharToUpper(L'q'), L'Q');
  EXPECT_EQ(CharToUpper(L'@'), L'@');
  EXPECT_EQ(CharToUpper((wchar_t)0xE4), (wchar_t)0xE4);
}

TEST(Chars, IdeographFlags) {
  // 0x55 is 0x40 + 0x10 + 0x04 + 0x01, all four languages; 0x54 lacks only Korean.
  const uint8_t first[] = {0x55, 0x55, 0x80, 0x55, 0x80, 0x80, 0x80, 0x55,
                           0x55, 0x55, 0x55, 0x55, 0x40, 0x55, 0x54, 0x80};
  for (unsigned i = 0; i < sizeof(first); ++i)
    EXPECT_EQ(CharGetIdeographFlags((wchar_t)(0x4E00 + i)), first[i]) << i;
  EXPECT_EQ(CharGetIdeographFlags(L'A'), 0);
  EXPECT_EQ(CharGetIdeographFlags((wchar_t)0x4DFF), 0);
  EXPECT_EQ(CharGetIdeographFlags((wchar_t)0x9FA6), 0);
  unsigned counts[256] = {};
  for (unsigned ch = 0x4E00; ch <= 0x9FA5; ++ch) {
    uint8_t f = CharGetIdeographFlags((wchar_t)ch);
    EXPECT_FALSE(f & 0x20);
    // An ideograph without a language carries 0x80, so 0 is left to mean a character outside the
    // block.
    EXPECT_NE(f, 0);
    ++counts[f];
  }
  // The most common values are 0x80, 0x40 and 0x55, in that order.
  EXPECT_GT(counts[0x80], counts[0x40]);
  EXPECT_GT(counts[0x40], counts[0x55]);
  for (unsigned v = 0; v < 256; ++v) {
    if (v != 0x80 && v != 0x40) {
      EXPECT_GE(counts[0x55], counts[v]) << v;
    }
  }
  // Well-known characters: 国 (simplified only), 國 (traditional, Japanese
  // and Korean), 日 (everywhere).
  EXPECT_EQ(CharGetIdeographFlags((wchar_t)0x56FD) & 0x50, 0x40);
  EXPECT_EQ(CharGetIdeographFlags((wchar_t)0x570B) & 0x40, 0);
  EXPECT_EQ(CharGetIdeographFlags((wchar_t)0x65E5), 0x55);
}
