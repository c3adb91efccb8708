#pragma once
// Stack walker of crash reports, over ImageHlp loaded by name; without the
// library (or an entry point of it) the walk yields no frames. Crash-report
// internals: includes Windows headers.

#include <windows.h>
#include <cstdint>

struct ErrStackFrame {
  uint64_t pc;
  uint64_t frame;
  uint64_t ret;
  uint64_t args[4];
};

struct ErrStackWalker;

// Reports run one at a time; the walker is the report's own until closed.
ErrStackWalker* ErrStackWalkerOpen();
void            ErrStackWalkerClose(ErrStackWalker* walker);
// Walks from the context (copied, not changed); returns the frames found.
unsigned ErrStackWalk(ErrStackWalker* walker, HANDLE thread, const CONTEXT* context, ErrStackFrame* frames,
                      unsigned maxFrames);

// Error-log lines of a report: the kept log messages, oldest first, without
// empty texts and without any text equal to one of the last four written.
typedef void (*ErrLogLineProc)(void* param, int severity, const char* text);
void ErrAppendLogMessages(ErrLogLineProc proc, void* param);
