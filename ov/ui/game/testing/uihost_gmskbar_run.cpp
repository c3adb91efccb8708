// uihost_run's skill bar case ("gmskbar-use"), against the realm's
// explorable world (a game map whose bar holds a skill on hot key 0): the
// test account logs in and character select plays Bram in; once the game
// view's skill bar shows the controlled agent's hot keys, a picture of the
// bar ("gmskbar-0"; the agent view is not built, so the case tells the game
// root that it is ready once the player's agent is controlled); then, with
// the system's mouse, a click on slot 0 uses its skill and the realm's
// recharge reaches the hot key (the slot under the pointer, "gmskbar-1";
// the recharge clock is not built yet and draws nothing); the slot has its
// tool tip, at the size its texts take once the files asked for are in (it
// is shown again as they decode); an effect on the player makes its icon in the
// effects bar, which flies in (pictures "gmskbar-fly-0", "-200", "-500" of
// the bar as it starts, 0.2 s and 0.5 s in, on a steady clock); then a
// skill of the deck builder's list carried onto the bar with the system's
// mouse is refused on the game map (below).
// "gmskbar-announce" in the realm's outpost: a click on slot 0 with the
// control key (the announce key) held. "gmskbar-drag" in the outpost: drags
// in the deck builder's bar (below). The log gets:
//   gmskbar bar X0 Y0 X1 Y1      the bar's rectangle
//   gmskbar hotkey 0 skill S     the slot's skill
//   gmskbar recharge MS          hot key 0's recharge after the click
//   gmskbar tip T                whether slot 0 has a tip
//   gmskbar tooltip X0 Y0 X1 Y1  the tip's rectangle
//   gmskbar tooltip size W H measures MW MH   its size and what it measures
//   gmskbar effects X0 Y0 X1 Y1  the effects bar's rectangle
//   gmskbar effect X0 Y0 X1 Y1   the effect's icon's rectangle
//   gmskbar fly-in W floater F image I   the icon's floater and image as
//                                the effect arrives (W start), 0.2 s and
//                                0.5 s in and 1.5 s later (W end)
//   gmskbar effect icon I        whether the effect's icon is there
//   gmskbar announce key K       whether the announce key is held
//   gmskbar list window W entry S   whether the deck builder is open and
//                                the skill of its list's first entry
//   gmskbar list entry X0 Y0 X1 Y1  that entry's rectangle
//   gmskbar list drop W S0 S1    hot keys 0 and 1 before and after the
//                                entry is carried onto slot 1
//   gmskbar hotkeys W S1 S3      hot keys 1 and 3 before the drags, once
//                                swapped, once slot 1 is dragged off and
//                                once the list's skill is placed on it
//   gmskbar case done
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charbuff.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charskill.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/char/charselect.h"
#include "engine/gr/gr.h"
#include "ov/const/const.h"
#include "ov/ui/game/game.h"
#include "engine/controls/controls.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/deck/deckwnd.h"
#include "ov/ui/game/gmeffect.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

// BUFF_SKILL: the effect's skill (one whose icon the data set has).
enum : uint32_t { TICKS_MAX = 120, PLAYER = 100, SKILL_BAR = 101, EFFECTS = 75, BUFF_SKILL = 10 };
// The game's time a step while the effect flies in (its pictures stand at
// their moments on every run).
constexpr uint32_t kFlyStepMs = 20, kSettleSteps = 150;
uint32_t           s_steadyFrom;

unsigned s_playAt, s_barAt, s_flyAt;
bool     s_announce, s_drag, s_outpost, s_tipMeasured, s_flyEnded;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Bar() { return View() ? FrameGetChild(View(), SKILL_BAR) : 0; }
FrameId Effects() { return View() ? FrameGetChild(View(), EFFECTS) : 0; }

// A frame's rectangle in the root's coordinates, grown by a margin.
MathRect RootRect(FrameId frame, float left, float bottom, float right, float top) {
  MathRect   r = {0, 0, 0, 0};
  FramePoint origin = {0, 0};
  FrameGetRect(&r, frame);
  FrameMapPoint(&origin, frame, FramePoint{0, 0}, 0);
  return MathRect{origin.x - left, origin.y - bottom, origin.x + (r.x1 - r.x0) + right,
                  origin.y + (r.y1 - r.y0) + top};
}

FrameId EffectIcon() { return Effects() ? FrameGetChild(Effects(), int32_t(GM_EFFECT_CODE_SKILL + BUFF_SKILL)) : 0; }

// The effect icon's fly-in: its floater (child 1) and whether its image
// (child 0) shows.
void LogFlyIn(const char* when) {
  FrameId icon = EffectIcon();
  FrameId image = icon ? FrameGetChild(icon, 0) : 0;
  LogMsg(1, "uihost: gmskbar fly-in %s floater %d image %d", when, icon && FrameGetChild(icon, 1) ? 1 : 0,
         image && FrameIsShown(image) ? 1 : 0);
}

void BarPicture() {
  if (const FrameId bar = Bar()) {
    const MathRect r = RootRect(bar, 20, 14, 20, 10);
    UiHostPicture("gmskbar-0", &r, 1);
  }
}

// The slot's tool tip: its size and the size it measures.
void TipSize() {
  s_tipMeasured = true;
  const FrameId tip = FrameGetChild(0, FRAME_CODE_TOOLTIP);
  if (!tip) {
    LogMsg(1, "uihost: gmskbar tip shown 0");
    return;
  }
  MathRect   r = {0, 0, 0, 0};
  FramePoint need = {0, 0};
  FrameGetRect(&r, tip);
  FrameMeasureUnbounded(&need, tip);
  UiHostLogRect("gmskbar tooltip", tip);
  LogMsg(1, "uihost: gmskbar tooltip size %g %g measures %g %g", (double)(r.x1 - r.x0), (double)(r.y1 - r.y0),
         (double)need.x, (double)need.y);
}

// The effects bar with a margin (the floater draws within it).
void FlyPicture(const char* name, const char* when) {
  LogFlyIn(when);
  UiHostLogRect("gmskbar effect", EffectIcon());
  if (Effects()) {
    const MathRect r = RootRect(Effects(), 8, 8, 8, 8);
    UiHostPicture(name, &r, 1);
  }
}

// An effect of 30 s on the player as the server reports it: its icon comes
// into the effects bar and flies in; pictures as it starts (nothing shows),
// 0.2 s in (faded in, at its largest) and 0.5 s in (landed). The steady
// clock runs from before the wait for the icon's file, and the fly-in
// starts once the frames' smoothed step has settled to the clock's. The
// floater's time runs from the step after the one it is made in, and its
// steps' float sum reaches 0.5 s a step late: the pictures one and two
// steps after 0.2 s and 0.5 s.
void FlyIn() {
  if (UiHostSteadyTicks() - s_steadyFrom < kSettleSteps) {
    UiHostAfter(0.1f, FlyIn);
    return;
  }
  const float seconds = 30.0f;
  uint32_t    bits;
  memcpy(&bits, &seconds, sizeof(bits));
  CharCliOnBuffTargetAddTimed(PLAYER, BUFF_SKILL, 1, 900, bits);
  // The icon placed now, as the step will.
  FrameLayoutPass();
  FlyPicture("gmskbar-fly-0", "start");
  constexpr float kStep = kFlyStepMs / 1000.0f;
  UiHostAfter(0.2f + kStep, [] { FlyPicture("gmskbar-fly-200", "0.2"); });
  UiHostAfter(0.5f + 2 * kStep, [] { FlyPicture("gmskbar-fly-500", "0.5"); });
  UiHostAfter(1.5f, [] { s_flyEnded = true; });
}

bool BarReady() {
  FrameId bar = Bar();
  if (!bar || CharCliAgentGetControlled() != PLAYER || !AgentIsValid(PLAYER))
    return false;
  MathRect r;
  FrameGetRect(&r, bar);
  uint32_t skill = 0, copy = 0;
  CharCliGetHotKeySkill(PLAYER, 0, &skill, &copy);
  return r.x1 > r.x0 && (skill != 0 || s_outpost);
}

}  // namespace

// The control key as the system posts it to the window (the announce key,
// key 1, is bound to it by default).
void ControlKey(bool down) {
  HWND         window = static_cast<HWND>(GrDeviceGetWindow(nullptr));
  const UINT   scan   = MapVirtualKeyW(VK_CONTROL, MAPVK_VK_TO_VSC);
  const LPARAM l      = (LPARAM)(1 | scan << 16);
  PostMessageW(window, down ? WM_KEYDOWN : WM_KEYUP, VK_CONTROL, down ? l : l | (LPARAM)0xC0000000);
}

// "gmskbar-announce", in the realm's outpost (an empty bar): a click on
// slot 0 with the announce key held announces the bar (33).
UiHostCaseStep AnnounceSteps(unsigned t) {
  FrameId bar = Bar();
  FrameId slot = bar ? FrameGetChild(bar, 0) : 0;
  if (!slot)
    return UIHOST_CASE_DONE;
  const POINT centre = UiHostScreenPoint(slot, 0.5f, 0.5f);
  if (t == 2) {
    UiHostPointerKeep();
    UiHostMouse(0, centre);
  } else if (t == 3) {
    ControlKey(true);
  } else if (t == 4) {
    LogMsg(1, "uihost: gmskbar announce key %d", GmChatIsAnnounceKeyHeld() ? 1 : 0);
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, centre);
  } else if (t == 5) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, centre);
  } else if (t == 6) {
    ControlKey(false);
    UiHostPointerRestore();
  } else if (t == 8) {
    LogMsg(1, "uihost: gmskbar case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}

// "gmskbar-drag", in the realm's outpost: the bar set to skills 8 and 9 on
// hot keys 1 and 3 (91); the deck builder opened as the heads-up bar does
// (0x1000018D), in its list view; with the system's mouse its bar's slot 1
// dragged onto slot 3 (92), then slot 1 dragged off the bar onto the game
// view (90); then skill 11 of the deck builder's list carried onto slot 1
// (90, below).
FrameId DeckBar() {
  FrameId window = View() ? FrameGetChild(View(), 18 + 10) : 0;
  FrameId panel  = window ? FrameGetChild(window, 5) : 0;
  return panel ? FrameGetChild(panel, 2) : 0;
}

void LogHotKeys(const char* when) {
  uint32_t s1 = 0, s3 = 0, copy = 0;
  CharCliGetHotKeySkill(PLAYER, 1, &s1, &copy);
  CharCliGetHotKeySkill(PLAYER, 3, &s3, &copy);
  LogMsg(1, "uihost: gmskbar hotkeys %s %u %u", when, s1, s3);
}

uint32_t s_listView;

// A skill of the deck builder's list carried onto a bar with the system's
// mouse: refused on the game map ("gmskbar-use", after the fly-in), placed
// in the outpost ("gmskbar-drag", after the drags). The skill (one whose
// icon the data set has) is the character's as the server reports it.
namespace {
constexpr uint32_t LIST_SKILL = 11;
unsigned           s_listAt;
FrameId            s_entry;

FrameId DeckWindow() { return View() ? FrameGetChild(View(), 18 + 10) : 0; }

// The entry of a skill in the deck builder's list (its group opened).
FrameId ListEntry(uint32_t skill) {
  const FrameId panel = DeckWindow() ? FrameGetChild(DeckWindow(), DECK_CHILD_SKILLS) : 0;
  const FrameId list  = panel ? FrameGetChild(panel, DECK_PANEL_LIST) : 0;
  FrameId       page  = 0;
  if (const FrameId view = list ? FrameGetChild(list, GM_SK_LIST_GROUPS) : 0)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  for (int32_t key = 0; page && key <= int32_t(GM_SK_GROUP_VALUE_NONE); ++key) {
    const FrameId group = FrameGetChild(page, key);
    if (!group)
      continue;
    CArray<GmSkEntryParam> entries;
    FrameSendMessage(group, GM_SK_GROUP_MSG_GET_ENTRIES, nullptr, &entries);
    for (const GmSkEntryParam& e : entries)
      if (e.skill == skill) {
        FrameSendMessage(group, GM_SK_GROUP_MSG_SET_OPEN, GmSkillImageFlag(true), nullptr);
        return FrameGetChild(FrameGetChild(group, GM_SK_GROUP_ENTRIES), int32_t(skill));
      }
  }
  return 0;
}

// The entry of the list's skill found, logged and kept.
bool FindEntry() {
  s_entry = ListEntry(LIST_SKILL);
  LogMsg(1, "uihost: gmskbar list window %d entry %u", DeckWindow() ? 1 : 0, s_entry ? LIST_SKILL : 0);
  UiHostLogRect("gmskbar list entry", s_entry);
  return s_entry != 0;
}

// A press carried with the system's mouse: step 0 points at `from`, 1
// presses there, 2 moves near the place, 3 onto it, 4 lets go there.
void Carry(unsigned step, POINT from, POINT nearTo, POINT to) {
  if (step == 0)
    UiHostMouse(0, from);
  else if (step == 1)
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, from);
  else if (step == 2)
    UiHostMouse(0, nearTo);
  else if (step == 3)
    UiHostMouse(0, to);
  else if (step == 4)
    UiHostMouse(MOUSEEVENTF_LEFTUP, to);
}

// The list's entry found (step 0) and carried onto a slot (0 to 4); at
// step 7 (or when there is no entry or slot) the hot keys logged, the list
// view preference as it was and the pointer put back: the case ends.
UiHostCaseStep CarryEntrySteps(unsigned step, FrameId slot, void (*logBar)()) {
  if (step == 0 && FindEntry() && slot)
    UiHostPointerKeep();
  else if (step == 0 || step == 7 || !slot) {
    logBar();
    PrefSetFlag(DECK_PREF_LIST_VIEW, s_listView);
    UiHostPointerRestore();
    LogMsg(1, "uihost: gmskbar case done");
    return UIHOST_CASE_DONE;
  }
  Carry(step, UiHostScreenPoint(s_entry, 0.2f, 0.5f), UiHostScreenPoint(slot, -0.5f, 0.5f),
        UiHostScreenPoint(slot, 0.5f, 0.5f));
  return UIHOST_CASE_GOES_ON;
}

void LogBar(const char* when) {
  uint32_t s0 = 0, s1 = 0, copy = 0;
  CharCliGetHotKeySkill(PLAYER, 0, &s0, &copy);
  CharCliGetHotKeySkill(PLAYER, 1, &s1, &copy);
  LogMsg(1, "uihost: gmskbar list drop %s %u %u", when, s0, s1);
}

// On the game map: the deck builder opened as the heads-up bar does, in its
// list view, and the skill carried onto the heads-up bar's slot 1. The list
// starts no drag there; the case then begins the list's drag itself, and
// the bar's slots refuse it as it passes over them: the hot keys stay and
// nothing is sent.
UiHostCaseStep ListDropSteps(unsigned t) {
  const FrameId bar = Bar();
  const FrameId one = bar ? FrameGetChild(bar, 1) : 0;
  if (t == 1) {
    LogBar("before");
    CharCliOnSkillAdd(LIST_SKILL, 1);
    s_listView = PrefGetFlag(DECK_PREF_LIST_VIEW);
    PrefSetFlag(DECK_PREF_LIST_VIEW, 1);
    uint32_t agent = PLAYER;
    FrameBroadcastMessage(0x1000018D, &agent, nullptr);
  } else if (t == 2) {
    // Where the deck builder's own case puts it, clear of the bar.
    if (const FrameId window = DeckWindow())
      FrameSetRectOrigin(window, FramePoint{60, 160}, FramePoint{400, 500});
  } else if (t >= 4) {
    if (t == 6 && s_entry) {
      // As a list that let its skill be dragged here would (none does): the
      // drag the bar refuses.
      const GmSkDragData d = {LIST_SKILL, PLAYER, GM_SK_DRAG_SKILL};
      FrameDragBegin(s_entry, 0, 0, GM_SK_DRAG_SKILL, &d, sizeof d);
    }
    return CarryEntrySteps(t - 4, one, [] { LogBar("after"); });
  }
  return UIHOST_CASE_GOES_ON;
}
}  // namespace

UiHostCaseStep DragSteps(unsigned t) {
  const FrameId bar   = DeckBar();
  const FrameId one   = bar ? FrameGetChild(bar, 1) : 0;
  const FrameId three = bar ? FrameGetChild(bar, 3) : 0;
  if (t == 2) {
    const uint32_t skills[4] = {0, 8, 0, 9};
    CharCliSkillBarSet(PLAYER, 4, skills);
    s_listView = PrefGetFlag(12);
    PrefSetFlag(12, 1);
  } else if (t == 4) {
    uint32_t agent = PLAYER;
    FrameBroadcastMessage(0x1000018D, &agent, nullptr);
  } else if (t == 5) {
    // Where the deck builder's own case puts it.
    if (FrameId window = View() ? FrameGetChild(View(), 18 + 10) : 0)
      FrameSetRectOrigin(window, FramePoint{60, 60}, FramePoint{460, 560});
  } else if (t == 7) {
    UiHostLogRect("gmskbar deck bar", bar);
    UiHostLogRect("gmskbar deck slot 1", one);
    UiHostLogRect("gmskbar deck slot 3", three);
    LogHotKeys("before");
    if (!one || !three) {
      LogMsg(1, "uihost: gmskbar case done");
      return UIHOST_CASE_DONE;
    }
    UiHostPointerKeep();
  } else if (t == 14) {
    LogHotKeys("swapped");
  }
  // Slot 1 onto slot 3, then slot 1 off the bar onto the game view.
  if (t >= 7 && t <= 11)
    Carry(t - 7, UiHostScreenPoint(one, 0.5f, 0.5f), UiHostScreenPoint(three, -0.5f, 0.5f),
          UiHostScreenPoint(three, 0.5f, 0.5f));
  if (t >= 14 && t <= 18)
    Carry(t - 14, UiHostScreenPoint(one, 0.5f, 0.5f), UiHostScreenPoint(View(), 0.8f, 0.6f),
          UiHostScreenPoint(View(), 0.82f, 0.62f));
  if (t == 21) {
    LogHotKeys("off");
    UiHostPointerRestore();
    CharCliOnSkillAdd(LIST_SKILL, 1);
  } else if (t >= 23) {
    // The skill of the list carried onto the emptied slot 1 is placed there.
    return CarryEntrySteps(t - 23, one, [] { LogHotKeys("placed"); });
  }
  return UIHOST_CASE_GOES_ON;
}


UiHostCaseStep UiHostGmSkBarCase(const char* name, unsigned tick) {
  const bool announce = !strcmp(name, "gmskbar-announce"), drag = !strcmp(name, "gmskbar-drag");
  if (strcmp(name, "gmskbar-use") && !announce && !drag)
    return UIHOST_CASE_NOT_MINE;
  s_announce = announce;
  s_drag = drag;
  s_outpost = announce || drag;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    UiHostLogin(L"UiHostGmSkBar");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!(s_playAt = UiHostPlay(L"Bram", tick)))
    return UIHOST_CASE_GOES_ON;
  if (!s_barAt) {
    if (!BarReady()) {
      // The agent view is not built: the case tells the game root it is
      // ready, once the player's agent is controlled (the map entered).
      uint32_t held = 0, heldCopy = 0;
      CharCliGetHotKeySkill(PLAYER, 0, &held, &heldCopy);
      if (!View() && CharCliAgentGetControlled() == PLAYER && AgentIsValid(PLAYER) && (held || s_outpost)) {
        FrameBroadcastMessage(UI_MSG_AGENT_VIEW_READY, nullptr, nullptr);
      }
      if ((tick - s_playAt) % 10 == 9) {
        uint32_t skill = 0, copy = 0;
        CharCliGetHotKeySkill(PLAYER, 0, &skill, &copy);
        MathRect r = {0, 0, 0, 0};
        if (Bar())
          FrameGetRect(&r, Bar());
        LogMsg(1, "uihost: gmskbar waiting: view %u bar %u controlled %u skill %u width %g", View(), Bar(),
               CharCliAgentGetControlled(), skill, (double)(r.x1 - r.x0));
      }
      return UIHOST_CASE_GOES_ON;
    }
    s_barAt = tick;
    UiHostLogRect("gmskbar bar", Bar());
    uint32_t skill = 0, copy = 0;
    CharCliGetHotKeySkill(PLAYER, 0, &skill, &copy);
    LogMsg(1, "uihost: gmskbar hotkey 0 skill %u", skill);
    LogMsg(1, "uihost: gmskbar map %u styles %x", MissionCliGetMap(), FrameTestStyles(Bar(), 0xFFFFFFFF));
    return UIHOST_CASE_GOES_ON;
  }
  if (s_announce)
    return AnnounceSteps(tick - s_barAt);
  if (s_drag)
    return DragSteps(tick - s_barAt);
  // The steps wait while the bar's picture waits for its art.
  if (UiHostArtWaitPending()) {
    ++s_barAt;
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_barAt;
  FrameId        bar = Bar();
  FrameId        slot = bar ? FrameGetChild(bar, 0) : 0;
  if (!slot) {
    LogMsg(1, "uihost: gmskbar bar gone");
    return UIHOST_CASE_DONE;
  }
  const POINT centre = UiHostScreenPoint(slot, 0.5f, 0.5f);
  if (t == 4) {
    // Once the skill's icon is in.
    UiHostWhenArtReady(BarPicture);
  } else if (t == 6) {
    UiHostPointerKeep();
    UiHostMouse(0, centre);
  } else if (t == 7) {
    LogMsg(1, "uihost: gmskbar over slot %d", FrameGetMouseOver() == slot ? 1 : 0);
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, centre);
  } else if (t == 8) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, centre);
  } else if (t == 10) {
    LogMsg(1, "uihost: gmskbar recharge %u", CharCliGetHotKeyRecharge(PLAYER, 0));
    // The slot alone: the pointer over it does not show in the picture. Its
    // top third is left out: the bar's frame art overlapping it is not yet
    // settled in place at this tick on every run.
    const MathRect whole = RootRect(slot, 0, 0, 0, 0);
    const MathRect r     = RootRect(slot, 0, 0, 0, -(whole.y1 - whole.y0) / 3);
    UiHostPicture("gmskbar-1", &r, 1);
  } else if (t == 12) {
    LogMsg(1, "uihost: gmskbar tip %d", FrameHasTip(slot) ? 1 : 0);
    // The tip once its strings are in (it is shown again as they decode).
    UiHostWhenArtReady(TipSize);
  } else if (s_tipMeasured && !s_flyAt) {
    UiHostPointerRestore();
    // Without window preferences the effects bar covers the screen on its
    // layer under the HUD's other windows, its icons in the corner under the
    // chat window: the bar where a player's layout might have it, over the
    // open view.
    if (Effects())
      FrameSetRectOrigin(Effects(), FramePoint{600, 400}, FramePoint{300, 60});
    UiHostLogRect("gmskbar effects", Effects());
    // The buff's icon file in first (the file server answers on its own
    // time, and an icon not yet in draws nothing), then the buff.
    s_flyAt = tick;
    UiHostSteadyClock(kFlyStepMs);
    s_steadyFrom = UiHostSteadyTicks();
    const ConstSkill* row  = ConstSkillFind(BUFF_SKILL);
    const uint32_t    file = row ? row->icon : 0;
    GmApiIconCachePreload(1, &file);
    UiHostWhenArtReady(FlyIn, file);
  } else if (s_flyEnded && !s_listAt) {
    LogMsg(1, "uihost: gmskbar effect icon %d", EffectIcon() ? 1 : 0);
    LogFlyIn("end");
    s_listAt = tick;
  } else if (s_listAt) {
    return ListDropSteps(tick - s_listAt);
  }
  return UIHOST_CASE_GOES_ON;
}
