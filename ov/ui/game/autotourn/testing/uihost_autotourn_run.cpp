// uihost_run's tournament window case ("autotourn"), against the realm in
// the test's process with its outpost world and its tournaments (7, 8 of
// type 0 ahead, 9 of type 1 under way with two instances, the player's
// party in the second): the test account logs in and character select
// plays Bram; in the outpost the window opens as the game view toggles it.
// Then, with the system's mouse: tournament 9's row, View, the instance
// list opened and instance 1 chosen, then instance 2 again at once, the
// order menu opened and the paired order chosen, Close. The log gets:
//   autotourn shown S                 the window's answer to 0x10000186
//   autotourn rows CODES              the list's rows, first to last
//   autotourn selected T              the list's selection
//   autotourn markers CODES           the rows marked as entered
//   autotourn picked T                the selection after the click on 9
//   autotourn parties P INSTANCE I    the parties pane shown, its instance
//   autotourn chose I                 an instance chosen with the mouse
//   autotourn instance I              the drop list's instance after it
//   autotourn spaced U MS             instance 2 asked for again MS after
//                                     its last request: U 1 when no new
//                                     request went out (within 2,000 ms)
//   autotourn again U MS I            the same after Back and View at once,
//                                     on the remembered instance I
//   autotourn order V                 the order preference after the menu
//   autotourn listing L               categories and row modes (paired)
//   autotourn closed S                the answer to 0x10000186 after Close
// Pictures of the window: "autotourn-list" (the list with tournament 9's
// detail), "autotourn-pairs" (instance 2's parties paired).
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/autotourn/atnwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 200, PLAYER = 100, TOURN = 9, UI_TOGGLE = 0x1000016A };
enum : int32_t { AUTOTOURN_DIALOG = 18 + 9 };

unsigned s_inGameAt, s_openAt;
bool     s_done;
uint32_t s_lastRequest, s_clickAt;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? FrameGetChild(View(), AUTOTOURN_DIALOG) : 0; }
FrameId ListPane() { return FrameGetChild(Window(), 1); }
FrameId PartiesPane() { return FrameGetChild(Window(), 0); }
FrameId Page(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}
FrameId Rows() { return Page(FrameGetChild(FrameGetChild(ListPane(), 3), 0)); }
FrameId Item(FrameId list, uint32_t code) {
  FrameId item = 0;
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((uintptr_t)code), &item);
  return item;
}
std::string Codes(FrameId list, FrameId* last = nullptr) {
  std::string          out;
  FrameId              item = 0;
  int32_t              code = 0;
  CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    out += (out.empty() ? "" : ",") + std::to_string(code);
    if (last)
      *last = item;
    FrameId              next  = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    item = next;
  }
  return out;
}

// The party rows as "category:mode,mode|category:...".
std::string Listing() {
  std::string          out;
  FrameId              categories = Page(FrameGetChild(FrameGetChild(PartiesPane(), 6), 0));
  FrameId              item = 0;
  int32_t              code = 0;
  CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  if (categories)
    FrameSendMessage(categories, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    out += (out.empty() ? "" : "|") + std::to_string(code) + ":";
    FrameId              rows = FrameGetChild(item, 1), row = 0;
    int32_t              rcode = 0;
    CtlFrameListRelative rr    = {CTL_FRAMELIST_FIRST, 0, &row, &rcode};
    if (rows)
      FrameSendMessage(rows, CTL_FRAMELIST_MSG_GET_RELATIVE, &rr, nullptr);
    bool first = true;
    while (row) {
      uint32_t mode = 9;
      FrameSendMessage(row, ATN_PROW_MSG_GET_MODE, nullptr, &mode);
      out += (first ? "" : ",") + std::to_string(mode);
      first = false;
      FrameId              next  = 0;
      CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, rcode, &next, &rcode};
      FrameSendMessage(rows, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
      row = next;
    }
    FrameId              next  = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
    FrameSendMessage(categories, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    item = next;
  }
  return out;
}

uint32_t Shown() {
  uint32_t reply = 0;
  FrameBroadcastMessage(ATN_UI_QUERY_SHOWN, nullptr, &reply);
  return reply;
}

// The mission client's time of the last request or commit of an instance.
uint32_t InstanceTime(uint32_t instance) {
  const MissionCliTournament* t = MissionCliGetTournament(TOURN);
  if (t)
    for (const MissionCliTournInstance* i : t->instances)
      if (i->id == instance)
        return i->time;
  return 0;
}

void Click(FrameId frame, float fx = 0.5f, float fy = 0.5f) {
  if (!frame) {
    LogMsg(1, "uihost: autotourn nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, fx, fy);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void Picture(const char* name) {
  MathRect r;
  FrameGetRect(&r, Window());
  UiHostPicture(name, &r, 1);
}

FrameId DropList() { return FrameGetChild(PartiesPane(), 4); }
// The open drop list's popup has one row per instance: the pointer first
// rests on the popup (its rows laid out once more), then the point of the
// instance's row is found by the list's own hit test, up its middle.
uint32_t s_choice;
void ClickChoice() {
  const FrameId popup  = FrameGetChild(DropList(), 0);
  const float   middle = UiHostListRowMiddle(popup, s_choice - 1);
  s_clickAt = TimeGetMs();
  Click(middle < 0 ? 0 : popup, 0.5f, middle);
  LogMsg(1, "uihost: autotourn chose %u", s_choice);
  UiHostAfter(0.3f, [] {
    LogMsg(1, "uihost: autotourn instance %d", CtlDropListGetSelection(DropList()) + 1);
  });
}
void ChooseInstance(uint32_t instance) {
  s_choice = instance;
  if (FrameId popup = FrameGetChild(DropList(), 0))
    UiHostMouse(0, UiHostScreenPoint(popup, 0.5f, 0.5f));
  UiHostAfter(0.4f, ClickChoice);
}

void Finish() {
  Click(FrameGetChild(PartiesPane(), 2));
  UiHostAfter(0.5f, [] {
    LogMsg(1, "uihost: autotourn closed %u", Shown());
    UiHostPointerRestore();
    s_done = true;
  });
}

void Pairs() {
  LogMsg(1, "uihost: autotourn order %u", PrefGetValue(ATN_PREF_PARTY_SORT));
  LogMsg(1, "uihost: autotourn listing %s", Listing().c_str());
  UiHostWhenArtReady([] {
    Picture("autotourn-pairs");
    UiHostAfter(0.5f, Finish);
  });
}

void ChooseOrder() {
  FrameId menu = FrameGetChild(PartiesPane(), 5), button = 0;
  if (menu)
    FrameSendMessage(menu, UI_DROPMENU_MSG_GET_BUTTON, nullptr, &button);
  Click(button);
  UiHostAfter(0.5f, [] {
    // The entries: server order, then pairs.
    FrameId menu = FrameGetChild(PartiesPane(), 5), last = 0;
    Codes(FrameGetChild(menu, 1), &last);
    Click(last);
    UiHostAfter(1.0f, Pairs);
  });
}

// Back to the list and View again at once: the remembered instance 2 is
// asked for within 2,000 ms of its last request, which the mission client
// does not send.
void BackAndViewAgain() {
  s_lastRequest = InstanceTime(2);
  Click(FrameGetChild(PartiesPane(), 1));
  UiHostAfter(0.4f, [] {
    s_clickAt = TimeGetMs();
    Click(FrameGetChild(ListPane(), 1));
    UiHostAfter(0.6f, [] {
      LogMsg(1, "uihost: autotourn again %u %u %d", InstanceTime(2) == s_lastRequest, s_clickAt - s_lastRequest,
             CtlDropListGetSelection(DropList()) + 1);
      UiHostAfter(0.4f, ChooseOrder);
    });
  });
}

void BackToTwo() {
  s_lastRequest = InstanceTime(2);
  Click(DropList());
  UiHostAfter(0.6f, [] {
    ChooseInstance(2);
    UiHostAfter(1.0f, [] {
      // The click on instance 2 has been taken: asked for again, or not.
      LogMsg(1, "uihost: autotourn spaced %u %u", InstanceTime(2) == s_lastRequest, s_clickAt - s_lastRequest);
    });
    UiHostAfter(1.4f, BackAndViewAgain);
  });
}

void OnParties() {
  LogMsg(1, "uihost: autotourn parties %u instance %d", FrameIsShown(PartiesPane()),
         CtlDropListGetSelection(DropList()) + 1);
  Click(DropList());
  UiHostAfter(0.6f, [] {
    ChooseInstance(1);
    UiHostAfter(1.0f, BackToTwo);
  });
}

void OnList() {
  int32_t selected = 0;
  LogMsg(1, "uihost: autotourn rows %s", Codes(Rows()).c_str());
  LogMsg(1, "uihost: autotourn selected %d", CtlFrameListGetSelection(Rows(), &selected) ? selected : 0);
  std::string markers;
  for (uint32_t code : {7u, 8u, 9u})
    if (FrameId row = Item(Rows(), code))
      if (FrameGetChild(row, 2))
        markers += (markers.empty() ? "" : ",") + std::to_string(code);
  LogMsg(1, "uihost: autotourn markers %s", markers.c_str());
  // Tournament 9 chosen with the mouse: the list with its detail (fixed
  // dates; the first row's next time follows the clock), then View.
  UiHostPointerKeep();
  UiHostAfter(1.0f, [] {
    Click(Item(Rows(), TOURN));
    UiHostAfter(0.5f, [] {
      int32_t picked = 0;
      LogMsg(1, "uihost: autotourn picked %d", CtlFrameListGetSelection(Rows(), &picked) ? picked : 0);
      UiHostWhenArtReady([] {
        Picture("autotourn-list");
        UiHostAfter(0.5f, [] {
          Click(FrameGetChild(ListPane(), 1));
          UiHostAfter(1.0f, OnParties);
        });
      });
    });
  });
}

}  // namespace

UiHostCaseStep UiHostAutoTournCase(const char* name, unsigned tick) {
  if (strcmp(name, "autotourn"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    UiHostLogin(L"UiHostAutoTourn");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!UiHostPlay(L"Bram", tick))
    return UIHOST_CASE_GOES_ON;
  if (!s_inGameAt) {
    if (View() && CharCliAgentGetControlled() == PLAYER && MissionCliTournCount() >= 3)
      s_inGameAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_inGameAt + 4)
    FrameBroadcastMessage(UI_TOGGLE, nullptr, nullptr);
  if (!s_openAt && Window() && Item(Rows(), TOURN)) {
    s_openAt = tick;
    FrameSetRectOrigin(Window(), FramePoint{60, 80}, FramePoint{560, 560});
    LogMsg(1, "uihost: autotourn shown %u", Shown());
    UiHostAfter(0.5f, OnList);
  }
  return UIHOST_CASE_GOES_ON;
}
