// uihost_run's walking case ("walk-play"), against the realm in the test's
// process with its agents on: the test account logs in and character
// select plays Bram into the outpost, whose script brings the player's agent
// (100) under the player's control; its character view (the player's
// composite from the character's appearance) is made by the agent's
// creation, and the camera follows it. With the system's mouse and
// keyboard, a left click on the ground below the middle of the view (the
// picture "walk-idle" once the character stands again), and the forward key
// (W) held two seconds (the picture "walk-running" while it is held). The
// log gets:
//   walk view A               once the character view is there (A: the
//                             animation it plays)
//   walk at X Y               the shown agent's place before the click,
//                             after it, and after the key's release
//   walk animation A          before the key, while it is held and after
//                             the release
// It ends a second after the release (or by its timer).
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/agent/agentint.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avint.h"
#include "ov/char/charcli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 110, PLAYER = 100 };

unsigned s_viewAt;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

AvCharView* CharView() { return AvCharViewFind(PLAYER); }

void LogAnimation() {
  AvCharView* v = CharView();
  LogMsg(1, "uihost: walk animation %d", v ? (int)v->Animation() : -1);
}

void LogPlace() {
  PathPoint p;
  AgentGetPosition(&p, PLAYER);
  LogMsg(1, "uihost: walk at %.1f %.1f", (double)p.x, (double)p.y);
}

// The forward key as the system posts it to the window.
void ForwardKey(bool down) {
  HWND         window = static_cast<HWND>(GrDeviceGetWindow(nullptr));
  const UINT   scan   = MapVirtualKeyW('W', MAPVK_VK_TO_VSC);
  const LPARAM l      = (LPARAM)(1 | scan << 16);
  PostMessageW(window, down ? WM_KEYDOWN : WM_KEYUP, 'W', down ? l : l | (LPARAM)0xC0000000);
}

}  // namespace

UiHostCaseStep UiHostWalkCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "walk-play", tick, TICKS_MAX, L"UiHostWalk", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_viewAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER || !AgentIsValid(PLAYER) || !CharView())
      return UIHOST_CASE_GOES_ON;
    LogMsg(1, "uihost: walk view %d", (int)CharView()->Animation());
    s_viewAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  // A second for the camera to come to the agent, then the click below the
  // middle of the view: pressed one tick, released the next.
  const unsigned t = tick - s_viewAt;
  const POINT    ground = UiHostScreenPoint(View(), 0.5f, 0.3f);
  if (t == 2) {
    LogPlace();
    UiHostPointerKeep();
    UiHostMouse(0, ground);
  } else if (t == 3) {
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, ground);
  } else if (t == 4) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, ground);
  } else if (t == 7) {
    UiHostPicture("walk-idle", nullptr, 4);
    LogAnimation();
  } else if (t == 8) {
    LogPlace();
    ForwardKey(true);
  } else if (t == 10) {
    UiHostPicture("walk-running", nullptr, 4);
    LogAnimation();
  } else if (t == 12) {
    ForwardKey(false);
  } else if (t == 14) {
    LogAnimation();
    LogPlace();
    UiHostPointerRestore();
    LogMsg(1, "uihost: walk case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
