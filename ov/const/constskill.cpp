// Skills: rows, energy costs, scaled parameters and skill-bar conflicts.
#include <cstddef>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/const/constdata.h"

// Serves skill rows and energy entries, scales a skill parameter by rank and finds the bar slots
// that clash with a skill. ConstSkillGetBarConflicts gets its skill through ConstSkillFind, so an
// unknown id gives an empty mask, not an assert. The size and offset checks stop the build if the
// row layout moves.
static_assert(sizeof(ConstSkill) == 160, "skill rows are 160 bytes");
static_assert(offsetof(ConstSkill, chapter) == 8 && offsetof(ConstSkill, type) == 12 &&
              offsetof(ConstSkill, flags) == 16 && offsetof(ConstSkill, attackCompat) == 36 &&
              offsetof(ConstSkill, profession) == 40 && offsetof(ConstSkill, attribute) == 41 &&
              offsetof(ConstSkill, title) == 42 && offsetof(ConstSkill, relatedSkill) == 44 &&
              offsetof(ConstSkill, energy) == 53 && offsetof(ConstSkill, adrenaline) == 56 &&
              offsetof(ConstSkill, activation) == 60 && offsetof(ConstSkill, scale3Min) == 68 &&
              offsetof(ConstSkill, recharge) == 76 && offsetof(ConstSkill, scale1Min) == 92 &&
              offsetof(ConstSkill, effects) == 116 && offsetof(ConstSkill, icon) == 140 &&
              offsetof(ConstSkill, name) == 148 && offsetof(ConstSkill, description) == 156,
              "callers read skill fields at these offsets");

namespace {

constexpr uint32_t kFlagRepeatable = 0x10;
constexpr uint32_t kFlagLimitedThree = 0x80000;
constexpr uint32_t kTitlePairA = 5;
constexpr uint32_t kTitlePairB = 6;

void LogOnce(bool* logged, const char* what, uint32_t value) {
  if (*logged)
    return;
  *logged = true;
  LogMsg(2, "%s %u is not in the game data", what, value);
}

}  // namespace

const ConstSkill* ConstSkillGet(uint32_t skill) {
  ASSERTMSG(skill < arrsize(kSkills), "index < arrsize(s_skill)");
  return &kSkills[skill];
}

const ConstSkill* ConstSkillFind(uint32_t skill) {
  static bool s_logged;
  if (skill >= arrsize(kSkills)) {
    if (skill != SKILLS)
      LogOnce(&s_logged, "Skill", skill);
    return nullptr;
  }
  return &kSkills[skill];
}

const int32_t* ConstSkillGetEnergy(uint32_t energyIndex) {
  ASSERTMSG(energyIndex < arrsize(kEnergyTable), "index < arrsize(s_energyTable)");
  return &kEnergyTable[energyIndex];
}

// A straight line from low at rank 0 to high at rank 15, and on beyond. For low 10, high 50, rank
// 7: 40 x 7 = 280, and 280 / 15 is 18 remainder 10, rounded up to 19, giving 29.
int32_t ConstSkillScaleValue(uint32_t rank, uint32_t low, uint32_t high) {
  // Exact: |high - low| x rank fits 64 bits unsigned; 15 is odd, so no
  // quotient ends in exactly one half.
  bool falling = high < low;
  uint64_t span = falling ? (uint64_t)low - high : (uint64_t)high - low;
  uint64_t product = span * rank;
  uint64_t step = product / 15 + (product % 15 >= 8 ? 1 : 0);
  uint64_t value;
  if (falling)
    value = step >= low ? 0 : low - step;
  else
    value = (uint64_t)low + step;
  // Capped before the cast; a falling value has already been stopped at 0.
  return (int32_t)(value > (uint64_t)SKILL_RANK_MAX_VALUE ? (uint64_t)SKILL_RANK_MAX_VALUE : value);
}

// Bit i of the result marks slot i. targetSlot is just compared, so a value beyond the bar exempts
// no slot.
uint32_t ConstSkillGetBarConflicts(uint32_t skill, uint32_t targetSlot, const uint32_t bar[SKILL_BAR_SLOTS]) {
  const ConstSkill* s = ConstSkillFind(skill);
  if (!s)
    return 0;
  uint32_t marked = 0;
  unsigned limitedMet = 0;
  // Running from the last slot down decides which slots the limit of two spares: with the flag in
  // slots 1, 4 and 6 and the target elsewhere, slot 1 is marked.
  for (unsigned i = SKILL_BAR_SLOTS; i-- > 0;) {
    // An id out of range counts as skill 0, without a log line.
    const ConstSkill* b = bar[i] < SKILLS ? &kSkills[bar[i]] : &kSkills[0];
    // The same skill is marked even in the target slot, and skips the limit count below.
    if (b == s && !(s->flags & kFlagRepeatable)) {
      marked |= 1u << i;
      continue;
    }
    if (i != targetSlot && (s->flags & SKILLFLAG_ELITE) && (b->flags & SKILLFLAG_ELITE))
      marked |= 1u << i;
    // A slot already marked as elite does not count towards the limit.
    if (i != targetSlot && (s->flags & kFlagLimitedThree) && (b->flags & kFlagLimitedThree) && !(marked >> i & 1)) {
      if (++limitedMet > 2)
        marked |= 1u << i;
    }
    // The title pair clashes in either order, and the target slot is not exempt.
    if ((s->title == kTitlePairA && b->title == kTitlePairB) || (s->title == kTitlePairB && b->title == kTitlePairA))
      marked |= 1u << i;
  }
  return marked;
}

bool ConstSkillTypeAllowsMoving(uint32_t skillType) {
  return skillType == 3 || skillType == 15 || skillType == 16 || skillType == 20;
}
