// The continent renderer's rules that need no device. See gmmapview.h.
#include "ov/ui/game/map/gmmapview.h"

#include <cmath>

namespace {
// This gives 12 world-map units per cell.
constexpr float kCellUnits = 1152.0f / 96.0f;  // a footprint cell: 1,152 game units

// A NaN fails both comparisons and comes back unchanged, so callers must reject it first.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

// Columns count from x0 and rows downward from y1. With x0 = 100, px = 130 gives 30 / 12 = 2.5, so
// column 2. A position outside the rectangle lands in the nearest edge cell.
bool GmMapFootprintCell(float px, float py, const GmMapMissionRect& rect, uint32_t width, uint32_t height,
                        uint32_t* column, uint32_t* row) {
  const float cx = (px - rect.x0) / kCellUnits, cy = (rect.y1 - py) / kCellUnits;
  // With a zero size, width - 1 or height - 1 would wrap to a huge limit; a NaN would reach the
  // integer conversion, which is undefined.
  if (!width || !height || std::isnan(cx) || std::isnan(cy))
    return false;
  *column = (uint32_t)std::floor(Clamp(cx, 0, (float)(width - 1)));
  *row    = (uint32_t)std::floor(Clamp(cy, 0, (float)(height - 1)));
  return true;
}

uint32_t GmMapFootprintQuads(const uint16_t* grid, uint32_t width, uint32_t height, const GmMapMissionRect& rect,
                             GmMapFootprintVertex vertices[GM_MAP_FOOTPRINT_MAX_QUADS * 4],
                             uint16_t indices[GM_MAP_FOOTPRINT_MAX_QUADS * 6]) {
  uint32_t quads = 0;
  for (uint32_t i = 0; i < height; ++i)
    for (uint32_t j = 0; j < width; ++j) {
      // The product is widened to 64 bits so that a large grid cannot overflow the index.
      const uint16_t cell = grid[(uint64_t)i * width + j];
      if (!cell)
        continue;
      if (quads == GM_MAP_FOOTPRINT_MAX_QUADS)
        return quads;  // 16-bit indices hold no more
      // Low bits of 0 put the footprint on the cell's left edge, 63 on its right edge, x0 + 12 *
      // (j + 1).
      const float x = rect.x0 + kCellUnits * (j + (cell & 63) / 63.0f);
      const float y = rect.y1 - kCellUnits * (i + ((cell >> 6) & 63) / 63.0f);
      GmMapFootprintVertex* v = vertices + quads * 4;
      v[0]                    = GmMapFootprintVertex{x - 4, -y - 4, 0, 0, 0};
      v[1]                    = GmMapFootprintVertex{x + 4, -y - 4, 0, 1, 0};
      v[2]                    = GmMapFootprintVertex{x - 4, -y + 4, 0, 0, 1};
      v[3]                    = GmMapFootprintVertex{x + 4, -y + 4, 0, 1, 1};
      // For the last allowed quad n is 65532, so n + 3 = 65535 still fits.
      const uint16_t n        = (uint16_t)(quads * 4);
      // Two triangles, (0, 3, 2) and (0, 1, 3), share the diagonal from corner 0 to corner 3.
      const uint16_t q[6]     = {n, (uint16_t)(n + 3), (uint16_t)(n + 2), n, (uint16_t)(n + 1), (uint16_t)(n + 3)};
      for (int k = 0; k < 6; ++k)
        indices[quads * 6 + k] = q[k];
      ++quads;
    }
  return quads;
}

uint32_t GmMapMarkerAlpha(uint32_t alpha, float amount, float dx, float dy) {
  const float d2 = dx * dx + dy * dy;
  // The negated test also sends a NaN distance here, leaving alpha unchanged.
  if (amount != 1 || !(d2 <= 36.0f * 36.0f))
    return alpha;
  // Alpha 200 at distance 18 gives 100; at 36 the full alpha returns, so the fade has no jump.
  return (uint32_t)std::floor(alpha * std::sqrt(d2) / 36.0f);
}
