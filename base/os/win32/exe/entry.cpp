// Program entry, static initialisation of the platform layer, the exit hook,
// the Exe wrappers over the platform function table, the I/O performance
// counters and the file error mapping.
#include "base/os/win32/exe/api.h"

#include <mmsystem.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/os/addr.h"
#include "base/os/critsect.h"
#include "base/os/err.h"
#include "base/os/folder.h"
#include "base/os/thread.h"
#include "base/os/timer.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

ExeApi s_api;
DWORD  s_tlsFailWaitCall = (DWORD)-1;

// Changed only by interlocked adds, so threads can count without a lock.
static volatile LONG s_ioPerf[NUM_IOPERF_COUNTERS];
// Stays 1 until the exit hook has been registered.
static volatile LONG s_atExitFlag = 1;
static DWORD s_mainThreadId;

// Serialises every call of s_api.initialize.
__attribute__((init_priority(200))) static CStaticCritSect s_platformLock;

void ExeFatal(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters and still terminated.
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  ErrAssert(text, nullptr, 0);
}

namespace {
// Runs before the module statics of the program (priority 200 < default).
struct ExeApiStaticInit {
  ExeApiStaticInit() {
    // Static initialisation runs on the main thread; the exit hook later compares against this id
    // to choose its wait.
    s_mainThreadId = GetCurrentThreadId();
    ASSERT(s_tlsFailWaitCall == (DWORD)-1);
    s_tlsFailWaitCall = TlsAlloc();
    ASSERT(s_tlsFailWaitCall != (DWORD)-1);

    WSADATA data;
    // The low byte is the major version and the high byte the minor, so 0x0101 asks for Winsock
    // 1.1.
    if (int error = WSAStartup(0x0101, &data))
      ExeFatal("WSAStartup %#x", error);
    // Startup can succeed with a different version, so the one granted is checked as well.
    if (data.wVersion != 0x0101)
      ExeFatal("WSA version %#x", data.wVersion);

    // A filled slot would mean the table had been set up already.
    ASSERT(!s_api.initialize);
    W9xApiInit(&s_api);

    // Unhandled exceptions end in a crash report.
    SetUnhandledExceptionFilter(reinterpret_cast<LPTOP_LEVEL_EXCEPTION_FILTER>(ErrExceptionFilter));
  }
};
}  // namespace
// Priority 201 comes after the platform lock at 200 and before statics without a priority, so
// their constructors may already use the table.
__attribute__((init_priority(201))) static ExeApiStaticInit s_staticInit;

// ---------------------------------------------------------------------------
// Exit hook

static void ExeApiAtExit() {
  // A fatal exit from another thread (an assertion on a worker) must not wait
  // for threads that may be waiting for it: bounded waits there.
  const unsigned ms = GetCurrentThreadId() == s_mainThreadId ? INFINITE : 500;
  // The order matters: the back end, timers, lookups and watchdog are told to stop first, each
  // with the same limit. Winsock and the thread-local slot go last because those threads may use
  // them until they end.
  s_api.destroy(ms);
  ExeTimerDestroy(ms);
  ExeLookupShutdown(ms);
  ExeWatchdogStop(ms);
  WSACleanup();
  if (s_tlsFailWaitCall != (DWORD)-1) {
    TlsFree(s_tlsFailWaitCall);
    s_tlsFailWaitCall = (DWORD)-1;
  }
}

// Runs on every file open and socket connect, so initialize is called repeatedly, though by one
// thread at a time.
void ExeApiInitialize() {
  // The exchange hands the 1 to the first caller alone, so the hook is registered once even when
  // threads race. A program that never gets here registers no hook. Exit handlers run in reverse
  // order, so this one runs before those registered earlier.
  if (InterlockedExchange(&s_atExitFlag, 0))
    atexit(ExeApiAtExit);
  CCritSectScope scope(&s_platformLock);  // platform lock: only around initialize
  s_api.initialize();
}

// These three go straight through the table without calling ExeApiInitialize.
void ExeRun() { s_api.run(); }
void ExeQuit() { s_api.quit(); }
void ExeSleep(unsigned ms) { s_api.sleep(ms); }

// ---------------------------------------------------------------------------
// File wrappers

ExeFile* ExeFileOpen(const wchar_t* fullPath, ExeFileNotifyProc notifyProc, unsigned* error, unsigned flags,
                     unsigned ignored, void* param, uint64_t* size, uint64_t* time) {
  ASSERT(fullPath);
  ASSERT(notifyProc);
  ASSERT(error);
  // The path must already be full and normal: the file layer names files by it.
  wchar_t temp[MAX_PATH];
  ASSERT(PathFromString(temp, fullPath, arrsize(temp)));
  // StrCmpI returns 0 for equal text and ignores case, so a path differing only in case passes.
  // The caller's spelling, not temp, is handed on.
  ASSERT(!StrCmpI(fullPath, temp));
  // Comes after the checks and before the table call, so the back end is ready for its first file.
  ExeApiInitialize();
  return s_api.fileOpen(fullPath, notifyProc, error, flags, ignored, param, size, time);
}

void ExeFileClose(ExeFile* file, uint64_t truncateSize) {
  ASSERT(file);
  s_api.fileClose(file, truncateSize);
}

uint32_t ExeFileRead(ExeFile* file, uint64_t offset, void* buffer, uint32_t bytes, unsigned flags, uint32_t value,
                     ExeFileStatus* status) {
  ASSERT(file);
  ASSERT(buffer);
  // An empty transfer is refused here, as it is for writes; callers must skip it themselves.
  ASSERT(bytes);
  return s_api.fileRead(file, offset, buffer, bytes, flags, value, status);
}

uint32_t ExeFileWrite(ExeFile* file, uint64_t offset, const void* buffer, uint32_t bytes, unsigned flags,
                      uint32_t value, ExeFileStatus* status) {
  ASSERT(file);
  ASSERT(buffer);
  ASSERT(bytes);
  return s_api.fileWrite(file, offset, buffer, bytes, flags, value, status);
}

uint32_t ExeFileFlush(ExeFile* file, uint64_t truncateSize, bool notify, uint32_t value) {
  return s_api.fileFlush(file, truncateSize, notify, value);
}

unsigned ExeFileWait(ExeFile* file, uint32_t key, unsigned ms) { return s_api.fileWait(file, key, ms); }

uint32_t ExeFileQueueNotify(ExeFile* file, bool notify, uint32_t value) {
  return s_api.fileQueueNotify(file, notify, value);
}

bool ExeFileDelete(const wchar_t* path) { return PathDeleteFile(path); }

// ---------------------------------------------------------------------------
// Socket wrappers

unsigned ExeSockConnect(uint32_t* connectId, const ExeAddr* addr, ExeSockNotifyProc notify, uint32_t param,
                        const void* data, unsigned bytes, unsigned sendBufSize, unsigned recvBufSize) {
  ExeApiInitialize();
  // The zeros fill the three ignored slots of the table function.
  return s_api.socketConnect(connectId, addr, notify, param, data, bytes, 0, 0, 0, sendBufSize, recvBufSize);
}
void ExeSockCancelConnect(ExeSockNotifyProc notify, uint32_t connectId) {
  s_api.socketCancelConnect(notify, connectId);
}
unsigned ExeSockSend(ExeSocket* socket, const void* data, unsigned bytes) {
  return s_api.socketSend(socket, data, bytes);
}
unsigned ExeSockSendNotify(ExeSocket* socket, const void* data, unsigned bytes, uint32_t value) {
  return s_api.socketSendNotify(socket, data, bytes, value);
}
void ExeSockDisconnect(ExeSocket* socket, bool notify) { s_api.socketDisconnect(socket, notify); }
void ExeSockDelete(ExeSocket* socket) { s_api.socketDelete(socket); }
void ExeSockSetNagle(ExeSocket* socket, bool on) { s_api.socketSetNagle(socket, on); }

// ---------------------------------------------------------------------------
// Counters and errors

unsigned ExeIoPerfGet(unsigned id) {
  // The id is unsigned, so this one comparison also rejects negative values converted to it.
  ASSERT(id < NUM_IOPERF_COUNTERS);
  return (unsigned)s_ioPerf[id];
}

void ExeIoPerfAdd(unsigned id, int delta) {
  ASSERT(id < NUM_IOPERF_COUNTERS);
  // A negative delta counts down. A counter of live objects therefore returns to 0 when each +1
  // has been matched by a -1.
  InterlockedExchangeAdd(&s_ioPerf[id], delta);
}

// Maps the calling thread's last error to a FILE_ code. Call it directly after the failing
// function, since another system call in between may replace the error.
unsigned ExeErrorFromWin32() {
  DWORD error = GetLastError();
  switch (error) {
    case 0:
      return FILE_SUCCESS;
    case ERROR_FILE_NOT_FOUND:
      return FILE_ERROR_NOT_FOUND;
    // Bad paths, bad names and unreachable hosts share one code, which is also the default, so
    // callers cannot tell them apart by the result.
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_CANT_ACCESS_DOMAIN_INFO:
      return FILE_ERROR_INVALID;
    // A file that already exists is reported like a denied access, not with a code of its own.
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FILE_ERROR_ACCESS;
    case ERROR_SHARING_VIOLATION:
      return FILE_ERROR_SHARING;
    default:
      // Uses the saved value, because logging may itself change the last error. The log line is
      // what distinguishes an unmapped error from the listed ones.
      LogMsg(1, "Unexpected Win32 error [%#x]", (unsigned)error);
      return FILE_ERROR_INVALID;
  }
}
