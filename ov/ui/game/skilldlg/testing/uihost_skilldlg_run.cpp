// uihost_run's skill dialogs' case ("skilldlg"), against the realm's outpost
// world: the test account logs in and character select plays Bram; in the
// outpost the case opens, one after another over the game view, a skill
// capture of two bosses offering skills 1, 2 and 3, a placement of skill 4
// the account owns, a tome of the player's profession and a mission
// selection of missions 1 to 3 with two foe options, as game windows. The
// log gets, for each:
//   skilldlg open NAME O         whether the dialog stayed open
// and "skilldlg case done". Pictures: "skilldlg-capture",
// "skilldlg-place", "skilldlg-tome" and "skilldlg-select".
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/skilldlg/skilldlgwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 160, PLAYER = 100 };
enum : int32_t { DIALOG_CODE = 0x7C10 };

unsigned s_inPlayAt;
bool     s_started, s_done;
uint32_t s_step;
FrameId  s_dialog;

const uint32_t          kBosses[] = {PLAYER, PLAYER};
const uint32_t          kSkills[] = {1, 2, 3};
const SkdlgCaptureParam kCapture  = {2, kBosses, 3, kSkills};
const SkdlgPlaceParam   kPlace    = {4, 0, 1};
SkdlgTomeParam          s_tome    = {1, 1, 0};
const uint32_t          kMissions[] = {1, 2, 3};
const SkdlgFoeOption    kFoes[]     = {{1, 838, 839}, {2, 838, 839}};
const SkdlgMissionParam kSelect     = {kMissions, 3, kFoes, 2};

struct Step {
  const char* name;
  FrameProc   proc;
  const void* param;
  uint32_t    title;
  float       width, height;
};
const Step kSteps[] = {
    {"capture", GmDlgSkillCaptureProc, &kCapture, 860, 420, 420},
    {"place", GmDlgSkillPlaceProc, &kPlace, 0, 420, 330},
    {"tome", GmSkillTomeProc, &s_tome, 0, 400, 380},
    {"select", GmSelectMissionProc, &kSelect, 836, 480, 460},
};

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

void Next();

void Shot() {
  const Step& step = kSteps[s_step];
  char        name[40];
  snprintf(name, sizeof name, "skilldlg-%s", step.name);
  MathRect r;
  FrameGetRect(&r, s_dialog);
  UiHostPicture(name, &r, 1);
  UiHostAfter(0.5f, [] {
    if (FrameIsValid(s_dialog))
      FrameDestroy(s_dialog);
    ++s_step;
    Next();
  });
}

void Next() {
  if (s_step >= sizeof kSteps / sizeof kSteps[0]) {
    LogMsg(1, "uihost: skilldlg case done");
    s_done = true;
    return;
  }
  const Step& step = kSteps[s_step];
  s_dialog = FrameCreate(View(), 0x20, DIALOG_CODE + (int32_t)s_step, step.proc, reinterpret_cast<uintptr_t>(step.param),
                         nullptr);
  const bool open = s_dialog && FrameIsValid(s_dialog);
  LogMsg(1, "uihost: skilldlg open %s %d", step.name, open ? 1 : 0);
  if (!open) {
    ++s_step;
    UiHostAfter(0.2f, Next);
    return;
  }
  FrameSubclass(s_dialog, UiCtlDlgProc, step.title ? UI_DLG_TITLE | UI_DLG_CLOSE_BOX : 0);
  if (step.title)
    FrameSetTitle(s_dialog, TextEncode(step.title));
  FrameSetRectOrigin(s_dialog, FramePoint{80, 80}, FramePoint{step.width, step.height});
  UiHostAfter(1.0f, [] { UiHostWhenArtReady(Shot); });
}

}  // namespace

UiHostCaseStep UiHostSkillDlgCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "skilldlg", tick, TICKS_MAX, L"UiHostSkillDlg", L"Bram", &inPlay);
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
  if (!s_started && tick >= s_inPlayAt + 2) {
    s_started          = true;
    s_tome.profession  = CharCliGetPrimaryProfession(PLAYER);
    Next();
  }
  return UIHOST_CASE_GOES_ON;
}
