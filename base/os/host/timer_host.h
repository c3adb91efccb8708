#pragma once
// Host stand-in for the timer thread: nothing runs by itself. Timers wait in
// a list until a test runs them; each runs on the calling (test) thread with
// the property context its creator handed over.

#include "base/os/timer.h"

// Runs every armed timer of the procedure (none: of every procedure) once (its returned delay re-arms
// it, -1 makes it dormant); returns how many ran.
unsigned HostTimerRun(ExeTimerProc proc);
// The delay the procedure's first live timer was last armed with: -1
// dormant, -2 when it has no timer.
int      HostTimerDelay(ExeTimerProc proc);
// Forgets every timer.
void     HostTimerReset();
