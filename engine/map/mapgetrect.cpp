// The current map's world rect (kept apart: the UI's test doubles supply
// their own).
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"

void MapGetRect(MathRect* out) {
  const MapData* map = static_cast<const MapData*>(PropGet(PROP_SLOT_MAP));
  if (!map) {
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "Map: MapGetRect without an open map");
    }
  }
  *out = map ? map->params.rect : MathRect{};
}
