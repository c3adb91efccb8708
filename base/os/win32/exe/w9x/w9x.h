#pragma once
// The Windows back end behind the platform function table: worker threads,
// files and sockets.

#include "base/os/win32/exe/api.h"

#include "base/os/critsect.h"

// An operation object whose requests the workers perform. The count starts
// at 1; it changes only under the worker lock; reaching 0 deletes the object.
class CW9xAsyncOp {
 public:
  virtual ~CW9xAsyncOp() = default;
  // Called with the worker lock held; must release it, after taking any lock
  // of its own, so that requests on one object start in queue order.
  virtual void Run(void* request, CCritSect* workerLock, uint32_t key) = 0;
  virtual void FreeRequest(void* request) = 0;

  long m_refCount = 1;
};

// The worker lock: over both item lists, the key counter, the destroying flag
// and every waiter list. It may be held while an object's own lock is taken,
// never the reverse.
CCritSect* W9xWorkerLock();
// Queues a request on the object; returns its key (never 0). A lazy request
// (one its caller most often waits for at once) wakes no worker that is about
// to look at the queue anyway.
uint32_t W9xWorkQueue(CW9xAsyncOp* op, void* request, bool lazy = false);
// With the worker lock held: whether a pending or running item is for the object.
bool W9xWorkHasItems(CW9xAsyncOp* op);
// Only the requests not yet started. A running request has taken its
// operation's own lock already when the caller holds the worker lock.
bool W9xWorkHasPendingItems(CW9xAsyncOp* op);
// With the worker lock held: drops one reference, deleting the object at 0.
void W9xOpRelease(CW9xAsyncOp* op);

// Slots of the worker part.
void     W9xThreadInit();
void     W9xThreadDestroy(unsigned ms);
void     W9xRun();
void     W9xQuit();
void     W9xSleep(unsigned ms);
unsigned W9xFileWait(ExeFile* file, uint32_t key, unsigned ms);
// Whether the calling thread is one of the workers.
bool     W9xIsWorkerThread();

// File slots.
void W9xFileApiInit(ExeApi* api);
// Socket slots and the socket thread's shut-down.
void W9xSockApiInit(ExeApi* api);
void W9xSockShutdown(unsigned ms);

// Test seam: makes the following file writes fail with the Windows error
// (0 restores normal writes).
void W9xFileSetWriteFault(unsigned error);
// Test seam: the key counter (the next key is the value plus 1, skipping 0).
void W9xWorkSetKeyCounter(uint32_t value);
