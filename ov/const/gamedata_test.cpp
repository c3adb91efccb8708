/*
 * Checks the skill and mission tables through their accessors: bounds, rules that hold across
 * rows, and results compared with prepared cases. The expected checksums and cases come from
 * gamedata_expect.inc, which is included inside the unnamed namespace. Get functions are expected
 * to die on a bad index, while Find functions must return null for it. The bar tests first search
 * the real table for skills with suitable flags and then build small bars from them, so they
 * depend on flags and not on fixed skill numbers.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "base/rtl/crc32.h"
#include "ov/const/constdata.h"

namespace {

#include "gamedata_expect.inc"  // NOLINT

TEST(ConstSkill, RowsAndBounds) {
  // Row 3432 is the last one, so 3433 is the first index that must die.
  EXPECT_EQ(ConstSkillGet(3432)->id, 3432u);
  EXPECT_EQ(ConstSkillGet(0)->flags, 0u);
  EXPECT_EQ(ConstSkillGet(0)->title, TITLE_NONE);
  EXPECT_DEATH(ConstSkillGet(3433), "index < arrsize\\(s_skill\\)");
  // The argument is an index into the energy table, not a cost: entry 12 holds 25 and entry 18,
  // the last, holds -1.
  EXPECT_EQ(*ConstSkillGetEnergy(18), -1);
  EXPECT_EQ(*ConstSkillGetEnergy(12), 25);
  EXPECT_DEATH(ConstSkillGetEnergy(19), "index < arrsize\\(s_energyTable\\)");
  // Server ids: none, past the table and the largest word.
  EXPECT_EQ(ConstSkillFind(3432), ConstSkillGet(3432));
  for (uint32_t id : {3433u, 3434u, 0x80000000u, 0xFFFFFFFFu})
    EXPECT_EQ(ConstSkillFind(id), nullptr) << id;
}

TEST(ConstSkill, RowsKeepTheirRules) {
  for (uint32_t i = 0; i < SKILLS; ++i) {
    const ConstSkill& s = *ConstSkillGet(i);
    // Stops at the first misplaced row, since the messages below name rows by i.
    ASSERT_EQ(s.id, i);
    EXPECT_FALSE((s.flags & SKILLFLAG_TOUCH) && (s.flags & SKILLFLAG_HALF_RANGE)) << i;
    EXPECT_FALSE(s.energy && s.adrenaline) << i;
    EXPECT_FALSE(s.scale3Min == SKILL_UPKEEP && s.healthSacrifice) << i;
    // Strictly less, because energy is used as an index into the energy table. The title and
    // attribute bounds below include the none value.
    EXPECT_LT(s.energy, SKILL_ENERGY_ENTRIES);
    EXPECT_LE(s.relatedSkill, SKILLS);
    EXPECT_LE(s.title, TITLE_NONE);
    EXPECT_LE(s.attribute, CHAR_ATTRIB_NONE);
  }
}

TEST(ConstSkill, ScaleValueAgreesWithTheScript) {
  for (const ScaleCase& c : kScaleCases)
    EXPECT_EQ(ConstSkillScaleValue(c.rank, c.low, c.high), c.value) << c.rank << " " << c.low << " " << c.high;
}

// The four tests of the bar on hand-made bars of real rows.
uint32_t FindSkill(uint32_t want, uint32_t avoid, uint32_t title = TITLE_NONE) {
  // Starts at 1 because 0 marks an empty slot on the bars below. With TITLE_NONE the title is not
  // tested at all.
  for (uint32_t i = 1; i < SKILLS; ++i) {
    const ConstSkill& s = *ConstSkillGet(i);
    if ((s.flags & want) == want && !(s.flags & avoid) && (title == TITLE_NONE || s.title == title))
      return i;
  }
  // The failure is recorded here; the 0 returned afterwards only lets the caller carry on.
  ADD_FAILURE() << "no skill with flags " << want;
  return 0;
}

uint32_t FindSkills(uint32_t want, uint32_t avoid, uint32_t* out, unsigned n) {
  unsigned found = 0;
  for (uint32_t i = 1; i < SKILLS && found < n; ++i) {
    const ConstSkill& s = *ConstSkillGet(i);
    // Skills of titles 5 and 6 are left out because they exclude each other and would add
    // conflicts the bar tests do not expect.
    if ((s.flags & want) == want && !(s.flags & avoid) && s.title != 5 && s.title != 6)
      out[found++] = i;
  }
  return found;
}

TEST(ConstSkill, BarConflicts) {
  uint32_t elites[3];
  // Flags 0x80000 and 0x10 are avoided so that the elite rule alone decides the result.
  ASSERT_EQ(FindSkills(SKILLFLAG_ELITE, 0x80000 | 0x10, elites, 3), 3u);
  // Two elites on the bar, a third into slot 3: both others, not slot 3.
  uint32_t bar[8] = {0, elites[0], 0, elites[1], 0, elites[2], 0, 0};
  // Slot 3 is about to be overwritten, so its elite does not count. Slots 1 and 5 give 2 + 32 =
  // 34.
  EXPECT_EQ(ConstSkillGetBarConflicts(elites[0], 3, bar), (1u << 1) | (1u << 5));
  // A repeatable skill already on the bar is no duplicate; another is.
  uint32_t repeat = FindSkill(0x10, SKILLFLAG_ELITE | 0x80000);
  uint32_t plain[1];
  ASSERT_EQ(FindSkills(0, SKILLFLAG_ELITE | 0x80000 | 0x10, plain, 1), 1u);
  uint32_t bar2[8] = {repeat, plain[0], 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ConstSkillGetBarConflicts(repeat, 4, bar2), 0u);
  EXPECT_EQ(ConstSkillGetBarConflicts(plain[0], 4, bar2), 1u << 1);
  // At most three skills of flag 0x80000: the walk from slot 7 allows two.
  uint32_t limited[4];
  ASSERT_EQ(FindSkills(0x80000, SKILLFLAG_ELITE | 0x10, limited, 4), 4u);
  uint32_t bar3[8] = {limited[1], 0, limited[2], 0, 0, limited[3], 0, 0};
  // Slots 5 and 2 use up the two allowed beside the new skill, so slot 0 is the one reported.
  EXPECT_EQ(ConstSkillGetBarConflicts(limited[0], 7, bar3), 1u << 0);
  // Slot 5 is replaced, which leaves slots 0 and 2; with the new skill that makes three, still
  // within the limit.
  EXPECT_EQ(ConstSkillGetBarConflicts(limited[0], 5, bar3), 0u);
  // Titles 5 and 6 exclude each other, even in the target slot.
  uint32_t t5 = FindSkill(0, 0, 5), t6 = FindSkill(0, 0, 6);
  uint32_t bar4[8] = {t6, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ConstSkillGetBarConflicts(t5, 0, bar4), 1u);
  // Server bars: entries SKILLS and beyond are empty; a skill beyond conflicts nowhere.
  uint32_t bar5[8] = {SKILLS, 0xFFFFFFFF, elites[1], SKILLS + 1, 0, 0, 0, 0};
  // Only slot 2 holds a real skill, and it is a second elite.
  EXPECT_EQ(ConstSkillGetBarConflicts(elites[0], 7, bar5), 1u << 2);
  EXPECT_EQ(ConstSkillGetBarConflicts(SKILLS, 7, bar5), 0u);
  EXPECT_EQ(ConstSkillGetBarConflicts(0xFFFFFFFF, 7, bar5), 0u);
}

TEST(ConstSkill, BarConflictsAgreeWithTheScript) {
  for (const BarCase& c : kBarCases)
    EXPECT_EQ(ConstSkillGetBarConflicts(c.skill, c.target, c.bar), c.mask) << c.skill << " into " << c.target;
}

TEST(ConstSkill, TypesThatAllowMoving) {
  for (uint32_t t = 0; t < 40; ++t)
    EXPECT_EQ(ConstSkillTypeAllowsMoving(t), t == 3 || t == 15 || t == 16 || t == 20) << t;
}

TEST(ConstMission, RowsAndBounds) {
  EXPECT_EQ(ConstMissionGetClientData(876), &kMissions[876]);
  EXPECT_DEATH(ConstMissionGetClientData(877), "index < arrsize\\(s_missionClientData\\)");
  for (uint32_t id : {877u, 878u, 0xFFFFFFFFu})
    EXPECT_EQ(ConstMissionFind(id), nullptr);
  EXPECT_DEATH(ConstMissionGetChapterData(6), "index < arrsize\\(s_missionChapterData\\)");
  EXPECT_EQ(ConstMissionFindChapterData(6), nullptr);
  // Chapters 4 and 5 have no port or missions of this kind; MISSIONS, one past the last row,
  // stands for none.
  for (uint32_t c = 4; c < CHAPTERS; ++c) {
    const ConstMissionChapter* ch = ConstMissionGetChapterData(c);
    EXPECT_EQ(ch->port, MISSIONS);
    EXPECT_EQ(ch->mission1, MISSIONS);
    EXPECT_EQ(ch->mission2, MISSIONS);
  }
  for (uint32_t c = 0; c < CHAPTERS; ++c) {
    const ConstMissionChapter* ch = ConstMissionGetChapterData(c);
    for (uint32_t i = 0; i < ch->valueCount; ++i)
      EXPECT_LE(ch->values[i], 5u);
  }
}

TEST(ConstMission, WorldListsHoldEachWorldsMapsAscending) {
  // The six lists add up to 875; with the two missions that belong to no world this gives all 877
  // rows, so none is left out.
  const uint32_t kCounts[6] = {362, 15, 168, 183, 123, 24};
  unsigned total = 0;
  for (uint32_t w = 0; w < 6; ++w) {
    uint32_t count = 0;
    const uint32_t* ids = ConstMissionGetWorldMissions(w, &count);
    ASSERT_EQ(count, kCounts[w]);
    for (uint32_t i = 0; i < count; ++i) {
      EXPECT_EQ(ConstMissionGetClientData(ids[i])->world, w);
      if (i) {
        EXPECT_LT(ids[i - 1], ids[i]);
      }
    }
    total += count;
  }
  unsigned none = 0;
  for (uint32_t m = 0; m < MISSIONS; ++m)
    none += ConstMissionGetClientData(m)->world == WORLDS;
  EXPECT_EQ(total + none, MISSIONS);
  EXPECT_EQ(none, 2u);
  uint32_t count = 99;
  EXPECT_DEATH(ConstMissionGetWorldMissions(6, &count), "index < arrsize\\(s_worldMissions\\)");
  // Includes world numbers that are below WORLDS but have no mission list. The count is set to 99
  // first to show that the call clears it.
  for (uint32_t w : {6u, 8u, (uint32_t)WORLDS, 0xFFFFFFFFu}) {
    count = 99;
    EXPECT_EQ(ConstMissionFindWorldMissions(w, &count), nullptr);
    EXPECT_EQ(count, 0u);
  }
}

TEST(ConstMission, SuccessorWalksEnd) {
  for (uint32_t m = 0; m < MISSIONS; ++m) {
    uint32_t at = m;
    unsigned steps = 0;
    while (ConstMissionGetClientData(at)->flags & MISSION_FLAG_SUCCESSOR) {
      at = ConstMissionGetClientData(at)->successor;
      ASSERT_LT(at, MISSIONS);
      // A walk that never repeats takes at most MISSIONS - 1 steps, so reaching MISSIONS means the
      // successors form a loop.
      ASSERT_LT(++steps, MISSIONS);
    }
  }
}

// The checksums cover the raw bytes of whole tables, so a changed value or field order shows even
// where no other test reads it. A deliberate table change needs new expected values.
TEST(ConstGameData, TablesMatchTheGeneratorsLayout) {
  EXPECT_EQ(CrcCompute(0, kSkills, sizeof(kSkills)), kSkillsCrc);
  EXPECT_EQ(CrcCompute(0, kEnergyTable, sizeof(kEnergyTable)), kEnergyTableCrc);
  EXPECT_EQ(CrcCompute(0, kMissions, sizeof(kMissions)), kMissionsCrc);
}

}  // namespace
