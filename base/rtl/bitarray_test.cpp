/*
 * Checks the bit set through its stored words as well as its bits, because trimming is part of the
 * expected result. Small cases cover byte loading, union and searching; a seeded random run
 * compares overlapping SetBits writes with a vector of bools, and a death test covers the argument
 * assertions.
 */
#include "base/rtl/bitarray.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(BitArray, SetBytesOrAndTrim) {
  CBitArray a;
  const uint8_t bytes[] = {0x01, 0x00, 0x00, 0x80, 0xFF, 0, 0, 0, 0, 0};
  a.SetBytes(bytes, sizeof(bytes));
  EXPECT_EQ(a.Words(), 2u);  // trailing zero words dropped
  EXPECT_EQ(a.Ptr()[0], 0x80000001u);
  EXPECT_EQ(a.Ptr()[1], 0xFFu);
  EXPECT_TRUE(a.Get(0) && a.Get(31) && a.Get(32) && !a.Get(40) && !a.Get(5000));
  CBitArray b;
  b.SetBits(100, 1, 1);
  b.Or(a);
  EXPECT_EQ(b.Words(), 4u);
  EXPECT_TRUE(b.Get(100) && b.Get(39));
  // Bit 100 was alone in word 3 and word 2 was already zero, so both words go and two remain.
  b.Set(100, false);
  EXPECT_EQ(b.Words(), 2u);
  EXPECT_TRUE(a == b);
  a.SetBytes(bytes + 5, 5);
  EXPECT_TRUE(a.IsEmpty());
}

TEST(BitArray, Find) {
  CBitArray a;
  a.SetBits(0, 32, 0xFFFFFFFF);
  a.SetBits(32, 32, 0xFFFFFFFF);
  EXPECT_EQ(a.FindClear(0), 0xFFFFFFFFu);  // beyond the stored words is not searched
  EXPECT_EQ(a.FindSet(1), 32u);
  EXPECT_EQ(a.FindSet(0, 0xFFFFFF00), 8u);
  a.SetBits(40, 3, 0);
  EXPECT_EQ(a.FindClear(0), 40u);
  // Bits 40 to 42 are bits 8 to 10 of word 1, exactly those the mask 0x700 hides, so no clear bit
  // is left to find.
  EXPECT_EQ(a.FindClear(1, ~0x700u), 0xFFFFFFFFu);
  EXPECT_EQ(a.FindSet(2), 0xFFFFFFFFu);
}

TEST(BitArray, RandomSetBitsMatchModel) {
  std::mt19937 rng(3);
  CBitArray a;
  std::vector<bool> model(2048);
  for (int step = 0; step < 5000; ++step) {
    uint32_t count = 1 + rng() % 32;
    uint32_t position = rng() % (2048 - count);
    uint32_t value = count == 32 ? rng() : rng() & ((1u << count) - 1);
    a.SetBits(position, count, value);
    for (uint32_t i = 0; i < count; ++i)
      model[position + i] = (value >> i) & 1;
  }
  uint32_t last = 0;
  for (uint32_t i = 0; i < 2048; ++i) {
    ASSERT_EQ(a.Get(i), model[i]) << i;
    if (model[i])
      last = i;
  }
  // The word count must follow from the highest set bit alone, whatever larger size the set had
  // before.
  EXPECT_EQ(a.Words(), last / 32 + 1);
  uint32_t first = 0;
  while (!model[first])
    ++first;
  EXPECT_EQ(a.FindSet(0), first);
}

TEST(BitArrayDeathTest, ValueTooWide) {
  CBitArray a;
  a.SetBits(0, 32, 0xDEADBEEF);
  EXPECT_EXIT(a.SetBits(0, 8, 256), testing::ExitedWithCode(1), "!\\(value >> count\\)");
  EXPECT_EXIT(a.SetBits(0, 33, 1), testing::ExitedWithCode(1), "count <= 8 \\* sizeof\\(unsigned\\)");
}
