#pragma once
// The tile atlas of full-detail chunks: every tile texture's 256 x 256 image
// copied once into one DXT3 texture (a default slot first, then tile ids in
// order), and the three layers of each full-detail quad (the base tile's
// variant quadrant and up to two overlay shapes) as texture coordinates
// into it.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

struct TrnTerrain;
struct TrnTexture;
struct TrnTileTexture;
struct TrnFullVertex;

constexpr uint32_t HTILE_TEXEL_CX = 256;
constexpr uint32_t HTILE_TEXEL_CY = 256;
// A layer entry: tile id in the low 16 bits, shape in the high 16 bits.
constexpr uint32_t TRN_LAYER_NONE = 0xFFFF0000;

constexpr uint32_t TRN_ATLAS_HASH_SLOTS = 8;

struct TrnTileAtlas {
  HGrTexture m_texture     = nullptr;
  float      m_slotUV[2]   = {0, 0};  // top-left of the next free slot
  uint32_t   m_advTilePos[2] = {0, 0};
  float      m_defaultUV[2] = {0, 0};
  uint32_t   m_tileDims[2] = {0, 0};  // slots across, down
  float      m_stepUV[2]   = {0, 0};
  float      m_texelUV[2]  = {0, 0};
  float      m_defaultCentre[2] = {0, 0};
  float      m_quadW = 0, m_quadH = 0;
  float      m_quadOrigin[4][2] = {};
  CArray<TrnTileTexture*> m_tiles;  // by tile id; the records are the atlas's
  // The records by name: 8 slots of a case-insensitive string hash.
  CArray<TrnTileTexture*> m_nameHash[TRN_ATLAS_HASH_SLOTS];
};

void TrnAtlasInit(TrnTileAtlas* atlas);
// Deletes every tile record and releases the atlas texture.
void TrnAtlasDestroy(TrnTileAtlas* atlas);
// Rebuilds the atlas for n tiles (at most MAP_TILE_MAX_COUNT) and adds the
// default slot.
void TrnAtlasReset(TrnTileAtlas* atlas, uint32_t n);
// Places the tile in the next slot and adds it to the name hash; the atlas
// takes its high-resolution image.
void TrnAtlasAddTile(TrnTileAtlas* atlas, TrnTileTexture* tile);
// The record of that name (ignoring case; the first added of equal names), or
// none.
TrnTileTexture* TrnTileTextureFind(TrnTileAtlas* atlas, const wchar_t* name);
// The name hash's slot of a name.
uint32_t        TrnAtlasHashSlot(const wchar_t* name);

// The three layer entries of a quad: four corner tile ids, its corner-order
// byte and stored variant (0: from the texturing sequence, which advances
// once a quad either way). Groups that do not fit are left out (logged once
// a terrain).
void TrnAtlasQuadLayers(TrnTerrain* terrain, const uint8_t ids[4], uint8_t order, uint32_t variant,
                        uint32_t entries[3]);
// Texture coordinates of a layer entry at the four corners (u, v pairs in
// corner order 0, 1, 2, 3).
void TrnAtlasLayerUVs(TrnTerrain* terrain, uint32_t entry, float uv[4][2]);
// Chooses the quad's layers and writes their coordinates into its four
// vertices.
void TrnBlendHiQuad(TrnTexture* tex, TrnTerrain* terrain, const uint8_t ids[4], uint8_t order, uint32_t variant,
                    TrnFullVertex* quad);
