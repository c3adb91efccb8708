#include "ov/char/chardata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
// The skill count by walking the requirement formula from 0: slow but plainly
// right, in 64 bits.
uint64_t Requirement(uint64_t n) { return n < 22 ? 300 * n * n + 1700 * n : 15000 * n - 147400; }
uint64_t CountByWalking(uint64_t xp) {
  uint64_t n = xp >= 182600 ? (xp + 147400) / 15000 - 2 : 0;
  while (Requirement(n + 1) <= xp)
    ++n;
  return n;
}

TEST(CharData, SkillBoundsAtTheFormulaEdges) {
  const uint32_t cases[][3] = {
      {0, 0, 2000},           {1, 0, 2000},           {1999, 0, 2000},       {2000, 2000, 4600},
      {4599, 2000, 4600},     {4600, 4600, 7800},     {182599, 168000, 182600}, {182600, 182600, 197600},
      {197599, 182600, 197600}, {197600, 197600, 212600},
  };
  for (const auto& c : cases) {
    uint32_t lower = 1, upper = 1;
    CharDataGetSkillExperienceBounds(c[0], &lower, &upper);
    EXPECT_EQ(lower, c[1]) << c[0];
    EXPECT_EQ(upper, c[2]) << c[0];
  }
}

TEST(CharData, SkillBoundsAgreeWithTheRequirementEverywhere) {
  // Every boundary below the quadratic's end, both sides, and a stride over
  // the whole 32-bit range.
  std::vector<uint64_t> xps;
  for (uint64_t n = 0; n <= 40; ++n)
    for (int64_t d : {-1, 0, 1})
      if ((int64_t)Requirement(n) + d >= 0)
        xps.push_back(Requirement(n) + d);
  for (uint64_t xp = 0; xp <= 0xFFFFFFFFu; xp += 7919 * 1009)
    xps.push_back(xp);
  for (uint64_t xp : xps) {
    uint32_t lower, upper;
    CharDataGetSkillExperienceBounds((uint32_t)xp, &lower, &upper);
    const uint64_t n = CountByWalking(xp);
    EXPECT_EQ(lower, Requirement(n)) << xp;
    EXPECT_EQ(upper, std::min<uint64_t>(Requirement(n + 1), 0xFFFFFFFFu)) << xp;
  }
}

// Near 2^32 the sums used to wrap 32 bits and the bounds' own check failed on
// a value the server sends: they are computed in 64 bits and the upper bound
// saturates.
TEST(CharData, SkillBoundsNearTheTopOfTheRangeSaturate) {
  const uint32_t cases[][3] = {
      // First experience where experience + 147,400 passes 2^32.
      {4294819896u, 4294817600u, 4294832600u},
      {4294952599u, 4294937600u, 4294952600u},
      {4294952600u, 4294952600u, 0xFFFFFFFFu},  // next requirement 4,294,967,600
      {0xFFFFFFFFu, 4294952600u, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    uint32_t lower, upper;
    CharDataGetSkillExperienceBounds(c[0], &lower, &upper);
    EXPECT_EQ(lower, c[1]) << c[0];
    EXPECT_EQ(upper, c[2]) << c[0];
  }
}

TEST(CharData, OutOfRangeSlotsAndLevelsAreCallersErrors) {
  EXPECT_DEATH(CharDataAppearancePack(8, 0), "slot < arrsize");
  EXPECT_DEATH(CharDataAppearanceUnpack(8, 0), "slot < arrsize");
  EXPECT_DEATH(CharDataGetAttribCost(13), "level < arrsize");
  EXPECT_DEATH(CharDataGetAttribPoints(13), "level < arrsize");
}
}  // namespace
