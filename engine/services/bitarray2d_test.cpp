// 2-D array of 2-bit cells: growth, rows and the cell layout.
#include "engine/services/bitarray2d.h"

#include <gtest/gtest.h>

namespace {

TEST(BitArray2d, GrowsRowsAndKeepsTheCellLayout) {
  BitArray2d a;
  EXPECT_EQ(0u, a.first.words.Count());
  BitArray2dGrow(&a, 3);
  EXPECT_EQ(4u, a.first.words.Count());
  BitArray2dAddRows(&a, 2);  // rows 1 and 2 follow the first
  unsigned rows = 0;
  for (BitArray2dRow* r = BitArray2dNextRow(&a, nullptr); r; r = BitArray2dNextRow(&a, r)) {
    EXPECT_EQ(4u, r->words.Count());
    for (uint32_t w : r->words)
      EXPECT_EQ(0u, w);
    ++rows;
  }
  EXPECT_EQ(3u, rows);
  BitArray2dAddRows(&a, 1);  // already there
  BitArray2dGrow(&a, 5);
  rows = 0;
  for (BitArray2dRow* r = BitArray2dNextRow(&a, nullptr); r; r = BitArray2dNextRow(&a, r)) {
    EXPECT_EQ(6u, r->words.Count());
    ++rows;
  }
  EXPECT_EQ(3u, rows);
  // Pair (3, 17): row 1, word 3, cell 1 at bits 2..3.
  BitArray2dSetCell(&a, 3, 17, 2);
  EXPECT_EQ(8u, BitArray2dGetRow(&a, 1)[3]);
  EXPECT_EQ(2u, BitArray2dGetCell(&a, 3, 17));
  // Pair (5, 47): row 2, word 5, cell 15 at bits 30..31.
  BitArray2dSetCell(&a, 5, 47, 3);
  EXPECT_EQ(0xC0000000u, BitArray2dGetRow(&a, 2)[5]);
  BitArray2dSetCell(&a, 5, 46, 1);
  BitArray2dSetCell(&a, 5, 47, 0);
  EXPECT_EQ(0x10000000u, BitArray2dGetRow(&a, 2)[5]);
  EXPECT_EQ(0u, BitArray2dGetCell(&a, 5, 47));
  EXPECT_EQ(0u, BitArray2dGetRow(&a, 0)[3]);
  EXPECT_DEATH(BitArray2dGetRow(&a, 3), "array");
}

}  // namespace
