// uihost_run's agent panes case ("gmagent-panes"), against the realm's
// outpost with its agents on: the test account plays Bram into the outpost,
// whose script brings the player's agent (100) and a walking NPC (101).
// Once the agent view knows both and the screen's art is in, the NPC is
// given stats, made the player's pet and the manual target, and a panel
// over the (hidden) game view holds status panes (the player, the NPC as the
// highlighted target, the player inactive), the player's own bars with
// numbers, a target pane, a dialogue pane of the NPC in a frame queue, an
// agent commander bar for the player and a pet bar for the NPC.
//
// From the panel on the game's clock is steady (16 ms a tick), so that the
// dialogue's fade and time on screen, measured on that clock, stand at the
// same moment in every run's picture however slowly the machine draws; the
// pointer is moved off the panel, so that no pane shows the hover. The whole
// case is bounded by real time (kCaseMs), well inside the test's limit.
// The log gets:
//   gmagent ready                  the panel made
//   gmagent dialogue O             the dialogue pane's opacity at the picture
//   gmagent dialogue-dead O        and at the second one
//   gmagent-line X0 Y0 X1 Y1       the dialogue pane's place (its measure)
//   gmagent waiting ...            what was missing when the time ran out
// Pictures of the panel at full size: "gmagent" (the dialogue at full
// opacity), then "gmagent-dead" (the NPC dead, 0.75 s later on the steady
// clock: the line still at full opacity).
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charhero.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uiplace.h"

namespace {

enum : uint32_t { PLAYER = 100, NPC = 101 };
// The case's own bound in real time; the test allows more.
constexpr DWORD kCaseMs = 150000;
// Frame codes from 200 up keep clear of the root's own children.
enum : int32_t { CODE_PANEL = 211 };
constexpr float kPanelX = 10, kPanelY = 150, kPanelW = 540, kPanelH = 300;

DWORD    s_startedAt;
unsigned s_playAt;
bool    s_artAsked, s_made, s_done, s_dead;
FrameId s_panel, s_queue, s_dialogue;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

bool AgentsReady() {
  return View() && CharCliAgentGetControlled() == PLAYER && AvValidate(PLAYER) && AvValidate(NPC);
}

void Place(FrameId f, float x, float y, float w, float h) {
  // y counted from the panel's top.
  if (f)
    FrameSetRectOrigin(f, FramePoint{x, kPanelH - y - h}, FramePoint{w, h});
}

void* Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }

// The stats the panes show: the player at 3/4 health of 480 and half its
// energy of 30; the NPC at 40 % of 300 and 80 % of 20 (or dead, no health). Set again
// on every tick, so that nothing else moves them between the pictures.
void SetStats(bool npcDead) {
  IAgentView::CCharData* p = AvCharDataGet(PLAYER);
  IAgentView::CCharData* n = AvCharDataGet(NPC);
  if (!p || !n)
    return;
  p->m_stats[AV_CHAR_STAT_HEALTH].serverValue = p->m_stats[AV_CHAR_STAT_HEALTH].localValue = 0.75f;
  p->m_stats[AV_CHAR_STAT_HEALTH].maximum     = 480;
  p->m_stats[AV_CHAR_STAT_HEALTH].localRate   = 0;
  p->m_stats[AV_CHAR_STAT_ENERGY].serverValue = p->m_stats[AV_CHAR_STAT_ENERGY].localValue = 0.5f;
  p->m_stats[AV_CHAR_STAT_ENERGY].maximum     = 30;
  p->m_stats[AV_CHAR_STAT_ENERGY].localRate   = 0;
  n->m_stats[AV_CHAR_STAT_HEALTH].serverValue = n->m_stats[AV_CHAR_STAT_HEALTH].localValue = npcDead ? 0 : 0.4f;
  n->m_stats[AV_CHAR_STAT_HEALTH].maximum     = 300;
  n->m_stats[AV_CHAR_STAT_HEALTH].localRate   = 0;
  n->m_stats[AV_CHAR_STAT_ENERGY].serverValue = n->m_stats[AV_CHAR_STAT_ENERGY].localValue = 0.8f;
  n->m_stats[AV_CHAR_STAT_ENERGY].maximum     = 20;
  n->m_stats[AV_CHAR_STAT_ENERGY].localRate   = 0;
  const uint32_t was = n->m_status;
  n->m_status        = npcDead ? was | CHAR_STATUS_DEAD : was & ~CHAR_STATUS_DEAD;
  if (n->m_status != was) {
    uint32_t msg[3] = {NPC, n->m_status, CHAR_STATUS_DEAD};
    FrameBroadcastMessage(AV_MSG_CHAR_STATUS, msg, nullptr);
  }
}

void MakePanel() {
  // The outpost's view behind is hidden so the panes stand out.
  FrameShow(View(), false);
  s_panel = FrameCreate(FrameGetChild(0, 0), 0, CODE_PANEL, UiCtlPanelProc, 0, L"UiHostGmAgent");
  FrameSetRectOrigin(s_panel, FramePoint{kPanelX, kPanelY}, FramePoint{kPanelW, kPanelH});
  // Status panes: the player, the NPC (the manual target, highlighted), the
  // player inactive.
  const struct {
    uint32_t agent;
    bool     active;
  } panes[] = {{PLAYER, true}, {NPC, true}, {PLAYER, false}};
  for (uint32_t i = 0; i < 3; ++i) {
    FrameId p = FrameCreate(s_panel, 0x38000, (int32_t)i, GmStatProc, panes[i].agent, nullptr);
    if (!panes[i].active)
      FrameSendMessage(p, 71, Word(0), nullptr);
    Place(p, 10, 10 + 40.0f * (float)i, 220, 30);
  }
  // The player's own bars: health and energy with numbers and pips.
  FrameId health = FrameCreate(s_panel, 0xA2000, 3, GmStatProc, 0, nullptr);
  FrameSendMessage(health, 70, Word(PLAYER), nullptr);
  Place(health, 10, 130, 220, 16);
  FrameId energy = FrameCreate(s_panel, 0x92000, 4, GmStatProc, 0, nullptr);
  FrameSendMessage(energy, 70, Word(PLAYER), nullptr);
  Place(energy, 10, 150, 220, 16);
  // The target pane.
  Place(FrameCreate(s_panel, 0, 5, GmTargetProc, 0, nullptr), 250, 10, 280, 56);
  // A line of the NPC in a frame queue (the pane copies the texts).
  static const uint32_t kPriority = 3;
  s_queue = FrameCreate(s_panel, 0, 6, UiFrameQueueProc, (uintptr_t)&kPriority, nullptr);
  Place(s_queue, 250, 76, 280, 70);
  const std::wstring    name = TextEncodeF(8, TEXT_PARAM_STR1, L"Mhenlo", 0);
  const std::wstring    line = TextEncodeF(8, TEXT_PARAM_STR1, L"Stay close; the bridge is watched.", 0);
  CharCliAgentSpeakMsg  speech = {NPC, name.c_str(), 1, 0, line.c_str()};
  UiPlacementItemCreate item   = {0, 1, GmSpeechProc, (uintptr_t)&speech};
  FrameSendMessage(s_queue, UI_QUEUE_MSG_ENQUEUE, &item, &s_dialogue);
  // The commander bar of the player and the pet bar of the NPC.
  FrameId commander = FrameCreate(s_panel, 0, 7, GmAgentCommanderProc, 0, nullptr);
  FrameSendMessage(commander, 70, Word(PLAYER), nullptr);
  Place(commander, 10, 180, 300, 80);
  Place(FrameCreate(s_panel, 0, 8, GmPetCommanderProc, NPC, nullptr), 320, 180, 210, 40);
  FrameLayoutPass();
  LogMsg(1, "uihost: gmagent ready");
}

void Picture(const char* name) {
  MathRect panel;
  FrameGetRect(&panel, s_panel);
  UiHostPicture(name, &panel, 1);
}

void Finish() {
  UiHostPointerRestore();
  LogMsg(1, "uihost: gmagent case done");
  s_done = true;
}

void DeadPicture() {
  LogMsg(1, "uihost: gmagent dialogue-dead %.2f",
         (double)(FrameIsValid(s_dialogue) ? FrameGetOpacity(s_dialogue) : -1));
  Picture("gmagent-dead");
  UiHostAfter(0.5f, Finish);
}

// The NPC dies; its panes follow within the next frames. The art is in
// already, and the line stays at full opacity for some seconds more.
void Die() {
  s_dead = true;
  SetStats(true);
  UiHostAfter(0.5f, DeadPicture);
}

void AlivePicture() {
  LogMsg(1, "uihost: gmagent dialogue %.2f", (double)(FrameIsValid(s_dialogue) ? FrameGetOpacity(s_dialogue) : -1));
  UiHostLogRect("gmagent-line", s_dialogue);
  Picture("gmagent");
  UiHostAfter(0.25f, Die);
}

// Once the agents are known: the screen's art in before the panel, so that
// its textures are not waited for while the dialogue's time runs.
void OnArtIn() {
  UiHostPointerKeep();
  UiHostMouse(0, UiHostScreenPoint(FrameGetChild(0, 0), 0.98f, 0.02f));
  SetStats(false);
  CharCliOnPetAdd(NPC, PLAYER, TextEncodeF(8, TEXT_PARAM_STR1, L"Moa", 0), 0, 0, 1);
  AvSelectTarget(NPC);
  UiHostSteadyClock(16);
  MakePanel();
  s_made = true;
  // The line fades in within 1 s and stays 4 s more: the picture 1.5 s in,
  // after the art's frames (30, half a second of the steady clock).
  UiHostAfter(1.5f, [] { UiHostWhenArtReady(AlivePicture); });
}

}  // namespace

UiHostCaseStep UiHostGmAgentCase(const char* name, unsigned tick) {
  if (strcmp(name, "gmagent-panes"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (!s_startedAt)
    s_startedAt = GetTickCount();
  if (GetTickCount() - s_startedAt >= kCaseMs) {
    LogMsg(1, "uihost: gmagent waiting: login %d play at %u view %d controlled %u player %d npc %d made %d",
           UiHostLoginRecord() ? 1 : 0, s_playAt, View() ? 1 : 0, CharCliAgentGetControlled(),
           AvValidate(PLAYER) ? 1 : 0, AvValidate(NPC) ? 1 : 0, s_made ? 1 : 0);
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    UiHostLogin(L"UiHostGmAgent");
    return UIHOST_CASE_GOES_ON;
  }
  s_playAt = UiHostPlay(L"Bram", tick);
  if (!s_playAt)
    return UIHOST_CASE_GOES_ON;
  if (!s_artAsked) {
    if (!AgentsReady())
      return UIHOST_CASE_GOES_ON;
    s_artAsked = true;
    UiHostWhenArtReady(OnArtIn);
    return UIHOST_CASE_GOES_ON;
  }
  if (s_made)
    SetStats(s_dead);
  return UIHOST_CASE_GOES_ON;
}
