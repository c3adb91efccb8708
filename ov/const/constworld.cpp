// Worlds and the tile files of their world-map layers.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

// Twelve four-byte words make 48 bytes.
static_assert(sizeof(ConstWorld) == 48, "world rows are twelve words");

const ConstWorld* ConstWorldGetData(uint32_t world) {
  ASSERTMSG(world < arrsize(kWorlds), "index < arrsize(s_worldData)");
  return &kWorlds[world];
}

const ConstWorld* ConstWorldFind(uint32_t world) { return world < arrsize(kWorlds) ? &kWorlds[world] : nullptr; }

// Files are stored row by row. In a grid 16 wide, tile (3, 2) is entry 2 * 16 + 3 = 35. The count
// check catches a file list shorter than its grid.
static const wchar_t* TileFile(const ConstWorldTiles* layer, uint32_t world, uint32_t cx, ConstWorldTile tile) {
  uint32_t offset = tile.y * cx + tile.x;
  ASSERTMSG(offset < layer[world].count, "offset < files.count");
  return layer[world].files[offset];
}

// A world of WORLDS or more asserts, while a real world without tiles gives null. That test must
// come before the layer's row is read.
const wchar_t* ConstWorldMapGetChunkFile(uint32_t world, ConstWorldTile tile) {
  ASSERTMSG(world < WORLDS, "world < WORLDS");
  if (world >= WORLDS_WITH_TILES)
    return nullptr;
  const ConstWorld& w = kWorlds[world];
  // Each axis needs its own check: in a grid 16 wide, tile (16, 0) gives offset 16, which passes
  // the count check but names tile (0, 1).
  ASSERTMSG(tile.x < w.chunkCX, "chunk.x < worldData.chunkCX");
  ASSERTMSG(tile.y < w.chunkCY, "chunk.y < worldData.chunkCY");
  return TileFile(kWorldTilesChunk, world, w.chunkCX, tile);
}

const wchar_t* ConstWorldMapGetParchmentFile(uint32_t world, ConstWorldTile tile) {
  ASSERTMSG(world < WORLDS, "world < WORLDS");
  if (world >= WORLDS_WITH_TILES)
    return nullptr;
  const ConstWorld& w = kWorlds[world];
  // The parchment grid has its own size, so a tile valid for the chunk layer may be out of range
  // here.
  ASSERTMSG(tile.x < w.parchmentCX, "chunk.x < worldData.parchmentCX");
  ASSERTMSG(tile.y < w.parchmentCY, "chunk.y < worldData.parchmentCY");
  return TileFile(kWorldTilesParchment, world, w.parchmentCX, tile);
}

const wchar_t* ConstWorldMapGetSatelliteFile(uint32_t world, ConstWorldTile tile) {
  ASSERTMSG(world < WORLDS, "world < WORLDS");
  if (world >= WORLDS_WITH_TILES)
    return nullptr;
  const ConstWorld& w = kWorlds[world];
  ASSERTMSG(tile.x < w.satelliteCX, "chunk.x < worldData.satelliteCX");
  ASSERTMSG(tile.y < w.satelliteCY, "chunk.y < worldData.satelliteCY");
  return TileFile(kWorldTilesSatellite, world, w.satelliteCX, tile);
}

// For worlds and tiles that may be out of range: these give null where ConstWorldMapGetChunkFile
// asserts.
const wchar_t* ConstWorldMapFindChunkFile(uint32_t world, ConstWorldTile tile) {
  if (world >= WORLDS_WITH_TILES)
    return nullptr;
  const ConstWorld& w = kWorlds[world];
  if (tile.x >= w.chunkCX || tile.y >= w.chunkCY)
    return nullptr;
  return TileFile(kWorldTilesChunk, world, w.chunkCX, tile);
}
