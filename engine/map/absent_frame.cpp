// What the map facade calls every frame of the map sounds: not built yet.
// Their map member stays null, so the facade skips these steps; reached
// anyway they do nothing.
#include "base/rtl/log.h"
#include "engine/map/mapkinds.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Map sounds: not built");
  }
}
}  // namespace

void     MapSoundUpdate(MapSound*, const GrPoint3&) { NotBuilt(); }
void     MapSoundSetEnabled(MapSound*, uint32_t, bool) { NotBuilt(); }
