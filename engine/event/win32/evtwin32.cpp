#include "engine/event/win32/evtwin32.h"

#include <windows.h>

#include <cstdint>

#include "base/os/err.h"
#include "base/os/guard.h"

int EvtBreakpointFilter(void* exceptionPointers) {
  EXCEPTION_POINTERS* pointers = static_cast<EXCEPTION_POINTERS*>(exceptionPointers);
  if (pointers->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT)
    return OS_GUARD_CONTINUE_SEARCH;
  // A breakpoint followed by a return or by another breakpoint is a real
  // stop (a break function, padding): report it. Any other lone breakpoint
  // compiled into the program is stepped over.
  uint8_t code[2] = {0, 0};
  SIZE_T read = 0;
  if (ReadProcessMemory(GetCurrentProcess(), pointers->ExceptionRecord->ExceptionAddress, code, sizeof(code), &read) &&
      read == sizeof(code) && code[0] == 0xCC && (code[1] == 0xC3 || code[1] == 0xCC))
    return OS_GUARD_CONTINUE_SEARCH;
#ifdef _WIN64
  pointers->ContextRecord->Rip += 1;
#else
  pointers->ContextRecord->Eip += 1;
#endif
  return OS_GUARD_CONTINUE_EXECUTION;
}

int EvtExceptionFilter(void* exceptionPointers, void* reportContext) {
  if (EvtBreakpointFilter(exceptionPointers) == OS_GUARD_CONTINUE_EXECUTION)
    return OS_GUARD_CONTINUE_EXECUTION;
  EXCEPTION_POINTERS* pointers = static_cast<EXCEPTION_POINTERS*>(exceptionPointers);
  const EvtReportContext* context = static_cast<const EvtReportContext*>(reportContext);
  char text[64] = "";
  if (context && context->format)
    context->format(context->param, text, sizeof(text));
  if (text[0])
    ErrReportAddSection("Game Context", text);
  const long answer = ErrReportException(pointers);
  // The report steps over a breakpoint itself; resume here then, so that
  // outer filters do not step over the same instruction again.
  if (pointers->ExceptionRecord->ExceptionCode == EXCEPTION_BREAKPOINT && answer == EXCEPTION_CONTINUE_EXECUTION)
    return OS_GUARD_CONTINUE_EXECUTION;
  return OS_GUARD_CONTINUE_SEARCH;
}

void EvtWin32Sleep(unsigned ms) { Sleep(ms); }
