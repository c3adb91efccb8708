// The UI shell's parts and the later screens that are not built yet: there
// are no placement flags, and each screen is a plain frame that passes every
// message on. Each says once that it is missing. Only the program links
// this file.
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/ui/account/account.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/store/store.h"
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

OV_UI_ABSENT_SCREEN(StoreProc, "store")
OV_UI_ABSENT_SCREEN(UiWizardBtnNextProc, "store's next button")
OV_UI_ABSENT_SCREEN(UiWizardBtnPrevProc, "store's back button")
OV_UI_ABSENT_SCREEN(StoreBtnCancelProc, "store's cancel button")

// The character-creation pages built elsewhere.
OV_UI_ABSENT_SCREEN(CrAppearanceProc, "creation appearance page")
OV_UI_ABSENT_SCREEN(CrBodyScaleProc, "creation body-scale page")
OV_UI_ABSENT_SCREEN(CrChapterProc, "creation chapter page")
OV_UI_ABSENT_SCREEN(CrAppearanceDollProc, "creation doll")
OV_UI_ABSENT_SCREEN(CrItemColorProc, "creation colour page")
OV_UI_ABSENT_SCREEN(CrNameProc, "creation name page")
OV_UI_ABSENT_SCREEN(CrProfessionRowProc, "creation profession page")
OV_UI_ABSENT_SCREEN(CrSexRowProc, "creation sex page")

// No icon cache: no overlays, nothing to empty.
HandleRec* UiIconCreateSkillOverlays() {
  static bool s_logged;
  NotBuilt("icon cache", &s_logged);
  return nullptr;
}
void UiIconShutdown() {
  static bool s_logged;
  NotBuilt("icon cache", &s_logged);
}

// The creation context until it is built: it holds the wizard's state and
// never allows creation.
struct CrContext {
  FrameId  pregame;
  uint32_t state;
};
CrContext* CrContextCreate(FrameId pregame) {
  static bool s_logged;
  NotBuilt("creation context", &s_logged);
  return new CrContext{pregame, CREATE_STATES};
}
void     CrContextDestroy(CrContext* ctx) { delete ctx; }
void     CrContextSetPvp(CrContext* ctx) { ctx->state = CREATE_STATE_CHAPTER; }
void     CrContextSetRoleplay(CrContext* ctx) { ctx->state = CREATE_STATE_CHAPTER; }
uint32_t CrContextGetState(const CrContext* ctx) { return ctx->state; }
void     CrContextSetState(CrContext* ctx, uint32_t state) {
  ctx->state = state < CREATE_STATES ? state : ctx->state;
  FrameBroadcastMessage(CR_MSG_STATE_CHANGED, nullptr, nullptr);
}
FrameId  CrContextGetPregameFrame(const CrContext* ctx) { return ctx->pregame; }
uint32_t CrContextGetAppearance(const CrContext*) { return 0; }
bool     CrContextCanCreate(const CrContext*) { return false; }
void     CrContextSetCreated(CrContext*) {}
void     CrContextTick(CrContext*) {}
void     CrContextOnProfessionChanged(CrContext*, uint32_t) {}
void     CrContextOnItemAdded(CrContext*, uint32_t) {}
void     CrContextOnItemRemoved(CrContext*, uint32_t) {}
