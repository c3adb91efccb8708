// uihost_run's monster case ("monster-fight"), against the realm in the
// test's process with its "fight" world and its agents on: the test account
// logs in and character select plays Bram onto the fight's game map, where
// the NPC (101, of the realm's monster class) stands before the player's
// agent (100), fights it, kills it and raises it again. The NPC's character
// view is made from its class record: the generated monster's model. The
// log gets:
//   monster view model M      once both character views are there (M: 1
//                             when the NPC's view has a model); the shadows
//                             are of quality 2 from then on (rendered
//                             shadows of the nearest characters)
//   monster shadow quality Q  the quality set
// and the picture "monster-fight" 5 s later, or once the camera has come to
// rest after that (the player raised, both standing; the NPC shown hurt
// before, so that its health bar shows over its head); half a second
// later the screenshot key, whose
// frame (the shadows' quality raised for it) the program writes itself.
// Then the NPC's shown copy is sent on running, away from the player,
// facing its way (a command steers it until the server disagrees): the
// realm's monster walks at its full speed (150 units a second, the edge
// between a walk and a run), so the shown copy is given a runner's
// (RUN_SPEED); once it runs the picture "monster-running";
//   monster running animation A   its animation then
// it ends a second after.
#include <windows.h>

#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/agent/agentint.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avint.h"
#include "ov/char/charcli.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 140, PLAYER = 100, NPC = 101 };
constexpr float RUN_SPEED = 300.0f;  // well past the run's 150 units a second

unsigned  s_viewAt, s_pictureAt, s_runAt;
PathPoint s_runFrom;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

AvCharView* CharView(uint32_t agent) { return AvCharViewFind(agent); }

}  // namespace

UiHostCaseStep UiHostMonsterCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "monster-fight", tick, TICKS_MAX, L"UiHostMonster", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_viewAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER || !CharView(PLAYER) || !CharView(NPC))
      return UIHOST_CASE_GOES_ON;
    LogMsg(1, "uihost: monster view model %d", CharView(NPC)->Model() ? 1 : 0);
    AvSetShadowPref(0, 2);
    LogMsg(1, "uihost: monster shadow quality %u", AvGetShadowPref(0));
    s_viewAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_viewAt;
  // The camera swings after the characters' turns at the entry: a loaded
  // run's slow frames can leave it part way at the picture's time.
  const bool still = UiHostCameraStill();
  if (t == 8)
    CharView(NPC)->SetStatFraction(AV_CHAR_STAT_HEALTH, 0.6f);
  if (t < 10)
    return UIHOST_CASE_GOES_ON;
  if (!s_pictureAt) {
    if (still || t >= 40) {
      UiHostPicture("monster-fight", nullptr, 4);
      s_pictureAt = tick;
    }
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned p = tick - s_pictureAt;
  if (p == 1) {
    // The screenshot key: its frame raises the shadows' quality to 3 (and
    // turns impostors off); the program writes userdata\Screens\ov001.jpg.
    UiHostPressKey(VK_SNAPSHOT);
  } else if (p == 2) {
    // On away from the player, 600 units past the NPC.
    PathPoint player;
    AgentGetPosition(&player, PLAYER);
    AgentGetPosition(&s_runFrom, NPC);
    float dx = s_runFrom.x - player.x, dy = s_runFrom.y - player.y, d = sqrtf(dx * dx + dy * dy);
    if (d < 1)
      dx = 1, dy = 0, d = 1;
    PathPoint to = s_runFrom;
    to.x += dx / d * 600;
    to.y += dy / d * 600;
    if (agent::CAgent* shown = agent::Find(agent::WORLD_ASYNC, NPC))
      agent::SetMaxSpeed(shown, RUN_SPEED);
    AgentMoveTo(NPC, to, 1.0f, 1, 1);  // facing along the way
  } else if (p > 2 && !s_runAt) {
    // Moving, and far enough on that the run has settled.
    PathPoint at;
    AgentGetPosition(&at, NPC);
    const uint32_t a = CharView(NPC) ? CharView(NPC)->Animation() : 63;
    if ((a >= 18 && a <= 30 && hypotf(at.x - s_runFrom.x, at.y - s_runFrom.y) > 120) || p > 14) {
      UiHostPicture("monster-running", nullptr, 4);
      LogMsg(1, "uihost: monster running animation %u", a);
      s_runAt = tick;
    }
  } else if (s_runAt && tick - s_runAt >= 2) {
    LogMsg(1, "uihost: monster case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
