#pragma once
// Constant tables and pure functions about characters, shared by the
// character client, character creation, the experience display and the
// skill-learning vendor: the packed appearance word, attribute point costs,
// experience per skill point and the gold price of learning a skill.

#include <cstdint>

#include "base/rtl/err.h"

// One property of the packed appearance word: its bits are
// [shift, shift + width).
struct CharDataAppearanceSlot {
  uint8_t slot, shift, width;
};
inline constexpr CharDataAppearanceSlot s_appearanceSlot[] = {
    {0, 15, 5}, {1, 10, 5}, {2, 24, 6}, {3, 20, 4}, {4, 30, 2}, {5, 1, 4}, {6, 0, 1}, {7, 5, 5},
};
// Slot 6 of the controlled player is the coded-text decoder's parameter.
enum : uint32_t { CHAR_DATA_APPEARANCE_DECODE_PARAM = 6 };

// Points to raise an attribute from level k to k + 1; -1 at the maximum (12).
inline constexpr int32_t s_attribPoints[] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, -1};

// Gold price of learning a skill by a count (counts above 20 cost the last).
inline constexpr uint32_t s_skillPrice[] = {50,  60,  70,  80,  90,  100, 125, 150, 175, 200, 250,
                                            300, 350, 400, 475, 550, 625, 700, 800, 900, 1000};

namespace chardata_detail {
constexpr uint32_t Mask(uint32_t slot) { return (1u << s_appearanceSlot[slot].width) - 1; }
constexpr void     CheckSlot(uint32_t slot) {
  ASSERTMSG(slot < arrsize(s_appearanceSlot), "slot < arrsize(s_appearanceSlot)");
  ASSERTMSG(s_appearanceSlot[slot].slot == slot, "data.slot == slot");
}
}  // namespace chardata_detail

// The value's bits in their place, to be or-ed into a packed word.
constexpr uint32_t CharDataAppearancePack(uint32_t slot, uint32_t value) {
  chardata_detail::CheckSlot(slot);
  return (value & chardata_detail::Mask(slot)) << s_appearanceSlot[slot].shift;
}
constexpr uint32_t CharDataAppearanceUnpack(uint32_t slot, uint32_t word) {
  chardata_detail::CheckSlot(slot);
  return (word >> s_appearanceSlot[slot].shift) & chardata_detail::Mask(slot);
}

// Points given back by lowering an attribute from this level (0 at level 0).
constexpr int32_t CharDataGetAttribPoints(uint32_t level) {
  ASSERTMSG(level < arrsize(s_attribPoints), "level < arrsize(s_attribPoints)");
  return level ? s_attribPoints[level - 1] : 0;
}
// Points needed to raise an attribute from this level (-1 at the maximum).
constexpr int32_t CharDataGetAttribCost(uint32_t level) {
  ASSERTMSG(level < arrsize(s_attribPoints), "level < arrsize(s_attribPoints)");
  return s_attribPoints[level];
}

// Experience needed for a count of skill points. 64-bit: the requirement
// passes 2^32 for counts beyond 286,340.
constexpr uint64_t CharDataExperienceGetSkillRequirement(uint64_t skills) {
  return skills < 22 ? (300 * skills + 1700) * skills : 15000 * skills - 147400;
}

// The requirements of the current skill count (the largest whose requirement
// is at most the experience) and of the next one; the upper bound saturates
// at 0xFFFFFFFF where it passes 32 bits.
void CharDataGetSkillExperienceBounds(uint32_t experience, uint32_t* lower, uint32_t* upper);

constexpr uint32_t CharDataGetSkillPrice(uint32_t count) {
  return count < arrsize(s_skillPrice) ? s_skillPrice[count] : s_skillPrice[arrsize(s_skillPrice) - 1];
}
