// A level window re-centred: only the cells that leave it are emptied and
// only those that enter it are filled.
#include <algorithm>

#include "base/rtl/err.h"
#include "engine/map/zones/zoneset.h"

namespace IZones {

namespace {

bool Empty(const int32_t r[4]) { return r[0] >= r[2] || r[1] >= r[3]; }

// Calls f for the parts of a that lie outside b (b within nothing of a:
// all of a): the rows above and below b's, then the left and right of b's
// rows.
template <class F>
void Outside(const int32_t a[4], const int32_t b[4], F f) {
  const int32_t y0 = std::max(a[1], b[1]), y1 = std::min(a[3], b[3]);
  const int32_t x0 = std::max(a[0], b[0]), x1 = std::min(a[2], b[2]);
  if (x0 >= x1 || y0 >= y1) {
    if (!Empty(a))
      f(a);
    return;
  }
  const int32_t parts[4][4] = {{a[0], a[1], a[2], y0}, {a[0], y1, a[2], a[3]}, {a[0], y0, x0, y1}, {x1, y0, a[2], y1}};
  for (const auto& p : parts)
    if (!Empty(p))
      f(p);
}

int32_t Reduce(int64_t v, uint32_t n) {
  const int64_t m = v % (int64_t)n;
  return (int32_t)(m < 0 ? m + n : m);
}

}  // namespace

bool WindowRecentre(ZoneMap* map, uint32_t level, int32_t cx, int32_t cy, CellsFillFn fill, void* context) {
  ASSERT(level < ZONE_LEVEL_COUNT);
  ZoneLevel&    l = map->levels[level];
  const int32_t h = (int32_t)(l.w / 2);
  int32_t next[4] = {std::max(cx - h, l.mapCells[0]), std::max(cy - h, l.mapCells[1]),
                     std::min(cx + h, l.mapCells[2]), std::min(cy + h, l.mapCells[3])};
  if (Empty(next))  // the camera far off the map: nothing held
    next[0] = next[1] = next[2] = next[3] = 0;
  if (std::equal(next, next + 4, l.window))
    return false;
  int32_t old[4];
  std::copy(l.window, l.window + 4, old);
  const bool overlap = std::max(old[0], next[0]) < std::min(old[2], next[2]) &&
                       std::max(old[1], next[1]) < std::min(old[3], next[3]);
  if (overlap) {
    Outside(old, next, [&](const int32_t* r) { CellsEmpty(map, level, r); });
    const int32_t dx = next[0] - old[0], dy = next[1] - old[1];
    l.origin[0] += dx;
    l.origin[1] += dy;
    l.ring[0] = (uint32_t)Reduce((int64_t)l.ring[0] + dx, l.w);
    l.ring[1] = (uint32_t)Reduce((int64_t)l.ring[1] + dy, l.h);
    std::copy(next, next + 4, l.window);
    Outside(next, old, [&](const int32_t* r) { fill(context, level, r); });
  } else {
    CellsEmpty(map, level, old);
    std::copy(next, next + 4, l.window);
    l.origin[0] = next[0];
    l.origin[1] = next[1];
    l.ring[0] = l.ring[1] = 0;
    if (!Empty(next))
      fill(context, level, next);
  }
  return true;
}

}  // namespace IZones
