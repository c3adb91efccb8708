// The store's button and text rows: classes on the game button and the text
// control that add their frame styles and give their caption. The wizard
// buttons also serve account management and character creation.
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"

namespace {

constexpr uint32_t FORWARD_STYLES = (uint32_t)CTL_BTN_STYLE_DEFAULT | (uint32_t)UI_BTN_STYLE_BACKGROUND;
constexpr uint32_t BACK_STYLES    = (uint32_t)CTL_BTN_STYLE_CANCEL | (uint32_t)UI_BTN_STYLE_BACKGROUND;

// The class chain's level messages reach each class once; a row class has
// nothing to set up or release.
bool LevelMessage(const FrameMsgHdr* hdr) {
  return hdr->msgId == FRAME_MSG_CLASS_INIT || hdr->msgId == FRAME_MSG_CLASS_SHUTDOWN;
}

// A row on a base class: on the class query it names the base, adds its
// styles and gives its caption (the create parameter is no caption: a
// caller's context word is replaced by the row's own text).
int Row(FrameProc base, uint32_t styles, uint32_t textId, const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
    *q->baseProc      = base;
    *q->styles |= styles;
    *q->baseParam = (uintptr_t)TextEncode(textId);
    return 1;
  }
  if (LevelMessage(hdr))
    return 1;
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

int UiWizardBtnNextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return Row(UiCtlBtnProc, FORWARD_STYLES, STORE_TEXT_NEXT, hdr, data, result);
}

int UiWizardBtnPrevProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return Row(UiCtlBtnProc, BACK_STYLES, STORE_TEXT_BACK, hdr, data, result);
}

int StoreBtnCancelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return Row(UiCtlBtnProc, BACK_STYLES, STORE_TEXT_CANCEL, hdr, data, result);
}

int StoreBtnCheckoutNextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return Row(UiCtlBtnProc, FORWARD_STYLES, STORE_TEXT_CHECKOUT_NEXT, hdr, data,
             result);
}

int StoreWarningProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return Row(CtlTextProc, 0, STORE_TEXT_WARNING, hdr, data, result);
}
