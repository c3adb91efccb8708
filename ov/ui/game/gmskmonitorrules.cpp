// The skill monitor's and warm-up's rules that need no frame.
#include <cmath>

#include "ov/ui/game/gmskmonitor.h"

// Small numeric rules, each computed from its arguments alone. A code outside the range restarts
// at first, and the last one handed out is term - 1.
uint32_t GmSkMonitorNextCode(uint32_t code, uint32_t first, uint32_t term) {
  return code + 1 < term && code >= first ? code + 1 : first;
}

bool GmSkMonitorActivation(float seconds, float* out) {
  if (!std::isfinite(seconds))
    return false;
  *out = seconds < 0 ? 0 : seconds > GM_SKMON_MAX_SECONDS ? GM_SKMON_MAX_SECONDS : seconds;
  return true;
}

bool GmSkWarmupShows(float seconds) { return std::isfinite(seconds) && seconds >= GM_SKWARMUP_MIN_SECONDS; }

// At width 400 and height 100 this gives 32; at width 200 the 16 is raised to 20.
float GmSkWarmupHeight(float width, float height) { return std::fmax(20.0f, std::fmin(height, 0.08f * width)); }

void GmSkMonitorChildOrigin(bool instant, float width, float height, float* x, float* y) {
  const float m = std::fmin(width, height);
  *x = instant ? m / 2 : 0;
  *y = instant ? -m / 2 : 0;
}
