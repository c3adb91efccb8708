// The stylist window's rules against testdata/gen_hair.py: the look of a
// word, built words, the samples' words, the setting rule and the costs.
#include <gtest/gtest.h>

#include "ov/ui/game/looks/looks.h"

namespace {

#include "hair_cases.inc"

GmHairLook Look(const int32_t v[5]) { return {v[0], v[1], v[2], v[3], v[4]}; }

TEST(HairRules, LookOfAWord) {
  for (const HairLookCase& c : kHairLookCases) {
    const GmHairLook l = GmHairLookOf(c.word);
    EXPECT_EQ(c.look[0], l.face) << std::hex << c.word;
    EXPECT_EQ(c.look[1], l.hairColor) << std::hex << c.word;
    EXPECT_EQ(c.look[2], l.hairStyle) << std::hex << c.word;
    EXPECT_EQ(c.look[3], l.skinColor) << std::hex << c.word;
    EXPECT_EQ(c.look[4], l.size) << std::hex << c.word;
    // A word's own look builds the word again.
    EXPECT_EQ(c.word, GmHairBuildAppearance(c.word, l, false)) << std::hex << c.word;
  }
}

TEST(HairRules, BuiltWords) {
  for (const HairBuildCase& c : kHairBuildCases)
    EXPECT_EQ(c.word, GmHairBuildAppearance(c.base, Look(c.look), c.sexChange))
        << std::hex << c.base << std::dec << " " << c.look[0] << " " << c.look[1] << " " << c.look[2] << " "
        << c.look[3] << " " << c.look[4] << " " << c.sexChange;
}

TEST(HairRules, SampleWordsWithTheHairColourTable) {
  for (const HairSampleCase& c : kHairSampleCases)
    EXPECT_EQ(c.word, GmHairSampleWord(c.base, c.slot, c.index, c.hairColor))
        << std::hex << c.base << std::dec << " slot " << c.slot << " index " << c.index;
  // Profession 3, sex 0, style 0 shows style 3; other pickers keep it.
  EXPECT_EQ(3u, GmHairSampleStyle(3, 0, 0));
  EXPECT_EQ(0u, GmHairSampleStyle(3, 1, 0));
  EXPECT_EQ(1u, GmHairSampleStyle(5, 0, 1));
}

TEST(HairRules, SettingRuleWrapsAndKeepsAnAspectOfNoChoice) {
  for (const HairClampCase& c : kHairClampCases)
    EXPECT_EQ(c.index, GmHairClamp(c.value, c.largest, c.current)) << c.value << " of " << c.largest;
}

TEST(HairRules, FeatureAndTexts) {
  for (const HairCostCase& c : kHairCostCases) {
    EXPECT_EQ(c.feature, GmHairFeature(c.sexChange, c.lookLeft));
    EXPECT_EQ(c.cost, GmHairCostText(c.sexChange, c.lookLeft, c.sexLeft));
    EXPECT_EQ(c.info, GmHairInfoText(c.lookLeft, c.sexLeft));
  }
}

TEST(HairRules, ChangedAndRandom) {
  const GmHairLook present = {1, 2, 3, 4, 5};
  EXPECT_FALSE(GmHairChanged(present, present, false));
  EXPECT_TRUE(GmHairChanged(present, present, true));
  for (int i = 0; i < 5; ++i) {
    GmHairLook other = present;
    (&other.face)[i] += 1;
    EXPECT_TRUE(GmHairChanged(other, present, false)) << i;
  }
  // No choices: the aspect stays, never a division by 0.
  EXPECT_EQ(9, GmHairRandomIndex(0, 12345, 9));
  EXPECT_EQ(12345 % 7, GmHairRandomIndex(7, 12345, 9));
}

}  // namespace
