#pragma once
// The texts every skill window shows for a row of the skill table (type
// label, description with its attribute-scaled numbers, attribute name,
// quarter fractions), whether a skill may be used on the current map, the
// level an agent uses it at, and the skill bar's hot-key use with its
// automatic target. No state, no frames; results are coded text in the text
// module's scratch buffers.
#include <cstdint>

#include "ov/const/const.h"

enum : uint32_t {
  GM_SK_PREF_CONCISE   = 50,  // flag preference: concise descriptions
  GM_SK_PREF_SEALED_SEED = 34,  // value preference: the sealed deck's seed
};

// The description at levels low..high (any order, any level), with the type
// label and the attribute line; concise picks the concise wording.
const wchar_t* GmSkDescribeRange(uint32_t skill, uint32_t low, uint32_t high, bool concise);
// Levels 0..12 (attribute skills) or 0..15 (title skills), and one level;
// preference 50 chooses the concise wording.
const wchar_t* GmSkDescribeShort(uint32_t skill);
const wchar_t* GmSkDescribeFull(uint32_t skill, uint32_t level);
// Text id of the type label; bare leaves out the elite, touch and
// half-range wording.
uint32_t GmSkGetTypeText(uint32_t skill, bool bare);
// Text ids of the labels of an ordinary type and of an attack skill, for
// the effective flags.
uint32_t GmSkDescribe(uint32_t type, uint32_t flags, uint32_t skill);
uint32_t GmSkGetAttackTypeText(uint32_t attackCompat, uint32_t comboState, uint32_t flags, uint32_t skill);
// The bare label, and the attribute's name (text 1 without one), coded.
const wchar_t* GmSkGetTypeName(uint32_t skill);
const wchar_t* GmSkGetAttributeName(uint32_t skill);
// The level 0..15 the agent uses the skill at.
uint32_t GmSkGetAgentLevel(uint32_t skill, uint32_t agent);
float    GmSkGetActivation(uint32_t skill);
// Whether the skill may be used on the current map.
bool     GmSkIsAllowed(uint32_t skill);
// Uses the controlled agent's skill of hot key 0..7 on the target the skill
// calls for.
void     GmSkUseHotkey(uint32_t agent, uint32_t slot);
// Seconds in quarters: the whole number and a fraction glyph.
const wchar_t* GmSkFormatFraction(float seconds);
