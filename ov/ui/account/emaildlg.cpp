// The e-mail validation dialog (the account's address was not validated)
// and the change-of-address control.
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/email.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/uierror.h"

namespace {

// Some values repeat. 6 is NOTIFY_CHANGE from the validation dialog but NOTIFY_DONE from the
// change control, and 7 is both an outgoing leave or cancel and the wait child's cancel, so a
// notification has meaning only together with the frame that sent it.
enum : uint32_t {
  TEXT_ADDRESS = 334,
  TEXT_CHANGE = 335,
  TEXT_RESEND = 336,
  TEXT_CONTINUE = 337,
  TEXT_LEAVE = 24,
  TEXT_CHANGE_TITLE = 310,
  TEXT_NEW_ADDRESS = 312,
  TEXT_CONFIRM = 313,
  TEXT_PASSWORD = 172,
  TEXT_SUBMIT = 33,
  TEXT_CANCEL = 24,
  COLOR_TEXT = 0xFFF0F0F0,
  COLOR_LINK = 0xFFFFEAB8,
  COLOR_HOVER = 0xFFFFF5DF,
  ERROR_KIND_CHANGE = 16,
  ERROR_KIND_RESEND = 17,
  // Validation dialog notifications.
  NOTIFY_CHANGE = 6,
  NOTIFY_LEAVE = 7,
  NOTIFY_CONTINUE = 8,
  NOTIFY_SENT = 9,
  // Change-of-address notifications.
  NOTIFY_DONE = 6,
  NOTIFY_CANCELLED = 7,
  NET_CANCEL_NOTIFY_CANCEL = 7,
};

// The account name (64 units at byte 4) of a login record.
void RecordName(const void* record, wchar_t* out) {
  const uint8_t* p = static_cast<const uint8_t*>(record) + 4;
  uint32_t i = 0;
  // Testing record here makes a null record give an empty name. The copy ends at the first zero
  // unit or after EMAIL_CHARS - 1 units, which leaves room for the terminator.
  for (; record && i + 1 < EMAIL_CHARS; ++i) {
    out[i] = (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
    if (!out[i])
      break;
  }
  out[i] = 0;
}

// Reads the leading result code, low byte first. Null or shorter data gives 0xFFFFFFFF, which is
// neither 0 nor 1 and so takes both OnAppRecord methods to their error box.
uint32_t Word0(const FrameAppRecord* r) {
  const uint8_t* p = static_cast<const uint8_t*>(r->data);
  return p && r->bytes >= 4 ? (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24) : 0xFFFFFFFFu;
}

// Shows the address with three links and a leave button. Change, continue and leave are passed on
// as notifications, while resend is handled here: Resend disables the dialog and puts up the wait
// child, and OnAppRecord takes that down and acts on the result.
class CValidationDlg : public CUiCtlInstance {
  // The order matters: OnCreate numbers the links as CHILD_CHANGE + i, and the layout methods loop
  // from CHILD_ADDRESS to CHILD_CONTINUE or CHILD_LEAVE. CHILD_ERROR and CHILD_WAIT exist just for
  // a time and take no part in the layout.
  enum : int32_t { CHILD_ADDRESS, CHILD_CHANGE, CHILD_RESEND, CHILD_CONTINUE, CHILD_LEAVE, CHILD_ERROR, CHILD_WAIT };

 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The create parameter must point to a LoginNotify; it is read during this call and not kept.
    const LoginNotify* notify = reinterpret_cast<const LoginNotify*>(create->createParam);
    ASSERTMSG(notify->mailStatus == NET_MAIL_VALIDATION_REJECTED ||
                  notify->mailStatus == NET_MAIL_VALIDATION_RETURNED,
              "NET_MAIL_VALIDATION_REJECTED == login->mailStatus || NET_MAIL_VALIDATION_RETURNED == "
              "login->mailStatus");
    wchar_t name[EMAIL_CHARS];
    RecordName(notify->record, name);
    FrameCreate(m_frame, 0x20300, CHILD_ADDRESS, CtlTextProc,
                (uintptr_t)TextEncodeF(TEXT_ADDRESS, TEXT_PARAM_STR1, name, 0), nullptr);
    const uint32_t texts[3] = {TEXT_CHANGE, TEXT_RESEND, TEXT_CONTINUE};
    for (int32_t i = 0; i < 3; ++i) {
      FrameId t = FrameCreate(m_frame, 0x300, CHILD_CHANGE + i, CtlTextMlProc, (uintptr_t)TextEncode(texts[i]),
                              nullptr);
      uint32_t colors[3] = {COLOR_TEXT, COLOR_LINK, COLOR_HOVER};
      FrameSendMessage(t, CTL_TEXTML_MSG_SET_TEXT_COLOR, &colors[0], nullptr);
      FrameSendMessage(t, CTL_TEXTML_MSG_SET_LINK_COLOR, &colors[1], nullptr);
      FrameSendMessage(t, CTL_TEXTML_MSG_SET_LINK_HOVER_COLOR, &colors[2], nullptr);
    }
    FrameCreate(m_frame, 0x222300, CHILD_LEAVE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_LEAVE), nullptr);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_CHANGE:
        // The change link reports like the other two.
        if (n->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK)
          FrameNotify(m_frame, NOTIFY_CHANGE, 0, nullptr);
        break;
      case CHILD_RESEND:
        if (n->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK)
          Resend();
        break;
      case CHILD_CONTINUE:
        if (n->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK)
          FrameNotify(m_frame, NOTIFY_CONTINUE, 0, nullptr);
        break;
      case CHILD_LEAVE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, NOTIFY_LEAVE, 0, nullptr);
        break;
      case CHILD_ERROR:
        // Retry removes the box and starts over with the dialog still disabled; closing the box
        // gives up and enables the dialog.
        if (n->notifyId == UI_ERROR_NOTIFY_CONFIRM) {
          FrameDestroy(n->childId);
          Resend();
        } else if (n->notifyId == UI_ERROR_NOTIFY_CLOSED) {
          FrameDestroy(n->childId);
          FrameEnable(m_frame, true);
        }
        break;
      case CHILD_WAIT:
        if (n->notifyId == NET_CANCEL_NOTIFY_CANCEL) {
          // Cancelling just asks: the wait child stays, disabled against a second click, until the
          // record arrives and OnAppRecord removes it.
          FrameEnable(n->childId, false);
          // The resend runs as transactions of its own kind.
          GcApiCancel(EMAIL_KIND_RESEND);
        }
        break;
      default:
        break;
    }
  }

  void OnAppRecord(FrameAppRecord* r) override {
    // Without the wait child no resend is running, so the record is ignored.
    if (r->code != GC_RECORD_VALIDATION || !FrameGetChild(m_frame, CHILD_WAIT))
      return;
    FrameUnregisterMessage(m_frame, FRAME_MSG_APP);
    FrameDestroy(FrameGetChild(m_frame, CHILD_WAIT));
    // 0 reports success and leaves the dialog disabled, 1 enables it again without a message, and
    // other codes open the error box with the whole record.
    uint32_t result = Word0(r);
    if (result == 0)
      FrameNotify(m_frame, NOTIFY_SENT, 0, nullptr);
    else if (result == 1)
      FrameEnable(m_frame, true);
    else
      UiErrorCreateBox(m_frame, CHILD_ERROR, ERROR_KIND_RESEND, r->data, r->bytes);
  }

  // Stacks the children from clientHeight toward 0 with a gap of one font height after each text.
  // With height 200, font height 16 and an address 40 high, the address sits at y 160 and the next
  // text is placed from 144.
  void OnArrange(FrameArrangeRecord* a) override {
    float l = FrameGetFontHeight(m_frame), w = a->clientWidth, y = a->clientHeight;
    for (int32_t c = CHILD_ADDRESS; c <= CHILD_CONTINUE; ++c) {
      FrameId f = FrameGetChild(m_frame, c);
      FramePoint size;
      FrameMeasure(&size, f, FramePoint{w, y});
      y -= size.y;
      FrameSetRectOrigin(f, FramePoint{0, y}, FramePoint{w, size.y});
      y -= l;
    }
    FrameId button = FrameGetChild(m_frame, CHILD_LEAVE);
    FramePoint size;
    FrameMeasureUnbounded(&size, button);
    FrameSetRectOrigin(button, FramePoint{w - size.x, y - size.y}, size);
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    float l = FrameGetFontHeight(m_frame), h = 0;
    for (int32_t c = CHILD_ADDRESS; c <= CHILD_LEAVE; ++c) {
      FramePoint size;
      FrameMeasure(&size, FrameGetChild(m_frame, c), FramePoint{m->availWidth, m->availHeight});
      // Four gaps for five children, the same sum OnArrange uses up: children 20 high with font
      // height 16 need 5 * 20 + 4 * 16 = 164, and the button then lands at y 0.
      h += size.y + (c < CHILD_LEAVE ? l : 0);
    }
    m->size[0] = m->availWidth;
    m->size[1] = h;
  }

 private:
  // The wait child and the registration come before the request, since OnAppRecord drops a record
  // that finds no wait child.
  void Resend() {
    FrameEnable(m_frame, false);
    FrameCreate(m_frame, 0, CHILD_WAIT, DlgNetCancelProc, 0, nullptr);
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    GcApiRequestValidation();
  }
};

// Checks its two address boxes and the password box in two stages. Typing decides whether the
// submit button is enabled; the click runs Submit, which tests the addresses and either shows an
// error or sends the change and waits for OnAppRecord.
class CEmailChange : public CUiCtlInstance {
  enum : int32_t {
    CHILD_TITLE = 0,
    CHILD_EMAIL1 = 1,
    CHILD_EMAIL2 = 2,
    CHILD_PASS = 3,
    CHILD_LABEL1 = 4,
    CHILD_LABEL2 = 5,
    CHILD_LABEL_PASS = 6,
    CHILD_SUBMIT = 7,
    CHILD_CANCEL = 8,
    CHILD_WAIT = 9,
    CHILD_ERROR = 10,
  };

 public:
  void OnCreate(FrameCreateRecord*) override {
    // Fetched first because the title shows it; Submit later compares the new address with it.
    GcApiGetEmail(m_current, EMAIL_CHARS);
    FrameCreate(m_frame, 0x40000, CHILD_TITLE, CtlTextProc,
                (uintptr_t)TextEncodeF(TEXT_CHANGE_TITLE, TEXT_PARAM_STR1, m_current, 0), L"TxtTitle");
    Label(CHILD_LABEL1, TEXT_NEW_ADDRESS, L"TxtEmail1");
    Edit(CHILD_EMAIL1, 0, EMAIL_CHARS, L"EditEmail1");
    Label(CHILD_LABEL2, TEXT_CONFIRM, L"TxtEmail2");
    Edit(CHILD_EMAIL2, 0, EMAIL_CHARS, L"EditEmail2");
    Label(CHILD_LABEL_PASS, TEXT_PASSWORD, L"TxtPass");
    Edit(CHILD_PASS, CTL_EDIT_STYLE_PASSWORD, EMAIL_PASSWORD_CHARS, L"EditPass");
    FrameId submit =
        FrameCreate(m_frame, 0x224002, CHILD_SUBMIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SUBMIT), L"BtnSubmit");
    FrameEnable(submit, false);
    FrameCreate(m_frame, 0x222000, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"BtnCancel");
    FrameApplyForm(m_frame, L"ActCtlChangeEmail");
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_EMAIL1:
      case CHILD_EMAIL2:
      case CHILD_PASS:
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
          // A change in one box rereads all three, because the button depends on all of them. This
          // stage asks just for non-empty texts, so new@mail enables the button and is refused on
          // the click.
          wchar_t a[EMAIL_CHARS], b[EMAIL_CHARS], p[EMAIL_PASSWORD_CHARS];
          Read(CHILD_EMAIL1, a, EMAIL_CHARS);
          Read(CHILD_EMAIL2, b, EMAIL_CHARS);
          Read(CHILD_PASS, p, EMAIL_PASSWORD_CHARS);
          FrameEnable(FrameGetChild(m_frame, CHILD_SUBMIT), EmailChangeComplete(a, b, p));
          Wipe(p, EMAIL_PASSWORD_CHARS);
        }
        break;
      case CHILD_SUBMIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Submit();
        break;
      case CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, NOTIFY_CANCELLED, 0, nullptr);
        break;
      case CHILD_WAIT:
        if (n->notifyId == NET_CANCEL_NOTIFY_CANCEL) {
          FrameEnable(n->childId, false);
          GcApiCancel(EMAIL_KIND_CHANGE);
        }
        break;
      case CHILD_ERROR:
        // Submit destroys the box itself. The password box still holds its text for the retry,
        // since just the closing branch below clears it.
        if (n->notifyId == UI_ERROR_NOTIFY_CONFIRM) {
          Submit();
        } else if (n->notifyId == UI_ERROR_NOTIFY_CLOSED) {
          // Closing leaves both addresses in place and asks for the password again: its box is
          // emptied and gets the focus once the control is enabled.
          FrameSendMessage(FrameGetChild(m_frame, CHILD_PASS), CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
          FrameDestroy(n->childId);
          FrameEnable(m_frame, true);
          FrameSetFocus(FrameGetChild(m_frame, CHILD_PASS));
        }
        break;
      default:
        break;
    }
  }

  void OnAppRecord(FrameAppRecord* r) override {
    if (r->code != GC_RECORD_CHANGE_EMAIL || !FrameGetChild(m_frame, CHILD_WAIT))
      return;
    FrameDestroy(FrameGetChild(m_frame, CHILD_WAIT));
    FrameUnregisterMessage(m_frame, FRAME_MSG_APP);
    uint32_t result = Word0(r);
    if (result == 0)
      FrameNotify(m_frame, NOTIFY_DONE, 0, const_cast<void*>(r->data));
    else if (result == 1)
      FrameEnable(m_frame, true);
    else
      UiErrorCreateBox(m_frame, CHILD_ERROR, ERROR_KIND_CHANGE, r->data, r->bytes);
  }

 private:
  void DestroyChild(int32_t code) {
    if (FrameId f = FrameGetChild(m_frame, code))
      FrameDestroy(f);
  }
  void Label(int32_t code, uint32_t text, const wchar_t* name) {
    FrameId f = FrameCreate(m_frame, 0, code, CtlTextProc, (uintptr_t)TextEncode(text), name);
    const uint32_t color = COLOR_LINK;
    CtlTextSetColor(f, &color);
  }
  void Edit(int32_t code, uint32_t style, uint32_t chars, const wchar_t* name) {
    FrameId f = FrameCreate(m_frame, style, code, UiCtlEditProc, 0, name);
    CtlSendValue(f, CTL_EDIT_MSG_SET_MAX_CHARS, chars);
  }
  void Read(int32_t code, wchar_t* out, uint32_t chars) {
    // The text is emptied first in case the message writes nothing, and the last unit is forced to
    // zero, so callers get a terminated text. chars must be at least 1.
    out[0] = 0;
    FrameSendMessage(FrameGetChild(m_frame, code), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)chars, out);
    out[chars - 1] = 0;
  }
  static void Wipe(wchar_t* p, uint32_t chars) {
    // The volatile pointer keeps the compiler from dropping these stores as writes to a buffer
    // that is not read again.
    volatile wchar_t* v = p;
    for (uint32_t i = 0; i < chars; ++i)
      v[i] = 0;
  }
  void Submit() {
    wchar_t next[EMAIL_CHARS], confirm[EMAIL_CHARS], marked[EMAIL_CHARS];
    Read(CHILD_EMAIL1, next, EMAIL_CHARS);
    Read(CHILD_EMAIL2, confirm, EMAIL_CHARS);
    // A non-zero result is the id of the message to show; 0 means the addresses passed.
    uint32_t text = EmailChangeCheck(next, confirm, m_current, marked);
    if (text) {
      DestroyChild(CHILD_ERROR);
      const wchar_t* coded =
          text == EMAIL_TEXT_BAD ? TextEncodeF(text, TEXT_PARAM_STR1, marked, 0) : TextEncode(text);
      UiErrorCreateText(m_frame, CHILD_ERROR, coded, false, false);
      FrameEnable(m_frame, false);
      return;
    }
    DestroyChild(CHILD_ERROR);
    // Read after the address check, so a refused address brings no copy of the password onto this
    // stack frame.
    wchar_t password[EMAIL_PASSWORD_CHARS];
    Read(CHILD_PASS, password, EMAIL_PASSWORD_CHARS);
    FrameEnable(m_frame, false);
    FrameCreate(m_frame, 0, CHILD_WAIT, DlgNetCancelProc, 0, nullptr);
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    GcApiChangeEmail(next, password);
    Wipe(password, EMAIL_PASSWORD_CHARS);
  }

  wchar_t m_current[EMAIL_CHARS] = {};
};

}  // namespace

int EmailValidationDlgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CValidationDlg>);
}
// Needs no create parameter, as the current address comes from GcApiGetEmail.
int EmailChangeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CEmailChange>);
}
