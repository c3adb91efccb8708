// The terrain chunk's expansion is not built yet: stripped terrain chunks do
// not convert.
#include "base/rtl/log.h"
#include "engine/map/terrain.h"

bool TrnBloat(const MathRect&, uint32_t, const void*, CMsProgress*, CArray<uint8_t>*) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Terrain: expansion not built");
  }
  return false;
}
