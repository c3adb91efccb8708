// The path engine layer is not built yet: no object is made and chunks of the kind do not load.
#include "base/rtl/log.h"
#include "engine/map/pathengine.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Path engine: not built");
  }
}
}  // namespace


PeObject* PeCreate() {
  NotBuilt();
  return nullptr;
}
PeObject* PeCreateFromData(uint32_t, const void*) {
  NotBuilt();
  return nullptr;
}
void PeDestroy(PeObject*) { NotBuilt(); }
