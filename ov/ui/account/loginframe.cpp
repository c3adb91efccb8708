// The login frame and its login dialog: the logo, the bottom bar, the
// message of the day and the rating notice around the dialog that checks
// the account name, starts the login and shows its result; after a
// successful login the frame runs the follow-up dialogs (e-mail
// validation, agreement, matrix card) before it reports the login complete.
#include <cstring>

#include "base/os/install.h"
#include "base/os/sysinfo.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "net/gamelib/gamelib.h"
#include "ov/friend/friendcli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/loginrecord.h"
#include "ov/ui/account/matrixcard.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uilang.h"

namespace {

// Carries a player from typed account data to a finished login. CLoginDialog reads the page,
// starts the transaction and receives its result as an app message, then hands the result record
// up as a notify. CLoginFrame copies that record and walks the follow-up steps with it, opening
// one child dialog per step and resuming from each dialog's answer. CAuthDialog repeats the login
// alone and reports only success or cancel to its owner. Both dialogs that start a login create
// the cancel child and register for app messages before the request goes out, and undo both when a
// result arrives.
enum : uint32_t {
  NO_TEXT = 100298,
  TEXT_OPTIONS = 1345,
  TEXT_LOGIN = 173,
  TEXT_CREATE = 174,
  TEXT_FORGOT = 177,
  TEXT_NETDIAG = 82770,
  TEXT_TERRITORY = 47364,
  TEXT_BAD_NAME = 1276,
  TEXT_ADDRESS_CHANGED = 315,
  TEXT_MAIL_SENT = 338,
  TEXT_RATING = 73187,
  PREF_FLAG_HIDE_UI = 20,
  PREF_FLAG_REMEMBER = 45,
  UI_MSG_OPEN_OPTIONS = 0x1000016D,
  ERROR_KIND_LOGIN = 14,
  ERROR_KIND_MATRIX = 191,
  LOGIN_BUTTON_STYLES = 0x224002,
  LINK_COLOR = 0xFFFFEAB8,
  LINK_HOVER_COLOR = 0xFFFFF5DF,
  URL_FORGOT = 11,
  URL_SUPPORT = 13,
  LOGO_LAYER = 5,
  ART_TEXTURE_OP = 7,
  ART_TEXTURE_FLAGS = 18,
  RATING_ART = 106033,
  FRAMED_ART = 156340,  // the framed panel's art
  FRAMED_TEXTURE_OP = 4,
  RATING_TERRITORY = 1,
  CHANGE_RECORD_BYTES = GC_CHANGE_EMAIL_BYTES,
  CHANGE_AT_OLD = 4,
  CHANGE_AT_NEW = 132,
  RESULT_CANCELLED = 1,
  RESULT_LOGGED_ELSEWHERE = 8,
  RESULT_SHOWN_AS_247 = 3039,
  RESULT_SHOWN_INSTEAD = 247,
};

// Takes the low 32 bits of a message argument that carries a number in the pointer itself, as the
// focus message does; nothing is dereferenced.
uint32_t Word(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

using UiCtlLooks::ClassMessage;

// The login page's data, terminated whatever the page wrote.
void ReadLoginData(FrameId pages, LoginData* out) {
  *out = {};
  // The struct was zeroed first, so a page that writes nothing leaves empty strings for the
  // callers.
  FrameSendMessage(pages, ACT_LOGIN_MSG_GET_DATA, out, nullptr);
  out->account[ACCOUNT_NAME_CHARS - 1]       = 0;
  out->password[ACCOUNT_PASSWORD_CHARS - 1] = 0;
}

// The player cancelled the wait for a login: transactions of kind 1; the
// dialog stays until the result arrives.
void CancelWait(FrameId netCancel) {
  // This only asks for the cancel. The child is disabled against a second press but not destroyed
  // here: its existence marks a running login, and the result handler removes it.
  GcApiCancel(1);
  FrameEnable(netCancel, false);
}

// A text button in the link style with the marker icon.
FrameId CreateLink(FrameId parent, int32_t code, uint32_t textId, const wchar_t* name) {
  FrameId link = FrameCreate(parent, 0, code, CtlTextBtnProc, (uintptr_t)TextEncode(textId), name);
  CtlSendValue(link, CTL_TEXTBTN_MSG_SET_COLOR, LINK_COLOR);
  CtlSendValue(link, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, LINK_HOVER_COLOR);
  FrameSubclass(link, UiArtMarkerProc, 0);
  return link;
}

// The UTF-16 text of a record field, bounded and terminated.
void RecordText(const uint8_t* record, uint32_t at, wchar_t out[ACCOUNT_NAME_CHARS + 1]) {
  // Joins byte pairs low byte first, so the record needs no alignment: bytes 0x41 0x00 give L'A'.
  // The loop does not stop at a terminator, so the record must hold 2 * ACCOUNT_NAME_CHARS bytes
  // from the given offset.
  for (uint32_t i = 0; i < ACCOUNT_NAME_CHARS; ++i)
    out[i] = (wchar_t)(record[at + 2 * i] | record[at + 2 * i + 1] << 8);
  out[ACCOUNT_NAME_CHARS] = 0;
}

// ---------------------------------------------------------------------------
// Network diagnostics

const wchar_t* (*s_netDiagLogName)();
// Both hooks are null until AccountSetNetDiag fills them, and RunNetDiag needs the two together:
// one names the report, the other writes it.
void (*s_netDiagRun)(const wchar_t* reportPath);

// Sound stops before the hooks are checked, so it stops even when the diagnostics are not
// available and the function returns early.
void RunNetDiag() {
  SndStopAll(100);
  if (!s_netDiagLogName || !s_netDiagRun) {
    LogMsg(2, "Login: network diagnostics not available");
    return;
  }
  wchar_t folder[260], path[260];
  InGetUserDataPath(folder, 260);
  StrPrintf(path, 260, L"%s\\%s", folder, s_netDiagLogName());
  s_netDiagRun(path);
}

// ---------------------------------------------------------------------------
// Login dialog

class CLoginDialog : public CUiCtlInstance {
 public:
  // The pages child comes before the territory list and the button update because both send
  // messages to it. The form is applied last, when the children it places exist.
  void OnCreate(FrameCreateRecord*) override {
    const bool     remember  = PrefGetFlag(PREF_FLAG_REMEMBER) != 0;
    const wchar_t* email     = remember ? PrefGetString(PREF_STRING_EMAIL) : L"";
    const wchar_t* character = remember ? PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME) : L"";
    // A start parameter beats the saved preference, and it counts even when the remember flag is
    // off. With the flag off and no parameter, both fields start empty.
    if (ParamGetString(PARAM_STRING_EMAIL)[0])
      email = ParamGetString(PARAM_STRING_EMAIL);
    if (ParamGetString(PARAM_STRING_CHARACTER)[0])
      character = ParamGetString(PARAM_STRING_CHARACTER);
    // The struct lives on this stack frame and is passed by address, so the page may use that
    // pointer only until OnCreate returns.
    AccountLoginParam param = {email, character};
    FrameId pages = FrameCreate(m_frame, 0, ACCOUNT_LOGIN_PAGES, AccountLoginPages, (uintptr_t)&param, L"Login");
    FrameSetLayer(pages, -1);
    FrameId login = FrameCreate(m_frame, LOGIN_BUTTON_STYLES, ACCOUNT_LOGIN_BTN_LOGIN, UiCtlBtnProc,
                                (uintptr_t)TextEncode(TEXT_LOGIN), L"BtnLogin");
    FrameSetTextStyle(login, 1);
    FrameId txt = FrameCreate(m_frame, 0, ACCOUNT_LOGIN_TXT_TERRITORY, CtlTextProc,
                              (uintptr_t)TextEncode(TEXT_TERRITORY), L"TxtTerritory");
    FrameSetLayer(txt, 1);
    FrameId drop = FrameCreate(m_frame, 0, ACCOUNT_LOGIN_DRP_TERRITORY, UiCtlDropListProc, 0, L"DrpTerritory");
    FrameSetLayer(drop, 1);
    const float most = 100;
    FrameSendMessage(drop, CTL_DROPLIST_MSG_SET_MAX_HEIGHT, const_cast<float*>(&most), nullptr);
    // Each item carries its login territory as item data, which SendTerritory reads back.
    // SetTerritory selects by row number, so the items must keep the order of the table.
    for (const AccountTerritoryRow& row : kAccountTerritoryRows)
      CtlDropListAddItem(drop, TextEncode(row.textId), row.loginTerritory);
    // Needs the filled list: it selects a row in it and sends that row's territory to the page.
    SetTerritory(UiLanguageGet(UI_LANGUAGE_TEXT));
    CreateLink(m_frame, ACCOUNT_LOGIN_BTN_CREATE, TEXT_CREATE, L"BtnCreate");
    CreateLink(m_frame, ACCOUNT_LOGIN_BTN_FORGOT, TEXT_FORGOT, L"BtnForgot");
    CreateLink(m_frame, ACCOUNT_LOGIN_BTN_NETDIAG, TEXT_NETDIAG, L"BtnNetDiag");
    if (FrameId url = FrameCreate(m_frame, 0, ACCOUNT_LOGIN_URL_SUPPORT, UiCtlWebLinkProc, 0, L"UrlSupport")) {
      const uint32_t page = URL_SUPPORT;
      FrameSendMessage(url, UI_WEBLINK_MSG_SET_PAGE, const_cast<uint32_t*>(&page), nullptr);
      FrameSubclass(url, UiArtMarkerProc, 0);
    }
    // The page may already be complete or not, depending on what was filled in above, so the
    // button asks it once here; later changes arrive as page notifies.
    UpdateLoginButton();
    FrameApplyForm(m_frame, L"ActDlgLogin");
    FrameRegisterMessage(m_frame, FRAME_MSG_SCALE_CHANGED);
  }

  void OnScaleChanged(FrameScaleChangedRecord*) override { SetTerritory(UiLanguageGet(UI_LANGUAGE_TEXT)); }

  // Hiding the dialog counts as losing activation, so the password is cleared unless a login is
  // running.
  void OnShowChanged(uint32_t shown) override { Activity(shown != 0); }

  // App messages are registered only from Submit, or from the account choice, until a login result
  // arrives. A mail status is merely kept, to be sent along with a later successful result; a
  // secondary authentication request goes straight up to the frame.
  void OnAppRecord(FrameAppRecord* app) override {
    switch (app->code) {
      case ACCOUNT_APP_LOGIN:
        OnAccountLogin(app->data, app->bytes);
        break;
      case ACCOUNT_APP_MAIL_STATUS:
        // The length check covers the one 32-bit word read at offset 0; a shorter record leaves
        // the earlier status in place.
        if (app->data && app->bytes >= 4)
          m_mailStatus = LoginRecordWord(static_cast<const uint8_t*>(app->data), 0);
        break;
      case ACCOUNT_APP_SECONDARY_AUTH:
        if (app->data && app->bytes >= 4)
          FrameNotify(m_frame, ACCOUNT_LOGIN_NOTIFY_SECONDARY,
                      LoginRecordWord(static_cast<const uint8_t*>(app->data), 0), nullptr);
        break;
      default:
        break;
    }
  }

  // Notify ids have meaning only per child: 6 from the pages carries the completeness in its
  // value, while 6 from a button is its action. The child code must therefore be looked at first.
  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case ACCOUNT_LOGIN_PAGES:
        if (n->notifyId == 6)
          FrameEnable(Child(ACCOUNT_LOGIN_BTN_LOGIN), n->value != 0);
        break;
      case ACCOUNT_LOGIN_BTN_LOGIN:
        if (n->notifyId == 6) {
          LoginData login;
          ReadData(&login);
          // The struct stays alive through the call, so Submit can pass the password pointer on to
          // GcApiLogin without copying it.
          Submit(login.account, login.password, ACCOUNT_NAME_CHARS);
        }
        break;
      case ACCOUNT_LOGIN_BTN_CREATE:
        if (n->notifyId == 6)
          FrameNotify(m_frame, ACCOUNT_LOGIN_NOTIFY_CREATE, 0, nullptr);
        break;
      case ACCOUNT_LOGIN_DRP_TERRITORY:
        if (n->notifyId == 6)
          SendTerritory();
        break;
      case ACCOUNT_LOGIN_BTN_FORGOT:
        if (n->notifyId == 6)
          UiOpenUrlById(URL_FORGOT);
        break;
      case ACCOUNT_LOGIN_BTN_NETDIAG:
        if (n->notifyId == 6)
          RunNetDiag();
        break;
      case ACCOUNT_LOGIN_NET_CANCEL:
        if (n->notifyId == 7)
          CancelWait(n->childId);
        break;
      case ACCOUNT_LOGIN_ERROR:
        // Submit disabled the dialog and an error leaves it disabled; closing the error box is
        // what makes it usable again, through Reenable.
        if (n->notifyId == 6) {
          FrameDestroy(n->childId);
          Reenable();
        }
        break;
      default:
        break;
    }
  }

  // Handles the messages the dialog procedure routes here by id range and returns 1 for those it
  // knows. An id inside the range without a case returns 0.
  int Control(uint32_t msgId, void* data) {
    switch (msgId) {
      case ACCOUNT_LOGIN_MSG_SUBMIT: {
        // The account comes from the page but the password from the message, which lets
        // AccountLoginFrameForward log in with a password the page never showed. A null pointer
        // means an empty password.
        LoginData login;
        ReadData(&login);
        Submit(login.account, data ? static_cast<const wchar_t*>(data) : L"", ACCOUNT_NAME_CHARS);
        return 1;
      }
      case ACCOUNT_LOGIN_MSG_CLEAR_ALL:
        FrameSendMessage(Child(ACCOUNT_LOGIN_PAGES), ACT_LOGIN_MSG_CLEAR_ALL, nullptr, nullptr);
        return 1;
      case ACCOUNT_LOGIN_MSG_CLEAR_PASSWORD:
        FrameSendMessage(Child(ACCOUNT_LOGIN_PAGES), ACT_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
        return 1;
      case ACCOUNT_LOGIN_MSG_GET_DATA:
        if (data)
          ReadData(static_cast<LoginData*>(data));
        return 1;
      default:
        return 0;
    }
  }

  // Activation (frame message 31) and showing: focus and update the login
  // button, or clear the password, unless a login is running.
  void Activity(bool active) {
    // The cancel child doubles as the flag for a running login. Without this test a change of
    // focus during the wait would clear or refocus fields that belong to the login under way.
    if (Child(ACCOUNT_LOGIN_NET_CANCEL))
      return;
    FrameId pages = Child(ACCOUNT_LOGIN_PAGES);
    if (active) {
      FrameSendMessage(pages, ACT_LOGIN_MSG_FOCUS, nullptr, nullptr);
      UpdateLoginButton();
    } else {
      FrameSendMessage(pages, ACT_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
    }
  }

 private:
  FrameId Child(int32_t code) const { return FrameGetChild(m_frame, code); }

  void ReadData(LoginData* out) { ReadLoginData(Child(ACCOUNT_LOGIN_PAGES), out); }

  void UpdateLoginButton() {
    // Starts at 0, so the button stays disabled if the page gives no answer.
    uint32_t complete = 0;
    FrameSendMessage(Child(ACCOUNT_LOGIN_PAGES), ACT_LOGIN_MSG_IS_COMPLETE, nullptr, &complete);
    FrameEnable(Child(ACCOUNT_LOGIN_BTN_LOGIN), complete != 0);
  }

  // Picks the row from the text language, the authentication territory and the install territory.
  // The row is selected and sent even when the choice is not to be shown, so the page still gets a
  // territory while the list is hidden.
  void SetTerritory(uint32_t language) {
    AccountTerritoryChoice choice = AccountLoginTerritoryChoice(language, AccountAuthTerritory(), InGetTerritory());
    FrameId                drop   = Child(ACCOUNT_LOGIN_DRP_TERRITORY);
    CtlDropListSetSelection(drop, choice.row);
    // Sent explicitly so that the page's territory does not depend on whether a selection made
    // from code raises a notify.
    SendTerritory();
    FrameShow(Child(ACCOUNT_LOGIN_TXT_TERRITORY), choice.shown);
    FrameShow(drop, choice.shown);
  }

  void SendTerritory() {
    FrameId drop = Child(ACCOUNT_LOGIN_DRP_TERRITORY);
    int32_t row  = CtlDropListGetSelection(drop);
    // A negative row means nothing is selected, and the page then keeps the territory it had.
    if (row < 0)
      return;
    FrameSendMessage(Child(ACCOUNT_LOGIN_PAGES), ACT_LOGIN_MSG_SET_TERRITORY,
                     (void*)(uintptr_t)CtlDropListGetItemData(drop, (uint32_t)row), nullptr);
  }

  // Locks the dialog, checks the name and starts the login. On a bad name it returns with the
  // dialog still locked and only the error box created; closing that box unlocks it. Otherwise the
  // lock lasts until OnAccountLogin deals with the result.
  void Submit(const wchar_t* account, const wchar_t* password, uint32_t limit) {
    FrameEnable(m_frame, false);
    FrameEnable(Child(ACCOUNT_LOGIN_PAGES), false);
    // Zeroed because the lowering loop below reads the whole array, including the part behind the
    // terminator.
    wchar_t  source[ACCOUNT_NAME_CHARS + 1] = {};
    // Caps the length at what the buffer holds; the one added in the copy is the place for the
    // terminator, which is why the buffers have one element more than the name.
    uint32_t most = limit < ACCOUNT_NAME_CHARS ? limit : ACCOUNT_NAME_CHARS;
    StrCopy(source, account ? account : L"", most + 1);
    // The check reads the name lowered (ASCII), as the server does.
    wchar_t lowered[ACCOUNT_NAME_CHARS + 1];
    // Only A to Z change: L'A' is 65 and becomes 97, L'a', while accented letters stay as they
    // are. The lowered copy serves the check alone, and the login is sent with the case the player
    // typed.
    for (uint32_t i = 0; i <= ACCOUNT_NAME_CHARS; ++i)
      lowered[i] = source[i] >= L'A' && source[i] <= L'Z' ? (wchar_t)(source[i] + 32) : source[i];
    wchar_t checked[ACCOUNT_NAME_CHARS + 1];
    // A nonzero return refuses the name. The message shows the text the check left in its output
    // buffer, so that buffer is terminated by hand before it is used.
    if (GmNameValidateEmail(checked, lowered, ACCOUNT_NAME_CHARS + 1, 6) != 0) {
      checked[ACCOUNT_NAME_CHARS] = 0;
      FrameId text = UiErrorCreateText(m_frame, ACCOUNT_LOGIN_ERROR,
                                       TextEncodeF(TEXT_BAD_NAME, TEXT_PARAM_STR1, checked, 0), false, false);
      if (text)
        FrameSetSize(text, FramePoint{500, 500});
      return;
    }
    // The cancel child and the registration must both be in place before GcApiLogin, so that a
    // result cannot arrive before the dialog listens for it.
    FrameCreate(m_frame, 0, ACCOUNT_LOGIN_NET_CANCEL, DlgNetCancelProc, 0, nullptr);
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    FriendClear();
    GcApiLogin(source, password, ParamGetString(PARAM_STRING_CHARACTER));
  }

  // The counterpart of the lock in Submit. The account name stays, the password is cleared and the
  // focus returns to the page, ready for another try.
  void Reenable() {
    FrameId pages = Child(ACCOUNT_LOGIN_PAGES);
    FrameEnable(m_frame, true);
    FrameEnable(pages, true);
    UpdateLoginButton();
    FrameSendMessage(pages, ACT_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
    FrameSendMessage(pages, ACT_LOGIN_MSG_FOCUS, nullptr, nullptr);
  }

  // Ends the wait first, for every result: with the cancel child gone, Activity works on the
  // fields again. Then the result code decides between success, unlocking, an error box and the
  // account choice.
  void OnAccountLogin(const void* data, uint32_t bytes) {
    if (FrameId cancel = Child(ACCOUNT_LOGIN_NET_CANCEL))
      FrameDestroy(cancel);
    FrameUnregisterMessage(m_frame, FRAME_MSG_APP);
    // Fills m_record and returns its result code. The member is used rather than a local because
    // the success notify and the error boxes below take their data from it.
    uint32_t result = LoginRecordCopy(data, bytes, m_record);
    if (result)
      LogMsg(0, "OnAccountLogin err=%u", result);
    if (result == 0) {
      wchar_t email[ACCOUNT_NAME_CHARS + 1];
      LoginRecordEmail(m_record, email);
      // Saves the address from the result record, not the typed one. With the remember flag off an
      // empty string is written, so an address saved earlier does not come back at the next start.
      PrefSetString(PREF_STRING_EMAIL, PrefGetFlag(PREF_FLAG_REMEMBER) ? email : L"");
      PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, L"");
      // The notify lives on this stack and points into this dialog's record, so the receiver must
      // copy what it keeps. CLoginFrame::OnLogin does so before it goes on.
      LoginNotify notify = {m_record, m_mailStatus};
      FrameNotify(m_frame, ACCOUNT_LOGIN_NOTIFY_DONE, 0, &notify);
    } else if (result == RESULT_CANCELLED) {
      // The player asked for the cancel, so no error box is shown and the dialog is unlocked at
      // once.
      Reenable();
    } else if (result == RESULT_LOGGED_ELSEWHERE) {
      // This result also logs out before the error is shown, so the next try does not start on top
      // of the old session.
      GcApiLogout();
      UiErrorCreateBox(m_frame, ACCOUNT_LOGIN_ERROR, ERROR_KIND_LOGIN, m_record, LOGIN_RECORD_BYTES);
    } else if (result == RESULT_SHOWN_AS_247) {
      uint8_t shown[LOGIN_RECORD_BYTES];
      // The box gets a changed copy, so that m_record keeps the result 3039 while the player sees
      // the message for 247.
      memcpy(shown, m_record, sizeof(shown));
      LoginRecordSetWord(shown, LOGIN_RECORD_AT_RESULT, RESULT_SHOWN_INSTEAD);
      UiErrorCreateBox(m_frame, 10, ERROR_KIND_LOGIN, shown, LOGIN_RECORD_BYTES);
      Reenable();
    } else if (result == GC_LOGIN_TOO_MANY_ACCOUNTS && GameAccounts() >= 2) {
      // Several game accounts on the portal account: the player chooses,
      // and the chosen account's login result comes here again.
      FrameRegisterMessage(m_frame, FRAME_MSG_APP);
      // The dialog stays locked and listens again, since the registration was dropped at the top
      // of this function. With fewer than two game accounts there is nothing to choose, and the
      // same result ends in the error box below.
      FrameNotify(m_frame, ACCOUNT_LOGIN_NOTIFY_CHOOSE, 0, nullptr);
    } else {
      UiErrorCreateBox(m_frame, ACCOUNT_LOGIN_ERROR, ERROR_KIND_LOGIN, m_record, LOGIN_RECORD_BYTES);
    }
  }

  // Only the first word, the count, is used here. Both words start at 0, so a list that is not
  // filled in counts as no accounts.
  static uint32_t GameAccounts() {
    uint32_t list[2] = {0, 0};
    GcApiGetGameAccountList(list);
    return list[0];
  }

  // Keeps the last status word received, 0 until one has arrived. It reaches the frame only
  // together with a successful result.
  uint32_t m_mailStatus = 0;
  uint8_t  m_record[LOGIN_RECORD_BYTES] = {};
};

// ---------------------------------------------------------------------------
// Login frame pieces

struct LogoRow {
  // Width and height are both the size on screen and the size of the texture, so the logo is drawn
  // unscaled. The offset is added to both y edges of its rectangle.
  uint32_t art;
  float    width, height, offset;
};
// Logo() picks by index: the second row belongs to language 6, the third to language 7 and the
// first to all others, so the order must stay.
const LogoRow kLogos[3] = {{134737, 512, 128, -18}, {164309, 512, 256, 0}, {199311, 512, 256, 26}};

const LogoRow& Logo() {
  // Either the text language or the system language is enough for a match, and 6 is tested before
  // 7: text 7 with user 6 gives kLogos[1].
  uint32_t text = UiLanguageGet(UI_LANGUAGE_TEXT), user = OsGetUserLanguage();
  if (text == 6 || user == 6)
    return kLogos[1];
  if (text == 7 || user == 7)
    return kLogos[2];
  return kLogos[0];
}

// The strip along the bottom, drawn with the banner art; it takes no mouse
// input.
int BottomBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Messages that ClassMessage takes end here, answered with 1 for the base query and 0 for the
  // others.
  if (ClassMessage(hdr, data, nullptr))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // The layers field is a bit mask, bit n for layer n. The banner is drawn on layer 1, so it
      // is added only when bit value 2 is set.
      if (build->layers & 2)
        UiArtAddBanner(hdr->frameId, FramePoint{build->clientWidth, build->clientHeight}, 1);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The rating notice's reason: the left 167 x 128 of the rating art inside
// insets, with a border around it.
int RatingReasonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, nullptr))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  switch (hdr->msgId) {
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = MathRect{9, 10, 9, 3};
      return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      const MathRect&         r     = build->clientRect;
      // The border goes beyond the client rectangle by 3 on both sides, 5 at y0 and 12 at y1, so a
      // client area of 167 x 128 gets a border of 173 x 145. Border and picture are rebuilt
      // separately, each under its own layer bit.
      if (build->layers & 1)
        UiCtlLooks::ArtGrid(hdr->frameId, MathRect{r.x0 - 3, r.y0 - 5, r.x1 + 3, r.y1 + 12}, FRAMED_ART, 32, 32,
                            FRAMED_TEXTURE_OP, 0, 0, nullptr);
      if (build->layers & 2)
        UiCtlLooks::Art(hdr->frameId, r, RATING_ART, FramePoint{256, 128}, FramePoint{0, 0}, FramePoint{167, 128},
                        ART_TEXTURE_OP, ART_TEXTURE_FLAGS, 1, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Login frame

struct DialogRow {
  // What OpenDialog needs to build one child dialog: its procedure, its frame name, which may be
  // null, and the text id of its title.
  FrameProc      proc;
  const wchar_t* name;
  uint32_t       title;
};
// Indexed directly by the DLG_ number, so the rows must follow the order of those constants; a
// moved row would open the wrong dialog under a right number.
const DialogRow kDialogs[DIALOGS] = {
    {EulaDlgProc, L"Eula", 292},
    {AccountLoginDialog, L"Login", 173},
    {MatrixCardDlgProc, L"MatrixCard", 58760},
    {EmailChangeProc, L"Rename", 311},
    {EmailValidationDlgProc, L"ValidationError", 333},
    {GameAccountChooseProc, L"ChooseAccount", 1},
    {GameAccountSecondaryAuthProc, nullptr, 1},
};

// Turns a dialog number into its child code. OnChildNotify subtracts the same base to get the
// number back.
int32_t DialogCode(uint32_t dialog) { return (int32_t)(dialog + ACCOUNT_DLG_CHILD_BASE); }

class CLoginFrame : public CUiCtlInstance {
 public:
  // Builds the login dialog before ShowLogin, which shows and focuses it, and applies the form
  // once the first set of children exists.
  void OnCreate(FrameCreateRecord* create) override {
    FrameId hide = FrameCreate(m_frame, 0, ACCOUNT_FRAME_HIDE_UI, UiCtlHideUiProc, 0, L"HideUi");
    // Restores the saved state of the toggle; OnChildNotify writes the flag back each time the
    // player changes it.
    if (hide && PrefGetFlag(PREF_FLAG_HIDE_UI))
      CtlSendValue(hide, CTL_BTN_MSG_SET_CHECKED, 1);
    OpenDialog(DLG_LOGIN, 0, create->createParam);
    FrameCreate(m_frame, 0x20000, ACCOUNT_FRAME_OPTIONS, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_OPTIONS),
                L"OptionsBtn");
    if (FrameId bar = FrameCreate(m_frame, 0, ACCOUNT_FRAME_BOTTOM_BAR, BottomBarProc, 0, L"BottomBar"))
      FrameSetLayer(bar, -1);
    m_authTerritory   = -1;
    m_localeTerritory = OsGetUserCountry();
    LogMsg(0, "Login: screen created, locale territory %d", m_localeTerritory);
    // Registered before the territory is read, so a territory that becomes known later still
    // reaches OnAppRecord and updates the notice.
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    m_authTerritory = AccountAuthTerritory();
    UpdateRating();
    m_mailStatus = 0;
    ShowLogin();
    EnsureMotd();
    FrameApplyForm(m_frame, L"ActFrLogin");
    FrameRegisterMessage(m_frame, FRAME_MSG_SCALE_CHANGED);
  }

  void OnContent(FrameBuildRecord* build) override {
    if (!(build->layers & (1u << LOGO_LAYER)))
      return;
    const LogoRow& logo = Logo();
    const float    w = build->clientWidth, h = build->clientHeight;
    // Centers the logo in x and ties its y range to the client height. With a client of 1600 x 900
    // and the first logo (512 x 128, offset -18) the rectangle is 544, 754, 1056, 882.
    MathRect rect = {w / 2 - logo.width / 2, h - logo.height + logo.offset, w / 2 + logo.width / 2, h + logo.offset};
    UiCtlLooks::Art(m_frame, rect, logo.art, FramePoint{logo.width, logo.height}, FramePoint{0, 0},
                    FramePoint{logo.width, logo.height}, ART_TEXTURE_OP, ART_TEXTURE_FLAGS, LOGO_LAYER, nullptr);
  }

  // The logo's place is computed from the client size while the content is built, so a new scale
  // needs a rebuild.
  void OnScaleChanged(FrameScaleChangedRecord*) override { FrameInvalidate(m_frame); }

  void OnShowChanged(uint32_t shown) override {
    if (shown)
      ShowLogin();
  }

  void OnAppRecord(FrameAppRecord* app) override {
    const uint8_t* bytes = static_cast<const uint8_t*>(app->data);
    switch (app->code) {
      case ACCOUNT_APP_AUTH_TERRITORY:
        // Only 0 to 6 are accepted as territories. Anything else, such as 9, becomes -1 for
        // unknown, and RatingTerritory then falls back to the locale.
        if (bytes && app->bytes >= 4) {
          uint32_t territory = LoginRecordWord(bytes, 0);
          m_authTerritory    = territory < 7 ? (int32_t)territory : -1;
          UpdateRating();
        }
        break;
      case ACCOUNT_APP_MOTD_FILE:
        EnsureMotd();
        break;
      case ACCOUNT_APP_MATRIX_RESULT:
        // A missing or short record counts as an unexpected failure; taking it as 0 would complete
        // the login.
        OnMatrixResult(bytes && app->bytes >= 4 ? LoginRecordWord(bytes, 0) : GC_LOGIN_UNEXPECTED);
        break;
      default:
        break;
    }
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // Codes in the block of DIALOGS numbers from the base belong to the follow-up dialogs and the
    // login dialog; the switch below handles the frame's own children and message boxes.
    if (n->childCode >= (int32_t)ACCOUNT_DLG_CHILD_BASE &&
        n->childCode < (int32_t)(ACCOUNT_DLG_CHILD_BASE + DIALOGS)) {
      OnDialog((uint32_t)(n->childCode - ACCOUNT_DLG_CHILD_BASE), n);
      return;
    }
    switch (n->childCode) {
      case ACCOUNT_FRAME_HIDE_UI:
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
          PrefSetFlag(PREF_FLAG_HIDE_UI, 1);
        else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
          PrefSetFlag(PREF_FLAG_HIDE_UI, 0);
        break;
      case ACCOUNT_FRAME_OPTIONS:
        if (n->notifyId == 6)
          FrameBroadcastMessage(UI_MSG_OPEN_OPTIONS, nullptr, nullptr);
        break;
      case ACCOUNT_FRAME_BOX_MAIL_SENT:
        if (n->notifyId == 6) {
          FrameDestroy(n->childId);
          // The box followed the validation dialog, so the login resumes one step later, at the
          // agreement.
          Continue(LOGIN_STEP_EULA);
        }
        break;
      case ACCOUNT_FRAME_BOX_REFUSED:
        // A refused challenge logged out when it showed the box.
        if (n->notifyId == 6) {
          FrameDestroy(n->childId);
          // The same box serves two cases, told apart by the matrix card. If the card is still
          // open, a code was refused and the session must be given up now; if not, Continue has
          // already logged out.
          if (Dialog(DLG_MATRIX_CARD)) {
            CloseDialog(DLG_MATRIX_CARD);
            GiveUp();
          }
        }
        break;
      case ACCOUNT_FRAME_BOX_ADDRESS:
        if (n->notifyId == 6)
          FrameDestroy(n->childId);
        break;
      default:
        break;
    }
  }

 private:
  FrameId Dialog(uint32_t dialog) const { return FrameGetChild(m_frame, DialogCode(dialog)); }
  FrameId Motd() const { return FrameGetChild(m_frame, ACCOUNT_FRAME_MOTD); }

  // A dialog already open under the number is replaced: the server may
  // repeat what opened it.
  FrameId OpenDialog(uint32_t dialog, uint32_t styles, uintptr_t param) {
    // The number indexes kDialogs and forms the child code, so it must be below DIALOGS.
    ASSERTMSG(dialog < DIALOGS, "dialog < DIALOGS");
    if (FrameId old = Dialog(dialog)) {
      LogMsg(2, "Login: dialog %u replaced", dialog);
      FrameDestroy(old);
    }
    const DialogRow& row   = kDialogs[dialog];
    FrameId          frame = FrameCreate(m_frame, styles, DialogCode(dialog), row.proc, param, row.name);
    if (!frame)
      return 0;
    // The dialog's looks are laid over the procedure from the table once the frame exists, and
    // applying the form again afterwards places the new child.
    FrameSubclass(frame, UiCtlDlgProc, 0);
    if (row.title < NO_TEXT)
      FrameSetTitle(frame, TextEncode(row.title));
    FrameApplyForm(m_frame, L"ActFrLogin");
    return frame;
  }

  void CloseDialog(uint32_t dialog) {
    if (FrameId frame = Dialog(dialog))
      FrameDestroy(frame);
    // Dropping the flag with the card keeps a late answer for this card from being taken as the
    // answer for a card opened afterwards.
    if (dialog == DLG_MATRIX_CARD)
      m_matrixWaiting = false;
  }

  void ShowMotd(bool shown) {
    if (FrameId motd = Motd())
      FrameShow(motd, shown);
  }

  // The login dialog is hidden, not destroyed: during secondary authentication and the account
  // choice it is still the one that receives the login result.
  void HideLogin() {
    FrameShow(Dialog(DLG_LOGIN), false);
    ShowMotd(false);
  }

  void ShowLogin() {
    if (FrameId login = Dialog(DLG_LOGIN)) {
      FrameShow(login, true);
      FrameEnable(login, true);
      FrameSetFocus(login);
    }
    ShowMotd(true);
  }

  // Common end for every refused or abandoned follow-up: the session is logged out before the
  // login dialog becomes usable again.
  void GiveUp() {
    GcApiLogout();
    ShowLogin();
  }

  // Creates the message of the day at most once, so it can be called again whenever its file
  // arrives. If that happens while the secondary authentication dialog is open, the new child
  // starts hidden; ShowLogin shows it later.
  void EnsureMotd() {
    if (Motd())
      return;
    FrameId motd = FrameCreate(m_frame, 0, ACCOUNT_FRAME_MOTD, AccountMotdProc, 0, L"Motd");
    FrameApplyForm(m_frame, L"ActFrLogin");
    if (motd && Dialog(DLG_SECONDARY_AUTH))
      FrameShow(motd, false);
  }

  // The authentication territory wins when known, then the locale's, and 0 stands in when both are
  // -1. For example, -1 with locale 1 gives 1, while 2 with locale 1 gives 2.
  int32_t RatingTerritory() const {
    int32_t locale = m_localeTerritory == -1 ? 0 : m_localeTerritory;
    return m_authTerritory != -1 ? m_authTerritory : locale;
  }

  // Brings the three children of the rating notice in line with the current territory. The rating
  // child remembers the territory it was built for in its user data, so a repeated report changes
  // nothing; otherwise all three are removed and built again only for RATING_TERRITORY.
  void UpdateRating() {
    const int32_t r      = RatingTerritory();
    FrameId       rating = FrameGetChild(m_frame, ACCOUNT_FRAME_RATING);
    if (rating && (int32_t)FrameGetUserData(rating) == r)
      return;
    for (int32_t code : {ACCOUNT_FRAME_RATING, ACCOUNT_FRAME_RATING_REASON, ACCOUNT_FRAME_RATING_TEXT})
      if (FrameId child = FrameGetChild(m_frame, code))
        FrameDestroy(child);
    if (r != RATING_TERRITORY)
      return;
    wchar_t name[3];
    FileIdToName(RATING_ART, name);
    // The art is 256 x 128, which holds three cells of 85 x 128 side by side (3 * 85 = 255). Index
    // 2 below starts at x 170, just beyond the 167 that RatingReasonProc draws from the same art.
    HFrameImageList images = FrameImageListCreateFromArt(0, ART_TEXTURE_OP, ART_TEXTURE_FLAGS, GrDims{85, 128},
                                                         GrDims{256, 128}, name, 3);
    FrameCreate(m_frame, 0, ACCOUNT_FRAME_RATING_REASON, RatingReasonProc, 0, L"RatingKoreaReason");
    rating = FrameCreate(m_frame, 0, ACCOUNT_FRAME_RATING, CtlImageListProc, 0, L"RatingKorea");
    if (rating) {
      CtlImageListSetImage(rating, images, 2);
      FrameSetUserData(rating, (uint32_t)r);
    }
    // Outside the test for the rating child, so the list handle is closed even if that child could
    // not be created.
    if (images)
      HandleClose(images);
    FrameId txt = FrameCreate(m_frame, 0x4000, ACCOUNT_FRAME_RATING_TEXT, CtlTextProc,
                              (uintptr_t)TextEncode(TEXT_RATING), L"RatingKoreaTxt");
    if (txt) {
      FrameSendMessage(txt, CTLTEXT_MSG_SET_EFFECTS, (void*)(uintptr_t)8, nullptr);
      FrameSetTextStyle(txt, 7);
    }
    FrameApplyForm(m_frame, L"ActFrLogin");
  }

  // The follow-up steps from `from` on; the last one completes the login.
  void Continue(LoginStep from) {
    uint32_t  eulaTerritory = 0;
    // Finds the next step the record calls for, not earlier than the one given. Each dialog's
    // answer calls Continue again with a later step, in the order validation, agreement, matrix
    // card, so no step is asked twice in one login.
    LoginStep step = LoginRecordNextStep(m_record, m_mailStatus, (int)GcApiGetHomeTerritory(), from, &eulaTerritory);
    switch (step) {
      case LOGIN_STEP_VALIDATION: {
        HideLogin();
        // Passes the address of a member, not of a local, because the dialog goes on living after
        // this function returns.
        OpenDialog(DLG_VALIDATION_ERROR, 0, (uintptr_t)&m_notify);
        break;
      }
      case LOGIN_STEP_EULA:
        HideLogin();
        OpenDialog(DLG_EULA, 0, eulaTerritory);
        break;
      case LOGIN_STEP_MATRIX:
        // Reads three 32-bit words at offsets 0, 4 and 8 of the cell block. They are kept in a
        // member because the dialog is given a pointer to them.
        for (uint32_t i = 0; i < 3; ++i)
          m_cells[i] = LoginRecordWord(m_record, LOGIN_RECORD_AT_CELLS + 4 * i);
        HideLogin();
        m_matrixWaiting = false;
        OpenDialog(DLG_MATRIX_CARD, 0, (uintptr_t)m_cells);
        break;
      case LOGIN_STEP_BAD_CHALLENGE:
        // A challenge off the card cannot be answered: the login ends.
        GiveUp();
        // No matrix card is open at this point, so closing this box just removes it and does not
        // log out a second time.
        UiErrorCreateForCode(m_frame, ACCOUNT_FRAME_BOX_REFUSED, GC_LOGIN_UNEXPECTED);
        break;
      case LOGIN_STEP_DONE:
        Complete();
        break;
    }
  }

  void Complete() {
    // Locks the whole frame before the owner is told, so no further input reaches it while the
    // owner moves on. The owner gets a pointer to the frame's own record.
    FrameEnable(m_frame, false);
    FrameNotify(m_frame, ACCOUNT_FRAME_NOTIFY_DONE, 0, m_record);
  }

  void OnLogin(const LoginNotify* notify) {
    if (!notify || !notify->record)
      return;
    // The notify points into the login dialog, so the record is copied before anything else; the
    // later steps all read this copy.
    memcpy(m_record, notify->record, LOGIN_RECORD_BYTES);
    m_mailStatus = notify->mailStatus;
    m_notify     = {m_record, m_mailStatus};
    // The secondary authentication dialog may still be open when the successful result arrives,
    // and the first follow-up must not open over it.
    CloseDialog(DLG_SECONDARY_AUTH);
    Continue(LOGIN_STEP_VALIDATION);
  }

  void OnMatrixResult(uint32_t result) {
    FrameId matrix = Dialog(DLG_MATRIX_CARD);
    // A result counts only while a sent code is waiting for its answer. Without this test a stray
    // result of 0 would complete the login with no code entered.
    if (!matrix || !m_matrixWaiting) {
      LogMsg(2, "Login: matrix card result %u without a pending answer ignored", result);
      return;
    }
    m_matrixWaiting = false;
    FrameEnable(matrix, true);
    if (result) {
      // A refusal shows a box built from a 4-byte record that holds just the result. The card
      // stays open behind it, and closing the box is what ends the login.
      uint8_t record[4];
      LoginRecordSetWord(record, 0, result);
      UiErrorCreateBox(m_frame, ACCOUNT_FRAME_BOX_REFUSED, ERROR_KIND_MATRIX, record, sizeof(record));
      return;
    }
    // The matrix card is the last step, so the login completes directly without asking for a next
    // one.
    CloseDialog(DLG_MATRIX_CARD);
    Complete();
  }

  // Turns each dialog's notify into the next move of the login. The ids are private to each
  // dialog: 6 accepts and 7 gives up in the agreement, but on the matrix card 7 sends the code and
  // 6 gives up. What is needed from the notify is read before its dialog is closed.
  void OnDialog(uint32_t dialog, FrameNotifyRecord* n) {
    const uint32_t id = n->notifyId;
    switch (dialog) {
      case DLG_LOGIN:
        switch (id) {
          case ACCOUNT_LOGIN_NOTIFY_DONE:
            OnLogin(static_cast<const LoginNotify*>(n->data));
            break;
          case ACCOUNT_LOGIN_NOTIFY_CREATE:
            // Tells the owner the territory as well, by the same rule that decides the rating
            // notice.
            FrameNotify(m_frame, ACCOUNT_FRAME_NOTIFY_CREATE, (uint32_t)RatingTerritory(), nullptr);
            break;
          case ACCOUNT_LOGIN_NOTIFY_OTHER:
            FrameNotify(m_frame, ACCOUNT_FRAME_NOTIFY_OTHER, 0, nullptr);
            break;
          case ACCOUNT_LOGIN_NOTIFY_CHOOSE:
            HideLogin();
            // The account choice can follow a secondary authentication, whose dialog would
            // otherwise remain open beside it.
            CloseDialog(DLG_SECONDARY_AUTH);
            OpenDialog(DLG_CHOOSE_ACCOUNT, 0, 0);
            break;
          case ACCOUNT_LOGIN_NOTIFY_SECONDARY:
            HideLogin();
            OpenDialog(DLG_SECONDARY_AUTH, 0, n->value);
            break;
          default:
            break;
        }
        break;
      case DLG_EULA:
        if (id == 6) {
          // Only the low byte of the value is sent: 0x0102 would go out as 2. The choice is sent
          // before the matrix step starts.
          GcApiSendLoginChoice((uint8_t)(n->value & 0xFF));
          CloseDialog(DLG_EULA);
          Continue(LOGIN_STEP_MATRIX);
        } else if (id == 7) {
          CloseDialog(DLG_EULA);
          GiveUp();
        }
        break;
      case DLG_MATRIX_CARD:
        if (id == 7) {
          GcApiSubmitLoginCode(n->data ? static_cast<const wchar_t*>(n->data) : L"");
          // From here one answer is accepted. The card is disabled so that no second code can be
          // sent until OnMatrixResult enables it again.
          m_matrixWaiting = true;
          FrameEnable(n->childId, false);
        } else if (id == 6) {
          CloseDialog(DLG_MATRIX_CARD);
          GiveUp();
        }
        break;
      case DLG_RENAME:
        if (id == 6) {
          const uint8_t* change = static_cast<const uint8_t*>(n->data);
          // Zeroed, so a notify without a change record yields two empty addresses in the message.
          // Both are copied out before the dialog that sent them is closed.
          wchar_t        oldAddress[ACCOUNT_NAME_CHARS + 1] = {}, newAddress[ACCOUNT_NAME_CHARS + 1] = {};
          if (change) {
            RecordText(change, CHANGE_AT_OLD, oldAddress);
            RecordText(change, CHANGE_AT_NEW, newAddress);
          }
          CloseDialog(DLG_RENAME);
          // The changed address takes a new login: the session ends, the old account name and
          // password are cleared from the page, and the box names both addresses.
          GcApiLogout();
          FrameSendMessage(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_MSG_CLEAR_ALL, nullptr, nullptr);
          ShowLogin();
          UiErrorCreateText(m_frame, ACCOUNT_FRAME_BOX_ADDRESS,
                            TextEncodeF(TEXT_ADDRESS_CHANGED, TEXT_PARAM_STR1, TextCleanLiteral(oldAddress),
                                        TEXT_PARAM_STR1 + 1, TextCleanLiteral(newAddress), 0),
                            false, false);
        } else if (id == 7) {
          CloseDialog(DLG_RENAME);
          GiveUp();
        }
        break;
      case DLG_VALIDATION_ERROR:
        switch (id) {
          case 6:
            CloseDialog(DLG_VALIDATION_ERROR);
            HideLogin();
            // The rename dialog takes the place of the validation dialog, and Continue is not
            // called: both ways out of it log out and show the login dialog.
            OpenDialog(DLG_RENAME, 0, 0);
            break;
          case 7:
            CloseDialog(DLG_VALIDATION_ERROR);
            GiveUp();
            break;
          case 8:
            CloseDialog(DLG_VALIDATION_ERROR);
            // Goes on without validation by starting the search at the step after it.
            Continue(LOGIN_STEP_EULA);
            break;
          case 9: {
            CloseDialog(DLG_VALIDATION_ERROR);
            // The login is only paused here. The login dialog is shown under the box, and closing
            // the box continues with the agreement step from the same record.
            ShowLogin();
            wchar_t email[ACCOUNT_NAME_CHARS + 1];
            LoginRecordEmail(m_record, email);
            UiErrorCreateText(m_frame, ACCOUNT_FRAME_BOX_MAIL_SENT,
                              TextEncodeF(TEXT_MAIL_SENT, TEXT_PARAM_STR1, TextCleanLiteral(email), 0), false,
                              false);
            break;
          }
          default:
            break;
        }
        break;
      case DLG_CHOOSE_ACCOUNT:
        if (id == 6) {
          // A null name is sent as an empty string. The login dialog is shown again because it has
          // registered for the result of this choice and will handle it like a first login.
          GcApiChooseGameAccount(n->data ? static_cast<const wchar_t*>(n->data) : L"");
          CloseDialog(DLG_CHOOSE_ACCOUNT);
          ShowLogin();
        } else if (id == 7) {
          CloseDialog(DLG_CHOOSE_ACCOUNT);
          // Cancels the transactions of kind 1, the same kind that CancelWait cancels for a login.
          GcApiCancel(1);
          ShowLogin();
        }
        break;
      case DLG_SECONDARY_AUTH:
        if (id == SECONDARY_AUTH_NOTIFY_CANCEL) {
          CloseDialog(DLG_SECONDARY_AUTH);
          GcApiCancel(1);
          ShowLogin();
        } else if (id == SECONDARY_AUTH_NOTIFY_FINISHED) {
          // A failed login shows its error on the login dialog; a successful
          // one goes on with its follow-ups.
          CloseDialog(DLG_SECONDARY_AUTH);
          if (n->value != 0)
            ShowLogin();
        }
        break;
      default:
        break;
    }
  }

  // Here and in the locale territory, -1 means unknown; RatingTerritory settles which of the two
  // counts.
  int32_t     m_authTerritory = -1;
  int32_t     m_localeTerritory = -1;
  uint32_t    m_mailStatus = 0;
  // True from sending a matrix code until its result arrives or the card is closed.
  bool        m_matrixWaiting = false;
  uint32_t    m_cells[3] = {};
  uint8_t     m_record[LOGIN_RECORD_BYTES] = {};
  // Points at this object's own record, which must be declared before it. The pointer would still
  // refer to the old object after a copy, so an instance must stay where it was created.
  LoginNotify m_notify = {m_record, 0};
};

// ---------------------------------------------------------------------------
// Re-authentication dialog

enum : int32_t { AUTH_TITLE = 0, AUTH_PAGES = 1, AUTH_LOGIN = 2, AUTH_CANCEL = 3, AUTH_NET_CANCEL = 4 };
// Each kind of failure has its own box code, since closing the box must tell whether the focus
// goes to the account field or is left to the page.
enum : int32_t { AUTH_BOX_INCOMPLETE = 5, AUTH_BOX_OTHER = 6, AUTH_BOX_FAILED = 7 };

// Logs in again with the address of the current session filled in. It notifies its owner with 6
// after success and 7 when the player cancels, and passes no record on; other failures show a box
// and leave the dialog open for another try.
class CAuthDialog : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameId title = FrameCreate(m_frame, 0, AUTH_TITLE, CtlTextProc, (uintptr_t)TextEncode(343), L"TxtTitle");
    FrameSetTextStyle(title, 1);
    wchar_t email[ACCOUNT_NAME_CHARS + 1] = {};
    GcApiGetEmail(email, ACCOUNT_NAME_CHARS + 1);
    email[ACCOUNT_NAME_CHARS] = 0;
    CharacterInfo current    = {};
    GcApiGetCharacterInfo(nullptr, &current);
    wchar_t character[21] = {};
    // Copies at most 20 characters into a zeroed array of 21, so the name is terminated even when
    // it fills all 20.
    for (uint32_t i = 0; i < 20; ++i)
      character[i] = current.characterName[i];
    // A current character name from the game turns on one more page style bit, 0x2000 (0x7000
    // instead of 0x5000). Without one, the name saved in the preferences is used.
    const bool fromGame = character[0] != 0;
    if (!fromGame)
      StrCopy(character, PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME), 21);
    AccountLoginParam param = {email, character};
    FrameCreate(m_frame, fromGame ? 0x7000 : 0x5000, AUTH_PAGES, AccountLoginPages, (uintptr_t)&param, L"CtlLogin");
    FrameCreate(m_frame, LOGIN_BUTTON_STYLES, AUTH_LOGIN, UiCtlBtnProc, (uintptr_t)TextEncode(344), L"BtnLogin");
    FrameCreate(m_frame, 0x222000, AUTH_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(345), L"BtnCancel");
    uint32_t complete = 0;
    FrameSendMessage(Child(AUTH_PAGES), ACT_LOGIN_MSG_IS_COMPLETE, nullptr, &complete);
    FrameEnable(Child(AUTH_LOGIN), complete != 0);
    FrameApplyForm(m_frame, L"ActDlgAuth");
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case AUTH_PAGES:
        if (n->notifyId == 6)
          FrameEnable(Child(AUTH_LOGIN), n->value != 0);
        break;
      case AUTH_LOGIN:
        if (n->notifyId == 6) {
          LoginData login;
          ReadLoginData(Child(AUTH_PAGES), &login);
          // The same order as in the login dialog: cancel child, registration and lock first, then
          // the request. Here the name is not checked beforehand and no character name is sent.
          FrameCreate(m_frame, 0, AUTH_NET_CANCEL, DlgNetCancelProc, 0, nullptr);
          FrameRegisterMessage(m_frame, FRAME_MSG_APP);
          FrameEnable(m_frame, false);
          GcApiLogin(login.account, login.password, nullptr);
        }
        break;
      case AUTH_CANCEL:
        if (n->notifyId == 6)
          FrameNotify(m_frame, 7, 0, nullptr);
        break;
      case AUTH_NET_CANCEL:
        if (n->notifyId == 7)
          CancelWait(n->childId);
        break;
      case AUTH_BOX_INCOMPLETE:
      case AUTH_BOX_OTHER:
      case AUTH_BOX_FAILED:
        if (n->notifyId == 6) {
          // Only the general failure box sends the focus to the account field; the other two let
          // the page choose. The dialog was locked when the login started and is unlocked here for
          // all three.
          const bool failed = n->childCode == AUTH_BOX_FAILED;
          FrameDestroy(n->childId);
          FrameEnable(m_frame, true);
          FrameSendMessage(Child(AUTH_PAGES), failed ? ACT_LOGIN_MSG_FOCUS_ACCOUNT : ACT_LOGIN_MSG_FOCUS, nullptr,
                           nullptr);
        }
        break;
      default:
        break;
    }
  }

  void OnAppRecord(FrameAppRecord* app) override {
    if (app->code != ACCOUNT_APP_LOGIN)
      return;
    if (FrameId cancel = Child(AUTH_NET_CANCEL))
      FrameDestroy(cancel);
    FrameUnregisterMessage(m_frame, FRAME_MSG_APP);
    uint8_t  record[LOGIN_RECORD_BYTES];
    uint32_t result = LoginRecordCopy(app->data, app->bytes, record);
    switch (result) {
      case 0:
        FrameNotify(m_frame, 6, 0, nullptr);
        break;
      case RESULT_CANCELLED:
        // After a cancel the dialog is simply unlocked, and the page keeps what was typed.
        FrameEnable(m_frame, true);
        break;
      case RESULT_LOGGED_ELSEWHERE:
        GcApiLogout();
        UiErrorCreateBox(m_frame, AUTH_BOX_FAILED, ERROR_KIND_LOGIN, record, LOGIN_RECORD_BYTES);
        break;
      // Result 11 gets a box code of its own only for the focus afterwards; the box itself is
      // built like the default one.
      case 11:
        UiErrorCreateBox(m_frame, AUTH_BOX_INCOMPLETE, ERROR_KIND_LOGIN, record, LOGIN_RECORD_BYTES);
        break;
      case RESULT_SHOWN_AS_247:
        // The record is a local that nobody reads later, so the shown result is replaced in place.
        LoginRecordSetWord(record, LOGIN_RECORD_AT_RESULT, RESULT_SHOWN_INSTEAD);
        UiErrorCreateBox(m_frame, AUTH_BOX_OTHER, ERROR_KIND_LOGIN, record, LOGIN_RECORD_BYTES);
        break;
      default:
        UiErrorCreateBox(m_frame, AUTH_BOX_FAILED, ERROR_KIND_LOGIN, record, LOGIN_RECORD_BYTES);
        break;
    }
  }

 private:
  FrameId Child(int32_t code) const { return FrameGetChild(m_frame, code); }
};

}  // namespace

// Both functions must be given for the diagnostics link to do its work; a null for either turns it
// off again.
void AccountSetNetDiag(const wchar_t* (*logName)(), void (*run)(const wchar_t* reportPath)) {
  s_netDiagLogName = logName;
  s_netDiagRun     = run;
}

// Routes messages in three ways: class messages end at once, the dialog's own control messages go
// to Control, and the rest reach the instance procedure, which also creates the CLoginDialog.
int AccountLoginDialog(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlDefDlgProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  // The frame's parameter slot holds the instance. It is tested first because the messages below
  // would otherwise use a dialog that does not exist.
  if (hdr->param && *hdr->param) {
    CLoginDialog* dialog = static_cast<CLoginDialog*>(UiCtlInstanceGet(hdr));
    // A range test, so the submit id must stay the lowest of these messages and the get-data id
    // the highest.
    if (hdr->msgId >= ACCOUNT_LOGIN_MSG_SUBMIT && hdr->msgId <= ACCOUNT_LOGIN_MSG_GET_DATA)
      return dialog->Control(hdr->msgId, data);
    // Focus does not return here: after Activity has run, the message still goes on to the
    // instance procedure.
    if (hdr->msgId == FRAME_MSG_FOCUS)
      dialog->Activity(Word(data) == 1);
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CLoginDialog>);
}

int AccountAuthDialog(const FrameMsgHdr* hdr, void* data, void* result) {
  // Answered here and not by ClassMessage because this dialog also adds the style bits 0x30 to its
  // base. The styles pointer may be null, in which case only the base procedure is reported.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
    *q->baseProc      = CtlDefDlgProc;
    if (q->styles)
      *q->styles |= 0x30;
    return 1;
  }
  // The base query was handled above, so a message taken here can be answered with 0.
  if (ClassMessage(hdr, data, CtlDefDlgProc))
    return 0;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CAuthDialog>);
}

int AccountLoginFrame(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlDefDlgProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CLoginFrame>);
}

// Starts a login from outside with the given password. The account and the last argument are not
// used: the account is read from the page. The class check matters because the child code names
// the login dialog only inside this frame.
void AccountLoginFrameForward(FrameId frame, const wchar_t*, const wchar_t* password, const wchar_t*) {
  if (!frame || !FrameIsValid(frame) || !FrameHasClass(frame, AccountLoginFrame))
    return;
  FrameId login = FrameGetChild(frame, DialogCode(DLG_LOGIN));
  if (login)
    FrameSendMessage(login, ACCOUNT_LOGIN_MSG_SUBMIT, const_cast<wchar_t*>(password ? password : L""), nullptr);
}
