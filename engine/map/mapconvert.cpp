// The data download's conversion of received terrain textures (kept apart
// from the facade: the download links no renderer).
#include "engine/map/map.h"
#include "engine/map/terrain.h"

bool MapConvertTexture(uint32_t bytes, const void* data, CArray<uint8_t>* out) {
  return TerrainConvertTexture(bytes, data, out);
}
