// The part of the world map core not built yet that other modules call:
// the environment's scripted fades. Nothing fades, logged once.
#include "engine/map/map.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Environment fades: not built");
  }
}
}  // namespace

// The environment: nothing fades.
void MapEnvFade(uint32_t, uint32_t, float) { NotBuilt(); }
