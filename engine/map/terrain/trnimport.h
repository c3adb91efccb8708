#pragma once
// The terrain chunk of a map file and its import into the terrain record.
// The chunk is a magic and a version, then tagged fields in a fixed order:
// header, heights, tile ids, tile types, surface types, variant map,
// intensity, shadows, optional shiny settings, end. The stripped form (what
// map files hold) codes the heights and packs the small lists; the expanded
// form, which the import reads, holds them plainly behind 32-bit lengths.

#include <cstdint>

#include "base/rtl/math.h"
#include "engine/map/mapchunk.h"
#include "engine/map/terrain/trnterrain.h"

constexpr uint32_t TRN_MAGIC   = 0x87821134;
constexpr uint32_t TRN_VERSION = 17;

enum : uint32_t {
  TRN_TAG_HEADER    = 0,
  TRN_TAG_HEIGHTS   = 1,
  TRN_TAG_TILE_IDS  = 2,
  TRN_TAG_VARIANTS  = 3,  // and, after the shadows, the shiny settings
  TRN_TAG_TILE_TYPES = 4,
  TRN_TAG_SURFACES  = 5,
  TRN_TAG_SHADOWS   = 7,
  TRN_TAG_INTENSITY = 9,
  TRN_TAG_END       = 255,
};

// Sides of an imported terrain, in samples (multiples of 32).
constexpr uint32_t TRN_DIM_MIN     = 32;
constexpr uint32_t TRN_DIM_MAX     = 8192;
constexpr uint64_t TRN_SAMPLES_MAX = 0x1000000;
// Highest light elevation: pi / 2 as a float.
constexpr float    TRN_ELEVATION_MAX = 1.5707963705062866f;

#pragma pack(push, 1)
struct TrnHeaderStrip {
  uint8_t viewDistance;  // bits 0-5 chunks; bits 6-7 binary 10
  uint8_t sampleDist;    // 96
  uint8_t chunksYm1;
  uint8_t chunksXm1;
  uint8_t elevation;     // e x 282.74334716796875 / 45720 radians
  uint8_t lightColor[2]; // RGB 565
  uint8_t ambient;       // a x 2 / 255
  uint8_t diffuse;       // d x 2 / 255
};
struct TrnHeaderBloat {
  uint32_t dimsX;
  uint32_t dimsY;
  float    viewDistance;
  float    elevation;
  uint16_t lightColor;
  float    ambient;
  float    diffuse;
};
#pragma pack(pop)
static_assert(sizeof(TrnHeaderStrip) == 9, "stripped header");
static_assert(sizeof(TrnHeaderBloat) == 26, "expanded header");

// Index of sample (x, y) in a field stored in tile order.
constexpr uint32_t TrnTileOrderIndex(uint32_t dimsX, uint32_t x, uint32_t y) {
  return ((y / CHUNK_SIZE) * (dimsX / CHUNK_SIZE) + x / CHUNK_SIZE) * CHUNK_SIZE * CHUNK_SIZE +
         (y % CHUNK_SIZE) * CHUNK_SIZE + x % CHUNK_SIZE;
}

// The import's progress costs, in step order; they add up to 1.04.
extern const float kTrnImportCosts[11];

// Reads an expanded chunk; null when any step fails (nothing survives).
// paths: the dependency names, each ended by a zero, the list by an empty
// one.
TrnTerrain* TerrainImport(const MathRect& mapRect, uint32_t flags, uint32_t dataLength, const void* data,
                          const wchar_t* paths, CMsProgress* progress);
// Samples for a map rectangle: extent / 96 rounded, 0 becomes 64, otherwise
// up to a multiple of 32; and the terrain rectangle from (x0, y1).
void TrnCalcDims(const MathRect& mapRect, Tiled2dDims* dims, MathRect* terrainRect);
void TerrainToggleDebug(TrnTerrain* terrain);
