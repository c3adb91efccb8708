// The option pages that are not built yet: each page is an empty frame and
// says once that it is missing.
#include "base/rtl/log.h"
#include "ov/ui/dialog/uidlg.h"

namespace {

int Absent(const char* name, bool* logged, const FrameMsgHdr* hdr, void* data, void* result) {
  if (!hdr->frameId)
    return 0;
  if (hdr->msgId == FRAME_MSG_CREATE && !*logged) {
    *logged = true;
    LogMsg(1, "Dlg: %s not built", name);
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

int DlgOptGeneralProc(const FrameMsgHdr* hdr, void* data, void* result) {
  static bool s_logged;
  return Absent("DlgOptGeneralProc", &s_logged, hdr, data, result);
}
int DlgOptGrProc(const FrameMsgHdr* hdr, void* data, void* result) {
  static bool s_logged;
  return Absent("DlgOptGrProc", &s_logged, hdr, data, result);
}
int DlgOptSoundProc(const FrameMsgHdr* hdr, void* data, void* result) {
  static bool s_logged;
  return Absent("DlgOptSoundProc", &s_logged, hdr, data, result);
}
