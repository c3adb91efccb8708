// Chunk images of the hills (worldgen's five tile textures) per second at
// texture levels 0 to 3, and the DXT1 encoder beside libsquish and stb_dxt
// compressing the same blended pixels: speed and RMSE against the blended
// pixels (8-bit channels) of each.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnblend.h"
#include "engine/map/terrain/trnimport.h"
#include "engine/map/terrain/trnterrain.h"

#if __has_include(<stb/stb_dxt.h>)
#include <string.h>
#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>
#define HAVE_STB 1
#endif
#if __has_include(<squish.h>) && defined(OV_HAVE_SQUISH)
#include <squish.h>
// The stb header compiles its own implementation into this file, but squish has to be linked, so
// the header alone is not enough and the build must also define OV_HAVE_SQUISH.
#define HAVE_SQUISH 1
#endif

namespace {

using Pixels = uint8_t[16][3];

// Widens 5:6:5 channels to 8 bits by repeating the top bits below, so that the ends stay exact:
// red 31 gives 248 | 7 = 255, and green 63 gives 252 | 3 = 255. BlockError widens the endpoints
// the same way, so a pixel equal to its endpoint costs nothing.
void To8(const Pixels& p, uint8_t rgba[64]) {
  for (int i = 0; i < 16; ++i) {
    rgba[4 * i]     = (uint8_t)(p[i][0] << 3 | p[i][0] >> 2);
    rgba[4 * i + 1] = (uint8_t)(p[i][1] << 2 | p[i][1] >> 4);
    rgba[4 * i + 2] = (uint8_t)(p[i][2] << 3 | p[i][2] >> 2);
    rgba[4 * i + 3] = 255;
  }
}

// Squared error of a DXT1 block (four-colour or three-colour palette, as a
// decoder reads it) against the 8-bit pixels.
double BlockError(const uint8_t* block, const uint8_t rgba[64]) {
  const uint32_t c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
  int            pal[4][3];
  const uint32_t c[2] = {c0, c1};
  for (int k = 0; k < 2; ++k) {
    const uint32_t r = c[k] >> 11, g = (c[k] >> 5) & 63, b = c[k] & 31;
    pal[k][0] = (int)(r << 3 | r >> 2), pal[k][1] = (int)(g << 2 | g >> 4), pal[k][2] = (int)(b << 3 | b >> 2);
  }
  for (int k = 0; k < 3; ++k) {
    // The order of the endpoints selects the palette. With c0 above c1, channels 255 and 0 give
    // 170 and 85 as the in-between values; otherwise index 2 is the midpoint and index 3 is black.
    if (c0 > c1) {
      pal[2][k] = (2 * pal[0][k] + pal[1][k]) / 3;
      pal[3][k] = (pal[0][k] + 2 * pal[1][k]) / 3;
    } else {
      pal[2][k] = (pal[0][k] + pal[1][k]) / 2;
      pal[3][k] = 0;
    }
  }
  // Two bits a pixel, pixel 0 in the lowest. The cast keeps the top byte from being shifted into
  // the sign bit of an int.
  const uint32_t idx = block[4] | block[5] << 8 | block[6] << 16 | (uint32_t)block[7] << 24;
  double         e   = 0;
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) {
      const double d = pal[(idx >> (2 * i)) & 3][k] - rgba[4 * i + k];
      e += d * d;
    }
  return e;
}

}  // namespace

int main() {
  std::ifstream        f(std::string(OV_WORLDGEN_DIR) + "/terrain/hills.bloat", std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  CMsProgress          progress;
  MsProgressInit(&progress, nullptr, nullptr);
  TrnTerrain* t = TerrainImport(MathRect{0, 0, 24576, 24576}, 0, (uint32_t)data.size(), data.data(), L"", &progress);
  if (!t) {
    printf("no terrain\n");
    return 1;
  }
  // Copies of the plain tile files (they are expanded in place).
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "trnblend_bench_tiles";
  // A directory left by an earlier run has to go first, because copy_file fails when its target
  // exists.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const char*                 kTiles[] = {"grass", "rock", "sand", "snow", "mud"};
  std::vector<std::wstring>   names;
  std::vector<const wchar_t*> ptrs;
  for (const char* n : kTiles)
    std::filesystem::copy_file(std::filesystem::path(OV_WORLDGEN_DIR) / "tiles" / (std::string(n) + ".dds"),
                               dir / (std::string(n) + ".dds"));
  // Types past the fifth reuse the files in turn: type 5 gets grass again, type 6 rock.
  for (uint32_t i = 0; i < t->mapMgr.tileTypes.Count(); ++i)
    names.push_back((dir / (std::string(kTiles[i % 5]) + ".dds")).wstring());
  // The pointers are taken only once names is complete, since a growing vector may move its
  // strings.
  for (const std::wstring& n : names)
    ptrs.push_back(n.c_str());
  TerrainSetTileTextures(t, (uint32_t)ptrs.size(), ptrs.data());

  TrnChunk* c = TrnChunkGridCreate(&t->chunkGrid, {3, 3});
  for (uint32_t L = 0; L < 4; ++L) {
    c->m_texLevel = (int32_t)L;
    const double s = BenchTime([&] {
      ITerrain::TextureTask task{};
      task.x = 3, task.y = 3, task.phase = 3;
      // Each turn gets a fresh budget, and the loop ends only when TrnTexBlendLoStep changes
      // task.phase.
      while (task.phase == 3) {
        int64_t budget = 1000;
        TrnTexBlendLoStep(t, &task, &budget);
      }
      int64_t budget = 265;
      TrnTexBlendLoMips(t, &task, &budget);
      TrnTexFreeScratch(&t->tex);
    });
    printf("chunk image, level %u: %.3f ms, %.0f images a second\n", L, s * 1e3, 1 / s);
  }

  // The blended pixels of every block of chunk (3, 3) at level 0 that is
  // blended (not a copied colour half).
  std::vector<uint8_t> px;
  TrnTexClassifyChunk(t, 3, 3);
  TrnTexSeedChunk(t, 3, 3);
  const TrnMapMgr& mm = t->mapMgr;
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t x = 0; x < 32; ++x) {
      // Chunk 3 starts at sample 3 * 32 = 96. The last cell has sx = 127, so its right corners
      // come from column 128, which belongs to the next chunk.
      const uint32_t sx = 96 + x, sy = 96 + r;
      const uint8_t  ids[4] = {mm.tileIds.At(sx, sy), mm.tileIds.At(sx + 1, sy), mm.tileIds.At(sx, sy + 1),
                               mm.tileIds.At(sx + 1, sy + 1)};
      const uint8_t* e[3];
      uint32_t       adv[3];
      TrnBlendLoCellLayers(t, 0, ids, t->tex.m_cornerOrder[r * 32 + x], 0, e, adv);
      // Each layer moves on by its own step in adv. With 64 blocks a cell, the chunk yields at
      // most 32 * 32 * 64 = 65536 blocks.
      for (uint32_t k = 0; k < 64; ++k) {
        Pixels p;
        if (TrnDxtBlendPixels(e[0], e[1], e[2], p))
          px.insert(px.end(), &p[0][0], &p[0][0] + 48);
        e[0] += adv[0], e[1] += adv[1], e[2] += adv[2];
      }
    }
  const size_t blocks = px.size() / 48;
  printf("blended blocks of chunk (3, 3), level 0: %zu\n", blocks);
  // With no blocks, rmse would divide by zero and the encoders would have nothing to time.
  if (!blocks)
    return 1;
  std::vector<uint8_t> rgba(blocks * 64), out(blocks * 8);
  for (size_t b = 0; b < blocks; ++b)
    To8(*(const Pixels*)&px[48 * b], &rgba[64 * b]);
  // Measures whatever the last encoder left in out, so it must be called before the next one
  // overwrites the buffer. The mean is over 48 values a block, 16 pixels of three channels; alpha
  // is not counted.
  auto rmse = [&]() {
    double e = 0;
    for (size_t b = 0; b < blocks; ++b)
      e += BlockError(&out[8 * b], &rgba[64 * b]);
    return std::sqrt(e / (double)(blocks * 48));
  };
  // This encoder takes the 5:6:5 pixels directly, while the other two get the widened copy. That
  // copy was made beforehand, so no timing includes the conversion.
  const double ours = BenchTime([&] {
    for (size_t b = 0; b < blocks; ++b)
      TrnDxt1Encode(*(const Pixels*)&px[48 * b], &out[8 * b]);
  });
  printf("%-10s %8.3f Mblocks/s  RMSE %.3f\n", "ours", blocks / ours / 1e6, rmse());
#ifdef HAVE_SQUISH
  const double sq = BenchTime([&] {
    for (size_t b = 0; b < blocks; ++b)
      squish::Compress(&rgba[64 * b], &out[8 * b], squish::kDxt1);
  });
  printf("%-10s %8.3f Mblocks/s  RMSE %.3f  (libsquish, cluster fit)\n", "squish", blocks / sq / 1e6, rmse());
#else
  printf("libsquish: not installed\n");
#endif
#ifdef HAVE_STB
  // The alpha argument 0 asks for plain 8-byte DXT1 blocks, which is the spacing of out.
  const double st = BenchTime([&] {
    for (size_t b = 0; b < blocks; ++b)
      stb_compress_dxt_block(&out[8 * b], &rgba[64 * b], 0, STB_DXT_NORMAL);
  });
  printf("%-10s %8.3f Mblocks/s  RMSE %.3f  (stb_dxt)\n", "stb_dxt", blocks / st / 1e6, rmse());
#else
  printf("stb_dxt: not installed\n");
#endif
  TerrainDestroy(t);
  std::filesystem::remove_all(dir);
  return 0;
}
