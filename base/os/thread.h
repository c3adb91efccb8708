#pragma once
// Named threads and the deadlock watchdog. Every thread of the program is a
// named thread: listed while it runs, counted, and shown in thread reports.

#include <cstdint>

struct ExeThread;
typedef unsigned (*ExeThreadProc)(ExeThread* thread);

enum { EXE_THREAD_NAME_CHARS = 16 };

// Record of a running named thread; listed from just before it starts until
// its procedure has returned.
struct ExeThread {
  ExeThread*    next;
  ExeThread*    prev;
  ExeThreadProc proc;
  void*         handle;  // the list's own handle of the thread
  void*         data;    // the creator's data
  unsigned      id;      // the system's thread id
  wchar_t       name[EXE_THREAD_NAME_CHARS];
};

// Starts a named thread (name truncated to 15 characters); returns its handle,
// which the caller closes (ExeThreadJoin). Failure is fatal.
void* ExeThreadCreate(ExeThreadProc proc, void* data, const wchar_t* name);
// Waits for the thread without a limit and closes its handle.
void  ExeThreadJoin(void* handle);
// Waits for the thread at most ms (0xFFFFFFFF: no limit); true when it ended.
bool  ExeThreadWait(void* handle, unsigned ms);
void  ExeThreadClose(void* handle);

// Calls the visitor for every running named thread, in start order, with the
// thread list lock held.
typedef void (*ExeThreadVisitor)(ExeThread* thread, void* data);
void  ExeThreadForEach(ExeThreadVisitor visitor, void* data);
// The first listed thread (the list lock must be held through ExeThreadForEach
// or by the watchdog); walk with `next`.
ExeThread* ExeThreadFirst();
// Whether the calling thread is a named thread.
bool ExeThreadIsNamed();

// Watchdog flags.
enum : unsigned {
  EXE_WATCHDOG_KEY_CHORD = 1,  // Ctrl+Alt+Shift+D+L writes a thread report
};
// Sets, then clears flags; starts the watchdog once when a flag is set.
void ExeWatchdogStart(unsigned flagsSet, unsigned flagsClear);
// Stops the watchdog, waits up to 10 s for named threads to end and reports
// "Deadlock on shutdown" when some remain.
void ExeWatchdogStop(unsigned ms);
