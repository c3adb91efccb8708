// uihost_run's walking case ("walk-play"), against the realm in the test's
// process with its agents on: the test account logs in and character
// select plays Bram into the outpost, whose script brings the player's agent
// (100) under the player's control; its character view (the player's
// composite from the character's appearance) is made by the agent's
// creation, and the camera follows it. With the system's mouse and
// keyboard, a left click on the ground below the middle of the view (the
// picture "walk-idle" once the character stands again), and the forward key
// (W) held (the picture "walk-running" of the character while it is held,
// 300 units on). The
// log gets:
//   walk view A               once the character view is there (A: the
//                             animation it plays)
//   walk shadow quality Q     the shadows' quality then set (2: rendered)
//   walk at X Y               the shown agent's place before the click,
//                             after it, and after the key's release
//   walk animation A          before the key, while it is held and after
//                             the release
// It ends when the character stands after the release (or by its timer).
#include <windows.h>

#include <cmath>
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

unsigned  s_viewAt, s_stepAt, s_step;
PathPoint s_keyFrom;

// How far the key's walk goes before the running picture.
constexpr float kRunningPictureAfter = 300.0f;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

AvCharView* CharView() { return AvCharViewFind(PLAYER); }

void LogAnimation() {
  AvCharView* v = CharView();
  LogMsg(1, "uihost: walk animation %d", v ? (int)v->Animation() : -1);
}

UiHostCaseStep Next(unsigned tick) {
  ++s_step;
  s_stepAt = tick;
  return UIHOST_CASE_GOES_ON;
}

// The character's idle animation.
bool Standing() {
  AvCharView* v = CharView();
  return v && v->Animation() == 2;
}

float Walked() {
  PathPoint p;
  AgentGetPosition(&p, PLAYER);
  return hypotf(p.x - s_keyFrom.x, p.y - s_keyFrom.y);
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
    // The world pack's files in (the character's animations among them)
    // before the walk: a slow machine may still be downloading them.
    if (!UiHostArtReady())
      return UIHOST_CASE_GOES_ON;
    LogMsg(1, "uihost: walk view %d", (int)CharView()->Animation());
    // Rendered shadows (quality 2), whatever the profile holds.
    AvSetShadowPref(0, 2);
    LogMsg(1, "uihost: walk shadow quality %u", AvGetShadowPref(0));
    s_viewAt = s_stepAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  // A second for the camera to come to the agent, then the click below the
  // middle of the view. The steps after it wait for what they show (a slow
  // machine draws fewer frames per tick): the character standing again
  // before its picture, the key's walk a distance along before the running
  // picture, the character standing after the release.
  const unsigned t = tick - s_stepAt;
  const POINT    ground = UiHostScreenPoint(View(), 0.5f, 0.3f);
  switch (s_step) {
    case 0:
      if (t < 2)
        break;
      LogPlace();
      UiHostPointerKeep();
      UiHostMouse(0, ground);
      return Next(tick);
    case 1:
      // Pressed and released together: a button held past the follow delay
      // (a slow tick) would walk toward the pointer instead of clicking.
      UiHostMouse(MOUSEEVENTF_LEFTDOWN, ground);
      UiHostMouse(MOUSEEVENTF_LEFTUP, ground);
      return Next(tick);
    case 2:
      if (t < 4 || (!Standing() && t < 16))
        break;
      UiHostPicture("walk-idle", nullptr, 4);
      LogAnimation();
      return Next(tick);
    case 3:
      LogPlace();
      AgentGetPosition(&s_keyFrom, PLAYER);
      ForwardKey(true);
      return Next(tick);
    case 4:
      if (t < 2 || (Walked() < kRunningPictureAfter && t < 8))
        break;
      {
        // The running character only: the hills behind it move with every
        // frame's step along the walk.
        MathRect r = {0, 0, 0, 0};
        FrameGetRect(&r, View());
        const float    w = r.x1 - r.x0, h = r.y1 - r.y0;
        const MathRect around = {r.x0 + 0.40f * w, r.y0 + 0.25f * h, r.x0 + 0.60f * w, r.y0 + 0.60f * h};
        UiHostPicture("walk-running", &around, 2);
      }
      LogAnimation();
      return Next(tick);
    case 5:
      if (t < 2)
        break;
      ForwardKey(false);
      return Next(tick);
    default:
      if (t < 2 || (!Standing() && t < 12))
        break;
      LogAnimation();
      LogPlace();
      UiHostPointerRestore();
      LogMsg(1, "uihost: walk case done");
      return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
