/*
 * Checks the tables ImgPalInverseCreate builds: an entry for each RGB 565 colour, then one slot
 * for the most transparent entry. Recorded samples come first, so a mismatch names its colour; an
 * FNV-1a hash then covers all bytes. A made-up palette tests ties, the alpha threshold and the
 * last slot. Freeing null must end the process with code 1.
 */
#include <gtest/gtest.h>

#include "base/rtl/err.h"
#include "engine/gr/img/img.h"

namespace {
#include "engine/gr/img/testdata/img_pal.inc"

uint64_t Fnv64(const uint8_t* data, size_t bytes) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < bytes; ++i)
    h = (h ^ data[i]) * 0x100000001B3ull;
  return h;
}

}  // namespace

TEST(ImgPal, InversePalettesLikeTheScript) {
  for (unsigned p = 0; p < arrsize(kPalettes); ++p) {
    uint8_t* inverse = ImgPalInverseCreate(kPalettes[p]);
    for (const auto& s : kInverseSamples[p])
      EXPECT_EQ(inverse[s[0]], s[1]) << "palette " << p << " colour " << s[0];
    EXPECT_EQ(Fnv64(inverse, IMG_INVERSE_BYTES), kInverseHash[p]) << "palette " << p;
    ImgPalInverseFree(inverse);
  }
}

TEST(ImgPal, EdgeCases) {
  uint32_t palette[256];
  for (unsigned i = 0; i < 256; ++i)
    palette[i] = 0xFF000000u | (i * 0x9E3779B1u >> 8);
  EXPECT_FALSE(ImgPalHasAlpha(palette));
  palette[17] = 0x40FF0000;   // exact red, but too transparent to be chosen
  palette[30] = 0xFFF80000;   // red as RGB 565 widens it
  palette[31] = 0xFFF80000;   // the same colour again
  palette[40] = 0xFF00FC00;
  palette[41] = 0x80FFFFFF;   // alpha 128 counts as opaque
  EXPECT_TRUE(ImgPalHasAlpha(palette));
  uint8_t* inverse = ImgPalInverseCreate(palette);
  EXPECT_EQ(inverse[0xF800], 30);
  EXPECT_EQ(inverse[0x07E0], 40);
  EXPECT_EQ(inverse[0xFFFF], 41);
  EXPECT_EQ(inverse[65536], 17);
  for (unsigned c = 0; c < 65536; ++c)
    ASSERT_NE(inverse[c], 17);
  ImgPalInverseFree(inverse);

  // With all alphas at 255, no entry is strictly below entry 0, so the transparent slot falls back
  // to 0.
  for (uint32_t& c : palette)
    c |= 0xFF000000u;
  inverse = ImgPalInverseCreate(palette);
  EXPECT_EQ(inverse[65536], 0);
  ImgPalInverseFree(inverse);
}

TEST(ImgPalDeathTest, FreeingNone) {
  EXPECT_EXIT(ImgPalInverseFree(nullptr), testing::ExitedWithCode(1), "inverse");
}
