#pragma once
// The exploration fade's core (gmmapexplore.cpp): the bitmap's 3 x 3 masks,
// corner values, DXT3 explicit alpha blocks, the texel rectangles a change
// rewrites in each satellite tile, and the chunk grid's vertices. Pure
// functions; the view owns the textures and geosets.

#include <cstddef>
#include <cstdint>

// The character client's exploration bitmap as it arrived: the dimensions
// come apart from the words, so they may disagree.
struct GmMapExploreBits {
  const uint32_t* words;
  uint32_t        wordCount;
  uint32_t        width, height;  // in blocks; rows are width / 32 words long
};

struct GmMapCorners {
  float tl, tr, bl, br;
};

// A rectangle of texels of one tile's update: its corner in the whole
// exploration texture and its power-of-two size.
struct GmMapTexelUpdate {
  uint32_t x, y, w, h;
};

enum : uint32_t {
  GM_MAP_CHUNK_CELLS    = 16,  // blocks per chunk side
  GM_MAP_CHUNK_VERTICES = GM_MAP_CHUNK_CELLS * GM_MAP_CHUNK_CELLS * 4,
  GM_MAP_CHUNK_INDICES  = GM_MAP_CHUNK_CELLS * GM_MAP_CHUNK_CELLS * 6,
  GM_MAP_DXT3_BLOCK     = 16,  // bytes: 8 of explicit alpha, 8 of colour
};

// A chunk vertex: position, the chunk texture's coordinates, the
// exploration value twice (the second coordinate set).
struct GmMapChunkVertex {
  float x, y, z, u, v, e0, e1;
};
static_assert(sizeof(GmMapChunkVertex) == 28, "seven floats");

// Whether block (x, y) is explored: outside the dimensions, or on a bit past
// the words, it is not.
bool GmMapExploreTest(const GmMapExploreBits& bits, int64_t x, int64_t y);
// Bit r * 3 + c: block (x - 1 + c, y - 1 + r) explored.
uint32_t     GmMapExploreMask(const GmMapExploreBits& bits, int64_t x, int64_t y);
GmMapCorners GmMapExploreCorners(uint32_t mask);
// The explicit alpha of a block of the given mask, texel (0, 0) lowest.
void         GmMapExploreAlpha(uint32_t mask, uint32_t alpha[2]);

// The update of tile (col, row) for the texel rectangle [x0, x1) x [y0, y1)
// of the whole texture (S x cols by S x rows texels); false when the tile is
// not touched or the rectangle is empty. S is a power of two of at least 4.
bool GmMapExploreTileUpdate(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t col, uint32_t row,
                            uint32_t tileSize, uint32_t cols, uint32_t rows, GmMapTexelUpdate* out);
// Writes the explicit alpha of every DXT3 block of the update into image
// (w / 4 x h / 4 blocks of 16 bytes, row-major); the colour halves are left.
// False, writing nothing, when image is smaller than the update needs.
bool GmMapExploreFillImage(const GmMapExploreBits& bits, const GmMapTexelUpdate& update, uint8_t* image,
                           size_t imageBytes);

// The chunk (x0, y0)-(x1, y1) in world-map units as 16 x 16 quads whose
// vertices carry the corner values of blocks (bx + j, by + i).
void GmMapExploreChunkVertices(const GmMapExploreBits& bits, float x0, float y0, float x1, float y1, int64_t bx,
                               int64_t by, GmMapChunkVertex vertices[GM_MAP_CHUNK_VERTICES],
                               uint16_t indices[GM_MAP_CHUNK_INDICES]);

// ---------------------------------------------------------------------------
// The textures and geosets over that core (gmmapsatellite.cpp).

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"

// The character client's bitmap of the current world.
GmMapExploreBits GmMapExploreCurrentBits();

// The chunk (x0, y0)-(x1, y1) of world-map units as a geoset of 16 x 16
// quads (position and two coordinate sets, the second the exploration
// value) for blocks from (bx, by) on; null when the graphics layer refuses it.
HGrGeoset GmMapViewBuildChunkGeoset(const MathRect& rect, const GmMapExploreBits& bits, int64_t bx, int64_t by);

// The satellite layer's tiles: DXT3 textures of S x S texels, row-major,
// filled with the world's imagery, their explicit alpha the exploration.
struct GmMapSatellite {
  uint32_t           cols = 0, rows = 0, size = 0;
  CArray<HGrTexture> textures;
};
// The world's tiles; false (none made, logged) when the tile size is not a
// power of two of at least 4 or the grid is empty.
bool GmMapSatelliteCreate(GmMapSatellite* satellite, uint32_t world, uint32_t cols, uint32_t rows, uint32_t size);
void GmMapSatelliteDestroy(GmMapSatellite* satellite);
// Rewrites the alpha of the texels [x0, x1) x [y0, y1) of the whole texture
// from the bitmap; nothing outside the tiles is written.
void GmMapSatelliteUpdate(const GmMapSatellite& satellite, const GmMapExploreBits& bits, int64_t x0, int64_t y0,
                          int64_t x1, int64_t y1);
