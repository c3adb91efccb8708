#pragma once
// Map vis data: per terrain chunk, run-length coded heights that lower the
// tops of the chunk's 16 x 16 visibility blocks, and the visibility grid's
// height margin. The whole chunk is
// checked when it loads; a damaged one gives no vis data.

#include <cstdint>

#include "base/rtl/array.h"

struct MapParams;
struct MapVisBlock;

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
// Lowers the tops of chunk (x, y)'s 256 blocks (by rows) to its coded
// heights; a chunk outside the map or without vis data changes nothing. The
// visibility grid calls it when it reads a chunk.
void        MapVisDataApplyHeights(const MapVisData* visData, uint32_t x, uint32_t y, MapVisBlock* blocks);
void        MapVisDataDestroy(MapVisData* visData);
