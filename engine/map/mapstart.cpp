// The current map's start points.
#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "engine/map/mapdata.h"

namespace {
const MapData* Current() { return static_cast<const MapData*>(PropGet(PROP_SLOT_MAP)); }
}  // namespace

const MapMissionStart* MapGetStartPoint(uint32_t type, uint32_t index) {
  ASSERTMSG(type < MAP_MISSION_START_TYPES, "type < MAP_MISSION_START_TYPES");
  const MapData* map = Current();
  ASSERTMSG(map, "map");
  const CArray<MapMissionStart>& list = map->mission.starts[type];
  return index < list.Count() ? &list[index] : nullptr;
}

uint32_t MapGetStartPointCount(uint32_t type) {
  ASSERTMSG(type < MAP_MISSION_START_TYPES, "type < MAP_MISSION_START_TYPES");
  const MapData* map = Current();
  ASSERTMSG(map, "map");
  return map->mission.starts[type].Count();
}
