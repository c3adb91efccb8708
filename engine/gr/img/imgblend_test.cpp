#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"

namespace {
#include "engine/gr/img/testdata/img_blend.inc"

void BltOne(uint32_t d, uint32_t s, uint32_t f, void* dest, const void* source, Coord2u dims, int32_t pitch = 64) {
  const CImgBlitter* b = ImgBltFind({d, s, f});
  ASSERT_NE(b, nullptr);
  b->Blt(static_cast<uint8_t*>(dest), nullptr, nullptr, pitch, static_cast<const uint8_t*>(source), nullptr, pitch,
         &dims);
}

}  // namespace

// The 54 keys complete the registry: 163 keys, each once, at most 4 a slot.
TEST(ImgBlend, RegistryHoldsAllKeys) {
  ImgBltFind({0, 0, 0});
  const IGrRegistry& registry = ImgBltRegistry();
  for (const auto& k : kBlendKeys)
    EXPECT_NE(ImgBltFind({k[0], k[1], k[2]}), nullptr) << k[0] << " from " << k[1] << " / " << k[2];
  EXPECT_EQ(registry.Count(), 163u);
  EXPECT_EQ(registry.SlotCount(), 1024u);
  EXPECT_LE(registry.MaxSlotLoad(), 4u);
}

// Every key on a partial rectangle, whole blocks holding the shortcut cases
// (opaque and clear alpha halves over four- and three-colour halves) and a
// single pixel.
TEST(ImgBlend, EveryKeyBlendsLikeTheScript) {
  uint8_t* inverse = ImgPalInverseCreate(kBlendPalette);
  for (const BlendCase& c : kBlendCases) {
    const CImgBlitter* b = ImgBltFind({c.key[0], c.key[1], c.key[2]});
    ASSERT_NE(b, nullptr);
    std::vector<uint8_t> dest(c.destBefore, c.destBefore + c.bytes);
    Coord2u dims = {c.dims[0], c.dims[1]};
    b->Blt(dest.data(), kBlendPalette, inverse, c.destPitch, c.source, nullptr, c.sourcePitch, &dims);
    for (uint32_t i = 0; i < c.bytes; ++i)
      ASSERT_EQ(dest[i], c.destAfter[i]) << ImgFmtGetName(c.key[0]) << " from " << ImgFmtGetName(c.key[1]) << " / "
                                         << c.key[2] << ", " << c.dims[0] << "x" << c.dims[1] << ", byte " << i;
  }
  ImgPalInverseFree(inverse);
}

// The composite painters and item icons blit any loaded texture into ARGB
// 8888, DXT1, DXT3 and DXT5 with every flag combination (a direct blitter,
// or through ARGB 8888): none may miss and reach the lookup's assertion.
TEST(ImgBlend, CompositeTargetsTakeEverySourceAndFlags) {
  const GrFormat dests[]   = {GR_FORMAT_ARGB_8888, GR_FORMAT_DXT1, GR_FORMAT_DXT3, GR_FORMAT_DXT5};
  const GrFormat sources[] = {GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888, GR_FORMAT_RGB_888, GR_FORMAT_RGB_565,
                              GR_FORMAT_ARGB_4444, GR_FORMAT_P_8,       GR_FORMAT_DXT1,    GR_FORMAT_DXT3,
                              GR_FORMAT_DXT5};
  const uint32_t flagSets[] = {0,
                               GR_BLT_BLEND,
                               GR_BLT_PRESERVE_DEST_ALPHA,
                               GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA,
                               GR_BLT_PRESERVE_DEST_RGB,
                               GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB};
  for (GrFormat d : dests)
    for (GrFormat s : sources)
      for (uint32_t f : flagSets) {
        const CImgBlitter* one = nullptr;
        const CImgBlitter* two = nullptr;
        ImgBltLookup(d, s, f, false, &one, &two);
        EXPECT_NE(one, nullptr) << ImgFmtGetName(d) << " from " << ImgFmtGetName(s) << " / " << f;
      }
}

TEST(ImgBlend, EdgeCases) {
  // Alpha 0 leaves 4444, 565 and AL 88 pixels as they were; alpha 255
  // writes the source's colour.
  uint32_t clear[2] = {0x00FF8040, 0x00FF8040}, solid[2] = {0xFF123456, 0xFF123456};
  uint16_t w16[32] = {0x1234, 0x5678};
  BltOne(GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, GR_BLT_BLEND, w16, clear, {2, 1});
  EXPECT_EQ(w16[0], 0x1234);
  EXPECT_EQ(w16[1], 0x5678);
  BltOne(GR_FORMAT_RGB_565, GR_FORMAT_ARGB_8888, GR_BLT_BLEND, w16, clear, {2, 1});
  EXPECT_EQ(w16[0], 0x1234);
  BltOne(GR_FORMAT_AL_88, GR_FORMAT_ARGB_8888, GR_BLT_BLEND, w16, clear, {2, 1});
  EXPECT_EQ(w16[1], 0x5678);
  uint8_t rgb[64] = {};
  BltOne(GR_FORMAT_RGB_888, GR_FORMAT_ARGB_8888, GR_BLT_BLEND, rgb, solid, {1, 1});
  EXPECT_EQ(rgb[0], 0x56);
  EXPECT_EQ(rgb[1], 0x34);
  EXPECT_EQ(rgb[2], 0x12);

  // XRGB 8888 steps 4 bytes a pixel and stops at the rectangle.
  uint32_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8}, over[8];
  for (uint32_t& o : over)
    o = 0xFFABCDEF;
  BltOne(GR_FORMAT_XRGB_8888, GR_FORMAT_ARGB_8888, GR_BLT_BLEND, row, over, {3, 1}, 32);
  EXPECT_EQ(row[2], 0xFFABCDEFu);
  EXPECT_EQ(row[3], 4u);

  // DXT3 source with every alpha nibble 15: flags 1 copy the block, flags 3
  // only its colour half.
  uint8_t source[16], dest[16], was[16];
  memset(source, 0xFF, 8);
  for (unsigned i = 8; i < 16; ++i)
    source[i] = (uint8_t)(i * 37);
  for (unsigned i = 0; i < 16; ++i)
    dest[i] = was[i] = (uint8_t)(i * 11 + 3);
  BltOne(GR_FORMAT_DXT3, GR_FORMAT_DXT3, GR_BLT_BLEND, dest, source, {4, 4});
  EXPECT_EQ(memcmp(dest, source, 16), 0);
  memcpy(dest, was, 16);
  BltOne(GR_FORMAT_DXT3, GR_FORMAT_DXT3, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA, dest, source, {4, 4});
  EXPECT_EQ(memcmp(dest, was, 8), 0);
  EXPECT_EQ(memcmp(dest + 8, source + 8, 8), 0);

  // A DXT5 source of a0 = 0 and all indices 0 leaves the destination.
  memset(source, 0, 8);
  memcpy(dest, was, 16);
  BltOne(GR_FORMAT_DXT5, GR_FORMAT_DXT5, GR_BLT_BLEND, dest, source, {4, 4});
  EXPECT_EQ(memcmp(dest, was, 16), 0);

  // Three-colour DXT1 to DXT3 keeps its transparent texels at alpha 0.
  uint8_t dxt1[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
  BltOne(GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, dest, dxt1, {4, 4});
  uint32_t texels[16];
  ImgDxtDecodeBlock(texels, dest, DXT_ALPHA_EXPLICIT, DXT_COLOR_STRAIGHT);
  for (unsigned t = 0; t < 16; ++t)
    EXPECT_EQ(texels[t] >> 24, t % 4 == 3 ? 0u : 255u) << t;

  // DXT3 with all alpha zero to DXT1: equal end colours, every index 3.
  memset(source, 0, 8);
  BltOne(GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, dxt1, source, {4, 4});
  EXPECT_EQ(ImgLoad16(dxt1), ImgLoad16(source + 8));
  EXPECT_EQ(ImgLoad16(dxt1 + 2), ImgLoad16(source + 8));
  EXPECT_EQ(ImgLoad32(dxt1 + 4), 0xFFFFFFFFu);
}

// An opaque source whose colour half is in three-colour order must not turn
// the DXT1 texels of index 3 transparent.
TEST(ImgBlend, OpaqueThreeColorHalvesStayOpaqueInDxt1) {
  uint8_t source[16];
  memset(source, 0xFF, 8);
  const uint8_t half[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xE4, 0xE4};
  memcpy(source + 8, half, 8);
  for (uint32_t key : {0u, 1u}) {
    uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    BltOne(GR_FORMAT_DXT1, GR_FORMAT_DXT3, key, dxt1, source, {4, 4});
    uint32_t texels[16];
    ImgDxtDecodeBlock(texels, dxt1, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
    for (unsigned t = 0; t < 16; ++t)
      EXPECT_EQ(texels[t] >> 24, 255u) << "flags " << key << " texel " << t;
  }
  uint8_t dxt5[16] = {255, 0, 0, 0, 0, 0, 0, 0};
  memcpy(dxt5 + 8, half, 8);
  uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
  BltOne(GR_FORMAT_DXT1, GR_FORMAT_DXT5, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA, dxt1, dxt5, {4, 4});
  uint32_t texels[16];
  ImgDxtDecodeBlock(texels, dxt1, DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  for (unsigned t = 0; t < 16; ++t)
    EXPECT_EQ(texels[t] >> 24, 255u) << t;
}
