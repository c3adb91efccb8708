// The visibility grid's horizon sweep and pyramid beside a per-block line of
// sight test over the same block heights: for every block of the window a
// straight walk from the camera block, visible when no block on the way
// rises above the line from the eye to the block's top.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/gr/testing/ddirec.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Every row seen across the whole window.
bool CullAll(const float[2], const int32_t range[2], int32_t (*runs)[2], int32_t[4]) {
  for (int32_t k = 0; k < range[1] - range[0]; ++k)
    runs[k][0] = -1000000, runs[k][1] = 1000000;
  return true;
}

// Rolling hills with ridges, in z (up is negative).
float Height(uint32_t x, uint32_t y) {
  const float fx = (float)x, fy = (float)y;
  float       alt = 900.0f * std::sin(fx / 37.0f) * std::cos(fy / 53.0f) + 600.0f * std::sin((fx + fy) / 91.0f);
  if ((x / 7 + y / 11) % 23 == 0)
    alt += 1500.0f;
  return -alt;
}

// The reference: a line of sight per block, walked block by block.
uint32_t LineOfSight(const MapVisBlock* grid, uint32_t cx, uint32_t cy, float eye, std::vector<uint8_t>* seen) {
  seen->assign(MAP_CX * MAP_CY, 0);
  uint32_t count = 0;
  for (int32_t i = 1; i < (int32_t)MAP_CY - 1; ++i) {
    for (int32_t j = 1; j < (int32_t)MAP_CX - 1; ++j) {
      const MapVisBlock& target = grid[i * MAP_VIS_ROW_BLOCKS + j];
      if (!(target.top > -1e38f))
        continue;
      const int32_t dx = j - (int32_t)cx, dy = i - (int32_t)cy;
      const int32_t n  = std::max(std::abs(dx), std::abs(dy));
      bool          visible = true;
      for (int32_t s = 1; s < n && visible; ++s) {
        const int32_t x = (int32_t)cx + (int32_t)std::lround((double)dx * s / n);
        const int32_t y = (int32_t)cy + (int32_t)std::lround((double)dy * s / n);
        const float   line = eye + (target.top - eye) * (float)s / (float)n;
        visible = !(grid[y * MAP_VIS_ROW_BLOCKS + x].top < line);
      }
      (*seen)[i * MAP_CX + j] = visible;
      count += visible;
    }
  }
  return count;
}

}  // namespace

int main() {
  DdiRec::Reset();  // the graphics layer's recording back end: nothing draws
  // A 40 x 40-chunk map, the camera in its middle 600 units above ground.
  const uint32_t side = 40 * MAP_CHUNK_SIZE;
  MapData        map;
  map.params.rect = {0, 0, 40 * 3072.0f, 40 * 3072.0f};
  map.terrain       = new TrnTerrain{};
  map.terrain->dims = {side, side};
  TrnMapMgrInit(&map.terrain->mapMgr, map.terrain->dims);
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x)
      map.terrain->mapMgr.heights.At(x, y) = Height(x, y);
  map.terrain->mapMgr.heights.FillBorder();
  PropSet(PROP_SLOT_MAP, &map);
  MapVisSetCullProc(CullAll);
  MapVisReset();

  const float x = 20 * 3072.0f + 500, y = 20 * 3072.0f + 700;
  const float z = std::fmin(Height(640, 632), 0.0f) - 600.0f;
  bool        changed, visible;
  auto        t0 = Clock::now();
  MapVisUpdate(x, y, z, -300.0f, &changed, &visible);
  auto t1 = Clock::now();
  // Sweeps: the water height alternates, so each frame sweeps again.
  const int sweeps = 60;
  for (int k = 0; k < sweeps; ++k)
    MapVisUpdate(x, y, z, k & 1 ? -300.0f : -310.0f, &changed, &visible);
  auto t2 = Clock::now();
  // Frames that only rebuild the levels.
  const int frames = 600;
  for (int k = 0; k < frames; ++k)
    MapVisUpdate(x, y, z, -310.0f, &changed, &visible);
  auto t3 = Clock::now();

  int32_t  origin[2];
  uint32_t block[2];
  MapVisGetWindow(origin, block);
  const MapVisBlock*   grid = MapVisGetGrid();
  std::vector<uint8_t> seen;
  const float          eye  = z - 50.0f;
  auto                 t4   = Clock::now();
  const int            refs = 3;
  uint32_t             refCount = 0;
  for (int k = 0; k < refs; ++k)
    refCount = LineOfSight(grid, block[0], block[1], eye, &seen);
  auto t5 = Clock::now();

  // Agreement: blocks the reference sees that the sweep marks, and the
  // sweep's marks the reference does not see.
  const uint32_t* raw = MapVisGetRawBits(0);
  uint32_t        both = 0, sweepOnly = 0, sweepCount = 0;
  for (uint32_t i = 0; i < MAP_CY; ++i)
    for (uint32_t j = 0; j < MAP_CX; ++j) {
      const bool s = (raw[i * MAP_CX_DWORDS + j / 32] >> (j % 32)) & 1;
      sweepCount += s;
      both += s && seen[i * MAP_CX + j];
      sweepOnly += s && !seen[i * MAP_CX + j];
    }

  const double build = Ms(t0, t1), sweep = Ms(t1, t2) / sweeps, levels = Ms(t2, t3) / frames, ref = Ms(t4, t5) / refs;
  printf("window 400 x 400 blocks over a 40 x 40-chunk map\n");
  printf("grid build + sweep + pyramid   %9.3f ms (first frame)\n", build);
  printf("sweep + pyramid                %9.3f ms   per-block line of sight %9.3f ms (x %6.1f)\n", sweep, ref,
         ref / sweep);
  printf("pyramid alone                  %9.3f ms\n", levels);
  printf("blocks seen: sweep %u, line of sight %u, both %u, sweep only %u\n", sweepCount, refCount, both, sweepOnly);

  PropSet(PROP_SLOT_MAP, nullptr);
  TrnMapMgrFree(&map.terrain->mapMgr);
  delete map.terrain;
  return 0;
}
