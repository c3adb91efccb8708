#pragma once
// Heap client of the platform layer: a thin layer over the C run time's heap.
// The portable memory functions (base/rtl/mem.h) sit on it and state the
// contract (flags, size limit, out-of-memory end).

#include <cstddef>
#include <cstdint>

void*  ExeHeapAlloc(size_t bytes, uint32_t flags, const char* file, int line);
void*  ExeHeapRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line);
void   ExeHeapFree(void* block);
size_t ExeHeapSize(const void* block);
// Calls the callback for every live block; this heap keeps no block records.
typedef void (*ExeHeapWalkProc)(const void* block, size_t bytes, const char* file, int line, void* data);
void   ExeHeapWalk(ExeHeapWalkProc callback, void* data);
void   ExeHeapSkipLeakReport();
bool   ExeHeapLeakReportSkipped();

// Walks the heap with the block reporter: one line "offset %p size %u %s:%d"
// per live block into the named report file (created on the first block),
// optionally shown in message boxes.
void   ExeHeapReport(const char* fileName, bool messageBoxes);
// Ends the calling thread at once.
[[noreturn]] void ExeHeapEndThread(unsigned exitCode);
