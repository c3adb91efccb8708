#pragma once
// Terrain chunks: the unit in which the terrain is built, drawn and refined
// (32 x 32 cells, 33 x 33 samples shared with the neighbours, 3,072 units a
// side). The chunk grid holds one record pointer per chunk coordinate and
// keeps destroyed records on a free list for reuse; install swaps a chunk's
// pending geoset, index list and material into its render model.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"
#include "engine/map/terrain/mapiter.h"
#include "engine/map/terrain/trnbox.h"

struct TrnTerrain;
struct MathRect;

enum : uint32_t {
  CHUNK_FLAG_WANTS_FULL               = 0x1,
  CHUNK_FLAG_AWAITING_TRIANGULATION   = 0x2,
  CHUNK_FLAG_AWAITING_MODELING        = 0x4,
  CHUNK_FLAG_AWAITING_INSTALL         = 0x8,
  CHUNK_FLAG_BUILT                    = 0x10,
  CHUNK_FLAG_GEOMETRY                 = 0x20,
  CHUNK_FLAG_LIGHTING                 = 0x40,
  CHUNK_FLAG_TEXTURING                = 0x80,
  CHUNK_FLAG_DESTROYED                = 0x100,
  CHUNK_FLAG_NEW                      = 0x200,
  CHUNK_FLAG_MODEL_FULL               = 0x400,
  CHUNK_FLAG_UNTRIANGULATED           = 0x800,
  CHUNK_FLAG_RETRIANGULATE            = 0x1000,
  CHUNK_FLAG_FULL                     = 0x2000,
  CHUNK_FLAG_ALL_BOXES                = 0x4000,
  CHUNK_FLAG_GEOSET_FULL              = 0x8000,
  CHUNK_FLAG_MATERIAL_FULL            = 0x10000,
  CHUNK_FLAG_QUEUED_BUILD             = 0x20000,
  CHUNK_FLAG_QUEUED_LIGHT             = 0x40000,
  CHUNK_FLAG_QUEUED_PREDECIMATE       = 0x80000,
  CHUNK_FLAG_QUEUED_TEXTURE           = 0x100000,
  CHUNK_FLAGS_RESET                   = CHUNK_FLAG_NEW | CHUNK_FLAG_UNTRIANGULATED,
};
static_assert(CHUNK_FLAGS_RESET == 0x0A00, "reset flags");

struct TrnChunkCoord {
  uint32_t x, y;
};

struct TrnSplitNode {
  uint32_t      box;
  TrnSplitNode* next;
};
struct TrnSplitList {
  uint32_t      m_count = 0;
  TrnSplitNode* head    = nullptr;
};

struct TrnIndexBuffer {
  uint32_t  count       = 0;
  uint32_t  vertexCount = 0;
  uint16_t* indices     = nullptr;
};

struct TrnChunk {
  TrnChunkCoord  m_coord;
  float          m_corner[2];  // world x0 (left), y1 (top)
  TrnChunk*      m_neighbours[DIRECTIONS];
  float          m_distance;
  float          m_cornerHeights[4];  // top-left, top-right, bottom-left, bottom-right
  uint8_t*       m_errorField;        // 341 bytes, after the peak field in one allocation
  TrnIndexBuffer m_indexBuffer;
  uint16_t*      m_peakField;         // 341 vertex ids
  float          m_maxHeight, m_minHeight;
  TrnChunkBox    m_newTree, m_prevTree;
  TrnChunkBox*   m_tree;
  uint32_t       m_chunkFlags;
  int32_t        m_level, m_texLevel;
  uint32_t       m_triCount;
  TrnSplitList   m_edgeSplits[DIRECTIONS];
  uint8_t        m_pendingFrom, m_splitsToBeSent;
  HGrGeoset      m_geoset, m_pendingGeoset;
  HGrMaterial    m_material, m_pendingMaterial;
  HGrModel       m_model;
  HGrTexture     m_lightTex;
  HGrModel       m_debugModel;
  TrnChunk*      m_freePrev;
  TrnChunk*      m_freeNext;

  bool FlagTest(uint32_t f) const { return (m_chunkFlags & f) != 0; }
  void FlagSet(uint32_t f) { m_chunkFlags |= f; }
  void FlagClear(uint32_t f) { m_chunkFlags &= ~f; }
};
inline bool ChunkIsBuilt(const TrnChunk* chunk) { return chunk && chunk->FlagTest(CHUNK_FLAG_BUILT); }

struct TrnChunkGrid {
  TrnChain          chain;
  CArray<TrnChunk*> chunks;
  Tiled2dDims       m_gridDims = {0, 0};
  TrnChunk*         freeHead   = nullptr;
  TrnChunk*         freeTail   = nullptr;
};

// Chunk rectangle {x0, y0, x1, y1}, ends exclusive.
struct TrnChunkRect {
  uint32_t x0, y0, x1, y1;
  bool     IsEmpty() const { return x0 >= x1 || y0 >= y1; }
  bool     Contains(uint32_t x, uint32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

void      TrnChunkGridInit(TrnChunkGrid* grid, Tiled2dDims terrainDims);
void      TrnChunkGridFree(TrnChunkGrid* grid);
TrnChunk* TrnChunkGridGet(TrnChunkGrid* grid, TrnChunkCoord coord);
// Checks a rectangle against the grid (the row-major walks use it).
void      TrnChunkGridCheckRect(const TrnChunkGrid* grid, const TrnChunkRect& rect);
TrnChunk* TrnChunkGridCreate(TrnChunkGrid* grid, TrnChunkCoord coord);
void      TrnChunkGridDestroy(TrnChunkGrid* grid, TrnChunkCoord coord);
void      TrnChunkReset(TrnChunk* chunk, TrnChunkGrid* grid);
void      TrnChunkFreeResources(TrnChunk* chunk);
void      TrnChunkSetCoord(TrnChunk* chunk, TrnChunkCoord coord, const MathRect& terrainRect);
void      TrnChunkSetCorners(TrnChunk* chunk, const float heights[4]);
void      TrnChunkSetGeoset(TrnChunk* chunk, HGrGeoset geoset);
void      TrnChunkSetMaterial(TrnChunk* chunk, HGrMaterial material);
HGrTexture TrnChunkSetLightTex(TrnChunk* chunk, HGrTexture texture);
void      TrnChunkInstall(TrnChunk* chunk, TrnTerrain* terrain);
