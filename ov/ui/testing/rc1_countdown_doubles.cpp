// The UI shell's countdown for the controls' tests: float seconds, the
// floor as whole seconds, text 1130 with the minutes and seconds.
#include <cmath>
#include <cwchar>
#include <cstdlib>

#include "engine/text/text.h"
#include "ov/ui/testing/rc1_doubles.h"
#include "ov/ui/uicountdown.h"

namespace Rc1Doubles {

// Returned by reference so that a test can zero the count between cases.
uint32_t& CountdownSets() {
  static uint32_t s_sets;
  return s_sets;
}
int32_t& CountdownStart() {
  static int32_t s_start;
  return s_start;
}

}  // namespace Rc1Doubles

void UiCountdownSet(float* countdown, int32_t seconds) {
  ++Rc1Doubles::CountdownSets();
  Rc1Doubles::CountdownStart() = seconds;
  *countdown = (float)seconds;
}

// Floor rounds down below zero as well: -0.5 gives -1, where a plain cast would give 0.
int32_t UiCountdownGetSeconds(const float* countdown) { return (int32_t)std::floor(*countdown); }

void UiCountdownAdd(float* countdown, float seconds, bool* changed) {
  // Taken before the addition, since changed reports only a new whole second: 5.5 to 5.25 is no
  // change, 5.0 to 4.75 is.
  int32_t before = UiCountdownGetSeconds(countdown);
  *countdown += seconds;
  if (changed)
    *changed = UiCountdownGetSeconds(countdown) != before;
}

const wchar_t* UiCountdownFormat(const float* countdown) {
  // The sign is dropped: -75 seconds formats as "01" and "15".
  int32_t s = std::abs(UiCountdownGetSeconds(countdown));
  wchar_t minutes[8], seconds[4];
  std::swprintf(minutes, 8, L"%02i", s / 60);
  std::swprintf(seconds, 4, L"%02i", s % 60);
  return TextEncodeF(1130, TEXT_PARAM_STR1, minutes, TEXT_PARAM_STR1 + 1, seconds, 0);
}
