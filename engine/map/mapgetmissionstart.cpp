// The current map's mission start (kept apart: the loading screen's test
// doubles supply their own).
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"

void MapGetMissionStart(GrPoint3* position, GrPoint3* facing) {
  const MapData* map = static_cast<const MapData*>(PropGet(PROP_SLOT_MAP));
  if (!map) {
    // A failed load or a window after MapClose: a zero start, not a crash.
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "Map: MapGetMissionStart without an open map");
    }
    *position = *facing = GrPoint3{0, 0, 0};
    return;
  }
  *position = GrPoint3{map->mission.position[0], map->mission.position[1], map->mission.position[2]};
  *facing   = GrPoint3{map->mission.facing[0], map->mission.facing[1], map->mission.facing[2]};
}
