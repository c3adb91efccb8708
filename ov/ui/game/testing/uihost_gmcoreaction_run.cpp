// uihost_run's core action case ("gmcoreaction-menu"), against the realm's
// outpost world with its agents: the test account logs in and character
// select plays Bram in; once the game view shows the player's agent (100)
// and the agent view knows the walking agent beside it (101), the case
// puts an agent status bar with its action menu (styles 0x4000 and 0x20000)
// for agent 101 into the game view. With the system's mouse, a click on the
// menu's button opens it; a click on its entry 25 (go to the agent, for a
// living character the request 49) runs it. The log gets:
//   gmcoreaction bar X0 Y0 X1 Y1   the status bar's rectangle
//   gmcoreaction entries V...      the opened menu's values
//   gmcoreaction open O            whether the list is open after the choice
//   gmcoreaction case done
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 110, PLAYER = 100, OTHER = 101, CHOSEN = 25 };
enum : int32_t { BAR_CODE = 0x7C00, ACTION = 0, DROP = 0, LIST = 1 };

unsigned s_barAt;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Bar() { return View() ? FrameGetChild(View(), BAR_CODE) : 0; }
FrameId Action() { return Bar() ? FrameGetChild(Bar(), ACTION) : 0; }
FrameId List() {
  const FrameId drop = Action() ? FrameGetChild(Action(), DROP) : 0;
  return drop ? FrameGetChild(drop, LIST) : 0;
}
FrameId Entry(uint32_t value) {
  const FrameId list = List();
  for (FrameId item = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; item;
       item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item))
    if (FrameGetUserData(item) == value)
      return item;
  return 0;
}

void LogEntries() {
  std::string values;
  const FrameId list = List();
  for (FrameId item = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; item;
       item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item))
    values += (values.empty() ? "" : " ") + std::to_string(FrameGetUserData(item));
  LogMsg(1, "uihost: gmcoreaction entries %s", values.c_str());
}

}  // namespace

UiHostCaseStep UiHostGmCoreActionCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "gmcoreaction-menu", tick, TICKS_MAX, L"UiHostGmCoreAction", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_barAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER || !AvValidate(PLAYER) || !AvValidate(OTHER))
      return UIHOST_CASE_GOES_ON;
    const FrameId bar = FrameCreate(View(), 0x24000, BAR_CODE, GmStatProc, OTHER, nullptr);
    FrameSetRectOrigin(bar, FramePoint{300, 300}, FramePoint{240, 24});
    s_barAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_barAt;
  if (!Action()) {
    LogMsg(1, "uihost: gmcoreaction menu missing");
    return UIHOST_CASE_DONE;
  }
  if (t == 2) {
    UiHostLogRect("gmcoreaction bar", Bar());
    UiHostPointerKeep();
    UiHostMouse(0, UiHostScreenPoint(Action(), 0.5f, 0.5f));
  } else if (t == 3) {
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, UiHostScreenPoint(Action(), 0.5f, 0.5f));
  } else if (t == 4) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, UiHostScreenPoint(Action(), 0.5f, 0.5f));
  } else if (t == 5) {
    LogEntries();
    if (FrameId entry = Entry(CHOSEN))
      UiHostMouse(0, UiHostScreenPoint(entry, 0.5f, 0.5f));
  } else if (t == 6) {
    if (FrameId entry = Entry(CHOSEN))
      UiHostMouse(MOUSEEVENTF_LEFTDOWN, UiHostScreenPoint(entry, 0.5f, 0.5f));
  } else if (t == 7) {
    if (FrameId entry = Entry(CHOSEN))
      UiHostMouse(MOUSEEVENTF_LEFTUP, UiHostScreenPoint(entry, 0.5f, 0.5f));
  } else if (t == 9) {
    LogMsg(1, "uihost: gmcoreaction open %d", List() ? 1 : 0);
    UiHostPointerRestore();
    LogMsg(1, "uihost: gmcoreaction case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
