// Chunk images: cells blended from the tiles' low-resolution images on DXT
// blocks, then the small mip levels.
#include "engine/map/terrain/trnblend.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"
#include "engine/map/terrain/trnterrain.h"

using ITerrain::TextureTask;

namespace {

// Composes a chunk's DXT1 image from DXT3 tile blocks in budgeted steps, keeping progress in the
// task and the image in m_loResBuffer. TrnTexBlendLoStep walks the chunk's 32 x 32 cells once per
// tile level; for each cell TrnBlendLoCellLayers finds a base and two overlay layers, and
// TrnDxtBlendBlocks merges them block by block. Colour halves are copied where one layer decides
// the result, otherwise decoded, blended and encoded again. Once tile level 3 is done,
// TrnTexBlendLoMips derives the remaining levels, each from the one above. The zero block below
// stands in for an absent overlay.
const uint8_t kTransparent[16] = {};

inline bool Opaque(const uint8_t* b) {
  for (uint32_t i = 0; i < 8; ++i)
    if (b[i] != 0xFF)
      return false;
  return true;
}
inline bool Transparent(const uint8_t* b) {
  for (uint32_t i = 0; i < 8; ++i)
    if (b[i])
      return false;
  return true;
}
inline uint32_t Get16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
inline uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }
inline void     Put16(uint8_t* p, uint32_t v) { p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8); }

// The colour half (8 bytes) as 16 pixels at stored precision, always with the
// four-colour palette.
void DecodeColor(const uint8_t* c, uint8_t px[16][3]) {
  uint8_t        pal[4][3];
  const uint32_t c0 = Get16(c), c1 = Get16(c + 2);
  pal[0][0] = (uint8_t)(c0 >> 11), pal[0][1] = (uint8_t)((c0 >> 5) & 63), pal[0][2] = (uint8_t)(c0 & 31);
  pal[1][0] = (uint8_t)(c1 >> 11), pal[1][1] = (uint8_t)((c1 >> 5) & 63), pal[1][2] = (uint8_t)(c1 & 31);
  for (uint32_t k = 0; k < 3; ++k) {
    // Adding 1 before dividing by 3 rounds to nearest: ends 31 and 0 give 21 and 10.
    pal[2][k] = (uint8_t)((2 * pal[0][k] + pal[1][k] + 1) / 3);
    pal[3][k] = (uint8_t)((pal[0][k] + 2 * pal[1][k] + 1) / 3);
  }
  const uint32_t idx = Get32(c + 4);
  for (uint32_t i = 0; i < 16; ++i) {
    const uint8_t* p = pal[(idx >> (2 * i)) & 3];
    px[i][0] = p[0], px[i][1] = p[1], px[i][2] = p[2];
  }
}

// Lays a DXT3 block over the pixels by its 4-bit alpha.
void BlendOver(uint8_t px[16][3], const uint8_t* block) {
  uint8_t top[16][3];
  DecodeColor(block + 8, top);
  for (uint32_t i = 0; i < 16; ++i) {
    // Even pixels use the low nibble of their byte, odd ones the high nibble; times 17 spreads
    // 0..15 over 0..255.
    const uint32_t a = ((block[i >> 1] >> (4 * (i & 1))) & 15) * 17;
    // Multiplying by 258 and shifting by 16 approximates a division by 255 from slightly above, so
    // truncation does not darken equal colours: 31 over 31 gives 7905 * 258 >> 16 = 31.
    for (uint32_t k = 0; k < 3; ++k)
      px[i][k] = (uint8_t)(((a * top[i][k] + (255 - a) * px[i][k]) * 258) >> 16);
  }
}

}  // namespace

void TrnDxt1Encode(const uint8_t px[16][3], uint8_t* dest) {
  uint32_t Y[16];
  uint32_t lo = 0xFFFFFFFF, hi = 0, jmin = 0, kmax = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    // Brightness weights for stored precision: green has six bits against five for red and blue,
    // so its step is already finer.
    Y[i]               = px[i][2] + 5u * px[i][1] + 3u * px[i][0];
    // The pixel index in the low four bits settles ties: the first of equally dark pixels and the
    // last of equally bright ones win.
    const uint32_t key = Y[i] * 16 + i;
    if (key < lo)
      lo = key, jmin = i;
    if (key >= hi)
      hi = key, kmax = i;
  }
  const uint32_t J     = (uint32_t)px[jmin][0] << 11 | (uint32_t)px[jmin][1] << 5 | px[jmin][2];
  const uint32_t K     = (uint32_t)px[kmax][0] << 11 | (uint32_t)px[kmax][1] << 5 | px[kmax][2];
  const uint32_t ymin  = Y[jmin];
  const uint32_t range = Y[kmax] - ymin;
  // 196608 is 3 * 65536, so the product below scales brightness to 0..3 in 16.16 fixed point, with
  // 32768 / m adding about a half for rounding. For range 30, m is 6553 and the bias 5: a
  // difference of 10 gives 15 * 6553 >> 16 = 1. A flat block takes m = 1 and gets step 0
  // throughout.
  uint32_t       m     = range ? 196608 / range : 1;
  if (m > 65535)
    m = 65535;
  // Palette order is end, end, then the two mixes, so steps from dark to bright are indices 0, 2,
  // 3, 1.
  static const uint32_t kMap[4] = {0, 2, 3, 1};
  // DXT1 selects the four-colour palette only when the first end is the larger number. Swapping
  // the ends to get that exchanges indices 0 with 1 and 2 with 3, which flipping the low bit of
  // each does.
  const uint32_t        flip    = J < K ? 0x55555555u : 0;
  uint32_t              idx     = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    uint32_t q = ((Y[i] - ymin + 32768 / m) * m) >> 16;
    if (q > 3)
      q = 3;
    idx |= kMap[q] << (2 * i);
  }
  idx ^= flip;
  Put16(dest, J < K ? K : J);
  Put16(dest + 2, J < K ? J : K);
  Put16(dest + 4, idx & 0xFFFF);
  Put16(dest + 6, idx >> 16);
}

static void BlendLayers(const uint8_t* const* first, const uint8_t* const* last, uint8_t px[16][3]) {
  // The first layer's alpha is ignored, so it must be the base or a fully opaque block. The range
  // includes last.
  DecodeColor(*first + 8, px);
  for (const uint8_t* const* p = first + 1; p <= last; ++p)
    if (!Transparent(*p))
      BlendOver(px, *p);
}

void TrnDxtBlendEncode(const uint8_t* const* first, const uint8_t* const* last, uint8_t* dest) {
  uint8_t px[16][3];
  BlendLayers(first, last, px);
  TrnDxt1Encode(px, dest);
}

bool TrnDxtBlendPixels(const uint8_t* l0, const uint8_t* l1, const uint8_t* l2, uint8_t px[16][3]) {
  const uint8_t* layers[3] = {l0, l1, l2};
  // These cases must match the copying branches of TrnDxtBlendBlocks; px is left unwritten when
  // false is returned.
  if (Opaque(l2) || (Transparent(l2) && (Opaque(l1) || Transparent(l1))))
    return false;
  if (Transparent(l2))
    BlendLayers(&layers[0], &layers[1], px);
  else
    BlendLayers(Opaque(l1) ? &layers[1] : &layers[0], &layers[2], px);
  return true;
}

void TrnDxtDecodeColor(const uint8_t* colour, uint8_t px[16][3]) { DecodeColor(colour, px); }

void TrnDxtBlendBlocks(const uint8_t* l0, const uint8_t* l1, const uint8_t* l2, uint8_t* dest) {
  const uint8_t* layers[3] = {l0, l1, l2};
  // An opaque top layer hides the others, and copying its colour half avoids the loss of encoding
  // again.
  if (Opaque(l2)) {
    MemCopy(dest, l2 + 8, 8);
  } else if (Transparent(l2)) {
    if (Opaque(l1))
      MemCopy(dest, l1 + 8, 8);
    else if (Transparent(l1))
      MemCopy(dest, l0 + 8, 8);
    else
      TrnDxtBlendEncode(&layers[0], &layers[1], dest);
  } else {
    TrnDxtBlendEncode(Opaque(l1) ? &layers[1] : &layers[0], &layers[2], dest);
  }
}

void TrnDxt1Downsample(const uint8_t* src, uint32_t pitch, uint8_t* dest) {
  uint8_t quad[4][16][3];
  DecodeColor(src, quad[0]);
  DecodeColor(src + 8, quad[1]);
  DecodeColor(src + 8 * pitch, quad[2]);
  DecodeColor(src + 8 * pitch + 8, quad[3]);
  uint8_t out[16][3];
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      // Each source block supplies one 2 x 2 quarter of the output. Pixel x = 3, y = 1 averages
      // columns 2..3 and rows 2..3 of the upper right block.
      const uint8_t (*s)[3] = quad[(y >> 1) * 2 + (x >> 1)];
      const uint32_t sx = 2 * (x & 1), sy = 2 * (y & 1);
      for (uint32_t k = 0; k < 3; ++k)
        out[y * 4 + x][k] = (uint8_t)((s[sy * 4 + sx][k] + s[sy * 4 + sx + 1][k] + s[(sy + 1) * 4 + sx][k] +
                                       s[(sy + 1) * 4 + sx + 1][k]) / 4);
    }
  TrnDxt1Encode(out, dest);
}

void TrnDxt1DownsampleInBlock(const uint8_t* src, uint32_t side, uint8_t* dest) {
  uint8_t s[16][3], out[16][3];
  DecodeColor(src, s);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      // With side 2 the four quarters of the source are averaged; with side 1 only its top left 2
      // x 2 pixels, the whole extent of the level above.
      const uint32_t sx = 2 * (x % side), sy = 2 * (y % side);
      for (uint32_t k = 0; k < 3; ++k)
        out[y * 4 + x][k] = (uint8_t)((s[sy * 4 + sx][k] + s[sy * 4 + sx + 1][k] + s[(sy + 1) * 4 + sx][k] +
                                       s[(sy + 1) * 4 + sx + 1][k]) / 4);
    }
  TrnDxt1Encode(out, dest);
}

void TrnTexSeedChunk(TrnTerrain* terrain, uint32_t x, uint32_t y) { RandSeqInit(&terrain->tex.m_rand, (x << 16) ^ y); }

void TrnBlendLoCellLayers(TrnTerrain* t, uint32_t b, const uint8_t ids[4], uint8_t order, uint32_t variant,
                          const uint8_t* e[3], uint32_t adv[3]) {
  if (b > 3)
    ASSERTMSG(b < TILE_LEVELS, "level < TILE_LEVELS");
  TrnTexture*    tex  = &t->tex;
  // One draw a cell, even with a stored variant, keeps the sequence in step with the cell order.
  const uint32_t v    = RandSeqNext(&tex->m_rand);
  const uint32_t d    = variant ? variant : (v & 3);
  // Blocks in one cell: 64, 16, 4, 1 for levels 0 to 3. At level 1, variant 1 uses cell 2, which
  // starts 16 * 2 * 16 = 512 bytes in.
  const uint32_t cell = (8u >> b) * (8u >> b);
  TrnTexGroup    groups[3];
  const uint32_t n    = TrnTexOverlayGroups(t, ids, order, groups);
  e[0]   = TrnTexLoTile(t, ids[order & 3], b) + 16 * TRN_VARIANT_CELL[d] * cell;
  adv[0] = 16;
  uint32_t used = n < 2 ? n : 2;
  if (n > 2)
    TrnTexLogDropped(t);
  for (uint32_t j = 0; j < 2; ++j) {
    if (j < used) {
      e[1 + j]   = TrnTexLoTile(t, groups[j].tile, b) + 16 * groups[j].mask * cell;
      adv[1 + j] = 16;
    } else {
      // A zero advance makes the whole cell read this single block again instead of running past
      // it.
      e[1 + j] = kTransparent, adv[1 + j] = 0;
    }
  }
}

void TrnBlendLoCell(TrnTerrain* t, uint32_t b, const uint8_t ids[4], uint8_t order, uint32_t h, uint32_t pitch,
                    uint32_t variant, uint8_t* dest) {
  const uint8_t* e[3];
  uint32_t       adv[3];
  TrnBlendLoCellLayers(t, b, ids, order, variant, e, adv);
  // A cell's source blocks are contiguous, so the layer pointers simply run on from row to row,
  // while destination rows lie pitch blocks apart.
  for (uint32_t by = 0; by < h; ++by) {
    uint8_t* row = dest + (size_t)8 * by * pitch;
    for (uint32_t bx = 0; bx < h; ++bx) {
      TrnDxtBlendBlocks(e[0], e[1], e[2], row + 8 * bx);
      e[0] += adv[0], e[1] += adv[1], e[2] += adv[2];
    }
  }
}

uint32_t TrnLoResLevels(uint32_t L) { return 11 - L; }

bool TrnTexBlendLoStep(TrnTerrain* t, TextureTask* task, int64_t* budget) {
  if (*budget < 1000)
    return false;
  *budget -= 1000;
  TrnTexture*    tex    = &t->tex;
  TrnChunk*      c      = TrnChunkGridGet(&t->chunkGrid, {task->x, task->y});
  const uint32_t L      = (uint32_t)c->m_texLevel;
  // The step packs the image level in the high half and the next cell row in the low half. It is
  // zero only at the start, so the buffer is allocated once a chunk.
  const uint32_t offset = task->step >> 16;
  uint32_t       r      = task->step & 0xFFFF;
  const uint32_t b      = L + offset;
  ASSERTMSG(b < TILE_LEVELS, "level < TILE_LEVELS");
  TrnTexClassifyChunk(t, task->x, task->y);
  if (task->step == 0) {
    TrnTexSeedChunk(t, task->x, task->y);
    ASSERTMSG(!tex->m_loResBuffer, "!m_loResBuffer");
    const uint32_t side = 1024u >> L;
    tex->m_loResBuffer  = ImgMemAlloc(GR_FORMAT_DXT1, Coord2u{side, side}, TrnLoResLevels(L), nullptr);
  }
  // Rows per step balance the work: levels 0 to 2 each blend 2048 blocks a step, level 3 blends
  // 1024. Each count divides 32, so a level ends exactly at row 32.
  static const uint32_t kRows[4] = {1, 4, 16, 32};
  const uint32_t        rows     = kRows[b];
  const uint32_t        h        = 8u >> b;
  const uint32_t        pitch    = 32 * h;
  uint8_t*              image    = (uint8_t*)tex->m_loResBuffer[offset];
  const TrnMapMgr&      mm       = t->mapMgr;
  const uint32_t        sx0 = 32 * task->x, sy0 = 32 * task->y;
  const uint32_t        vrow = mm.variantDims.x / 4;
  for (uint32_t row = r; row < r + rows; ++row)
    for (uint32_t cx = 0; cx < 32; ++cx) {
      const uint32_t sx = sx0 + cx, sy = sy0 + row;
      // The last row and column read ids one past the chunk's 32 cells, so neighbouring cells
      // share their corners.
      const uint8_t  ids[4] = {mm.tileIds.At(sx, sy), mm.tileIds.At(sx + 1, sy), mm.tileIds.At(sx, sy + 1),
                               mm.tileIds.At(sx + 1, sy + 1)};
      // Four cells share a byte, two bits each: sx = 5 reads bits 2 and 3 of byte 1 in its row.
      const uint32_t variant = (mm.variantMap[(size_t)sy * vrow + sx / 4] >> (2 * (sx & 3))) & 3;
      TrnBlendLoCell(t, b, ids, tex->m_cornerOrder[row * 32 + cx], h, pitch, variant,
                     image + (size_t)8 * (row * h * pitch + cx * h));
    }
  r += rows;
  if (r < 32) {
    task->step = r | offset << 16;
  } else {
    // Starting the sequence over gives each cell the same variant at the next level, since cells
    // are visited in the same order.
    TrnTexSeedChunk(t, task->x, task->y);
    if (b == 3) {
      task->phase = 4;
      task->step  = 0;
    } else {
      task->step = (offset + 1) << 16;
    }
  }
  return true;
}

bool TrnTexBlendLoMips(TrnTerrain* t, TextureTask* task, int64_t* budget) {
  if (*budget < 265)
    return false;
  *budget -= 265;
  TrnTexture*    tex    = &t->tex;
  TrnChunk*      c      = TrnChunkGridGet(&t->chunkGrid, {task->x, task->y});
  const uint32_t L      = (uint32_t)c->m_texLevel;
  const uint32_t levels = TrnLoResLevels(L);
  ASSERTMSG(tex->m_loResBuffer, "m_loResBuffer");
  // Image level 4 - L is 64 pixels a side, the first without a tile level of its own. Ascending
  // order matters because each level reads the one before it.
  for (uint32_t i = 4 - L; i < levels; ++i) {
    const uint32_t side    = 1024u >> (L + i);
    const uint32_t blocks  = side >= 4 ? side / 4 : 1;
    const uint32_t above   = 2 * side >= 4 ? 2 * side / 4 : 1;
    const uint8_t* src     = (const uint8_t*)tex->m_loResBuffer[i - 1];
    uint8_t*       dst     = (uint8_t*)tex->m_loResBuffer[i];
    // Sides 2 and 1 come from a single block, where TrnDxt1Downsample would read neighbours that
    // do not exist.
    if (above == 1) {
      TrnDxt1DownsampleInBlock(src, side, dst);
      continue;
    }
    for (uint32_t by = 0; by < blocks; ++by)
      for (uint32_t bx = 0; bx < blocks; ++bx)
        TrnDxt1Downsample(src + (size_t)8 * (2 * by * above + 2 * bx), above, dst + (size_t)8 * (by * blocks + bx));
  }
  task->phase = 5;
  task->step  = 0;
  return true;
}
