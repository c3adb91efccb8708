// The frame system's input reset is not built yet.
#include "engine/frame/frame.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Frame: not built");
  }
}
}  // namespace

void FrameResetInput() { NotBuilt(); }
