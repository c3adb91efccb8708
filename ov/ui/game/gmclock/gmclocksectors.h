#pragma once
// The timer pie's geometry: the triangles that cover the part of a clock
// face over a rectangle not yet elapsed, clockwise from twelve o'clock.
#include <cstdint>

#include "base/rtl/math.h"

struct GmClockPoint {
  float x, y;
};
constexpr uint32_t GM_CLOCK_MAX_TRIANGLES = 5;
// Up to five triangles {centre, from, to} (y1 the top edge). The sectors end
// at the rectangle's corners, so the overlay covers exactly the rectangle
// whatever its shape. Elapsed is clamped to [0, total]; a total that is not
// above 0, time that is up, or an empty rectangle cover nothing.
uint32_t GmClockSectors(const MathRect& rect, float elapsed, float total,
                        GmClockPoint triangles[GM_CLOCK_MAX_TRIANGLES][3]);
