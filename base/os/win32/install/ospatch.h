#pragma once
// Self-patching internals shared with the installer and the tests.

#include <cstdint>

// The patch mutex "TW-Mutex-OsPatch", held until OsPatchUnlock (or exit).
void OsPatchLock();
void OsPatchUnlock();
// Test seam: writes fail once this many bytes of a file are written
// (~0 switches it off).
void IOsPatchFailWritesAfter(uint64_t bytes);
// Moves an existing file aside to the first free ".000" ... ".099" name;
// the name moved to goes into aside. False when none worked.
bool IOsPatchMoveAside(const wchar_t* path, wchar_t* aside, unsigned chars);
