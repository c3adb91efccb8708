// The skill tool tip's measure.
#include <cmath>

#include "ov/ui/game/gmtipskill.h"

// Puts the name and the stats on one row above the description. A row narrower than 200 grows only
// as far as the description measured at 200 needs: row 120 and description 180 give 180, where it
// is measured again.
void GmTipSkillMeasure(float nameWidth, float nameHeight, uint32_t statCount, const float* statWidths,
                       const float* statHeights, GmTipSkillMeasureDesc measureDesc, void* context, float* width,
                       float* height) {
  float sum = 0, statHeight = 0;
  for (uint32_t i = 0; i < statCount; ++i) {
    sum += std::fmax(statWidths[i], float(GM_TIP_SKILL_STAT_WIDTH));
    statHeight = std::fmax(statHeight, statHeights[i]);
  }
  float w = nameWidth + 2 + sum, dw = 0, dh = 0;
  const float minWidth = float(GM_TIP_SKILL_MIN_WIDTH);
  if (w < minWidth) {
    measureDesc(context, minWidth, &dw, &dh);
    w = std::fmax(w, dw);
  }
  measureDesc(context, w, &dw, &dh);
  *width = w;
  *height = std::fmax(nameHeight, std::fmax(statHeight - 4, 0.0f)) + 5 + dh;
}
