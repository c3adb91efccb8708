// uihost_run's heads-up bars' and start menu's cases, in the realm's outpost
// after "Play" (the agent view is not built, so the case tells the game
// root that it is ready once the player's agent is controlled).
// "gmhud-menu", with the system's mouse: the weapon sets' flags set (the
// slots show), the character's experience and level as the server reports
// them (the level just gained shows the hint), a picture of the bars
// ("gmhud-bars"); a click on the start
// button opens the list (picture "gmhud-menu"), another closes it;
// pressing, dragging over the friends entry and releasing chooses it (the
// list goes); over the score chart's entry (disabled: the character has no
// scores) the list stays; the inventory's entry dragged onto the middle of
// the screen becomes its icon; a click on weapon slot 3 asks the server for
// set 2 (48), which it grants; slot 4's set it refuses, and the highlight
// returns to slot 3. "gmhud-restart": the icon is still there; dragged onto the
// start button it goes. "gmhud-match" on the explorable world: two teams'
// match-up (picture "gmhud-match"). The log gets:
//   gmhud ready                       the bars are there
//   gmhud slots N                     the weapon slots shown
//   gmhud weapons|level|start R       the bars' rectangles
//   gmhud level shown S opacity O bar B max M value V   the level bar's state
//   gmhud hint H pref P               the level hint shown, flag preference 49
//   gmhud deck D                      whether level 2 opened the deck builder
//                                     (closed again: it would cover the bars)
//   gmhud over icon|button O          whether the pointer is over the icon
//                                     or the button before its press or release
//   gmhud list L                      after each step: whether the list is open
//   gmhud friends F                   whether the friends window opened
//   gmhud icon I X0 Y0 X1 Y1          whether item 7's icon is there, its rectangle
//   gmhud pref FLAGS                  item 7's window preference flags
//   gmhud lit S                       the lit weapon slot's set, after set 2
//                                     was granted and after set 3 was refused
//   gmhud match M / match panels A B  the display made; its two panels
//   gmhud case done
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charstat.h"
#include "ov/mission/msteam.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmhudpanes.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/gmstartmenu.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t {
  TICKS_MAX   = 240,
  PLAYER      = 100,
  START_BAR   = 110,
  WEAPON_BAR  = 113,
  LEVEL_BAR   = 79,
  ITEM_INV    = 7,
  ITEM_FRIEND = 4,
  ITEM_SCORES = 16,
  PREF_INV    = 42,
};

unsigned s_playAt, s_readyAt;
bool     s_restart;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Child(int32_t code) { return View() ? FrameGetChild(View(), code) : 0; }
enum : int32_t { DECK_BUILDER_DIALOG = 18 + 10 };
FrameId List() { return Child(START_BAR) ? FrameGetChild(Child(START_BAR), 0) : 0; }
FrameId Entry(uint32_t item) { return List() ? FrameGetChild(List(), (int32_t)item) : 0; }
FrameId Icon() { return Child((int32_t)(START_MENU_ICON_CODE0 + ITEM_INV)); }

// Ready once the bars are laid out and the realm has named the party (it
// does so once the client is in its map: its teams and the party window
// come then, and the steps must come after them).
bool Ready() {
  FrameId bar = Child(START_BAR);
  if (!bar || CharCliAgentGetControlled() != PLAYER || !AgentIsValid(PLAYER) || !PartyCliGetOwnPartyId())
    return false;
  MathRect r;
  FrameGetRect(&r, bar);
  return r.x1 > r.x0;
}

// A frame's rectangle in the root's coordinates, grown by a margin.
MathRect RootRect(FrameId frame, float margin) {
  MathRect   r = {0, 0, 0, 0};
  FramePoint origin = {0, 0};
  FrameGetRect(&r, frame);
  FrameMapPoint(&origin, frame, FramePoint{0, 0}, 0);
  return MathRect{origin.x - margin, origin.y - margin, origin.x + (r.x1 - r.x0) + margin,
                  origin.y + (r.y1 - r.y0) + margin};
}

void LogList() { LogMsg(1, "uihost: gmhud list %d", List() ? 1 : 0); }

void LogIcon() {
  const FrameId icon = Icon();
  MathRect      r    = icon ? RootRect(icon, 0) : MathRect{0, 0, 0, 0};
  LogMsg(1, "uihost: gmhud icon %d %.0f %.0f %.0f %.0f", icon ? 1 : 0, (double)r.x0, (double)r.y0, (double)r.x1,
         (double)r.y1);
  PrefWindow pref = {};
  PrefGetWindow(PREF_INV, &pref);
  LogMsg(1, "uihost: gmhud pref %u", pref.flags);
}

uint32_t SlotCount() {
  uint32_t n = 0;
  for (uint32_t s = 0; s < GM_WEAPON_SETS; ++s)
    n += Child(WEAPON_BAR) && FrameGetChild(Child(WEAPON_BAR), (int32_t)(GM_WEAPON_SLOT_CODE0 + s)) ? 1 : 0;
  return n;
}

// The bars where a player's window preferences would put them (the realm
// stores none): the level bar across the lower middle, the weapon sets just
// above it.
void PlaceBars() {
  if (Child(LEVEL_BAR))
    FrameSetRectOrigin(Child(LEVEL_BAR), FramePoint{300, 240}, FramePoint{800, 20});
  if (Child(WEAPON_BAR))
    FrameSetRectOrigin(Child(WEAPON_BAR), FramePoint{560, 275}, FramePoint{240, 60});
}

FrameId Slot(uint32_t set) {
  return Child(WEAPON_BAR) ? FrameGetChild(Child(WEAPON_BAR), (int32_t)(GM_WEAPON_SLOT_CODE0 + set)) : 0;
}

// The slot lit (on top, layer 1): its set, or -1.
void LogLit() {
  int lit = -1;
  for (uint32_t s = 0; s < GM_WEAPON_SETS; ++s)
    if (Slot(s) && FrameGetLayer(Slot(s)) == 1)
      lit = (int)s;
  LogMsg(1, "uihost: gmhud lit %d", lit);
}

// The button's centre; a point of the screen's middle.
POINT ButtonPoint() { return UiHostScreenPoint(Child(START_BAR), 0.5f, 0.5f); }
POINT Middle() { return UiHostScreenPoint(View(), 0.5f, 0.5f); }

// A press on the button, a drag over the entry and a release there.
void ChooseSteps(unsigned t, unsigned at, uint32_t item) {
  if (t == at) {
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, ButtonPoint());
  } else if (t == at + 1 && Entry(item)) {
    UiHostMouse(0, UiHostScreenPoint(Entry(item), 0.5f, 0.5f));
  } else if (t == at + 2 && Entry(item)) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, UiHostScreenPoint(Entry(item), 0.5f, 0.5f));
  } else if (t == at + 3) {
    LogList();
  }
}

// A picture's step waits (every later step with it) until the screen's art
// and the file are in.
bool WaitForArt(unsigned t, unsigned at, uint32_t fileId) {
  if (t != at || UiHostArtReady(fileId))
    return false;
  ++s_readyAt;
  return true;
}

UiHostCaseStep MenuSteps(unsigned t) {
  if (WaitForArt(t, 3, 0x01023875) || WaitForArt(t, 8, 143778))
    return UIHOST_CASE_GOES_ON;
  if (t == 1) {
    for (uint32_t s = 0; s < GM_WEAPON_SETS; ++s)
      PrefSetFlag(GM_WEAPON_PREF_FIRST + s, 1);
    PlaceBars();
    // The character server's stats: 2,000 experience at level 1, then
    // 3,300 (half of the step from 2,000 to 4,600) at level 2, the level
    // just gained (the hint).
    uint32_t stats[CHAR_STATS] = {};
    stats[0] = 2000;
    stats[9] = 1;
    CharCliOnStats(stats);
  } else if (t == 2) {
    uint32_t stats[CHAR_STATS] = {};
    stats[0] = 3300;
    stats[9] = 2;
    CharCliOnStats(stats);
  } else if (t == 3) {
    const FrameId deck = Child(DECK_BUILDER_DIALOG);
    LogMsg(1, "uihost: gmhud deck %d", deck ? 1 : 0);
    if (deck)
      FrameDestroy(deck);
    LogMsg(1, "uihost: gmhud slots %u", SlotCount());
    UiHostLogRect("gmhud weapons", Child(WEAPON_BAR));
    UiHostLogRect("gmhud level", Child(LEVEL_BAR));
    UiHostLogRect("gmhud start", Child(START_BAR));
    if (FrameId level = Child(LEVEL_BAR)) {
      FrameId  bar = FrameGetChild(level, 1);
      uint32_t max = 0, cur = 0;
      if (bar) {
        FrameSendMessage(bar, 71, nullptr, &max);
        FrameSendMessage(bar, 70, nullptr, &cur);
        UiHostLogRect("gmhud level bar", bar);
      }
      LogMsg(1, "uihost: gmhud level shown %d opacity %g bar %u max %u value %u", FrameIsShown(level) ? 1 : 0,
             (double)FrameGetOpacity(level), bar, max, cur);
      LogMsg(1, "uihost: gmhud hint %d pref %u", FrameGetChild(level, 0) ? 1 : 0, PrefGetFlag(GM_LEVEL_PREF_HINT));
    }
    const MathRect r = {290, 230, 1110, 340};
    UiHostPicture("gmhud-bars", &r, 1);
  } else if (t == 5) {
    UiHostPointerKeep();
    UiHostMouse(0, ButtonPoint());
  } else if (t == 6) {
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, ButtonPoint());
  } else if (t == 7) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, ButtonPoint());
  } else if (t == 8) {
    LogList();
    if (List()) {
      const MathRect r = RootRect(List(), 4);
      UiHostPicture("gmhud-menu", &r, 1);
    }
  } else if (t == 10) {
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, ButtonPoint());
  } else if (t == 11) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, ButtonPoint());
  } else if (t == 12) {
    LogList();
  } else if (t >= 14 && t <= 17) {
    ChooseSteps(t, 14, ITEM_FRIEND);
  } else if (t == 18) {
    LogMsg(1, "uihost: gmhud friends %d", View() && FrameFindNamedChild(View(), StrHash(L"Friends")) ? 1 : 0);
  } else if (t >= 20 && t <= 23) {
    ChooseSteps(t, 20, ITEM_SCORES);
  } else if (t == 24) {
    // The list is open: the inventory's entry dragged onto the screen.
    if (Entry(ITEM_INV))
      UiHostMouse(0, UiHostScreenPoint(Entry(ITEM_INV), 0.5f, 0.5f));
  } else if (t == 25 && Entry(ITEM_INV)) {
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, UiHostScreenPoint(Entry(ITEM_INV), 0.5f, 0.5f));
  } else if (t == 26) {
    POINT p = UiHostScreenPoint(Entry(ITEM_INV) ? Entry(ITEM_INV) : View(), 0.5f, 0.5f);
    p.x += 20;
    UiHostMouse(0, p);
  } else if (t == 27) {
    UiHostMouse(0, Middle());
  } else if (t == 28) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, Middle());
  } else if (t == 30) {
    LogList();
    LogIcon();
  } else if (t == 31 && Child(WEAPON_BAR)) {
    // Weapon slot 3: the server is asked for set 2.
    FrameId slot = FrameGetChild(Child(WEAPON_BAR), (int32_t)(GM_WEAPON_SLOT_CODE0 + 2));
    if (slot) {
      UiHostMouse(0, UiHostScreenPoint(slot, 0.5f, 0.5f));
    }
  } else if (t == 32 && Child(WEAPON_BAR)) {
    FrameId slot = FrameGetChild(Child(WEAPON_BAR), (int32_t)(GM_WEAPON_SLOT_CODE0 + 2));
    if (slot)
      UiHostMouse(MOUSEEVENTF_LEFTDOWN, UiHostScreenPoint(slot, 0.5f, 0.5f));
  } else if (t == 33 && Child(WEAPON_BAR)) {
    FrameId slot = FrameGetChild(Child(WEAPON_BAR), (int32_t)(GM_WEAPON_SLOT_CODE0 + 2));
    if (slot)
      UiHostMouse(MOUSEEVENTF_LEFTUP, UiHostScreenPoint(slot, 0.5f, 0.5f));
  } else if (t == 35) {
    LogLit();
  } else if (t >= 36 && t <= 38 && Slot(3)) {
    // Weapon slot 4: the realm refuses set 3.
    UiHostMouse(t == 36 ? 0 : t == 37 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP, UiHostScreenPoint(Slot(3), 0.5f, 0.5f));
  } else if (t == 40) {
    LogLit();
  } else if (t == 41) {
    UiHostPointerRestore();
    LogMsg(1, "uihost: gmhud case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}

// "gmhud-match" on the realm's explorable world (a game map): two teams as
// the server names them (428, 427: a ranked red team, an unranked blue one)
// shown as the match-up; its picture once both panels have faded in.
UiHostCaseStep MatchSteps(unsigned t) {
  if (t == 1) {
    // The weapon slots off: the match-up alone over the view.
    for (uint32_t s = 0; s < GM_WEAPON_SETS; ++s)
      PrefSetFlag(GM_WEAPON_PREF_FIRST + s, 0);
    MsnTeamAddParty(1, 1, TEAM_PARTY_FLAG_ACCOUNT, 2, 3, L"Red");
    MsnTeamSetAccount(1, 5, 1200, L"Redwall");
    MsnTeamAddParty(2, 2, TEAM_PARTY_FLAG_ACCOUNT, 3, 1, L"Blue");
    MsnTeamSetAccount(2, 0, 0, L"Bluewater");
    const uint32_t teams[2] = {1, 2};
    GmMatchShowTeams(View(), teams, 2);
    LogMsg(1, "uihost: gmhud match %d", Child(0) ? 1 : 0);
  } else if (t == 9) {
    if (WaitForArt(t, 9, 0))
      return UIHOST_CASE_GOES_ON;
    FrameId display = Child(0);
    LogMsg(1, "uihost: gmhud match panels %d %d", display && FrameGetChild(display, 1) ? 1 : 0,
           display && FrameGetChild(display, 2) ? 1 : 0);
    if (display) {
      const MathRect d = RootRect(display, 0);
      const float    cx = (d.x0 + d.x1) / 2, cy = (d.y0 + d.y1) / 2;
      const MathRect r  = {cx - 170, cy - 160, cx + 170, cy + 160};
      UiHostPicture("gmhud-match", &r, 1);
    }
  } else if (t == 11) {
    LogMsg(1, "uihost: gmhud case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}

// The next start: the icon is there; dragged onto the start button it goes.
UiHostCaseStep RestartSteps(unsigned t) {
  if (t == 1) {
    PlaceBars();
  } else if (t == 2) {
    LogIcon();
  } else if (t == 3 && Icon()) {
    UiHostPointerKeep();
    UiHostMouse(0, UiHostScreenPoint(Icon(), 0.5f, 0.5f));
  } else if (t == 4 && Icon()) {
    LogMsg(1, "uihost: gmhud over icon %d", FrameGetMouseOver() == Icon() ? 1 : 0);
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, UiHostScreenPoint(Icon(), 0.5f, 0.5f));
  } else if (t == 5 && Icon()) {
    POINT p = UiHostScreenPoint(Icon(), 0.5f, 0.5f);
    p.x += 20;
    UiHostMouse(0, p);
  } else if (t == 6) {
    UiHostMouse(0, ButtonPoint());
  } else if (t == 7) {
    LogMsg(1, "uihost: gmhud over button %d", FrameGetMouseOver() == Child(START_BAR) ? 1 : 0);
    UiHostMouse(MOUSEEVENTF_LEFTUP, ButtonPoint());
  } else if (t == 9) {
    UiHostPointerRestore();
    LogIcon();
    LogMsg(1, "uihost: gmhud case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}

}  // namespace

UiHostCaseStep UiHostGmHudCase(const char* name, unsigned tick) {
  const bool restart = !strcmp(name, "gmhud-restart"), match = !strcmp(name, "gmhud-match");
  if (strcmp(name, "gmhud-menu") && !restart && !match)
    return UIHOST_CASE_NOT_MINE;
  s_restart = restart;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    UiHostLogin(L"UiHostGmHud");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!(s_playAt = UiHostPlay(L"Bram", tick)))
    return UIHOST_CASE_GOES_ON;
  if (!s_readyAt) {
    if (!Ready()) {
      if (!View() && CharCliAgentGetControlled() == PLAYER && AgentIsValid(PLAYER))
        FrameBroadcastMessage(UI_MSG_AGENT_VIEW_READY, nullptr, nullptr);
      return UIHOST_CASE_GOES_ON;
    }
    s_readyAt = tick;
    LogMsg(1, "uihost: gmhud ready");
    return UIHOST_CASE_GOES_ON;
  }
  // The party window the game view shows by itself is not these cases':
  // hidden, it covers neither the bars, the icons nor the match-up.
  if (const FrameId party = Child(GM_CHILD_PARTY_MAIN))
    if (FrameIsShown(party))
      FrameShow(party, false);
  const unsigned t = tick - s_readyAt;
  return match ? MatchSteps(t) : s_restart ? RestartSteps(t) : MenuSteps(t);
}
