// uihost_run's deck builder case ("deckbuilder"), against the realm's
// outpost world: the test account logs in and character select plays Bram;
// in the outpost the case asks the game view for the deck builder as the
// skill bar does (0x1000018D with the player's agent). The log gets:
//   deckbuilder agent A        the window's answer to 0x1000018C
//   deckbuilder view V         preference flag 12 when the picture is taken
//   deckbuilder case done
// Pictures of the view shown first (the preference as the account has it)
// and, with the toggle clicked, of the other: "deckbuilder-slots" (the slot
// descriptions) and "deckbuilder-list" (the bar beside the skill list).
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/deck/deckwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 120, PLAYER = 100, UI_TOGGLE = 0x1000018D };
enum : int32_t { DECK_DIALOG = 18 + 10 };

unsigned s_inPlayAt, s_openAt;
bool     s_done;
uint32_t s_viewAtStart;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? FrameGetChild(View(), DECK_DIALOG) : 0; }

// The picture named by the view shown.
void Picture() {
  const uint32_t listView = PrefGetFlag(DECK_PREF_LIST_VIEW);
  LogMsg(1, "uihost: deckbuilder view %u", listView);
  MathRect r;
  FrameGetRect(&r, Window());
  UiHostPicture(listView ? "deckbuilder-list" : "deckbuilder-slots", &r, 1);
}

void Finish() {
  PrefSetFlag(DECK_PREF_LIST_VIEW, s_viewAtStart);
  UiHostPointerRestore();
  LogMsg(1, "uihost: deckbuilder case done");
  s_done = true;
}

void ListView() {
  // The toggle clicked with the system's mouse.
  FrameId toggle = FrameGetChild(FrameGetChild(Window(), DECK_CHILD_SKILLS), DECK_PANEL_TOGGLE);
  if (!toggle) {
    LogMsg(1, "uihost: deckbuilder no toggle");
    Finish();
    return;
  }
  const POINT p = UiHostScreenPoint(toggle, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
  UiHostAfter(1.0f, [] {
    UiHostWhenArtReady([] {
      Picture();
      UiHostAfter(0.5f, Finish);
    });
  });
}

void Slots() {
  uint32_t agent = 0;
  FrameBroadcastMessage(DECK_UI_QUERY, nullptr, &agent);
  LogMsg(1, "uihost: deckbuilder agent %u", agent);
  UiHostPointerKeep();
  s_viewAtStart = PrefGetFlag(DECK_PREF_LIST_VIEW);
  UiHostWhenArtReady([] {
    Picture();
    UiHostAfter(0.5f, ListView);
  });
}

}  // namespace

UiHostCaseStep UiHostDeckCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "deckbuilder", tick, TICKS_MAX, L"UiHostDeck", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (!s_inPlayAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER)
      return UIHOST_CASE_GOES_ON;
    s_inPlayAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_inPlayAt + 2) {
    uint32_t agent = PLAYER;
    FrameBroadcastMessage(UI_TOGGLE, &agent, nullptr);
  }
  if (!s_openAt && Window()) {
    s_openAt = tick;
    FrameSetRectOrigin(Window(), FramePoint{60, 60}, FramePoint{460, 560});
    UiHostAfter(1.0f, Slots);
  }
  return UIHOST_CASE_GOES_ON;
}
