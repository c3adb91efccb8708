/*
 * Checks the item dye shifts and the composite model tables against expected values. The dye cases
 * and their colour entries come from the included expectation tables, and the
 * ConstItemGetColorMaterial defined here feeds those same entries to the code under test. Computed
 * shifts are therefore compared with results for identical input. The composite test reads its
 * tables through the public getters and then checks that out-of-range arguments end the process.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ov/const/const.h"

namespace {
#include "itemcolor_expect.inc"
}  // namespace

// The game data's dye colours, doubled: the expectation script uses the same entries.
const ConstColorEntry* ConstItemGetColorMaterial(unsigned color, unsigned material) {
  // These bounds hold callers to dye ids 1 to 13 and materials below 50, so a nibble that should
  // have been skipped shows up here as a failure.
  EXPECT_GE(color, 1u);
  EXPECT_LT(color, 14u);
  EXPECT_LT(material, 50u);
  return &kDoubleMaterial[color][material];
}

namespace {

TEST(ConstItemColor, ShiftsAgreeWithColorsys) {
  // A mix rounds three bytes from floats: float and double may differ by one
  // step of a byte there; entries read directly must agree exactly.
  const float kStep[5] = {1 / 255.0f, 4 / 256.0f, 2 * 3.14159265f / 256, 4 / 256.0f, 2 / 256.0f};
  for (const ShiftCase& c : kShiftCases) {
    ConstColorShift s;
    ConstItemColorGetShift(c.packed, c.flags, c.material, &s);
    const float got[5] = {s.brightness, s.contrast, s.hue, s.saturation, s.lightness};
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(got[i], c.shift[i], c.exact ? 1e-5f : kStep[i] * 1.01f)
          << std::hex << "packed 0x" << c.packed << " flags 0x" << c.flags << std::dec << " material " << c.material
          << " channel " << i;
  }
}

TEST(ConstItemColor, EntryRgbAgreesWithColorsys) {
  for (const RgbCase& c : kRgbCases) {
    ConstRgb rgb = ConstColorEntryToRgb(c.entry);
    EXPECT_NEAR(rgb.red, c.rgb[0], 1);
    EXPECT_NEAR(rgb.green, c.rgb[1], 1);
    EXPECT_NEAR(rgb.blue, c.rgb[2], 1);
  }
}

TEST(ConstItemColor, EdgeCases) {
  ConstColorShift a, b, e;
  // One dye reads its entry: no mixing.
  ConstItemColorGetShift(3, ITEM_FLAG_DYE_FORM, 7, &a);
  // The bytes must match exactly, which a trip through RGB and HSL would not ensure.
  ConstColorEntryToShift(kDoubleMaterial[3][7], &e);
  EXPECT_EQ(memcmp(&a, &e, sizeof(a)), 0);
  // Nibble 14 is skipped.
  ConstItemColorGetShift(0x23, ITEM_FLAG_DYE_FORM, 5, &a);
  // Read from the lowest nibble, 0x2E3 is 3, 14, 2. Without the 14 it is the same mix as 0x23.
  ConstItemColorGetShift(0x2E3, ITEM_FLAG_DYE_FORM, 5, &b);
  EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);
  // The flag decides which value means undyed: 57400 in the legacy form, 0 in the dye form.
  EXPECT_TRUE(ConstItemColorIsIdentity(57400, 0));
  EXPECT_FALSE(ConstItemColorIsIdentity(57400, ITEM_FLAG_DYE_FORM));
  EXPECT_TRUE(ConstItemColorIsIdentity(0, ITEM_FLAG_DYE_FORM));
  EXPECT_FALSE(ConstItemColorIsIdentity(0, 0));
  // With all bits 0 each legacy channel decodes to its minimum, so these are the five minimums and
  // not the identity shift.
  ConstItemColorGetShift(0, 0, 0, &a);
  EXPECT_FLOAT_EQ(a.brightness, -0.25f);
  EXPECT_FLOAT_EQ(a.contrast, 0.5f);
  EXPECT_FLOAT_EQ(a.hue, 0);
  EXPECT_FLOAT_EQ(a.saturation, 0);
  EXPECT_FLOAT_EQ(a.lightness, 1);
  const uint32_t kStarters[9] = {9, 2, 3, 4, 5, 6, 7, 8, 0};
  for (unsigned i = 0; i < 9; ++i)
    EXPECT_EQ(ConstItemColorGetStarter(i), kStarters[i]);
  EXPECT_EQ(ConstItemColorGetStarter(1000), 0u);
}

// Server values that name no dye tint nothing instead of failing.
TEST(ConstItemColor, ValuesWithoutADyeGiveTheIdentityShift) {
  // 0, 14 and 15 are refused as single dyes. The longer values enter the mixing loop and are
  // refused because no nibble counts.
  for (uint32_t packed : {0u, 14u, 15u, 0xF0u, 0xEEEEu, 0xFFFFFFFFu}) {
    ConstColorShift s;
    ConstItemColorGetShift(packed, ITEM_FLAG_DYE_FORM, 0, &s);
    EXPECT_FLOAT_EQ(s.brightness, 0) << packed;
    EXPECT_FLOAT_EQ(s.contrast, 1);
    EXPECT_FLOAT_EQ(s.hue, 0);
    EXPECT_FLOAT_EQ(s.saturation, 1);
    EXPECT_FLOAT_EQ(s.lightness, 1);
    // Called directly, value 0 reaches the refusal in ConstItemColorUnpack, which
    // ConstItemColorGetShift otherwise bypasses for it.
    ConstItemColorUnpack(packed, 0, &s);
    EXPECT_FLOAT_EQ(s.contrast, 1);
  }
  // Five and more dyes mix the first four; b1 of four colour-13 dyes stays a byte.
  ConstColorShift four, eight;
  ConstItemColorGetShift(0x1234, ITEM_FLAG_DYE_FORM, 0, &four);
  // The low nibbles 4, 3, 2, 1 fill the mix, so 5678 is not read.
  ConstItemColorGetShift(0x56781234, ITEM_FLAG_DYE_FORM, 0, &eight);
  EXPECT_EQ(memcmp(&four, &eight, sizeof(four)), 0);
  ConstItemColorGetShift(0xDDDD, ITEM_FLAG_DYE_FORM, 0, &four);
  // A mix adds 10 to the average b1 and caps it at 255; contrast is b1 * 4 / 256, so the cap gives
  // 3.984375.
  EXPECT_FLOAT_EQ(four.contrast, 4 * 255 / 256.0f);
  EXPECT_DEATH(ConstItemColorUnpack(3, 0, nullptr), "shift");
}

TEST(ConstComposite, Tables) {
  const unsigned kComponents[20] = {8, 8, 8, 3, 6, 4, 5, 7, 7, 7, 0, 0, 2, 2, 6, 3, 4, 2, 5, 1};
  for (unsigned t = 0; t < 20; ++t)
    EXPECT_EQ(ConstCompositeGetComponent(t), kComponents[t]);
  // Columns are width, height and format. The last three blits have no size and, as checked below,
  // no textures.
  const unsigned kDims[6][3] = {{512, 256, 15}, {512, 512, 19}, {256, 128, 19}, {0, 0, 23}, {0, 0, 23}, {0, 0, 23}};
  for (unsigned b = 0; b < 6; ++b) {
    EXPECT_EQ(ConstCompositeGetDims(b)->width, kDims[b][0]);
    EXPECT_EQ(ConstCompositeGetDims(b)->height, kDims[b][1]);
    EXPECT_EQ(ConstCompositeGetFormat(b), kDims[b][2]);
  }
  unsigned total = 0;
  for (unsigned p = 0; p < CHAR_PROFESSIONS; ++p)
    for (unsigned s = 0; s < 2; ++s)
      for (unsigned b = 0; b < 6; ++b)
        for (unsigned c = 0; c < COMPOSITE_COMPONENTS; ++c) {
          // Starts at a value no case expects, so a call that fails to write the count cannot pass
          // where 0 is right.
          unsigned n = 99;
          const ConstCompositeTexture* t = ConstCompositeGetTexture(p, s, b, c, &n);
          // Skin and armour: one band of rows per component (an eighth of
          // the blit), so every profession and sex paints every part.
          EXPECT_EQ(n, b < 2 ? 1 : b == 2 ? (p + s + b + c) % 3 : 0);
          for (unsigned i = 0; i < n; ++i) {
            EXPECT_GE(t[i].fileId, 1048576u);
            // The fatal form leaves the test before a null rect is read.
            ASSERT_NE(t[i].rect, nullptr);
            if (b == 2) {
              EXPECT_EQ(t[i].rect->right, 256);
              EXPECT_EQ(t[i].rect->bottom, 128);
            } else {
              // Blit 0 is 256 rows high, so a band has 32 rows and component 3 covers rows 96 to
              // 128. In blit 1 a band has 64.
              const int32_t band = (int32_t)kDims[b][1] / 8;
              EXPECT_EQ(t[i].rect->left, 0);
              EXPECT_EQ(t[i].rect->top, (int32_t)c * band);
              EXPECT_EQ(t[i].rect->right, 512);
              EXPECT_EQ(t[i].rect->bottom, (int32_t)(c + 1) * band);
            }
          }
          total += n;
        }
  EXPECT_GT(total, 0u);
  unsigned n;
  // The pattern is a regular expression, hence the escaped parentheses. It matches the text given
  // to ASSERTMSG, so rewording that text breaks the test.
  EXPECT_DEATH(ConstCompositeGetComponent(20), "type < arrsize\\(s_components\\)");
  EXPECT_DEATH(ConstCompositeGetDims(6), "blitId < arrsize\\(s_dims\\)");
  EXPECT_DEATH(ConstCompositeGetFormat(6), "blitId < arrsize\\(s_format\\)");
  EXPECT_DEATH(ConstCompositeGetTexture(11, 0, 0, 0, &n), "profession < CHAR_PROFESSIONS");
  EXPECT_DEATH(ConstCompositeGetTexture(0, 2, 0, 0, &n), "sex < CHAR_APPEARANCE_SEXES");
  EXPECT_DEATH(ConstCompositeGetTexture(0, 0, 6, 0, &n), "blitId < MODEL_NUM_TEX_BLITIDS");
  EXPECT_DEATH(ConstCompositeGetTexture(0, 0, 0, 8, &n), "component < COMPOSITE_COMPONENTS");
  EXPECT_DEATH(ConstCompositeGetTexture(0, 0, 0, 0, nullptr), "count");
}

}  // namespace
