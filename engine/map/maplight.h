#pragma once
// The map's static point lights: read from its Light chunk, each becomes a
// point light of the graphics layer for as long as the map exists.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

constexpr uint32_t MAP_LIGHT_SIGNATURE = 0x4554494C;  // "LITE"
constexpr uint32_t MAP_LIGHT_VERSION   = 2;
constexpr uint32_t MAP_LIGHT_HEADER    = 7;
constexpr uint32_t MAP_LIGHT_RECORD    = 24;

struct MapLightEntry {
  float   position[3];
  uint8_t color[3];  // r, g, b
  float   intensity;
  float   nearDist, farDist;
};

struct MapLight {
  CArray<MapLightEntry> entries;
  CArray<HGrLight>      lights{64};
};

MapLight* MapLightCreate();
// Adds the lights of a Light chunk; false (logged) when the chunk is
// damaged or of another version.
bool      MapLightLoad(MapLight* set, uint32_t bytes, const void* data);
// Closes every light and frees the set; null does nothing.
void      MapLightDestroy(MapLight* set);
// Appends the entry and makes its light; its index.
uint32_t  MapLightAdd(MapLight* set, const MapLightEntry& entry);
// The intensity of a record's intensity byte.
float     MapLightIntensity(uint8_t value);
