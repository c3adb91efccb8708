// In a death-test child (a test program started with GoogleTest's internal
// death-test flag) fatal reports leave out the crash dialog, which would wait
// for a user, and the minidump, which takes a second to write. The report
// still reaches the log file and standard error, and the exit code is the
// program's own. The crash dialog's own tests answer it from outside.
#include <windows.h>

#include <cwchar>

#include "base/os/err.h"

namespace {

struct DeathTestReports {
  DeathTestReports() {
    if (wcsstr(GetCommandLineW(), L"gtest_internal_run_death_test"))
      ErrSetReportOptions(ERR_REPORT_NO_DIALOG | ERR_REPORT_NO_MINIDUMP);
  }
} s_deathTestReports;

}  // namespace
