// Map lights.
#include "engine/map/maplight.h"

#include <cstring>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"

namespace {
uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
}  // namespace

// The factor is 15/64, so the byte range spans -30 to just under 30 in even steps: byte 192 gives
// 45 - 30 = 15.
float MapLightIntensity(uint8_t value) { return (float)value * 0.234375f - 30.0f; }

MapLight* MapLightCreate() { return new MapLight; }

bool MapLightLoad(MapLight* set, uint32_t bytes, const void* data) {
  const uint8_t* d = static_cast<const uint8_t*>(data);
  // The size test must stay first: it keeps the header reads inside a short chunk and the
  // subtraction below from wrapping.
  if (bytes < MAP_LIGHT_HEADER || Read32(d) != MAP_LIGHT_SIGNATURE || d[4] != MAP_LIGHT_VERSION) {
    LogMsg(2, "MapLight: no Light header of version %u", MAP_LIGHT_VERSION);
    return false;
  }
  uint32_t count = d[5] | d[6] << 8;
  // Two lights need 48 bytes after the header. Surplus bytes are accepted, a shortfall rejects the
  // chunk before any light is added.
  if ((uint64_t)count * MAP_LIGHT_RECORD > bytes - MAP_LIGHT_HEADER) {
    LogMsg(2, "MapLight: %u lights announced, %u bytes present", count, bytes - MAP_LIGHT_HEADER);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = d + MAP_LIGHT_HEADER + i * MAP_LIGHT_RECORD;
    MapLightEntry  e;
    for (int k = 0; k < 3; ++k)
      e.position[k] = (float)(int32_t)Read32(r + 4 * k);
    // Distances convert as unsigned, while the position above goes through int32_t so that
    // 0xFFFFFFFF becomes -1.
    e.nearDist = (float)Read32(r + 12);
    e.farDist  = (float)Read32(r + 16);
    memcpy(e.color, r + 20, 3);
    e.intensity = MapLightIntensity(r[23]);
    MapLightAdd(set, e);
  }
  return true;
}

uint32_t MapLightAdd(MapLight* set, const MapLightEntry& entry) {
  uint32_t index = set->entries.Count();
  set->entries.Add(entry);
  HGrLight light = GrLightCreate(GR_LIGHT_OMNI, entry.color, entry.intensity);
  // A null handle is stored too, so that entries and lights keep matching indices.
  set->lights.Add(light);
  if (light) {
    GrLightSetPosition(light, GrPoint3{entry.position[0], entry.position[1], entry.position[2]}, false);
    GrLightSetRange(light, entry.nearDist, entry.farDist);
  }
  return index;
}

void MapLightDestroy(MapLight* set) {
  if (!set)
    return;
  for (HGrLight light : set->lights)
    HandleRelease(light);
  delete set;
}
