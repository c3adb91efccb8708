// Host stand-in for the platform heap client (sanitizer builds only).
#include "base/os/heap.h"

#include <malloc.h>
#include <pthread.h>
#include <cstdlib>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

// Serves the heap calls from malloc, realloc and free; the one piece of state kept here is a flag
// that one call sets and another reads. Sizes of MAX_ALLOC or more are reported with the caller's
// file and line, and a failed allocation goes to MemOutOfMemory.
static bool s_skipLeakReport;

void* ExeHeapAlloc(size_t bytes, uint32_t flags, const char* file, int line) {
  if (!(bytes < MAX_ALLOC))
    ErrAssert("bytes < MAX_ALLOC", file, (unsigned)line);
  void* block = malloc(bytes ? bytes : 1);
  if (!block)
    MemOutOfMemory(file, line);
  if (flags & MEM_ZERO)
    memset(block, 0, bytes);
  return block;
}

void* ExeHeapRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line) {
  if (!(bytes < MAX_ALLOC))
    ErrAssert("bytes < MAX_ALLOC", file, (unsigned)line);
  if (!block)
    return ExeHeapAlloc(bytes, flags & ~MEM_RESIZE_IN_PLACE, file, line);
  // The block never moves here: null means its usable size is too small, and the caller still owns
  // it.
  if (flags & MEM_RESIZE_IN_PLACE)
    return malloc_usable_size(block) >= bytes ? block : nullptr;
  // realloc with zero bytes may free the block and return null, which would look like a lack of
  // memory.
  void* moved = realloc(block, bytes ? bytes : 1);
  if (!moved)
    MemOutOfMemory(file, line);
  return moved;
}

void ExeHeapFree(void* block) { free(block); }
size_t ExeHeapSize(const void* block) { return malloc_usable_size(const_cast<void*>(block)); }
void ExeHeapWalk(ExeHeapWalkProc, void*) {}
void ExeHeapSkipLeakReport() { s_skipLeakReport = true; }
bool ExeHeapLeakReportSkipped() { return s_skipLeakReport; }
void ExeHeapReport(const char*, bool) {}
void ExeHeapEndThread(unsigned exitCode) { pthread_exit(reinterpret_cast<void*>((uintptr_t)exitCode)); }
