/*
 * Compares the DXT block codec with expected tables from an included data file, then with small
 * blocks built by hand. The table tests run each block through each alpha encoding and colour mode
 * in kPairs and stop at the first mismatch. The edge cases pass encoder output to the decoder, or
 * decode literal bytes, to pin endpoint order, rounding and transparency. The death test expects
 * bad arguments to end the process with code 1 and a message.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/rtl/err.h"

#include "engine/gr/img/img.h"
#include "engine/gr/img/imgdxt.h"

namespace {
#include "engine/gr/img/testdata/img_dxt.inc"

// Shifts of 16, 8 and 0 pick red, green and blue from an ARGB word: 0xFF3C7DB4 gives 0x3C, 0x7D
// and 0xB4.
unsigned Channel(uint32_t c, unsigned shift) { return (c >> shift) & 0xFF; }

}  // namespace

TEST(ImgDxt, DecodesLikeTheScript) {
  // kDecoded is indexed by block, pair and texel, so its rows must stay in step with kDecodeBlocks
  // and kPairs.
  for (unsigned b = 0; b < arrsize(kDecodeBlocks); ++b)
    for (unsigned p = 0; p < arrsize(kPairs); ++p) {
      uint8_t block[16];
      // DXT1 takes the block's colour half alone.
      if (kPairs[p][0] == DXT_ALPHA_NONE)
        memcpy(block, kDecodeBlocks[b] + 8, 8);
      else
        memcpy(block, kDecodeBlocks[b], 16);
      uint32_t texels[16];
      ImgDxtDecodeBlock(texels, block, kPairs[p][0], kPairs[p][1]);
      for (unsigned t = 0; t < 16; ++t)
        ASSERT_EQ(texels[t], kDecoded[b][p][t]) << "block " << b << " pair " << p << " texel " << t;
    }
}

TEST(ImgDxt, EncodesBitExactlyLikeTheScript) {
  for (unsigned b = 0; b < arrsize(kEncodeTexels); ++b)
    for (unsigned p = 0; p < arrsize(kPairs); ++p) {
      uint32_t texels[16], words[4] = {};
      unsigned count = 0;
      // A fresh copy for each pair, so that no result depends on what an earlier encode did with
      // the texels.
      memcpy(texels, kEncodeTexels[b], sizeof(texels));
      ImgDxtEncodeBlock(words, &count, texels, kPairs[p][0], kPairs[p][1]);
      // A half is two 32-bit words. A pair without alpha or without colour yields one half, the
      // others yield two.
      unsigned want = kPairs[p][0] == DXT_ALPHA_NONE || kPairs[p][1] == DXT_COLOR_NONE ? 2 : 4;
      ASSERT_EQ(count, want);
      for (unsigned w = 0; w < count; ++w)
        ASSERT_EQ(words[w], kEncoded[b][p][w]) << "block " << b << " pair " << p << " word " << w;
    }
}

TEST(ImgDxt, SolidBlocksLikeTheScript) {
  // Each row holds the colour, a flag, and the two expected words.
  for (const auto& s : kSolid) {
    uint32_t out[2];
    ImgDxtSolidColorBlock(out, s[0], s[1] != 0);
    EXPECT_EQ(out[0], s[2]) << std::hex << s[0] << " " << s[1];
    EXPECT_EQ(out[1], s[3]) << std::hex << s[0] << " " << s[1];
  }
  uint32_t white[2];
  ImgDxtSolidColorBlock(white, 0xFFFFFF, false);
  // Colour 0 is the low half, 0xFFFF, and colour 1 is 0xFFFE. Keeping colour 0 greater selects
  // four-colour mode, and the zero indices all pick white.
  EXPECT_EQ(white[0], 0xFFFEFFFFu);
  EXPECT_EQ(white[1], 0u);
  uint32_t alpha[2];
  ImgDxtSolidAlphaBlock(alpha, 0x7F);
  // Both endpoints are 0x7F in the two low bytes; the remaining 48 bits are indices, all 0.
  EXPECT_EQ(alpha[0], 0x7F7Fu);
  EXPECT_EQ(alpha[1], 0u);
}

TEST(ImgDxt, EdgeCases) {
  // One opaque colour comes back within one 565 step.
  uint32_t texels[16], words[4];
  unsigned count;
  for (uint32_t& t : texels)
    t = 0xFF3C7DB4;
  ImgDxtEncodeBlock(words, &count, texels, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  uint32_t decoded[16];
  ImgDxtDecodeBlock(decoded, words, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  for (uint32_t d : decoded) {
    // A 5-bit channel moves in steps of about 8 and the 6-bit green in steps of about 4, hence the
    // tolerances.
    EXPECT_NEAR(Channel(d, 16), 0x3C, 8);
    EXPECT_NEAR(Channel(d, 8), 0x7D, 4);
    EXPECT_NEAR(Channel(d, 0), 0xB4, 8);
    EXPECT_EQ(d >> 24, 255u);
  }
  // All transparent: colour 0 < colour 1 near texel 0, every index 3.
  for (uint32_t& t : texels)
    t = 0x7F3C7DB4;
  ImgDxtEncodeBlock(words, &count, texels, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  // Colour 0 sits in the low 16 bits. It has to be the smaller one here, since index 3 is
  // transparent only in a three-colour half.
  EXPECT_LT(words[0] & 0xFFFF, words[0] >> 16);
  EXPECT_EQ(words[1], 0xFFFFFFFFu);
  ImgDxtDecodeBlock(decoded, words, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  EXPECT_EQ(decoded[0] >> 24, 0u);

  // Three-colour endpoints: index 3 is the mid colour, transparent in DXT1 only.
  const uint8_t dxt1[8] = {0x00, 0x00, 0x1F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};  // black, blue
  ImgDxtDecodeBlock(decoded, dxt1, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  // The endpoints read as 0x0000 and 0x001F, so the half is three-colour. The middle of blue 0 and
  // 255 is 127.5, expected as 0x80, and alpha is 0.
  EXPECT_EQ(decoded[5], 0x00000080u);
  // Endpoints 255 and 255 with zero indices give each texel alpha 255, so a lower alpha could come
  // only from the colour half.
  uint8_t dxt5[16] = {255, 255, 0, 0, 0, 0, 0, 0};
  memcpy(dxt5 + 8, dxt1, 8);
  ImgDxtDecodeBlock(decoded, dxt5, DXT_ALPHA_INTERPOLATED, DXT_COLOR_STRAIGHT);
  EXPECT_EQ(decoded[5], 0xFF000080u);
  uint8_t dxt3[16];
  memset(dxt3, 0xFF, 8);
  memcpy(dxt3 + 8, dxt1, 8);
  ImgDxtDecodeBlock(decoded, dxt3, DXT_ALPHA_EXPLICIT, DXT_COLOR_STRAIGHT);
  EXPECT_EQ(decoded[5], 0xFF000080u);

  // Interpolated alpha: {0, 255, one other} takes six values with 0 and 255
  // exact; a smooth ramp from 10 to 200 takes eight values.
  for (unsigned t = 0; t < 16; ++t)
    texels[t] = (t < 5 ? 0u : t < 10 ? 255u : 90u) << 24;
  uint8_t half[8];
  ImgDxtEncodeAlpha(half, texels);
  // This endpoint order selects the palette with fixed entries 0 and 255. Texel 0 lies in the run
  // of 0 and texel 7 in the run of 255.
  EXPECT_LE(half[0], half[1]);
  ImgDxtDecodeAlpha(decoded, half);
  EXPECT_EQ(decoded[0] >> 24, 0u);
  EXPECT_EQ(decoded[7] >> 24, 255u);
  for (unsigned t = 0; t < 16; ++t)
    texels[t] = (10 + 190 * t / 15) << 24;
  ImgDxtEncodeAlpha(half, texels);
  // Texel 15 has 10 + 190 = 200 and texel 0 has 10. The larger endpoint comes first, which selects
  // the eight-value palette.
  EXPECT_EQ(half[0], 200);
  EXPECT_EQ(half[1], 10);

  // Explicit alpha 128 encodes to 8 and decodes to 136.
  for (uint32_t& t : texels)
    t = 0x80FFFFFF;
  ImgDxtEncodeBlock(words, &count, texels, DXT_ALPHA_EXPLICIT, DXT_COLOR_STRAIGHT);
  // 128 * 15 / 255 is about 7.5, which becomes 8; widening multiplies by 17, so 8 returns as 136.
  EXPECT_EQ(words[0], 0x88888888u);
  ImgDxtDecodeBlock(decoded, words, DXT_ALPHA_EXPLICIT, DXT_COLOR_STRAIGHT);
  EXPECT_EQ(decoded[3] >> 24, 136u);

  // DXTL: (100, 50, 25) keeps its largest channel as alpha and comes back near itself.
  for (uint32_t& t : texels)
    t = 0x12643219;
  ImgDxtEncodeBlock(words, &count, texels, DXT_ALPHA_INTERPOLATED, DXT_COLOR_LUMINANCE);
  uint8_t l[8];
  // The first 8 bytes are the alpha half, decoded alone to see the stored largest channel, 0x64 =
  // 100.
  memcpy(l, words, 8);
  ImgDxtDecodeAlpha(decoded, l);
  EXPECT_NEAR(decoded[0] >> 24, 100, 1);
  ImgDxtDecodeBlock(decoded, words, DXT_ALPHA_INTERPOLATED, DXT_COLOR_LUMINANCE);
  // The source alpha 0x12 is not carried through: this mode decodes as opaque.
  EXPECT_EQ(decoded[0] >> 24, 255u);
  EXPECT_NEAR(Channel(decoded[0], 16), 100, 3);
  EXPECT_NEAR(Channel(decoded[0], 8), 50, 3);
  EXPECT_NEAR(Channel(decoded[0], 0), 25, 3);
}

TEST(ImgDxtDeathTest, CallerErrors) {
  uint32_t out[2], texels[16] = {};
  uint8_t block[16] = {};
  // 256 is the first value past the 8-bit range. EXPECT_EXIT runs the call in a child process, so
  // the exit does not end the test run.
  EXPECT_EXIT(ImgDxtSolidAlphaBlock(out, 256), testing::ExitedWithCode(1), "alpha <= 0xff");
  EXPECT_EXIT(ImgDxtDecodeBlock(texels, block, 4, 0), testing::ExitedWithCode(1), "alphaEnc");
}
