// uihost's account cases: account management (password reset, its menu and
// buttons), the data pages of the e-mail and password changes, the concise
// skill text offer and the re-authentication panel, each in a host frame
// under the root that logs its children's notifications. Entries are filled
// as the edit box holds them and report their change as typing does;
// buttons are clicked by their own notification, refused while disabled.
// Links reach the shell seam, which logs them instead of opening a browser.
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/accountedit.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uireauth.h"
#include "ov/ui/uiroot.h"

namespace {

enum : int32_t { HOST_CODE = 90, SUBJECT = 1 };
enum : uint32_t { PREF_CONCISE_SKILLS = 50, PREF_OFFER_PENDING = 37 };

std::string s_name;
FrameId     s_host;
unsigned    s_step;  // the case's own progress, one step per tick
unsigned    s_waited;
bool        s_opened;
bool        s_done;  // the subject told the host it is done (6)

intptr_t LogShellOpen(const wchar_t* address) {
  LogMsgW(1, L"uihost: open %s", address);
  s_opened = true;
  return 42;
}

int HostProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    LogMsg(1, "uihost: notify %d %u", n->childCode, n->notifyId);
    s_done |= n->childCode == SUBJECT && n->notifyId == 6;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The root asks before it opens a link: the case agrees.
void AnswerWebLink() {
  if (FrameId dialog = FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_WEB_LINK)) {
    LogMsg(1, "uihost: web link asked");
    FrameNotify(dialog, DLG_MSG_NOTIFY_OK, 0, nullptr);
  }
}

// A case still waiting for its outcome goes on for ten seconds at most.
bool Wait() {
  if (++s_waited < 20)
    return true;
  LogMsg(1, "uihost: case gave up");
  return false;
}

FrameId Subject() { return FrameGetChild(s_host, SUBJECT); }
FrameId Child(FrameId parent, int32_t code) { return parent ? FrameGetChild(parent, code) : 0; }

void Click(FrameId button, const char* what) {
  if (!button || !FrameIsValid(button)) {
    LogMsg(1, "uihost: click %s: none", what);
    return;
  }
  if (!FrameIsShown(button) || !FrameIsEnabledRecursive(button)) {
    LogMsg(1, "uihost: click %s: %s", what, FrameIsShown(button) ? "disabled" : "hidden");
    return;
  }
  LogMsg(1, "uihost: click %s", what);
  FrameNotify(button, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
}

void Type(FrameId edit, const wchar_t* text) {
  if (!edit)
    return;
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
  FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
}

const char* State(FrameId f) {
  if (!f || !FrameIsValid(f))
    return "none";
  if (!FrameIsShown(f))
    return "hidden";
  return FrameIsEnabledRecursive(f) ? "enabled" : "disabled";
}

void LogChild(const char* what, int32_t code) {
  LogMsg(1, "uihost: %s %s", what, State(Child(Subject(), code)));
}

// Account management's children of the menu and the reset.
void LogWizard() {
  LogChild("reset button", ACCOUNT_EDIT_BTN_RESET);
  LogChild("reset page", ACCOUNT_EDIT_PASSWORD_RESET);
  LogChild("next button", ACCOUNT_EDIT_BTN_NEXT);
  LogChild("back button", ACCOUNT_EDIT_BTN_PREV);
  LogChild("cancel button", ACCOUNT_EDIT_BTN_CANCEL);
  LogChild("menu password", ACCOUNT_EDIT_TYPE_PASSWORD_BTN);
}

void LogRect(const char* what, FrameId f) {
  MathRect r = {};
  if (f)
    FrameGetRect(&r, f);
  LogMsg(1, "uihost: rect %s %d %d %d %d", what, (int)r.x0, (int)r.y0, (int)r.x1, (int)r.y1);
}

// The host covers the root, above its game root.
FrameId CreateHost(FrameProc proc) {
  const FrameId root = FrameGetChild(0, 0);
  const FrameId host = FrameCreate(root, 0, HOST_CODE, proc, 0, L"UiHostAccount");
  MathRect r = {};
  FrameGetRect(&r, root);
  FrameSetRectOrigin(host, FramePoint{0, 0}, FramePoint{r.x1 - r.x0, r.y1 - r.y0});
  FrameSetLayer(host, 1);
  return host;
}

void Create(FrameProc proc, uint32_t styles, const wchar_t* name) {
  s_host = CreateHost(HostProc);
  FrameCreate(s_host, styles, SUBJECT, proc, 0, name);
}

// A data page's entry `index`.
FrameId Entry(FrameId page, int32_t index) { return Child(page, ACCOUNT_PAGE_FIRST_EDIT + index); }

// The pre-game's download status frame (its child code 3).
void HideDownloadStatus() {
  const FrameId game = FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME);
  const FrameId pregame = game ? FrameGetChild(game, UI_GAME_CHILD_PREGAME) : 0;
  if (const FrameId status = pregame ? FrameGetChild(pregame, 3) : 0)
    FrameShow(status, false);
}

// The password reset with an address: the result's message (0) or the web
// page (84); the message's OK closes the wizard.
bool Reset(const wchar_t* address) {
  FrameId wizard = Subject();
  switch (s_step) {
    case 0:
      Create(AccountManageProc, ACCOUNT_EDIT_STYLE_RESET, L"AccountEdit");
      LogWizard();
      return true;
    case 1:
      // The screenshot below is compared with the frame: the wizard's art in
      // its textures first (the step is taken again until then).
      if (!UiHostArtReady()) {
        --s_step;
        return true;
      }
      // The pre-game's download status icon shows the connection's latency
      // band, which may change between the screenshot and the read-back.
      HideDownloadStatus();
      Click(Child(Subject(), ACCOUNT_EDIT_BTN_RESET), "reset");
      Type(Entry(Child(wizard, ACCOUNT_EDIT_PASSWORD_RESET), 0), L"not an address");
      LogChild("reset button", ACCOUNT_EDIT_BTN_RESET);
      Type(Entry(Child(wizard, ACCOUNT_EDIT_PASSWORD_RESET), 0), address);
      LogChild("reset button", ACCOUNT_EDIT_BTN_RESET);
      return true;
    case 2:
      // The page as shown once the typing is drawn: a screenshot now, the
      // frame read back after it. The enabled button's art comes with the
      // typing: in its texture first (the step is taken again until then).
      if (!UiHostArtReady()) {
        --s_step;
        return true;
      }
      // No focus, so no blinking caret, which a slow machine may show in
      // one and not the other.
      LogRect("page", Child(wizard, ACCOUNT_EDIT_PASSWORD_RESET));
      FrameSetFocus(0);
      UiHostPressKey(VK_SNAPSHOT);
      return true;
    case 3:
      UiHostArmReadBack();
      return true;
    case 4:
      Click(Child(wizard, ACCOUNT_EDIT_BTN_RESET), "reset");
      LogChild("reset button", ACCOUNT_EDIT_BTN_RESET);
      return true;
    default:
      break;
  }
  AnswerWebLink();
  if (FrameId message = Child(wizard, ACCOUNT_EDIT_MESSAGE)) {
    LogMsg(1, "uihost: message shown");
    FrameNotify(FrameGetChild(message, 0), DLG_MSG_NOTIFY_OK, 0, nullptr);
    return true;
  }
  return !s_opened && !s_done && Wait();
}

// The menu of the plain account type: a choice enables Next, which sends
// the change to the account web page; Back is not offered without a
// previous state; Cancel closes the wizard.
bool Menu() {
  FrameId wizard = Subject();
  switch (s_step) {
    case 0:
      Create(AccountManageProc, 0, L"AccountEdit");
      LogWizard();
      return true;
    case 1:
      Click(Child(wizard, ACCOUNT_EDIT_BTN_NEXT), "next");
      Click(Child(wizard, ACCOUNT_EDIT_TYPE_PASSWORD_BTN), "menu password");
      LogWizard();
      Click(Child(wizard, ACCOUNT_EDIT_BTN_NEXT), "next");
      Click(Child(wizard, ACCOUNT_EDIT_BTN_PREV), "back");
      return true;
    case 2:
      Click(Child(wizard, ACCOUNT_EDIT_BTN_CANCEL), "cancel");
      return true;
    default:
      break;
  }
  AnswerWebLink();
  return !s_done && Wait();
}

// The e-mail and password pages: their checks as entries change, then the
// request made from what they hand over, and its result record.
bool s_recorded;
int ResultProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP) {
    const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
    if ((r->code == GC_RECORD_CHANGE_EMAIL || r->code == GC_RECORD_CHANGE_PASSWORD) && r->bytes >= 4) {
      uint32_t value;
      memcpy(&value, r->data, 4);
      LogMsg(1, "uihost: result %u", value);
      s_recorded = true;
    }
  }
  return HostProc(hdr, data, result);
}

struct Typed {
  int32_t        entry;
  const wchar_t* text;
};
void TypeAll(FrameId page, std::initializer_list<Typed> entries) {
  for (const Typed& e : entries)
    Type(Entry(page, e.entry), e.text);
}

bool DataPage(bool email) {
  FrameId page = Subject();
  switch (s_step) {
    case 0:
      s_host = CreateHost(ResultProc);
      FrameRegisterMessage(s_host, FRAME_MSG_APP);
      FrameCreate(s_host, 0, SUBJECT, email ? AccountEmailChangePageProc : AccountPasswordPageProc, 0,
                  email ? L"Email" : L"Password");
      return true;
    case 1:
      // Entries as the player fills them: a mismatched repeat, then a
      // 6-character password, each put right afterwards.
      if (email) {
        TypeAll(page, {{0, L"new@realm.example"}, {1, L"NEW@realm.example"}, {2, L"secret"},
                       {1, L"new@realm.example"}});
        AccountCreateData d = {};
        FrameSendMessage(page, ACCOUNT_PAGE_MSG_GET_DATA, &d, nullptr);
        GcApiChangeEmail(d.email, d.password);
      } else {
        TypeAll(page, {{0, L"secret"}, {1, L"sixsix"}, {2, L"sixsix"}, {1, L"seven77"}, {2, L"seven77"}});
        AccountPasswordData d = {};
        FrameSendMessage(page, ACCOUNT_PAGE_MSG_GET_DATA, &d, nullptr);
        GcApiChangePassword(d.current, d.next);
      }
      return true;
    default:
      break;
  }
  return !s_recorded && Wait();
}

// The offer with its choice pending: either answer sets both flags and
// closes the offer.
bool Offer(bool concise) {
  switch (s_step) {
    case 0:
      PrefSetFlag(PREF_OFFER_PENDING, 1);
      PrefSetFlag(PREF_CONCISE_SKILLS, concise ? 0 : 1);
      Create(UiSkillOfferProc, 0, L"SkillOffer");
      LogMsg(1, "uihost: offer %s", State(Subject()));
      return true;
    case 1:
      Click(Child(Subject(), concise ? 0 : 1), concise ? "concise" : "full");
      LogMsg(1, "uihost: flags %u %u offer %s", PrefGetFlag(PREF_CONCISE_SKILLS), PrefGetFlag(PREF_OFFER_PENDING),
             State(Subject()));
      return false;
    default:
      return false;
  }
}

// The panel's button opens the box and is disabled while it is open; a
// cancel enables it again, a login keeps it disabled.
bool Reauth(bool login) {
  FrameId panel = Subject();
  switch (s_step) {
    case 0:
      Create(UiReauthPanelProc, 0, L"Reauth");
      return true;
    case 1:
      Click(Child(panel, UI_REAUTH_CHILD_BUTTON), "reauth");
      LogMsg(1, "uihost: button %s box %s", State(Child(panel, UI_REAUTH_CHILD_BUTTON)),
             State(Child(panel, UI_REAUTH_CHILD_BOX)));
      return true;
    case 2: {
      // The dialog's children: its login pages (1), Log In (2), Cancel (3).
      FrameId dialog = Child(Child(panel, UI_REAUTH_CHILD_BOX), 0);
      if (login) {
        FrameId page = CtlPageGetPageFrame(Child(Child(dialog, 1), 0), 0);
        Type(Child(page, ACCOUNT_CTL_EDIT_ACCOUNT), L"tester");
        Type(Child(page, ACCOUNT_CTL_EDIT_PASSWORD), L"secret");
        Click(Child(dialog, 2), "login");
      } else {
        Click(Child(dialog, 3), "cancel");
      }
      return true;
    }
    default:
      break;
  }
  if (Child(panel, UI_REAUTH_CHILD_BOX) && Wait())
    return true;
  LogMsg(1, "uihost: button %s box %s", State(Child(panel, UI_REAUTH_CHILD_BUTTON)),
         State(Child(panel, UI_REAUTH_CHILD_BOX)));
  return false;
}

bool Step(const std::string& name) {
  if (name == "account-reset")
    return Reset(L"me@realm.example");
  if (name == "account-reset-web")
    return Reset(L"web@realm.example");
  if (name == "account-menu")
    return Menu();
  if (name == "account-email")
    return DataPage(true);
  if (name == "account-password")
    return DataPage(false);
  if (name == "account-offer-concise" || name == "account-offer-full")
    return Offer(name == "account-offer-concise");
  if (name == "account-reauth-cancel" || name == "account-reauth-login")
    return Reauth(name == "account-reauth-login");
  return false;
}

}  // namespace

UiHostCaseStep UiHostAccountCase(const char* name, unsigned tick) {
  if (strncmp(name, "account-", 8))
    return UIHOST_CASE_NOT_MINE;
  // The frames are laid out by the fourth tick.
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    s_name = name;
    UrlSetShellOpenProc(LogShellOpen);
  }
  const bool goesOn = Step(s_name);
  ++s_step;
  if (!goesOn)
    LogMsg(1, "uihost: case done");
  return goesOn ? UIHOST_CASE_GOES_ON : UIHOST_CASE_DONE;
}
