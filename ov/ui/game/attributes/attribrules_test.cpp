// The attributes window's rules against testdata/gen_attrib_cases.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ov/ui/game/attributes/attribrules.h"

#include "attrib_cases.inc"

namespace {

// The braces fill AttribTitle by position, so a change to the order of its fields must be made
// here too.
AttribTitle Title(const TitleCase& c) { return {c.flags, c.points, c.start, c.next, c.numbered, c.number}; }

// The table gives the expected maximum and value; the last check holds for every case whatever the
// table says, since a value above its maximum would overfill the bar.
TEST(AttribRules, ExperienceBarHeldWithinItsStep) {
  for (const ExpCase& c : kExpCases) {
    const AttribBar bar = AttribExperienceBar(c.e, c.start, c.term);
    EXPECT_EQ(c.maximum, bar.maximum) << c.e << " in " << c.start << ".." << c.term;
    EXPECT_EQ(c.value, bar.value) << c.e << " in " << c.start << ".." << c.term;
    EXPECT_LE(bar.value, bar.maximum);
  }
}

// Checks fraction and bar of each title, then the compare function for every ordered pair, a title
// against itself included. That last case answers true, because equal fractions count as after.
TEST(AttribRules, TitleFractionBarAndOrder) {
  const size_t n = sizeof(kTitleCases) / sizeof(kTitleCases[0]);
  for (size_t i = 0; i < n; ++i) {
    const AttribTitle t = Title(kTitleCases[i]);
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(kTitleCases[i].fraction, AttribTitleFraction(t));
    const AttribBar bar = AttribTitleBar(t);
    EXPECT_EQ(kTitleCases[i].maximum, bar.maximum);
    EXPECT_EQ(kTitleCases[i].value, bar.value);
    for (size_t j = 0; j < n; ++j)
      EXPECT_EQ(kTitleAfter[i][j], AttribTitleAfter(t, Title(kTitleCases[j]))) << i << " after " << j;
  }
  // The order never meets a NaN: an insertion by the compare function puts
  // the top tiers first whatever the steps.
  std::vector<size_t> order;
  // Builds the list one title at a time: each new one walks past the entries it goes after and is
  // put before the first it does not. A title equal to an entry therefore lands behind it.
  for (size_t i = 0; i < n; ++i) {
    auto at = order.begin();
    while (at != order.end() && AttribTitleAfter(Title(kTitleCases[i]), Title(kTitleCases[*at])))
      ++at;
    order.insert(at, i);
  }
  // These three checks need a table with exactly two top-tier titles and at least one other.
  EXPECT_TRUE(AttribTitleIsTop(Title(kTitleCases[order[0]])));
  EXPECT_TRUE(AttribTitleIsTop(Title(kTitleCases[order[1]])));
  EXPECT_FALSE(AttribTitleIsTop(Title(kTitleCases[order[2]])));
}

TEST(AttribRules, FactionRowsAndFlags) {
  for (const FactionCase& c : kFactionCases) {
    uint32_t       rows[ATTRIB_FACTIONS] = {};
    const uint32_t n = AttribFactionRows(AttribFactionOthersShown(c.mission, c.s2, c.s4, c.s6), rows);
    // An assertion, not an expectation: a wrong count ends the test before the loop compares rows
    // by that count.
    ASSERT_EQ(c.count, n);
    for (uint32_t i = 0; i < n; ++i)
      EXPECT_EQ(c.rows[i], rows[i]);
  }
  // The flags are tried for a single row, which is first and last at once, and for the start,
  // middle and end of three.
  EXPECT_EQ(ATTRIB_ROW_FIRST | ATTRIB_ROW_LAST, AttribRowFlags(0, 1));
  EXPECT_EQ(ATTRIB_ROW_FIRST, AttribRowFlags(0, 3));
  EXPECT_EQ(0u, AttribRowFlags(1, 3));
  EXPECT_EQ(ATTRIB_ROW_LAST, AttribRowFlags(2, 3));
}

TEST(AttribRules, RankColours) {
  for (const RankCase& c : kRankCases)
    EXPECT_EQ(c.color, AttribRankColor(c.base, c.effective)) << c.base << " " << c.effective;
}

TEST(AttribRules, TooltipSections) {
  for (const TipCase& c : kTipCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.styles << std::dec << " base " << c.base << " cost " << c.cost);
    // The input is filled by position, in the order of the fields of AttribTipInput.
    const std::vector<AttribTipText> got =
        AttribTipTexts(c.styles, {c.base, c.effective, c.refund, c.cost, c.available, c.locked});
    // The loop below indexes got by the expected count, so a shorter result has to stop the test
    // here.
    ASSERT_EQ(c.count, got.size());
    for (uint32_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(c.texts[i][0], got[i].textId);
      // The table's parameters compare as unsigned words, so a negative one matches by its bits:
      // -1 is 0xFFFFFFFF.
      EXPECT_EQ(c.texts[i][1], (uint32_t)got[i].p1);
      EXPECT_EQ(c.texts[i][2], (uint32_t)got[i].p2);
      EXPECT_EQ(c.texts[i][3], (uint32_t)got[i].p3);
      EXPECT_EQ(c.texts[i][4] != 0, got[i].appended);
    }
  }
}

}  // namespace
