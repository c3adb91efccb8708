// Character data tables: what cannot be computed at compile time, and the
// checks of the tables that can.
#include "ov/char/chardata.h"

#include <cmath>
#include <initializer_list>

#include "ov/char/charcli.h"

namespace {
// The eight fields cover the 32 bits of the word without overlap.
constexpr bool AppearanceFieldsTile() {
  // The bits are gathered in 64-bit arithmetic so that a slot reaching past bit 31 is not cut off
  // before the test. Ending at exactly 0xFFFFFFFF proves that no bit is left without a slot.
  uint64_t seen = 0;
  for (const CharDataAppearanceSlot& s : s_appearanceSlot) {
    const uint64_t bits = ((uint64_t{1} << s.width) - 1) << s.shift;
    if ((seen & bits) || s.shift + s.width > 32)
      return false;
    seen |= bits;
  }
  return seen == 0xFFFFFFFFu;
}
static_assert(arrsize(s_appearanceSlot) == 8);
static_assert(AppearanceFieldsTile());

// The walk stops at the -1 that closes the cost table, so it adds the twelve steps from level 0 to
// level 12: 1 + 2 + 3 and so on up to 20 make 97.
constexpr int32_t AttribPointsToMax() {
  int32_t sum = 0;
  for (uint32_t level = 0; CharDataGetAttribCost(level) >= 0; ++level)
    sum += CharDataGetAttribCost(level);
  return sum;
}
static_assert(AttribPointsToMax() == 97);
static_assert(CharDataGetAttribCost(12) == -1 && CharDataGetAttribPoints(0) == 0 && CharDataGetAttribPoints(12) == 20);

// Both formulas meet at 22 skill points.
static_assert(CharDataExperienceGetSkillRequirement(0) == 0 && CharDataExperienceGetSkillRequirement(1) == 2000 &&
              CharDataExperienceGetSkillRequirement(2) == 4600 && CharDataExperienceGetSkillRequirement(21) == 168000 &&
              CharDataExperienceGetSkillRequirement(22) == 182600 &&
              (300 * 22 + 1700) * 22 == 15000 * 22 - 147400 && CharDataExperienceGetSkillRequirement(23) == 197600);

static_assert(CharDataGetSkillPrice(0) == 50 && CharDataGetSkillPrice(20) == 1000 && CharDataGetSkillPrice(25) == 1000 &&
              CharDataGetSkillPrice(0xFFFFFFFF) == 1000);

// Packing then unpacking keeps the value cut to the width; the eight slots
// or-ed together unpack to their own values.
constexpr bool PackRoundTrips() {
  uint32_t word = 0;
  for (uint32_t slot = 0; slot < 8; ++slot) {
    const uint32_t mask = (1u << s_appearanceSlot[slot].width) - 1;
    // mask + 1 has just the bit above the field set, so it must come back as 0 and not spill into
    // the neighbouring slot.
    for (uint32_t value : {0u, 1u, mask, mask + 1, 0xFFFFFFFFu, 0x5A5A5A5Au})
      if (CharDataAppearanceUnpack(slot, CharDataAppearancePack(slot, value)) != (value & mask))
        return false;
    word |= CharDataAppearancePack(slot, (slot + 1) & mask);
  }
  for (uint32_t slot = 0; slot < 8; ++slot)
    if (CharDataAppearanceUnpack(slot, word) != ((slot + 1) & ((1u << s_appearanceSlot[slot].width) - 1)))
      return false;
  return true;
}
static_assert(PackRoundTrips());
}  // namespace

void CharDataGetSkillExperienceBounds(uint32_t experience, uint32_t* lower, uint32_t* upper) {
  // 64-bit throughout: experience + 147,400 and the next requirement both
  // pass 2^32 near the top of the range.
  const uint64_t xp = experience;
  uint64_t       skills;
  if (xp >= CharDataExperienceGetSkillRequirement(22)) {
    // Inverse of the linear formula: 182,600 gives 330,000 / 15,000 = 22, and 197,599 still
    // truncates to 22.
    skills = (xp + 147400) / 15000;
  } else {
    // Positive root of 300n² + 1700n = xp. Rounding can land one count off, which the two
    // comparisons repair: for 1999 the root term is 599.74, rounds to 600 and gives 1, but 1 needs
    // 2000, so the count drops to 0.
    skills = (uint64_t)std::llround(std::sqrt(1200.0 * (double)xp + 2890000.0) - 1700.0) / 600;
    if (xp < CharDataExperienceGetSkillRequirement(skills))
      --skills;
    else if (xp >= CharDataExperienceGetSkillRequirement(skills + 1))
      ++skills;
  }
  ASSERTMSG(xp >= CharDataExperienceGetSkillRequirement(skills),
            "experience >= CharDataExperienceGetSkillRequirement(skills)");
  ASSERTMSG(xp < CharDataExperienceGetSkillRequirement(skills + 1),
            "experience < CharDataExperienceGetSkillRequirement(skills + 1)");
  // The lower bound is at most the experience and so fits 32 bits; the next requirement may not.
  // From 4,294,952,600 on (count 286,340) it is 4,294,967,600.
  const uint64_t next = CharDataExperienceGetSkillRequirement(skills + 1);
  *lower              = (uint32_t)CharDataExperienceGetSkillRequirement(skills);
  *upper              = next > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)next;
}

uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t appearance) { return CharDataAppearanceUnpack(slot, appearance); }

// Replaces one slot and keeps the other bits. Packing all ones yields the slot's mask: for
// property 3 that is 0x00F00000, so value 2 in 0xFFFFFFFF gives 0xFF2FFFFF.
uint32_t CharCliAppearancePack(uint32_t property, uint32_t value, uint32_t appearance) {
  ASSERTMSG(property < arrsize(s_appearanceSlot), "property < arrsize(s_appearanceSlot)");
  return (appearance & ~CharDataAppearancePack(property, 0xFFFFFFFFu)) | CharDataAppearancePack(property, value);
}
