#pragma once
// The visibility grid: once per frame it decides which 192-unit blocks of a
// 400 x 400-block window around the camera may be seen, from the highest and
// lowest ground under each block, by casting horizon rays from the camera to
// the window's border. Two kinds: 0 normal sight, 1 the blocks that may show
// in the water reflection. Each kind is a pyramid of five bit maps (level L:
// one bit per 2^L x 2^L blocks, rows of ((400 >> L) + 31) >> 5 words, least
// significant bit first). Heights are z values (up is -z). Game thread only;
// one open map at a time.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

constexpr uint32_t MAP_CX             = 400;
constexpr uint32_t MAP_CY             = 400;
constexpr uint32_t MAP_CX_DWORDS      = 13;
constexpr uint32_t MAP_CHUNK_SIZE     = 32;  // terrain samples per chunk side
constexpr uint32_t MAP_VIS_MIP_LEVELS = 5;
constexpr uint32_t MAP_VIS_TYPES      = 2;
constexpr uint32_t MAP_VIS_ROW_BLOCKS = 416;  // grid row stride

// The highest (smallest z) and lowest ground of a block. Outside the map
// both are -FLT_MAX, on the window's border -infinity.
struct MapVisBlock {
  float top, bottom;
};

// The frame's update from the camera and the water's z. changed: the grid was
// rebuilt or the horizon swept; reflectionVisible: a bit of kind 1 is set.
// A camera that is not finite (or a NaN reflection height) keeps the
// previous frame's bits, logged once.
void MapVisUpdate(float x, float y, float z, float reflectionHeight, bool* changed, bool* reflectionVisible);
// The first word of a kind's level and, when asked, the address past its
// last; valid after the frame's update.
const uint32_t* MapGetVisBits(uint32_t visType, uint32_t level, const uint32_t** end = nullptr);
// At map open: every cached chunk dropped, the grid rebuilt on the next
// update, the height margin back to 240.
void MapVisReset();
// The developer switch: toggles the use of the map's visibility data, then
// resets.
void MapResetVisibility();
// By how much a block's top is raised (the map's visibility data sets it).
void MapVisSetHeightMargin(float margin);
// Every bit of every level set.
void MapVisSetAllVisible();
// At map close: the developer view's models and buffers released, the
// cached chunks dropped as at a reset.
void MapVisShutdown();
// The developer view (map preference 0 set to 1). Once per map update: a
// 256 x 256 picture of the window's first 256 x 256 blocks (one pixel a
// block: the terrain tile's colour of the ground, the water colour where the
// ground lies at or below the reflection height, darkened where a block or
// a 16 x 16 square is not visible), and boxes from top to bottom of the
// blocks within 16 of the camera block (green seen, red hidden, blue the
// camera's). The render pass appends the boxes among the world's models and
// the picture as a quad in the screen's top-right corner over everything.
void MapVisRenderDebug();
void MapVisAddDebugBoxes(CArray<HGrModel>* models);
void MapVisAddDebugQuad(CArray<HGrModel>* models);

// Inspection for the tests and the benchmark.
// The view culling the update asks for the column span of each block row
// (the graphics layer's grid line culling unless replaced; null restores it).
typedef bool (*MapVisCullProc)(const float gridStep[2], const int32_t rowRange[2], int32_t (*rowRuns)[2],
                               int32_t bounds[4]);
MapVisCullProc     MapVisSetCullProc(MapVisCullProc proc);
// The height grid, MAP_CY rows of MAP_VIS_ROW_BLOCKS blocks.
const MapVisBlock* MapVisGetGrid();
// The raw bits of a kind, MAP_CY rows of MAP_CX_DWORDS words.
const uint32_t*    MapVisGetRawBits(uint32_t visType);
// The window's origin in samples and the camera block.
void               MapVisGetWindow(int32_t origin[2], uint32_t cameraBlock[2]);

// What the developer view draws from: false before the first update.
struct MapVisWindowState {
  int32_t  origin[2];        // samples
  int32_t  intersection[4];  // the window's part on the map, samples
  float    originWorld[2];   // the window's top-left corner
  uint32_t cameraBlock[2];
  float    reflectionHeight;
};
bool               MapVisGetWindowState(MapVisWindowState* out);
// The developer view's last picture (256 x 256 RGB565, rows from the
// window's top edge) and the vertex set of its boxes (8 corners a box,
// position and colour), or none before the first picture.
constexpr uint32_t MAP_VIS_DEBUG_CX = 256, MAP_VIS_DEBUG_CY = 256;
const uint16_t*    MapVisGetDebugImage();
HGrDynaset         MapVisGetDebugBoxes(uint32_t* boxCount);
