// The UI shell's parts and the later screens that are not built yet: there
// are no placement flags, and each screen is a plain frame that passes every
// message on. Each says once that it is missing. Only the program links
// this file.
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/ui/account/account.h"
#include "ov/ui/ui.h"

namespace {

void NotBuilt(const char* name, bool* logged) {
  if (!*logged) {
    *logged = true;
    LogMsg(1, "Ui: %s not built", name);
  }
}

}  // namespace

uint32_t UiPlacementFlagsCompute(const FramePoint&, const FramePoint&, const FramePoint&, uint32_t) {
  static bool s_logged;
  NotBuilt("placement flags", &s_logged);
  return 0;
}

// A screen that is not built: a plain frame.
#define OV_UI_ABSENT_SCREEN(proc, name)                                   \
  int proc(const FrameMsgHdr* hdr, void* data, void* result) {            \
    static bool s_logged;                                                 \
    NotBuilt(name, &s_logged);                                            \
    return FrameCallNextProc(hdr, data, result);                          \
  }

