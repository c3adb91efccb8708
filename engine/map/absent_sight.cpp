// Line of sight is not built yet: no object is made and chunks of the kind do not load.
#include "base/rtl/log.h"
#include "engine/map/sight.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Sight: not built");
  }
}
}  // namespace


Sight* SightCreate(const MathRect&, const MathRect&) {
  NotBuilt();
  return nullptr;
}
Sight* SightCreateFromData(const MathRect&, const MathRect&, uint32_t, const void*) {
  NotBuilt();
  return nullptr;
}
bool SightBloat(const MapConvertState*, uint32_t, const void*, CArray<uint8_t>*) {
  NotBuilt();
  return false;
}
void SightDestroy(Sight*) { NotBuilt(); }
