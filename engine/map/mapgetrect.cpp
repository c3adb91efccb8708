// The current map's world rect (kept apart: the UI's test doubles supply
// their own).
#include "base/rtl/propctx.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"

void MapGetRect(MathRect* out) {
  const MapData* map = static_cast<const MapData*>(PropGet(PROP_SLOT_MAP));
  // No map open yet: an empty rect.
  *out = map ? map->params.rect : MathRect{};
}
