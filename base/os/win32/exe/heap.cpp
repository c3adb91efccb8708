// Heap client over the C run time's heap.
#include "base/os/heap.h"

#include <windows.h>
#include <malloc.h>
#include <cstdio>
#include <cstring>

#include "base/os/clock.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"

static volatile LONG s_skipLeakReport;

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
  if (flags & MEM_RESIZE_IN_PLACE) {
    void* same = _expand(block, bytes ? bytes : 1);
    if (!same || _msize(block) < bytes)
      return nullptr;
    return block;
  }
  void* moved = realloc(block, bytes ? bytes : 1);
  if (!moved)
    MemOutOfMemory(file, line);
  return moved;
}

void ExeHeapFree(void* block) { free(block); }
size_t ExeHeapSize(const void* block) { return _msize(const_cast<void*>(block)); }

// This heap keeps no block records: the walk visits nothing.
void ExeHeapWalk(ExeHeapWalkProc, void*) {}

void ExeHeapSkipLeakReport() { InterlockedExchange(&s_skipLeakReport, 1); }
bool ExeHeapLeakReportSkipped() { return s_skipLeakReport != 0; }

namespace {
struct ReportTarget {
  HANDLE file;  // none until the first block; INVALID_HANDLE_VALUE after a failed create
  bool messageBoxes;
  const char* name;
};
}  // namespace

static void ReportBlock(const void* block, size_t bytes, const char* file, int line, void* data) {
  ReportTarget* target = static_cast<ReportTarget*>(data);
  if (!target->file) {
    // The boxes must not hide behind a topmost pop-up window.
    if (target->messageBoxes)
      ExeHideTopmostWindow();
    target->file = CreateFileA(target->name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target->file == INVALID_HANDLE_VALUE)
      LogMsg(2, "Unable to create file '%s' (%u)", target->name, (unsigned)GetLastError());
  }
  char text[512];
  snprintf(text, sizeof(text), "offset %p size %u %s:%d\r\n", block, (unsigned)bytes, file, line);
  if (target->file && target->file != INVALID_HANDLE_VALUE) {
    DWORD written;
    WriteFile(target->file, text, (DWORD)strlen(text), &written, nullptr);
  }
  if (target->messageBoxes &&
      MessageBoxA(nullptr, text, "Memory error", MB_OKCANCEL | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND) != IDOK)
    target->messageBoxes = false;
}

void ExeHeapReport(const char* fileName, bool messageBoxes) {
  ReportTarget target{nullptr, messageBoxes, fileName};
  ExeHeapWalk(ReportBlock, &target);
  if (target.file && target.file != INVALID_HANDLE_VALUE)
    CloseHandle(target.file);
}

void ExeHeapEndThread(unsigned exitCode) {
  ExitThread(exitCode);
}

// The leak report runs among the last static destructors, after nearly every
// other module's, unless a fatal report already ended the program's work.
namespace {
struct LeakReport {
  ~LeakReport() {
    if (!ExeHeapLeakReportSkipped())
      ExeHeapReport("MemLeak.log", true);
  }
};
}  // namespace
__attribute__((init_priority(101))) static LeakReport s_leakReport;
