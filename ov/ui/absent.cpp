// The UI shell's parts and the later screens that are not built yet: the
// countdown never moves, there are no placement flags, and each screen is a
// plain frame that passes every message on. Each says once that it is
// missing. Only the program links this file.
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/ui/account/account.h"
#include "ov/ui/char/uichar.h"
#include "ov/ui/loading/loading.h"
#include "ov/ui/store/store.h"
#include "ov/ui/ui.h"
#include "ov/ui/uicountdown.h"
#include "ov/ui/uireconnect.h"

namespace {

void NotBuilt(const char* name, bool* logged) {
  if (!*logged) {
    *logged = true;
    LogMsg(1, "Ui: %s not built", name);
  }
}

bool s_countdownLogged;

}  // namespace

void UiCountdownSet(float* countdown, int32_t seconds) {
  NotBuilt("countdown", &s_countdownLogged);
  *countdown = (float)seconds;
}
void UiCountdownAdd(float*, float, bool* changed) {
  NotBuilt("countdown", &s_countdownLogged);
  if (changed)
    *changed = false;
}
int32_t        UiCountdownGetSeconds(const float* countdown) { return (int32_t)*countdown; }
const wchar_t* UiCountdownFormat(const float*) {
  NotBuilt("countdown", &s_countdownLogged);
  return TextEncode(0);
}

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

OV_UI_ABSENT_SCREEN(UiCharInfoProc, "character info panel")
OV_UI_ABSENT_SCREEN(UiCharDeleteProc, "character delete dialog")
OV_UI_ABSENT_SCREEN(UiCharRenameProc, "character rename dialog")
OV_UI_ABSENT_SCREEN(UiCharPaidRenameProc, "paid rename dialog")
OV_UI_ABSENT_SCREEN(LdFrameProc, "loading screen")
OV_UI_ABSENT_SCREEN(StoreProc, "store")
OV_UI_ABSENT_SCREEN(UiReconnectProc, "reconnect dialog")
OV_UI_ABSENT_SCREEN(UiSkillOfferProc, "skill offer")
OV_UI_ABSENT_SCREEN(UiWizardBtnNextProc, "store's next button")
OV_UI_ABSENT_SCREEN(UiWizardBtnPrevProc, "store's back button")
OV_UI_ABSENT_SCREEN(StoreBtnCancelProc, "store's cancel button")
