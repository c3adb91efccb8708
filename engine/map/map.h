#pragma once
// The world map core's expanders of received files: what the download layer
// asks of it before a map or terrain texture is stored.

#include <cstdint>

#include "base/rtl/array.h"

// Expands a received map and writes its expanded stream into the archive
// itself; false on failure (the map is corrupt).
bool MapRebloat(uint32_t fileId, uint32_t bytes, const void* data);
// Converts a terrain texture (data beginning with "ATTX") into *out; its
// result is not relied on (an empty *out stores the data as received).
bool MapConvertTexture(uint32_t bytes, const void* data, CArray<uint8_t>* out);

// Declared here for callers; built with the world map core.
// Map preferences: 1 reflections, 2 terrain quality, 3 no level of detail.
void MapSetPref(uint32_t pref, uint32_t value);
void MapApplyTerrainPrefs();
