// The process-wide lock object: a status word, a semaphore and an event,
// built before the program's main function and destroyed at exit. No
// operation of the program takes or releases it.
#include <windows.h>

#include "base/rtl/err.h"

namespace {

struct OsLock {
  volatile LONG m_status;  // 0 when free
  HANDLE m_semaphore;
  HANDLE m_event;
};

void OsLockCreate(OsLock* lock) {
  lock->m_status = 0;
  lock->m_semaphore = CreateSemaphoreW(nullptr, 0, 1024, nullptr);
  lock->m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void OsLockDestroy(OsLock* lock) {
  ASSERT(!lock->m_status);
  if (lock->m_semaphore)
    CloseHandle(lock->m_semaphore);
  if (lock->m_event)
    CloseHandle(lock->m_event);
}

struct ProcessLock {
  OsLock lock;
  ProcessLock() { OsLockCreate(&lock); }
  ~ProcessLock() { OsLockDestroy(&lock); }
} s_processLock;

}  // namespace
