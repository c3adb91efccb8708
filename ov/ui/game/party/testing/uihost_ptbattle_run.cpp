// uihost_run's battle guide case ("party-battle"), against the realm's guild
// hall world (mission 22, kind 4): the test account plays Aria into the
// hall, where the game view opens the party window with its formation
// panel. The other children of the game view are hidden. Then, with the
// system's mouse: the formation's enter button asks to enter (party message
// 150); the realm offers the hall's battles and the party enters (440), and
// the game view opens the battle guide "PartyBattle", put at a fixed place
// and pictured; the guild battle (battle 1) selected and entered with the
// guide's enter button (162; the realm's 441 ends the entering). The enter
// button once more (150), the open tournament (battle 3, tournament 10)
// selected and its enter button pressed: the confirmation shows (pictured)
// and its confirm button enters the tournament (162). Entering a third
// time, the guide's cancel button cancels the entering (151; the realm's
// 441 ends it).
// The log gets:
//   ptbattle kind K enter E             the hall's mission kind, the enter button shown
//   ptbattle listed B ...               the guide's battles in their order
//   ptbattle button E T                 the enter button enabled and the tournament
//                                       button shown, after a selection
//   ptbattle entered B                  the battle entered, once the entering ended
//   ptbattle confirm S                  the confirmation shown
//   ptbattle cancelled                  the entering ended after the cancel button
//   ptbattle done                       the case ended
//   ptbattle waiting ...                what was missing when the time ran out
// Pictures: "party-battle" (the guide), "party-battle-confirm" (the
// guide with the tournament's confirmation).
//
// The minion roster's case ("party-minions"), in the realm's "explorable"
// world (a game map): "!minions" in the chat brings the own party's team
// agents (the player's pet 120 and minion 121 of the first group, spirit
// 122 of the second); the game view's "PartyMinions" window opened at a
// fixed place and pictured ("party-minions").
// The log gets:
//   ptminions rows A | B                the rows of each group, by agent
//   ptminions headers H1 H2             the group headers shown
//   ptminions done
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/comm/commcli.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformrules.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 400, PLAYER = 100, BATTLE_PLAIN = 1, BATTLE_TOURN = 3 };
enum : int32_t { GUIDE_ENTER = 0, GUIDE_CANCEL = 1, GUIDE_TOURN = 2, GUIDE_CONFIRM = 3, GUIDE_LIST = 5 };
constexpr float kPartyX = 40, kPartyY = 120, kPartyW = 320, kPartyH = 460;
constexpr float kGuideX = 400, kGuideY = 40, kGuideW = 460, kGuideH = 640;

bool     s_asked, s_done, s_clicked;
// The battle entered last (0: none awaited) and whether the guide awaited
// is the second one (the tournament's).
uint32_t s_entering;
bool     s_second, s_third, s_cancelling, s_guideAwaited;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Party() { return View() ? FrameGetChild(View(), GM_CHILD_PARTY_MAIN) : 0; }
FrameId Formation() { return Party() ? FrameGetChild(Party(), PT_FRAME_CHILD_FORMATION) : 0; }
FrameId EnterButton() { return Formation() ? FrameGetChild(Formation(), PT_FORM_CHILD_ENTER) : 0; }
FrameId Guide() { return View() ? GmViewGetDialog(View(), DLG_PARTY_BATTLE) : 0; }
FrameId GuideList() {
  FrameId page = 0;
  if (FrameId view = Guide() ? FrameGetChild(Guide(), GUIDE_LIST) : 0)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

bool Ready() {
  return View() && CharCliAgentGetControlled() == PLAYER && PartyCliIsLeader() && EnterButton() &&
         FrameIsShown(EnterButton());
}

void Click(FrameId frame) {
  if (!frame || !FrameIsShown(frame)) {
    LogMsg(1, "uihost: ptbattle nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void Finish() {
  UiHostPointerRestore();
  LogMsg(1, "uihost: ptbattle done");
  s_done = true;
}

void GuidePicture(const char* name) {
  MathRect rect;
  FrameGetRect(&rect, Guide());
  UiHostPicture(name, &rect, 1);
}

void LogButtons() {
  const FrameId enter = FrameGetChild(Guide(), GUIDE_ENTER), tourn = FrameGetChild(Guide(), GUIDE_TOURN);
  LogMsg(1, "uihost: ptbattle button %d %d", enter && FrameIsEnabled(enter) ? 1 : 0,
         tourn && FrameIsShown(tourn) ? 1 : 0);
}

// The formation's enter button: the guide opens once the party enters.
void AskToEnter() {
  s_guideAwaited = true;
  Click(EnterButton());
}

void Confirm() {
  const FrameId box = FrameGetChild(Guide(), GUIDE_CONFIRM);
  LogMsg(1, "uihost: ptbattle confirm %d", box && FrameIsShown(box) ? 1 : 0);
  GuidePicture("party-battle-confirm");
  UiHostAfter(0.5f, [] {
    const FrameId box = FrameGetChild(Guide(), GUIDE_CONFIRM);
    s_entering        = BATTLE_TOURN;
    Click(box ? FrameGetChild(box, DLG_MSG_CHILD_YES) : 0);
  });
}

void SelectAndEnter() {
  const uint32_t battle = s_second ? BATTLE_TOURN : BATTLE_PLAIN;
  Click(GuideList() ? FrameGetChild(GuideList(), (int32_t)battle) : 0);
  UiHostAfter(0.5f, [] {
    LogButtons();
    if (s_second) {
      Click(FrameGetChild(Guide(), GUIDE_ENTER));
      UiHostAfter(1.0f, [] { UiHostWhenArtReady(Confirm); });
      return;
    }
    s_entering = BATTLE_PLAIN;
    Click(FrameGetChild(Guide(), GUIDE_ENTER));
  });
}

void GuideIn() {
  FrameSetRectOrigin(Guide(), FramePoint{kGuideX, kGuideY}, FramePoint{kGuideW, kGuideH});
  FrameLayoutPass();
  std::string listed;
  const FrameId list = GuideList();
  for (FrameId item = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; item;
       item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item))
    listed += " " + std::to_string(FrameGetChildCode(item));
  LogMsg(1, "uihost: ptbattle listed%s", listed.c_str());
  UiHostAfter(1.0f, [] {
    UiHostWhenArtReady([] {
      if (s_third) {
        s_cancelling = true;
        Click(FrameGetChild(Guide(), GUIDE_CANCEL));
        return;
      }
      if (!s_second)
        GuidePicture("party-battle");
      UiHostAfter(0.5f, SelectAndEnter);
    });
  });
}

void ArtIn() {
  UiHostPointerKeep();
  for (FrameId child = FrameGetRelative(View(), FRAME_REL_CHILD_FIRST, 0); child;
       child = FrameGetRelative(View(), FRAME_REL_CHILD_NEXT, child))
    if (child != Party())
      FrameShow(child, false);
  FrameSetRectOrigin(Party(), FramePoint{kPartyX, kPartyY}, FramePoint{kPartyW, kPartyH});
  FrameLayoutPass();
  LogMsg(1, "uihost: ptbattle kind %u enter %d", MissionCliGetMissionKind(),
         EnterButton() && FrameIsShown(EnterButton()) ? 1 : 0);
  s_clicked = true;
  UiHostAfter(0.5f, AskToEnter);
}

// ---- the minion roster ("party-minions") ----
bool    s_minSent, s_minAsked, s_minDone;
FrameId s_minWindow;

std::string Rows(FrameId list) {
  std::string rows;
  for (FrameId row = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; row;
       row = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, row))
    rows += " " + std::to_string(FrameGetChildCode(row));
  return rows;
}

void MinionsPicture() {
  FrameId roster = 0;
  if (FrameId view = FrameGetChild(s_minWindow, 0))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &roster);
  LogMsg(1, "uihost: ptminions rows%s |%s", Rows(roster ? FrameGetChild(roster, 1) : 0).c_str(),
         Rows(roster ? FrameGetChild(roster, 2) : 0).c_str());
  const FrameId h1 = roster ? FrameGetChild(roster, 4) : 0, h2 = roster ? FrameGetChild(roster, 5) : 0;
  LogMsg(1, "uihost: ptminions headers %d %d", h1 && FrameIsShown(h1) ? 1 : 0, h2 && FrameIsShown(h2) ? 1 : 0);
  MathRect rect;
  FrameGetRect(&rect, s_minWindow);
  UiHostPicture("party-minions", &rect, 1);
  UiHostAfter(0.5f, [] {
    LogMsg(1, "uihost: ptminions done");
    s_minDone = true;
  });
}

void MinionsOpen() {
  for (FrameId child = FrameGetRelative(View(), FRAME_REL_CHILD_FIRST, 0); child;
       child = FrameGetRelative(View(), FRAME_REL_CHILD_NEXT, child))
    FrameShow(child, false);
  s_minWindow = GmViewOpenDialog(View(), DLG_PARTY_MINIONS, true, 0);
  if (!s_minWindow) {
    LogMsg(1, "uihost: ptminions no window");
    s_minDone = true;
    return;
  }
  FrameSetRectOrigin(s_minWindow, FramePoint{kGuideX, kGuideY + 240}, FramePoint{300, 400});
  FrameLayoutPass();
  UiHostAfter(1.0f, [] { UiHostWhenArtReady(MinionsPicture); });
}

UiHostCaseStep MinionsCase(const char* name, unsigned tick) {
  if (s_minDone)
    return UIHOST_CASE_DONE;
  bool                 inPlay = false;
  const UiHostCaseStep step   = UiHostPlayCaseStart(name, "party-minions", tick, TICKS_MAX, L"UiHostPartyMinions",
                                                    L"Aria", &inPlay);
  if (!inPlay) {
    if (step == UIHOST_CASE_DONE)
      LogMsg(1, "uihost: ptminions waiting: view %d minions %u window %d", View() ? 1 : 0,
             PartyCliGetMinionCount(0), s_minWindow ? 1 : 0);
    return step;
  }
  if (!s_minSent && View() && PartyCliGetOwnPartyId() && CharCliAgentGetControlled() == PLAYER) {
    s_minSent = true;
    CommCliSendChat(L"!minions", 0);
  }
  if (s_minSent && !s_minAsked && PartyCliGetMinionCount(0) >= 3) {
    s_minAsked = true;
    UiHostAfter(1.0f, [] { UiHostWhenArtReady(MinionsOpen); });
  }
  return UIHOST_CASE_GOES_ON;
}

}  // namespace

UiHostCaseStep UiHostPartyBattleCase(const char* name, unsigned tick) {
  if (!strcmp(name, "party-minions"))
    return MinionsCase(name, tick);
  if (strcmp(name, "party-battle"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  bool                 inPlay = false;
  const UiHostCaseStep step   = UiHostPlayCaseStart(name, "party-battle", tick, TICKS_MAX, L"UiHostPartyBattle",
                                                    L"Aria", &inPlay);
  if (!inPlay) {
    if (step == UIHOST_CASE_DONE)
      LogMsg(1, "uihost: ptbattle waiting: view %d leader %d enter %d clicked %d guide %d entering %d battle %u",
             View() ? 1 : 0, PartyCliIsLeader() ? 1 : 0, EnterButton() ? 1 : 0, s_clicked ? 1 : 0,
             Guide() ? 1 : 0, PartyCliIsEnteringMission() ? 1 : 0, s_entering);
    return step;
  }
  if (!s_asked && Ready()) {
    s_asked = true;
    UiHostWhenArtReady(ArtIn);
  }
  // The realm's battles offered and the party entering: the game view opens
  // the guide.
  if (s_guideAwaited && Guide() && PartyCliIsEnteringMission() && PartyCliGetBattle(BATTLE_TOURN)) {
    s_guideAwaited = false;
    UiHostAfter(0.5f, GuideIn);
  }
  // A battle entered: the realm ends the entering (441), and the guide is gone.
  if (s_entering && !PartyCliIsEnteringMission() && !Guide()) {
    LogMsg(1, "uihost: ptbattle entered %u", s_entering);
    const bool second = s_second;
    s_entering        = 0;
    if (second)
      s_third = true;
    else
      s_second = true;
    UiHostAfter(1.0f, AskToEnter);
  }
  if (s_cancelling && !PartyCliIsEnteringMission() && !Guide()) {
    s_cancelling = false;
    LogMsg(1, "uihost: ptbattle cancelled");
    UiHostAfter(0.5f, Finish);
  }
  return UIHOST_CASE_GOES_ON;
}
