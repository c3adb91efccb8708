#pragma once
// Chunk level of detail: which boxes of a chunk are split (from the camera
// distance and each box's roughness), and the triangles of its leaf boxes,
// refined wherever a finer box or a forced split meets an edge, so that no
// crack opens between boxes of different size, within a chunk or across
// chunk borders. The result is an index list into the chunk's 33 x 33
// vertices, numbered coarse first.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/terrain/trnchunk.h"

struct TrnTerrain;
struct GrPoint3;

// {x, y, direction}: an edge of a chunk whose splits go to the neighbour in
// that direction.
struct TrnEdgeEntry {
  uint32_t x, y, direction;
};

// The level-of-detail scale (10.0 with the map's high-detail preference):
// the factor becomes the reciprocal of max(0.1, scale). With a terrain, its
// levels are evaluated again.
void  TerrainSetDetailScale(TrnTerrain* terrain, float scale);
float TrnLodDetailFactor();

float    TrnLodWeight(const GrPoint3& camera, const GrPoint3& point);
// Texture level of a chunk; reports bit 0 rebuild, bit 1 re-texture.
uint32_t TrnChunkEvalLevel(TrnChunk* chunk, TrnTerrain* terrain, const GrPoint3& camera);
void     TrnChunkPredecimate(TrnChunk* chunk, const GrPoint3& camera, CArray<TrnChunkCoord>* triangulateList);
// {changed, edge mask}
void     TrnChunkChooseBoxes(TrnChunk* chunk, const GrPoint3& camera, bool* changed, uint32_t* edgeMask);
void     TrnChunkTriangulate(TrnChunk* chunk, Tiled2dDims chunkCounts, CArray<TrnChunkCoord>* triangulateList,
                             CArray<TrnEdgeEntry>* edgeList);
void     TrnChunkRequestSplits(TrnChunk* chunk, CArray<TrnEdgeEntry>* edgeList);
void     TrnChunkSendSplits(TrnChunk* chunk, Tiled2dDims chunkCounts, TrnChunk* neighbour, uint32_t direction,
                            CArray<TrnEdgeEntry>* edgeList);
void     TrnChunkBuildIndices(TrnChunk* chunk);

// Split lists: nodes come from a shared pool; the pool's blocks are freed
// when the last list is given back.
void TrnSplitListsAdd(uint32_t count);
void TrnSplitListFree(TrnSplitList* list);
void TrnSplitListRelease(uint32_t count);
void TrnSplitPoolFree();
uint32_t TrnSplitPoolBlocks();
