#pragma once
// The Windows side of the scheduler: the exception filter around each tick
// and the thread's short sleeps.

#include <cstddef>

// Writes the "Game Context" text of the current context, or "" for none.
struct EvtReportContext {
  void (*format)(void* param, char* text, size_t chars);
  void* param;
};

// Filter of a tick's guarded call (exceptionPointers: the system's record):
// steps over a breakpoint instruction that is not followed by a return or
// another breakpoint; otherwise adds the "Game Context" section and reports.
int EvtExceptionFilter(void* exceptionPointers, void* reportContext);
// -1 when the breakpoint was stepped over, 0 when the exception goes on.
int EvtBreakpointFilter(void* exceptionPointers);

void EvtWin32Sleep(unsigned ms);  // 0: yield
