#pragma once
// The chunk grid of a terrain: one chunk record pointer per chunk coordinate.
// The records and their level of detail come with the chunk code; here the
// grid is made and freed with the terrain.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/terrain/mapiter.h"

struct TrnChunk;

struct TrnChunkGrid {
  Tiled2dDims       m_gridDims = {0, 0};
  CArray<TrnChunk*> chunks;
};

void TrnChunkGridInit(TrnChunkGrid* grid, Tiled2dDims terrainDims);
void TrnChunkGridFree(TrnChunkGrid* grid);
