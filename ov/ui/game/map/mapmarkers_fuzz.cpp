// The marker table on arbitrary marker ids, positions, tints, image sizes,
// removals and follows: cells stay below the count, the count below the
// limit, every quad lands in its page's cell and every image copy within
// its cell (exact-size page buffer under ASan).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "ov/ui/game/map/gmmapwindow.h"

namespace {
template <typename T>
T Take(const uint8_t** data, size_t* size) {
  T v{};
  const size_t n = *size < sizeof(T) ? *size : sizeof(T);
  if (n)
    memcpy(&v, *data, n);
  *data += n;
  *size -= n;
  return v;
}

struct Held {
  uint32_t   id;
  GmMapPoint p;
};
struct Ctx {
  std::vector<Held> held;
};
bool Position(void* ctx, uint32_t id, GmMapPoint* p) {
  for (const Held& h : ((Ctx*)ctx)->held)
    if (h.id == id) {
      *p = h.p;
      return true;
    }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CGmMapMarkerTable    table;
  Ctx                  ctx;
  std::vector<uint8_t> page(GM_MAP_MARKER_PAGE_SIDE * GM_MAP_MARKER_PAGE_SIDE * 4);
  float                zoom = 1;
  while (size) {
    const uint8_t  op = Take<uint8_t>(&data, &size);
    // Small ids collide often; the high bit of op picks any 32-bit id.
    const uint32_t id = (op & 0x80) ? Take<uint32_t>(&data, &size) : Take<uint8_t>(&data, &size);
    switch (op & 7) {
      case 0:
      case 1: {  // set, with a position, tint, flags and image size
        const float    x = Take<float>(&data, &size), y = Take<float>(&data, &size);
        const uint32_t tint = Take<uint8_t>(&data, &size), flags = Take<uint8_t>(&data, &size);
        const uint32_t iw = Take<uint16_t>(&data, &size), ih = Take<uint16_t>(&data, &size);
        const GmMapMarkerChange c = table.Set(id, GmMapMarkerVisible(flags, tint & 1, op & 1));
        if (!c.ok)
          break;
        ASSERT(c.cell < table.Count());
        bool found = false;
        for (Held& h : ctx.held)
          if (h.id == id) {
            h.p   = {x, y};
            found = true;
          }
        if (!found)
          ctx.held.push_back({id, {x, y}});
        uint32_t cx, cy, w, h;
        GmMapMarkerCellPixel(c.cell, &cx, &cy);
        GmMapMarkerCellCopySize(iw, ih, &w, &h);
        ASSERT(cx + w <= GM_MAP_MARKER_PAGE_SIDE && cy + h <= GM_MAP_MARKER_PAGE_SIDE);
        for (uint32_t r = 0; r < h; ++r)
          memset(page.data() + ((size_t)(cy + r) * GM_MAP_MARKER_PAGE_SIDE + cx) * 4, (int)tint, (size_t)w * 4);
        GmMapQuadVertex v[4];
        GmMapMarkerQuad({x, y}, zoom, c.cell, true, v);
        ASSERT(v[0].u >= 0 && v[3].u <= 1 && v[0].v >= 0 && v[3].v <= 1);
        break;
      }
      case 2: {  // removed by the server
        const GmMapMarkerChange c = table.Remove(id);
        ASSERT(c.ok);
        for (size_t i = 0; i < ctx.held.size(); ++i)
          if (ctx.held[i].id == id) {
            ctx.held.erase(ctx.held.begin() + (long)i);
            break;
          }
        if (const GmMapMarkerEntry* e = table.Find(id))
          ASSERT(!e->visible);
        break;
      }
      case 3: {  // followed: a marker gone gives no highlight, no fault
        float x, y, s;
        if (GmMapMarkerHighlight(table, id, zoom, Position, &ctx, &x, &y, &s))
          ASSERT(table.Find(id));
        break;
      }
      case 4:  // hover
        table.Count();
        GmMapMarkerHitTest(table, {Take<float>(&data, &size), Take<float>(&data, &size)}, zoom, Position, &ctx);
        break;
      case 5:
        zoom = GmMapWinWheelZoom(zoom, Take<int16_t>(&data, &size));
        break;
      default:
        break;
    }
    ASSERT(table.Count() <= GM_MAP_MARKER_MAX);
    ASSERT(table.Pages() * GM_MAP_MARKER_PAGE_CELLS >= table.Count());
  }
  CArray<GmMapMarkerEntry> sorted;
  table.Sorted(&sorted);
  ASSERT(sorted.Count() == table.Count());
  for (uint32_t i = 0; i < sorted.Count(); ++i) {
    ASSERT(sorted[i].cell < table.Count());
    ASSERT(!i || sorted[i - 1].id < sorted[i].id);
  }
  CArray<GmMapQuadVertex> v;
  CArray<uint16_t>        idx;
  uint32_t                quads = 0;
  for (uint32_t page = 0; page < table.Pages(); ++page) {
    const uint32_t n = GmMapMarkerPageQuads(sorted, page, zoom, Position, &ctx, &v, &idx);
    ASSERT(n >= 1 && n <= GM_MAP_MARKER_PAGE_CELLS && v.Count() == n * 4 && idx.Count() == n * 6);
    quads += n;
  }
  ASSERT(quads == table.Count());
  return 0;
}
