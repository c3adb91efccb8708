// libsquish decodes the same blocks (host build only): end colours and
// alphas are equal, interpolated entries within 1. libsquish reads every
// colour half of a 16-byte block with four colours, and gives three-colour
// index 3 no colour, so those texels are compared where both agree.
#include <gtest/gtest.h>
#include <squish.h>

#include <cstdlib>
#include <cstring>

#include "engine/gr/img/imgdxt.h"

namespace {

unsigned Ch(uint32_t c, unsigned shift) { return (c >> shift) & 0xFF; }

// Decodes one block with both decoders and compares all 16 texels; seed serves to label failures.
void Compare(const uint8_t* block, unsigned alphaEnc, int flags, unsigned seed) {
  uint32_t ours[16];
  uint8_t theirs[64];
  ImgDxtDecodeBlock(ours, block, alphaEnc, DXT_COLOR_STRAIGHT);
  squish::Decompress(theirs, block, flags);
  // DXT1 is a colour half alone; in the 16-byte blocks 8 bytes of alpha come first.
  const uint8_t* colorHalf = alphaEnc == DXT_ALPHA_NONE ? block : block + 8;
  bool four = ImgDxtIsFourColor(colorHalf);
  uint32_t indices = ImgLoad32(colorHalf + 4);
  uint64_t alphaIndices = ImgDxtAlphaIndices(block);
  for (unsigned t = 0; t < 16; ++t) {
    const uint8_t* p = theirs + 4 * t;
    unsigned index = (indices >> (2 * t)) & 3;
    bool endColour = index < 2;
    // In a three-colour DXT1 block index 2 is the midpoint for both decoders, so it can be
    // compared; index 3 cannot.
    bool compareColour = endColour || four || (alphaEnc == DXT_ALPHA_NONE && index == 2);
    if (compareColour) {
      int tolerance = endColour ? 0 : 1;
      // libsquish writes red, green, blue, alpha as bytes, while ours packs red at bit 16 and blue
      // at bit 0.
      EXPECT_NEAR((int)Ch(ours[t], 16), p[0], tolerance) << "seed " << seed << " texel " << t;
      EXPECT_NEAR((int)Ch(ours[t], 8), p[1], tolerance) << "seed " << seed << " texel " << t;
      EXPECT_NEAR((int)Ch(ours[t], 0), p[2], tolerance) << "seed " << seed << " texel " << t;
    }
    int alphaTolerance = 0;
    // Indices 0 and 1 name the stored end alphas and must match exactly; the others may differ by
    // rounding.
    if (alphaEnc == DXT_ALPHA_INTERPOLATED && ((alphaIndices >> (3 * t)) & 7) >= 2)
      alphaTolerance = 1;
    // Compared even where the colour was skipped, so the transparency of DXT1 index 3 is still
    // checked.
    EXPECT_NEAR((int)(ours[t] >> 24), p[3], alphaTolerance) << "seed " << seed << " texel " << t;
  }
}

}  // namespace

TEST(ImgDxtOracle, LibsquishDecodesTheSameBlocks) {
  // A fixed start makes the blocks repeat from run to run, so a reported seed can be found again.
  srand(5);
  uint8_t block[16];
  for (unsigned seed = 0; seed < 4000; ++seed) {
    for (uint8_t& b : block)
      b = (uint8_t)rand();
    if (seed % 4 == 0) {  // three-colour halves too
      std::swap(block[0], block[2]);
      std::swap(block[8], block[10]);
    }
    Compare(block, DXT_ALPHA_NONE, squish::kDxt1, seed);
    Compare(block, DXT_ALPHA_EXPLICIT, squish::kDxt3, seed);
    Compare(block, DXT_ALPHA_INTERPOLATED, squish::kDxt5, seed);
  }
}

TEST(ImgDxtOracle, OurBlocksDecodeAlikeInLibsquish) {
  srand(9);
  for (unsigned seed = 0; seed < 500; ++seed) {
    uint32_t texels[16], words[4];
    unsigned count;
    // One rand() may give as few as 15 bits, so a second one fills the upper half, alpha and red.
    for (uint32_t& t : texels)
      t = (uint32_t)rand() ^ (uint32_t)rand() << 16;
    ImgDxtEncodeBlock(words, &count, texels, DXT_ALPHA_INTERPOLATED, DXT_COLOR_STRAIGHT);
    Compare(reinterpret_cast<uint8_t*>(words), DXT_ALPHA_INTERPOLATED, squish::kDxt5, seed);
  }
}
