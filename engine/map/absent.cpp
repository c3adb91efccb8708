// The parts of the world map core not built yet: no map is opened.
#include "engine/map/map.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "World map core: not built");
  }
}
}  // namespace

bool MapConvertTexture(uint32_t, const void*, CArray<uint8_t>*) {
  NotBuilt();
  return false;
}
void MapSetPref(uint32_t, uint32_t) { NotBuilt(); }
void MapApplyTerrainPrefs() { NotBuilt(); }
void MapRenderToTarget(const GrPoint3&, const GrPoint3&, const GrPoint3&, HGrTexture) { NotBuilt(); }

// Post-processing: no effects and no render targets; the scene is not
// drawn through it.
void       PostProcResetEffects() { NotBuilt(); }
void       PostProcSetBloom(float, bool) { NotBuilt(); }
void       PostProcUpdate(float) { NotBuilt(); }
HGrTexture PostProcGetRenderTarget(uint32_t) {
  NotBuilt();
  return nullptr;
}
void PostProcRender(const HGrModel*, uint32_t, const HGrModel*, uint32_t, uint32_t, uint32_t) { NotBuilt(); }

void MapClose() { NotBuilt(); }
uint32_t MapGetPref(uint32_t) {
  NotBuilt();
  return 0;
}
bool MapIsCreated() {
  NotBuilt();
  return false;
}
uint32_t MapOpen(uint32_t) {
  NotBuilt();
  return 0;
}
void MapRender() { NotBuilt(); }
void MapRenderReflection() { NotBuilt(); }
void MapSetDebugFlag(uint32_t) { NotBuilt(); }
void MapUpdate(const GrPoint3& eye, const GrPoint3&, const GrPoint3&, GrPoint3* out) {
  NotBuilt();
  *out = eye;
}
