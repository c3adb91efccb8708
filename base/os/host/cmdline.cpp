// Host stand-in for the process command line: a fixed line with a quoted
// program name, so the parser's skipping of the program can be tested.
#include "base/os/codepage.h"

const wchar_t* OsGetCommandLine() { return L"\"Host Test.exe\"  -f"; }
