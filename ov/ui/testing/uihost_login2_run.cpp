// uihost_run.exe's further login cases (uihost_login.h): the secondary code
// of a portal login, the validation mail sent again and the change of
// address, the account's key map after the login, the login frame's
// hide-interface toggle and support link, and the message of the day's
// links. They run in the login cases' course (uihost_login_run.cpp), which
// logs the records, dialogs and boxes; each step here acts once.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "ov/ui/account/account.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/testing/uihost_login.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uiroot.h"

namespace {

using namespace uihost_login;

// Children of the dialogs the cases use.
enum : int32_t {
  SECONDARY_CODE = 3,
  SECONDARY_SUBMIT = 5,
  SECONDARY_CANCEL = 6,
  CHOOSE_CANCEL = 2,
  VALIDATION_CHANGE = 1,
  VALIDATION_RESEND = 2,
  CHANGE_EMAIL1 = 1,
  CHANGE_EMAIL2 = 2,
  CHANGE_PASSWORD = 3,
  CHANGE_SUBMIT = 7,
  BOX_DIALOG = 0,     // an error box's message dialog
  TEXTML_ANCHOR = 2,  // a marked-up text's first link
  WEBLINK_LABEL = 0,
};
enum : unsigned { GIVE_UP_TICKS = 40 };

struct Case {
  const char* name;
  bool        logsIn;
};
const Case kCases[] = {
    {"login-secondary", true}, {"login-secondary-wrong", true}, {"login-secondary-cancel", true},
    {"login-resend", true},    {"login-change", true},          {"login-keys", true},
    {"login-controls", false}, {"login-motd-links", false},     {"login-motd-late", false},
    {"login-choose-cancel", true},
};

const Case* Find(const std::string& name) {
  for (const Case& c : kCases)
    if (name == c.name)
      return &c;
  return nullptr;
}

unsigned s_step;        // the case's progress
unsigned s_heldSince;   // the tick its last action was taken
bool     s_seamSet;

intptr_t LogShellOpen(const wchar_t* address) {
  LogMsgW(1, L"uihost: open %s", address);
  return 42;
}

// A message dialog's OK button (the single button of a box where there is
// no OK) as the player clicks it: the dialog answers and closes.
void PressOk(FrameId dialog) {
  const FrameId ok = FrameGetChild(dialog, DLG_MSG_CHILD_OK);
  FrameNotify(ok ? ok : FrameGetChild(dialog, DLG_MSG_CHILD_CANCEL), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
}

// The root asks before it opens a link: the player agrees.
void AnswerWebLink() {
  if (FrameId dialog = FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_WEB_LINK)) {
    LogMsg(1, "uihost: web link asked");
    PressOk(dialog);
  }
}

// The OK button of an error or message box.
void Confirm(FrameId box, const char* what) {
  LogMsg(1, "uihost: confirm %s", what);
  PressOk(FrameGetChild(box, BOX_DIALOG));
}

// A link of a marked-up text as the player clicks it: its first anchor.
bool ClickLink(FrameId text, const char* what) {
  const FrameId anchor = text ? FrameGetChild(text, TEXTML_ANCHOR) : 0;
  if (!anchor || !FrameIsVisible(anchor)) {
    LogMsg(1, "uihost: %s has no link shown", what);
    return false;
  }
  LogMsg(1, "uihost: click %s", what);
  FrameNotify(anchor, CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
  return true;
}

void Next(unsigned tick) {
  ++s_step;
  s_heldSince = tick;
}

// The case's last step: `ticks` after its last action the course ends.
bool Finish(unsigned tick, unsigned ticks) {
  if (tick < s_heldSince + ticks)
    return true;
  Next(tick);
  End();
  return false;
}

const char* Shown(FrameId f) { return !f ? "none" : FrameIsVisible(f) ? "shown" : "hidden"; }

// The portal asks for a code: typed and submitted, wrong, or cancelled.
bool Secondary(const std::string& name, unsigned tick) {
  const FrameId dialog = Dialog(DLG_SECONDARY_AUTH);
  switch (s_step) {
    case 0:
      if (!dialog)
        return true;
      if (name == "login-secondary")
        Picture(dialog, "secondary");
      Next(tick);
      return true;
    case 1:
      if (PicturePending())
        return true;
      if (name == "login-secondary-cancel") {
        Click(FrameGetChild(dialog, SECONDARY_CANCEL), "secondary cancel");
      } else {
        Type(FrameGetChild(dialog, SECONDARY_CODE), name == "login-secondary" ? L"246810" : L"000000");
        Click(FrameGetChild(dialog, SECONDARY_SUBMIT), "secondary submit");
      }
      Next(tick);
      return true;
    case 2:
      if (dialog && tick < s_heldSince + 10)
        return true;
      LogMsg(1, "uihost: secondary dialog %s after the code", dialog ? "open" : "closed");
      LogMsg(1, "uihost: login dialog %s after the code", Shown(Dialog(DLG_LOGIN)));
      Next(tick);
      return false;
    default:
      return false;
  }
}

// The validation dialog: the mail again (then the box's OK, and the login
// goes on), or a new address.
bool Validation(const std::string& name, unsigned tick) {
  const FrameId validation = Dialog(DLG_VALIDATION_ERROR), login = LoginFrame();
  switch (s_step) {
    case 0:
      if (!validation)
        return true;
      Picture(validation, "validation");
      Next(tick);
      return true;
    case 1:
      if (PicturePending())
        return true;
      LogMsg(1, "uihost: click %s", name == "login-resend" ? "resend" : "change");
      FrameNotify(FrameGetChild(validation, name == "login-resend" ? VALIDATION_RESEND : VALIDATION_CHANGE),
                  CTL_TEXTML_NOTIFY_LINK_CLICK, 0, nullptr);
      Next(tick);
      return true;
    default:
      break;
  }
  if (name == "login-resend") {
    const FrameId sent = FrameGetChild(login, ACCOUNT_FRAME_BOX_MAIL_SENT);
    if (s_step == 2 && sent) {
      Confirm(sent, "mail sent");
      Next(tick);
    }
    return s_step == 2 || tick < s_heldSince + 2;
  }
  const FrameId change = Dialog(DLG_RENAME);
  // The box, not another child under its code.
  FrameId box = FrameGetChild(login, ACCOUNT_FRAME_BOX_ADDRESS);
  box = box && FrameHasClass(box, UiErrorTextProc) ? box : 0;
  switch (s_step) {
    case 2:
      if (!change)
        return true;
      Type(FrameGetChild(change, CHANGE_EMAIL1), L"moved@realm.example");
      Type(FrameGetChild(change, CHANGE_EMAIL2), L"moved@realm.example");
      Type(FrameGetChild(change, CHANGE_PASSWORD), L"secret");
      Picture(change, "rename");
      Next(tick);
      return true;
    case 3:
      if (PicturePending())
        return true;
      Click(FrameGetChild(change, CHANGE_SUBMIT), "change submit");
      Next(tick);
      return true;
    case 4: {
      if (!box)
        return tick < s_heldSince + GIVE_UP_TICKS;
      LogMsg(1, "uihost: box address shown");
      LogMsg(1, "uihost: bottom bar %s", Shown(FrameGetChild(login, ACCOUNT_FRAME_BOTTOM_BAR)));
      LoginData data = {};
      FrameSendMessage(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_MSG_GET_DATA, &data, nullptr);
      LogMsgW(1, L"uihost: account after the change %s", data.account);
      LogMsg(1, "uihost: login dialog %s after the change", Shown(Dialog(DLG_LOGIN)));
      Confirm(box, "address changed");
      Next(tick);
      return true;
    }
    case 5:
      LogMsg(1, "uihost: bottom bar %s", Shown(FrameGetChild(login, ACCOUNT_FRAME_BOTTOM_BAR)));
      return Finish(tick, 0);
    default:
      return false;
  }
}

// The choice of game account cancelled: the login dialog takes input again.
bool ChooseCancel(unsigned tick) {
  const FrameId choose = Dialog(DLG_CHOOSE_ACCOUNT);
  switch (s_step) {
    case 0:
      if (!choose)
        return tick < GIVE_UP_TICKS;
      Click(FrameGetChild(choose, CHOOSE_CANCEL), "choose cancel");
      Next(tick);
      return true;
    case 1: {
      if (tick < s_heldSince + 2)
        return true;
      const FrameId login = Dialog(DLG_LOGIN);
      LogMsg(1, "uihost: login dialog %s after the choice", Shown(login));
      LogMsg(1, "uihost: login page %s after the choice",
             FrameIsEnabledRecursive(FrameGetChild(login, ACCOUNT_LOGIN_PAGES)) ? "enabled" : "disabled");
      return Finish(tick, 0);
    }
    default:
      return false;
  }
}

// F9 before the login (the program's key map: F9 is itself) and after it
// (the account's key map: the screenshot).
bool Keys(unsigned tick) {
  const FrameId login = LoginFrame();
  switch (s_step) {
    case 0:
      LogMsg(1, "uihost: press F9 before the login");
      UiHostPressKey(VK_F9);
      Next(tick);
      return true;
    case 1:
      // The login is complete once the frame is disabled or gone.
      if (login && FrameIsEnabled(login))
        return tick < s_heldSince + GIVE_UP_TICKS;
      LogMsg(1, "uihost: press F9 after the login");
      UiHostPressKey(VK_F9);
      Next(tick);
      return true;
    default:
      return tick < s_heldSince + 4;
  }
}

// The hide-interface toggle clicked (its own click), then the support link.
bool Controls(unsigned tick) {
  const FrameId hide = FrameGetChild(LoginFrame(), ACCOUNT_FRAME_HIDE_UI);
  uint32_t checked = 0;
  switch (s_step) {
    case 0:
      FrameSendMessage(hide, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
      LogMsg(1, "uihost: hide ui %s at the start", checked ? "checked" : "unchecked");
      LogMsg(1, "uihost: click hide ui");
      FrameSendMessage(hide, CTL_BTN_MSG_CLICK, nullptr, nullptr);
      FrameSendMessage(hide, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
      LogMsg(1, "uihost: hide ui %s", checked ? "checked" : "unchecked");
      Next(tick);
      return true;
    case 1: {
      const FrameId url = FrameGetChild(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_URL_SUPPORT);
      LogMsg(1, "uihost: click support");
      FrameNotify(FrameGetChild(url, WEBLINK_LABEL), CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
      Next(tick);
      return true;
    }
    case 2:
      return Finish(tick, 2);
    default:
      return false;
  }
}

// The first item's link (a web address), then the second item opened by its
// button and its link (a "file:" address).
bool MotdLinks(unsigned tick) {
  const FrameId items = MotdItems();
  const FrameId first = items ? FrameGetChild(items, 0) : 0, second = items ? FrameGetChild(items, 1) : 0;
  switch (s_step) {
    case 0:
      if (!second)
        return tick < GIVE_UP_TICKS;
      ClickLink(FrameGetChild(first, MOTD_ITEM_BODY), "motd link 0");
      Next(tick);
      return true;
    case 1:
      LogMsg(1, "uihost: expand motd item 1");
      FrameSendMessage(FrameGetChild(second, MOTD_ITEM_BUTTON), CTL_BTN_MSG_CLICK, nullptr, nullptr);
      Next(tick);
      return true;
    case 2:
      LogMsg(1, "uihost: motd item 1 body %s", Shown(FrameGetChild(second, MOTD_ITEM_BODY)));
      ClickLink(FrameGetChild(second, MOTD_ITEM_BODY), "motd link 1");
      Next(tick);
      return true;
    case 3:
      return Finish(tick, 2);
    default:
      return false;
  }
}

}  // namespace

bool UiHostLogin2Case(const std::string& name) { return Find(name) != nullptr; }

bool UiHostLogin2LogsIn(const std::string& name) {
  const Case* c = Find(name);
  return !c || c->logsIn;
}

bool UiHostLogin2Step(const std::string& name, unsigned tick) {
  if (!s_seamSet) {
    s_seamSet = true;
    UrlSetShellOpenProc(LogShellOpen);
  }
  AnswerWebLink();
  if (name.rfind("login-secondary", 0) == 0)
    return Secondary(name, tick);
  if (name == "login-resend" || name == "login-change")
    return Validation(name, tick);
  if (name == "login-keys")
    return Keys(tick);
  if (name == "login-choose-cancel")
    return ChooseCancel(tick);
  if (name == "login-controls")
    return Controls(tick);
  if (name == "login-motd-links")
    return MotdLinks(tick);
  // The course ends once the server's file came (record 51), or gives up.
  if (name == "login-motd-late" && (RecordSeen(51) || tick >= GIVE_UP_TICKS))
    End();
  return false;
}
