// The map facade's cube-map queries: the open map's samples (engine/map/cubemap).
#include "base/rtl/propctx.h"
#include "engine/map/cubemap/cubemap.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"

namespace {
MapData* Current() { return static_cast<MapData*>(PropGet(PROP_SLOT_MAP)); }
}  // namespace

HGrTextureCube MapGetNearestCubeMap(const GrPoint3& position) {
  MapData* map = Current();
  return map ? CubeMapGetNearest(map->cubeMaps, position) : nullptr;
}

HGrTextureCube MapGetCubeMap(uint32_t kind) {
  MapData* map = Current();
  return map ? CubeMapGetByKind(map->cubeMaps, kind) : nullptr;
}
