// The agent panes' rules free of frames (gmagentbar.h).
#include "ov/ui/game/gmagentbar.h"

#include "base/rtl/log.h"
#include "base/rtl/math.h"

namespace {

// A value from the servers within lo..hi; not a number reads as 0.
float Within(float v, float lo, float hi) {
  // Not a number is unequal to itself; both range tests below would be false for it and let it
  // through.
  if (!(v == v))
    return 0.0f;
  return v < lo ? lo : v > hi ? hi : v;
}

constexpr float kPipLimit    = (float)0x1FFFFF;
constexpr float kNumberLimit = (float)0x3FFFFF;
constexpr float kFull        = (float)GM_AGENT_BAR_FULL;

}  // namespace

GmAgentBar GmAgentBarSet(const AvCharStat& stat, uint32_t colour, uint32_t backColour, float pipDivisor, float minimum,
                         float scale, bool numbers) {
  GmAgentBar bar  = {};
  bar.colour      = colour;
  bar.backColour  = backColour;
  const float fraction = Within(stat.fraction, 0.0f, 1.0f);
  const float second   = Within(stat.value, 0.0f, 1.0f);
  // The smaller fraction is drawn, so value never passes lowMax: 0.9 and 0.6 give 1229 for both.
  const float current  = fraction < second ? fraction : second;
  if (numbers) {
    bar.hasNumber = true;
    // With flag 0x10 the number stays 0 from the cleared bar, even where the minimum is 1.
    if (!(stat.flags & 0x10)) {
      const float maximum = Within(stat.maximum, 0.0f, kNumberLimit);
      const float shown   = current * maximum > minimum ? current * maximum : minimum;
      // The 0.001 keeps a product that rounds to just under a whole number from being floored to
      // one less.
      bar.number          = MathFloorToUnsigned(Within(shown + 0.001f, 0.0f, kNumberLimit));
    }
    // The regeneration and maximum come from the server: pips beyond the
    // fixed-point range are drawn at its limit.
    const float pips = pipDivisor > 0.0f ? stat.regeneration * stat.maximum / pipDivisor : 0.0f;
    const float kept = Within(pips, -kPipLimit, kPipLimit);
    // Logs only a real clamp; not a number also differs from kept, hence the second test.
    if (kept != pips && pips == pips)
      LogMsg(2, "Agent bars: regeneration pips %g beyond the range: %g", (double)pips, (double)kept);
    bar.pips = MathFloatToFixed22S(kept);
  }
  if (scale <= 0.0f) {
    bar.value  = MathFloatToFixed22(current * kFull);
    bar.lowMax = MathFloatToFixed22(second * kFull);
  } else {
    // The scale takes the place of the second fraction as low maximum: 0.5 at scale 0.8 gives 819
    // of 1638.
    const float s = Within(scale, 0.0f, 1.0f);
    bar.value     = MathFloatToFixed22(current * s * kFull);
    bar.lowMax    = MathFloatToFixed22(s * kFull);
  }
  return bar;
}

GmAgentBar GmAgentBarReset(uint32_t colour) {
  GmAgentBar bar = {};
  bar.lowMax     = GM_AGENT_BAR_FULL;
  bar.colour     = colour;
  bar.backColour = 8;
  return bar;
}

uint32_t GmAgentHealthColour(uint32_t statFlags) {
  // The order is the precedence: 0x40, 0x01 and 0x400 together give 7.
  if (statFlags & 0x40)
    return 7;
  if (statFlags & 0x01)
    return 0;
  if (statFlags & 0x400)
    return 1;
  return 5;
}

float GmAgentHealthScale(uint32_t statFlags) { return (statFlags & 0x20) ? 0.8f : 0.0f; }

float GmDialogueSecondsShown(float displaySeconds, bool anotherWaits) {
  return anotherWaits && displaySeconds > 4.0f ? 4.0f : displaySeconds + 1.0f;
}

bool GmDialogueOnNewerLine(float elapsed, float shown, float* restart) {
  *restart = -1.0f;
  if (elapsed >= 4.0f)
    return true;
  // At 1.5 s of a 5 s line the timer restarts with 2.5 s, ending it 4 s after its start.
  if (shown > 4.0f)
    *restart = 4.0f - elapsed;
  return false;
}
