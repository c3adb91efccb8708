// What the map facade calls every frame of the water, shore,
// map sounds, overlays and occluders: not built yet. Their map members stay
// null, so the facade skips these steps; reached anyway they do nothing.
#include "base/rtl/log.h"
#include "engine/map/mapkinds.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Map water, shore, sounds, overlays and occluders: not built");
  }
}
}  // namespace

float    MapWaterGetLevel(MapWater*) { return 0; }
void     MapWaterAddToRenderList(MapWater*, CArray<HGrModel>*) { NotBuilt(); }
void     MapWaterRenderReflection(MapWater*, uint32_t, const HGrModel*) { NotBuilt(); }
void     ShoreUpdate(MapShore*, float, float, const GrPoint3&) { NotBuilt(); }
void     ShoreSetLighting(MapShore*, const GrPoint3&, const uint8_t*, float, const uint8_t*, float) { NotBuilt(); }
void     ShoreRender(MapShore*, CArray<HGrModel>*) { NotBuilt(); }
void     MapSoundUpdate(MapSound*, const GrPoint3&) { NotBuilt(); }
void     MapSoundSetEnabled(MapSound*, uint32_t, bool) { NotBuilt(); }
void     MapOverlayMarkAllDirty(MapOverlayList*) { NotBuilt(); }
void     MapOverlayRenderAll(MapOverlayList*, float, CArray<HGrModel>*) { NotBuilt(); }
void     OccludersAddDebugModels(Occluders*, CArray<HGrModel>*) { NotBuilt(); }
uint32_t OccludersGather(Occluders*, const GrPoint3&, CArray<GrPoint3>*) { return 0; }
