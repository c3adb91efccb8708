// Ov.exe: the process entry hands over to the platform layer's OsMain.
#include <windows.h>

#include "base/os/exe.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return OsMain(); }
