// The login frame's follow-up dialogs are not built yet: plain frames that
// pass every message on, logged once.
#include "base/rtl/log.h"
#include "ov/ui/account/account.h"

namespace {
// The six dialogs share this one flag, so whichever gets a message first writes the single line
// and the others stay silent. Without the flag, each frame message would log again.
int NotBuilt(const FrameMsgHdr* hdr, void* data, void* result) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Login: follow-up dialogs not built");
  }
  // The next procedure's result is returned unchanged, so the frame system gets the same answer as
  // if the dialog were not there.
  return FrameCallNextProc(hdr, data, result);
}
}  // namespace

int AccountEulaDialog(const FrameMsgHdr* hdr, void* data, void* result) { return NotBuilt(hdr, data, result); }
int AccountMatrixDialog(const FrameMsgHdr* hdr, void* data, void* result) { return NotBuilt(hdr, data, result); }
int AccountRenameDialog(const FrameMsgHdr* hdr, void* data, void* result) { return NotBuilt(hdr, data, result); }
int AccountValidationDialog(const FrameMsgHdr* hdr, void* data, void* result) { return NotBuilt(hdr, data, result); }
int AccountChooseAccountDialog(const FrameMsgHdr* hdr, void* data, void* result) {
  return NotBuilt(hdr, data, result);
}
int AccountSecondaryAuthDialog(const FrameMsgHdr* hdr, void* data, void* result) {
  return NotBuilt(hdr, data, result);
}
