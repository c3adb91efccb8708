// The score chart window's rules: the type table, the scroll bar and the
// follow rule.
#include "ov/ui/game/score/score.h"

const ScoreTypeRow kScoreTypes[CHAR_SCORES_TEAM] = {{2, 53736}, {0, 53227}, {1, 53228}};

ScoreFollow ScoreChartExcess(uint32_t oldMax, uint32_t position, uint32_t excess) {
  ScoreFollow out{};
  out.newMax = excess + 32;
  if (out.newMax == oldMax)
    return out;
  out.rangeChanged = true;
  // The view follows only when it was at the end and the end moved on by
  // more than one step.
  if (position + 32 >= oldMax && out.newMax > position + 32) {
    out.follow = true;
    out.graphPos = excess + 64;
    out.barPos = out.newMax + 1;  // the bar's own clamp
  }
  return out;
}

uint32_t ScoreBarMove(uint32_t position, uint32_t notification, uint32_t v, uint32_t max) {
  int64_t p = position;
  switch (notification) {
    case 6: p += 32; break;
    case 7: p -= 32; break;
    case 8: p += 128; break;
    case 9: p -= 128; break;
    case 10: p = v; break;
    default: return position;
  }
  if (p < 0)
    p = 0;
  if (p > (int64_t)max + 1)
    p = (int64_t)max + 1;
  return (uint32_t)p;
}
