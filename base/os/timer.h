#pragma once
// Timer thread "ExeTimer": procedures run when due, each with the property
// context its creator handed over.

#include <cstdint>

struct PropContext;
struct ExeTimer;

// Returns the delay in ms to its next run: -1 stops it until ExeTimerSet;
// any other negative delay becomes 120,000 ms (warned once per timer).
typedef int (*ExeTimerProc)(uint32_t arg);

enum : unsigned {
  EXE_TIMER_KEEP_EARLIER = 1,  // ExeTimerSet: keep an earlier due time; -1 leaves it queued
  EXE_TIMER_WAIT         = 1,  // ExeTimerDelete: wait for a running call to end
};

// Creates a timer due after delay ms (-1: dormant until ExeTimerSet).
void ExeTimerCreate(ExeTimer** timer, ExeTimerProc proc, int delay, uint32_t arg, PropContext* context);
void ExeTimerSet(ExeTimer* timer, int delay, unsigned flags);
void ExeTimerDelete(ExeTimer* timer, unsigned flags);
// Stops the timer thread (process exit).
void ExeTimerDestroy(unsigned ms);
