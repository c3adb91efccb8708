// The exploration fade's core. See gmmapexplore.h.
#include "ov/ui/game/map/gmmapexplore.h"

#include <cstring>

#include "base/rtl/err.h"

namespace {
// Turns the exploration bitmap into smooth fades, in two forms. Both start from GmMapExploreMask,
// which gathers a block and its eight neighbours into nine bits, and GmMapExploreCorners, which
// averages them into four corner values. GmMapExploreFillImage spreads those corners over 4 x 4
// texels of DXT3 alpha, for the rectangle GmMapExploreTileUpdate has worked out;
// GmMapExploreChunkVertices puts them on the vertices of a chunk's grid instead. Nothing is kept
// between calls, and results go only to the caller's buffers.
uint32_t RoundUpPow2(uint64_t v) {
  uint64_t p = 1;
  while (p < v)
    p <<= 1;
  return p > 0xFFFFFFFFu ? 0x80000000u : (uint32_t)p;
}

// [lo, hi) of the update along one axis within tile index t: false when the
// tile is not touched.
bool Axis(int64_t lo, int64_t hi, uint32_t t, uint32_t size, uint32_t count, uint32_t* start, uint32_t* length) {
  const int64_t tileLo = (int64_t)t * size, tileHi = tileLo + size, whole = (int64_t)size * count;
  // Half-open ranges: an update that ends exactly where the tile begins does not touch it.
  if (lo >= hi || hi <= tileLo || lo >= tileHi)
    return false;
  int64_t  s = lo > tileLo ? lo : tileLo;
  int64_t  e = hi < tileHi ? hi : tileHi;
  uint32_t w = RoundUpPow2((uint64_t)(e - s));
  if (w > size)
    w = size;
  // One DXT block is 4 texels wide, so nothing smaller can be rewritten.
  if (w < 4)
    w = 4;
  // Rounding up can run past the texture's end. With three tiles of 64, texels 168 to 192 are 24
  // long and become 32; 168 + 32 exceeds 192, so the start moves back to 160.
  if (s + w > whole)
    s = whole - w;
  *start  = (uint32_t)s;
  *length = w;
  return true;
}
}  // namespace

bool GmMapExploreTest(const GmMapExploreBits& bits, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= bits.width || y >= bits.height)
    return false;
  const uint64_t rowWords = bits.width / 32;
  // A width that is no multiple of 32 loses its tail: 40 gives one word a row, so blocks 32 to 39
  // count as unexplored.
  if ((uint64_t)x / 32 >= rowWords)
    return false;
  const uint64_t word = (uint64_t)y * rowWords + (uint64_t)x / 32;
  // The lowest bit is the leftmost block: at width 64, block (37, 2) is bit 5 of word 5.
  return word < bits.wordCount && (bits.words[word] >> (x % 32)) & 1;
}

uint32_t GmMapExploreMask(const GmMapExploreBits& bits, int64_t x, int64_t y) {
  if (!bits.wordCount)
    return 0;
  uint32_t mask = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (GmMapExploreTest(bits, x - 1 + c, y - 1 + r))
        mask |= 1u << (r * 3 + c);
  return mask;
}

// Each corner averages the four blocks that meet there, so neighbouring blocks compute the same
// value and the fade has no seams.
GmMapCorners GmMapExploreCorners(uint32_t mask) {
  auto b = [mask](int i) { return (float)((mask >> i) & 1); };
  return GmMapCorners{(b(0) + b(1) + b(3) + b(4)) / 4, (b(1) + b(2) + b(4) + b(5)) / 4,
                      (b(3) + b(4) + b(6) + b(7)) / 4, (b(4) + b(5) + b(7) + b(8)) / 4};
}

void GmMapExploreAlpha(uint32_t mask, uint32_t alpha[2]) {
  alpha[0] = alpha[1] = 0;
  if (!mask)
    return;
  const GmMapCorners k = GmMapExploreCorners(mask);
  for (uint32_t i = 0; i < 4; ++i) {
    // Samples lie at 0, 0.25, 0.5 and 0.75; the far edge belongs to the next block's first texel.
    const float ti    = i * 0.25f;
    const float left  = k.tl * (1 - ti) + k.bl * ti;
    const float right = k.tr * (1 - ti) + k.br * ti;
    for (uint32_t j = 0; j < 4; ++j) {
      // Truncated, not rounded: a corner value of 0.25 gives 3.75 and is stored as 3.
      const uint32_t a     = (uint32_t)(15 * (left + (right - left) * (j * 0.25f)));
      // Four bits a texel: row 2, column 1 has shift 36, which is bit 4 of the second word.
      const uint32_t shift = (i * 4 + j) * 4;
      alpha[shift / 32] |= a << (shift % 32);
    }
  }
}

bool GmMapExploreTileUpdate(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t col, uint32_t row,
                            uint32_t tileSize, uint32_t cols, uint32_t rows, GmMapTexelUpdate* out) {
  ASSERT(tileSize >= 4 && !(tileSize & (tileSize - 1)));
  if (col >= cols || row >= rows)
    return false;
  // Whole DXT blocks: the corner rounds down to a multiple of 4.
  x0 = x0 >= 0 ? x0 & ~(int64_t)3 : -((-x0 + 3) & ~(int64_t)3);
  y0 = y0 >= 0 ? y0 & ~(int64_t)3 : -((-y0 + 3) & ~(int64_t)3);
  // Filled in a local, so out stays untouched when only one axis meets the tile.
  GmMapTexelUpdate u;
  if (!Axis(x0, x1, col, tileSize, cols, &u.x, &u.w) || !Axis(y0, y1, row, tileSize, rows, &u.y, &u.h))
    return false;
  *out = u;
  return true;
}

bool GmMapExploreFillImage(const GmMapExploreBits& bits, const GmMapTexelUpdate& update, uint8_t* image,
                           size_t imageBytes) {
  const uint64_t bw = update.w / 4, bh = update.h / 4;
  if (bw * bh * GM_MAP_DXT3_BLOCK > imageBytes)
    return false;
  for (uint64_t n = 0; n < bh; ++n)
    for (uint64_t m = 0; m < bw; ++m) {
      uint32_t alpha[2];
      // One DXT block stands for one exploration block, hence texel position / 4.
      GmMapExploreAlpha(GmMapExploreMask(bits, update.x / 4 + m, update.y / 4 + n), alpha);
      uint8_t* block = image + (n * bw + m) * GM_MAP_DXT3_BLOCK;
      // Written byte by byte, lowest first, so the layout does not depend on the machine's byte
      // order.
      for (int k = 0; k < 2; ++k)
        for (int b = 0; b < 4; ++b)
          block[k * 4 + b] = (uint8_t)(alpha[k] >> (8 * b));
    }
  return true;
}

void GmMapExploreChunkVertices(const GmMapExploreBits& bits, float x0, float y0, float x1, float y1, int64_t bx,
                               int64_t by, GmMapChunkVertex vertices[GM_MAP_CHUNK_VERTICES],
                               uint16_t indices[GM_MAP_CHUNK_INDICES]) {
  const float cells = (float)GM_MAP_CHUNK_CELLS;
  const float dx = (x1 - x0) / cells, dy = (y1 - y0) / cells;
  const float step = 1.0f / cells;
  for (uint32_t i = 0; i < GM_MAP_CHUNK_CELLS; ++i)
    for (uint32_t j = 0; j < GM_MAP_CHUNK_CELLS; ++j) {
      const GmMapCorners k  = GmMapExploreCorners(GmMapExploreMask(bits, bx + j, by + i));
      // Quads share no vertices; the highest index is 1023, well within 16 bits.
      const uint32_t     n  = (i * GM_MAP_CHUNK_CELLS + j) * 4;
      const float        xa = x0 + j * dx, xb = x0 + (j + 1) * dx;
      // Map rows grow downwards while the geometry's y is negated.
      const float        ya = -(y0 + i * dy), yb = -(y0 + (i + 1) * dy);
      const float        ua = j * step, ub = (j + 1) * step, va = i * step, vb = (i + 1) * step;
      vertices[n + 0] = GmMapChunkVertex{xa, ya, 0, ua, va, k.tl, k.tl};
      vertices[n + 1] = GmMapChunkVertex{xb, ya, 0, ub, va, k.tr, k.tr};
      vertices[n + 2] = GmMapChunkVertex{xa, yb, 0, ua, vb, k.bl, k.bl};
      vertices[n + 3] = GmMapChunkVertex{xb, yb, 0, ub, vb, k.br, k.br};
      uint16_t* q = indices + (i * GM_MAP_CHUNK_CELLS + j) * 6;
      // Two triangles that share the diagonal from top left to bottom right.
      const uint16_t quad[6] = {0, 3, 2, 0, 1, 3};
      for (int t = 0; t < 6; ++t)
        q[t] = (uint16_t)(n + quad[t]);
    }
}
