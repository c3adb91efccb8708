// The template browser until it is built: its storage menu is a plain
// frame, logged once.
#include "base/rtl/log.h"
#include "ov/ui/game/templates/templates.h"

int TemplatesStorageMenuProc(const FrameMsgHdr* hdr, void* data, void* result) {
  static bool s_logged;
  if (hdr->msgId == FRAME_MSG_CREATE && !s_logged) {
    s_logged = true;
    LogMsg(1, "Templates: the storage menu is not built");
  }
  return FrameCallNextProc(hdr, data, result);
}
