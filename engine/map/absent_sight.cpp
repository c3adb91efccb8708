// The line-of-sight build is not built yet: a stripped sight chunk does not
// expand (the map's conversion fails with it).
#include "base/rtl/log.h"
#include "engine/map/sight.h"

bool SightBloat(const MapConvertState*, uint32_t, const void*, CArray<uint8_t>*) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Sight build: not built");
  }
  return false;
}
