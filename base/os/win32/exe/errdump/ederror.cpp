// Assertion handler.
#include "base/rtl/err.h"

#include <windows.h>
#include <cstdio>

void ErrAssert(const char* expr, const char* file, unsigned line) {
  if (!file)
    file = "base/os/win32/exe/errdump/ederror";
  fprintf(stderr, "Assertion: %s\r\n%s(%u)\r\n", expr ? expr : "", file, line);
  fflush(stderr);
  ExitProcess(1);
}
