// uihost_run.exe's login cases (uihost_login.h): what a player does on the
// login screen, through the window's keyboard and the screen's buttons.
#include "ov/ui/testing/uihost_login.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/account/account.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uiroot.h"

namespace {

// Drives one named login case tick by tick and writes what happens to the log as "uihost:" lines.
// UiHostLoginCase picks the case; UiHostLoginTick then sets up the watchers, types the password
// and clicks login, and afterwards polls with Watch and answers dialogs with Act until End has
// been called and a short countdown has run. Between ticks WatchProc and GameWatchProc log passing
// records and notifications and may call End too. Both sides share the static state below, above
// all s_ended and s_pictureOf, which holds the countdown back until a rendered frame has been
// saved.
enum : int32_t { PREGAME_CHILD_LOGIN = 0, WATCH_CODE = 101 };
// Child codes count only under their own parent: 2 is accept in the Eula dialog and submit in the
// matrix card.
enum : int32_t {
  EULA_ACCEPT = 2,
  EULA_DECLINE = 3,
  MATRIX_CANCEL = 1,
  MATRIX_SUBMIT = 2,
  MATRIX_KEYPAD = 6,
  CHOOSE_BUTTON = 3,
  VALIDATION_CONTINUE = 3,
};
enum : uint32_t { NET_CANCEL_NOTIFY = 7, LAST_TICK = 48 };
enum : int32_t { LOGIN_BOX_SHOWN_AS_247 = 10, BOXES = 4 };

// Indexed by the dialog number that Dialog() adds to its base, so the names must keep the order of
// the DLG_ constants.
const char* const kDialogNames[DIALOGS] = {"Eula",           "Login",         "MatrixCard", "Rename",
                                           "ValidationError", "ChooseAccount", "SecondaryAuth"};

std::string s_case;
// s_started and s_ended are never set back, so one process runs one case.
bool        s_started, s_submitted, s_acted, s_ended;
// Advances only while no picture is pending and no step is running. A case that Watch ends on tick
// 10 counts 1 there and 2 on tick 11, and stops on tick 12 when the count reaches 3.
unsigned    s_endTick;
bool        s_open[DIALOGS];
bool        s_netCancelSeen;
// Starts at -1 so that the first count is logged even when it is 0.
int         s_motdItems = -1;
// One entry for each of the BOXES, in the order of the arrays in Watch; it has to grow with them.
bool        s_boxSeen[4];
// Nonzero while a picture has been asked for and not yet saved.
FrameId     s_pictureOf;
std::string s_pictureName;
std::vector<std::string> s_pictured;

FrameId Root() { return FrameGetChild(0, 0); }
FrameId Game() { return FrameGetChild(Root(), UI_ROOT_CHILD_GAME); }

}  // namespace

namespace uihost_login {

FrameId LoginFrame() { return FrameGetChild(FrameGetChild(Game(), UI_GAME_CHILD_PREGAME), PREGAME_CHILD_LOGIN); }
// Looked up anew on each call because dialogs come and go during a case; Watch and Act take 0 to
// mean that the dialog is closed.
FrameId Dialog(uint32_t dialog) { return FrameGetChild(LoginFrame(), (int32_t)(dialog + ACCOUNT_DLG_CHILD_BASE)); }

FrameId MotdItems() {
  FrameId items = 0;
  FrameSendMessage(FrameGetChild(FrameGetChild(LoginFrame(), ACCOUNT_FRAME_MOTD), MOTD_CHILD_LIST),
                   CTL_VIEW_MSG_GET_PAGE, nullptr, &items);
  return items;
}

// Only the first call counts. Watch may call this on every tick once the login dialog is back, and
// restarting the countdown each time would keep the case from finishing.
void End() {
  if (!s_ended) {
    s_ended = true;
    s_endTick = 0;
  }
}

// Sends the click notification itself, once the button exists, is visible and is enabled. Act
// keeps the result as its "done" flag, so a button that is not ready yet is tried again on the
// next tick.
bool Click(FrameId button, const char* what) {
  if (!button || !FrameIsVisible(button) || !FrameIsEnabledRecursive(button)) {
    LogMsg(1, "uihost: %s not clickable", what);
    return false;
  }
  LogMsg(1, "uihost: click %s", what);
  FrameNotify(button, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  return true;
}

// The box takes the text as typed and tells its parent it changed.
void Type(FrameId edit, const wchar_t* text) {
  if (!edit)
    return;
  FrameSetFocus(edit);
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
  FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
}

// Only asks for the picture; WatchProc takes it. Each name is accepted once, so Act can call this
// on every tick: the first call sets s_pictureOf, and once that is cleared a repeated call returns
// early and the click goes ahead.
void Picture(FrameId dialog, const char* name) {
  for (const std::string& done : s_pictured)
    if (done == name)
      return;
  s_pictured.push_back(name);
  s_pictureOf = dialog;
  s_pictureName = name;
}

bool PicturePending() { return s_pictureOf != 0; }

// Holds each code once. WatchProc lets exactly eight codes through, so eight entries suffice; a
// ninth code needs a larger array and limit.
uint32_t s_recordsSeen[8];
unsigned s_recordsSeenCount;

bool RecordSeen(uint32_t code) {
  for (unsigned i = 0; i < s_recordsSeenCount; ++i)
    if (s_recordsSeen[i] == code)
      return true;
  return false;
}

}  // namespace uihost_login

namespace {

using namespace uihost_login;

// The account and password control inside the login dialog's page.
FrameId LoginControl() {
  FrameId pages = FrameGetChild(FrameGetChild(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_PAGES), 0);
  return pages ? CtlPageGetPageFrame(pages, 0) : 0;
}


// Application records the screens take, and the frames' read-back.
int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP) {
    const FrameAppRecord* app = static_cast<const FrameAppRecord*>(data);
    if (app->code == 10 || app->code == 14 || app->code == 15 || app->code == 16 || app->code == 17 ||
        app->code == 51 || app->code == 191 || app->code == 205) {
      // Stays 0 for a record without data or shorter than four bytes, and is logged so.
      uint32_t first = 0;
      if (app->data && app->bytes >= 4)
        memcpy(&first, app->data, 4);
      LogMsg(1, "uihost: record %u %u", app->code, first);
      if (!RecordSeen(app->code) && s_recordsSeenCount < 8)
        s_recordsSeen[s_recordsSeenCount++] = app->code;
      if (app->code == 14 && app->bytes >= LOGIN_RECORD_AT_EMAIL + 2 * ACCOUNT_NAME_CHARS) {
        const uint8_t* b = static_cast<const uint8_t*>(app->data);
        // One zeroed element more than the field, so a name that fills it still ends in a null.
        // Characters are put together low byte first: bytes 41 00 give "A".
        wchar_t account[ACCOUNT_NAME_CHARS + 1] = {};
        for (uint32_t i = 0; i < ACCOUNT_NAME_CHARS; ++i)
          account[i] = (wchar_t)(b[LOGIN_RECORD_AT_EMAIL + 2 * i] | b[LOGIN_RECORD_AT_EMAIL + 2 * i + 1] << 8);
        LogMsgW(1, L"uihost: record account %s", account);
      }
      if (app->code == 14 && first == 1)
        End();  // the wait was cancelled
    }
  } else if (hdr->msgId == FRAME_MSG_RENDER_DONE && s_pictureOf && UiHostArtReady()) {
    const FrameId of = s_pictureOf;
    // Cleared before the frame is read, so that one request saves one frame.
    s_pictureOf = 0;
    const GrDims dims = {GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT)};
    std::vector<uint32_t> pixels((size_t)dims.width * dims.height);
    GrDeviceReadFrame(nullptr, GR_FORMAT_ARGB_8888, dims, pixels.data());
    const std::wstring file(s_pictureName.begin(), s_pictureName.end());
    // The file holds width, height and then four bytes per pixel: 800 by 600 gives 8 + 1,920,000
    // bytes.
    if (FILE* f = _wfopen((file + L".raw").c_str(), L"wb")) {
      fwrite(&dims.width, 4, 1, f);
      fwrite(&dims.height, 4, 1, f);
      fwrite(pixels.data(), 4, pixels.size(), f);
      fclose(f);
    }
    // The dialog's rectangle in pixels of the frame read back (y up).
    MathRect r;
    FrameGetRect(&r, of);
    float sx, sy;
    UiHostPixelsPerUnit(&sx, &sy);
    // Adding 0.5 before the cast rounds to the nearest pixel: 10.4 becomes 10 and 10.6 becomes 11.
    LogMsg(1, "uihost: picture %s %d %d %d %d", s_pictureName.c_str(), (int)(r.x0 * sx + 0.5f),
           (int)(r.y0 * sy + 0.5f), (int)(r.x1 * sx + 0.5f), (int)(r.y1 * sy + 0.5f));
  }
  return FrameCallNextProc(hdr, data, result);
}

// The pregame's notifications to the game root.
int GameWatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->childCode == UI_GAME_CHILD_PREGAME) {
      LogMsg(1, "uihost: game root notified %u", n->notifyId);
      if (n->notifyId == 11)
        End();
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

// Runs before the password is typed, so that the watchers are in place for the records and
// notifications the login brings.
void Start(FrameId login) {
  s_started = true;
  if (FrameId watch = FrameCreate(Root(), 0, WATCH_CODE, WatchProc, 0, L"UiHostLoginWatch")) {
    FrameRegisterMessage(watch, FRAME_MSG_APP);
    FrameRegisterMessage(watch, FRAME_MSG_RENDER_DONE);
  }
  FrameSubclass(Game(), GameWatchProc, 0);
  const FrameId dialog = Dialog(DLG_LOGIN);
  LogMsg(1, "uihost: login dialog %s", dialog && FrameIsVisible(dialog) ? "shown" : "hidden");
  LogMsg(1, "uihost: motd %s", FrameGetChild(login, ACCOUNT_FRAME_MOTD) ? "created" : "none");
  LoginData data = {};
  FrameSendMessage(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_MSG_GET_DATA, &data, nullptr);
  LogMsgW(1, L"uihost: account %s", data.account);
}

// The message of the day's items, logged when their count changes.
void WatchMotd() {
  const FrameId items = MotdItems();
  int n = 0;
  // Counts child codes upwards from 0 and stops at the first gap; 1000 bounds the loop.
  while (items && n < 1000 && FrameGetChild(items, n))
    ++n;
  if (n != s_motdItems)
    LogMsg(1, "uihost: motd items %d", n);
  s_motdItems = n;
}

// Compares with the state of the previous tick and logs only changes, so a dialog that opens and
// closes between two ticks leaves no line.
void Watch(FrameId login) {
  WatchMotd();
  for (uint32_t d = 0; d < DIALOGS; ++d) {
    const bool open = Dialog(d) != 0;
    if (open != s_open[d])
      LogMsg(1, "uihost: dialog %s %s", kDialogNames[d], open ? "open" : "closed");
    s_open[d] = open;
  }
  const FrameId netCancel = FrameGetChild(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_NET_CANCEL);
  if (netCancel && FrameIsShown(netCancel) && !s_netCancelSeen) {
    s_netCancelSeen = true;
    LogMsg(1, "uihost: net cancel shown");
  }
  // The login dialog's error boxes (the one of result 3039 is child 10),
  // and the frame's refused-answer and mail-sent boxes.
  const FrameId boxes[BOXES] = {FrameGetChild(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_ERROR),
                                FrameGetChild(Dialog(DLG_LOGIN), LOGIN_BOX_SHOWN_AS_247),
                                FrameGetChild(login, ACCOUNT_FRAME_BOX_REFUSED),
                                FrameGetChild(login, ACCOUNT_FRAME_BOX_MAIL_SENT)};
  const int32_t codes[BOXES] = {ACCOUNT_LOGIN_ERROR, LOGIN_BOX_SHOWN_AS_247, ACCOUNT_FRAME_BOX_REFUSED,
                                ACCOUNT_FRAME_BOX_MAIL_SENT};
  for (int i = 0; i < BOXES; ++i) {
    // The flag follows the box, so one that closes and comes back is logged again.
    if (boxes[i] && !s_boxSeen[i]) {
      LogMsg(1, "uihost: box %d shown", codes[i]);
      End();
    }
    s_boxSeen[i] = boxes[i] != 0;
  }
  // Declined or cancelled: back on the login dialog.
  bool others = false;
  for (uint32_t d = 0; d < DIALOGS; ++d)
    others = others || (d != DLG_LOGIN && s_open[d]);
  // Without s_acted the case would end at once, as the login dialog can be visible before any step
  // was taken. The test relies on s_open having been refreshed above.
  if (s_acted && !others && Dialog(DLG_LOGIN) && FrameIsVisible(Dialog(DLG_LOGIN)))
    End();
}

void Submit() {
  const FrameId password = FrameGetChild(LoginControl(), ACCOUNT_CTL_EDIT_PASSWORD);
  if (!password) {
    LogMsg(1, "uihost: no password box");
    End();
    return;
  }
  const char*  typed = getenv("OV_UIHOST_PASSWORD");
  std::wstring text;
  // Each byte becomes one character; the cast through unsigned char keeps 0xE9 at 0x00E9 instead
  // of extending its sign. An unset variable gives an empty password, which is still submitted.
  for (const char* c = typed ? typed : ""; *c; ++c)
    text += (wchar_t)(unsigned char)*c;
  Type(password, text.c_str());
  s_submitted = true;
}

// The case's own steps once the login is under way: one per dialog, each
// once.
bool s_actedOn[DIALOGS];

// True when the case name starts with the prefix. "login-validate" matches every prefix because
// that case answers the Eula and matrix dialogs as well.
bool Wants(const char* prefix) { return s_case.rfind(prefix, 0) == 0 || s_case == "login-validate"; }

void Act() {
  if (s_case == "login-cancel") {
    const FrameId netCancel = FrameGetChild(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_NET_CANCEL);
    // s_acted keeps the notification to a single one; the case then ends through record 14 with
    // result 1 or through Watch.
    if (netCancel && FrameIsShown(netCancel) && !s_acted) {
      LogMsg(1, "uihost: cancel the wait");
      FrameNotify(netCancel, NET_CANCEL_NOTIFY, 0, nullptr);
      s_acted = true;
    }
    return;
  }
  const FrameId validation = Dialog(DLG_VALIDATION_ERROR);
  if (s_case == "login-validate" && validation && !s_actedOn[DLG_VALIDATION_ERROR]) {
    // The "continue" link of the dialog's text.
    LogMsg(1, "uihost: click continue");
    FrameNotify(FrameGetChild(validation, VALIDATION_CONTINUE), CTL_TEXTML_NOTIFY_LINK_CLICK, 0, nullptr);
    s_actedOn[DLG_VALIDATION_ERROR] = s_acted = true;
  }
  const FrameId eula = Dialog(DLG_EULA);
  if (Wants("login-eula-") && eula && !s_actedOn[DLG_EULA]) {
    const FrameId accept = FrameGetChild(eula, EULA_ACCEPT);
    // Declining waits for the accept button too, so the picture is taken with the text in place.
    if (!FrameIsEnabled(accept))
      return;  // the text is still on its way
    Picture(eula, "eula");
    if (s_pictureOf)
      return;
    const bool yes = s_case != "login-eula-decline";
    s_actedOn[DLG_EULA] = s_acted =
        Click(yes ? accept : FrameGetChild(eula, EULA_DECLINE), yes ? "accept" : "decline");
  }
  const FrameId matrix = Dialog(DLG_MATRIX_CARD);
  if (Wants("login-matrix") && matrix && !s_actedOn[DLG_MATRIX_CARD]) {
    Picture(matrix, "matrix");
    if (s_pictureOf)
      return;
    if (s_case == "login-matrix-cancel") {
      s_actedOn[DLG_MATRIX_CARD] = s_acted = Click(FrameGetChild(matrix, MATRIX_CANCEL), "matrix cancel");
      return;
    }
    const FrameId keypad = FrameGetChild(matrix, MATRIX_KEYPAD);
    // The keypad's child codes are used as the digits, entering 1, 2, 3 before the submit.
    for (int32_t digit : {1, 2, 3})
      Click(FrameGetChild(keypad, digit), "digit");
    s_actedOn[DLG_MATRIX_CARD] = s_acted = Click(FrameGetChild(matrix, MATRIX_SUBMIT), "submit");
  }
  const FrameId choose = Dialog(DLG_CHOOSE_ACCOUNT);
  if (s_case == "login-choose" && choose && !s_actedOn[DLG_CHOOSE_ACCOUNT]) {
    Picture(choose, "choose");
    if (s_pictureOf)
      return;
    s_actedOn[DLG_CHOOSE_ACCOUNT] = s_acted = Click(FrameGetChild(choose, CHOOSE_BUTTON), "choose");
  }
}

}  // namespace

// A null name counts as empty. The name is stored even when the answer is false; "login" and
// "login-eula-decline" match, "login2" does not.
bool UiHostLoginCase(const char* name) {
  s_case = name ? name : "";
  return s_case == "login" || s_case.rfind("login-", 0) == 0;
}

// Returns true while the case has to go on. The first call from tick 4 on only sets up; watching
// starts with the next.
bool UiHostLoginTick(unsigned tick) {
  if (tick < 4)
    return true;
  const FrameId login = LoginFrame();
  const bool    second = UiHostLogin2Case(s_case);
  if (!login) {
    // Past the login screen a case of uihost_login2_run.cpp may go on.
    if (s_started && second && UiHostLogin2Step(s_case, tick))
      return true;
    LogMsg(1, "uihost: no login frame");
    return false;
  }
  if (!s_started) {
    Start(login);
    if (s_case == "login-screen") {
      Picture(Dialog(DLG_LOGIN), "login");
      End();
    } else if (s_case != "login-motd" && UiHostLogin2LogsIn(s_case)) {
      Submit();
    }
    if (second)
      UiHostLogin2Step(s_case, tick);
    return true;
  }
  Watch(login);
  // The password was typed on the tick before, which gives the button time to react before its
  // state is logged and it is clicked.
  if (s_submitted && tick == 5) {
    LoginData data = {};
    FrameSendMessage(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_MSG_GET_DATA, &data, nullptr);
    const FrameId button = FrameGetChild(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_BTN_LOGIN);
    LogMsg(1, "uihost: password of %u characters, button %s %s", (unsigned)wcslen(data.password),
           button && FrameIsVisible(button) ? "visible" : "hidden",
           button && FrameIsEnabledRecursive(button) ? "enabled" : "disabled");
    Click(FrameGetChild(Dialog(DLG_LOGIN), ACCOUNT_LOGIN_BTN_LOGIN), "login");
    return true;
  }
  if (!s_ended)
    Act();
  // Called after the end as well: as long as it returns true the countdown stands still.
  const bool stepping = second && UiHostLogin2Step(s_case, tick);
  // The message of the day: the server's file arrives with the hello.
  if (s_case == "login-motd" && tick >= 8)
    End();
  // Two ticks more once it ended, for what follows to show in the log.
  if (s_ended && !s_pictureOf && !stepping && ++s_endTick > 2)
    return false;
  // Bounds the case while the login frame exists, even if a picture is still pending or a step
  // still runs.
  if (tick >= LAST_TICK) {
    LogMsg(1, "uihost: case ended by its timer");
    return false;
  }
  return true;
}
