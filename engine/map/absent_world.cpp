// The terrain's lighting and overlays, the path's tile map and debug view,
// and the props queries are not built yet: no prop object is ever made (its
// map member stays null).
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/path.h"
#include "engine/map/props.h"
#include "engine/map/terrain.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Terrain drawing, path and props: not built");
  }
}
}  // namespace

void PropsUpdate(Props*, const GrPoint3&, const GrPoint3&, float) { NotBuilt(); }
void PropsRender(Props*, uint32_t, float, uint32_t, CArray<HGrModel>*, CArray<HGrModel>*) { NotBuilt(); }
void PropsSetStreaming(Props*, bool) { NotBuilt(); }
int32_t PropsFindById(Props*, uint32_t) { return -1; }
uint32_t PropsGetCount(Props*) { return 0; }
HModel   PropsGetModel(Props*, uint32_t) { return nullptr; }
bool     PropsHitBounds(Props*, uint32_t, const GrPoint3&, const GrPoint3&, float*) { return false; }
bool     PropsHitModel(Props*, uint32_t, const GrPoint3&, const GrPoint3&, float*) { return false; }
bool     PropsIntersect(Props*, const GrPoint3&, const GrPoint3&, float*, uint32_t*, uint32_t*) { return false; }
bool     PropsQueryAltitude(Props*, uint32_t, uint32_t, const GrPoint3&, float, float*) { return false; }


void PathGetTileMap(PathState*, uint32_t dims[2], uint8_t** bytes) {
  NotBuilt();
  dims[0] = dims[1] = 0;
  *bytes            = nullptr;
}
void PathRenderDebug(PathState*, CArray<HGrModel>*) { NotBuilt(); }
