#pragma once
// Chunk geometry: the 33 x 33 normal vertices of a chunk stored at their
// vertex ids (coarse first, so a coarse chunk draws a prefix), the 32 x 32
// separate quads of the full-detail form, sample normals and the quad index
// list.

#include <cstdint>

#include "engine/map/terrain/trnchunk.h"

struct TrnTerrain;
struct TrnUpdateMgr;

struct TrnVertex {
  float pos[3];
  float normal[3];
  float uv[2];
};
static_assert(sizeof(TrnVertex) == 32, "normal vertex");
struct TrnFullVertex {
  float pos[3];
  float normal[3];
  float layers[6];  // three layer texture coordinate pairs (texturing)
  float uv[2];      // the chunk's texture coordinates
};
static_assert(sizeof(TrnFullVertex) == 56, "full-detail vertex");

constexpr uint32_t TRN_FVF_NORMAL = 261;   // position, normal, one pair
constexpr uint32_t TRN_FVF_FULL   = 3845;  // position, normal, four pairs
constexpr uint32_t TRN_FULL_VERTICES = 4096;
constexpr uint32_t TRN_QUAD_INDICES  = 6144;

// Normal of sample (sx, sy) of the terrain: ((hR - hL) / 96, (hU - hD) / 96,
// -2), a missing neighbour taking the sample's own height.
void TrnSampleNormal(TrnTerrain* terrain, uint32_t sx, uint32_t sy, float out[3]);
void TrnBuildVertices(TrnUpdateMgr* mgr, TrnTerrain* terrain, TrnChunkCoord coord);
void TrnBuildFullVertices(TrnUpdateMgr* mgr, TrnTerrain* terrain, TrnChunkCoord coord);
void TrnQuadIndicesFill(uint16_t* indices);

// The debug overlay: ribbons 24 units wide, 50 units above the ground
// (height - 50), over the 33 samples of a chunk's sample column or row,
// as 66 positions (both sides of each sample in turn) and 64 triangles.
constexpr uint32_t TRN_RIBBON_VERTICES = 66;
constexpr uint32_t TRN_RIBBON_INDICES  = 192;
void      TrnChunkDebugRibbon(TrnTerrain* terrain, TrnChunkCoord coord, bool column, uint32_t k,
                              float (*out)[3]);
HGrGeoset TrnChunkDebugColumn(TrnTerrain* terrain, TrnChunkCoord coord, uint32_t column);
HGrGeoset TrnChunkDebugRow(TrnTerrain* terrain, TrnChunkCoord coord, uint32_t row);
// For a built chunk collected for drawing: while the terrain's debug display
// is on, gives the chunk its overlay (green ribbons along its top and left
// edges; blue ones along the middle column of the chunks in the second row
// from the top or bottom and the middle row of those in the second column
// from either side, the border chunks left out); while it is off, releases
// it.
void      TrnChunkDebugModel(TrnChunk* chunk, TrnTerrain* terrain);
