// The visibility grid's developer view: its picture needs the terrain's tile
// colours, not built yet; nothing is drawn.
#include "base/rtl/log.h"
#include "engine/map/mapvis.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "MapVis: the developer view is not built");
  }
}
}  // namespace

void MapVisRenderDebug() { NotBuilt(); }
void MapVisAddDebugBoxes(CArray<HGrModel>*) { NotBuilt(); }
void MapVisAddDebugQuad(CArray<HGrModel>*) { NotBuilt(); }
