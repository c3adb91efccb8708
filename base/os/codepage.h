#pragma once
// Text between the program's wide text and the system code page, system
// error texts, window texts and the process command line. On the Windows 95
// family (or when forced, see OsSetAnsiMode) the platform layer calls the
// narrow ("A") system functions and converts text on the way.

#include <cstddef>

// Converts into dest (size characters including the terminator). When the
// text does not fit it is cut and terminated at size - 1, and size - 1 is
// returned; otherwise the length of the converted text.
unsigned OsStrToNarrow(char* dest, const wchar_t* source, unsigned size);
unsigned OsStrToWide(wchar_t* dest, const char* source, unsigned size);

// The system's message text for an error code, line breaks replaced by spaces.
void OsFormatError(unsigned error, unsigned size, wchar_t* dest);

// Window texts of a window handle (HWND), in wide form in either mode.
unsigned OsGetWindowText(void* window, wchar_t* dest, unsigned size);
bool     OsSetWindowText(void* window, const wchar_t* text);

// The process command line: the wide one, or the narrow one converted when
// the wide one is empty.
const wchar_t* OsGetCommandLine();

// The narrow-API mode: set at start on the Windows 95 family. Tests force it
// to exercise the narrow path; returns the previous mode.
bool OsIsAnsiMode();
bool OsSetAnsiMode(bool ansi);
