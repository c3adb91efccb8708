// The stand-in library's export (ordinal 1 by pestub.def). The decoy build
// (PESTUB_DECOY), laid in a current folder by the tests, reports itself to
// the handler and gives no engine: it must never be loaded.
#include "engine/map/pathengine/testing/pestub/pestub.h"

extern "C" iPeEngine* PeStubEntry(iPeErrorHandler* handler) {
#ifdef PESTUB_DECOY
  if (handler)
    handler->HandleError("Stub", "the decoy in the current folder was loaded", nullptr);
  return nullptr;
#else
  return PeStubCreateEngine(handler);
#endif
}
