// The overlays' frame for the map tests: they link doubles of the terrain
// and path, which the real overlays query (ov_map_overlay_test tests them).
#include "engine/map/mapkinds.h"

void MapOverlayMarkAllDirty(MapOverlayList*) {}
void MapOverlayRenderAll(MapOverlayList*, float, CArray<HGrModel>*) {}
