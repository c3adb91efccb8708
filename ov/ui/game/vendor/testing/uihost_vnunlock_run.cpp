// uihost_run's account unlocks case ("vendor-unlock"), against the realm in
// the test's process with its outpost world: the test account logs in and
// plays Bram; in the outpost the chat line "!unlocker" brings the realm's
// unlocker (hero, item and skill unlock pages), which the game view opens
// in its "Vendor" window. With the system's mouse: hero 2 chosen and
// unlocked; the item page, the type-22 button, its locked component chosen
// and unlocked; the skill page, the elite skill 253 chosen and unlocked.
// The log gets:
//   vnunlock pages N              the window's pages
//   vnunlock hero U               whether Unlock was enabled for hero 2
//   vnunlock hero-done C          the price line's colour after the unlock
//   vnunlock item U               whether Unlock was enabled for component 711
//   vnunlock item-done ID         the selected component after the unlock
//   vnunlock skill U S            whether Unlock was enabled, the skill selected
//   vnunlock skill-done N U       the skill's entries after the unlock, Unlock's state
// Pictures of the window: "vnunlock-hero", "vnunlock-item", "vnunlock-skill".
#include <windows.h>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/vendor/vnunlockwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 260, PLAYER = 100, HERO = 2, COMPONENT = 711, SKILL = 253 };
enum : int32_t {
  VENDOR_DIALOG = 72,
  HERO_LINE = 2, HERO_LIST = 3, HERO_UNLOCK = 4,
  ITEM_UNLOCK = 1, ITEM_LIST = 5, ITEM_TYPE_22 = 19,
  SKILL_UNLOCK = 1, SKILL_LIST = 4,
};

unsigned s_inGameAt, s_openAt, s_sentAt;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? FrameGetChild(View(), VENDOR_DIALOG) : 0; }
FrameId Pages() { return Window() ? FrameGetChild(Window(), 0) : 0; }
FrameId Pane(int32_t code) { return Pages() ? CtlPageGetPageFrame(Pages(), code) : 0; }
FrameId Child(FrameId parent, int32_t code) { return parent ? FrameGetChild(parent, code) : 0; }
FrameId ListPage(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

void Click(FrameId frame) {
  if (!frame || !FrameIsShown(frame)) {
    LogMsg(1, "uihost: vnunlock nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void Picture(const char* name) {
  MathRect r;
  FrameGetRect(&r, Window());
  UiHostPicture(name, &r, 1);
}

bool Enabled(FrameId f) { return f && FrameIsEnabled(f); }

// The hero entry, the component entry of group 0, the skill's entry in the
// skill list's groups.
FrameId HeroEntry() { return Child(ListPage(Child(Child(Pane(0), HERO_LIST), 1)), (int32_t)HERO); }
FrameId ComponentEntry(uint32_t item) {
  return Child(Child(Child(ListPage(Child(Pane(1), ITEM_LIST)), 0), 1), (int32_t)item);
}
FrameId SkillEntry() {
  FrameId groups = ListPage(Child(Child(Pane(2), SKILL_LIST), GM_SK_LIST_GROUPS));
  for (FrameId g = groups ? FrameGetRelative(groups, FRAME_REL_CHILD_FIRST, 0) : 0; g;
       g         = FrameGetRelative(groups, FRAME_REL_CHILD_NEXT, g))
    if (FrameId entry = Child(Child(g, GM_SK_GROUP_ENTRIES), (int32_t)SKILL))
      return entry;
  return 0;
}
GmSkEntryParam SkillSelection() {
  GmSkEntryParam s = {0, 0};
  if (FrameId list = Child(Pane(2), SKILL_LIST))
    FrameSendMessage(list, GM_SK_LIST_MSG_SELECTION, nullptr, &s);
  return s;
}

// The steps, t ticks after the window opened; true when done.
bool Step(unsigned t) {
  switch (t) {
    case 2: Click(HeroEntry()); break;
    case 4:
      LogMsg(1, "uihost: vnunlock hero %d", Enabled(Child(Pane(0), HERO_UNLOCK)) ? 1 : 0);
      UiHostWhenArtReady([] { Picture("vnunlock-hero"); });
      break;
    case 6: Click(Child(Pane(0), HERO_UNLOCK)); break;
    case 9: {
      uint32_t colour = 0;
      if (FrameId line = Child(Pane(0), HERO_LINE))
        FrameSendMessage(line, CTLTEXT_MSG_GET_COLOR, nullptr, &colour);
      LogMsg(1, "uihost: vnunlock hero-done %08X", colour);
      break;
    }
    case 10: Click(Child(Pages(), ~1)); break;
    case 12: Click(Child(Pane(1), ITEM_TYPE_22)); break;
    case 15: Click(ComponentEntry(COMPONENT)); break;
    case 17:
      // Off the row (its tip), to the pane's empty top right.
      if (Pane(1))
        UiHostMouse(0, UiHostScreenPoint(Pane(1), 0.95f, 0.97f));
      LogMsg(1, "uihost: vnunlock item %d", Enabled(Child(Pane(1), ITEM_UNLOCK)) ? 1 : 0);
      UiHostWhenArtReady([] { Picture("vnunlock-item"); });
      break;
    case 19: Click(Child(Pane(1), ITEM_UNLOCK)); break;
    case 22: {
      uint32_t item = 0;
      if (FrameId group = Child(ListPage(Child(Pane(1), ITEM_LIST)), 0))
        FrameSendMessage(group, VN_UNLOCK_GROUP_MSG_SELECTED, nullptr, &item);
      LogMsg(1, "uihost: vnunlock item-done %u", item);
      break;
    }
    case 23: Click(Child(Pages(), ~2)); break;
    case 26: Click(SkillEntry()); break;
    case 28:
      if (Pane(2))
        UiHostMouse(0, UiHostScreenPoint(Pane(2), 0.95f, 0.97f));
      LogMsg(1, "uihost: vnunlock skill %d %u", Enabled(Child(Pane(2), SKILL_UNLOCK)) ? 1 : 0, SkillSelection().skill);
      UiHostWhenArtReady([] { Picture("vnunlock-skill"); });
      break;
    case 30: Click(Child(Pane(2), SKILL_UNLOCK)); break;
    case 33: {
      // Listed again (unlocked) once: one entry, Unlock off.
      const GmSkEntryParam probe = {SKILL, 0};
      uint32_t             count = 0;
      if (FrameId list = Child(Pane(2), SKILL_LIST))
        FrameSendMessage(list, GM_SK_LIST_MSG_COPY_COUNT, (void*)&probe, &count);
      LogMsg(1, "uihost: vnunlock skill-done %u %d", count, Enabled(Child(Pane(2), SKILL_UNLOCK)) ? 1 : 0);
      break;
    }
    case 34: return true;
    default: break;
  }
  return false;
}

}  // namespace

UiHostCaseStep UiHostVnUnlockCase(const char* name, unsigned tick) {
  bool                 inPlay = false;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "vendor-unlock", tick, TICKS_MAX, L"UiHostVnUnlock", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_inGameAt) {
    if (View() && ItemCliGetInventoryAgent() && CharCliAgentGetControlled() == PLAYER && AgentIsValid(PLAYER)) {
      s_inGameAt = tick;
      ChatStart();
      UiHostPointerKeep();
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_openAt) {
    if (!s_sentAt && tick >= s_inGameAt + 6) {
      CommCliSendChat(L"!unlocker", 0);
      s_sentAt = tick;
    }
    if (s_sentAt && Pane(0) && Pane(1) && Pane(2)) {
      s_openAt = tick;
      uint32_t pages = 0;
      while (Pane((int32_t)pages))
        ++pages;
      LogMsg(1, "uihost: vnunlock pages %u", pages);
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (UiHostArtWaitPending()) {
    ++s_openAt;
    return UIHOST_CASE_GOES_ON;
  }
  if (!Step(tick - s_openAt))
    return UIHOST_CASE_GOES_ON;
  UiHostPointerRestore();
  LogMsg(1, "uihost: vnunlock case done");
  return UIHOST_CASE_DONE;
}
