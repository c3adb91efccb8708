// The UI shell's parts that are not built yet: the countdown never moves and
// there are no placement flags.
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/ui/uicountdown.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Ui: not built");
  }
}
}  // namespace

void    UiCountdownSet(float* countdown, int32_t seconds) {
  NotBuilt();
  *countdown = (float)seconds;
}
void    UiCountdownAdd(float*, float, bool* changed) {
  NotBuilt();
  if (changed)
    *changed = false;
}
int32_t UiCountdownGetSeconds(const float* countdown) { return (int32_t)*countdown; }
const wchar_t* UiCountdownFormat(const float*) {
  NotBuilt();
  return TextEncode(0);
}

uint32_t UiPlacementFlagsCompute(const FramePoint&, const FramePoint&, const FramePoint&, uint32_t) {
  NotBuilt();
  return 0;
}
