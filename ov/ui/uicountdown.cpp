// Countdowns: float seconds counting up towards 0, shown as minutes and
// seconds. Other windows count server times with them, so whole seconds are
// taken within the range the floor conversion accepts.
#include "ov/ui/uicountdown.h"

#include <cwchar>

#include "base/rtl/math.h"
#include "engine/text/text.h"

namespace {

constexpr float    kLimit       = (float)0x1FFFFF;
constexpr uint32_t TEXT_MINUTES = 1130;

}  // namespace

void UiCountdownSet(float* countdown, int32_t seconds) { *countdown = (float)seconds; }

int32_t UiCountdownGetSeconds(const float* countdown) {
  float value = *countdown;
  if (value != value)
    return 0;
  if (value < -kLimit)
    value = -kLimit;
  else if (value > kLimit)
    value = kLimit;
  return MathFloorToInt(value);
}

void UiCountdownAdd(float* countdown, float seconds, bool* changed) {
  int32_t before = UiCountdownGetSeconds(countdown);
  *countdown += seconds;
  if (changed)
    *changed = UiCountdownGetSeconds(countdown) != before;
}

const wchar_t* UiCountdownFormat(const float* countdown) {
  int32_t seconds = UiCountdownGetSeconds(countdown);
  if (seconds < 0)
    seconds = -seconds;
  wchar_t minutesText[6], secondsText[3];
  std::swprintf(minutesText, 6, L"%02i", seconds / 60);
  std::swprintf(secondsText, 3, L"%02i", seconds % 60);
  return TextEncodeF(TEXT_MINUTES, TEXT_PARAM_STR1, minutesText, TEXT_PARAM_STR1 + 1, secondsText, 0);
}
