#pragma once
// Terrain texturing: the texturing record of a terrain, its settings and
// setters, the corner ordering of cells, the phases of a chunk's texture
// task and the chunk's final textures and materials.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/rand.h"
#include "engine/gr/gr.h"
#include "engine/map/terrain/trnatlas.h"

struct TrnTerrain;
namespace ITerrain {
struct TextureTask;
}

// Tile textures a terrain takes at most (tile ids 0..62).
constexpr uint32_t MAP_TILE_MAX_COUNT = 63;

// Shader material kinds, for the program states.
enum : uint32_t { TRN_PROGRAM_FULL_LIT = 0, TRN_PROGRAM_FULL_PASSES = 1, TRN_PROGRAM_CHUNK_LIT = 2 };

struct TrnTexture {
  uint32_t          m_displayMode  = 0;
  uint32_t          altMaterials   = 0;
  HGrTexture        m_overlayTexture = nullptr;
  uint32_t          texQuality     = 0;
  float             ambient        = 0.55f;
  float             diffuse        = 0.7f;
  uint32_t          lightColor     = 0;
  float             elevation      = 0.6981317f;
  float             lightDir[3]    = {0.7660444f, 0.0f, 0.6427876f};
  CArray<uint16_t>  m_tileColors;  // per tile id, RGB565
  TrnTileAtlas      m_atlas;       // holds the tile records by tile id
  // Per tile id: its low-resolution image (level table of 4 cell-major
  // levels).
  CArray<const void*> m_loTiles;
  CArray<wchar_t*>  tileTextures;  // the names as set
  RandSeq           m_rand         = {0, 0};
  int32_t           m_classified[2] = {-1, -1};
  uint8_t           m_cornerOrder[1024] = {};
  // Work of the texture task on one chunk: its shadow bitmap, its light
  // rows, the encoded light map and the chunk image being composed.
  uint8_t*          m_shadow   = nullptr;  // 272 rows of 34 bytes
  uint8_t*          m_lightBuf = nullptr;  // 256 x 256
  CArray<uint8_t>   m_lightMap;
  bool              m_hasLightMap = false;
  void**            m_loResBuffer = nullptr;  // DXT1 image block (image library)
  uint32_t          m_programState[3] = {1, 1, 1};
  HGrMaterialProgram m_programs[6] = {};  // made on first use (trntexmat.h)
  uint32_t          m_layerFlags   = 0x180;
  float             normalScale    = 1.0f;
  float             shinyHeight    = 0.0f;
  wchar_t*          shinyTexture   = nullptr;  // name, or none
  HGrTexture        m_shinyTex     = nullptr;  // loaded, or the first shiny form's substitute
  float             shinyScale     = 0.0f;
  float             shinyStrength  = 0.0f;
  // Faults of the map data reported once per terrain.
  bool              m_loggedDropped = false;
  bool              m_loggedTileId  = false;
};

void TrnTexInit(TrnTexture* tex);
void TrnTexDestroy(TrnTexture* tex);
// Frees the chunk image and light map being made (a cancelled task).
void TrnTexFreeScratch(TrnTexture* tex);

void TerrainSetTileTextures(TrnTerrain* terrain, uint32_t count, const wchar_t* const* names);
void TerrainSetAmbient(TrnTerrain* terrain, float ambient);
void TerrainSetDiffuse(TrnTerrain* terrain, float diffuse);
void TerrainSetLightAngle(TrnTerrain* terrain, float elevation);
void TerrainSetLightColor(TrnTerrain* terrain, uint32_t rgb565);
void TerrainSetLightColorRgb(TrnTerrain* terrain, uint8_t blue, uint8_t green, uint8_t red);
void TerrainSetAltMaterials(TrnTerrain* terrain, bool on);
// Mode 0 normal, 1 the overlay texture over the terrain (refused, logged,
// while no overlay texture is set).
void TerrainSetDisplayMode(TrnTerrain* terrain, uint32_t mode);
void TerrainSetShiny(TrnTerrain* terrain, const wchar_t* texture, float strength, float scale, float normalScale,
                     float height);
void TrnTexSetQuality(TrnTerrain* terrain, uint32_t quality);
// Opens a new generation over the whole terrain: every chunk is textured
// again.
void TrnTexRetexture(TrnTerrain* terrain);

// The tile colour list: one RGB565 colour per tile texture (the tile's
// average colour, 0xFFFF for a solid substitute), and its count; the map
// core's developer view paints the ground with it.
const uint16_t* TerrainGetTileColors(TrnTerrain* terrain, uint32_t* count);

// The corner-order byte of four corner priorities (corners 0 (x, y),
// 1 (x + 1, y), 2 (x, y + 1), 3 (x + 1, y + 1)): the corners by ascending
// priority, two bits each from the lowest bits.
uint8_t TrnTexCornerOrder(const uint8_t priority[4]);
// The corner-order bytes of a chunk's cells (cached for the last chunk).
void    TrnTexClassifyChunk(TrnTerrain* terrain, uint32_t cx, uint32_t cy);

// Overlay groups of a cell: every run of one priority above the base's, the
// tile of its first corner and the mask of its corners (at most 3).
struct TrnTexGroup {
  uint8_t tile, mask;
};
uint32_t TrnTexOverlayGroups(TrnTerrain* terrain, const uint8_t ids[4], uint8_t order, TrnTexGroup out[3]);
// Logs once per terrain that a cell or quad dropped overlay groups that did
// not fit.
void     TrnTexLogDropped(TrnTerrain* terrain);
// Level b of the low-resolution image of a tile id; an id past the tile
// list gives the solid substitute (logged once per terrain).
const uint8_t* TrnTexLoTile(TrnTerrain* terrain, uint32_t id, uint32_t level);
// The solid white low-resolution image (a level table).
const void* TrnTexSolidLoTile();

// One phase of the chunk's texture task under the budget: 0 nothing done
// (the budget is short), 1 a phase done, 2 the task is over (the chunk is
// not built, or its textures and material are given).
uint32_t TrnTexStep(TrnTerrain* terrain, ITerrain::TextureTask* task, int64_t* budget);
