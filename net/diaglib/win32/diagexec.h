#pragma once
// Running a system tool for the network diagnostics: its output and error
// are captured through pipes into the report, whole lines at a time.

#include "net/diaglib/diagreport.h"

// Readers still running this long after the process ended are stopped: a
// child of the tool may keep the pipes open.
enum : unsigned { NET_DIAG_READER_GRACE_MS = 2000 };

// Runs the command line hidden and waits until it ends or the wait handle
// (an event, may be null) is set, which terminates it with exit code 1.
void NetDiagExec(const char* commandLine, DiagReport* report, void* waitHandle);
// The same on a thread "Exec" of its own; the thread handle to join.
void* NetDiagExecAsync(const char* commandLine, DiagReport* report, void* waitHandle);

struct ExeAddr;
// Traces the route to each address at once ("command address"), each into a
// report of its own; appends them in address order when all have ended.
void NetDiagRouteTest(DiagReport* report, unsigned count, const ExeAddr* addrs, const char* command,
                      void* waitHandle);
