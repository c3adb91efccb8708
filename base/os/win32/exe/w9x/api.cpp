// W9xApiInit: fills every slot of the platform function table.
#include "base/os/win32/exe/w9x/w9x.h"

#include "base/rtl/err.h"

static void W9xReserved5() { FATAL("Not implemented"); }
static unsigned W9xReturn1() { return 1; }
static unsigned W9xReturn0() { return 0; }
static void W9xNothing() {}

// The table must be filled before anything calls through it. Reserved slots get small functions
// instead of null, so a call through one has a target; of these only reserved5 raises a fatal
// error.
void W9xApiInit(ExeApi* api) {
  api->quit = W9xQuit;
  api->run = W9xRun;
  api->initialize = W9xThreadInit;
  api->destroy = W9xThreadDestroy;
  api->sleep = W9xSleep;
  api->reserved5 = W9xReserved5;
  api->reserved14 = W9xReturn1;
  api->fileWait = W9xFileWait;
  api->reserved25 = W9xNothing;
  api->reserved27 = W9xReturn0;
  api->reserved28 = W9xNothing;
  api->reserved29 = W9xNothing;
  W9xFileApiInit(api);
  W9xSockApiInit(api);
}
