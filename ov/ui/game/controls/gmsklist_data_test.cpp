// The skill list's grouping strategies over the project's skill table,
// against testdata/gen_sklist_cases.py (computed from the data tables).
#include <gtest/gtest.h>

#include "ov/const/const.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"

// The game windows' texts the titles of two strategies use.
const wchar_t*             GmSkGetTypeName(uint32_t) { return L""; }
const wchar_t*             GmSkFormatFraction(float) { return L""; }

namespace {

struct Case {
  uint32_t method, withUser, skill, key, order, titleText, titleKind, titleParam;
};
const Case kCases[] = {
#include "gmsklist_cases.inc"
};

TEST(GmSkGrouping, EveryStrategyGroupsEverySkillAsTheScript) {
  ASSERT_EQ(std::size(kCases), (size_t)SKILLS * 9);
  const GmSkListUser user = {1, 3, 5}, none = {0, 0, 0};
  size_t             wrong = 0;
  for (const Case& c : kCases) {
    GmSkGrouping g = {};
    ASSERT_TRUE(GmSkGroupingOf(c.method, c.skill, c.withUser ? user : none, &g)) << c.method << " " << c.skill;
    const bool same = g.key == c.key && g.order == c.order && g.titleText == c.titleText &&
                      g.titleKind == c.titleKind && g.titleParam == c.titleParam;
    if (!same && wrong++ < 20)
      ADD_FAILURE() << "method " << c.method << " skill " << c.skill << ": key " << g.key << " (" << c.key
                    << ") order " << g.order << " (" << c.order << ") title " << g.titleText << " ("
                    << c.titleText << ") kind " << g.titleKind << " (" << c.titleKind << ") param "
                    << g.titleParam << " (" << c.titleParam << ")";
  }
  EXPECT_EQ(wrong, 0u);
}

// Server ids and out-of-range methods make no group.
TEST(GmSkGrouping, UnknownSkillsAndMethodsMakeNoGroup) {
  GmSkGrouping g = {};
  const GmSkListUser none = {0, 0, 0};
  EXPECT_FALSE(GmSkGroupingOf(0, SKILLS, none, &g));
  EXPECT_FALSE(GmSkGroupingOf(0, 0xFFFFFFFF, none, &g));
  EXPECT_FALSE(GmSkGroupingOf(SKILL_LIST_SORT_METHODS, 1, none, &g));
}

}  // namespace
