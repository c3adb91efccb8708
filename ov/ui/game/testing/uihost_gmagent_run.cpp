// uihost_run's agent panes case ("gmagent-play"), against the realm's
// outpost with its agents on: the test account plays Bram into the outpost,
// whose script brings the player's agent (100) and an NPC (101). Both get a
// character view of the case's own (the character views are not built: no
// model, so no portraits) and character records with stats; the NPC is made
// the player's pet and the manual target. Over the game view a panel holds
// status panes (the player, the NPC as the highlighted target, the player
// inactive), the player's own bars with numbers, a target pane, a dialogue
// pane of the NPC in a frame queue, an agent commander bar for the player
// and a pet bar for the NPC. The log gets:
//   gmagent ready                  the panel made
//   gmagent dialogue O             the dialogue pane's opacity once faded in
//   gmagent-line X0 Y0 X1 Y1       the dialogue pane's place (its measure)
// Pictures at full size: "gmagent" (the panel, the dialogue at full
// opacity), then "gmagent-dead" (the NPC dead); not compared yet: the stat
// bars' fills are built when their class starts, with the game view's own
// bars, before the art arrives, so no fill shows.
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avview.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charhero.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uiplace.h"

namespace {

enum : uint32_t { TICKS_MAX = 240, PLAYER = 100, NPC = 101 };
// Frame codes from 200 up keep clear of the root's own children.
enum : int32_t { CODE_PANEL = 211 };
constexpr float kPanelX = 10, kPanelY = 150, kPanelW = 540, kPanelH = 300;

// The character view's stand-in: a view of the agent without a model.
class StandInView : public AvAgentView {
 public:
  explicit StandInView(uint32_t agent) : AvAgentView(agent, AV_KIND_CHAR) {}
  bool Render(bool, float, CArray<HGrModel>*) override { return false; }
};

unsigned s_shownAt, s_playAt, s_madeAt;
FrameId  s_panel, s_queue, s_dialogue;
bool     s_done, s_dead;

void Place(FrameId f, float x, float y, float w, float h) {
  // y counted from the panel's top.
  if (f)
    FrameSetRectOrigin(f, FramePoint{x, kPanelH - y - h}, FramePoint{w, h});
}

void* Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }

// The stats the panes show: the player at 3/4 health of 480 and half its
// energy of 30, regenerating; the NPC at 40 % of 300.
void SetStats(bool npcDead) {
  IAgentView::CCharData* p = AvCharDataGet(PLAYER);
  p->m_stats[AV_CHAR_STAT_HEALTH].serverValue = p->m_stats[AV_CHAR_STAT_HEALTH].localValue = 0.75f;
  p->m_stats[AV_CHAR_STAT_HEALTH].maximum     = 480;
  p->m_stats[AV_CHAR_STAT_HEALTH].localRate   = 0;
  p->m_stats[AV_CHAR_STAT_ENERGY].serverValue = p->m_stats[AV_CHAR_STAT_ENERGY].localValue = 0.5f;
  p->m_stats[AV_CHAR_STAT_ENERGY].maximum     = 30;
  p->m_stats[AV_CHAR_STAT_ENERGY].localRate   = 0;
  IAgentView::CCharData* n = AvCharDataGet(NPC);
  n->m_stats[AV_CHAR_STAT_HEALTH].serverValue = n->m_stats[AV_CHAR_STAT_HEALTH].localValue = 0.4f;
  n->m_stats[AV_CHAR_STAT_HEALTH].maximum     = 300;
  n->m_stats[AV_CHAR_STAT_HEALTH].localRate   = 0;
  n->m_stats[AV_CHAR_STAT_ENERGY].serverValue = n->m_stats[AV_CHAR_STAT_ENERGY].localValue = 0.8f;
  n->m_stats[AV_CHAR_STAT_ENERGY].maximum     = 20;
  const uint32_t was = n->m_status;
  n->m_status        = npcDead ? was | CHAR_STATUS_DEAD : was & ~CHAR_STATUS_DEAD;
  if (n->m_status != was) {
    uint32_t msg[3] = {NPC, n->m_status, CHAR_STATUS_DEAD};
    FrameBroadcastMessage(AV_MSG_CHAR_STATUS, msg, nullptr);
  }
}

void MakePanel() {
  // The outpost's view behind (its map's light colour: the camera has no
  // model to show) is hidden so the panes stand out.
  if (FrameId game = UiHostGameFrame())
    if (FrameId view = FrameGetChild(game, CONTROL_GAME_VIEW))
      FrameShow(view, false);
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
  // A line of the NPC in a frame queue.
  static const uint32_t kPriority = 3;
  s_queue = FrameCreate(s_panel, 0, 6, UiFrameQueueProc, (uintptr_t)&kPriority, nullptr);
  Place(s_queue, 250, 76, 280, 70);
  const wchar_t* name = TextEncodeF(8, TEXT_PARAM_STR1, L"Mhenlo", 0);
  std::wstring   copy = name;
  const wchar_t* line = TextEncodeF(8, TEXT_PARAM_STR1, L"Stay close; the bridge is watched.", 0);
  CharCliAgentSpeakMsg  speech = {NPC, copy.c_str(), 1, 0, line};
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

}  // namespace

UiHostCaseStep UiHostGmAgentCase(const char* name, unsigned tick) {
  if (strcmp(name, "gmagent-play"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    UiHostLogin(L"UiHostGmAgent");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!UiHostLoginRecord())
    return UIHOST_CASE_GOES_ON;
  if (!s_shownAt) {
    if (!UiHostPregameScreen())
      UiGameOnLoginComplete(UiHostGameFrame(), UiHostLoginRecord());
    s_shownAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_shownAt + 2) {
    FrameSendMessage(UiHostPregameScreen(), UI_CHAR_SELECT_MSG_PLAY, (void*)L"Bram", nullptr);
    s_playAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_playAt)
    return UIHOST_CASE_GOES_ON;
  if (!s_madeAt) {
    if (CharCliAgentGetControlled() != PLAYER || !AgentIsValid(PLAYER) || !AgentIsValid(NPC))
      return UIHOST_CASE_GOES_ON;
    AvAddView(new StandInView(PLAYER));
    AvAddView(new StandInView(NPC));
    SetStats(false);
    CharCliOnPetAdd(NPC, PLAYER, TextEncodeF(8, TEXT_PARAM_STR1, L"Moa", 0), 0, 0, 1);
    AvSelectTarget(NPC);
    MakePanel();
    s_madeAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  SetStats(s_dead);
  if (tick == s_madeAt + 6) {
    // The line has faded in (1 s after it started); it stays 3.6 s more.
    LogMsg(1, "uihost: gmagent dialogue %.2f", (double)(FrameIsValid(s_dialogue) ? FrameGetOpacity(s_dialogue) : -1));
    UiHostLogRect("gmagent-line", s_dialogue);
    UiHostWhenArtReady([] {
      Picture("gmagent");
      // Then the NPC dies.
      UiHostAfter(0.5f, [] {
        s_dead = true;
        UiHostAfter(1.0f, [] {
          Picture("gmagent-dead");
          UiHostAfter(0.5f, [] {
            LogMsg(1, "uihost: gmagent case done");
            s_done = true;
          });
        });
      });
    });
  }
  return UIHOST_CASE_GOES_ON;
}
