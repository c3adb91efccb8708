// uihost_run's observer cases against the realm.
//
// "observe-browser" (the outpost world): the test account plays Bram into
// the outpost; once the game view is there and its art is in, a panel over
// the (hidden) view holds the observer browser, which asks the realm for
// its games (141). With them listed (every type, event kind and team
// count) the list and the default game's card are pictured, Observe is
// pressed with the system's mouse (140; the realm's answer enables the
// button again), automatic observing is checked and picks a game after
// 15 s; the browser is opened again (the countdown starts with it) and the
// next pick takes another game of the rotation. Then the observer HUD's
// camera toggle is checked with the mouse (30).
// "observe-hud" (the "observe" world): the player watches the outpost's
// place as a game map; the game view makes the observer HUD; asked for the
// games (141), the realm brings a rival team and the party server says the
// player observes (468); a report of the watched teams (as the character
// client makes it) shows the parties' rosters side by side.
// The log gets:
//   observe listed N                   the games listed once the realm answered
//   observe categories C,C,...         the categories in order
//   observe category C K,K,...         each category's games in order
//   observe button B                   1 when Observe is enabled
//   observe capes A B                  whether the card's capes hold a cape
//   observe picked K                   the automatic pick (the selection)
//   observe camera P                   the camera preference after the click
//   observe rosters N                  the rosters shown
//   observe waiting ...                what was missing when the time ran out
// Pictures: "observe-list" (the browser with the card), "observe-hud" (the
// parties panel).
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charscore.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/observe/observe.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uitabard.h"

namespace {

enum : uint32_t { TICKS_MAX = 220, PLAYER = 100, GAMES = 15, TEAM = 0x7E, RIVALS = 0x7F };
// Frame codes from 200 up keep clear of the root's own children.
enum : int32_t { CODE_PANEL = 213, CODE_BROWSER = 0, CODE_AUTO = 1, SEL_LIST = 1, SEL_OBSERVE = 4, SEL_AUTO = 5 };
constexpr float kPanelX = 20, kPanelY = 20, kPanelW = 560, kPanelH = 460;

bool    s_asked, s_made, s_listed, s_done;
FrameId s_panel;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

FrameId Browser() { return s_panel ? FrameGetChild(s_panel, CODE_BROWSER) : 0; }
FrameId List() { return Browser() ? FrameGetChild(Browser(), SEL_LIST) : 0; }

std::vector<FrameId> Children(FrameId parent) {
  std::vector<FrameId> out;
  for (FrameId f = parent ? FrameGetRelative(parent, FRAME_REL_CHILD_FIRST, 0) : 0; f;
       f = FrameGetRelative(parent, FRAME_REL_CHILD_NEXT, f))
    out.push_back(f);
  return out;
}

FrameId Categories() {
  FrameId page = 0;
  if (FrameId view = List() ? FrameGetChild(List(), 0) : 0)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

uint32_t Listed() {
  std::vector<uint32_t> keys;
  ObKeysMsg             msg = {OB_KEYS_ALL, &keys};
  if (List())
    FrameSendMessage(List(), OB_LIST_KEYS, &msg, nullptr);
  return (uint32_t)keys.size();
}

void Click(FrameId frame) {
  if (!frame) {
    LogMsg(1, "uihost: observe nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

// The left edge of a check box: its box.
void ClickBox(FrameId frame) {
  if (!frame) {
    LogMsg(1, "uihost: observe nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, 0.03f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void Finish() {
  UiHostPointerRestore();
  LogMsg(1, "uihost: observe case done");
  s_done = true;
}

void LogButton() {
  const FrameId b = Browser() ? FrameGetChild(Browser(), SEL_OBSERVE) : 0;
  LogMsg(1, "uihost: observe button %d", b && FrameIsEnabled(b) ? 1 : 0);
}

void CameraDone() {
  LogMsg(1, "uihost: observe camera %u", PrefGetFlag(OB_PREF_AUTO_CAMERA));
  Finish();
}

void Camera() {
  LogButton();
  const FrameId hud = FrameCreate(s_panel, 0, CODE_AUTO, ObAutoProc, 0, nullptr);
  FrameSetRectOrigin(hud, FramePoint{kPanelW - 150, kPanelH - 70}, FramePoint{140, 60});
  FrameLayoutPass();
  UiHostAfter(0.5f, [] {
    ClickBox(FrameGetChild(FrameGetChild(s_panel, CODE_AUTO), 0));
    UiHostAfter(1.0f, CameraDone);
  });
}

void OpenBrowser();

void SecondPick() { UiHostAfter(1.0f, Camera); }

// The browser opened again: automatic observing is on, its countdown starts.
void Reopen() {
  LogButton();
  FrameDestroy(Browser());
  OpenBrowser();
  UiHostAfter(17.0f, SecondPick);
}

void AutoOn() {
  ClickBox(FrameGetChild(FrameGetChild(Browser(), SEL_AUTO), 0));
  UiHostAfter(17.0f, Reopen);
}

void Observe() {
  Click(Browser() ? FrameGetChild(Browser(), SEL_OBSERVE) : 0);
  UiHostAfter(1.5f, [] {
    LogButton();
    AutoOn();
  });
}

void Picture() {
  // The default game's teams both play under capes.
  if (FrameId card = List() ? FrameGetChild(List(), 1) : 0)
    LogMsg(1, "uihost: observe capes %d %d", UiTabardGetId(FrameGetChild(card, 5)) ? 1 : 0,
           UiTabardGetId(FrameGetChild(card, 6)) ? 1 : 0);
  MathRect panel;
  FrameGetRect(&panel, s_panel);
  UiHostPicture("observe-list", &panel, 1);
  UiHostAfter(0.5f, Observe);
}

void LogList() {
  std::string order;
  for (FrameId c : Children(Categories())) {
    order += (order.empty() ? "" : ",") + std::to_string(FrameGetChildCode(c));
    std::string keys;
    for (FrameId e : Children(FrameGetChild(c, 1)))
      keys += (keys.empty() ? "" : ",") + std::to_string((uint32_t)FrameGetChildCode(e) & 0xFFFF);
    LogMsg(1, "uihost: observe category %d %s", FrameGetChildCode(c), keys.c_str());
  }
  LogMsg(1, "uihost: observe listed %u", Listed());
  LogMsg(1, "uihost: observe categories %s", order.c_str());
  LogButton();
}

void OpenBrowser() {
  const FrameId b = FrameCreate(s_panel, 0, CODE_BROWSER, GmObserveSelectProc, 0, L"ObserveSelect");
  FrameSetRectOrigin(b, FramePoint{10, 10}, FramePoint{kPanelW - 20, kPanelH - 20});
  FrameLayoutPass();
}

void MakePanel() {
  FrameShow(View(), false);
  s_panel = FrameCreate(FrameGetChild(0, 0), 0, CODE_PANEL, UiCtlPanelProc, 0, L"UiHostObserve");
  FrameSetRectOrigin(s_panel, FramePoint{kPanelX, kPanelY}, FramePoint{kPanelW, kPanelH});
  OpenBrowser();
  s_made = true;
}

void OnArtIn() {
  UiHostPointerKeep();
  UiHostMouse(0, UiHostScreenPoint(FrameGetChild(0, 0), 0.98f, 0.02f));
  MakePanel();
}

// ---- the observer HUD

void HudPicture() {
  const FrameId hud = FrameGetChild(View(), GM_CHILD_OBSERVED_PARTIES);
  const FrameId panel = hud ? FrameGetChild(hud, 0) : 0;
  uint32_t      shown = 0;
  for (FrameId r : Children(panel))
    shown += FrameIsShown(r);
  LogMsg(1, "uihost: observe rosters %u", shown);
  UiHostLogRect("observe hud", hud);
  UiHostLogRect("observe panel", panel);
  for (FrameId r : Children(panel))
    UiHostLogRect("observe roster", r);
  if (panel) {
    MathRect rect;
    FrameGetRect(&rect, panel);
    UiHostPicture("observe-hud", &rect, 1);
  }
  UiHostAfter(0.5f, Finish);
}

// The watched teams as the character client reports them: the rivals
// first, then the realm's own team, each shown by its first party's roster.
void Teams() {
  const uint32_t         tokens[] = {RIVALS, TEAM};
  CharCliObserverRankMsg msg      = {2, tokens};
  FrameBroadcastMessage(CHAR_UI_OBSERVER_RANK, &msg, nullptr);
  UiHostWhenArtReady(HudPicture);
}

}  // namespace

UiHostCaseStep UiHostObserveCase(const char* name, unsigned tick) {
  const bool hud = !strcmp(name, "observe-hud");
  if (strcmp(name, "observe-browser") && !hud)
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  bool                 inPlay = false;
  const UiHostCaseStep step = UiHostPlayCaseStart(name, name, tick, TICKS_MAX, L"UiHostObserve", L"Bram", &inPlay);
  if (!inPlay) {
    if (step == UIHOST_CASE_DONE)
      LogMsg(1, "uihost: observe waiting: view %d observer %d games %u listed %u made %d parties %u %u", View() ? 1 : 0,
             MissionCliIsObserver() ? 1 : 0, MissionCliObserveGetCount(), Listed(), s_made ? 1 : 0,
             MissionCliTeamGetParty(TEAM, 0), MissionCliTeamGetParty(RIVALS, 0));
    return step;
  }
  if (hud) {
    if (!s_made && View() && MissionCliIsObserver() && FrameGetChild(View(), GM_CHILD_OBSERVED_PARTIES)) {
      s_made = true;
      MissionCliRequestObserveList();
    }
    if (!s_asked && View() && MissionCliIsObserver() && FrameGetChild(View(), GM_CHILD_OBSERVED_PARTIES) &&
        FrameGetChild(FrameGetChild(View(), GM_CHILD_OBSERVED_PARTIES), 0) && MissionCliTeamGetParty(TEAM, 0) &&
        MissionCliTeamGetParty(RIVALS, 0)) {
      s_asked = true;
      UiHostWhenArtReady(Teams);
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_asked && View() && CharCliAgentGetControlled() == PLAYER && MissionCliObserveGetCount() >= 2) {
    s_asked = true;
    UiHostWhenArtReady(OnArtIn);
  }
  if (s_made && !s_listed && Listed() == GAMES) {
    s_listed = true;
    LogList();
    UiHostWhenArtReady(Picture);
  }
  return UIHOST_CASE_GOES_ON;
}
