#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cwchar>

#include "base/os/timer.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"

namespace {

struct Probe {
  std::atomic<int> calls{0};
  std::atomic<int> result{0};
  std::atomic<bool> sawContext{false};
  PropContext* context = nullptr;
};
Probe g_probes[4];

int ProbeProc(uint32_t arg) {
  Probe& probe = g_probes[arg];
  if (PropContextGet() == probe.context)
    probe.sawContext = true;
  ++probe.calls;
  return probe.result;
}

std::atomic<int> g_negativeWarnings;
void CountWarnings(int, const wchar_t* text) {
  if (wcsstr(text, L"ExeTimer: negative sleep from"))
    ++g_negativeWarnings;
}

bool WaitCalls(Probe& probe, int calls, unsigned ms = 3000) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < ms;) {
    if (probe.calls >= calls)
      return true;
    Sleep(5);
  }
  return false;
}

}  // namespace

// What a procedure returns decides its next run: 0 at once, -1 never until
// set again, any other negative value 120 s later with one warning.
TEST(ExeTimer, ReturnsDecideTheNextRun) {
  ASSERT_TRUE(LogSinkRegister(CountWarnings));
  PropContext* context = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
  struct Row {
    int result;
    bool runsAgainSoon;
  } rows[] = {{0, true}, {-1, false}, {-5, false}};
  ExeTimer* timers[3];
  for (uint32_t i = 0; i < 3; ++i) {
    g_probes[i].result = rows[i].result;
    g_probes[i].context = context;
    ExeTimerCreate(&timers[i], ProbeProc, 0, i, context);
  }
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(WaitCalls(g_probes[i], rows[i].runsAgainSoon ? 20 : 1));
    EXPECT_TRUE(g_probes[i].sawContext);
  }
  Sleep(200);
  EXPECT_EQ(g_probes[1].calls, 1);
  EXPECT_EQ(g_probes[2].calls, 1);
  // Setting a negative delay again warns no more for that timer.
  ExeTimerSet(timers[2], -7, 0);
  EXPECT_EQ(g_negativeWarnings, 1);
  // A dormant timer runs again once it is set.
  ExeTimerSet(timers[1], 0, 0);
  EXPECT_TRUE(WaitCalls(g_probes[1], 2));
  for (ExeTimer* timer : timers)
    ExeTimerDelete(timer, EXE_TIMER_WAIT);
  LogSinkUnregister(CountWarnings);
  PropContextDestroy(context);
}

TEST(ExeTimer, EarlierDueTimeIsKept) {
  Probe& probe = g_probes[3];
  probe.calls = 0;
  probe.result = -1;
  probe.context = nullptr;
  ExeTimer* timer;
  ExeTimerCreate(&timer, ProbeProc, -1, 3, nullptr);  // dormant
  Sleep(100);
  EXPECT_EQ(probe.calls, 0);
  ExeTimerSet(timer, 100, 0);
  ExeTimerSet(timer, 60000, EXE_TIMER_KEEP_EARLIER);  // later: the earlier time stays
  ExeTimerSet(timer, -1, EXE_TIMER_KEEP_EARLIER);     // leaves it queued
  EXPECT_TRUE(WaitCalls(probe, 1));
  // -1 without the flag takes a queued timer out.
  ExeTimerSet(timer, 100, 0);
  ExeTimerSet(timer, -1, 0);
  Sleep(300);
  EXPECT_EQ(probe.calls, 1);
  ExeTimerDelete(timer, EXE_TIMER_WAIT);
}

namespace {
std::atomic<bool> g_slowRunning;
std::atomic<int> g_slowCalls;
int SlowProc(uint32_t) {
  g_slowRunning = true;
  ++g_slowCalls;
  Sleep(200);
  g_slowRunning = false;
  return 0;
}
}  // namespace

// Deleting with the wait flag returns only after a running call has ended,
// and the procedure is never called again.
TEST(ExeTimer, DeleteWaitsForARunningCall) {
  ExeTimer* timer;
  ExeTimerCreate(&timer, SlowProc, 0, 0, nullptr);
  while (!g_slowRunning)
    Sleep(1);
  ExeTimerDelete(timer, EXE_TIMER_WAIT);
  EXPECT_FALSE(g_slowRunning);
  int calls = g_slowCalls;
  Sleep(300);
  EXPECT_EQ(g_slowCalls, calls);
}

namespace {
ExeTimer* g_pair[2];
std::atomic<int> g_pairCalls[2];
std::atomic<bool> g_pairDeleted;
// Timer 0 deletes timer 1, which shares its procedure, with the wait flag.
int PairProc(uint32_t index) {
  ++g_pairCalls[index];
  if (index == 0 && !g_pairDeleted) {
    ExeTimerDelete(g_pair[1], EXE_TIMER_WAIT);
    g_pairDeleted = true;
  }
  return 10;
}
}  // namespace

// A procedure may delete a timer of its own procedure with the wait flag: the
// only running call is its own, which the timer thread cannot wait for.
TEST(ExeTimer, DeleteWithWaitFromATimerProcedure) {
  ExeTimerCreate(&g_pair[1], PairProc, 60000, 1, nullptr);
  ExeTimerCreate(&g_pair[0], PairProc, 0, 0, nullptr);
  for (DWORD start = GetTickCount(); !g_pairDeleted && GetTickCount() - start < 5000;)
    Sleep(5);
  ASSERT_TRUE(g_pairDeleted);
  // The timer thread goes on with the other timers.
  int calls = g_pairCalls[0];
  for (DWORD start = GetTickCount(); g_pairCalls[0] < calls + 2 && GetTickCount() - start < 5000;)
    Sleep(5);
  EXPECT_GE(g_pairCalls[0], calls + 2);
  EXPECT_EQ(g_pairCalls[1], 0);
  ExeTimerDelete(g_pair[0], EXE_TIMER_WAIT);
}
