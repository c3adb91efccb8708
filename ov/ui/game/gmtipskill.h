#pragma once
// The skill tool tip (GmTipSkillProc, gmwindows.h): name, stat icons and the
// description at the level that applies, with an optional hint about a
// hero's use of the skill. The measure rule, free of frames.
#include <cstdint>

enum : uint32_t {
  GM_TIP_SKILL_MIN_WIDTH  = 200,
  GM_TIP_SKILL_STAT_WIDTH = 35,
  GM_TIP_SKILL_HINT_KEY_COMMAND = 208,
  GM_TIP_SKILL_TEXT_DISABLE_AI = 54515,
  GM_TIP_SKILL_TEXT_ENABLE_AI  = 56680,
  GM_TIP_SKILL_TEXT_SEPARATOR  = 7,
  GM_TIP_SKILL_TEXT_UNBOUND    = 1,  // a key command without a key
};
// Measures the description in an available width.
using GmTipSkillMeasureDesc = void (*)(void* context, float width, float* outWidth, float* outHeight);
// The tip's size from the name's and the stats' measured sizes.
void GmTipSkillMeasure(float nameWidth, float nameHeight, uint32_t statCount, const float* statWidths,
                       const float* statHeights, GmTipSkillMeasureDesc measureDesc, void* context, float* width,
                       float* height);
