#pragma once
// Map vis data: per terrain chunk, run-length coded heights that lower the
// tops of the chunk's 16 x 16 visibility blocks, and a height margin that
// the visibility grid subtracts from every block's top. The whole chunk is
// checked when it loads; a damaged one gives no vis data.

#include <cstdint>

#include "base/rtl/array.h"

struct MapParams;

constexpr uint32_t MAP_VISDATA_SIGNATURE = 0x44534956;  // "VISD"
constexpr uint32_t MAP_VISDATA_VERSION   = 0;
constexpr uint32_t MAP_VISDATA_HEADER    = 16;
constexpr uint32_t MAP_VISDATA_BLOCKS    = 256;  // blocks of a terrain chunk

struct MapVisData {
  uint32_t        width, height;  // terrain chunks of the map
  float           margin;
  CArray<uint8_t> heights;  // the index of width x height offsets, then the coded chunks
};

// Reads a VisData chunk and hands its margin to the visibility grid; null
// (logged) when the chunk is damaged or of another version.
MapVisData* MapVisDataCreate(const MapParams& params, uint32_t bytes, const void* data);
// Lowers the tops of one chunk's 256 blocks ({top, bottom} pairs in row
// order) to its coded heights; a chunk outside the map or without vis data
// changes nothing.
void        MapVisDataApplyHeights(const MapVisData* visData, int32_t chunkX, int32_t chunkY, float* blocks);
void        MapVisDataDestroy(MapVisData* visData);

// The visibility grid's height margin (the visibility module).
void MapVisSetHeightMargin(float margin);
