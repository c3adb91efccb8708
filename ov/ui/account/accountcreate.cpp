// The account creation wizard and its e-mail and password page; the panel
// background the account pages draw.
#include "ov/ui/account/accountcreate.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/accountwizard.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uiinterfacestate.h"

namespace {

// STATE_CREATE is also a bit position: the rows below use 1u << 2 to appear in that state only.
// STATES is passed as the next state when the entries are valid, which lets the rows marked
// ACCOUNT_ROW_NEEDS_NEXT be enabled.
enum : uint32_t {
  STATES = 7,
  STATE_CREATE = 2,
  TEXT_CREATE = 447,
  TEXT_CANCEL = 24,
  TEXT_TITLE_BAR = 348,
  TEXT_TITLE_CREATE = 76,
  TEXT_SUCCESS = 298,
  ERROR_KIND_CREATE = 13,
  NET_KIND_CREATE = 0,
  STATUS_ART = 157942,
};

// ---------------------------------------------------------------------------
// E-mail and password page

class CEmailPage : public CUiCtlInstance {
 public:
  // Builds the children and ends with a first Check, so the images and the parent start from the
  // verdict on the boxes as created. The status images must be acquired before that, and the edits
  // and images must exist.
  void OnCreate(FrameCreateRecord*) override {
    AccountStatusImagesAcquire();
    Text(0, 31429, L"EmailExplain", 0);
    Text(1, 54, L"EmailPolicyText", 8);
    Text(2, 79267, L"EmailAgeText", 8);
    Text(3, 55, L"EmailText", 0);
    Edit(ACCOUNT_EMAIL_EDIT, 0, ACCOUNT_EMAIL_CHARS + 1, L"EmailEdit");
    Text(5, 56, L"EmailVerifyText", 0);
    Edit(ACCOUNT_EMAIL_VERIFY_EDIT, 0, ACCOUNT_EMAIL_CHARS + 1, L"EmailVerifyEdit");
    Text(7, 172, L"PasswordText", 0);
    Edit(ACCOUNT_PASSWORD_EDIT, CTL_EDIT_STYLE_PASSWORD, ACCOUNT_NEW_PASSWORD_CHARS, L"PasswordEdit");
    Text(9, 57, L"PasswordVerifyText", 0);
    Edit(ACCOUNT_PASSWORD_VERIFY_EDIT, CTL_EDIT_STYLE_PASSWORD, ACCOUNT_NEW_PASSWORD_CHARS, L"PasswordVerifyEdit");
    if (FrameId border = FrameCreate(m_frame, 0, 11, UiCtlSelectionHighlightProc, 0, L"Border")) {
      FrameSetMouseFlags(border, 0, 0xFFFFFFFF);
      FrameSetLayer(border, -1);
    }
    static const wchar_t* const kTexts[4] = {L"ErrorEmail", L"ErrorEmailVerify", L"ErrorPassword",
                                             L"ErrorPasswordVerify"};
    static const wchar_t* const kImages[4] = {L"ErrorEmailImg", L"ErrorEmailVerifyImg", L"ErrorPasswordImg",
                                              L"ErrorPasswordVerifyImg"};
    // The index follows the order of AccountEntryChecks. For i = 2, the password, text 297 is
    // filled with the minimum of 7, and the children get codes 19 (text) and 14 (image).
    for (int32_t i = 0; i < 4; ++i) {
      const wchar_t* coded = i == 2 ? TextEncodeF(297, TEXT_PARAM_NUM1, (uint32_t)ACCOUNT_PASSWORD_MIN, 0)
                                    : TextEncode(i == 0 ? 52 : i == 1 ? 129 : 53);
      FrameCreate(m_frame, 0x2000, ACCOUNT_EMAIL_ERROR_TEXT + i, CtlTextBtnProc, (uintptr_t)coded, kTexts[i]);
      FrameCreate(m_frame, 0x300, ACCOUNT_EMAIL_ERROR_IMG + i, CtlImageListProc, 0, kImages[i]);
    }
    FrameApplyForm(m_frame, L"ActCrEmail");
    FrameSubclass(m_frame, CtlDefDlgProc, 0);
    FrameSubclass(m_frame, AccountPanelBackgroundProc(4), 0);
    Check();
  }

  void OnDestroy() override { AccountStatusImagesRelease(); }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // The four edits have the even codes 4, 6, 8 and 10, while the labels between them are odd.
    // The range and the low bit together pick out the edits.
    if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED && n->childCode >= ACCOUNT_EMAIL_EDIT &&
        n->childCode <= ACCOUNT_PASSWORD_VERIFY_EDIT && !(n->childCode & 1)) {
      Check();
    } else if (n->notifyId == CTL_TEXTBTN_NOTIFY_CLICK && n->childCode >= ACCOUNT_EMAIL_ERROR_TEXT &&
               n->childCode < ACCOUNT_EMAIL_ERROR_TEXT + 4) {
      // Error texts are numbered one by one and edits two by two. The password text, 19, gives 4 +
      // 2 * (19 - 17) = 8, the password box.
      FrameSetFocus(FrameGetChild(m_frame, ACCOUNT_EMAIL_EDIT + 2 * (n->childCode - ACCOUNT_EMAIL_ERROR_TEXT)));
    }
  }

  // Returns only the first entry of each pair; Check has already compared the repeats.
  void GetData(AccountCreateData* out) {
    AccountReadEdit(FrameGetChild(m_frame, ACCOUNT_EMAIL_EDIT), out->email, ACCOUNT_EMAIL_CHARS);
    AccountReadEdit(FrameGetChild(m_frame, ACCOUNT_PASSWORD_EDIT), out->password, ACCOUNT_NEW_PASSWORD_CHARS);
  }

 private:
  void Text(int32_t code, uint32_t text, const wchar_t* name, uint32_t style) {
    FrameId f = FrameCreate(m_frame, 0, code, CtlTextProc, (uintptr_t)TextEncode(text), name);
    if (f && style)
      FrameSetTextStyle(f, style);
  }
  void Edit(int32_t code, uint32_t style, uint32_t chars, const wchar_t* name) {
    FrameId f = FrameCreate(m_frame, style, code, UiCtlEditProc, 0, name);
    CtlSendValue(f, CTL_EDIT_MSG_SET_MAX_CHARS, chars);
  }

  // Judges all four entries afresh on every change, since an edit in one box can alter the verdict
  // on its partner.
  void Check() {
    wchar_t email[ACCOUNT_EMAIL_CHARS + 1], emailVerify[ACCOUNT_EMAIL_CHARS + 1];
    wchar_t password[ACCOUNT_NEW_PASSWORD_CHARS], passwordVerify[ACCOUNT_NEW_PASSWORD_CHARS];
    AccountReadEdit(FrameGetChild(m_frame, ACCOUNT_EMAIL_EDIT), email, ACCOUNT_EMAIL_CHARS + 1);
    AccountReadEdit(FrameGetChild(m_frame, ACCOUNT_EMAIL_VERIFY_EDIT), emailVerify, ACCOUNT_EMAIL_CHARS + 1);
    AccountReadEdit(FrameGetChild(m_frame, ACCOUNT_PASSWORD_EDIT), password, ACCOUNT_NEW_PASSWORD_CHARS);
    AccountReadEdit(FrameGetChild(m_frame, ACCOUNT_PASSWORD_VERIFY_EDIT), passwordVerify, ACCOUNT_NEW_PASSWORD_CHARS);
    const AccountEntryChecks c = AccountCheckEntries(email, emailVerify, password, passwordVerify);
    // The verdicts are plain flags, so both password copies can be cleared from the stack as soon
    // as the comparison is done.
    AccountWipe(password, ACCOUNT_NEW_PASSWORD_CHARS);
    AccountWipe(passwordVerify, ACCOUNT_NEW_PASSWORD_CHARS);
    // Same order as the image codes 12 to 15, so index i serves both.
    const bool passed[4] = {c.email, c.emailVerify, c.password, c.passwordVerify};
    for (int32_t i = 0; i < 4; ++i)
      if (FrameId img = FrameGetChild(m_frame, ACCOUNT_EMAIL_ERROR_IMG + i))
        CtlImageListSetImage(img, AccountStatusImages(), passed[i] ? ACCOUNT_CELL_PASSED : ACCOUNT_CELL_FAILED);
    FrameNotify(m_frame, c.All() ? ACCOUNT_PAGE_NOTIFY_VALID : ACCOUNT_PAGE_NOTIFY_INVALID, 0, nullptr);
  }
};

// ---------------------------------------------------------------------------
// The creation wizard

const AccountWizardRow kRows[] = {
    {ACCOUNT_CREATE_BOTTOM_BAR, L"BottomBar", AccountBottomBarProc, 0, 0, ACCOUNT_ROW_ALL, -1, 0},
    {ACCOUNT_CREATE_EMAIL, L"Email", AccountEmailPageProc, 0, 0, 1u << STATE_CREATE, 0,
     ACCOUNT_ROW_FOCUS | ACCOUNT_ROW_PANEL},
    {ACCOUNT_CREATE_BTN_CREATE, L"BtnCreate", UiCtlBtnProc, 0x24000, TEXT_CREATE, 1u << STATE_CREATE, 1,
     ACCOUNT_ROW_NEEDS_NEXT},
    {ACCOUNT_CREATE_TITLE, L"TopBarText", UiCtlCaptionProc, 0x24000, TEXT_TITLE_BAR, ACCOUNT_ROW_ALL, 1, 0},
    // The way back to the login without an account.
    {ACCOUNT_CREATE_BTN_CANCEL, L"BtnCancel", UiCtlBtnProc, 0x22000, TEXT_CANCEL, ACCOUNT_ROW_ALL, 1, 0},
};

// Runs one creation request at a time. The wait frame, ACCOUNT_CREATE_NET_CANCEL, doubles as the
// "request pending" flag: Create adds it, OnAppRecord removes it, and the Cancel button and stray
// results are checked against it.
class CAccountCreate : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const int32_t territory = (int32_t)(uint32_t)create->createParam;
    m_territory = territory < 0 ? 0 : territory;
    // OnAppRecord and OnScaleChanged depend on these two registrations.
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    FrameRegisterMessage(m_frame, FRAME_MSG_SCALE_CHANGED);
    // Set before Show, which picks the rows to lay out from this state.
    m_state.SetState(STATE_CREATE);
    Show();
  }

  // A new scale lays the state out again.
  void OnScaleChanged(FrameScaleChangedRecord*) override { Show(); }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case ACCOUNT_CREATE_EMAIL:
        if (n->notifyId == ACCOUNT_PAGE_NOTIFY_VALID) {
          // A valid page opens the way to a next state, and Show then applies that to the Create
          // button; an invalid page takes it away again below.
          m_state.SetNextState(STATES);
          Show();
        } else if (n->notifyId == ACCOUNT_PAGE_NOTIFY_INVALID) {
          m_state.SetNextState(CUiInterfaceState::NONE);
          Show();
        }
        break;
      case ACCOUNT_CREATE_BTN_CREATE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Create();
        break;
      case ACCOUNT_CREATE_BTN_CANCEL:
        // Ignored while a request is pending. The wait frame's own cancel has to be used then, so
        // the session isn't logged out under a running request.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK && !FrameGetChild(m_frame, ACCOUNT_CREATE_NET_CANCEL))
          Close();
        break;
      case ACCOUNT_CREATE_NET_CANCEL:
        // Cancelling only asks for the request to stop. The outcome still arrives as a record in
        // OnAppRecord.
        AccountWizardCancelWait(n, NET_KIND_CREATE);
        break;
      case ACCOUNT_CREATE_ERROR:
        if (n->notifyId == UI_ERROR_NOTIFY_CLOSED) {
          // The rows have been disabled since Create and become usable only now, after the error
          // box is closed.
          FrameDestroy(n->childId);
          EnableRows(true);
        }
        break;
      case ACCOUNT_CREATE_SUCCESS:
        if (n->notifyId == 6) {
          // The wizard finishes when the success box is closed, not when the result arrives.
          FrameDestroy(n->childId);
          Close();
        }
        break;
      default:
        break;
    }
  }

  // Ends the wait for a creation result. Code 0 opens the success box and 1, the result after a
  // cancel, just gives the rows back. Any other code, such as 84, opens the error box and leaves
  // the rows disabled until it is closed.
  void OnAppRecord(FrameAppRecord* r) override {
    if (r->code != GC_RECORD_CREATE_ACCOUNT)
      return;
    FrameId wait = FrameGetChild(m_frame, ACCOUNT_CREATE_NET_CANCEL);
    // No wait frame means no request is pending, so a late or repeated result is dropped.
    if (!wait)
      return;
    FrameDestroy(wait);
    const uint32_t code = AccountRecordResult(r);
    if (code == 0)
      UiErrorCreateText(m_frame, ACCOUNT_CREATE_SUCCESS, TextEncode(TEXT_SUCCESS), false, false);
    else if (code == 1)
      EnableRows(true);
    else
      UiErrorCreateBox(m_frame, ACCOUNT_CREATE_ERROR, ERROR_KIND_CREATE, r->data, r->bytes);
  }

 private:
  // Called again for each verdict of the page and each change of scale, always from the current
  // m_state.
  void Show() {
    AccountWizardShow(m_frame, kRows, arrsize(kRows), m_state, ACCOUNT_CREATE_TITLE, TEXT_TITLE_CREATE,
                      L"ActCreate-Base");
  }
  void EnableRows(bool enabled) { AccountWizardEnable(m_frame, kRows, arrsize(kRows), m_state, enabled); }

  void Create() {
    if (FrameGetChild(m_frame, ACCOUNT_CREATE_NET_CANCEL))
      return;
    // Zeroed so that a page that doesn't answer leaves empty strings, which the checks below
    // refuse.
    AccountCreateData d = {};
    FrameSendMessage(FrameGetChild(m_frame, ACCOUNT_CREATE_EMAIL), ACCOUNT_PAGE_MSG_GET_DATA, &d, nullptr);
    // The page fills fixed arrays; the last slots, 63 and 100, are forced to zero so the checks
    // can't run past the end.
    d.email[ACCOUNT_EMAIL_CHARS - 1] = 0;
    d.password[ACCOUNT_NEW_PASSWORD_CHARS - 1] = 0;
    // The button is only enabled for checked entries; a page that answers
    // otherwise sends nothing.
    if (!EmailIsValid(d.email) || !PasswordIsValid(d.password)) {
      LogMsg(1, "Account: creation refused, the entries do not pass the checks");
      AccountWipe(d.password, ACCOUNT_NEW_PASSWORD_CHARS);
      return;
    }
    EnableRows(false);
    // Created before the request goes out, because OnAppRecord discards a result that finds no
    // wait frame.
    FrameCreate(m_frame, 0, ACCOUNT_CREATE_NET_CANCEL, DlgNetCancelProc, 0, nullptr);
    GcApiCreateAccount(d.email, d.password, L"");
    // Like the refusal path above, this leaves no password in the local buffer.
    AccountWipe(d.password, ACCOUNT_NEW_PASSWORD_CHARS);
  }

  // Fades out, tells the root and ends the authentication session.
  void Close() {
    // A second click on Cancel during the fade would otherwise notify the root and log out twice.
    // The flag is never reset, as the wizard isn't used again after closing.
    if (m_closing)
      return;
    m_closing = true;
    EnableRows(false);
    AccountWizardFadeOut(m_frame, ACCOUNT_CREATE_NOTIFY_DONE);
    GcApiLogout();
  }

  CUiInterfaceState m_state{STATES};
  int32_t           m_territory = 0;
  bool              m_closing = false;
};

}  // namespace

// Shared by all entry pages and counted in s_statusUsers; null while no page holds it.
static HFrameImageList s_statusImages;
static uint32_t        s_statusUsers;

// Only the step from 0 to 1 users creates the list; later pages just raise the count. Each call
// needs one matching release.
void AccountStatusImagesAcquire() {
  if (!s_statusUsers++) {
    wchar_t name[3];
    FileIdToName(STATUS_ART, name);
    s_statusImages = FrameImageListCreateFromArt(0, 0, 0, GrDims{32, 32}, GrDims{64, 64}, name, 4);
  }
}
void AccountStatusImagesRelease() {
  // The order of the tests matters. A count of 0 is never decremented, so it can't wrap around,
  // and only the step from 1 to 0 goes on to close the list.
  if (s_statusUsers && !--s_statusUsers && s_statusImages) {
    HandleClose(s_statusImages);
    s_statusImages = nullptr;
  }
}
HFrameImageList AccountStatusImages() { return s_statusImages; }

int AccountEmailPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Answered only once an instance exists. A null buffer is still reported as handled, with
  // nothing written.
  if (hdr->param && *hdr->param && hdr->msgId == ACCOUNT_PAGE_MSG_GET_DATA) {
    if (data)
      static_cast<CEmailPage*>(UiCtlInstanceGet(hdr))->GetData(static_cast<AccountCreateData*>(data));
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CEmailPage>);
}

int AccountCreateProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CAccountCreate>);
}
