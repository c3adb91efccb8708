// The help guide's rules against the model of testdata/gen_helpguide.py.
#include <gtest/gtest.h>

#include <vector>

#include "ov/ui/game/helpguide/helpguide.h"

namespace {

#include "helpguide_cases.inc"

// Copies just the first count values, since slots past count hold nothing meaningful:
// HelpHistoryInit leaves them unset.
std::vector<uint32_t> Values(const HelpHistory& h) { return std::vector<uint32_t>(h.values, h.values + h.count); }

TEST(HelpGuideRules, HistoriesKeepTheNewestFirstWithinTheirBound) {
  for (const HistoryCase& c : kHistoryCases) {
    HelpHistory h;
    HelpHistoryInit(&h, c.cap);
    // Counts the adds that returned true. Re-adding the value already at the front must return
    // false, so this can be lower than the number of adds.
    uint32_t changes = 0;
    for (uint32_t v : c.adds)
      changes += HelpHistoryAdd(&h, v) ? 1 : 0;
    EXPECT_EQ(Values(h), c.expected) << "capacity " << c.cap << ", " << c.adds.size() << " adds";
    EXPECT_EQ(changes, c.changes);
  }
}

TEST(HelpGuideRules, MissionValuesKeepIdAndMap) {
  for (uint32_t id : {0u, 1u, 438u, 876u})
    for (uint32_t map : {0u, 1u}) {
      EXPECT_EQ(HelpMissionId(HelpMissionValue(id, map)), id);
      EXPECT_EQ(HelpMissionMap(HelpMissionValue(id, map)), map);
    }
  // The same mission on another map kind must be a distinct value, or the history would merge the
  // two visits into one entry.
  EXPECT_NE(HelpMissionValue(5, 0), HelpMissionValue(5, 1));
}

TEST(HelpGuideRules, KindTextsByMissionKindAndMap) {
  for (const KindCase& c : kKindCases)
    EXPECT_EQ(HelpMissionKindText(c.kind, c.map).text, c.text) << "kind " << c.kind << " map " << c.map;
}

TEST(HelpGuideRules, RecentSkillsSkipTheBarsAndStopAtTen) {
  for (const RecentCase& c : kRecentCases) {
    HelpHistory h;
    HelpHistoryInit(&h, HELP_SKILLS_KEPT);
    for (uint32_t v : c.adds)
      HelpHistoryAdd(&h, v);
    // Has room for the most HelpRecentSkills may write. Only the first n elements are set, so the
    // comparison stops there.
    uint32_t       out[HELP_SKILL_ENTRIES];
    const uint32_t n = HelpRecentSkills(h, c.bar, out);
    EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.listed);
  }
}

// Each entry counts once: a repeated report, available or not, changes
// nothing; the count answers its edges.
TEST(HelpGuideRules, PageCountCountsEachEntryOnce) {
  struct Step {
    char     op;  // a add, r report, x remove
    int32_t  code;
    bool     available;
    int32_t  change;
    uint32_t count;
  };
  // The steps share one HelpPageCount, so their order matters. Adding 0 as available takes the
  // count from 0 to 1 and answers 1; reporting it unavailable answers -1. Code 7 was never added,
  // so its report changes nothing.
  const Step steps[] = {
      {'a', 0, true, 1, 1},   {'a', 1, false, 0, 1}, {'r', 1, false, 0, 1}, {'r', 0, false, -1, 0},
      {'r', 0, false, 0, 0},  {'r', 0, false, 0, 0}, {'r', 1, true, 1, 1},  {'r', 1, true, 0, 1},
      {'r', 0, true, 0, 2},   {'r', 7, true, 0, 2},  {'x', 1, false, 0, 1}, {'x', 0, false, -1, 0},
      {'x', 0, false, 0, 0},  {'a', 2, false, 0, 0}, {'r', 2, true, 1, 1},
  };
  HelpPageCount pages;
  int           i = 0;
  for (const Step& s : steps) {
    int32_t change = s.op == 'a' ? pages.Add(s.code, s.available)
                     : s.op == 'r' ? pages.Report(s.code, s.available)
                                   : pages.Remove(s.code);
    EXPECT_EQ(change, s.change) << "step " << i;
    EXPECT_EQ(pages.Count(), s.count) << "step " << i;
    ++i;
  }
  // Entries 0 and 1 were removed. Entry 2 remains, and would be counted here even if unavailable.
  EXPECT_EQ(pages.Entries(), 1u);
}

TEST(HelpGuideRules, OpenBitsStartOpenAndTrimWhenCleared) {
  CArray<uint32_t> bits;
  HelpOpenBitsInit(&bits);
  for (uint32_t t = 0; t < HELP_GROUP_TYPES; ++t)
    EXPECT_TRUE(HelpOpenBitsTest(bits, t));
  // Type 6 is the first one past the group types, so its bit starts clear.
  EXPECT_FALSE(HelpOpenBitsTest(bits, 6));
  // Type 40 is bit 8 of word 1, so the array grows to two words. Clearing it leaves word 1 at
  // zero, and that word is dropped.
  HelpOpenBitsSet(&bits, 40, true);
  EXPECT_EQ(bits.Count(), 2u);
  HelpOpenBitsSet(&bits, 40, false);
  EXPECT_EQ(bits.Count(), 1u);
  for (uint32_t t = 0; t < HELP_GROUP_TYPES; ++t)
    HelpOpenBitsSet(&bits, t, false);
  EXPECT_EQ(bits.Count(), 0u);
  EXPECT_FALSE(HelpOpenBitsTest(bits, 1));
  // Setting a bit in an empty array has to bring back a zeroed word 0, so type 0 stays closed.
  HelpOpenBitsSet(&bits, 1, true);
  EXPECT_TRUE(HelpOpenBitsTest(bits, 1));
  EXPECT_FALSE(HelpOpenBitsTest(bits, 0));
}

TEST(HelpGuideRules, GeneralPagesAndHeaders) {
  const uint32_t pages[][2] = {{69093, 4}, {69091, 5}, {70158, 19}, {69090, 3}, {91435, 39}};
  for (uint32_t i = 0; i < HELP_GENERAL_PAGES; ++i) {
    EXPECT_EQ(kHelpGeneralPages[i].text, pages[i][0]);
    EXPECT_EQ(kHelpGeneralPages[i].urlId, pages[i][1]);
  }
  // The loop runs through HELP_GROUP_TYPES itself, so the final 0 checks an out-of-range type,
  // while the 0 before it belongs to a real type without header text.
  const uint32_t headers[] = {69095, 70159, 70160, 70161, 70162, 0, 0};
  for (uint32_t t = 0; t <= HELP_GROUP_TYPES; ++t)
    EXPECT_EQ(HelpGroupHeaderText(t), headers[t]);
  EXPECT_EQ(std::vector<uint32_t>(kHelpListedGroups, kHelpListedGroups + 5), (std::vector<uint32_t>{0, 4, 3, 2, 1}));
}

}  // namespace
