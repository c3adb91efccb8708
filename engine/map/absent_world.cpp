// The terrain's lighting and overlays and the path, props, zones and sight
// queries are not built yet: no prop, zone, path or sight object is ever
// made (their map members stay null).
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/path.h"
#include "engine/map/props.h"
#include "engine/map/sight.h"
#include "engine/map/terrain.h"
#include "engine/map/zones.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Terrain drawing, path, props, zones and sight: not built");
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

void ZonesUpdate(ZoneSet*, const GrPoint3&, const GrPoint3&) { NotBuilt(); }
void ZonesRender(ZoneSet*, uint32_t, float, float, uint32_t, CArray<HGrModel>*) { NotBuilt(); }
void ZonesSetStreaming(ZoneSet*, bool) { NotBuilt(); }

void PathMoveDir(PathState*, const PathPoint&, const GrPoint2&, float, uint32_t, uint32_t, uint32_t* count, PathPoint*) {
  NotBuilt();
  *count = 0;
}
void PathFindPath(PathState*, const PathPoint&, const PathPoint&, float, uint32_t, uint32_t* count, PathPoint*) {
  NotBuilt();
  *count = 0;
}
bool PathIsWalkable(PathState*, const MathRect&, const PathPoint&) { return true; }
bool PathFixPoint(PathState*, PathPoint*) { return true; }
void PathGetTileMap(PathState*, uint32_t dims[2], uint8_t** bytes) {
  NotBuilt();
  dims[0] = dims[1] = 0;
  *bytes            = nullptr;
}
uint32_t PathFindPortal(PathState*, uint32_t, uint32_t) { return 0; }
void     PathBlockPortal(PathState*, uint32_t) { NotBuilt(); }
void     PathUnblockPortal(PathState*, uint32_t) { NotBuilt(); }
bool     PathGetProp(PathState*, uint32_t, uint32_t*, uint32_t*) { return false; }
bool     PathIsInSync(PathState*) { return true; }
void     PathRenderDebug(PathState*, CArray<HGrModel>*) { NotBuilt(); }

bool SightTest(Sight*, const GrPoint3&, const GrPoint3&, uint32_t, float*, float) { return false; }
void SightSetFlags(Sight*, uint32_t, uint32_t) { NotBuilt(); }
