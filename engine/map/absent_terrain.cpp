// The terrain is not built yet: no object is made and chunks of the kind do not load.
#include "base/rtl/log.h"
#include "engine/map/terrain.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Terrain: not built");
  }
}
}  // namespace


TrnTerrain* TerrainCreate(const MathRect&, uint32_t) {
  NotBuilt();
  return nullptr;
}
TrnTerrain* TerrainCreateFromData(const MathRect&, uint32_t, uint32_t, const void*, const wchar_t*, CMsProgress*) {
  NotBuilt();
  return nullptr;
}
void TerrainDestroy(TrnTerrain*) { NotBuilt(); }
bool TrnBloat(const MathRect&, uint32_t, const void*, CMsProgress*, CArray<uint8_t>*) {
  NotBuilt();
  return false;
}
