// OsMain: the process's main function. Raises the multimedia timer resolution
// for the life of the program and runs start-up, the program and shut-down.
#include "base/os/win32/exe/api.h"

#include <mmsystem.h>


int OsMain() {
  UINT period = 0;
  TIMECAPS caps;
  if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR) {
    period = caps.wPeriodMin < 1 ? 1 : caps.wPeriodMin;
    if (period >= caps.wPeriodMax)
      period = caps.wPeriodMax;
    if (timeBeginPeriod(period) != TIMERR_NOERROR)
      period = 0;
  }
  MainStartup();
  ExeRun();
  MainShutdown();
  if (period)
    timeEndPeriod(period);
  return 0;
}

