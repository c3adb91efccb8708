// uihost's store cases ("store-..."): an account of the realm logs in through
// the game-server client and the store opens as the game root opens it
// (UiGameCreateStore); the case logs what the store shows and does. Lines
// (after "uihost: "):
//   store record <code> <result>      the store's replies (55, 56) and the login's (14)
//   store state <ui state>            the UI state once the store exists
//   store rows <codes>                the store's rows shown, by child code
//   store child <code> <state>        a child of the store: none, hidden, enabled, disabled
//   store closed                      the game root's child 4 is gone
//   store text <code> <state>         the root's error text (child 0)
//   store language <shown> <primary>  the text language shown and the primary
//   picture store-start               the frame, reduced, in "store-start.bmp"
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gcstore.h"
#include "ov/ui/store/storestate.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uilang.h"

namespace {

enum : uint32_t { UI_MSG_CLOSE_STORE = 0x1000009B, TICKS_MAX = 80, LANGUAGE_REFUSED = 6 };

std::string s_name;
unsigned    s_step;      // the case's course, advanced by its steps
unsigned    s_stepTick;  // the tick the step began
bool        s_loggedIn;
uint32_t    s_opens;     // store-open replies seen
uint32_t    s_catalogs;  // catalog replies seen

uint32_t Word0(const FrameAppRecord* r) {
  uint32_t v = 0xFFFFFFFF;
  if (r->data && r->bytes >= 4)
    memcpy(&v, r->data, 4);
  return v;
}

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP && data) {
    const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
    if (r->code == GC_RECORD_LOGIN || r->code == GC_RECORD_STORE || r->code == GC_RECORD_CATALOG)
      LogMsg(1, "uihost: store record %u %u", r->code, Word0(r));
    s_loggedIn |= r->code == GC_RECORD_LOGIN && Word0(r) == 0;
    s_opens += r->code == GC_RECORD_STORE;
    s_catalogs += r->code == GC_RECORD_CATALOG;
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Store() {
  const FrameId game = Game();
  return game ? FrameGetChild(game, UI_GAME_CHILD_STORE) : 0;
}
FrameId StoreChild(int32_t code) {
  const FrameId store = Store();
  return store ? FrameGetChild(store, code) : 0;
}

const char* State(FrameId f) {
  if (!f || !FrameIsValid(f))
    return "none";
  if (!FrameIsShown(f))
    return "hidden";
  return FrameIsEnabledRecursive(f) ? "enabled" : "disabled";
}

void LogChild(int32_t code) { LogMsg(1, "uihost: store child %d %s", code, State(StoreChild(code))); }

// Rows that exist and are fading or faded in.
void LogRows() {
  std::string rows;
  for (int32_t code = 0; code < (int32_t)STORE_ROWS; ++code) {
    const FrameId row = StoreChild(code);
    if (row && FrameIsValid(row) && FrameIsEnabled(row))
      rows += (rows.empty() ? "" : " ") + std::to_string(code);
  }
  LogMsg(1, "uihost: store rows %s", rows.empty() ? "-" : rows.c_str());
}

void LogLanguage() {
  LogMsg(1, "uihost: store language %u %u", TextGetLanguage(), UiLanguageGetPrimary(UI_LANGUAGE_TEXT));
}

void Open() {
  UiGameStoreRequest request = {7, 0, 0};
  UiGameCreateStore(Game(), request);
  LogMsg(1, "uihost: store state %d", UiGetState());
}

// The box's dialog answers as its OK button does.
void Dismiss(int32_t code) {
  const FrameId box = StoreChild(code);
  LogMsg(1, "uihost: store dismiss %d %s", code, box ? "shown" : "none");
  if (box)
    FrameNotify(FrameGetChild(box, 0), DLG_MSG_NOTIFY_OK, 0, nullptr);
}

void Next() {
  ++s_step;
  s_stepTick = 0;
}

// Waits up to ten seconds for the condition; false when it came.
bool Waiting(bool done, unsigned tick, const char* what) {
  if (done)
    return false;
  if (!s_stepTick)
    s_stepTick = tick;
  if (tick - s_stepTick < 20)
    return true;
  LogMsg(1, "uihost: case gave up waiting for %s", what);
  s_step = 1000;
  return true;
}

// The start page after the catalog, its picture, then the store closed by
// the UI shell's message.
bool ShowsTheStartPage(unsigned tick) {
  switch (s_step) {
    case 0:
      Open();
      LogChild(STORE_CHILD_NET_CANCEL);
      Next();
      return true;
    case 1:
      if (Waiting(s_catalogs > 0, tick, "the catalog"))
        return true;
      Next();
      return true;
    case 2:
      // The rows have faded in by now.
      LogRows();
      LogChild(STORE_CHILD_LOGO);
      LogChild(STORE_CHILD_START_PAGE);
      LogChild(STORE_CHILD_NET_CANCEL);
      LogMsg(1, "uihost: store state %d", UiGetState());
      UiHostPicture("store-start", nullptr, 8);
      Next();
      return true;
    case 3:
      FrameBroadcastMessage(UI_MSG_CLOSE_STORE, nullptr, nullptr);
      Next();
      return true;
    default:
      if (Waiting(!Store(), tick, "the store to close"))
        return true;
      LogMsg(1, "uihost: store closed");
      LogMsg(1, "uihost: store state %d", UiGetState());
      return false;
  }
}

// The open request unanswered (the realm holds its replies): the
// network-cancel dialog shows after 3 seconds and its Cancel closes the
// store.
bool CancelsTheWait(unsigned tick) {
  switch (s_step) {
    case 0:
      Open();
      Next();
      return true;
    case 1: {
      const FrameId wait = StoreChild(STORE_CHILD_NET_CANCEL);
      if (Waiting(wait && FrameIsShown(wait), tick, "the network-cancel dialog"))
        return true;
      LogChild(STORE_CHILD_NET_CANCEL);
      FrameNotify(wait, DLG_MSG_NOTIFY_CANCEL, 0, nullptr);
      Next();
      return true;
    }
    default:
      if (Waiting(!Store(), tick, "the store to close"))
        return true;
      LogMsg(1, "uihost: store closed");
      return false;
  }
}

// The failing store: the first open's result 11 shows its box, whose
// dismissal closes the store; opened again, the catalog fails and its box
// closes the store too.
bool FailsAndCloses(unsigned tick) {
  switch (s_step) {
    case 0:
      Open();
      Next();
      return true;
    case 1:
      if (Waiting(StoreChild(STORE_CHILD_ERROR_RESULT11) != 0, tick, "box 30"))
        return true;
      LogRows();
      Dismiss(STORE_CHILD_ERROR_RESULT11);
      Next();
      return true;
    case 2:
      if (Waiting(!Store(), tick, "the store to close"))
        return true;
      LogMsg(1, "uihost: store closed");
      Open();
      Next();
      return true;
    case 3:
      if (Waiting(StoreChild(STORE_CHILD_ERROR_CATALOG) != 0, tick, "box 28"))
        return true;
      LogRows();
      Dismiss(STORE_CHILD_ERROR_CATALOG);
      Next();
      return true;
    default:
      if (Waiting(!Store(), tick, "the store to close"))
        return true;
      LogMsg(1, "uihost: store closed");
      return false;
  }
}

// A text language the store does not offer: replaced while it is open,
// with the root's error text, and back when it closes.
bool ReplacesTheLanguage(unsigned tick) {
  switch (s_step) {
    case 0:
      UiLanguageSet(LANGUAGE_REFUSED, UI_LANGUAGE_TEXT);
      LogLanguage();
      Open();
      LogLanguage();
      LogMsg(1, "uihost: store text 0 %s", State(FrameGetChild(FrameGetChild(0, 0), 0)));
      Next();
      return true;
    case 1:
      if (Waiting(s_catalogs > 0, tick, "the catalog"))
        return true;
      LogRows();
      FrameBroadcastMessage(UI_MSG_CLOSE_STORE, nullptr, nullptr);
      Next();
      return true;
    default:
      if (Waiting(!Store(), tick, "the store to close"))
        return true;
      LogMsg(1, "uihost: store closed");
      LogLanguage();
      return false;
  }
}

struct Case {
  const char*    name;
  const wchar_t* account;
  bool (*step)(unsigned tick);
};
const Case kCases[] = {
    {"store-open", L"store@realm.example", ShowsTheStartPage},
    {"store-unlinked", L"unlinked@realm.example", ShowsTheStartPage},
    {"store-cancel", L"store@realm.example", CancelsTheWait},
    {"store-error", L"storeerr@realm.example", FailsAndCloses},
    {"store-language", L"store@realm.example", ReplacesTheLanguage},
};
const Case* s_case;

}  // namespace

UiHostCaseStep UiHostStoreCase(const char* name, unsigned tick) {
  if (strncmp(name, "store-", 6))
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    s_name = name;
    for (const Case& c : kCases)
      if (s_name == c.name)
        s_case = &c;
    if (!s_case) {
      LogMsg(1, "uihost: no store case %s", name);
      return UIHOST_CASE_DONE;
    }
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 102, WatchProc, 0, L"UiHostStore"))
      FrameRegisterMessage(watch, FRAME_MSG_APP);
    GcApiLogin(s_case->account, L"secret", nullptr);
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX || s_step >= 1000) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!s_loggedIn)
    return UIHOST_CASE_GOES_ON;
  if (s_case->step(tick))
    return UIHOST_CASE_GOES_ON;
  LogMsg(1, "uihost: case done");
  return UIHOST_CASE_DONE;
}
