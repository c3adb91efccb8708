#pragma once
// The continent renderer's rules that need no device (gmmapview.cpp): the
// player's footprint trail and the travel marker's fade near the player.

#include <cstdint>

enum : uint32_t {
  GM_MAP_FOOTPRINT_MAX_QUADS = 16384,  // 65,536 vertices of 16-bit indices
};

struct GmMapFootprintVertex {
  float x, y, z, u, v;
};

// The mission rectangle the footprint grid covers, in world-map units.
struct GmMapMissionRect {
  float x0, y0, x1, y1;
};

// The player's footprint cell (12 world-map units) at (px, py); false for an
// empty grid or a position that is not a number: no trail.
bool GmMapFootprintCell(float px, float py, const GmMapMissionRect& rect, uint32_t width, uint32_t height,
                        uint32_t* column, uint32_t* row);
// One quad 8 units wide per footprint of the grid (rows by y; bits 0-5 and
// 6-11 the position inside the cell in 63rds), at most
// GM_MAP_FOOTPRINT_MAX_QUADS; returns the quads written.
uint32_t GmMapFootprintQuads(const uint16_t* grid, uint32_t width, uint32_t height, const GmMapMissionRect& rect,
                             GmMapFootprintVertex vertices[GM_MAP_FOOTPRINT_MAX_QUADS * 4],
                             uint16_t indices[GM_MAP_FOOTPRINT_MAX_QUADS * 6]);
// The travel marker's alpha: within 36 units of the player at full amount it
// fades with the distance.
uint32_t GmMapMarkerAlpha(uint32_t alpha, float amount, float dx, float dy);
