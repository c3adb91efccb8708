// The frontier field and raster on arbitrary control points (NaN and
// infinities among them) and falloffs: no fault, a raster only when its
// cells are counted and bounded, and small rasters' chains well linked.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "ov/ui/game/map/gmmapfrontier.h"

namespace {
float TakeFloat(const uint8_t** data, size_t* size) {
  float v = 0;
  if (*size >= 4) {
    memcpy(&v, *data, 4);
    *data += 4;
    *size -= 4;
  }
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GmMapFalloff f;
  const float  a = TakeFloat(&data, &size), start = TakeFloat(&data, &size), end = TakeFloat(&data, &size);
  const float  bias = TakeFloat(&data, &size), cell = TakeFloat(&data, &size);
  GmMapFrontierSetFalloff(&f, a, start, end, bias);
  std::vector<GmMapControlPoint> points;
  while (size >= 9 && points.size() < 16) {
    GmMapControlPoint p;
    p.mission = (uint32_t)points.size();
    p.faction = data[0] & 1;
    ++data;
    --size;
    p.x = TakeFloat(&data, &size);
    p.y = TakeFloat(&data, &size);
    points.push_back(p);
  }
  const uint32_t count = (uint32_t)points.size();
  GmMapRaster    r;
  if (GmMapFrontierRaster(f, points.data(), count, cell, &r)) {
    ASSERT((uint64_t)r.nx * r.ny <= GM_MAP_FRONTIER_MAX_CELLS);
    ASSERT(std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1));
    // Small rasters are traced too (chains well linked, each node once).
    if ((uint64_t)r.nx * r.ny <= 400) {
      GmMapChains chains;
      GmMapFrontierTrace(f, points.data(), count, 0, r, cell, &chains);
      std::vector<uint8_t> seen(chains.nodes.Count(), 0);
      for (uint32_t h = 0; h < chains.hooks.Count(); ++h)
        for (uint32_t k = chains.hooks[h], n = 0; k != GM_MAP_CHAIN_NONE; ++n) {
          ASSERT(n <= chains.nodes.Count() && !seen[k]);
          seen[k] = 1;
          const uint32_t next = chains.nodes[k].next;
          ASSERT(next == GM_MAP_CHAIN_NONE || chains.nodes[next].prev == k);
          k = next == chains.hooks[h] ? GM_MAP_CHAIN_NONE : next;
        }
      for (uint8_t s : seen)
        ASSERT(s);
      CArray<GmMapRibbonGeoset*> ribbons;
      GmMapFrontierBuildRibbons(chains, 0.5f, 0.17f, 0.18f, &ribbons);
      for (uint32_t k = 0; k < ribbons.Count(); ++k) {
        const GmMapRibbonGeoset& g = *ribbons[k];
        ASSERT(g.vertices.Count() <= GM_MAP_RIBBON_MAX_VERTICES && g.indices.Count());
        for (uint32_t i = 0; i < g.indices.Count(); ++i)
          ASSERT(g.indices[i] < g.vertices.Count());
        for (uint32_t i = 0; i < g.vertices.Count(); ++i)
          ASSERT(std::isfinite(g.vertices[i].u) && std::fabs(g.vertices[i].u) <= 2000);
      }
      GmMapFrontierFreeRibbons(&ribbons);
    }
  }
  for (int32_t kind = 0; kind < 2; ++kind)
    for (uint32_t i = 0; i < count; ++i)
      GmMapFrontierEvaluate(f, points.data(), count, kind, points[i].x + 10, points[i].y);
  return 0;
}
