// Account management: the menu of changes by account type, the password
// reset, the changes of e-mail address and password, and the pages that
// explain the changes the account web page handles.
#include "ov/ui/account/accountedit.h"

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/accountwizard.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/store/store.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

namespace {

// The reset has an error kind of its own, while the e-mail and password changes share
// ERROR_KIND_CHANGE.
enum : uint32_t {
  TEXT_WEB_TITLE = 97913,
  TEXT_RESET_SENT = 341,
  TEXT_EMAIL_CHANGED = 314,
  TEXT_PASSWORD_CHANGED = 323,
  ERROR_KIND_RESET = 18,
  ERROR_KIND_CHANGE = 16,
};

// Bit s stands for state s, and both ends are included: States(4, 10) is 0x7F0. States must stay
// below 32 to fit the mask; the wizard's 24 do.
constexpr uint32_t States(uint32_t first, uint32_t last) {
  uint32_t bits = 0;
  for (uint32_t s = first; s <= last; ++s)
    bits |= 1u << s;
  return bits;
}
constexpr uint32_t S(uint32_t s) { return 1u << s; }

// ---------------------------------------------------------------------------
// Explanation pages and the data pages built on them

class CWebPage : public CUiCtlInstance {
 public:
  // The hooks run here and not in a constructor, so AddEntries and Check reach the derived page.
  // The boxes must exist before Check reads them. That last call tells the parent at once whether
  // the fresh entries pass, without waiting for the first edit.
  void OnCreate(FrameCreateRecord*) override {
    AskState();
    if (FrameId title = FrameCreate(m_frame, 0x24000, 1, CtlTextProc, (uintptr_t)TextEncode(TEXT_WEB_TITLE),
                                    L"Title"))
      FrameSetTextStyle(title, 8);
    AddEntries();
    FrameSubclass(m_frame, AccountPanelBackgroundProc(9), 0);
    FrameApplyForm(m_frame, L"ActEditWeb");
    Check();
  }
  void OnShowChanged(uint32_t shown) override {
    if (shown)
      AskState();
  }
  // The title is child 1 and the entry boxes start at 2, so the lower bound lets through edits of
  // the boxes alone. Each edit runs the whole page check again.
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == 0 && n->notifyId == 6)
      FrameNotify(m_frame, ACCOUNT_WEB_NOTIFY_CLOSE, 0, nullptr);
    else if (n->childCode >= ACCOUNT_PAGE_FIRST_EDIT && n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
      Check();
  }
  // The plain explanation page has no entries and leaves the caller's buffer untouched.
  virtual void GetData(void* out) { (void)out; }

 protected:
  virtual void AddEntries() {}
  virtual void Check() {}
  // Boxes get the child codes 2, 3, 4 in the order of the calls. Read uses the same zero-based
  // position, so reordering the AddEdit calls of a page means renumbering its Read calls in
  // GetData and Check.
  void AddEdit(uint32_t style, uint32_t chars, const wchar_t* name) {
    FrameId f = FrameCreate(m_frame, style, ACCOUNT_PAGE_FIRST_EDIT + m_edits++, UiCtlEditProc, 0, name);
    CtlSendValue(f, CTL_EDIT_MSG_SET_MAX_CHARS, chars);
  }
  void Read(int32_t index, wchar_t* out, uint32_t chars) {
    AccountReadEdit(FrameGetChild(m_frame, ACCOUNT_PAGE_FIRST_EDIT + index), out, chars);
  }

 private:
  // The parent writes its state through the pointer to a local, so the answer has to arrive before
  // FrameNotify returns. Without an answer the value stays NONE.
  void AskState() {
    uint32_t state = CUiInterfaceState::NONE;
    FrameNotify(m_frame, ACCOUNT_WEB_NOTIFY_STATE, 0, &state);
    m_state = state;
  }
  uint32_t m_state = CUiInterfaceState::NONE;
  int32_t  m_edits = 0;
};

class CResetPage : public CWebPage {
 public:
  void GetData(void* out) override { Read(0, static_cast<wchar_t*>(out), ACCOUNT_EMAIL_CHARS); }

 protected:
  void AddEntries() override { AddEdit(0, ACCOUNT_EMAIL_CHARS, L"EmailEdit"); }
  // The ids differ from those of the other data pages: here 7 means the address passes and 8 that
  // it does not. The wizard therefore sends this page's notifications to ResetPageNotify and not
  // to PageValidity.
  void Check() override {
    wchar_t email[ACCOUNT_EMAIL_CHARS + 1];
    Read(0, email, ACCOUNT_EMAIL_CHARS + 1);
    FrameNotify(m_frame, AccountResetIsValid(email) ? 7 : 8, 0, nullptr);
  }
};

class CEmailChangePage : public CWebPage {
 public:
  // Hands out boxes 0 and 2. Box 1, the repeated address, serves Check alone and never reaches the
  // wizard.
  void GetData(void* out) override {
    AccountCreateData* d = static_cast<AccountCreateData*>(out);
    Read(0, d->email, ACCOUNT_EMAIL_CHARS);
    Read(2, d->password, ACCOUNT_NEW_PASSWORD_CHARS);
  }

 protected:
  void AddEntries() override {
    AddEdit(0, ACCOUNT_EMAIL_CHARS + 1, L"EmailEdit");
    AddEdit(0, ACCOUNT_EMAIL_CHARS + 1, L"EmailVerifyEdit");
    AddEdit(CTL_EDIT_STYLE_PASSWORD, ACCOUNT_NEW_PASSWORD_CHARS, L"PasswordEdit");
  }
  void Check() override {
    wchar_t email[ACCOUNT_EMAIL_CHARS + 1], repeat[ACCOUNT_EMAIL_CHARS + 1], password[ACCOUNT_NEW_PASSWORD_CHARS];
    Read(0, email, ACCOUNT_EMAIL_CHARS + 1);
    Read(1, repeat, ACCOUNT_EMAIL_CHARS + 1);
    Read(2, password, ACCOUNT_NEW_PASSWORD_CHARS);
    const bool valid = AccountEmailChangeIsValid(email, repeat, password);
    // The verdict is taken before the wipe, and the wipe comes before the notification, so the
    // plain password is gone from this buffer while the parent reacts.
    AccountWipe(password, ACCOUNT_NEW_PASSWORD_CHARS);
    FrameNotify(m_frame, valid ? ACCOUNT_PAGE_NOTIFY_VALID : ACCOUNT_PAGE_NOTIFY_INVALID, 0, nullptr);
  }
};

class CPasswordPage : public CWebPage {
 public:
  // Box 2, the repeat of the new password, is left out; Check reads it by itself.
  void GetData(void* out) override {
    AccountPasswordData* d = static_cast<AccountPasswordData*>(out);
    Read(0, d->current, ACCOUNT_NEW_PASSWORD_CHARS);
    Read(1, d->next, ACCOUNT_NEW_PASSWORD_CHARS);
  }

 protected:
  void AddEntries() override {
    AddEdit(CTL_EDIT_STYLE_PASSWORD, ACCOUNT_NEW_PASSWORD_CHARS, L"PasswordEdit");
    AddEdit(CTL_EDIT_STYLE_PASSWORD, ACCOUNT_NEW_PASSWORD_CHARS, L"NewPasswordEdit");
    AddEdit(CTL_EDIT_STYLE_PASSWORD, ACCOUNT_NEW_PASSWORD_CHARS, L"NewPasswordVerifyEdit");
  }
  void Check() override {
    AccountPasswordData d;
    wchar_t repeat[ACCOUNT_NEW_PASSWORD_CHARS];
    // Reading through GetData makes the check see the same two passwords the wizard will later be
    // given.
    GetData(&d);
    Read(2, repeat, ACCOUNT_NEW_PASSWORD_CHARS);
    const bool valid = AccountPasswordChangeIsValid(d.current, d.next, repeat);
    AccountWipe(d.current, ACCOUNT_NEW_PASSWORD_CHARS);
    AccountWipe(d.next, ACCOUNT_NEW_PASSWORD_CHARS);
    AccountWipe(repeat, ACCOUNT_NEW_PASSWORD_CHARS);
    FrameNotify(m_frame, valid ? ACCOUNT_PAGE_NOTIFY_VALID : ACCOUNT_PAGE_NOTIFY_INVALID, 0, nullptr);
  }
};

// T matters only for creating the instance; the data request goes through the virtual GetData of
// the base, so one body serves the four pages. The request is answered here only once the frame
// holds an instance. Everything else, a request before creation included, goes on to
// UiCtlInstanceProc.
template <class T>
int PageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param && hdr->msgId == ACCOUNT_PAGE_MSG_GET_DATA) {
    if (data)
      static_cast<CWebPage*>(UiCtlInstanceGet(hdr))->GetData(data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<T>);
}

// ---------------------------------------------------------------------------
// The wizard

const AccountWizardRow kRows[] = {
    {ACCOUNT_EDIT_WEB, L"AccountEditWeb", AccountWebPageProc, 0, 0, States(4, 10), 0, ACCOUNT_ROW_PANEL},
    {ACCOUNT_EDIT_ADDRESS, L"Address", AccountAddressPageProc, 0, 0, S(2), 0, ACCOUNT_ROW_FOCUS | ACCOUNT_ROW_PANEL},
    {ACCOUNT_EDIT_BOTTOM_BAR, L"BottomBar", AccountBottomBarProc, 0, 0, ACCOUNT_ROW_ALL, -1, 0},
    {ACCOUNT_EDIT_BTN_CHANGE, L"BtnChange", UiCtlBtnProc, 0x24000, 33, S(2) | S(3) | S(11), 1,
     ACCOUNT_ROW_NEEDS_NEXT},
    {ACCOUNT_EDIT_BTN_NEXT, L"BtnNext", UiWizardBtnNextProc, 0, 0, S(14) | S(15) | States(17, 21), 1,
     ACCOUNT_ROW_NEEDS_NEXT},
    {ACCOUNT_EDIT_BTN_RESET, L"BtnReset", UiCtlBtnProc, 0x24000, 31, S(13), 1, ACCOUNT_ROW_NEEDS_NEXT},
    {ACCOUNT_EDIT_TITLE, L"TopBarText", UiCtlCaptionProc, 0x24000, 348, ACCOUNT_ROW_ALL, 1, 0},
    {ACCOUNT_EDIT_EMAIL, L"Email", AccountEmailChangePageProc, 0, 0, S(11), 1,
     ACCOUNT_ROW_FOCUS | ACCOUNT_ROW_PANEL},
    {ACCOUNT_EDIT_PASSWORD, L"Password", AccountPasswordPageProc, 0, 0, S(3), 1,
     ACCOUNT_ROW_FOCUS | ACCOUNT_ROW_PANEL},
    {ACCOUNT_EDIT_PASSWORD_RESET, L"PasswordReset", AccountResetPageProc, 0, 0, S(13) | S(14), 0,
     ACCOUNT_ROW_FOCUS | ACCOUNT_ROW_PANEL},
    {ACCOUNT_EDIT_TYPE_EXPLAIN, L"TypeExplainText", CtlTextProc, 0, 136, S(15) | States(17, 21), -1,
     ACCOUNT_ROW_PANEL},
    {ACCOUNT_EDIT_TYPE_NAME_BTN, L"TypeAccountNameBtn", UiCtlBtnProc, 0x40000, 137, S(15) | S(17), 0, 0},
    {ACCOUNT_EDIT_TYPE_PASSWORD_BTN, L"TypePasswordBtn", UiCtlBtnProc, 0x40000, 140, S(15) | States(17, 21), 0, 0},
    {ACCOUNT_EDIT_TYPE_ADDRESS_BTN, L"TypeAddressBtn", UiCtlBtnProc, 0x40000, 138, S(15) | States(17, 21), 0, 0},
    {ACCOUNT_EDIT_SINDREL, L"SindrelExplain", CtlTextMlProc, 0, 41047, S(15) | States(17, 21), 1, 0},
    // Back while there is a way back, and a way out of every state.
    {ACCOUNT_EDIT_BTN_PREV, L"BtnPrev", UiWizardBtnPrevProc, 0, 0, ACCOUNT_ROW_ALL, 1, ACCOUNT_ROW_NEEDS_PREV},
    {ACCOUNT_EDIT_BTN_CANCEL, L"BtnCancel", StoreBtnCancelProc, 0, 0, ACCOUNT_ROW_ALL, 1, 0},
};

// A UTF-16 text of a result record at byte at, within its bytes.
void RecordText(const FrameAppRecord* r, uint32_t at, wchar_t* out, uint32_t chars) {
  const uint8_t* p = static_cast<const uint8_t*>(r->data);
  uint32_t n = 0;
  // Two limits apply: one unit of out is kept for the terminator, and both bytes of a unit must
  // lie inside the record. With at = 132 and 260 bytes, n can reach 63, which reads bytes 258 and
  // 259. Units are put together low byte first. A null record or an offset past its end gives an
  // empty text, and chars must be at least 1 because out[n] is always written.
  for (; p && n + 1 < chars && at + 2 * n + 1 < r->bytes; ++n) {
    out[n] = (wchar_t)(p[at + 2 * n] | p[at + 2 * n + 1] << 8);
    if (!out[n])
      break;
  }
  out[n] = 0;
}

// The state machine of the wizard. m_state holds the current, previous and next state, and Show
// turns it into visible rows, title and form. Pages report whether their entries pass, which sets
// or clears the next state and so enables or disables the buttons that need one. A request runs
// from Start to OnAppRecord, and its wait dialog is the sole record that it is pending.
class CAccountEdit : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // The reset style is read together with the account type because it decides the start state
    // ahead of the type. Show comes last, since it lays out whatever state was set here.
    const uint32_t styles = FrameTestStyles(m_frame, ACCOUNT_EDIT_STYLE_RESET);
    m_state.SetState(AccountEditStartState(GcApiGetAccountType(), styles));
    FrameRegisterMessage(m_frame, FRAME_MSG_SCALE_CHANGED);
    Show();
  }

  // A new scale lays the state out again.
  void OnScaleChanged(FrameScaleChangedRecord*) override { Show(); }

  void OnChildNotify(FrameNotifyRecord* n) override {
    const int32_t code = n->childCode;
    // A wait dialog's code is 30 plus its transaction kind: 32 for the e-mail change, 34 for the
    // reset, 35 for the password. Cancelling does not remove the dialog here; that happens in
    // OnAppRecord when the record arrives.
    if (code >= ACCOUNT_EDIT_NET_CANCEL && code <= ACCOUNT_EDIT_NET_CANCEL + 5) {
      AccountWizardCancelWait(n, (uint32_t)(code - ACCOUNT_EDIT_NET_CANCEL));
      return;
    }
    switch (code) {
      case ACCOUNT_EDIT_TYPE_NAME_BTN:
      case ACCOUNT_EDIT_TYPE_PASSWORD_BTN:
      case ACCOUNT_EDIT_TYPE_ADDRESS_BTN:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) {
          // A menu click only chooses the next state. Show then enables the Next button, and the
          // move itself waits for that button. The choice depends on the account's menu: the
          // password button leads to 7 in state 18 but to 6 in state 19.
          m_state.SetNextState(AccountEditMenuNext(code, m_state.GetState()));
          Show();
        }
        break;
      case ACCOUNT_EDIT_BTN_NEXT:
        if (n->notifyId == 6)
          Next();
        break;
      case ACCOUNT_EDIT_BTN_PREV:
        if (n->notifyId == 6 && m_state.GetPrevState() != CUiInterfaceState::NONE) {
          m_state.GoBack();
          Show();
        }
        break;
      case ACCOUNT_EDIT_BTN_CANCEL:
        // Closing is refused while a request is pending, so its result still finds the wizard.
        if (n->notifyId == 6 && !Waiting())
          Close();
        break;
      case ACCOUNT_EDIT_SINDREL:
        if (n->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK && n->value == 1)
          UiOpenUrlById(ACCOUNT_EDIT_URL_SINDREL);
        break;
      case ACCOUNT_EDIT_WEB:
        if (n->notifyId == ACCOUNT_WEB_NOTIFY_CLOSE)
          Close();
        else
          AnswerState(n);
        break;
      case ACCOUNT_EDIT_ADDRESS:
      case ACCOUNT_EDIT_EMAIL:
      case ACCOUNT_EDIT_PASSWORD:
        // The state question has to be sorted out first, as it arrives from the same child as the
        // validity notifications.
        if (!AnswerState(n))
          PageValidity(n->notifyId);
        break;
      case ACCOUNT_EDIT_PASSWORD_RESET:
        if (!AnswerState(n))
          ResetPageNotify(n->notifyId);
        break;
      case ACCOUNT_EDIT_BTN_RESET:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK && m_state.GetState() == ACCOUNT_EDIT_STATE_RESET)
          Reset();
        break;
      case ACCOUNT_EDIT_BTN_CHANGE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Change();
        break;
      case ACCOUNT_EDIT_ERROR:
        if (n->notifyId == 6 || n->notifyId == 7) {
          // OnAppRecord left the rows disabled under the error box, so they are released here.
          // Clearing the next state keeps the sending button disabled until the page has checked
          // its entries again after an edit.
          FrameDestroy(n->childId);
          m_state.SetNextState(CUiInterfaceState::NONE);
          EnableRows(true);
          Show();
        }
        break;
      case ACCOUNT_EDIT_MESSAGE:
        if (n->notifyId == 6) {
          // The message box reports a success, so dismissing it ends the wizard.
          FrameDestroy(n->childId);
          Close();
        }
        break;
      default:
        break;
    }
  }

  void OnAppRecord(FrameAppRecord* r) override {
    uint32_t kind;
    switch (r->code) {
      case GC_RECORD_RESET_PASSWORD: kind = ACCOUNT_KIND_RESET; break;
      case GC_RECORD_CHANGE_EMAIL: kind = ACCOUNT_KIND_EMAIL; break;
      case GC_RECORD_CHANGE_PASSWORD: kind = ACCOUNT_KIND_PASSWORD; break;
      default: return;
    }
    // The wait dialog proves that this wizard asked for the record. Without it the record is
    // dropped, so a stray result shows nothing and changes nothing.
    FrameId wait = FrameGetChild(m_frame, ACCOUNT_EDIT_NET_CANCEL + (int32_t)kind);
    if (!wait)
      return;
    // Waiting() looks for this child, so removing it lets the player cancel or send again.
    // Unregistering undoes the registration made in Start.
    FrameDestroy(wait);
    FrameUnregisterMessage(m_frame, FRAME_MSG_APP);
    const uint32_t result = AccountRecordResult(r);
    wchar_t a[ACCOUNT_EMAIL_CHARS], b[ACCOUNT_EMAIL_CHARS];
    if (kind == ACCOUNT_KIND_RESET) {
      if (result == 0) {
        // The text starts at byte 4. The e-mail record below holds a second one at byte 132, which
        // is 64 UTF-16 units later.
        RecordText(r, 4, a, ACCOUNT_EMAIL_CHARS);
        Message(TextEncodeF(TEXT_RESET_SENT, TEXT_PARAM_STR1, a, 0));
      } else if (result == 84) {
        // The account is reset on the web page.
        m_state.ReplaceState(ACCOUNT_EDIT_STATE_RESET_WEB);
        // State 10 is one the web page handles, so Next() opens the page and returns without
        // advancing. The wizard stays in state 14, where the Next button can open the page again.
        m_state.SetNextState(10);
        Show();
        Next();
      } else if (result != 1) {
        UiErrorCreateBox(m_frame, ACCOUNT_EDIT_ERROR, ERROR_KIND_RESET, r->data, r->bytes);
      }
    } else if (result == 0) {
      if (kind == ACCOUNT_KIND_EMAIL) {
        RecordText(r, 4, a, ACCOUNT_EMAIL_CHARS);
        RecordText(r, 132, b, ACCOUNT_EMAIL_CHARS);
        Message(TextEncodeF(TEXT_EMAIL_CHANGED, TEXT_PARAM_STR1, a, TEXT_PARAM_STR1 + 1, b, 0));
      } else {
        Message(TextEncode(TEXT_PASSWORD_CHANGED));
      }
    } else if (result != 1) {
      UiErrorCreateBox(m_frame, ACCOUNT_EDIT_ERROR, ERROR_KIND_CHANGE, r->data, r->bytes);
    }
    // An error box keeps the rows disabled until it is dismissed. In the other cases they have to
    // be released here, because Start disabled them.
    if (!FrameGetChild(m_frame, ACCOUNT_EDIT_ERROR))
      EnableRows(true);
  }

 private:
  void Show() {
    const AccountEditLook look = AccountEditStateLook(m_state.GetState());
    AccountWizardShow(m_frame, kRows, arrsize(kRows), m_state, ACCOUNT_EDIT_TITLE, look.title, look.form);
    // The explanation text may not exist yet in the first state shown, as in a password reset, so
    // each Show looks for it. The flag keeps later calls from subclassing the same frame again.
    if (!m_explainDressed)
      if (FrameId explain = FrameGetChild(m_frame, ACCOUNT_EDIT_TYPE_EXPLAIN)) {
        m_explainDressed = true;
        FrameSetTextStyle(explain, 8);
        FrameSubclass(explain, AccountPanelBackgroundProc(8), 0);
      }
  }
  void EnableRows(bool enabled) { AccountWizardEnable(m_frame, kRows, arrsize(kRows), m_state, enabled); }

  bool Waiting() const {
    for (uint32_t kind : {ACCOUNT_KIND_EMAIL, ACCOUNT_KIND_RESET, ACCOUNT_KIND_PASSWORD})
      if (FrameGetChild(m_frame, ACCOUNT_EDIT_NET_CANCEL + (int32_t)kind))
        return true;
    return false;
  }

  // A page asks for the wizard's state.
  bool AnswerState(FrameNotifyRecord* n) {
    if (n->notifyId != ACCOUNT_WEB_NOTIFY_STATE)
      return false;
    if (n->data)
      *static_cast<uint32_t*>(n->data) = m_state.GetState();
    return true;
  }

  void PageValidity(uint32_t id) {
    // ACCOUNT_EDIT_STATES is one past the last state and serves as a mark that a next step exists.
    // It enables the buttons that need a next state, such as Change, and is no state to advance
    // to: the Next button is not among the rows of the entry states 2, 3 and 11.
    if (id == ACCOUNT_PAGE_NOTIFY_VALID)
      m_state.SetNextState(ACCOUNT_EDIT_STATES);
    else if (id == ACCOUNT_PAGE_NOTIFY_INVALID)
      m_state.SetNextState(CUiInterfaceState::NONE);
    else
      return;
    Show();
  }

  void ResetPageNotify(uint32_t id) {
    if (id < 6 || id > 11)
      return;
    // Editing the address after result 84 brings the wizard from the web state 14 back to 13, so
    // the reset can be sent anew.
    if (m_state.ReplaceState(ACCOUNT_EDIT_STATE_RESET))
      Show();
    static const uint32_t kWebNext[] = {4, 0, 0, 6, 7, 8};  // for 6, 9, 10, 11
    if (id == 7) {
      m_state.SetNextState(ACCOUNT_EDIT_STATES);
    } else if (id == 8) {
      m_state.SetNextState(CUiInterfaceState::NONE);
    } else {
      m_state.ReplaceState(ACCOUNT_EDIT_STATE_RESET_WEB);
      // Ids 7 and 8 are handled above, so their slots in the table are not read. Id 10 takes
      // kWebNext[4], which is 7.
      m_state.SetNextState(kWebNext[id - 6]);
    }
    Show();
  }

  void Next() {
    const uint32_t next = m_state.GetNextState();
    if (next == CUiInterfaceState::NONE)
      return;
    // For web-handled states the current state is kept, so the menu stays up behind the opened
    // page and another choice can be made.
    if (AccountEditOpensWeb(next)) {
      UiOpenUrlById(ACCOUNT_EDIT_URL_WEB);
      return;
    }
    m_state.Advance();
    Show();
  }

  // Callers run this before sending the request, so the listener and the wait dialog that
  // OnAppRecord looks for are in place when the record comes. Waiting() must be false beforehand.
  void Start(uint32_t kind) {
    EnableRows(false);
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    FrameCreate(m_frame, 0, ACCOUNT_EDIT_NET_CANCEL + (int32_t)kind, DlgNetCancelProc, 0, nullptr);
  }

  void Reset() {
    if (Waiting())
      return;
    // The zeroed buffer means a page that gives no answer yields an empty address, which the check
    // below refuses. The address is tested again here because a click alone does not prove that
    // the page's last report was good.
    wchar_t email[ACCOUNT_EMAIL_CHARS] = {};
    FrameSendMessage(FrameGetChild(m_frame, ACCOUNT_EDIT_PASSWORD_RESET), ACCOUNT_PAGE_MSG_GET_DATA, email, nullptr);
    email[ACCOUNT_EMAIL_CHARS - 1] = 0;
    if (!AccountResetIsValid(email)) {
      LogMsg(1, "Account: password reset refused, no valid address");
      return;
    }
    Start(ACCOUNT_KIND_RESET);
    GcApiResetPassword(email);
  }

  void Change() {
    if (Waiting())
      return;
    const uint32_t state = m_state.GetState();
    if (state == ACCOUNT_EDIT_STATE_PASSWORD) {
      AccountPasswordData d = {};
      FrameSendMessage(FrameGetChild(m_frame, ACCOUNT_EDIT_PASSWORD), ACCOUNT_PAGE_MSG_GET_DATA, &d, nullptr);
      d.current[ACCOUNT_NEW_PASSWORD_CHARS - 1] = d.next[ACCOUNT_NEW_PASSWORD_CHARS - 1] = 0;
      // The page compared the repeat already and does not hand it out, so the new password stands
      // in for it. What is tested again here are the rules for the two passwords themselves.
      if (AccountPasswordChangeIsValid(d.current, d.next, d.next)) {
        Start(ACCOUNT_KIND_PASSWORD);
        GcApiChangePassword(d.current, d.next);
      } else {
        LogMsg(1, "Account: password change refused, the entries do not pass the checks");
      }
      // Placed after both branches, so refused entries are wiped as well as sent ones.
      AccountWipe(d.current, ACCOUNT_NEW_PASSWORD_CHARS);
      AccountWipe(d.next, ACCOUNT_NEW_PASSWORD_CHARS);
    } else if (state == ACCOUNT_EDIT_STATE_EMAIL) {
      AccountCreateData d = {};
      FrameSendMessage(FrameGetChild(m_frame, ACCOUNT_EDIT_EMAIL), ACCOUNT_PAGE_MSG_GET_DATA, &d, nullptr);
      d.email[ACCOUNT_EMAIL_CHARS - 1] = d.password[ACCOUNT_NEW_PASSWORD_CHARS - 1] = 0;
      // The address is passed as its own repeat, for the same reason as in the password branch.
      if (AccountEmailChangeIsValid(d.email, d.email, d.password)) {
        Start(ACCOUNT_KIND_EMAIL);
        GcApiChangeEmail(d.email, d.password);
      } else {
        LogMsg(1, "Account: e-mail change refused, the entries do not pass the checks");
      }
      AccountWipe(d.password, ACCOUNT_NEW_PASSWORD_CHARS);
    }
  }

  void Message(const wchar_t* coded) {
    UiErrorCreateText(m_frame, ACCOUNT_EDIT_MESSAGE, coded, false, false);
  }

  // Cancel, the web page and the success message all end here. The flag makes the fade and its
  // ACCOUNT_EDIT_NOTIFY_DONE start once, and the disabled rows take no input while it runs.
  void Close() {
    if (m_closing)
      return;
    m_closing = true;
    EnableRows(false);
    AccountWizardFadeOut(m_frame, ACCOUNT_EDIT_NOTIFY_DONE);
  }

  CUiInterfaceState m_state{ACCOUNT_EDIT_STATES};
  bool              m_closing = false;
  bool              m_explainDressed = false;
};

}  // namespace

// The page procs differ in the class PageProc creates; message handling is shared.
int AccountWebPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return PageProc<CWebPage>(hdr, data, result);
}
int AccountResetPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return PageProc<CResetPage>(hdr, data, result);
}
int AccountEmailChangePageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return PageProc<CEmailChangePage>(hdr, data, result);
}
int AccountPasswordPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return PageProc<CPasswordPage>(hdr, data, result);
}
int AccountManageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CAccountEdit>);
}
