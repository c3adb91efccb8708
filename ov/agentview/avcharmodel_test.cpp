// Character models and equipment: the weapon styles, held objects,
// weapon replacements, bones, material bits and the scale rule. Expected
// values from testdata/gen_model_cases.py.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "ov/agentview/avcharmodel.h"

namespace {

// Runs the model functions over rows of inputs and expected results, then checks the scale rule by
// its return values and by the log lines it causes. Sink gathers those lines in s_lines; only the
// scale test registers it, and that test clears, counts and unregisters. The loops stream the
// row's key into their checks, so a failure can be traced to its row.
std::vector<std::wstring> s_lines;
// The level is dropped, so a test can count lines but not tell their levels apart. The wstring
// copies the text, so the caller's buffer is not needed afterwards.
void Sink(int, const wchar_t* text) { s_lines.push_back(text); }

// Styles by the main-hand type; an off-hand type 24 gives style 1 unless
// the main hand holds type 22 or 36 (type 22 with 24 keeps 7, type 2 with
// 24 gets 1).
TEST(AvCharModel, WeaponStyles) {
  // Rows come in pairs, off-hand 46 and then 24, so the override shows as a changed style beside
  // an equal sound class.
  struct Case {
    uint32_t main, off;
    bool     check6;
    uint32_t style, sound;
  } cases[] = {
      {0, 46, false, 0, 0},
      {0, 24, false, 1, 0},
      {2, 46, false, 2, 2},
      {2, 24, false, 1, 2},
      {5, 46, false, 4, 1},
      {5, 24, false, 1, 1},
      {6, 46, false, 6, 0},
      {6, 46, true, 3, 0},
      {6, 24, false, 1, 0},
      {6, 24, true, 1, 0},
      {15, 46, false, 3, 3},
      {15, 24, false, 1, 3},
      {22, 46, false, 7, 9},
      {22, 24, false, 7, 9},
      {26, 46, false, 8, 9},
      {26, 24, false, 1, 9},
      {27, 46, false, 2, 7},
      {27, 24, false, 1, 7},
      {28, 46, false, 5, 0},
      {28, 24, false, 1, 0},
      {32, 46, false, 9, 4},
      {32, 24, false, 1, 4},
      {35, 46, false, 10, 5},
      {35, 24, false, 1, 5},
      {36, 46, false, 11, 6},
      {36, 24, false, 11, 6},
      {42, 46, false, 5, 0},
      {42, 24, false, 1, 0},
      {46, 46, false, 0, 0},
      {46, 24, false, 1, 0},
      {99, 46, false, 0, 0},
      {99, 24, false, 1, 0},
  };
  for (const Case& c : cases) {
    // No fixed row has sound class 9, so a 9 in the result proves that types 22 and 26 pass
    // modelSound through.
    AvWeaponChoice w = AvCharWeaponStyle(c.main, c.off, c.check6, 9);
    EXPECT_EQ(w.style, c.style) << c.main << " " << c.off << " " << c.check6;
    EXPECT_EQ(w.soundClass, c.sound) << c.main;
  }
}

// Held objects: held kind 3 with a type-5 weapon leaves the weapons alone
// (stop) and the style unchanged.
TEST(AvCharModel, HeldObjects) {
  // The two {1, 2, ...} rows differ only in the main type and show that selector 2 needs type 2.
  // The last row shows that stop wins over selector 1.
  struct Case {
    uint32_t kind, selector, main;
    bool     stop;
    uint32_t mainModel, offModel, offKind;
    int32_t  style;
  } cases[] = {
      {1, 0, 2, false, 369360, 0, 0, 11},
      {2, 0, 2, false, 369359, 369356, 10, 1},
      {3, 0, 5, true, 0, 0, 0, -1},
      {3, 0, 2, false, 14392, 0, 0, 1},
      {3, 0, 27, false, 14392, 0, 0, 1},
      {4, 0, 2, false, 14392, 158394, 8, 9},
      {5, 0, 2, false, 14392, 0, 0, 2},
      {6, 0, 2, false, 0, 0, 0, -1},
      {0, 1, 2, false, 0, 175885, 8, -1},
      {1, 2, 2, false, 369360, 230701, 8, 9},
      {1, 2, 5, false, 369360, 0, 0, 11},
      {3, 1, 5, true, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    AvHeldChoice h = AvCharHeldObject(c.kind, c.selector, c.main);
    EXPECT_EQ(h.stop, c.stop) << c.kind << " " << c.selector << " " << c.main;
    EXPECT_EQ(h.mainModel, c.mainModel) << c.kind;
    EXPECT_EQ(h.offModel, c.offModel) << c.kind;
    EXPECT_EQ(h.offKind, c.offKind) << c.kind;
    EXPECT_EQ(h.style, c.style) << c.kind;
  }
}

TEST(AvCharModel, WeaponReplacementsAndBones) {
  const uint32_t rows[][3] = {{2, 9, 153621},  {5, 8, 153624},  {15, 8, 153627},
                              {22, 9, 153630}, {26, 9, 153633}, {27, 9, 153636},
                              {32, 7, 164529}, {35, 8, 265607}, {36, 9, 265608}};
  for (const auto& r : rows) {
    uint32_t kind, file;
    // ASSERT ends the test on a missing row, since the outputs would then have nothing to be
    // compared with.
    ASSERT_TRUE(AvCharWeaponReplacement(r[0], &kind, &file)) << r[0];
    EXPECT_EQ(kind, r[1]);
    EXPECT_EQ(file, r[2]);
  }
  // Both start at 1, so the zero sum below shows that a miss writes the outputs rather than
  // leaving them alone.
  uint32_t kind = 1, file = 1;
  for (uint32_t type : {0u, 6u, 28u, 46u})
    EXPECT_FALSE(AvCharWeaponReplacement(type, &kind, &file)) << type;
  EXPECT_EQ(kind + file, 0u);
  // {kind, second, bone}
  const uint32_t bones[][3] = {{0, 0, 0x5F19EA9B}, {1, 0, 0},          {2, 0, 0x9A20},     {3, 0, 0x8EBF},
                               {5, 0, 0x932B878},  {5, 1, 0x5F19EA9B}, {6, 0, 0},          {7, 1, 0x5F19EA9B},
                               {8, 0, 0x932B878},  {9, 0, 0x5F19EA9B}, {10, 0, 0x2AE38F}};
  // The second hand's number changes the bone of kind 5: 0 and 1 give different keys.
  for (const auto& b : bones)
    EXPECT_EQ(AvCharLinkBone(b[0], b[1]), b[2]) << b[0] << " " << b[1];
}

TEST(AvCharModel, MaterialBits) {
  // 0x6FFF holds all nine flags the function reads, and 0x3F7 is the low ten bits without bit 3.
  // 0x20 is not among the nine, so it falls back to 8 just as zero does.
  const uint32_t cases[][2] = {
      {0x0u, 0x8u},
      {0x1u, 0x1u},
      {0x10u, 0x20u},
      {0x8u, 0x40u},
      {0x80u, 0x80u},
      {0x400u, 0x4u},
      {0x800u, 0x2u},
      {0x100u, 0x100u},
      {0x2000u, 0x10u},
      {0x4000u, 0x200u},
      {0x6FFFu, 0x3F7u},
      {0xFFFFFFFFu, 0x3F7u},
      {0x20u, 0x8u},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AvCharMaterialBits(c[0]), c[1]) << std::hex << c[0];
}

// The class value's byte 3 is the scale in percent, 0 counting as 100;
// outside (0.05, 20) it is taken to the bound, logged, never fatal.
TEST(AvCharModel, ScaleFromClassValue) {
  LogSinkRegister(Sink);
  // Cleared so that the counts below start from zero, whatever was gathered before.
  s_lines.clear();
  // Byte 3 is 0 while the lower bytes are full, which shows that they have no say in the scale.
  EXPECT_EQ(AvCharScaleFromClassValue(0x00FFFFFF), 1.0f);
  EXPECT_FLOAT_EQ(AvCharScaleFromClassValue(150u << 24), 1.5f);
  EXPECT_FLOAT_EQ(AvCharScaleFromClassValue(255u << 24), 2.55f);
  // Scales inside the range log nothing, so the later counts measure corrections only.
  EXPECT_TRUE(s_lines.empty());
  float low = AvCharScaleFromClassValue(5u << 24);  // 0.05: not inside
  EXPECT_GT(low, 0.05f);
  EXPECT_LT(low, 0.0501f);
  EXPECT_EQ(s_lines.size(), 1u);
  // Calls the clamp directly, because a class value reaches at most 2.55 and could not test the
  // upper bound.
  float high = AvCharClampScale(20.0f);
  EXPECT_LT(high, 20.0f);
  EXPECT_GT(high, 19.99f);
  EXPECT_EQ(AvCharClampScale(NAN), 1.0f);
  EXPECT_GT(AvCharClampScale(-3.0f), 0.05f);
  // One line for each correction: 0.05, 20, NaN and -3 make four.
  EXPECT_EQ(s_lines.size(), 4u);
  // Takes the sink out again so that messages of later tests do not land in s_lines.
  LogSinkUnregister(Sink);
}

}  // namespace
