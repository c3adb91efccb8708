#pragma once
// Installer internals shared with the tests.

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

// Runs a SHELLEXECUTEINFOW (SEE_MASK_UNICODE required), narrow on Windows 9x.
BOOL InShellExecute(SHELLEXECUTEINFOW* cmd);
// Test seams: the new copy is not started but handed to the hook; the
// action at this index of the list fails (~0u: none); no message boxes.
void IInSetLaunchHook(void (*hook)(const wchar_t* written));
void IInFailActionAt(unsigned index);
void IInSetQuiet(bool quiet);
void IInSetBatchTries(unsigned tries);
// Deletes the file now, or through the uninstall batch once it is released;
// false when neither could be started.
bool IInDeleteOrSchedule(const wchar_t* file);
// A message box for the installer: owner (or the launcher window), text,
// caption; kept as the last message (and not shown when quiet).
void IInMessage(HWND owner, const wchar_t* text, const wchar_t* caption, unsigned icon);
const wchar_t* IInGetLastMessage();
// Test seam: the free space of every volume (~0: the real one).
void IInSetFreeSpace(uint64_t bytes);
// The key the install is registered under ("Software\Tarnwick\<title>").
const wchar_t* IInGetRegistryFolder();
