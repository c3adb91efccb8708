/*
 * Routes program memory requests to one heap layer, passing the caller's file and line along, and
 * supplies byte-range helpers. The global new and delete operators take the same route through
 * MemNew and MemDelete. An atomic flag, set once and not cleared here, picks the thread that
 * reports exhaustion.
 */
#include "base/rtl/mem.h"

#include <atomic>
#include <cstring>
#include <new>

#include "base/os/heap.h"
#include "base/rtl/err.h"

static std::atomic<int> s_outOfMemory{0};

void* MemAlloc(size_t bytes, uint32_t flags, const char* file, int line) {
  // Only the zero-fill bit goes on: flags of 3 reach the heap as 2, so MEM_RESIZE_IN_PLACE has no
  // effect on a new block.
  return ExeHeapAlloc(bytes, flags & MEM_ZERO, file, line);
}

void* MemRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line) {
  if (!block)
    return MemAlloc(bytes, flags, file, line);
  // The run-time heap frees a block resized to 0 and returns none; that is
  // not exhaustion, so do the free here and hand back none.
  if (bytes == 0 && !(flags & MEM_RESIZE_IN_PLACE)) {
    ExeHeapFree(block);
    return nullptr;
  }
  return ExeHeapRealloc(block, bytes, flags & MEM_RESIZE_IN_PLACE, file, line);
}

void* MemDup(const void* source, size_t bytes, uint32_t flags, const char* file, int line) {
  void* block = MemAlloc(bytes, flags, file, line);
  if (bytes)
    std::memcpy(block, source, bytes);
  return block;
}

void MemFree(void* block) {
  if (block)
    ExeHeapFree(block);
}

size_t MemSize(const void* block) { return ExeHeapSize(block); }

void* MemNew(size_t bytes) { return MemAlloc(bytes, 0, "base/rtl/mem", 25); }
void MemDelete(void* block) { MemFree(block); }

void MemCopy(void* dest, const void* source, size_t bytes) {
  // memcpy needs valid pointers even for zero bytes, so the test lets an empty range be null.
  if (bytes)
    std::memcpy(dest, source, bytes);
}
void MemMove(void* dest, const void* source, size_t bytes) {
  if (bytes)
    std::memmove(dest, source, bytes);
}
void MemSet(void* dest, uint8_t value, size_t bytes) {
  if (bytes)
    std::memset(dest, value, bytes);
}
void MemZero(void* dest, size_t bytes) { MemSet(dest, 0, bytes); }

int MemCompare(const void* a, const void* b, size_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(a);
  const uint8_t* q = static_cast<const uint8_t*>(b);
  size_t i = 0;
  // Four bytes at a time while they are equal.
  for (; i + 4 <= bytes; i += 4) {
    uint32_t x, y;
    std::memcpy(&x, p + i, 4);
    std::memcpy(&y, q + i, 4);
    if (x != y)
      break;
  }
  // Resumes at the word that differed, or at the tail of under four bytes, and orders bytewise, so
  // the machine's byte order does not matter. For "abcdXfgh" and "abcdefgh" the words at 4 differ,
  // then 'X' (0x58) is below 'e' (0x65), giving -1.
  for (; i < bytes; ++i) {
    if (p[i] != q[i])
      return p[i] < q[i] ? -1 : 1;
  }
  return 0;
}

void MemOutOfMemory(const char* file, int line) {
  // The exchange sets the flag and returns its old value in one step, so of several threads
  // arriving together just one reads 0 and goes on.
  if (s_outOfMemory.exchange(1) != 0)
    ExeHeapEndThread(1);  // the first thread is already reporting
  ExeHeapReport("MemErr.log", false);
  ErrAssert("Out of memory", file, (unsigned)line);
}

// Objects and raw blocks share one heap.
void* operator new(size_t bytes) { return MemNew(bytes); }
void* operator new[](size_t bytes) { return MemNew(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return MemNew(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return MemNew(bytes); }
void operator delete(void* block) noexcept { MemDelete(block); }
void operator delete[](void* block) noexcept { MemDelete(block); }
void operator delete(void* block, size_t) noexcept { MemDelete(block); }
void operator delete[](void* block, size_t) noexcept { MemDelete(block); }
