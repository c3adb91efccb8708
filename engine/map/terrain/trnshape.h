#pragma once
// The shape table: which quadrants of a tile image cover the corners of a
// quad or cell. A tile's 256 x 256 image is four 128 x 128 quadrants (0
// top-left, 1 top-right, 2 bottom-left, 3 bottom-right), each carrying the
// tile's colour and an alpha shape; a shape is a quadrant number, plus
// TRN_SHAPE_TURNED for the quadrant turned by 180 degrees. A corner mask
// (bit i = corner i: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right)
// is covered by one shape, or by a second one drawn over the first. Mask 0
// never occurs for a quad; it and mask 15 give full cover in the cells of
// the low-resolution image. The atlas layers and the tile files' cells use
// this one table.

#include <cstdint>

constexpr uint16_t TRN_SHAPE_TURNED = 0x8000;
constexpr uint16_t TRN_SHAPE_NONE   = 0xFFFF;  // no second shape

struct TrnShapePair {
  uint16_t first;
  uint16_t second;  // TRN_SHAPE_NONE when one shape covers the mask
};

extern const TrnShapePair kTrnShapes[16];

inline const TrnShapePair& TrnShapeForMask(unsigned mask) {
  return kTrnShapes[mask & 15];
}
inline unsigned TrnShapeQuadrant(uint16_t shape) {
  return shape & 3u;
}
inline bool TrnShapeTurned(uint16_t shape) {
  return (shape & TRN_SHAPE_TURNED) != 0;
}
