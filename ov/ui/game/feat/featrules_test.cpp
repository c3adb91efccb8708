// The feats board's layout rules against testdata/gen_feat_cases.py.
#include <gtest/gtest.h>

#include "ov/ui/game/feat/featrules.h"

#include "feat_cases.inc"

namespace {

// Checks the feat layout rules against expected values: columns of an entry by level, names flowed
// over lines, and the text ids, styles and medals. The first two tests walk case tables, while the
// last holds its values inline. Positions are compared exactly, with no tolerance.
TEST(FeatRules, EntryColumns) {
  for (const FeatEntryCase& c : kFeatEntryCases) {
    SCOPED_TRACE(c.level);
    const FeatEntryColumns got = FeatEntryLayout(c.level);
    EXPECT_EQ(c.medal, got.medal);
    EXPECT_EQ(c.medalX, got.medalX);
    EXPECT_EQ(c.rankX, got.rankX);
    EXPECT_EQ(c.numberX, got.numberX);
    EXPECT_EQ(c.nameX, got.nameX);
    // The measured width ends with the name: its left edge plus its own width, here 50.
    EXPECT_EQ(c.nameX + 50, FeatEntryMeasureWidth(c.level, 50));
  }
}

TEST(FeatRules, DetailNamesFlow) {
  for (const FeatFlowCase& c : kFeatFlowCases) {
    SCOPED_TRACE(testing::Message() << c.count << " names in " << c.width);
    const std::vector<FeatNamePlace> got =
        FeatFlowNames(std::vector<float>(c.widths, c.widths + c.count), c.width, c.line);
    // Stops the test on a wrong count, because the loop below indexes got up to c.placed.
    ASSERT_EQ(c.placed, got.size());
    for (uint32_t k = 0; k < c.placed; ++k) {
      EXPECT_EQ(c.places[k].x, got[k].x) << k;
      EXPECT_EQ(c.places[k].y, got[k].y) << k;
      EXPECT_EQ(c.places[k].bullet, got[k].bulletShown) << k;
      // Without a bullet its x is left open, so it is compared only where one is shown.
      if (c.places[k].bullet) {
        EXPECT_EQ(c.places[k].bulletX, got[k].bulletX) << k;
      }
    }
  }
}

TEST(FeatRules, TextsStylesAndCodes) {
  const uint32_t captions[] = {31715, 31843, 58890, 100298};
  const uint32_t headings[] = {32232, 32233, 58891, 100298};
  for (uint32_t type = 0; type < 4; ++type) {
    EXPECT_EQ(captions[type], FeatTypeCaption(type));
    EXPECT_EQ(headings[type], FeatTypeHeading(type));
    EXPECT_EQ(captions[type], FeatTypeName(type));
  }
  const uint32_t styles[] = {8, 7, 7, 0, 0};
  const uint32_t medals[] = {0, 1, 2, 3, 3, 3, 3, 3};
  for (uint32_t level = 0; level < 8; ++level) {
    // Levels 5 to 7 lie past the styles table and must read as 0.
    EXPECT_EQ(level < 5 ? styles[level] : 0u, FeatEntryTextStyle(level));
    EXPECT_EQ(medals[level], FeatDetailMedal(level));
  }
  // Entries of one level get codes of their own.
  EXPECT_NE(FeatEntryCode(0), FeatEntryCode(1));
  EXPECT_NE(0u, FeatEntryCode(0));
}

}  // namespace
