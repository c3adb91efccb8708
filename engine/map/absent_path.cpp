// Path finding is not built yet: no object is made and chunks of the kind do not load.
#include "base/rtl/log.h"
#include "engine/map/path.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Path: not built");
  }
}
}  // namespace


PathState* PathCreate(const uint32_t*, uint32_t, const PathStartPoint*) {
  NotBuilt();
  return nullptr;
}
PathState* PathCreateFromBloat(const uint32_t*, uint32_t, const void*, CMsProgress*) {
  NotBuilt();
  return nullptr;
}
bool PathCreateFromStrip(uint32_t, const MathRect&, uint32_t, uint32_t, const void*, TrnTerrain*, Props*, ZoneSet*,
                         const CollisionSet*, CMsProgress*, CArray<uint8_t>*) {
  NotBuilt();
  return false;
}
void PathDestroy(PathState*) { NotBuilt(); }
