// The server's prop messages, passed to the props of the current map by id;
// nothing happens when no prop has the id.
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/props.h"

namespace {
int32_t Find(const char* what, uint32_t propId) {
  MapData* map = MapDataRequired(what);
  return map && map->props ? PropsFindById(map->props, propId) : -1;
}
Props* Current() { return MapDataRequired("props")->props; }
}  // namespace

void MapPropSetAnim(uint32_t propId, uint32_t animHash, uint32_t mode) {
  int32_t index = Find("MapPropSetAnim", propId);
  if (index >= 0)
    PropsSetAction(Current(), (uint32_t)index, animHash, mode);
}

// States 1 and 2 restore blit textures 1 and 2 (a colour cleared).
void MapPropSetState(uint32_t propId, uint32_t state) {
  int32_t index = Find("MapPropSetState", propId);
  if (index >= 0)
    PropsResetBlitTexture(Current(), (uint32_t)index, state);
}

void MapPropSetColor(uint32_t propId, const float shift[5]) {
  int32_t index = Find("MapPropSetColor", propId);
  if (index >= 0)
    PropsSetColor(Current(), (uint32_t)index, shift);
}

// The team's texture filler paints the prop, keyed by the flag (0: none).
void MapPropSetVisible(uint32_t propId, uint32_t flag, MapPropTextureFiller filler) {
  int32_t index = Find("MapPropSetVisible", propId);
  if (index >= 0)
    PropsSetPaintCallback(Current(), (uint32_t)index, filler ? flag : 0, filler);
}
