// Character select and the later screens are not built yet: plain frames
// that pass every message on. An object of its own, so
// that a program that creates no pregame screen does not pull in the frame
// system for them.
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/ui/account/account.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/loading/loading.h"
#include "ov/ui/store/store.h"
#include "ov/ui/ui.h"
#include "ov/ui/uireconnect.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Ui: character select not built");
  }
}
}  // namespace

// Character select: a plain frame that passes every message on.
int UiCharSelectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}

int LdFrameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
int StoreProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
int UiReconnectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
int UiSkillOfferProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
int UiWizardBtnNextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
int UiWizardBtnPrevProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
int StoreBtnCancelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
