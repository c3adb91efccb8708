#pragma once
// Terrain tile texture files. Each tile of a terrain names a file holding a
// 256 x 256 DXT3 image. The first load expands it and writes the expanded
// form back into the file: the image with all 9 levels ("attx" container),
// then a chunk container of type 7 with chunk 1, a DDS of the 128 x 128
// low-resolution image (4 levels, 16 shape cells, cell-major), and chunk 2,
// the average colour (RGB565, 2 bytes), then a 12-byte trailer {offset of
// the container, 0, "XTTA"}. A file is expanded when its trailer says so.
// A missing or unusable file gives the solid white substitute.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"

constexpr uint32_t TRN_TILE_SIDE     = 256;  // high-resolution image
constexpr uint32_t TRN_TILE_LEVELS   = 9;
constexpr uint32_t TRN_LTILE_SIDE    = 128;  // low-resolution image
constexpr uint32_t TRN_LTILE_LEVELS  = 4;
constexpr uint32_t TRN_LTILE_CELL    = 32;   // side of a shape cell at level 0
constexpr uint32_t TRN_TILE_TRAILER_MAGIC = 0x41545458;  // "XTTA"
constexpr uint32_t TRN_TILE_TRAILER_BYTES = 12;
constexpr uint32_t TRN_TILE_RIFF_TYPE     = 7;
constexpr uint32_t TRN_TILE_CHUNK_LOWRES  = 1;
constexpr uint32_t TRN_TILE_CHUNK_COLOR   = 2;
constexpr uint16_t TRN_TILE_SOLID_COLOR   = 0xFFFF;

struct TrnTileTexture {
  wchar_t*  name = nullptr;     // owned copy
  void*     lowRes = nullptr;   // DXT3 128 x 128, 4 levels, cell-major
  void*     highRes = nullptr;  // DXT3 256 x 256, 9 levels; none once the atlas took it
  float     atlasU = 0.0f;      // set by the atlas
  float     atlasV = 0.0f;
  uint16_t  avgColor = TRN_TILE_SOLID_COLOR;  // RGB565
  CHashLink link;               // in the atlas's name hash (key: name)
};

// A new record for the file (file may be null: the substitute); usable
// either way. A failed load is logged with the file's display name.
TrnTileTexture* TrnTileTextureCreate(const wchar_t* name, HFile file);
// The record named "SolidWhite", holding the substitute.
TrnTileTexture* TrnTileTextureCreateSolid();
// True when the file gave both images; otherwise the substitute is filled
// in. A plain file is expanded and written back (the file must be open for
// reading and writing; without write access the expanded bytes serve this
// load, logged).
bool TrnTileTextureLoad(TrnTileTexture* tile, HFile file);
// Frees both images, unlinks the record from its hash and frees it.
void TrnTileTextureDestroy(TrnTileTexture* tile);

// Expansion of an image file held in memory (a 256 x 256 DXT3 image in any
// format the image library decodes) into the expanded file form, appended
// to out. False for other sizes or formats, or a failed container write.
bool TrnTileExpand(uint32_t bytes, const void* data, CArray<uint8_t>* out);
// The images of an expanded file: the trailer, its container and both
// images are checked; false (nothing returned) when anything does not fit.
bool TrnTileReadExpanded(uint32_t bytes, const void* data, void** lowRes, void** highRes, uint16_t* avgColor);
// The low-resolution image of a 256 x 256 DXT3 tile with all 9 levels: 128 x
// 128 DXT3 (full chain allocated), its 4 top levels drawn as the 16 shape
// cells from the tile's 64 x 64 level and reordered cell-major. The caller
// frees it with GrImageFree.
void* TrnTileBuildLowRes(void* tile);
// True when the last 12 bytes are a trailer {offset, 0, "XTTA"}.
bool TrnTileIsExpanded(uint32_t bytes, const void* data);
// The average colour of a DXT3 block: the colour of its pixel 0, RGB565.
uint16_t TrnTileAverageColor(const uint8_t block[16]);
