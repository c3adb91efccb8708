// The entry points' additions: the attribute bound, the hot-key reads for
// agent 0, the chapter skills, pets past the end and message 212.
#include <vector>

#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/testing/progressfix.h"
#include "ov/const/const.h"

using progressfix::Ui;

namespace {
class CharEntry : public progressfix::Fixture {};

TEST_F(CharEntry, AttributeBound) {
  EXPECT_EQ(CharCliGetAttrib(5, CHAR_ATTRIBS - 1), nullptr);  // reaches the module: no state
  EXPECT_EQ(TakeWarnings(), 0u);
  EXPECT_EQ(CharCliGetAttrib(5, CHAR_ATTRIBS), nullptr);
  EXPECT_EQ(TakeWarnings(), 1u);
}

// Windows may read hot keys before the controlled agent exists: agent 0
// outside synthetic mode answers neutral values, logged once.
TEST_F(CharEntry, HotKeyReadsOfAgentZero) {
  const uint32_t skills[8] = {3, 4, 0, 0, 0, 0, 0, 0}, copies[8] = {};
  CharCliOnSkillBar(0, 8, skills, copies, 1);
  uint32_t skill = 9, copy = 9;
  CharCliGetHotKeySkill(0, 1, &skill, &copy);
  EXPECT_EQ(skill, 0u);
  EXPECT_EQ(CharCliGetHotKeyAdrenaline(0, 1), 0u);
  EXPECT_FALSE(CharCliTestHotKeyFlag(0, 1));
  EXPECT_FALSE(CharCliIsHotKeyPending(0, 1));
  EXPECT_FALSE(CharCliIsHotKeyActive(0, 1));
  EXPECT_EQ(CharCliGetHotKeyRecharge(0, 1), 0u);
  EXPECT_EQ(TakeWarnings(), 1u);
  // In synthetic mode agent 0 is the bar's agent.
  CharCliOnClientFlags(CHAR_CLIENT_FLAG_SYNTH);
  CharCliGetHotKeySkill(0, 1, &skill, &copy);
  uint32_t expectSkill = 0, expectCopy = 0;
  CharCliHotKeyGetSkill(0, 1, &expectSkill, &expectCopy);
  EXPECT_EQ(skill, expectSkill);
  EXPECT_EQ(TakeWarnings(), 0u);
}

TEST_F(CharEntry, ChapterSkills) {
  // Past the last skill: false at once, cursor and skill both at the end.
  for (auto next : {CharCliNextSkill, CharCliEnumChapterSkills}) {
    uint32_t cursor = SKILLS - 1, skill = 0;
    EXPECT_FALSE(next(1, 1, &cursor, &skill));
    EXPECT_EQ(cursor, (uint32_t)SKILLS);
    EXPECT_EQ(skill, (uint32_t)SKILLS);
  }
  // Every chapter and profession the store's packs ask for (and one past
  // each): the listed skills from skill 1 on, against a scan of the table's
  // rows (availability flag 1, the chapter's low byte).
  uint32_t listed = 0;
  for (uint32_t chapter = 0; chapter <= 6; ++chapter)
    for (uint32_t profession = 0; profession <= 11; ++profession) {
      SCOPED_TRACE(testing::Message() << "chapter " << chapter << ", profession " << profession);
      std::vector<uint32_t> expect;
      for (uint32_t s = 1; s < SKILLS; ++s) {
        const ConstSkill* r = ConstSkillGet(s);
        if (r->skillKind == 1 && (r->chapter & 0xFF) == chapter && r->profession == profession)
          expect.push_back(s);
      }
      for (auto next : {CharCliNextSkill, CharCliEnumChapterSkills}) {
        std::vector<uint32_t> got;
        uint32_t              cursor = 0, skill = 0;
        while (next(chapter, profession, &cursor, &skill)) {
          EXPECT_EQ(skill, cursor);
          got.push_back(skill);
        }
        EXPECT_EQ(cursor, (uint32_t)SKILLS);
        EXPECT_EQ(got, expect);
      }
      listed += (uint32_t)expect.size();
    }
  EXPECT_GT(listed, 0u) << "the table lists skills";
}

TEST_F(CharEntry, PetsHeroesAndTheSkillsNotice) {
  uint32_t index = 0;
  EXPECT_EQ(CharCliEnumPets(&index), 0u);
  EXPECT_EQ(index, 0u);
  CharCliOnPetAdd(7, 3, L"Rex", 0, 0, 2);
  EXPECT_EQ(CharCliEnumPets(&index), 7u);
  EXPECT_EQ(CharCliEnumPets(&index), 0u);
  EXPECT_EQ(index, 1u);
  CharCliPetInfo pet;
  ASSERT_TRUE(CharCliGetPetInfo(7, &pet));
  EXPECT_EQ(pet.owner, 3u);
  EXPECT_EQ(pet.aiMode, 2u);
  EXPECT_FALSE(CharCliGetPetInfo(8, &pet));
  const uint32_t items[5] = {}, colors[5] = {};
  CharCliOnHeroDataAdd(4, 3, 1, 2, 3, 4, 5, 0, items, colors, 0, nullptr);
  CharCliOnHeroDataAdd(6, 3, 1, 2, 3, 4, 5, 0, items, colors, 0, nullptr);
  EXPECT_EQ(CharCliGetHeroDataCount(), 2u);
  EXPECT_EQ(CharCliGetHeroData(6)->hero, 6u);
  EXPECT_EQ(CharCliGetActiveHeroCount(), 0u);
  // The pool: each hero with its two professions and level, inactive until activated.
  CharCliOnHeroActivate(6, 40, 41, 0);
  std::vector<std::vector<uint32_t>> pool;
  index = 0;
  while (const CharCliPoolHero* h = CharCliHeroEnumPool(&index))
    pool.push_back({h->hero, h->active, h->primary, h->secondary, h->level});
  EXPECT_EQ(pool, (std::vector<std::vector<uint32_t>>{{4, 0, 1, 2, 3}, {6, 1, 1, 2, 3}}));
  EXPECT_EQ(CharCliHeroEnumPool(nullptr), nullptr);
  TakeUi();
  CharCliOnSkillsNotice();
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_SKILLS_NOTICE, {0}}}));
}
}  // namespace
