// What the environment hands the water each frame: the water is not built
// yet (the map has no water object, so the environment never calls these).
#include "base/rtl/log.h"
#include "engine/map/mapkinds.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Map water: not built");
  }
}
}  // namespace

void MapWaterSetPatternTexture(MapWater*, const wchar_t*) { NotBuilt(); }
void MapWaterSetPerturbationTexture(MapWater*, const wchar_t*) { NotBuilt(); }
void MapWaterFrame(MapWater*, float, const GrPoint3&, const GrPoint3&, const uint8_t*, const MapWaterParams&,
                   int32_t*) {
  NotBuilt();
}
