// uihost_run's party window case ("party-window"), against the realm's
// outpost world: the test account plays Aria into the outpost, where the
// game view opens the party window (its formation panel) once the party
// client names the own party (the realm names it once the client is in its
// map). The other children of the game view are
// hidden and the window put at a fixed place. Then, with the system's mouse
// and keyboard: "Bram" typed into the invite box and Enter (party message
// 159; the realm's Bram accepts and joins), the picture of the window with
// both players; the mode-1 button (153); Bram selected in the roster and
// removed (167); the invitation of the realm's other party accepted in the
// join panel (154; its player joins); the party left (160, and character
// message 29 for all heroes). The realm's outpost (mission 1, kind 18) has
// no mission to enter: no enter button.
// The log gets:
//   partywnd mission kind K flags F      the outpost's mission row
//   partywnd ready E M J                 the window made: enter button,
//                                        mode selector and join panel shown
//   partywnd players N                   the own party's players after each step
//   partywnd mode M                      the party's mission mode after the click
//   partywnd selected T ID               the roster's selection before the removal
//   partywnd done                        the case ended
//   partywnd waiting ...                 what was missing when the time ran out
// Picture of the window: "party-window".
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charstat.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformrules.h"
#include "ov/ui/game/party/ptformwnd.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 300, PLAYER = 100, BRAM = 6, INVITER = 2 };
constexpr float kWindowX = 300, kWindowY = 120, kWindowW = 320, kWindowH = 460;

bool s_asked, s_made, s_done;
// A wait for the own party's player count, then the next step.
uint32_t s_wantPlayers;
void (*s_afterPlayers)();

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? FrameGetChild(View(), GM_CHILD_PARTY_MAIN) : 0; }
FrameId Formation() { return Window() ? FrameGetChild(Window(), PT_FRAME_CHILD_FORMATION) : 0; }
FrameId FormChild(uint32_t code) { return Formation() ? FrameGetChild(Formation(), (int32_t)code) : 0; }
FrameId InviteChild(uint32_t code) {
  const FrameId invite = FormChild(PT_FORM_CHILD_INVITE);
  return invite ? FrameGetChild(invite, (int32_t)code) : 0;
}
FrameId Roster() {
  FrameId page = 0;
  if (FrameId view = InviteChild(PT_INVITE_CHILD_VIEW))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

bool Ready() {
  return View() && CharCliAgentGetControlled() == PLAYER && PartyCliIsLeader() && PartyCliGetPlayerCount(0) >= 1 &&
         InviteChild(PT_INVITE_CHILD_EDIT) && Roster();
}

void Click(FrameId frame) {
  if (!frame || !FrameIsShown(frame)) {
    LogMsg(1, "uihost: partywnd nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void Type(const wchar_t* text) {
  for (const wchar_t* c = text; *c; ++c) {
    INPUT in[2] = {};
    for (int k = 0; k < 2; ++k) {
      in[k].type       = INPUT_KEYBOARD;
      in[k].ki.wScan   = *c;
      in[k].ki.dwFlags = KEYEVENTF_UNICODE | (k ? KEYEVENTF_KEYUP : 0);
    }
    if (SendInput(2, in, sizeof(INPUT)) != 2)
      LogMsg(2, "uihost: key input refused (%lu)", GetLastError());
  }
}

void WhenPlayers(uint32_t n, void (*next)()) {
  s_wantPlayers  = n;
  s_afterPlayers = next;
}

void LogPlayers() { LogMsg(1, "uihost: partywnd players %u", PartyCliGetPlayerCount(0)); }

void Finish() {
  UiHostPointerRestore();
  LogMsg(1, "uihost: partywnd done");
  s_done = true;
}

void Leave() {
  LogPlayers();
  Click(FormChild(PT_FORM_CHILD_LEAVE));
  WhenPlayers(1, [] {
    LogPlayers();
    UiHostAfter(1.0f, Finish);
  });
}

void Accept() {
  Click(FrameGetChild(FormChild(PT_FORM_CHILD_JOIN), PT_JOIN_CHILD_ACCEPT));
  WhenPlayers(2, Leave);
}

void Remove() {
  PartySelection sel = {};
  FrameSendMessage(Roster(), PT_ROSTER_MSG_SELECTION, nullptr, &sel);
  LogMsg(1, "uihost: partywnd selected %u %u", sel.memberType, sel.id);
  Click(FormChild(PT_FORM_CHILD_REMOVE));
  WhenPlayers(1, Accept);
}

void SelectBram() {
  LogMsg(1, "uihost: partywnd mode %u", PartyCliGetMissionMode() ? 1 : 0);
  const FrameId players = FrameGetChild(Roster(), PT_LIST_PLAYERS);
  const FrameId bram    = players ? FrameGetChild(players, (int32_t)BRAM) : 0;
  const FrameId bar     = bram ? FrameGetChild(bram, 0) : 0;  // its status bar
  // At its left end: the name across its middle takes its own clicks.
  if (bar) {
    const POINT p = UiHostScreenPoint(bar, 0.02f, 0.5f);
    UiHostMouse(0, p);
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
    UiHostMouse(MOUSEEVENTF_LEFTUP, p);
  } else {
    Click(0);
  }
  UiHostAfter(0.5f, Remove);
}

void Mode() {
  const FrameId mode = FormChild(PT_FORM_CHILD_MODE);
  Click(mode ? FrameGetChild(mode, PT_MODE_CHILD_MODE1) : 0);
  UiHostAfter(1.0f, SelectBram);
}

void Picture() {
  MathRect rect;
  FrameGetRect(&rect, Window());
  UiHostPicture("party-window", &rect, 1);
  UiHostAfter(0.5f, Mode);
}

void Joined() {
  LogPlayers();
  UiHostWhenArtReady(Picture);
}

void Invite() {
  Click(InviteChild(PT_INVITE_CHILD_EDIT));
  UiHostAfter(0.3f, [] { Type(L"Bram"); });
  UiHostAfter(0.8f, [] {
    UiHostPressKey(VK_RETURN);
    WhenPlayers(2, Joined);
  });
}

void OnArtIn() {
  UiHostPointerKeep();
  // The window alone over the scene, at a fixed place.
  for (FrameId child = FrameGetRelative(View(), FRAME_REL_CHILD_FIRST, 0); child;
       child = FrameGetRelative(View(), FRAME_REL_CHILD_NEXT, child))
    if (child != Window())
      FrameShow(child, false);
  FrameShow(Window(), true);
  FrameSetRectOrigin(Window(), FramePoint{kWindowX, kWindowY}, FramePoint{kWindowW, kWindowH});
  FrameLayoutPass();
  const auto shown = [](FrameId f) { return f && FrameIsShown(f) ? 1 : 0; };
  LogMsg(1, "uihost: partywnd mission kind %u flags %x", MissionCliGetMissionKind(), MissionCliGetMissionFlags());
  LogMsg(1, "uihost: partywnd ready %d %d %d", shown(FormChild(PT_FORM_CHILD_ENTER)),
         shown(FormChild(PT_FORM_CHILD_MODE)), shown(FormChild(PT_FORM_CHILD_JOIN)));
  s_made = true;
  UiHostAfter(0.5f, Invite);
}

}  // namespace

namespace {

// ---- the observer's window ("party-window-observe") ----
// The realm's observe world: the outpost's place as a game map, watched,
// with team 0x7E (parties 1 and 2) and team 0x7F (the guild party 3). The
// game view makes the observer's window for the observed party, which no
// client names yet: the case makes it as the view would for a torn-off
// party (child 134). Its switch holds a button for each team's first party
// and the last button; party 3's button clicked with the system's mouse
// recolours and retitles the window.
// The log gets:
//   partywnd observe buttons N chosen P   the switch's party buttons and choice
//   partywnd observe chosen P title T     after the click (T: the title decoded)
//   partywnd observe done
// Pictures: "party-window-observe-1" before, "party-window-observe-3" after.
bool    s_obsAsked, s_obsDone;
FrameId s_obsWindow;
constexpr int32_t kTornOff = 134;

FrameId Switch() {
  const FrameId panel = s_obsWindow ? FrameGetChild(s_obsWindow, PT_FRAME_CHILD_OBSERVE) : 0;
  return panel ? FrameGetChild(panel, PT_OBSERVE_CHILD_SWITCH) : 0;
}
uint32_t Chosen() {
  uint32_t party = 0;
  if (FrameId sw = Switch())
    FrameSendMessage(sw, PT_SWITCH_MSG_CHOSEN, nullptr, &party);
  return party;
}
void ObservePicture(const char* name) {
  MathRect rect;
  FrameGetRect(&rect, s_obsWindow);
  UiHostPicture(name, &rect, 1);
}
void ObserveDone() {
  std::string title;
  for (const wchar_t* t = FrameGetTitle(s_obsWindow); t && *t; ++t)
    title += *t < 0x80 ? (char)*t : '?';
  LogMsg(1, "uihost: partywnd observe chosen %u title %s", Chosen(), title.c_str());
  ObservePicture("party-window-observe-3");
  UiHostAfter(0.5f, [] {
    UiHostPointerRestore();
    LogMsg(1, "uihost: partywnd observe done");
    s_obsDone = true;
  });
}
void ObserveClick() {
  Click(Switch() ? FrameGetChild(Switch(), 3 + 1) : 0);
  UiHostAfter(1.0f, [] { UiHostWhenArtReady(ObserveDone); });
}
void ObserveMade() {
  uint32_t buttons = 0;
  for (FrameId c = FrameGetRelative(Switch(), FRAME_REL_CHILD_FIRST, 0); c;
       c = FrameGetRelative(Switch(), FRAME_REL_CHILD_NEXT, c))
    buttons += FrameGetChildCode(c) > 0;
  LogMsg(1, "uihost: partywnd observe buttons %u chosen %u", buttons, Chosen());
  ObservePicture("party-window-observe-1");
  UiHostAfter(0.5f, ObserveClick);
}
void ObserveOpen() {
  UiHostPointerKeep();
  for (FrameId child = FrameGetRelative(View(), FRAME_REL_CHILD_FIRST, 0); child;
       child = FrameGetRelative(View(), FRAME_REL_CHILD_NEXT, child))
    FrameShow(child, false);
  s_obsWindow = FrameCreate(View(), 32, kTornOff, PtFrameProc, 1, L"Party");
  FrameSetRectOrigin(s_obsWindow, FramePoint{kWindowX, kWindowY}, FramePoint{kWindowW, 300});
  FrameLayoutPass();
  UiHostAfter(0.5f, [] { UiHostWhenArtReady(ObserveMade); });
}

// ---- entering ("party-enter", "party-enter-guildhall") ----
// The realm's formation world (the outpost's map as mission 125, kind 5) and
// its guild hall world (mission 22, kind 4): the formation panel shows the
// enter button, clicked with the system's mouse. In the formation world the
// party enters its mission (163): the realm changes the map to game mission
// 6, which the client enters; in the guild hall the button asks the guild
// hall's entry (150).
// The log gets:
//   partywnd enter kind K shown E        the outpost's mission kind, the button shown
//   partywnd entered mission M map K     the map the client is in after the click
//   partywnd enter done
bool s_enterAsked, s_enterDone, s_clicked;

void EnterDone() {
  LogMsg(1, "uihost: partywnd entered mission %u map %u", MissionCliGetMissionId(), MissionCliGetMap());
  UiHostPointerRestore();
  LogMsg(1, "uihost: partywnd enter done");
  s_enterDone = true;
}

void EnterClick() {
  s_clicked = true;
  Click(FormChild(PT_FORM_CHILD_ENTER));
  // The guild hall's entry changes no map: the realm's answer is awaited.
  if (MissionCliGetMissionKind() == PT_MISSION_KIND_GUILD_HALL)
    UiHostAfter(3.0f, EnterDone);
}

void EnterArtIn() {
  UiHostPointerKeep();
  for (FrameId child = FrameGetRelative(View(), FRAME_REL_CHILD_FIRST, 0); child;
       child = FrameGetRelative(View(), FRAME_REL_CHILD_NEXT, child))
    if (child != Window())
      FrameShow(child, false);
  FrameSetRectOrigin(Window(), FramePoint{kWindowX, kWindowY}, FramePoint{kWindowW, kWindowH});
  FrameLayoutPass();
  const FrameId enter = FormChild(PT_FORM_CHILD_ENTER);
  LogMsg(1, "uihost: partywnd enter kind %u shown %d", MissionCliGetMissionKind(),
         enter && FrameIsShown(enter) ? 1 : 0);
  UiHostAfter(0.5f, EnterClick);
}

UiHostCaseStep EnterCase(const char* name, unsigned tick) {
  if (s_enterDone)
    return UIHOST_CASE_DONE;
  bool                 inPlay = false;
  const UiHostCaseStep step   = UiHostPlayCaseStart(name, name, tick, TICKS_MAX, L"UiHostPartyEnter", L"Aria", &inPlay);
  if (!inPlay) {
    if (step == UIHOST_CASE_DONE)
      LogMsg(1, "uihost: partywnd enter waiting: view %d window %d mission %u clicked %d", View() ? 1 : 0,
             Window() ? 1 : 0, MissionCliGetMissionId(), s_clicked ? 1 : 0);
    return step;
  }
  if (!s_enterAsked && Ready()) {
    s_enterAsked = true;
    UiHostWhenArtReady(EnterArtIn);
  }
  // The realm's mission: game mission 6, its map entered (the view made anew).
  if (s_clicked && !s_enterDone && MissionCliGetMissionId() == 6 && View()) {
    s_clicked = false;
    UiHostAfter(1.0f, EnterDone);
  }
  return UIHOST_CASE_GOES_ON;
}

}  // namespace

UiHostCaseStep UiHostPartyWindowCase(const char* name, unsigned tick) {
  if (!strcmp(name, "party-enter") || !strcmp(name, "party-enter-guildhall"))
    return EnterCase(name, tick);
  if (!strcmp(name, "party-window-observe")) {
    if (s_obsDone)
      return UIHOST_CASE_DONE;
    bool                 inPlay = false;
    const UiHostCaseStep step   = UiHostPlayCaseStart(name, "party-window-observe", tick, TICKS_MAX,
                                                      L"UiHostPartyWndObserve", L"Aria", &inPlay);
    if (!inPlay) {
      if (step == UIHOST_CASE_DONE)
        LogMsg(1, "uihost: partywnd observe waiting: view %d observer %d window %d", View() ? 1 : 0,
               MissionCliIsObserver() ? 1 : 0, s_obsWindow ? 1 : 0);
      return step;
    }
    CArray<uint32_t> tokens;
    MissionCliTeamListTokens(&tokens);
    if (!s_obsAsked && View() && MissionCliIsObserver() && tokens.Count() >= 3) {
      s_obsAsked = true;
      UiHostWhenArtReady(ObserveOpen);
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (strcmp(name, "party-window"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  bool                 inPlay = false;
  const UiHostCaseStep step   = UiHostPlayCaseStart(name, "party-window", tick, TICKS_MAX, L"UiHostPartyWnd", L"Aria",
                                                    &inPlay);
  if (!inPlay) {
    if (step == UIHOST_CASE_DONE)
      LogMsg(1, "uihost: partywnd waiting: view %d controlled %u leader %d players %u window %d made %d want %u",
             View() ? 1 : 0, CharCliAgentGetControlled(), PartyCliIsLeader() ? 1 : 0, PartyCliGetPlayerCount(0),
             Window() ? 1 : 0, s_made ? 1 : 0, s_wantPlayers);
    return step;
  }
  if (!s_asked && Ready()) {
    s_asked = true;
    UiHostWhenArtReady(OnArtIn);
  }
  if (s_afterPlayers && PartyCliGetPlayerCount(0) == s_wantPlayers) {
    void (*next)() = s_afterPlayers;
    s_afterPlayers = nullptr;
    UiHostAfter(0.5f, next);
  }
  return UIHOST_CASE_GOES_ON;
}
