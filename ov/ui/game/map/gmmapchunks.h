#pragma once
// The chunk streaming's window (gmmapchunks.cpp): which 512-unit chunks lie
// around the view rectangle. The cache of chunks, their files and models
// stand on it.

#include <cstdint>

enum : uint32_t {
  GM_MAP_CHUNK_UNITS = 512,
};

struct GmMapChunkWindow {
  float   viewW = 0, viewH = 0;  // the size the window was last sized for
  int64_t cols = 0, rows = 0;    // chunks across and down
  int64_t originCol = 0, originRow = 0;
};

// The chunks of a window limited to the world's grid: [col0, col1) x
// [row0, row1), empty when none lies on the grid.
struct GmMapChunkRange {
  uint32_t col0, row0, col1, row1;
};

// A new view rectangle: the size changes only when the view's width or
// height moved by more than 0.01; the origin always follows. A rectangle
// that is not finite leaves the window as it was and answers false.
bool            GmMapChunkWindowSet(GmMapChunkWindow* window, float x0, float y0, float x1, float y1);
GmMapChunkRange GmMapChunkWindowRange(const GmMapChunkWindow& window, uint32_t chunkCX, uint32_t chunkCY);
