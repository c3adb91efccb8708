// The timer pie's sectors.
#include "ov/ui/game/gmclock/gmclocksectors.h"

#include <cmath>

namespace {
// Edges: 0 left, 1 bottom, 2 right, 3 top.
GmClockPoint EdgePoint(const MathRect& r, uint32_t edge, float slope) {
  const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
  const float hx = (r.x1 - r.x0) / 2, hy = (r.y1 - r.y0) / 2;
  // slope is the tangent of the clockwise angle from twelve, dx over dy along the ray. So the top
  // and bottom edges multiply by it and the side edges divide by it.
  switch (edge) {
    case 0: return {r.x0, cy - hx / slope};
    case 1: return {cx - hy * slope, r.y0};
    case 2: return {r.x1, cy + hx / slope};
    default: return {cx + hy * slope, r.y1};
  }
}
}  // namespace

uint32_t GmClockSectors(const MathRect& r, float elapsed, float total,
                        GmClockPoint tri[GM_CLOCK_MAX_TRIANGLES][3]) {
  const float hx = (r.x1 - r.x0) / 2, hy = (r.y1 - r.y0) / 2;
  // Written as negated tests so that a NaN total or size also ends here.
  if (!(total > 0.0f) || !(hx > 0.0f) || !(hy > 0.0f))
    return 0;
  if (!(elapsed > 0.0f))
    elapsed = 0.0f;
  if (elapsed > total)
    elapsed = total;
  const float pi = 3.1415927f;
  const float a  = elapsed / total * 2.0f * pi;
  // Angles clockwise from twelve o'clock; the sectors end at the corners
  // (top right, bottom right, bottom left, top left) and at twelve again.
  const float k = hx / hy;
  const float corner = std::atan2(hx, hy);
  struct Row {
    float    end, slope;
    uint32_t edge;
  };
  // The top edge appears twice because twelve o'clock splits it: the first row runs up to the top
  // right corner, the last from the top left corner back to the middle.
  const Row rows[5] = {{corner, k, 3}, {pi - corner, -k, 2}, {pi + corner, k, 1}, {2 * pi - corner, -k, 0}, {2 * pi, 0, 3}};
  uint32_t first = 0;
  // For a 64 by 32 face at 2 of 8 seconds, a is 1.571 and the ends begin 1.107, 2.034, so first is
  // 1 and four triangles remain.
  while (first < 5 && !(rows[first].end > a))
    ++first;
  if (first == 5)
    return 0;
  const GmClockPoint centre{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  GmClockPoint       prev = EdgePoint(r, rows[first].edge, std::tan(a));
  uint32_t           n    = 0;
  for (uint32_t i = first; i < 5; ++i) {
    const GmClockPoint next = EdgePoint(r, rows[i].edge, rows[i].slope);
    tri[n][0] = centre;
    tri[n][1] = prev;
    tri[n][2] = next;
    prev = next;
    ++n;
  }
  return n;
}
