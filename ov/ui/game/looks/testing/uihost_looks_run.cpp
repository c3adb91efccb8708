// uihost_run's dye window case ("looks-dye"), against the realm in the
// test's process with its outpost world: the test account logs in and
// character select plays Bram; in the outpost the game view opens the dye
// window as the inventory asks it to (0x10000190 with the dye, item 6, on
// the chest piece, item 4). The log gets:
//   looks dye open O A      the window is there (O 1), "Apply" enabled (A)
// the picture "looks-dye" (the window with the doll wearing the chest in
// the dye's colour) once its art is in; then "Apply" is clicked with the
// system's mouse and
//   looks dye closed C      the window gone after it (C 1)
// and the case ends.
#include <windows.h>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/looks/gmdye.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 160, PLAYER = 100, DYE = 6, TARGET = 4, UI_DYE_TARGET = 0x10000190 };
enum : int32_t { DYE_DIALOG = 18 + DLG_DYE };

unsigned s_openAt, s_pictured, s_clickedAt;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? FrameGetChild(View(), DYE_DIALOG) : 0; }

void Picture() {
  MathRect r;
  FrameGetRect(&r, Window());
  UiHostPicture("looks-dye", &r, 1);
  s_pictured = 1;
}

}  // namespace

UiHostCaseStep UiHostLooksCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "looks-dye", tick, TICKS_MAX, L"UiHostLooks", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_openAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER || !ItemCliValidate(DYE) || !ItemCliValidate(TARGET))
      return UIHOST_CASE_GOES_ON;
    UiHostPointerKeep();
    uint32_t words[2] = {DYE, TARGET};
    FrameBroadcastMessage(UI_DYE_TARGET, words, nullptr);
    s_openAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_openAt + 2) {
    const FrameId apply = Window() ? FrameGetChild(Window(), DYE_CHILD_APPLY) : 0;
    LogMsg(1, "uihost: looks dye open %d %d", Window() ? 1 : 0, apply && FrameIsEnabled(apply) ? 1 : 0);
    if (!Window())
      return UIHOST_CASE_DONE;
    UiHostWhenArtReady(Picture);
    return UIHOST_CASE_GOES_ON;
  }
  if (s_pictured && !UiHostArtWaitPending() && !s_clickedAt) {
    const FrameId apply = FrameGetChild(Window(), DYE_CHILD_APPLY);
    const POINT   p = UiHostScreenPoint(apply, 0.5f, 0.5f);
    UiHostMouse(0, p);
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
    UiHostMouse(MOUSEEVENTF_LEFTUP, p);
    s_clickedAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (s_clickedAt && tick == s_clickedAt + 3) {
    LogMsg(1, "uihost: looks dye closed %d", Window() ? 0 : 1);
    UiHostPointerRestore();
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
