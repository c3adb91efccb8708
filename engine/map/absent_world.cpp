// The terrain's lighting and overlays, the path's tile map and debug view,
// and the zones' drawing are not built yet.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/path.h"
#include "engine/map/terrain.h"
#include "engine/map/zones.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Terrain drawing, path and zones: not built");
  }
}
}  // namespace

void ZonesUpdate(ZoneSet*, const GrPoint3&, const GrPoint3&) { NotBuilt(); }
void ZonesRender(ZoneSet*, uint32_t, float, float, uint32_t, CArray<HGrModel>*) { NotBuilt(); }
void ZonesSetStreaming(ZoneSet*, bool) { NotBuilt(); }

void PathGetTileMap(PathState*, uint32_t dims[2], uint8_t** bytes) {
  NotBuilt();
  dims[0] = dims[1] = 0;
  *bytes            = nullptr;
}
void PathRenderDebug(PathState*, CArray<HGrModel>*) { NotBuilt(); }
