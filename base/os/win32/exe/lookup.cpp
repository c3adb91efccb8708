// Host lookup on the thread "ExeLookup".
#include "base/os/addr.h"

void ExeLookupShutdown(unsigned) {}
