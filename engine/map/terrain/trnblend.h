#pragma once
// Chunk images of far chunks, composed on the processor: every cell of the
// chunk layers the low-resolution images of the tiles at its corners (the
// lowest priority through one of four variant cells, up to two higher ones
// through the shape cell of the corners they cover), blended directly on
// DXT blocks and re-encoded as DXT1; the levels below texture level 3 are
// downsampled from the level above.

#include <cstdint>

#include "base/rtl/rand.h"

struct TrnTerrain;
namespace ITerrain {
struct TextureTask;
}

// Low-resolution tile image: DXT3, 128 x 128, TILE_LEVELS levels, each level
// cell-major (16 cells of (8 >> level)^2 blocks, cell k drawn for corner
// mask k).
constexpr uint32_t LTILE_TEXEL_CX = 128;
constexpr uint32_t LTILE_TEXEL_CY = 128;
constexpr uint32_t TILE_LEVELS    = 4;
// Block offset of each level inside a low-resolution image, and its size.
constexpr uint32_t TRN_LOTILE_LEVEL_BLOCKS[TILE_LEVELS] = {0, 1024, 1280, 1344};
constexpr uint32_t TRN_LOTILE_BYTES                     = 1360 * 16;

// Variant d of the base tile draws cell TRN_VARIANT_CELL[d].
constexpr uint8_t TRN_VARIANT_CELL[4] = {12, 2, 5, 8};

// One output block from three layer blocks (DXT3: alpha half, colour half).
void TrnDxtBlendBlocks(const uint8_t* l0, const uint8_t* l1, const uint8_t* l2, uint8_t* dest);
// Decodes the colour of *first, lays every following non-transparent block
// up to *last over it by its alpha and encodes the result as one DXT1 block.
void TrnDxtBlendEncode(const uint8_t* const* first, const uint8_t* const* last, uint8_t* dest);
// The pixels that TrnDxtBlendBlocks encodes; false where it copies a colour
// half instead.
bool TrnDxtBlendPixels(const uint8_t* l0, const uint8_t* l1, const uint8_t* l2, uint8_t px[16][3]);
// A colour half as 16 pixels at stored precision (four-colour palette).
void TrnDxtDecodeColor(const uint8_t* colour, uint8_t px[16][3]);
// 16 pixels (red, green, blue at stored precision) as one DXT1 block.
void TrnDxt1Encode(const uint8_t px[16][3], uint8_t* dest);
// One block of the next mip level from the 2 x 2 blocks at src (rows `pitch`
// blocks apart).
void TrnDxt1Downsample(const uint8_t* src, uint32_t pitch, uint8_t* dest);
// A level that is a single block, from the single block of the level above:
// side is the new level's side in pixels (2 or 1); the valid pixels repeat
// over the block.
void TrnDxt1DownsampleInBlock(const uint8_t* src, uint32_t side, uint8_t* dest);

// Seeds the texturing sequence with the chunk: (x << 16) ^ y.
void TrnTexSeedChunk(TrnTerrain* terrain, uint32_t x, uint32_t y);

// One cell at tile level b: four corner tile ids, the corner-order byte, h
// blocks a cell side, the destination's row pitch in blocks, the stored
// variant (0: random) and the destination block.
void TrnBlendLoCell(TrnTerrain* terrain, uint32_t level, const uint8_t ids[4], uint8_t order, uint32_t h,
                    uint32_t pitch, uint32_t variant, uint8_t* dest);

// The three layer blocks of a cell's first block and how far each steps a
// block (16 or 0); draws the cell's variant from the sequence.
void TrnBlendLoCellLayers(TrnTerrain* terrain, uint32_t level, const uint8_t ids[4], uint8_t order, uint32_t variant,
                          const uint8_t* layers[3], uint32_t advance[3]);

// Phase 3: one group of cell rows ({1, 4, 16, 32}[b] rows at level b) for
// 1000 units; false without work when the budget is smaller.
bool TrnTexBlendLoStep(TrnTerrain* terrain, ITerrain::TextureTask* task, int64_t* budget);
// Phase 4: the levels below texture level 3, for 265 units.
bool TrnTexBlendLoMips(TrnTerrain* terrain, ITerrain::TextureTask* task, int64_t* budget);

// Levels of the chunk image of texture level L (1024 >> L down to 1).
uint32_t TrnLoResLevels(uint32_t L);
