// Polygon helpers.
#include "engine/services/polygon.h"

#include <cmath>

#include "base/rtl/err.h"

bool PolygonContainsPoint(const float p[2], uint32_t count, const float (*points)[2]) {
  int winding = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const float* a = points[i];
    const float* b = points[i + 1 < count ? i + 1 : 0];
    // Truncated toward zero as a whole number would be; as a float, so that
    // no product is too large to convert.
    float cross = truncf((b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1]));
    if (a[1] <= p[1]) {
      if (p[1] < b[1] && cross > 0)
        ++winding;
    } else if (b[1] <= p[1] && cross < 0) {
      --winding;
    }
  }
  return winding != 0;
}

void PointsBoundingCircle(uint32_t count, const float (*points)[2], float centre[2], float* radiusSq) {
  ASSERT(count > 0);
  float sx = 0, sy = 0;
  for (uint32_t i = 0; i < count; ++i) {
    sx += points[i][0];
    sy += points[i][1];
  }
  centre[0] = sx / count;
  centre[1] = sy / count;
  float best = 0;
  for (uint32_t i = 0; i < count; ++i) {
    float dx = points[i][0] - centre[0], dy = points[i][1] - centre[1];
    float d  = dx * dx + dy * dy;
    if (d > best)
      best = d;
  }
  *radiusSq = best;
}
