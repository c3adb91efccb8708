// Water, shore, map sounds, cube maps and occluders are not built yet: no object is made and chunks of the kind do not load.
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


MapWater* MapWaterCreate(const MathRect&) { NotBuilt(); return nullptr; }
MapWater* MapWaterCreateFromData(uint32_t, const void*) { NotBuilt(); return nullptr; }
void MapWaterDestroy(MapWater*) { NotBuilt(); }
MapShore* ShoreCreate(const MathRect&) { NotBuilt(); return nullptr; }
MapShore* ShoreCreateFromData(const MathRect&, uint32_t, const void*) { NotBuilt(); return nullptr; }
void ShoreDestroy(MapShore*) { NotBuilt(); }
MapSound* MapSoundCreate(const MathRect&, Environment*) { NotBuilt(); return nullptr; }
MapSound* MapSoundCreateFromData(uint32_t, const void*) { NotBuilt(); return nullptr; }
void MapSoundDestroy(MapSound*) { NotBuilt(); }
CubeMapSet* CubeMapCreate() { NotBuilt(); return nullptr; }
CubeMapSet* CubeMapCreateFromData(uint32_t, const void*) { NotBuilt(); return nullptr; }
void CubeMapDestroy(CubeMapSet*) { NotBuilt(); }
Occluders* OccludersCreate() { NotBuilt(); return nullptr; }
Occluders* OccludersCreateFromData(uint32_t, const void*) { NotBuilt(); return nullptr; }
void OccludersDestroy(Occluders*) { NotBuilt(); }
