// The chunk streaming's window. See gmmapchunks.h.
#include "ov/ui/game/map/gmmapchunks.h"

#include <cmath>

#include "base/rtl/log.h"

namespace {
// Finite view rectangles of any size fit: chunks are counted in 64 bits and
// the range is clamped to the grid before anyone loops over it.
constexpr double kLimit = 1e15;
constexpr double kUnits = GM_MAP_CHUNK_UNITS;

uint32_t Clamp(int64_t v, uint32_t hi) { return v < 0 ? 0 : v > (int64_t)hi ? hi : (uint32_t)v; }
}  // namespace

bool GmMapChunkWindowSet(GmMapChunkWindow* window, float x0, float y0, float x1, float y1) {
  const double w = (double)x1 - x0, h = (double)y1 - y0;
  if (!(std::fabs(x0) < kLimit && std::fabs(y0) < kLimit && std::fabs(w) < kLimit && std::fabs(h) < kLimit)) {
    LogMsg(1, "Map: view rectangle %g, %g, %g, %g refused", x0, y0, x1, y1);
    return false;
  }
  if (std::fabs(w - window->viewW) > 0.01 || std::fabs(h - window->viewH) > 0.01) {
    window->viewW = (float)w;
    window->viewH = (float)h;
    window->cols  = (int64_t)std::ceil(w / kUnits) + 1;
    window->rows  = (int64_t)std::ceil(h / kUnits) + 1;
  }
  window->originCol = (int64_t)std::floor((double)x0 / kUnits);
  window->originRow = (int64_t)std::floor((double)y0 / kUnits);
  return true;
}

GmMapChunkRange GmMapChunkWindowRange(const GmMapChunkWindow& window, uint32_t chunkCX, uint32_t chunkCY) {
  GmMapChunkRange r{Clamp(window.originCol, chunkCX), Clamp(window.originRow, chunkCY),
                    Clamp(window.originCol + (window.cols > 0 ? window.cols : 0), chunkCX),
                    Clamp(window.originRow + (window.rows > 0 ? window.rows : 0), chunkCY)};
  if (r.col0 >= r.col1 || r.row0 >= r.row1)
    r = GmMapChunkRange{0, 0, 0, 0};
  return r;
}
