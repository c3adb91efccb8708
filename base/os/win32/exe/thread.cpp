// Named threads: every thread of the program is listed while it runs and
// counted, so that thread reports and the exit check can see it.
#include "base/os/thread.h"

#include <windows.h>
#include <process.h>

#include "base/os/critsect.h"
#include "base/os/exe.h"
#include "base/os/win32/exe/thread_list.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

// Thread-list lock: held while a record is added or removed and during a
// thread report, so that a report sees a stable list.
__attribute__((init_priority(200))) CStaticCritSect s_threadListLock;
static ExeThread* s_first;
static ExeThread* s_last;

// The thread was counted when it was listed (ExeThreadCreate): a thread the
// system has not scheduled yet is alive for the exit wait all the same.
static unsigned __stdcall ExeThreadStart(void* arg) {
  ExeThread* thread = static_cast<ExeThread*>(arg);
  unsigned result = thread->proc(thread);
  {
    CCritSectScope scope(&s_threadListLock);  // thread-list lock: unlink
    if (thread->prev)
      thread->prev->next = thread->next;
    else
      s_first = thread->next;
    if (thread->next)
      thread->next->prev = thread->prev;
    else
      s_last = thread->prev;
  }
  if (thread->handle)
    CloseHandle(static_cast<HANDLE>(thread->handle));
  FREE(thread);
  ExeIoPerfAdd(IOPERF_THREADS_ALIVE, -1);
  return result;
}

void* ExeThreadCreate(ExeThreadProc proc, void* data, const wchar_t* name) {
  ASSERT(proc);
  ExeThread* thread = static_cast<ExeThread*>(ALLOCZERO(sizeof(ExeThread)));
  thread->proc = proc;
  thread->data = data;
  if (name)
    StrCopy(thread->name, name, EXE_THREAD_NAME_CHARS);
  unsigned id = 0;
  uintptr_t handle = _beginthreadex(nullptr, 0, ExeThreadStart, thread, CREATE_SUSPENDED, &id);
  if (!handle) {
    LogMsg(2, "%s (%u)", __FILE__, (unsigned)GetLastError());
    FATAL("_beginthreadex");
  }
  // The list keeps a handle of its own: the caller may close the one returned.
  HANDLE own = nullptr;
  DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(handle), GetCurrentProcess(), &own, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  thread->handle = own;
  thread->id = id;
  {
    CCritSectScope scope(&s_threadListLock);  // thread-list lock: append
    // Counted before it can run, so the count never falls below the list.
    ExeIoPerfAdd(IOPERF_THREADS_ALIVE, 1);
    ExeIoPerfAdd(IOPERF_THREADS_STARTED, 1);
    thread->prev = s_last;
    thread->next = nullptr;
    if (s_last)
      s_last->next = thread;
    else
      s_first = thread;
    s_last = thread;
  }
  ResumeThread(reinterpret_cast<HANDLE>(handle));
  return reinterpret_cast<void*>(handle);
}

void ExeThreadJoin(void* handle) {
  WaitForSingleObject(static_cast<HANDLE>(handle), INFINITE);
  CloseHandle(static_cast<HANDLE>(handle));
}

bool ExeThreadWait(void* handle, unsigned ms) {
  return WaitForSingleObject(static_cast<HANDLE>(handle), ms) == WAIT_OBJECT_0;
}

void ExeThreadClose(void* handle) { CloseHandle(static_cast<HANDLE>(handle)); }

void ExeThreadForEach(ExeThreadVisitor visitor, void* data) {
  CCritSectScope scope(&s_threadListLock);  // thread-list lock: stable list for the visitor
  for (ExeThread* thread = s_first; thread; thread = thread->next)
    visitor(thread, data);
}

ExeThread* ExeThreadFirst() { return s_first; }

bool ExeThreadIsNamed() {
  const unsigned self = GetCurrentThreadId();
  CCritSectScope scope(&s_threadListLock);  // thread-list lock: search
  for (ExeThread* thread = s_first; thread; thread = thread->next) {
    if (thread->id == self)
      return true;
  }
  return false;
}
