#pragma once
// The walkable tile map: path map 0's trapezoids rasterised into 96-unit
// tiles of the map rectangle (0 walkable, 1 not), row 0 at the top.

#include <cstdint>
#include <vector>

#include "base/rtl/math.h"
#include "engine/map/path/pathint.h"

constexpr float    PATH_TILE_SIZE     = 96.0f;
constexpr uint32_t PATH_TILE_MAP_MAX  = 4096;  // tiles a side, as the map core accepts

// False (logged, dims 0, tiles empty) for a rectangle that is not finite or
// gives more than PATH_TILE_MAP_MAX tiles a side.
bool PathRasterizeTiles(const PathTrapezoid* trapezoids, uint32_t count, const MathRect& rect, uint32_t dims[2],
                        std::vector<uint8_t>* tiles);
