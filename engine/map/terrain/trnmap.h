#pragma once
// The terrain's map data as imported: the tiled height grid and its
// per-chunk height ranges, the tile id grid, the tile type and surface type
// lists, the intensity grid, the shadow store and the variant map.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/map/terrain/mapiter.h"
#include "engine/map/terrain/trncodecshadow.h"

struct TrnTerrain;

constexpr uint32_t CHUNK_SIZE = 32;
constexpr float    XY_DIST    = 96.0f;

struct TrnChunkRange {
  float min, max;
};

struct TrnMapMgr {
  Tiled2dDims             dims = {0, 0};
  CTiled2d<float>         heights;
  CArray<TrnChunkRange>   ranges;
  CTiled2d<uint8_t>       tileIds;
  CArray<uint32_t>        surfaceTypes;
  CArray<uint8_t>         tileTypes;
  CTiled2d<uint8_t>       intensity;
  TrnShadowStore          shadows;
  Tiled2dDims             variantDims = {0, 0};
  CArray<uint8_t>         variantMap;

  uint32_t GetTileCount() const { return tileTypes.Count(); }
};

struct TrnChunkBounds {
  float x0, y0, x1, y1, z0, z1;
};

typedef Tiled2dCursor<float>   TrnMapIter;
typedef Tiled2dCursor<uint8_t> TrnMapTileIter;

void TrnMapMgrInit(TrnMapMgr* mgr, Tiled2dDims dims);
void TrnMapMgrFree(TrnMapMgr* mgr);
// Height ranges of the chunks [cx0, cx1) x [cy0, cy1) over their 33 x 33
// samples.
void TrnMapComputeRanges(TrnMapMgr* mgr, uint32_t cx0, uint32_t cy0, uint32_t cx1, uint32_t cy1);
void TrnMapComputeAllRanges(TrnMapMgr* mgr);
TrnChunkBounds TrnMapGetChunkBox(const TrnMapMgr* mgr, const MathRect& rect, uint32_t cx, uint32_t cy);

// Walkers over the sample rectangle {x0, y0, x1, y1} (x1, y1 exclusive, at
// most dims + 1) of the height grid and the tile id grid.
void TrnMapInitRectIter(TrnMapIter* iter, TrnTerrain* terrain, const uint32_t rect[4]);
void TrnMapInitTileIter(TrnMapTileIter* iter, TrnTerrain* terrain, const uint32_t rect[4]);
inline void  TrnMapIterNext(TrnMapIter* iter) { Tiled2dCursorNext(iter); }
inline float TrnMapIterRight(const TrnMapIter* iter) { return Tiled2dCursorRight(iter); }
inline float TrnMapIterBelow(const TrnMapIter* iter) { return Tiled2dCursorBelow(iter); }

uint32_t        TrnMapGetSurfaceType(const TrnTerrain* terrain, uint32_t x, uint32_t y);
const uint32_t* TrnMapGetSurfaceTypes(const TrnTerrain* terrain, uint32_t* count);
// All dims.x x dims.y heights by rows, the border left out.
void TrnMapCopyHeights(const TrnTerrain* terrain, Tiled2dDims* dims, CArray<float>* heights);
void TrnMapSetTileTypes(TrnMapMgr* mgr, uint32_t count, const uint8_t* types);
void TrnMapSetSurfaceTypes(TrnMapMgr* mgr, uint32_t count, const uint32_t* types);
