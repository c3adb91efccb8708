// Block pools.
#include "base/rtl/pool.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

static_assert(POOL_CHUNK_HEADER >= sizeof(void*));

static size_t BlockBytes(size_t blockSize) {
  // Every block holds the free-list link and keeps pointer alignment.
  size_t unit = sizeof(void*);
  return blockSize < unit ? unit : (blockSize + unit - 1) / unit * unit;
}

void PoolInit(CPool* pool) {
  pool->m_freeList = nullptr;
  pool->m_chunkList = nullptr;
  pool->m_chunkBlocks = 0;
}

uint32_t PoolChunkBlocks(size_t blockSize, uint32_t prevCount) {
  // Counted from the record's own size, not the padded stride, so that every
  // build makes chunks of the same block counts.
  size_t s = blockSize ? blockSize : 1;
  size_t lowest = 256 / s ? 256 / s : 1;
  size_t highest = 32768 / s > 512 ? 32768 / s : 512;
  size_t count = (size_t)prevCount * 2;
  if (count < lowest)
    count = lowest;
  if (count > highest)
    count = highest;
  return (uint32_t)count;
}

void* PoolAlloc(CPool* pool, size_t blockSize, const char* typeTag) {
  if (!pool->m_freeList) {
    size_t s = BlockBytes(blockSize);
    uint32_t count = PoolChunkBlocks(blockSize, pool->m_chunkBlocks);
    ASSERT(s * count + POOL_CHUNK_HEADER < MAX_ALLOC);
    char* chunk = static_cast<char*>(MemAlloc(s * count + POOL_CHUNK_HEADER, 0, typeTag, 0));
    *reinterpret_cast<void**>(chunk) = pool->m_chunkList;
    pool->m_chunkList = chunk;
    pool->m_chunkBlocks = count;
    // Push from the last block so that the first block is handed out first.
    for (uint32_t i = count; i-- > 0;)
      PoolFree(pool, chunk + POOL_CHUNK_HEADER + i * s);
  }
  void* block = pool->m_freeList;
  pool->m_freeList = *static_cast<void**>(block);
  return block;
}

void PoolFree(CPool* pool, void* block) {
  if (!block)
    return;
  *static_cast<void**>(block) = pool->m_freeList;
  pool->m_freeList = block;
}

void PoolFreeAll(CPool* pool) {
  while (void* chunk = pool->m_chunkList) {
    pool->m_chunkList = *static_cast<void**>(chunk);
    MemFree(chunk);
  }
  PoolInit(pool);
}
