// Ov.exe: the process entry hands the client's own services to start-up and
// runs the platform layer's OsMain.
#include <windows.h>

#include "base/os/exe.h"
#include "ov/main/main.h"

const MainProcs* MainProductProcs();

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  MainSetProcs(MainProductProcs());
  return OsMain();
}
