#include "base/rtl/pool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(Pool, ChunksGrowGeometricallyWithinBounds) {
  // 24-byte blocks: 10, 20, 40, ... blocks per chunk, never more than 1,365.
  std::vector<uint32_t> counts;
  uint32_t count = 0;
  for (int i = 0; i < 10; ++i)
    counts.push_back(count = PoolChunkBlocks(24, count));
  EXPECT_EQ(counts, (std::vector<uint32_t>{10, 20, 40, 80, 160, 320, 640, 1280, 1365, 1365}));
  EXPECT_EQ(PoolChunkBlocks(512, 0), 1u);
  EXPECT_EQ(PoolChunkBlocks(4096, 256), 512u);  // large blocks: at most 512 per chunk
  // Sizes that are not a multiple of a pointer count as they are on every build.
  EXPECT_EQ(PoolChunkBlocks(12, 0), 21u);
  EXPECT_EQ(PoolChunkBlocks(12, 2000), 2730u);
  EXPECT_EQ(PoolChunkBlocks(4, 0), 64u);
}

TEST(Pool, BlocksAreDistinctAndReused) {
  CPool pool;
  PoolInit(&pool);
  std::set<void*> live;
  std::vector<void*> order;
  for (int i = 0; i < 1000; ++i) {
    void* block = PoolAlloc(&pool, 24, "PoolTestRecord");
    EXPECT_EQ((uintptr_t)block % sizeof(void*), 0u);
    EXPECT_TRUE(live.insert(block).second);
    memset(block, 0xAB, 24);
    order.push_back(block);
  }
  PoolFree(&pool, order[500]);
  EXPECT_EQ(PoolAlloc(&pool, 24, "PoolTestRecord"), order[500]);
  PoolFreeAll(&pool);
  EXPECT_EQ(pool.m_chunkList, nullptr);
  EXPECT_EQ(pool.m_freeList, nullptr);
  // Blocks smaller than a pointer still hold the free link.
  void* a = PoolAlloc(&pool, 1, "Tiny");
  void* b = PoolAlloc(&pool, 1, "Tiny");
  EXPECT_GE((char*)b - (char*)a, (ptrdiff_t)sizeof(void*));
  PoolFreeAll(&pool);
}

namespace {
int g_live;
struct Record {
  explicit Record(int v) : value(v) { ++g_live; }
  ~Record() { --g_live; }
  int value;
};
}  // namespace

TEST(Pool, TypedPoolConstructsAndDestroys) {
  TPool<Record> pool(POOL_TAG(Record));
  Record* r = pool.New(5);
  EXPECT_EQ(r->value, 5);
  EXPECT_EQ(g_live, 1);
  pool.Delete(r);
  pool.Delete(nullptr);
  EXPECT_EQ(g_live, 0);
}
