// Intensities, light rows and light-map encoding against the generator's
// intensities and shadows and the numpy reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/map/terrain/trnlight.h"
#include "engine/map/terrain/trnreftest.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

TEST(TrnLight, FlatGroundAtFortyDegrees) {
  const float e = 40.0f * 3.14159265f / 180.0f;
  const float L[3] = {std::cos(e), 0, std::sin(e)};
  EXPECT_EQ(TrnIntensitySample(-5, -5, -5, -5, -5, L), 251);
  // Neighbours past the array take the centre: one sample reads flat.
  const float one = 1234;
  uint8_t     out;
  TrnIntensityRows(&one, 1, 1, L, &out);
  EXPECT_EQ(out, 251);
}

TEST(TrnLight, IntensitiesOfTheWholeTerrainAreTheGenerators) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  CArray<uint8_t> built;
  // TrnIntensityBuild writes in tile order while the reference grid is read by (x, y), so each
  // lookup goes through TrnTileOrderIndex. The built array has 256 samples a side; the grid's
  // closing row and column are not compared here.
  TrnIntensityBuild(t->dims, t->tex.lightDir, t->mapMgr.heights, &built);
  ASSERT_EQ(built.Count(), 256u * 256);
  uint32_t differ = 0;
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 256; ++x)
      differ += built[TrnTileOrderIndex(256, x, y)] != t->mapMgr.intensity.At(x, y);
  EXPECT_EQ(differ, 0u);
}

// The light task recomputes a chunk's samples as the full build does,
// reading the right and lower neighbours where they exist.
TEST(TrnLight, ChunkUpdateAgreesWithTheFullBuild) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  std::vector<uint8_t> before(257 * 257);
  for (uint32_t y = 0; y <= 256; ++y)
    for (uint32_t x = 0; x <= 256; ++x)
      before[y * 257 + x] = t->mapMgr.intensity.At(x, y);
  // Clearing the grid after the snapshot makes a sample that no chunk writes show up as a
  // difference, unless its right value is 0.
  for (uint32_t y = 0; y <= 256; ++y)
    for (uint32_t x = 0; x <= 256; ++x)
      t->mapMgr.intensity.At(x, y) = 0;
  for (uint32_t cy = 0; cy < 8; ++cy)
    for (uint32_t cx = 0; cx < 8; ++cx) {
      // The rectangle is {x0, y0, x1, y1} with exclusive ends: chunk 0 covers samples 0 to 32 and
      // chunk 7 covers 224 to 256. Samples on a shared border are written by both chunks, and the
      // later write is the one compared.
      const uint32_t r[4] = {32 * cx, 32 * cy, std::min(32 * cx + 33, 257u), std::min(32 * cy + 33, 257u)};
      TrnIntensityUpdateChunk(t.get(), r);
    }
  uint32_t differ = 0;
  for (uint32_t y = 0; y <= 256; ++y)
    for (uint32_t x = 0; x <= 256; ++x)
      differ += t->mapMgr.intensity.At(x, y) != before[y * 257 + x];
  EXPECT_EQ(differ, 0u);
}

TEST(TrnLight, RowsAndLightMapsOfEveryLevel) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  const uint32_t chunks[4][2] = {{0, 0}, {3, 2}, {7, 7}, {5, 1}};
  for (const auto& c : chunks) {
    uint8_t in[33 * 33];
    for (uint32_t r = 0; r <= 32; ++r)
      for (uint32_t i = 0; i <= 32; ++i)
        in[r * 33 + i] = t->mapMgr.intensity.At(32 * c[0] + i, 32 * c[1] + r);
    std::vector<uint8_t> shadow(TRN_SHADOW_BYTES);
    ASSERT_TRUE(TrnShadowStoreDecode(&t->mapMgr.shadows, c[0], c[1], shadow.data()));
    const uint8_t* mask = t->mapMgr.shadows.records[c[1] * 8 + c[0]].mask;
    for (uint32_t level = 0; level < 4; ++level) {
      const std::vector<uint8_t> ref  = TrnRefFile("light_" + std::to_string(c[0]) + "_" + std::to_string(c[1]) +
                                                   "_" + std::to_string(level) + ".bin");
      const uint32_t             side = 256 >> level;
      // The reference holds the unencoded pixel rows first, side * side bytes, and the encoded map
      // right after them. At level 3 the rows take 32 * 32 = 1024 bytes.
      ASSERT_EQ(ref.size(), side * side + TrnLightMapBytes(level));
      std::vector<uint8_t> rows(side * side);
      if (level == 0) {
        // Level 0 is built in two halves of 16 cell rows into the same buffer, which checks that a
        // partial range lands at its own place in the output.
        TrnLightRows(0, in, mask, shadow.data(), 0, 16, rows.data());
        TrnLightRows(0, in, mask, shadow.data(), 16, 32, rows.data());
      } else {
        TrnLightRows(level, in, mask, shadow.data(), 0, 32, rows.data());
      }
      EXPECT_EQ(0, std::memcmp(rows.data(), ref.data(), rows.size())) << c[0] << "," << c[1] << " level " << level;
      CArray<uint8_t> map;
      EXPECT_EQ(TrnLightEncode(level, rows.data(), 0x39E739E7, &map), TrnLightMapBytes(level));
      EXPECT_EQ(0, std::memcmp(map.Ptr(), ref.data() + side * side, map.Count()))
          << c[0] << "," << c[1] << " level " << level;
    }
  }
}

TEST(TrnLight, CellShadingCases) {
  // Equal corners without shadow: every pixel is the intensity; a full-shadow
  // cell is 0; 32 of 64 bits at level 3 halve it.
  uint8_t in[33 * 33];
  std::memset(in, 200, sizeof(in));
  std::vector<uint8_t> shadow(TRN_SHADOW_BYTES, 0), mask(128, 0), out(256 * 256);
  // Mask bits run from the top bit down, so 0x80 is cell 0. The shadow bits set below start one
  // byte in and eight rows down, which puts cell (1, 0) in byte 2 from row 8 on.
  mask[0]  = 0x80;  // cell (0, 0)
  for (uint32_t r = 0; r < 8; ++r)
    shadow[(8 + r) * TRN_SHADOW_STRIDE + 2] = 0xF0;  // cell (1, 0): 4 of 8 bits a row
  TrnLightRows(3, in, mask.data(), shadow.data(), 0, 32, out.data());
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 100);
  EXPECT_EQ(out[2], 200);
  TrnLightRows(0, in, mask.data(), shadow.data(), 0, 32, out.data());
  EXPECT_EQ(out[0], 0);
  // Level 0 has 8 pixels a cell, so row 8, column 100 belongs to cell (12, 1), which has neither
  // mask nor shadow bits.
  EXPECT_EQ(out[8 * 256 + 100], 200);
}

TEST(TrnLight, BlockOfEqualValues) {
  uint8_t l[16], b[16];
  std::memset(l, 77, 16);
  TrnLightEncodeBlock(l, 0x12341234, b);
  // The end points hold 255 minus the light value, here 255 - 77 = 178, and with both equal every
  // code is 0. The second argument follows at byte 8, low byte first.
  const uint8_t want[16] = {178, 178, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0x34, 0x12, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(b, want, 16));
  // A ramp 0..255: end points and the 8-value codes.
  for (uint32_t i = 0; i < 16; ++i)
    l[i] = (uint8_t)(i * 17);
  TrnLightEncodeBlock(l, 0, b);
  EXPECT_EQ(b[0], 255);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2] & 7, 0);                                            // pixel 0: lo -> code 0
  // The 16 codes of 3 bits fill six bytes, lowest byte first, so pixel 15 occupies bits 45 to 47.
  const uint64_t bits = (uint64_t)b[2] | (uint64_t)b[3] << 8 | (uint64_t)b[4] << 16 | (uint64_t)b[5] << 24 |
                        (uint64_t)b[6] << 32 | (uint64_t)b[7] << 40;
  EXPECT_EQ((bits >> 45) & 7, 1u);                                   // pixel 15: hi -> code 1
}

}  // namespace
