#pragma once
// Program memory: every block is allocated with the caller's source file and
// line. Running out of memory is fatal and never returned to the caller.

#include <cstddef>
#include <cstdint>

enum : uint32_t {
  MEM_RESIZE_IN_PLACE = 1,  // MemRealloc only: grow or shrink in place, or fail
  MEM_ZERO            = 2,  // zero-fill a new block
};
constexpr size_t MAX_ALLOC = 0x7FFFFFFF;

void*  MemAlloc(size_t bytes, uint32_t flags, const char* file, int line);
void*  MemRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line);
void*  MemDup(const void* source, size_t bytes, uint32_t flags, const char* file, int line);
void   MemFree(void* block);
size_t MemSize(const void* block);
void*  MemNew(size_t bytes);
void   MemDelete(void* block);

void   MemCopy(void* dest, const void* source, size_t bytes);
void   MemMove(void* dest, const void* source, size_t bytes);
void   MemSet(void* dest, uint8_t value, size_t bytes);
void   MemZero(void* dest, size_t bytes);
int    MemCompare(const void* a, const void* b, size_t bytes);

[[noreturn]] void MemOutOfMemory(const char* file, int line);

#define ALLOC(bytes)              MemAlloc((bytes), 0, __FILE__, __LINE__)
#define ALLOCZERO(bytes)          MemAlloc((bytes), MEM_ZERO, __FILE__, __LINE__)
#define REALLOC(block, bytes)     MemRealloc((block), (bytes), 0, __FILE__, __LINE__)
#define FREE(block)               MemFree(block)
