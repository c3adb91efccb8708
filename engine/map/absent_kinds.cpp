// Map sounds are not built yet: no object is made and chunks of the kind do not load.
#include "base/rtl/log.h"
#include "engine/map/mapkinds.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "World map chunk kinds: not built");
  }
}
}  // namespace


MapSound* MapSoundCreate(const MathRect&, Environment*) { NotBuilt(); return nullptr; }
MapSound* MapSoundCreateFromData(uint32_t, const void*) { NotBuilt(); return nullptr; }
void MapSoundDestroy(MapSound*) { NotBuilt(); }
