// Lookups, the web request and the connect probes of the diagnostics. Their
// completions run on the platform's lookup and socket threads and end the
// tests thread's wait through the test event.
#include "net/diaglib/win32/diagnet.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "base/os/addr.h"
#include "base/os/exe.h"
#include "base/rtl/err.h"
#include "base/rtl/str.h"

namespace {

// Each test starts asynchronous work, blocks in WaitForTest and is released when a completion sets
// s_testEvent. Results travel through the static records s_lookup, s_web and s_probe, so one test
// can run at a time. The web and port tests begin with a lookup that uses the same event, and
// reset it before their own work. NetDiagEventsCreate must come before the tests and
// NetDiagEventsClose after them.
HANDLE s_cancelEvent, s_testEvent;
std::atomic<bool> s_cancelled;

// Waits for the test event; on time-out or cancel, cancel() makes the
// pending work complete, and the wait goes on in steps of a second.
template <typename Cancel>
void WaitForTest(Cancel cancel) {
  HANDLE waits[2] = {s_testEvent, s_cancelEvent};
  // The test event comes first, so finished work wins over a cancel that is set at the same
  // moment. A time-out and a cancel both go on to the loop below.
  if (WaitForMultipleObjects(2, waits, FALSE, NET_DIAG_WAIT_MS) == WAIT_OBJECT_0)
    return;
  // There is no early return, because a late completion would write to static records or to a lock
  // already deleted. The cancel is repeated until the work has reported its end.
  do
    cancel();
  while (WaitForSingleObject(s_testEvent, 1000) != WAIT_OBJECT_0);
}

// ---------------------------------------------------------------------------
// Lookups.

struct LookupRec {
  ExeAddr  addrs[NET_DIAG_ADDRS];
  unsigned count;
} s_lookup;

void LookupDone(uint32_t, const wchar_t*, unsigned count, const ExeAddr* addrs) {
  // Keeps the first 16 addresses: a lookup that finds 20 stores 16.
  s_lookup.count = count < NET_DIAG_ADDRS ? count : NET_DIAG_ADDRS;
  if (s_lookup.count)
    memcpy(s_lookup.addrs, addrs, s_lookup.count * sizeof(ExeAddr));
  // Set last, since the waiting thread reads the record as soon as it wakes.
  SetEvent(s_testEvent);
}

// ---------------------------------------------------------------------------
// The web request.

struct WebRec {
  CRITICAL_SECTION lock;
  DiagReport*      report;
  CArray<char>     response;
  ExeSocket*       socket;  // while connected
} s_web;

uint32_t WebNotify(ExeSocket* socket, unsigned code, void* record, uintptr_t*) {
  switch (code) {
    case EXE_SOCK_CONNECT_FAILED:
      DiagAppendf(s_web.report, "Connect failed\n");
      SetEvent(s_testEvent);
      break;
    case EXE_SOCK_CONNECTED:
      EnterCriticalSection(&s_web.lock);
      s_web.socket = socket;
      LeaveCriticalSection(&s_web.lock);
      break;
    case EXE_SOCK_DATA: {
      ExeSockDataRecord* data = static_cast<ExeSockDataRecord*>(record);
      DiagWebAppend(&s_web.response, data->data, data->bytes);
      data->consumed = data->bytes;
      break;
    }
    case EXE_SOCK_CLOSED:
      // Cleared under the lock before the socket is deleted, so the cancel path in NetDiagWebTest
      // cannot disconnect a deleted socket.
      EnterCriticalSection(&s_web.lock);
      s_web.socket = nullptr;
      LeaveCriticalSection(&s_web.lock);
      DiagWebReport(s_web.response, s_web.report);
      ExeSockDelete(socket);
      // Signalled after the report is written and the socket deleted, because the woken thread
      // frees the response and the lock.
      SetEvent(s_testEvent);
      break;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Connect probes.

struct ProbeShared {
  CRITICAL_SECTION      lock;
  DiagReport*           report;
  std::atomic<unsigned> pending;
  ExeAddr               addrs[2 * NET_DIAG_ADDRS];  // by connect parameter
} s_probe;

void ProbeDrop() {
  // The atomic decrement lets exactly one caller see zero; that one ends the list with an empty
  // line and wakes the test.
  if (--s_probe.pending == 0) {
    EnterCriticalSection(&s_probe.lock);
    DiagAppendf(s_probe.report, "\n");
    LeaveCriticalSection(&s_probe.lock);
    SetEvent(s_testEvent);
  }
}

void ProbeLine(uint32_t param, const char* result) {
  wchar_t text[32];
  ExeAddrToString(&s_probe.addrs[param], text, 32, 1);
  EnterCriticalSection(&s_probe.lock);
  DiagAppendf(s_probe.report, "% 20S - connect %s\n", text, result);
  LeaveCriticalSection(&s_probe.lock);
}

// Each connect drops its count once: a failed one here at once, a successful one when its close is
// reported.
uint32_t ProbeNotify(ExeSocket* socket, unsigned code, void* record, uintptr_t*) {
  switch (code) {
    case EXE_SOCK_CONNECT_FAILED:
      ProbeLine(static_cast<ExeSockConnectRecord*>(record)->param, "failed");
      ProbeDrop();
      break;
    case EXE_SOCK_CONNECTED:
      // Refused: the socket layer closes it and reports the close.
      ProbeLine(static_cast<ExeSockConnectRecord*>(record)->param, "succeeded");
      return 0;
    case EXE_SOCK_CLOSED:
      ProbeDrop();
      ExeSockDelete(socket);
      break;
  }
  return 1;
}

}  // namespace

void NetDiagEventsCreate() {
  s_cancelled = false;
  s_cancelEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  s_testEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERTMSG(s_cancelEvent, "s_cancelEvent");
  ASSERTMSG(s_testEvent, "s_testEvent");
}

void NetDiagEventsClose() {
  CloseHandle(s_cancelEvent);
  CloseHandle(s_testEvent);
  s_cancelEvent = s_testEvent = nullptr;
}

void* NetDiagCancelEvent() { return s_cancelEvent; }

void NetDiagSetCancel() {
  // The flag is set before the event, so a thread woken by the event already sees the run as
  // cancelled.
  s_cancelled = true;
  SetEvent(s_cancelEvent);
}

bool NetDiagIsCancelled() { return s_cancelled; }

unsigned NetDiagLookup(const char* host, unsigned port, ExeAddr* addrs) {
  wchar_t name[128];
  unsigned i = 0;
  // Copies at most 127 characters, which leaves room for the final zero; a longer name is cut.
  for (; host[i] && i < 127; ++i)
    name[i] = (wchar_t)(uint8_t)host[i];
  name[i] = 0;
  s_lookup.count = 0;
  // Removes a signal left over from earlier work, which would end this wait before the lookup is
  // done.
  ResetEvent(s_testEvent);
  uint32_t id = 0;
  ExeAddrLookup(&id, LookupDone, name, port, 0);
  WaitForTest([&] { ExeAddrCancelLookup(LookupDone, id); });
  memcpy(addrs, s_lookup.addrs, s_lookup.count * sizeof(ExeAddr));
  return s_lookup.count;
}

void NetDiagWebTest(DiagReport* report, const char* host, unsigned port) {
  ExeAddr addrs[NET_DIAG_ADDRS];
  if (!NetDiagLookup(host, port, addrs)) {
    DiagAppendf(report, "%s - address lookup failed\n", host);
    return;
  }
  // HTTP/1.1 keeps the connection open unless asked to close it.
  char request[1024];
  StrPrintfA(request, sizeof(request), "GET /index.html HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n", host);
  InitializeCriticalSection(&s_web.lock);
  s_web.report = report;
  s_web.response.SetCount(0);
  s_web.socket = nullptr;
  ResetEvent(s_testEvent);
  uint32_t id = 0;
  // Uses the first address found; the others are not tried.
  ExeSockConnect(&id, &addrs[0], WebNotify, 0, request, (unsigned)strlen(request));
  // A peer that never closes is closed here; its reply so far is reported.
  WaitForTest([&] {
    // The time-out may find the connect still pending or already made, so both cases are handled.
    ExeSockCancelConnect(WebNotify, id);
    EnterCriticalSection(&s_web.lock);
    if (s_web.socket)
      ExeSockDisconnect(s_web.socket, true);
    LeaveCriticalSection(&s_web.lock);
  });
  // The socket is gone: the response may go.
  s_web.response.Clear();
  DeleteCriticalSection(&s_web.lock);
}

void NetDiagPortTest(DiagReport* report, const char* host, unsigned portCount, const unsigned* ports) {
  ExeAddr addrs[NET_DIAG_ADDRS];
  unsigned count = NetDiagLookup(host, ports[0], addrs);
  if (!count) {
    DiagAppendf(report, "%s - address lookup failed\n", host);
    return;
  }
  DiagAppendf(report, "%s\n", host);
  InitializeCriticalSection(&s_probe.lock);
  s_probe.report = report;
  // The extra count is held by this function, so that early completions cannot reach zero while
  // connects are still being started. One address and two ports raise it to 3; two completions and
  // the drop after the loop bring it back to 0.
  s_probe.pending = 1;
  ResetEvent(s_testEvent);
  uint32_t param = 0;
  // The limit of two ports matches s_probe.addrs, which has room for 2 * 16 entries.
  for (unsigned p = 0; p < portCount && p < 2; ++p) {
    for (unsigned a = 0; a < count; ++a, ++param) {
      // The index runs on across the ports: with 3 addresses, the first one on the second port is
      // entry 3. Completions find their address by it.
      s_probe.addrs[param] = addrs[a];
      ExeAddrSetPort(&s_probe.addrs[param], ports[p]);
      // Counted before the connect starts, because its completion may run on another thread at
      // once.
      ++s_probe.pending;
      uint32_t id = 0;
      ExeSockConnect(&id, &s_probe.addrs[param], ProbeNotify, param, nullptr, 0);
    }
  }
  ProbeDrop();
  // The connect ids were not kept, so the cancel passes the callback with id 0.
  WaitForTest([] { ExeSockCancelConnect(ProbeNotify, 0); });
  DeleteCriticalSection(&s_probe.lock);
}
