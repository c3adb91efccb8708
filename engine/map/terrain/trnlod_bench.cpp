// Re-triangulating the 25 x 25 active chunks after a camera move, beside
// meshoptimizer's simplifier bringing the same 33 x 33 chunk grids to the
// same triangle counts; light-map encoding beside stb_dxt's BC4 encoder.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnimport.h"
#include "engine/map/terrain/trnlight.h"
#include "engine/map/terrain/trnterrain.h"

#if __has_include(<meshoptimizer.h>) && defined(OV_HAVE_MESHOPT)
#include <meshoptimizer.h>
#define HAVE_MESHOPT 1
#endif
#if __has_include(<stb/stb_dxt.h>)
#include <string.h>
#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>
// The header brings its own implementation, so finding it is enough; the simplifier also needs
// OV_HAVE_MESHOPT to be defined.
#define HAVE_STB 1
#endif

int main() {
  std::ifstream        f(std::string(OV_WORLDGEN_DIR) + "/terrain/big.bloat", std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  CMsProgress          progress;
  MsProgressInit(&progress, nullptr, nullptr);
  const float side = 2048 * 96.0f;
  TrnTerrain* t    = TerrainImport(MathRect{0, 0, side, side}, 0, (uint32_t)data.size(), data.data(), L"", &progress);
  if (!t) {
    printf("no terrain\n");
    return 1;
  }
  MapVisSetAllVisible();
  TerrainSetPref(2, 1);
  TerrainApplyPrefs(t);
  TerrainSetViewScale(2);
  TerrainSetBudget(t, 2);
  GrPoint3 eye = {side / 2 + 100, side / 2 + 100, -2000};
  // These updates run before the clock starts, to keep first-time building out of the measured
  // moves.
  for (int i = 0; i < 3; ++i)
    TerrainUpdate(t, eye, eye, 1);
  const TrnChunkRect r = t->updateMgr.m_rect;
  printf("active chunks: %u x %u\n", r.x1 - r.x0, r.y1 - r.y0);

  // Half a chunk to and fro: every chunk in view is re-decided.
  int    dir  = 1;
  // The direction flips on each run, so the eye swings between two places however often BenchTime
  // calls this. 1536 is half of a chunk's 32 * 96 = 3072 units, and one move is timed as two
  // updates.
  double lod  = BenchTime([&] {
    eye.x += dir * 1536.0f;
    dir = -dir;
    TerrainUpdate(t, eye, eye, 1);
    TerrainUpdate(t, eye, eye, 1);
  });
  uint32_t              triangles = 0;
  std::vector<uint32_t> counts;
  for (uint32_t y = r.y0; y < r.y1; ++y)
    for (uint32_t x = r.x0; x < r.x1; ++x) {
      TrnChunk* c = TrnChunkGridGet(&t->chunkGrid, {x, y});
      // Counts are stored row by row, the order in which k walks the chunks below. A missing chunk
      // counts as 0 triangles.
      counts.push_back(c ? c->m_triCount : 0);
      triangles += counts.back();
    }
  printf("re-triangulation: %.3f ms a move, %u triangles\n", lod * 1e3, triangles);

#ifdef HAVE_MESHOPT
  // The same grids through the simplifier, to the same counts.
  std::vector<float>        pos(33 * 33 * 3);
  std::vector<unsigned int> grid, out(6144);
  for (uint32_t j = 0; j < 32; ++j)
    for (uint32_t i = 0; i < 32; ++i) {
      const unsigned a = j * 33 + i;
      // Two triangles a cell with 33 vertices a row: cell 0 gives 0, 1, 33 and 1, 34, 33. All 1024
      // cells make 6144 indices, the size of the output array.
      grid.insert(grid.end(), {a, a + 1, a + 33, a + 1, a + 34, a + 33});
    }
  uint32_t k      = 0;
  double   simple = BenchTime([&] {
    // BenchTime may call this repeatedly, so the chunk counter has to start over each time.
    k = 0;
    for (uint32_t y = r.y0; y < r.y1; ++y)
      for (uint32_t x = r.x0; x < r.x1; ++x, ++k) {
        for (uint32_t j = 0; j <= 32; ++j)
          for (uint32_t i = 0; i <= 32; ++i) {
            float* p = &pos[(j * 33 + i) * 3];
            p[0] = 96.0f * i, p[1] = -96.0f * j, p[2] = t->mapMgr.heights.At(32 * x + i, 32 * y + j);
          }
        // The target is an index count, hence three times the triangles. The error limit of 1.0 is
        // relative to the mesh size and loose enough to let the count decide.
        meshopt_simplify(out.data(), grid.data(), grid.size(), pos.data(), 33 * 33, 12, counts[k] * 3, 1.0f);
      }
  });
  printf("meshopt_simplify to the same counts: %.3f ms; ratio %.1f\n", simple * 1e3, simple / lod);
#else
  printf("meshoptimizer not available here\n");
#endif

  std::vector<uint8_t> rows(256 * 256), buf(256 * 256);
  for (uint32_t i = 0; i < rows.size(); ++i)
    rows[i] = (uint8_t)((i * 7 + (i >> 8) * 13) & 0xFF);
  CArray<uint8_t> map;
  double          ours = BenchTime([&] {
    // Each run starts from a fresh copy of the input; the loop for the other encoder makes the
    // same copy, so both times include it.
    buf = rows;
    map.Clear();
    TrnLightEncode(0, buf.data(), 0x39E739E7, &map);
  });
  printf("light map, level 0 with mips: %.3f ms\n", ours * 1e3);
#ifdef HAVE_STB
  uint8_t block[8];
  double  stb = BenchTime([&] {
    buf = rows;
    // Walks block grids of 64, 32, 16, 8, 4, 2 and 1 a side, 5461 blocks in all. The smaller sizes
    // reread the top left corner of the same image with its stride of 256, so no time for making
    // mips is included.
    for (uint32_t s = 256; s >= 4; s >>= 1)
      for (uint32_t by = 0; by < s / 4; ++by)
        for (uint32_t bx = 0; bx < s / 4; ++bx) {
          uint8_t src[16];
          for (uint32_t q = 0; q < 16; ++q)
            src[q] = buf[(by * 4 + q / 4) * 256 + bx * 4 + q % 4];
          stb_compress_bc4_block(block, src);
        }
  });
  printf("stb_compress_bc4_block over the same blocks: %.3f ms; ratio %.1f\n", stb * 1e3, stb / ours);
#endif
  TerrainDestroy(t);
  return 0;
}
