// The zone map's level windows and the zones' partition.
#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "engine/map/zones/zoneset.h"

namespace IZones {

void ZoneMapInit(ZoneMap* map, const float mapRect[4], uint32_t mapFlags, uint32_t detail) {
  std::copy(mapRect, mapRect + 4, map->mapRect);
  map->mapFlags     = mapFlags;
  map->detail       = detail;
  map->propsInvalid = true;
  // Outside the map, so that the first update fills every window.
  map->camera[0] = 2 * mapRect[0] - mapRect[2];
  // With the x before it, this is one map width left of the map and one map height above it: a map
  // from (0, 0) to (1000, 1000) starts with its camera at (-1000, 2000).
  map->camera[1] = 2 * mapRect[3] - mapRect[1];
  map->camera[2] = 0;
  for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l) {
    ZoneLevel&  level = map->levels[l];
    // Cell size doubles with the level: 96 units at level 0, 192 at level 1.
    const float size  = (float)(96u << l);
    for (int i = 0; i < 4; ++i)
      level.mapCells[i] = (int32_t)std::nearbyint(mapRect[i] / size);
    level.w = level.h = 2 * HalfWindow(l, detail);
    level.cells.assign((size_t)level.w * level.h, 0);
    std::fill(level.window, level.window + 4, 0);
    level.origin[0] = level.origin[1] = 0;
    level.ring[0] = level.ring[1] = 0;
  }
}

void ZoneSetFileZones(ZoneSet* set, const MathRect& mapRect) {
  PartitionCreate(&set->partition, mapRect, ZONE_PARTITION_TILES);
  const std::vector<Zone>& zones = set->data.zones;
  // Sized in one go before the loop, because the partition is handed pointers into this vector;
  // resizing it later would leave them dangling.
  set->entries = std::vector<ZoneEntry>(zones.size());
  for (uint32_t i = 0; i < zones.size(); ++i) {
    const Zone&  z  = zones[i];
    // firstVertex counts x, y pairs, hence the 2. The first vertex seeds the box unchecked, so a
    // zone needs at least one.
    const float* xy = &set->data.vertices[(size_t)z.firstVertex * 2];
    MathRect     r{xy[0], xy[1], xy[0], xy[1]};
    for (uint32_t v = 1; v < z.vertexCount; ++v) {
      r.x0 = std::min(r.x0, xy[2 * v]);
      r.x1 = std::max(r.x1, xy[2 * v]);
      r.y0 = std::min(r.y0, xy[2 * v + 1]);
      r.y1 = std::max(r.y1, xy[2 * v + 1]);
    }
    set->entries[i].zone = i;
    PartitionUpdateRect(&set->partition, &set->entries[i].entry, r);
  }
}

// Finds candidates by their bounding boxes only; the polygons are not tested. The search writes
// stamps into the entries, so two searches of one set must not overlap.
void ZoneSetFindZones(ZoneSet* set, const MathRect& rect, std::vector<uint32_t>* found) {
  found->clear();
  if (set->entries.empty())
    return;
  PartitionQueryRect(&set->partition, PartitionGetRange(&set->partition, rect));
  const uint32_t query = PartitionNextQuery(&set->partition);
  for (unsigned c = 0; c < PartitionResultCount(&set->partition); ++c) {
    IPartitionEntry* const* entries;
    const unsigned          n = PartitionResultEntries(&set->partition, c, &entries);
    for (unsigned i = 0; i < n; ++i) {
      // An entry can turn up in several result lists; the stamp of this query marks those already
      // taken.
      if (entries[i]->stamp == query)
        continue;
      entries[i]->stamp = query;
      found->push_back(reinterpret_cast<const ZoneEntry*>(entries[i])->zone);
    }
  }
  std::sort(found->begin(), found->end());
}

}  // namespace IZones
