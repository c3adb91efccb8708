// Deadlock watchdog: a thread at the highest priority that writes a thread
// report on the key chord Ctrl+Alt+Shift+D+L, and the exit check that
// reports named threads still alive after 10 s.
#include <windows.h>
#include <process.h>

#include "base/os/exe.h"
#include "base/os/thread.h"
#include "base/os/win32/exe/api.h"
#include "base/os/win32/exe/thread_list.h"
#include "base/os/err.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/log.h"

static volatile LONG s_enableFlags;
static volatile LONG s_started;
static volatile LONG s_stop;
static HANDLE s_event;
static HANDLE s_thread;

// Thread report of every listed named thread (thread-list lock held).
static void ReportThreads() {
  unsigned count = 0;
  for (ExeThread* thread = ExeThreadFirst(); thread; thread = thread->next)
    ++count;
  if (!count)
    return;
  ErrThreadEntry* entries = static_cast<ErrThreadEntry*>(ALLOC(count * sizeof(ErrThreadEntry)));
  unsigned i = 0;
  for (ExeThread* thread = ExeThreadFirst(); thread; thread = thread->next)
    entries[i++] = ErrThreadEntry{thread->name, thread->handle};
  ErrReportDeadlock(entries, count);
  FREE(entries);
}

static bool KeyChordHeld() {
  // Tested in this order: D, L, Alt, Shift, Ctrl.
  static const int keys[] = {'D', 'L', VK_MENU, VK_SHIFT, VK_CONTROL};
  for (int key : keys) {
    if (!(GetAsyncKeyState(key) & 0x8000))
      return false;
  }
  return true;
}

static unsigned __stdcall ExeWatchdogProc(void*) {
  for (;;) {
    WaitForSingleObject(s_event, 5000);
    if (s_stop)
      break;
    CCritSectScope scope(&s_threadListLock);  // thread-list lock: the report sees a stable list
    if ((s_enableFlags & EXE_WATCHDOG_KEY_CHORD) && KeyChordHeld())
      ReportThreads();
  }
  return 0;
}

void ExeWatchdogStart(unsigned flagsSet, unsigned flagsClear) {
  InterlockedOr(&s_enableFlags, (LONG)flagsSet);
  InterlockedAnd(&s_enableFlags, ~(LONG)flagsClear);
  if (!flagsSet)
    return;
  if (InterlockedExchange(&s_started, 1))
    return;
  s_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!s_event)
    ExeFatal("CreateEvent %#x", (unsigned)GetLastError());
  uintptr_t thread = _beginthreadex(nullptr, 0, ExeWatchdogProc, nullptr, 0, nullptr);
  if (!thread)
    ExeFatal("_beginthreadex %#x", (unsigned)GetLastError());
  s_thread = reinterpret_cast<HANDLE>(thread);
  SetThreadPriority(s_thread, THREAD_PRIORITY_HIGHEST);
}

void ExeWatchdogStop(unsigned ms) {
  if (s_thread) {
    s_stop = 1;
    SetEvent(s_event);
    WaitForSingleObject(s_thread, ms);
    CloseHandle(s_thread);
    s_stop = 0;
    s_thread = nullptr;
    s_started = 0;
  }
  if (s_event) {
    CloseHandle(s_event);
    s_event = nullptr;
  }
  // A named thread that ends the process (a fatal error on a worker) does not
  // wait for itself.
  const bool self = ExeThreadIsNamed();
  const unsigned others = self ? 1 : 0;
  for (int i = 0; i < 1000 && ExeIoPerfGet(IOPERF_THREADS_ALIVE) > others; ++i)
    Sleep(10);
  CCritSectScope scope(&s_threadListLock);  // thread-list lock: the report sees a stable list
  ExeThread* first = ExeThreadFirst();
  if (first && (!self || first->next)) {
    LogMsg(2, "Deadlock on shutdown");
    ReportThreads();
  }
}
