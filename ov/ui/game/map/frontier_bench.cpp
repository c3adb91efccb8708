// The frontier of world 2: its locations with a faction (alternating sides
// by their place in the world's list, as the contested world's standings
// might split them), the field evaluated over the raster and traced for
// kind 0. Prints the control points, the raster and the times, for
// frontier_bench.py to set beside numpy evaluating the same field and
// scikit-image's find_contours tracing it.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/rtl/bench.h"
#include "ov/const/const.h"
#include "ov/ui/game/map/gmmapfrontier.h"

int main() {
  uint32_t        count    = 0;
  const uint32_t* missions = ConstMissionGetWorldMissions(2, &count);
  std::vector<GmMapControlPoint> points;
  for (uint32_t i = 0; i < count; ++i) {
    const ConstMission* row = ConstMissionGetClientData(missions[i]);
    if (row->iconX && row->iconY)
      points.push_back(GmMapControlPoint{missions[i], (int32_t)(points.size() % 2), (float)row->iconX,
                                         -(float)row->iconY});
  }
  GmMapFalloff falloff;
  GmMapFrontierSetFalloff(&falloff, 20, 500, 1000, 0);
  const float cell = 25;
  GmMapRaster raster{};
  if (!GmMapFrontierRaster(falloff, points.data(), (uint32_t)points.size(), cell, &raster)) {
    printf("no raster\n");
    return 1;
  }
  for (const GmMapControlPoint& p : points)
    printf("point %d %.3f %.3f\n", p.faction, p.x, p.y);
  printf("raster %.3f %.3f %u %u\n", raster.x0, raster.y0, raster.nx, raster.ny);
  volatile float sink = 0;
  const double evaluate = BenchTime([&] {
    for (uint32_t j = 1; j <= raster.ny; ++j)
      for (uint32_t i = 1; i <= raster.nx; ++i)
        sink = sink + GmMapFrontierEvaluate(falloff, points.data(), (uint32_t)points.size(), 0, raster.x0 + i * cell,
                                            raster.y0 + j * cell).value;
  });
  size_t       nodes = 0;
  const double trace = BenchTime([&] {
    GmMapChains chains;
    GmMapFrontierTrace(falloff, points.data(), (uint32_t)points.size(), 0, raster, cell, &chains);
    nodes = chains.nodes.Count();
  });
  printf("evaluate %.6f\n", evaluate);
  printf("trace %.6f\n", trace);
  printf("nodes %zu\n", nodes);
  return 0;
}
