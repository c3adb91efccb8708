// The exploration fade's core against testdata/gen_explore_cases.py (numpy,
// from the rules); libsquish decodes the written DXT3 blocks.
#include <gtest/gtest.h>
#include <squish.h>

#include <cstring>
#include <vector>

#include "ov/ui/game/map/gmmapexplore.h"

namespace {
#include "explore_cases.inc"

// Checks each stage of the exploration fade by itself: corner values, alpha blocks, neighbour
// masks, tile rectangles, the filled image and the chunk grid. Small cases are spelled out in
// place, while the larger ones come from the included tables, whose bitmaps this helper wraps for
// the functions under test. Comparisons are exact, floats included, so a change in rounding or in
// the order of arithmetic can fail them.
GmMapExploreBits Bits(const Bitmap& b) { return GmMapExploreBits{b.words, b.count, b.width, b.height}; }

// Block (5, 1) alone: 3 over its texels; its right neighbour fades 3, 2, 1,
// 0; 15 only with all eight neighbours.
TEST(GmMapExplore, AlphaBlocks) {
  uint32_t a[2];
  GmMapExploreAlpha(0x10, a);
  EXPECT_EQ(a[0], 0x33333333u);
  EXPECT_EQ(a[1], 0x33333333u);
  GmMapExploreAlpha(0x08, a);  // explored block on the left
  EXPECT_EQ(a[0], 0x01230123u);
  EXPECT_EQ(a[1], 0x01230123u);
  GmMapExploreAlpha(0x1FF, a);
  EXPECT_EQ(a[0], 0xFFFFFFFFu);
  // Each corner still has three of its four blocks, 0.75, and 15 x 0.75 = 11.25 truncates to 11,
  // so the block is even but short of full.
  GmMapExploreAlpha(0x1EF, a);  // all but the centre
  EXPECT_NE(a[0] & a[1], 0xFFFFFFFFu);
  // Nine bits give 512 masks, so this covers every possible input.
  for (uint32_t m = 0; m < 512; ++m) {
    GmMapExploreAlpha(m, a);
    EXPECT_EQ(a[0], kAlphaByMask[m][0]) << m;
    EXPECT_EQ(a[1], kAlphaByMask[m][1]) << m;
  }
}

TEST(GmMapExplore, CornersShareFourBlocks) {
  const struct {
    uint32_t mask;
    // Mask 0x1B sets bits 0, 1, 3 and 4: all four blocks at the top left, two each at the top
    // right and bottom left, and only the centre at the bottom right. Quarters are exact in a
    // float, so EXPECT_EQ is enough.
    float    tl, tr, bl, br;
  } cases[] = {{0x10, 0.25f, 0.25f, 0.25f, 0.25f}, {0x1FF, 1, 1, 1, 1}, {0x01, 0.25f, 0, 0, 0},
               {0x1B, 1, 0.5f, 0.5f, 0.25f},     {0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    const GmMapCorners k = GmMapExploreCorners(c.mask);
    EXPECT_EQ(k.tl, c.tl) << c.mask;
    EXPECT_EQ(k.tr, c.tr) << c.mask;
    EXPECT_EQ(k.bl, c.bl) << c.mask;
    EXPECT_EQ(k.br, c.br) << c.mask;
  }
}

// Blocks outside the dimensions, or on bits past the words that came, are
// unexplored; an empty bitmap masks 0 everywhere.
TEST(GmMapExplore, Masks) {
  for (const MaskCase& c : kMaskCases)
    EXPECT_EQ(GmMapExploreMask(Bits(kBitmaps[c.bitmap]), c.x, c.y), c.mask)
        << "bitmap " << c.bitmap << " block " << c.x << "," << c.y;
}

TEST(GmMapExplore, TileUpdates) {
  for (const TileCase& c : kTileCases) {
    GmMapTexelUpdate u{};
    // Three by two tiles of 64 make a texture of 192 x 128 texels.
    const bool       touched = GmMapExploreTileUpdate(c.x0, c.y0, c.x1, c.y1, c.col, c.row, 64, 3, 2, &u);
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1 << " tile " << c.col << ","
                                    << c.row);
    ASSERT_EQ(touched, c.touched);
    // An untouched tile has no rectangle to compare.
    if (!touched)
      continue;
    EXPECT_EQ(u.x, c.x);
    EXPECT_EQ(u.y, c.y);
    EXPECT_EQ(u.w, c.w);
    EXPECT_EQ(u.h, c.h);
  }
}

// The written blocks decoded by libsquish: every texel's alpha, and the
// colour halves untouched.
TEST(GmMapExplore, FilledImageDecodes) {
  const GmMapTexelUpdate u{kFillUpdate[0], kFillUpdate[1], kFillUpdate[2], kFillUpdate[3]};
  const size_t           bytes = u.w / 4 * (u.h / 4) * GM_MAP_DXT3_BLOCK;
  // Sixteen spare bytes follow the image to catch a write past its end. The 0xA5 filling also
  // shows up in any alpha half left unwritten.
  std::vector<uint8_t>   image(bytes + 16, 0xA5);
  for (size_t b = 0; b < bytes; b += GM_MAP_DXT3_BLOCK)
    memset(&image[b + 8], 0, 8);  // black colour halves
  // One byte short has to be refused, which pins the size check to its exact limit.
  EXPECT_FALSE(GmMapExploreFillImage(Bits(kBitmaps[1]), u, image.data(), bytes - 1));
  ASSERT_TRUE(GmMapExploreFillImage(Bits(kBitmaps[1]), u, image.data(), bytes));
  for (size_t b = 0; b < bytes; b += GM_MAP_DXT3_BLOCK)
    for (int k = 8; k < 16; ++k)
      ASSERT_EQ(image[b + k], 0) << b;
  for (size_t k = bytes; k < image.size(); ++k)
    EXPECT_EQ(image[k], 0xA5) << "written past the image";
  // The decoder gives four bytes a texel with alpha last, hence the + 3 below; it widens 4-bit
  // alpha by repeating it, so a stored 3 reads as 0x33.
  std::vector<uint8_t> rgba(u.w * u.h * 4);
  squish::DecompressImage(rgba.data(), (int)u.w, (int)u.h, image.data(), squish::kDxt3);
  for (uint32_t y = 0; y < u.h; ++y)
    for (uint32_t x = 0; x < u.w; ++x)
      EXPECT_EQ(rgba[(y * u.w + x) * 4 + 3], kFillAlpha[y][x]) << x << "," << y;
}

TEST(GmMapExplore, ChunkVertices) {
  // Static because the vertices alone take 1024 x 28 = 28672 bytes, a lot for a stack.
  static GmMapChunkVertex v[GM_MAP_CHUNK_VERTICES];
  static uint16_t         idx[GM_MAP_CHUNK_INDICES];
  GmMapExploreChunkVertices(Bits(kBitmaps[1]), kChunkRect[0], kChunkRect[1], kChunkRect[2], kChunkRect[3],
                            kChunkOrigin[0], kChunkOrigin[1], v, idx);
  for (uint32_t n = 0; n < GM_MAP_CHUNK_VERTICES; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(v[n].x, kChunkVertices[n][0]);
    EXPECT_EQ(v[n].y, kChunkVertices[n][1]);
    EXPECT_EQ(v[n].z, 0.0f);
    EXPECT_EQ(v[n].u, kChunkVertices[n][2]);
    EXPECT_EQ(v[n].v, kChunkVertices[n][3]);
    EXPECT_EQ(v[n].e0, kChunkVertices[n][4]);
    // Both halves of the second coordinate set must carry the same value, so they share one
    // expected column.
    EXPECT_EQ(v[n].e1, kChunkVertices[n][4]);
  }
  for (uint32_t q = 0; q < GM_MAP_CHUNK_INDICES / 6; ++q) {
    // Quad 1 owns vertices 4 to 7 and must be indexed 4, 7, 6, 4, 5, 7.
    const uint16_t n = (uint16_t)(q * 4), want[6] = {n, (uint16_t)(n + 3), (uint16_t)(n + 2), n, (uint16_t)(n + 1),
                                                     (uint16_t)(n + 3)};
    for (int t = 0; t < 6; ++t)
      EXPECT_EQ(idx[q * 6 + t], want[t]) << q;
  }
  // An empty bitmap: every value 0.
  GmMapExploreChunkVertices(Bits(kBitmaps[5]), 0, 0, 512, 512, 0, 0, v, idx);
  // Corner values are never negative, so a sum of 0 means that both are 0.
  for (const GmMapChunkVertex& x : v)
    EXPECT_EQ(x.e0 + x.e1, 0.0f);
}

}  // namespace
