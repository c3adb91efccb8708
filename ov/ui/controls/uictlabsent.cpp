// The game controls and option dialogs that are not built yet. Each class
// procedure logs once that it is missing and otherwise passes every message
// on, so that a frame made with it is a plain frame; applying the key
// binding page's preferences does nothing.
#include "base/rtl/log.h"
#include "ov/ui/controls/uictl.h"

namespace {

enum {
  CAPTION,
  KEY_APPLY_PREFS,
  SERVICES,
};

const char* const kNames[SERVICES] = {
    "UiCtlCaptionProc", "DlgKeyApplyPrefs",
};

void NotBuilt(int service) {
  static bool s_logged[SERVICES];
  if (s_logged[service])
    return;
  s_logged[service] = true;
  LogMsg(1, "UiCtl: %s not built", kNames[service]);
}

int Absent(int service, const FrameMsgHdr* hdr, void* data, void* result) {
  if (!hdr->frameId)
    return 0;
  if (hdr->msgId == FRAME_MSG_CREATE)
    NotBuilt(service);
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

int UiCtlCaptionProc(const FrameMsgHdr* hdr, void* data, void* result) { return Absent(CAPTION, hdr, data, result); }

void DlgKeyApplyPrefs() { NotBuilt(KEY_APPLY_PREFS); }
