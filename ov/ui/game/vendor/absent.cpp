// The vendor panes of services built in their own modules: until then their
// page is an empty frame, logged once per pane.
#include "base/rtl/log.h"
#include "ov/ui/game/vendor/vnwnd.h"

#define VENDOR_ABSENT_PANE(proc)                                         \
  int proc(const FrameMsgHdr* hdr, void* data, void* result) {          \
    static bool s_logged;                                                \
    if (hdr->msgId == FRAME_MSG_CREATE && !s_logged) {                   \
      s_logged = true;                                                   \
      LogMsg(1, "Vendor: the pane " #proc " is not built");              \
    }                                                                    \
    return FrameCallNextProc(hdr, data, result);                         \
  }

VENDOR_ABSENT_PANE(VendorUnlockHeroProc)
VENDOR_ABSENT_PANE(VendorUnlockItemProc)
VENDOR_ABSENT_PANE(VendorUnlockSkillProc)
