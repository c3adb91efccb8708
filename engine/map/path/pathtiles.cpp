// The walkable tile map. Each trapezoid of path map 0 is walked down from
// its top edge in 96-unit steps: a step marks, in the row of its distance
// below the map's top, the tile of its left x and one more for every whole
// 96 units to its right x. Rows and columns outside the map are clipped (a
// trapezoid can reach the map's border, and a step one tile past it).
#include "engine/map/path/pathtiles.h"

#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/map/map.h"
#include "engine/map/path.h"

namespace {

bool Finite(const PathTrapezoid& t) {
  return std::isfinite(t.topLeftX) && std::isfinite(t.topRightX) && std::isfinite(t.topY) &&
         std::isfinite(t.bottomLeftX) && std::isfinite(t.bottomRightX) && std::isfinite(t.bottomY);
}

// Tiles of a side: the nearest integer, or false past the limit.
bool Tiles(float extent, uint32_t* out) {
  float n = extent / PATH_TILE_SIZE;
  if (!(n >= 0 && n <= (float)PATH_TILE_MAP_MAX + 0.49f))
    return false;
  *out = MathFloatToFixed22(n);
  return *out <= PATH_TILE_MAP_MAX;
}

void Mark(const PathTrapezoid& t, const MathRect& rect, const uint32_t dims[2], uint8_t* tiles) {
  float l = t.topLeftX - rect.x0, r = t.topRightX - rect.x0;
  float c = rect.y1 - t.topY;
  const float end    = rect.y1 - t.bottomY;
  const float height = t.topY - t.bottomY;
  const float slopeL = (t.bottomLeftX - t.topLeftX) / height;
  const float slopeR = (t.bottomRightX - t.topRightX) / height;
  // Steps above the map's top are skipped at once.
  if (c < 0) {
    float k = std::floor(-c / PATH_TILE_SIZE);
    l += k * PATH_TILE_SIZE * slopeL;
    r += k * PATH_TILE_SIZE * slopeR;
    c += k * PATH_TILE_SIZE;
  }
  // Rows only grow: past the map's last row the walk is over (this also ends
  // it when a far trapezoid's steps are lost in the rounding).
  for (uint32_t step = 0; c < end && step <= dims[1] + 1; ++step) {
    float row = std::floor(c / PATH_TILE_SIZE);
    if (row >= (float)dims[1])
      break;
    if (row >= 0) {
      double first = std::floor((double)l / PATH_TILE_SIZE);
      double count = std::floor((double)(r - l) / PATH_TILE_SIZE) + 1;
      double lo = std::fmax(first, 0.0), hi = std::fmin(first + count, (double)dims[0]);
      if (std::isfinite(lo) && std::isfinite(hi) && lo < hi)
        memset(tiles + (size_t)row * dims[0] + (size_t)lo, 0, (size_t)(hi - lo));
    }
    l += PATH_TILE_SIZE * slopeL;
    r += PATH_TILE_SIZE * slopeR;
    c += PATH_TILE_SIZE;
  }
}

}  // namespace

bool PathRasterizeTiles(const PathTrapezoid* trapezoids, uint32_t count, const MathRect& rect, uint32_t dims[2],
                        std::vector<uint8_t>* tiles) {
  dims[0] = dims[1] = 0;
  tiles->clear();
  uint32_t w, h;
  if (!(std::isfinite(rect.x0) && std::isfinite(rect.y0) && std::isfinite(rect.x1) && std::isfinite(rect.y1)) ||
      !Tiles(rect.x1 - rect.x0, &w) || !Tiles(rect.y1 - rect.y0, &h)) {
    LogMsg(2, "Path tile map: the map rectangle %g, %g, %g, %g gives no tile map of at most %u tiles a side",
           (double)rect.x0, (double)rect.y0, (double)rect.x1, (double)rect.y1, PATH_TILE_MAP_MAX);
    return false;
  }
  dims[0] = w;
  dims[1] = h;
  tiles->assign((size_t)w * h, 1);
  for (uint32_t i = 0; i < count; ++i) {
    const PathTrapezoid& t = trapezoids[i];
    // A trapezoid of zero height marks nothing.
    if (!Finite(t) || t.topY == t.bottomY)
      continue;
    Mark(t, rect, dims, tiles->data());
  }
  return true;
}

void PathGetTileMap(PathState* path, uint32_t dims[2], uint8_t** bytes) {
  ASSERTMSG(dims && bytes, "tileDims && tileMap");
  ASSERTMSG(path && path->staticData->map.Count(), "path.staticData->map.Count()");
  *bytes = nullptr;
  MathRect rect;
  MapGetRect(&rect);
  const PathMap&       map0 = path->staticData->map[0];
  std::vector<uint8_t> tiles;
  if (!PathRasterizeTiles(map0.trapezoids, map0.trapezoidCount, rect, dims, &tiles))
    return;
  *bytes = (uint8_t*)ALLOC(tiles.size() ? tiles.size() : 1);
  memcpy(*bytes, tiles.data(), tiles.size());
}
