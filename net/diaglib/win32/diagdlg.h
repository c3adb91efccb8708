#pragma once
// The diagnostics' dialog: six rows of tests run on a thread "Diag" while a
// small modal dialog shows their progress; the report is written at the end
// and, when the user asks for it, opened in the system's viewer.

#include "net/diaglib/win32/diagrun.h"

// "NetworkDiag.log": the caller joins it with the user data folder.
const wchar_t* NetDiagLogName();
// Runs the dialog modally with the program's rows; returns when it closed.
void NetDiagRun(const wchar_t* reportPath);
// The same with other rows (tests).
void NetDiagRunRowsModal(const wchar_t* reportPath, const NetDiagRow* rows, unsigned count);
