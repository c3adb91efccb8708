// Host stand-in for the assertion handler: the report goes to standard error.
#include "base/rtl/err.h"
#include "base/os/err.h"

#include <cstdio>
#include <cstdlib>

void ErrAssert(const char* expr, const char* file, unsigned line) {
  if (!file)
    file = "base/os/win32/exe/errdump/ederror";
  fprintf(stderr, "Assertion: %s\n%s(%u)\n", expr ? expr : "", file, line);
  fflush(stderr);
#ifdef OV_FUZZING
  // libFuzzer sees an exit without atexit handlers as a clean end and keeps
  // nothing; an abort is a crash, whose input it saves as a reproducer.
  abort();
#else
  _Exit(1);
#endif
}

// The host has no crash report: sections are dropped.
void ErrReportAddSection(const char*, const char*) {}
