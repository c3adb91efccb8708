// uihost_run's PvP equipment case ("pvpitem-create"), against the realm's
// outpost world with its "pvp" account script: the test account logs in and
// character select plays Bram, a PvP character whose account holds every
// PvP unlock. The game view opens the inventory; with the system's mouse
// its "PvpItem" button opens the PvP equipment window, which waits for the
// unlocks and the equipment record (Create enabled). On the first weapon
// page that lists an item taking upgrades of the first two kinds only: that item, an
// upgrade of each of the two kinds and the third dye swatch are clicked
// (picture "pvpitem-weapon"), then Create, and the question before
// replacing the starter weapon answered with its Create: the realm gets the
// request (item message 132). Then the chest page's tab (picture
// "pvpitem-armor"); the party's hero's doll clicked in the window's roster:
// the check box gives way to the note (heroes always equip).
// The log gets:
//   pvpitem button B            the inventory's "PvpItem" button exists (1)
//   pvpitem open O              the window opened (1)
//   pvpitem create enabled E    Create after the record and unlocks (1)
//   pvpitem chosen page P row R the weapon page and the item chosen
//   pvpitem upgrades U          the upgrades the page's record holds
//   pvpitem dye D               the dye the page's record holds
//   pvpitem confirm C           the question before replacing (1)
//   pvpitem create after A      Create after the request (0: waiting)
//   pvpitem page now P          the page shown after the chest tab's click
//   pvpitem hero A check C note N the roster's agent after the hero's click,
//                               whether the check box and the note show
//   pvpitem case done
#include <windows.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/game/pvpitem/pvpitem.h"
#include "ov/ui/game/pvpitem/pvpitemwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 200, PLAYER = 100, HERO = 111, INV_PVP_BUTTON = 14, ARMOR_PAGE = 4 };

unsigned s_inGameAt, s_stepAt, s_step;
FrameId  s_inventory;
uint32_t s_page = PVP_PAGES, s_row;
std::vector<FrameId> s_upgradeEntries;
bool     s_pictured;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? GmViewGetDialog(View(), DLG_PVP_ITEM_CREATE) : 0; }
FrameId Pages() { return Window() ? FrameGetChild(Window(), PVP_WND_CHILD_PAGES) : 0; }
FrameId Page(uint32_t page) { return Pages() ? CtlPageGetPageFrame(Pages(), (int32_t)page) : 0; }
FrameId Child(uint32_t page, int32_t code) { return Page(page) ? FrameGetChild(Page(page), code) : 0; }
FrameId FrameListOf(FrameId list) {
  FrameId view = list ? FrameGetChild(list, PVP_LIST_CHILD_VIEW) : 0, frames = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &frames);
  return frames;
}
FrameId Entry(FrameId list, uint32_t row) {
  FrameId frames = FrameListOf(list), entry = 0;
  if (frames)
    FrameSendMessage(frames, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)row, &entry);
  return entry;
}
// Scrolls a list's view so that the entry is seen (the mouse clicks it next).
void Reveal(FrameId list, uint32_t row) {
  FrameId frames = FrameListOf(list), view = list ? FrameGetChild(list, PVP_LIST_CHILD_VIEW) : 0;
  if (!frames || !view)
    return;
  MathRect rect = {};
  FrameSendMessage(frames, CTL_FRAMELIST_MSG_GET_ITEM_RECT, (void*)(uintptr_t)row, &rect);
  FrameSendMessage(view, CTL_VIEW_MSG_ENSURE_VISIBLE, &rect, nullptr);
}

void Click(FrameId frame) {
  if (!frame) {
    LogMsg(1, "uihost: pvpitem nothing to click");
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

bool Enabled(int32_t code) {
  const FrameId c = Window() ? FrameGetChild(Window(), code) : 0;
  return c && FrameIsEnabled(c);
}

// The first weapon page and row, for the player's profession, whose item
// takes upgrades of the first two kinds and none of the third (every unlock
// is the account's).
bool ChooseRow() {
  const uint32_t profession = CharCliGetPrimaryProfession(PLAYER);
  for (uint32_t page = 0; page < PVP_WEAPON_PAGES; ++page) {
    std::vector<uint32_t> rows;
    PvpListFill({PVP_LIST_ITEMS, PVP_MASK_ITEMS, page, PvpPageSlot(page), profession, PVP_ITEM_TYPE_NONE, true}, &rows);
    for (uint32_t row : rows) {
      const uint32_t type = ConstItemPvpGetItem(row)->itemType;
      bool kinds[3] = {};
      const uint32_t masks[3] = {PVP_MASK_UPGRADE_A, PVP_MASK_UPGRADE_B, PVP_MASK_UPGRADE_C};
      for (uint32_t k = 0; k < 3; ++k) {
        std::vector<uint32_t> upgrades;
        PvpListFill({PVP_LIST_UPGRADES, masks[k], page, PvpPageSlot(page), profession, type, true}, &upgrades);
        kinds[k] = !upgrades.empty();
      }
      if (kinds[0] && kinds[1] && !kinds[2]) {
        s_page = page;
        s_row = row;
        return true;
      }
    }
  }
  return false;
}

// The first entry of an upgrade list other than its special entry.
FrameId FirstUpgrade(int32_t code) {
  const FrameId list = Child(s_page, code), frames = FrameListOf(list);
  if (!frames)
    return 0;
  FrameId item = 0;
  int32_t row = 0;
  CtlFrameListRelative q = {CTL_FRAMELIST_FIRST, 0, &item, &row};
  FrameSendMessage(frames, CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN, &q, nullptr);
  if (!item || row == 0)
    return 0;
  Reveal(list, (uint32_t)row);
  return item;
}

PvpPageSelection Selection() {
  PvpPageSelection s = {};
  if (const FrameId page = Page(s_page))
    FrameSendMessage(page, PVP_PAGE_MSG_SELECTION, nullptr, &s);
  return s;
}

// One step a tick; a step that waits returns false and comes again.
bool Step(unsigned step) {
  switch (step) {
    case 0:
      s_inventory = GmViewOpenDialog(View(), DLG_INVENTORY, true, 0);
      UiHostPointerKeep();
      return s_inventory != 0;
    case 1: {
      const FrameId equipment = FrameIsValid(s_inventory) ? FrameGetChild(s_inventory, INV_WND_CHILD_EQUIPMENT) : 0;
      const FrameId button = equipment ? FrameGetChild(equipment, INV_PVP_BUTTON) : 0;
      LogMsg(1, "uihost: pvpitem button %d", button ? 1 : 0);
      Click(button);
      return true;
    }
    case 2:
      if (!Window())
        return false;
      LogMsg(1, "uihost: pvpitem open 1");
      return true;
    case 3:
      if (!Enabled(PVP_WND_CHILD_CREATE))
        return false;
      LogMsg(1, "uihost: pvpitem create enabled 1");
      if (!ChooseRow()) {
        LogMsg(1, "uihost: pvpitem no weapon takes two upgrades");
        return true;
      }
      LogMsg(1, "uihost: pvpitem chosen page %u row %u", s_page, s_row);
      Click(FrameGetChild(Pages(), ~(int32_t)s_page));
      return true;
    case 4:
      Reveal(Child(s_page, PVP_PAGE_CHILD_ITEMS), s_row);
      return true;
    case 5:
      Click(Entry(Child(s_page, PVP_PAGE_CHILD_ITEMS), s_row));
      return true;
    case 6:
      Click(FirstUpgrade(PVP_PAGE_CHILD_UPGRADE_A));
      return true;
    case 7:
      Click(FirstUpgrade(PVP_PAGE_CHILD_UPGRADE_B));
      return true;
    case 8:
      Click(Child(s_page, PVP_PAGE_CHILD_PICKER) ? FrameGetChild(Child(s_page, PVP_PAGE_CHILD_PICKER), 2) : 0);
      return true;
    case 9: {
      const PvpPageSelection s = Selection();
      LogMsg(1, "uihost: pvpitem upgrades %u %u %u", s.upgrades[0], s.upgrades[1], s.upgrades[2]);
      LogMsg(1, "uihost: pvpitem dye %u", s.dye);
      s_pictured = false;
      UiHostWhenArtReady([] {
        Picture("pvpitem-weapon");
        s_pictured = true;
      });
      return true;
    }
    case 10:
      // The picture read from its frame before the window changes.
      if (!s_pictured || UiHostPicturePending())
        return false;
      Click(FrameGetChild(Window(), PVP_WND_CHILD_CREATE));
      return true;
    case 11: {
      const FrameId confirm = FrameGetChild(Window(), PVP_WND_CHILD_CONFIRM);
      LogMsg(1, "uihost: pvpitem confirm %d", confirm ? 1 : 0);
      Click(confirm ? FrameGetChild(confirm, DLG_MSG_CHILD_YES) : 0);
      return true;
    }
    case 12:
      LogMsg(1, "uihost: pvpitem create after %d", Enabled(PVP_WND_CHILD_CREATE) ? 1 : 0);
      Click(FrameGetChild(Pages(), ~(int32_t)ARMOR_PAGE));
      return true;
    case 13: {
      int32_t page = -1;
      FrameSendMessage(Pages(), CTL_PAGE_MSG_GET_CURRENT, nullptr, &page);
      LogMsg(1, "uihost: pvpitem page now %d", page);
      s_pictured = false;
      UiHostWhenArtReady([] {
        Picture("pvpitem-armor");
        s_pictured = true;
      });
      return true;
    }
    case 14:
      return s_pictured && !UiHostPicturePending();
    // The party's hero chosen in the window's roster: its doll clicked with
    // the system's mouse (the pointer's move over it hovers it first).
    case 15: {
      const FrameId roster = FrameGetChild(Window(), PVP_WND_CHILD_ROSTER);
      Click(roster ? FrameGetChild(roster, (int32_t)(POSSE_CHILD_DOLL_FIRST + HERO)) : 0);
      return true;
    }
    case 17: {
      uint32_t agent = 0;
      if (const FrameId roster = FrameGetChild(Window(), PVP_WND_CHILD_ROSTER))
        FrameSendMessage(roster, POSSE_MSG_GET_SELECTED, nullptr, &agent);
      auto shown = [](int32_t code) {
        const FrameId c = FrameGetChild(Window(), code);
        return c && FrameIsShown(c) ? 1 : 0;
      };
      LogMsg(1, "uihost: pvpitem hero %u check %d note %d", agent, shown(PVP_WND_CHILD_CHECK), shown(PVP_WND_CHILD_NOTE));
      return true;
    }
    default:
      return true;
  }
}

}  // namespace

UiHostCaseStep UiHostPvpItemCase(const char* name, unsigned tick) {
  bool inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "pvpitem-create", tick, TICKS_MAX, L"UiHostPvpItem", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_inGameAt) {
    if (View() && ItemCliGetInventoryAgent() && CharCliAgentGetControlled() == PLAYER && CharCliIsPvpCharacter())
      s_inGameAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick < s_inGameAt + 6)
    return UIHOST_CASE_GOES_ON;
  if (s_step > 17) {
    LogMsg(1, "uihost: pvpitem case done");
    return UIHOST_CASE_DONE;
  }
  if (Step(s_step))
    ++s_step;
  return UIHOST_CASE_GOES_ON;
}
