#pragma once
// Block pools: fixed-size blocks carved from chunks that grow geometrically.
// Each chunk is one heap block allocated with the pooled type's name as its
// source tag, so memory reports name the type.

#include <cstddef>
#include <cstdint>

struct CPool {
  void*    m_freeList;     // each free block's first word links the next
  void*    m_chunkList;    // each chunk's first word links the next chunk
  uint32_t m_chunkBlocks;  // blocks in the last chunk allocated
};

// Bytes before the first block of a chunk.
constexpr size_t POOL_CHUNK_HEADER = 8;

void  PoolInit(CPool* pool);
// A block of blockSize bytes (rounded up to whole pointers); the chunks are
// tagged with typeTag.
void* PoolAlloc(CPool* pool, size_t blockSize, const char* typeTag);
void  PoolFree(CPool* pool, void* block);
// Frees every chunk: the pool is empty and every block it gave is gone.
void  PoolFreeAll(CPool* pool);
// The block count of the chunk after one of prevCount blocks.
uint32_t PoolChunkBlocks(size_t blockSize, uint32_t prevCount);

// A pool of one record type; constructs and destroys the records.
template <class T>
class TPool {
 public:
  explicit TPool(const char* typeTag) : m_typeTag(typeTag) { PoolInit(&m_pool); }
  ~TPool() { PoolFreeAll(&m_pool); }
  TPool(const TPool&) = delete;
  TPool& operator=(const TPool&) = delete;

  template <class... Args>
  T* New(Args&&... args) {
    return new (PoolAlloc(&m_pool, sizeof(T), m_typeTag)) T(static_cast<Args&&>(args)...);
  }
  void Delete(T* record) {
    if (!record)
      return;
    record->~T();
    PoolFree(&m_pool, record);
  }
  // Frees every chunk without destroying the records left in them.
  void FreeAll() { PoolFreeAll(&m_pool); }

 private:
  CPool m_pool;
  const char* m_typeTag;
};

#define POOL_DECLARE(T) TPool<T>
#define POOL_TAG(T) #T
