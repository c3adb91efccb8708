// uihost_run's character select cases ("charsel..."): the test account is
// logged in through the game-server client, the pregame screen shows
// character select, and the case selects, plays, deletes, sorts, steps
// through the cards with the arrow keys or asks to play a character that
// must be renamed first. What the screen shows before and
// after goes to the log: the UI state, the buttons, the selected card, the
// saved slot order and the results of the server's records.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 60, PARTS_TICKS_MAX = 120, DELETE_BUTTON = 12 };

bool     s_loggedIn;
unsigned s_shownAt;
uint8_t  s_loginRecord[GC_LOGIN_RESULT_BYTES];

uint32_t Word0(const FrameAppRecord* r) {
  const uint8_t* p = static_cast<const uint8_t*>(r->data);
  return p && r->bytes >= 4 ? (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24) : 0xFFFFFFFF;
}

// Watches the server's records: the login's, the delete's and the play's.
int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP && data) {
    const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
    if (r->code == GC_RECORD_LOGIN || r->code == GC_RECORD_CHAR_DELETE || r->code == GC_RECORD_SELECT)
      LogMsg(1, "uihost: charsel record %u result %u", r->code, Word0(r));
    if (r->code == GC_RECORD_LOGIN && Word0(r) == 0 && r->bytes >= GC_LOGIN_RESULT_BYTES) {
      memcpy(s_loginRecord, r->data, GC_LOGIN_RESULT_BYTES);
      s_loggedIn = true;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Pregame() {
  FrameId game = Game();
  return game ? FrameGetChild(game, UI_GAME_CHILD_PREGAME) : 0;
}
FrameId Screen() {
  FrameId pregame = Pregame();
  return pregame ? FrameGetChild(pregame, 1) : 0;
}

void LogState(const char* when) {
  FrameId screen = Screen();
  LogMsg(1, "uihost: charsel %s state %d", when, UiGetState());
  if (!screen)
    return;
  for (int32_t code : {7, 8, 10, 11, 12, 16}) {
    FrameId button = FrameGetChild(screen, code);
    LogMsg(1, "uihost: charsel %s button %d %s %s", when, code, button && FrameIsShown(button) ? "shown" : "hidden",
           button && FrameIsEnabled(button) ? "enabled" : "disabled");
  }
  uint32_t index = 0xFFFFFFFF;
  FrameSendMessage(screen, UI_CHAR_SELECT_MSG_GET_SELECTED, nullptr, &index);
  LogMsg(1, "uihost: charsel %s selected %u", when, index);
  std::string order;
  for (const wchar_t* p = PrefGetString(PREF_STRING_SLOT_ORDER); p && *p; ++p)
    order += (order.empty() ? "" : ",") + std::to_string((unsigned)*p);
  LogMsg(1, "uihost: charsel %s order %s", when, order.empty() ? "-" : order.c_str());
  LogMsg(1, "uihost: charsel %s sort %d", when, PrefGetEnum(PREF_ENUM_CHAR_SORT_ORDER));
  for (int32_t code : {UI_CHAR_SELECT_CHILD_DELETE_DLG, UI_CHAR_SELECT_CHILD_RENAME, UI_CHAR_SELECT_CHILD_ERROR})
    if (FrameGetChild(screen, code))
      LogMsg(1, "uihost: charsel %s child %d", when, code);
}

void Act(const std::string& name) {
  FrameId screen = Screen();
  if (name == "charsel-play") {
    FrameSendMessage(screen, UI_CHAR_SELECT_MSG_PLAY, (void*)L"Bram", nullptr);
  } else if (name == "charsel-rename") {
    FrameSendMessage(screen, UI_CHAR_SELECT_MSG_PLAY, (void*)L"Cato", nullptr);
  } else if (name == "charsel-arrows") {
    // Two steps to the right through the device window, as the player's
    // keys: the extended key of scan code 0x4D.
    HWND         window = static_cast<HWND>(GrDeviceGetWindow(nullptr));
    const LPARAM down   = 1 | 0x4D << 16 | 1 << 24;
    for (int i = 0; i < 2; ++i) {
      PostMessageW(window, WM_KEYDOWN, VK_RIGHT, down);
      PostMessageW(window, WM_KEYUP, VK_RIGHT, down | (LPARAM)0xC0000000);
    }
  } else if (name == "charsel-sort") {
    // The sort box's list: the third mode chosen.
    FrameId list = FrameGetChild(FrameGetChild(screen, UI_CHAR_SELECT_CHILD_SORT), 0);
    FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, 2, nullptr);
  } else if (name == "charsel-delete") {
    FrameSendMessage(screen, UI_CHAR_SELECT_MSG_SELECT, (void*)L"Bram", nullptr);
    FrameSendMessage(FrameGetChild(screen, DELETE_BUTTON), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    // The delete dialog confirmed with the name typed.
    if (FrameId dialog = FrameGetChild(screen, UI_CHAR_SELECT_CHILD_DELETE_DLG))
      FrameNotify(dialog, 6, 0, (void*)L"Bram");
  }
}

}  // namespace

bool UiHostCharSelCase(const std::string& name) { return name.rfind("charsel", 0) == 0; }

// From the fourth tick; false once the case has ended.
bool UiHostCharSelTick(const std::string& name, unsigned tick) {
  if (tick == 4) {
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 101, WatchProc, 0, L"UiHostCharSel"))
      FrameRegisterMessage(watch, FRAME_MSG_APP);
    GcApiLogin(L"tester", L"secret", nullptr);
    return true;
  }
  if (tick >= (name == "charsel-parts" ? PARTS_TICKS_MAX : TICKS_MAX)) {
    LogMsg(1, "uihost: case ended by its timer");
    EventQuit();
    return false;
  }
  if (!s_loggedIn)
    return true;
  if (!s_shownAt) {
    // As the login screen ends a login: the account's preferences load and
    // character select shows.
    if (!Screen())
      UiGameOnLoginComplete(Game(), s_loginRecord);
    s_shownAt = tick;
    return true;
  }
  if (name == "charsel-parts") {
    // The slots' characters are built once the world pack's parts are in.
    if (tick == s_shownAt + 2) {
      LogState("before");
      // The scene's camera flies to the selected character on springs that
      // settle in about three seconds: the picture waits for it to rest.
      UiHostWhenArtReady([] {
        LogMsg(1, "uihost: charsel parts in");
        UiHostAfter(4.0f, [] {
          UiHostPicture("charsel-character", nullptr, 8);
          UiHostAfter(0.5f, [] { EventQuit(); });
        });
      });
    }
    return true;
  }
  if (tick == s_shownAt + 2) {
    LogState("before");
    Act(name);
  } else if (tick == s_shownAt + 8) {
    LogState("after");
    EventQuit();
    return false;
  }
  return true;
}
