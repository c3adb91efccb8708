// The map core's conversion of a received terrain tile texture into its
// expanded file form (kept apart from the tile records so that the map
// core's doubles can stand in for either).
#include "engine/map/terrain.h"
#include "engine/map/terrain/trntile.h"

bool TerrainConvertTexture(uint32_t bytes, const void* data, CArray<uint8_t>* out) {
  return TrnTileExpand(bytes, data, out);
}
