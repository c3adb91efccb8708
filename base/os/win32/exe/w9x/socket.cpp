// Sockets on the thread "W9xSock".
#include "base/os/win32/exe/w9x/w9x.h"

void W9xSockApiInit(ExeApi*) {}
void W9xSockShutdown(unsigned) {}
