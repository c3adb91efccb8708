/*
 * Chooses allocation sizes and relocates blocks for CArray, which calls ArrayRealloc first and
 * ArrayMoveStorage only when the returned pointer differs, so the old block stays readable until
 * its elements are copied.
 */
#include "base/rtl/array.h"

uint32_t ArrayGrowCount(uint32_t count, uint32_t alloc, uint32_t* growStep) {
  uint32_t step = *growStep;
  if (!alloc)
    return count;
  uint64_t twice = 2 * (uint64_t)alloc;
  if (count >= step && count >= twice)
    return count;
  if (count < step)
    return (uint32_t)(twice > count ? twice : count);
  // A request at least one step past the allocation is rounded up to a multiple of the step: 150
  // with allocation 100 and step 16 gives 160.
  if ((uint64_t)count >= (uint64_t)alloc + step) {
    uint64_t rounded = ((uint64_t)count + step - 1) / step * step;
    ASSERT(rounded <= 0xFFFFFFFFu);
    return (uint32_t)rounded;
  }
  if ((uint64_t)count >= 16 * (uint64_t)step) {
    step *= 2;
    *growStep = step;
  }
  uint64_t grown = (uint64_t)alloc + step;
  ASSERT(grown <= 0xFFFFFFFFu);
  return (uint32_t)grown;
}

void* ArrayRealloc(void* oldStorage, size_t bytes) {
  if (!bytes)
    return nullptr;
  if (oldStorage) {
    if (void* same = MemRealloc(oldStorage, bytes, MEM_RESIZE_IN_PLACE, "base/rtl/array", 88))
      return same;
  }
  return MemAlloc(bytes, 0, "base/rtl/array", 88);
}

void ArrayMoveStorage(void* dest, void* source, uint32_t count, size_t elementBytes) {
  // A zero count covers shrinking to no storage, where dest is null and only the free remains.
  if (count) {
    size_t bytes = (size_t)count * elementBytes;
    const char* d = static_cast<const char*>(dest);
    const char* s = static_cast<const char*>(source);
    ASSERT((d + bytes <= s) || (s + bytes <= d));
    MemCopy(dest, source, bytes);
  }
  MemFree(source);
}
