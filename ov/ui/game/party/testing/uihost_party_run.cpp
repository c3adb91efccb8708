// uihost_run's party roster case ("party-roster"), against the realm's
// outpost world and its own party: the test account plays Bram into the
// outpost, where the realm's party server sends the own party (Bram leading,
// ready, with a hero and a henchman, inviting a party of two) and an
// invitation from another party.
// Once the party client holds them and the screen's art is in, a panel over
// the (hidden) game view holds the own party's roster and the roster of
// incoming invitations (the join panel's). Then the local player's ready
// menu is opened with the system's mouse and "Not ready" chosen: the party
// client asks the realm (party message 173). Last Bram calls the walking
// NPC (101) as the party client hears it from the character client (the
// realm has no call of its own): his entry's assist button shows, and a
// click on it with the system's mouse makes the NPC the target.
// The log gets:
//   party ready P H A O I                 the panel made: the own roster's
//                                         players, henchmen, team agents and
//                                         invited parties, and the incoming
//                                         roster's parties
//   party heroes N                        hero entries under Bram's entry
//   party selected T ID                   the incoming roster's selection
//   party menu entries N                  the ready menu's entries once opened
//   party assist S                        the assist button shown after the call
//   party target A                        the target after the click on it
//   party waiting ...                     what was missing when the time ran out
// Picture of the panel at full size: "party-roster".
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 240, PLAYER = 100, NPC = 101 };
// Frame codes from 200 up keep clear of the root's own children.
enum : int32_t { CODE_PANEL = 212, CODE_OWN = 0, CODE_INCOMING = 1 };
constexpr float kPanelX = 20, kPanelY = 120, kPanelW = 620, kPanelH = 300;

bool    s_asked, s_made, s_done;
FrameId s_panel;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

bool PartyIn() {
  CArray<uint32_t> incoming, outgoing;
  PartyCliGetLinkedParties1(&incoming);
  PartyCliGetLinkedParties2(&outgoing);
  return View() && CharCliAgentGetControlled() == PLAYER && PartyCliGetPlayerCount(0) >= 1 &&
         PartyCliGetHeroCount(0) >= 1 && PartyCliGetHenchmanCount(0) >= 1 && incoming.Count() >= 1 &&
         outgoing.Count() >= 1;
}

uint32_t Items(FrameId roster, uint32_t list) {
  const FrameId l = FrameGetChild(roster, (int32_t)list);
  uint32_t      n = 0;
  FrameId       item = 0;
  int32_t       code = 0;
  CtlFrameListRelative r = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  if (l)
    FrameSendMessage(l, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    ++n;
    FrameId              next  = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
    FrameSendMessage(l, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    item = next;
  }
  return n;
}

FrameId FirstItem(FrameId roster, uint32_t list) {
  const FrameId        l    = FrameGetChild(roster, (int32_t)list);
  FrameId              item = 0;
  int32_t              code = 0;
  CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  if (l)
    FrameSendMessage(l, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  return item;
}

void Click(FrameId frame) {
  if (!frame) {
    LogMsg(1, "uihost: party nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void Finish();
void Call();

FrameId ReadyMenu() { return FrameGetChild(FirstItem(FrameGetChild(s_panel, CODE_OWN), PT_LIST_PLAYERS), 1); }

void Finish() {
  UiHostPointerRestore();
  LogMsg(1, "uihost: party case done");
  s_done = true;
}

FrameId Assist() { return FrameGetChild(FirstItem(FrameGetChild(s_panel, CODE_OWN), PT_LIST_PLAYERS), 2); }

void ClickAssist() {
  const FrameId assist = Assist();
  LogMsg(1, "uihost: party assist %d", assist && FrameIsShown(assist) ? 1 : 0);
  Click(assist && FrameIsShown(assist) ? assist : 0);
  UiHostAfter(0.5f, [] {
    LogMsg(1, "uihost: party target %u", AvGetTarget());
    Finish();
  });
}

void Call() {
  PartyCliSetPlayerAgent(MissionCliGetPlayerId(), NPC);
  UiHostAfter(0.5f, ClickAssist);
}

void ChooseNotReady() {
  // The menu's entries in a list (child 1): "Ready", then "Not ready".
  const FrameId entries = FrameGetChild(ReadyMenu(), 1);
  FrameId last = 0, item = 0;
  int32_t code = 0;
  uint32_t n = 0;
  CtlFrameListRelative r = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  if (entries)
    FrameSendMessage(entries, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    ++n;
    last = item;
    FrameId              next  = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
    FrameSendMessage(entries, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    item = next;
  }
  LogMsg(1, "uihost: party menu entries %u", n);
  Click(last);
  UiHostAfter(1.0f, Call);
}

void OpenReadyMenu() {
  FrameId button = 0;
  if (FrameId menu = ReadyMenu())
    FrameSendMessage(menu, UI_DROPMENU_MSG_GET_BUTTON, nullptr, &button);
  Click(button);
  UiHostAfter(0.5f, ChooseNotReady);
}

void Picture() {
  MathRect panel;
  FrameGetRect(&panel, s_panel);
  UiHostPicture("party-roster", &panel, 1);
  UiHostAfter(0.5f, OpenReadyMenu);
}

void MakePanel() {
  FrameShow(View(), false);
  s_panel = FrameCreate(FrameGetChild(0, 0), 0, CODE_PANEL, UiCtlPanelProc, 0, L"UiHostParty");
  FrameSetRectOrigin(s_panel, FramePoint{kPanelX, kPanelY}, FramePoint{kPanelW, kPanelH});
  // The own party's roster at the left (room on both sides for the assist
  // buttons), the incoming invitations at the right.
  const FrameId own = FrameCreate(s_panel, 0x300, CODE_OWN, PtRosterProc, 0, nullptr);
  FrameSetRectOrigin(own, FramePoint{60, 20}, FramePoint{300, kPanelH - 40});
  const FrameId in = FrameCreate(s_panel, 0x300 | ROSTER_STYLE_INCOMING_INVITES_ONLY, CODE_INCOMING, PtRosterProc, 0,
                                 nullptr);
  FrameSetRectOrigin(in, FramePoint{420, 20}, FramePoint{180, kPanelH - 40});
  FrameLayoutPass();
  LogMsg(1, "uihost: party ready %u %u %u %u %u", Items(own, PT_LIST_PLAYERS), Items(own, PT_LIST_HENCHMEN),
         Items(own, PT_LIST_PETS) + Items(own, PT_LIST_AGENTS), Items(own, PT_LIST_INVITES_OUT),
         Items(in, PT_LIST_INVITES_IN));
  uint32_t heroes = 0;
  if (FrameId bram = FirstItem(own, PT_LIST_PLAYERS))
    for (uint32_t i = 0, n = PartyCliGetHeroCount(0); i < n; ++i)
      if (const PartyHero* h = PartyCliGetHeroEntry(0, i))
        heroes += FrameGetChild(bram, (int32_t)(h->agentId + PT_HERO_CHILD_BASE)) != 0;
  LogMsg(1, "uihost: party heroes %u", heroes);
  PartySelection sel = {};
  FrameSendMessage(in, PT_ROSTER_MSG_SELECTION, nullptr, &sel);
  LogMsg(1, "uihost: party selected %u %u", sel.memberType, sel.id);
}

void OnArtIn() {
  UiHostPointerKeep();
  UiHostMouse(0, UiHostScreenPoint(FrameGetChild(0, 0), 0.98f, 0.02f));
  MakePanel();
  s_made = true;
  UiHostWhenArtReady(Picture);
}

}  // namespace

UiHostCaseStep UiHostPartyCase(const char* name, unsigned tick) {
  if (strcmp(name, "party-roster"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  bool                 inPlay = false;
  const UiHostCaseStep step = UiHostPlayCaseStart(name, "party-roster", tick, TICKS_MAX, L"UiHostParty", L"Bram",
                                                  &inPlay);
  if (!inPlay) {
    if (step == UIHOST_CASE_DONE)
      LogMsg(1, "uihost: party waiting: view %d controlled %u players %u heroes %u henchmen %u made %d",
             View() ? 1 : 0, CharCliAgentGetControlled(), PartyCliGetPlayerCount(0), PartyCliGetHeroCount(0),
             PartyCliGetHenchmanCount(0), s_made ? 1 : 0);
    return step;
  }
  if (!s_asked && PartyIn()) {
    s_asked = true;
    UiHostWhenArtReady(OnArtIn);
  }
  return UIHOST_CASE_GOES_ON;
}
