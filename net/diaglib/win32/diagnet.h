#pragma once
// The network tests of the diagnostics: host lookups, the web request that
// learns the external address and the connect probes, each bounded in time
// and ended early by the run's cancel event.

#include "net/diaglib/diagreport.h"

struct ExeAddr;

enum : unsigned {
  NET_DIAG_WAIT_MS = 10000,  // a lookup, the web request, the probes
  NET_DIAG_ADDRS = 16,
};

// The run's events: cancel (manual reset, stays set) and test (auto reset).
void  NetDiagEventsCreate();
void  NetDiagEventsClose();
void* NetDiagCancelEvent();
void  NetDiagSetCancel();
bool  NetDiagIsCancelled();

// The addresses of "host" or "host:port" (at most NET_DIAG_ADDRS); 0 when
// the lookup fails, takes too long or is cancelled.
unsigned NetDiagLookup(const char* host, unsigned port, ExeAddr* addrs);
// "GET /index.html" with "Connection: close"; the reply's body, kept to 64
// KiB, or "Invalid http response".
void NetDiagWebTest(DiagReport* report, const char* host, unsigned port);
// A connect to every address on each of the ports, one line per connect.
void NetDiagPortTest(DiagReport* report, const char* host, unsigned count, const unsigned* ports);
