// The zone set's public life cycle: made empty or from the expanded chunk,
// the stripped chunk expanded, the terrain and environment handed over.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/mapdata.h"
#include "engine/map/zones/zoneset.h"

using namespace IZones;

namespace {

// The detail factor is read once here and sizes the level windows; the caller owns the set.
ZoneSet* NewSet(const MathRect& mapRect, uint32_t flags) {
  ZoneSet*    set     = new ZoneSet;
  const float rect[4] = {mapRect.x0, mapRect.y0, mapRect.x1, mapRect.y1};
  ZoneMapInit(&set->map, rect, flags, Detail());
  return set;
}

}  // namespace

ZoneSet* ZonesCreate(const MathRect& mapRect, uint32_t flags) {
  ZoneSet* set = NewSet(mapRect, flags);
  ZoneSetFileZones(set, mapRect);
  return set;
}

// The chunk is read before the zones are filed, because filing takes its bounds from their
// vertices. A chunk that fails to read yields null, and the partly filled set is deleted.
ZoneSet* ZonesCreateFromData(const MathRect& mapRect, uint32_t flags, uint32_t dataLength, const void* data,
                             const wchar_t* deps) {
  ASSERTMSG(!dataLength || data, "!bloatDataLength || bloatData");
  ZoneSet* set = NewSet(mapRect, flags);
  if (!ReadExpandedChunk(&set->data, dataLength, static_cast<const uint8_t*>(data), deps)) {
    delete set;
    return nullptr;
  }
  ZoneSetFileZones(set, mapRect);
  ClustersBuildAtlas(set);
  return set;
}

bool ZonesBloat(const MapConvertState* state, uint32_t stripDataLength, const void* stripData,
                CArray<uint8_t>* buffer) {
  ASSERTMSG(!stripDataLength || stripData, "!stripDataLength || stripData");
  ASSERTMSG(buffer, "buffer");
  ASSERT(state);
  const MathRect&      r       = state->params.rect;
  const float          rect[4] = {r.x0, r.y0, r.x1, r.y1};
  // Expanding into a local vector leaves the caller's buffer untouched when the chunk is refused.
  std::vector<uint8_t> out;
  if (!BloatChunk(rect, stripDataLength, static_cast<const uint8_t*>(stripData), &out))
    return false;
  buffer->Add((uint32_t)out.size(), out.data());
  return true;
}

// The destructor empties the cells, releasing their prop models, and then releases the clusters
// and the atlas. Terrain and environment are not deleted with the set.
void ZonesDestroy(ZoneSet* zones) {
  ASSERTMSG(zones, "zones");
  delete zones;
}

// Only stores the pointer, and no cell is filled here. The set does not own the terrain, so it
// must stay alive while cells are being filled.
void ZonesSetTerrain(ZoneSet* zones, TrnTerrain* terrain) {
  ASSERTMSG(zones, "zones");
  zones->terrain = terrain;
}

void ZonesSetEnvironment(ZoneSet* zones, Environment* environment) {
  ASSERTMSG(zones, "zones");
  zones->environment = environment;
}
