// The current map's start points.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/map/mapdata.h"

namespace {
// The open map; none (a failed load, a window after MapClose) is logged once
// and answers no start points.
const MapData* Current() {
  const MapData* map = static_cast<const MapData*>(PropGet(PROP_SLOT_MAP));
  if (!map) {
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "Map: start points without an open map");
    }
  }
  return map;
}
}  // namespace

const MapMissionStart* MapGetStartPoint(uint32_t type, uint32_t index) {
  ASSERTMSG(type < MAP_MISSION_START_TYPES, "type < MAP_MISSION_START_TYPES");
  const MapData* map = Current();
  if (!map)
    return nullptr;
  const CArray<MapMissionStart>& list = map->mission.starts[type];
  return index < list.Count() ? &list[index] : nullptr;
}

uint32_t MapGetStartPointCount(uint32_t type) {
  ASSERTMSG(type < MAP_MISSION_START_TYPES, "type < MAP_MISSION_START_TYPES");
  const MapData* map = Current();
  return map ? map->mission.starts[type].Count() : 0;
}
