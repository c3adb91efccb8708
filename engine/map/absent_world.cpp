// The terrain's lighting and overlays and the path's debug view are not
// built yet.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/path.h"
#include "engine/map/terrain.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Terrain drawing and path: not built");
  }
}
}  // namespace

void PathRenderDebug(PathState*, CArray<HGrModel>*) { NotBuilt(); }
