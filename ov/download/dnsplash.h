#pragma once
// The update window: connects the file client, learns which program is
// current, downloads and hands a newer, signed program to the patcher or
// the installer, copies the archive from discs when asked and downloads the
// start-up manifest. Also the install-choice window of the installation check.

#include <cstdint>

// 1 to go on with the game, 0 to quit.
int  DnSplashRun(bool installMode, bool imageFlag, bool discFlag, uint32_t spare);
// 0 run from the current folder, 1 reinstall, 2 uninstall, 3 closed.
int  DnSplashRunInstall(const wchar_t* installedFolder, bool questionOnly, bool cafe);
// Nonzero when the program was handed over (the process then quits).
int  DnSplashInstallProgram(uint32_t programFileId, uint32_t spare);
void DnSplashDestroy();

// How a verified program image is handed over (tests: their own; null
// restores OsPatchLaunch and InInstall).
struct DnSplashInstallProcs {
  void (*patch)(const void* image, unsigned bytes, const wchar_t* target, bool imageFlag);
  unsigned (*install)(const void* image, unsigned bytes, const wchar_t* target, bool imageFlag);
};
void DnSplashSetInstallProcs(const DnSplashInstallProcs* procs);
