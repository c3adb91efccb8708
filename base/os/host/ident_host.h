#pragma once
// Host stand-ins for the machine's names, identifiers and system record
// (tests only): values a test sets.

// The computer name OsGetComputerName reports ("HOSTPC" at start).
void HostSetComputerName(const wchar_t* name);
// Makes OsCreateGuid fail (false) or succeed again.
void HostSetGuidFails(bool fails);
