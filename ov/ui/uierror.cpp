// Error boxes: a frame over its parent holding a message dialog (or the
// re-authentication dialog), which tells the parent how it was closed and
// then goes away.
#include "ov/ui/uierror.h"

#include "base/rtl/err.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierrorint.h"

namespace {

// The dialogs of the boxes are modal popups, as the re-authentication
// dialog's style says outright and the message dialog's class adds: the frame
// system centres such a frame on the screen, whatever the box's parent.
constexpr uint32_t kCentred = FRAME_STYLE_MODAL | FRAME_STYLE_POPUP;

enum : uint32_t {
  BOX_STYLES        = 0xA0,
  REAUTH_BOX_STYLES = 0x80,
  TEXT_DIALOG       = DLG_MSG_STYLE_KEEP_OPEN | DLG_MSG_STYLE_IMAGE_0 | DLG_MSG_STYLE_BTN_OK | kCentred,
  QUESTION_DIALOG   = DLG_MSG_STYLE_IMAGE_1 | DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL | kCentred,
  REAUTH_DIALOG     = kCentred,
  TEXT_ERROR        = 1240,
  TEXT_OK           = 23,
  TEXT_CANCEL       = 24,
  // Re-authentication dialog notifications.
  REAUTH_DONE       = 6,
  REAUTH_CANCEL     = 7,
};
constexpr int32_t kDialogCode = 0;

// The web pages of the links 1 to 9 of an error text.
const uint32_t kLinkUrls[] = {17, 8, 37, 13, 14, 16, 18, 11, 12};

FrameId Create(FrameId parent, int32_t childCode, uint32_t styles, FrameProc proc, const wchar_t* coded) {
  if (FrameId old = FrameGetChild(parent, childCode))
    FrameDestroy(old);
  return FrameCreate(parent, styles, childCode, proc, (uintptr_t)coded, nullptr);
}

// The dialog child, subclassed as a game dialog; 0 when it did not survive.
FrameId CreateDialog(FrameId box, uint32_t styles, FrameProc proc, const wchar_t* coded) {
  FrameId dialog = FrameCreate(box, styles, kDialogCode, proc, (uintptr_t)coded, nullptr);
  if (!dialog || !FrameIsValid(dialog))
    return 0;
  FrameSubclass(dialog, UiCtlDlgProc, 0);
  return dialog;
}

// Tells the parent and closes the box, unless the parent closed it already.
void Close(FrameId box, uint32_t notifyId) {
  FrameNotify(box, notifyId, 0, nullptr);
  if (FrameIsValid(box) && !FrameIsDestroying(box))
    FrameDestroy(box);
}

const FrameNotifyRecord* DialogNote(const FrameMsgHdr* hdr, void* data) {
  if (hdr->msgId != FRAME_MSG_CHILD_NOTIFY)
    return nullptr;
  const FrameNotifyRecord* rec = static_cast<const FrameNotifyRecord*>(data);
  return rec->childCode == kDialogCode ? rec : nullptr;
}

// Closes the box on the dialog's answer: `confirm` tells the parent 7,
// `cancel` tells it 6.
bool Answered(const FrameMsgHdr* hdr, void* data, uint32_t confirm, uint32_t cancel) {
  const FrameNotifyRecord* rec = DialogNote(hdr, data);
  if (!rec || (rec->notifyId != confirm && rec->notifyId != cancel))
    return false;
  Close(hdr->frameId, rec->notifyId == confirm ? UI_ERROR_NOTIFY_CONFIRM : UI_ERROR_NOTIFY_CLOSED);
  return true;
}

const wchar_t* CreateText(void* data) {
  return reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
}

}  // namespace

int UiErrorTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId box = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      uint32_t styles = FrameTestStyles(box, UI_ERROR_STYLE_NO_IMAGE | UI_ERROR_STYLE_WIDE);
      uint32_t dialogStyles = TEXT_DIALOG;
      if (styles & UI_ERROR_STYLE_NO_IMAGE)
        dialogStyles &= ~(uint32_t)DLG_MSG_STYLE_IMAGE_0;
      if (styles & UI_ERROR_STYLE_WIDE)
        dialogStyles |= DLG_MSG_STYLE_WIDE;
      if (FrameId dialog = CreateDialog(box, dialogStyles, UiCtlMessageDialogProc, CreateText(data)))
        FrameSendMessage(dialog, DLG_MSG_MSG_SET_OK_TEXT, (void*)TextEncode(TEXT_OK), nullptr);
      return 0;
    }
    case FRAME_MSG_ACTIVATE:
      // The box itself is the activated popup: its dialog goes to the end of
      // its children, drawn over any other.
      if (data)
        if (FrameId dialog = FrameGetChild(box, kDialogCode))
          FrameSetRelation(dialog, 1, 0);
      break;
    default:
      if (const FrameNotifyRecord* rec = DialogNote(hdr, data)) {
        if (rec->notifyId == DLG_MSG_NOTIFY_LINK) {
          if (rec->value >= 1 && rec->value <= arrsize(kLinkUrls))
            UiOpenUrlById(kLinkUrls[rec->value - 1]);
          return 1;
        }
        if (rec->notifyId == DLG_MSG_NOTIFY_OK) {
          Close(box, UI_ERROR_NOTIFY_CLOSED);
          return 1;
        }
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiErrorQuestionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId box = hdr->frameId;
  if (hdr->msgId == FRAME_MSG_CREATE) {
    if (FrameId dialog = CreateDialog(box, QUESTION_DIALOG, UiCtlMessageDialogProc, CreateText(data))) {
      FrameSendMessage(dialog, DLG_MSG_MSG_SET_OK_TEXT, (void*)TextEncode(TEXT_OK), nullptr);
      if (FrameIsValid(dialog))
        FrameSendMessage(dialog, DLG_MSG_MSG_SET_CANCEL_TEXT, (void*)TextEncode(TEXT_CANCEL), nullptr);
    }
    return 0;
  }
  if (Answered(hdr, data, DLG_MSG_NOTIFY_OK, DLG_MSG_NOTIFY_CANCEL))
    return 1;
  return FrameCallNextProc(hdr, data, result);
}

int UiErrorReauthProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId box = hdr->frameId;
  if (hdr->msgId == FRAME_MSG_CREATE) {
    CreateDialog(box, REAUTH_DIALOG, AccountAuthDialog, nullptr);
    return 0;
  }
  if (Answered(hdr, data, REAUTH_DONE, REAUTH_CANCEL))
    return 1;
  return FrameCallNextProc(hdr, data, result);
}

FrameId UiErrorCreateText(FrameId parent, int32_t childCode, const wchar_t* codedText, bool noImage, bool wide) {
  ASSERTMSG(codedText, "codedText");
  uint32_t styles = BOX_STYLES;
  if (noImage)
    styles |= UI_ERROR_STYLE_NO_IMAGE;
  if (wide)
    styles |= UI_ERROR_STYLE_WIDE;
  return Create(parent, childCode, styles, UiErrorTextProc, codedText);
}

FrameId UiErrorCreateReauth(FrameId parent, int32_t childCode) {
  return Create(parent, childCode, REAUTH_BOX_STYLES, UiErrorReauthProc, nullptr);
}

FrameId UiErrorCreateMessage(FrameId parent, int32_t childCode, const wchar_t* codedText, uint32_t code) {
  ASSERTMSG(codedText, "codedText");
  if (code == 14)
    return UiErrorCreateReauth(parent, childCode);
  if (code == 104)
    return Create(parent, childCode, BOX_STYLES, UiErrorQuestionProc, codedText);
  wchar_t shown[16];
  UiErrorFormatCode(code, shown);
  const wchar_t* text = TextEncodeF(TEXT_ERROR, TEXT_PARAM_SEG1, codedText, TEXT_PARAM_STR1 + 1, shown, 0);
  uint32_t styles = BOX_STYLES;
  if (code == 227)
    styles |= UI_ERROR_STYLE_WIDE;
  return Create(parent, childCode, styles, UiErrorTextProc, text);
}

FrameId UiErrorCreateBox(FrameId parent, int32_t childCode, uint32_t kind, const void* record, uint32_t bytes) {
  uint32_t       code = 0;
  const wchar_t* text = UiErrorGetResultText(kind, record, bytes, &code);
  return UiErrorCreateMessage(parent, childCode, text, code);
}

FrameId UiErrorCreateForCode(FrameId parent, int32_t childCode, uint32_t code) {
  return UiErrorCreateMessage(parent, childCode, UiErrorGetCodeText(code, nullptr, nullptr), code);
}

FrameId UiErrorCreateCharCreate(FrameId parent, int32_t childCode, uint32_t code, const wchar_t* name) {
  const wchar_t* text;
  if (code == 25 || code == 29 || code == 31)
    text = UiErrorNamedText(code == 25 ? 1273 : code == 29 ? 1274 : 1275, name);
  else
    text = UiErrorGetCodeText(code, nullptr, nullptr);
  wchar_t shown[16];
  UiErrorFormatCode(code, shown);
  text = TextEncodeF(TEXT_ERROR, TEXT_PARAM_SEG1, text, TEXT_PARAM_STR1 + 1, shown, 0);
  return Create(parent, childCode, REAUTH_BOX_STYLES, code == 104 ? UiErrorQuestionProc : UiErrorTextProc, text);
}
