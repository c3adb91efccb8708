#pragma once
// The diagnostics' test rows, run one after another into the report.

#include <cstdint>

#include "net/diaglib/diagreport.h"

enum NetDiagKind : uint32_t {
  NET_DIAG_COMMAND,
  NET_DIAG_WEB,
  NET_DIAG_PORTS,
  NET_DIAG_ROUTE,
  NET_DIAG_DIRECTX,
};

enum : uint32_t { NET_DIAG_TESTS = 6 };

struct NetDiagRow {
  uint32_t           test;     // the row's label
  NetDiagKind        kind;
  const char*        command;  // command rows
  const char* const* hosts;    // ended by null
};

// The label of a test row.
const char* NetDiagTestLabel(uint32_t test);
// The program's own rows.
const NetDiagRow* NetDiagGetRows(unsigned* count);

// Told when a row starts (done 0) and ends (done 1).
typedef void (*NetDiagMarkProc)(void* user, uint32_t test, uint32_t done);

// The report's heading lines; the system's class for the route command.
void NetDiagBeginReport(DiagReport* report, uint32_t* osClass);
// Runs the rows until the run is cancelled, each under its heading with its
// time, then the "Result" section.
void NetDiagRunRows(DiagReport* report, const NetDiagRow* rows, unsigned count, uint32_t osClass,
                    NetDiagMarkProc mark, void* user);
