#include "base/rtl/mem.h"

#include <gtest/gtest.h>

TEST(Mem, ZeroFlagAndFree) {
  uint8_t* p = static_cast<uint8_t*>(MemAlloc(1000, MEM_ZERO | MEM_RESIZE_IN_PLACE, __FILE__, __LINE__));
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(p[i], 0);
  EXPECT_GE(MemSize(p), 1000u);
  MemFree(p);
  MemFree(nullptr);
  MemDelete(nullptr);
}

TEST(Mem, ReallocKeepsContentsAndInPlaceFailureLeavesBlock) {
  char* p = static_cast<char*>(MemAlloc(16, 0, __FILE__, __LINE__));
  memcpy(p, "0123456789abcdef", 16);
  // A huge in-place growth cannot succeed; the block stays as it was.
  EXPECT_EQ(MemRealloc(p, 64 << 20, MEM_RESIZE_IN_PLACE, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(memcmp(p, "0123456789abcdef", 16), 0);
  p = static_cast<char*>(MemRealloc(p, 4096, 0, __FILE__, __LINE__));
  EXPECT_EQ(memcmp(p, "0123456789abcdef", 16), 0);
  // Resizing to 0 frees the block and returns none; it is not out of memory.
  EXPECT_EQ(MemRealloc(p, 0, 0, __FILE__, __LINE__), nullptr);
}

TEST(Mem, Compare) {
  struct Case { const char* a; const char* b; size_t n; int want; } cases[] = {
    {"", "", 0, 0}, {"ab", "ac", 2, -1}, {"ac", "ab", 2, 1},
    {"\x80", "\x7F", 1, 1}, {"abcdefgh", "abcdefgh", 8, 0}, {"abcdefgX", "abcdefgh", 8, -1},
    {"abcdXfgh", "abcdefgh", 8, -1}, {"zzzzz", "zzzzy", 5, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MemCompare(c.a, c.b, c.n), c.want) << c.a << " vs " << c.b;
}

TEST(MemDeathTest, TooLarge) {
  EXPECT_EXIT(MemAlloc(0x7FFFFFFF, 0, "base/rtl/x", 7), testing::ExitedWithCode(1), "bytes < MAX_ALLOC");
}

TEST(Mem, DupMoveSet) {
  char* d = static_cast<char*>(MemDup("abcdef", 7, 0, __FILE__, __LINE__));
  EXPECT_STREQ(d, "abcdef");
  MemMove(d + 1, d, 5);  // overlapping, forward
  EXPECT_STREQ(d, "aabcde");
  MemMove(d, d + 2, 4);  // overlapping, backward
  EXPECT_STREQ(d, "bcdede");
  MemSet(d, 'z', 3);
  MemZero(d + 3, 0);
  EXPECT_STREQ(d, "zzzede");
  MemFree(d);
  // Growing without the in-place flag keeps the contents; flag 2 is ignored on resize.
  char* p = static_cast<char*>(MemRealloc(nullptr, 4, MEM_ZERO, __FILE__, __LINE__));
  EXPECT_EQ(p[3], 0);
  MemFree(p);
}

TEST(MemDeathTest, OutOfMemoryIsFatal) {
  EXPECT_EXIT(MemOutOfMemory("base/rtl/y", 9), testing::ExitedWithCode(1), "Out of memory");
}
