// Fuzz target: expanded zone chunks. An input whose first byte is odd is
// the chunk itself; otherwise its 3-byte groups overwrite bytes of a sound
// chunk (position low, high, value). Whatever reads must hold together:
// every zone's vertices and coverage grid inside their arrays, one
// definition reference per zone, model list indices 1..n; the zone set made
// from it finds each zone at most once over the whole map.
#include <cstdlib>

#include "engine/map/zones/zonechunktest.h"
#include "engine/map/zones/zoneset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  std::vector<uint8_t> chunk;
  if (size && (data[0] & 1)) {
    chunk.assign(data + 1, data + size);
  } else {
    chunk = zonetest::Sound().Bytes();
    for (size_t i = 1; i + 3 <= size; i += 3)
      chunk[(data[i] | data[i + 1] << 8) % chunk.size()] = data[i + 2];
  }
  IZones::ZoneData d;
  if (!IZones::ReadExpandedChunk(&d, (uint32_t)chunk.size(), chunk.empty() ? nullptr : chunk.data(),
                                 zonetest::kDeps))
    return 0;
  uint64_t refs = 0;
  for (const IZones::Zone& z : d.zones) {
    if (z.vertexCount < 3 || z.vertexCount > IZones::ZONE_MAX_VERTICES ||
        ((uint64_t)z.firstVertex + z.vertexCount) * 2 > d.vertices.size() || !z.def)
      abort();
    if (z.bspRoot >= d.nodes.size())
      abort();
    IZones::BspPointInside(d.nodes, z.bspRoot, d.vertices[2 * z.firstVertex], d.vertices[2 * z.firstVertex + 1] + 1);
    const int64_t w = (int64_t)z.rect[2] - z.rect[0], h = (int64_t)z.rect[3] - z.rect[1];
    if (w < 0 || h < 0 || w % 4 || (uint64_t)z.coverageOffset + (uint64_t)(w / 4 * h) > d.coverage.size())
      abort();
  }
  for (uint32_t id = 1; id < d.defs.Slots(); ++id)
    if (const IZones::ZoneDef* def = d.defs.Find(id))
      refs += def->refCount;
  if (refs != d.zones.size())
    abort();
  for (size_t i = 0; i < d.models.size(); ++i)
    if (d.models[i].index != i + 1)
      abort();
  const MathRect map{0, 0, 6144, 6144};
  ZoneSet*       set = ZonesCreateFromData(map, 0, (uint32_t)chunk.size(), chunk.data(), zonetest::kDeps);
  if (!set || set->data.zones.size() != d.zones.size())
    abort();
  std::vector<uint32_t> found;
  IZones::ZoneSetFindZones(set, map, &found);
  for (size_t i = 0; i < found.size(); ++i)
    if (found[i] >= d.zones.size() || (i && found[i] <= found[i - 1]))
      abort();
  ZonesDestroy(set);
  return 0;
}
