// uihost_run's inventory case ("inventory-items"), against the realm in the
// test's process with its outpost world: the test account logs in and
// character select plays Bram; in the outpost the game view opens the
// inventory window on the backpack. Then, with the system's mouse: the
// stack of potions dragged into an empty cell of the backpack; the bag of
// bag slot 1 opened and its scroll dragged onto the trash, whose question
// is answered OK; the account storage opened, gold deposited through the
// amount dialog (its Max, then OK); the salvage kit of the first storage
// pane double-clicked and its drag dropped on the item with components,
// whose salvage offer opens the salvage window; Salvage with the first
// component chosen; the stack of 40 moved with Shift (the split dialog, OK);
// the stored helm dropped on the helm slot (an equip asked of the game
// view); the dye held over bag button 1 (its bag opens) and dropped into it;
// the storage again, a stack of a crafting element dropped on its material
// storage page's tab, that page shown; the dye's use action (a drag with
// its tinted cursor) dropped on an empty cell; the party's hero chosen in
// the roster.
// The log gets:
//   inventory open N               the bag the window shows
//   inventory confirm C            whether the trash asked first
//   inventory salvage S            whether the salvage window opened
//   inventory split S              whether Shift on a stack asked how many
//   inventory hover open N         the bag open after the drag held over button 1
//   inventory equip ITEM AGENT     an equip the windows asked of the game view
//   inventory material cells N     the material storage page's cells
//   inventory hero AGENT           the character the roster shows after choosing the hero
// Pictures: "inventory-bag" (the window with its open bag and the
// player's equipment), "inventory-storage" (the storage window),
// "inventory-salvage" (the salvage window), "inventory-materials" (the
// storage's material storage page), "inventory-hero" (the equipment panel
// showing the hero).
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 400, PLAYER = 100, HERO = 111, KIT_POSITION = 1, TARGET_POSITION = 3, MATERIALS_PAGE = 14,
                 MATERIAL_POSITION = 6 };
enum : int32_t { TRASH = 5, TRASH_OK = 5, STORAGE_DEPOSIT = 2, STORAGE_DIALOG = 4, DIALOG_MAX = 2, DIALOG_OK = 3 };

unsigned s_inGameAt, s_openAt;
bool     s_bagPictured, s_storagePictured, s_salvagePictured, s_materialsPictured, s_heroPictured;

// Holds the case's step until `ready` (the same step comes again next tick).
bool Hold(bool ready) {
  if (!ready)
    ++s_openAt;
  return !ready;
}
FrameId  s_window, s_storage;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Pane(uint32_t bag) { return FrameIsValid(s_window) ? FrameGetChild(s_window, (int32_t)bag) : 0; }
FrameId Cell(FrameId pane, uint32_t position) { return pane ? FrameGetChild(pane, (int32_t)position + 2) : 0; }
FrameId Trash() {
  FrameId bar = FrameIsValid(s_window) ? FrameGetChild(s_window, INV_WND_CHILD_BAGS) : 0;
  return bar ? FrameGetChild(bar, TRASH) : 0;
}
FrameId StoragePane(int32_t page) {
  FrameId pages = FrameIsValid(s_storage) ? FrameGetChild(s_storage, 0) : 0;
  return pages ? CtlPageGetPageFrame(pages, page) : 0;
}
FrameId Pages() { return FrameIsValid(s_storage) ? FrameGetChild(s_storage, 0) : 0; }
void    SelectPage(int32_t page) {
  if (FrameId pages = Pages())
    FrameSendMessage(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)page, nullptr);
}
// The page control's tab of the material storage page.
FrameId MaterialsTab() { return Pages() ? FrameGetChild(Pages(), ~(int32_t)MATERIALS_PAGE) : 0; }
FrameId Equipment() { return FrameIsValid(s_window) ? FrameGetChild(s_window, INV_WND_CHILD_EQUIPMENT) : 0; }
FrameId BagButton(int32_t n) {
  FrameId bar = FrameIsValid(s_window) ? FrameGetChild(s_window, INV_WND_CHILD_BAGS) : 0;
  return bar ? FrameGetChild(bar, n) : 0;
}
FrameId Split() { return View() ? FrameGetChild(View(), 107) : 0; }

// The equips the windows ask of the game view.
int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uint32_t* w = static_cast<const uint32_t*>(data);
  if (hdr->msgId == UI_MSG_INV_EQUIP_ITEM && w)
    LogMsg(1, "uihost: inventory equip %u %u", w[0], w[1]);
  return FrameCallNextProc(hdr, data, result);
}

// Shift down or up, as the keyboard gives it to the window (posted a tick
// before the mouse's release and released a tick after it).
void Shift(bool down) {
  HWND         window = static_cast<HWND>(GrDeviceGetWindow(nullptr));
  const UINT   scan = MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC);
  const LPARAM l = (LPARAM)(1 | scan << 16) | (down ? 0 : (LPARAM)0xC0000000);
  PostMessageW(window, down ? WM_KEYDOWN : WM_KEYUP, VK_SHIFT, l);
}

FrameId Salvage() {
  // The game view's child of the "Salvage" dialog.
  return View() ? FrameGetChild(View(), 58) : 0;
}

bool Point(FrameId frame, POINT* p, float fx = 0.5f, float fy = 0.5f) {
  if (!frame) {
    LogMsg(1, "uihost: inventory nothing to point at");
    return false;
  }
  *p = UiHostScreenPoint(frame, fx, fy);
  return true;
}

void Click(FrameId frame) {
  POINT p;
  if (!Point(frame, &p))
    return;
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

// A drag in four ticks: pressed on the source, moved 8 pixels, moved onto
// the target, released.
POINT s_from;
void DragStep(unsigned step, FrameId source, FrameId target) {
  POINT p;
  switch (step) {
    case 0:
      if (Point(source, &s_from)) {
        UiHostMouse(0, s_from);
        UiHostMouse(MOUSEEVENTF_LEFTDOWN, s_from);
      }
      break;
    case 1:
      p = {s_from.x + 8, s_from.y};
      UiHostMouse(0, p);
      break;
    case 2:
      if (Point(target, &p))
        UiHostMouse(0, p);
      break;
    case 3:
      if (Point(target, &p))
        UiHostMouse(MOUSEEVENTF_LEFTUP, p);
      break;
    default: break;
  }
}

void Picture(const char* name, FrameId frame) {
  MathRect r;
  FrameGetRect(&r, frame);
  UiHostPicture(name, &r, 1);
}

uint32_t OpenBag() {
  for (uint32_t b = 0; b < INV_BASIC_BAGS; ++b)
    if (Pane(b) && FrameIsShown(Pane(b)))
      return b;
  return INV_BAG_NONE;
}

}  // namespace

UiHostCaseStep UiHostInventoryCase(const char* name, unsigned tick) {
  if (strcmp(name, "inventory-items"))
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 109, WatchProc, 0, L"UiHostInventoryWatch"))
      FrameRegisterMessage(watch, UI_MSG_INV_EQUIP_ITEM);
    UiHostLogin(L"UiHostInventory");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!UiHostPlay(L"Bram", tick))
    return UIHOST_CASE_GOES_ON;
  if (!s_inGameAt) {
    if (View() && ItemCliGetInventoryAgent() && CharCliAgentGetControlled() == PLAYER && AgentIsValid(PLAYER))
      s_inGameAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_inGameAt + 6) {
    s_window = GmViewOpenDialog(View(), DLG_INVENTORY, true, 0);
    if (s_window && OpenBag() != 0)
      FrameSendMessage(s_window, INV_WND_MSG_OPEN, (void*)0, nullptr);
    s_openAt = tick;
    UiHostPointerKeep();
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_openAt)
    return UIHOST_CASE_GOES_ON;
  const unsigned t = tick - s_openAt;
  switch (t) {
    case 2:
      LogMsg(1, "uihost: inventory open %u", OpenBag());
      UiHostWhenArtReady([] {
        Picture("inventory-bag", s_window);
        s_bagPictured = true;
      });
      break;
    case 4:
      Hold(s_bagPictured);
      break;
    // The potions (position 0) into the empty position 10.
    case 5: case 6: case 7: case 8: DragStep(t - 5, Cell(Pane(0), 0), Cell(Pane(0), 10)); break;
    // Bag slot 1's scroll onto the trash, which asks first.
    case 11: FrameSendMessage(s_window, INV_WND_MSG_OPEN, (void*)1, nullptr); break;
    case 13: case 14: case 15: case 16: DragStep(t - 13, Cell(Pane(1), 0), Trash()); break;
    case 18:
      LogMsg(1, "uihost: inventory confirm %d", FrameGetChild(Trash(), 0) ? 1 : 0);
      Click(FrameGetChild(FrameGetChild(Trash(), 0), TRASH_OK));
      break;
    // The storage: its picture, a deposit of the most through the amount dialog.
    case 21: {
      static const uint32_t record[3] = {0, 0, 0};
      s_storage = GmViewOpenDialog(View(), DLG_INV_ACCOUNT, true, (uintptr_t)record);
      break;
    }
    case 23:
      UiHostWhenArtReady([] {
        Picture("inventory-storage", s_storage);
        s_storagePictured = true;
      });
      break;
    case 25:
      Hold(s_storagePictured);
      break;
    case 26: Click(FrameGetChild(s_storage, STORAGE_DEPOSIT)); break;
    case 28: Click(FrameGetChild(FrameGetChild(s_storage, STORAGE_DIALOG), DIALOG_MAX)); break;
    case 29: Click(FrameGetChild(FrameGetChild(s_storage, STORAGE_DIALOG), DIALOG_OK)); break;
    // The kit double-clicked, its drag dropped on the item with components.
    case 32: {
      POINT p;
      if (Point(Cell(StoragePane(0), KIT_POSITION), &p)) {
        UiHostMouse(0, p);
        UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
        UiHostMouse(MOUSEEVENTF_LEFTUP, p);
        UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
        UiHostMouse(MOUSEEVENTF_LEFTUP, p);
      }
      break;
    }
    case 34: {
      POINT p;
      if (Point(Cell(StoragePane(0), TARGET_POSITION), &p))
        UiHostMouse(0, p);
      break;
    }
    case 35: {
      POINT p;
      if (Point(Cell(StoragePane(0), TARGET_POSITION), &p)) {
        UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
        UiHostMouse(MOUSEEVENTF_LEFTUP, p);
      }
      break;
    }
    case 39:
      LogMsg(1, "uihost: inventory salvage %d", Salvage() ? 1 : 0);
      if (Salvage())
        UiHostWhenArtReady([] {
          if (Salvage())
            Picture("inventory-salvage", Salvage());
          s_salvagePictured = true;
        });
      break;
    case 41:
      Hold(s_salvagePictured || !Salvage());
      break;
    case 42: Click(FrameGetChild(Salvage(), 2)); break;
    // The stack of 40 with Shift into another storage position asks how many.
    case 45: case 46: DragStep(t - 45, Cell(StoragePane(0), 0), Cell(StoragePane(0), 10)); break;
    case 47:
      DragStep(2, Cell(StoragePane(0), 0), Cell(StoragePane(0), 10));
      Shift(true);
      break;
    case 48: {
      POINT p;
      if (Point(Cell(StoragePane(0), 10), &p))
        UiHostMouse(MOUSEEVENTF_LEFTUP, p);
      break;
    }
    case 49: Shift(false); break;
    case 50:
      LogMsg(1, "uihost: inventory split %d", Split() ? 1 : 0);
      Click(FrameGetChild(Split(), 3));
      break;
    // The stored helm dropped on the equipment panel's helm slot: an equip
    // (the storage moved beside the inventory window first: its tabs take
    // drops too).
    case 51: {
      MathRect inv, storage;
      FrameGetRect(&inv, s_window);
      FrameGetRect(&storage, s_storage);
      FrameSetRectOrigin(s_storage, FramePoint{inv.x1 + 4, storage.y0},
                         FramePoint{storage.x1 - storage.x0, storage.y1 - storage.y0});
      break;
    }
    case 52: case 53: case 54: case 55: DragStep(t - 52, Cell(StoragePane(0), 4), FrameGetChild(Equipment(), 7)); break;
    case 57: GmViewOpenDialog(View(), DLG_INV_ACCOUNT, false, 0); break;
    // The dye held over bag button 1 opens that bag; it goes into its cell 5.
    case 59: FrameSendMessage(s_window, INV_WND_MSG_OPEN, (void*)0, nullptr); break;
    case 61: case 62: case 63: DragStep(t - 61, Cell(Pane(0), 1), BagButton(1)); break;
    case 67: {
      LogMsg(1, "uihost: inventory hover open %u", OpenBag());
      POINT p;
      if (Point(Cell(Pane(1), 5), &p))
        UiHostMouse(0, p);
      break;
    }
    case 68: DragStep(3, 0, Cell(Pane(1), 5)); break;
    // The storage again with its material storage page: the stack of
    // element 5 (the first pane's position 6) dropped on that page's tab.
    case 70: {
      static const uint32_t record[3] = {0, 1, 0};
      s_storage = GmViewOpenDialog(View(), DLG_INV_ACCOUNT, true, (uintptr_t)record);
      break;
    }
    case 71: SelectPage(0); break;
    case 73: case 74: case 75: case 76: DragStep(t - 73, Cell(StoragePane(0), MATERIAL_POSITION), MaterialsTab()); break;
    case 78: SelectPage(MATERIALS_PAGE); break;
    case 80: {
      uint32_t cells = 0;
      for (int32_t code = 1; code <= (int32_t)INV_ELEMENTS; ++code)
        cells += FrameGetChild(StoragePane(MATERIALS_PAGE), code) ? 1 : 0;
      LogMsg(1, "uihost: inventory material cells %u", cells);
      UiHostWhenArtReady([] {
        Picture("inventory-materials", s_storage);
        s_materialsPictured = true;
      });
      break;
    }
    case 82:
      Hold(s_materialsPictured);
      break;
    case 83: GmViewOpenDialog(View(), DLG_INV_ACCOUNT, false, 0); break;
    // The dye's use action: a drag with its tinted cursor, dropped on an
    // empty cell (refused: nothing happens).
    case 85: {
      POINT p;
      if (Point(Cell(Pane(1), 5), &p)) {
        UiHostMouse(0, p);
        UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
        UiHostMouse(MOUSEEVENTF_LEFTUP, p);
        UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
        UiHostMouse(MOUSEEVENTF_LEFTUP, p);
      }
      break;
    }
    case 87: {
      POINT p;
      if (Point(Cell(Pane(1), 7), &p))
        UiHostMouse(0, p);
      break;
    }
    case 88: {
      POINT p;
      if (Point(Cell(Pane(1), 7), &p)) {
        UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
        UiHostMouse(MOUSEEVENTF_LEFTUP, p);
      }
      break;
    }
    // The party's hero chosen in the roster: the equipment panel shows it.
    case 90:
      if (FrameId roster = FrameIsValid(s_window) ? FrameGetChild(s_window, INV_WND_CHILD_ROSTER) : 0)
        FrameSendMessage(roster, POSSE_MSG_SELECT, (void*)(uintptr_t)HERO, nullptr);
      break;
    case 92: {
      uint32_t shown = 0;
      if (FrameId roster = FrameIsValid(s_window) ? FrameGetChild(s_window, INV_WND_CHILD_ROSTER) : 0)
        FrameSendMessage(roster, POSSE_MSG_GET_SELECTED, nullptr, &shown);
      LogMsg(1, "uihost: inventory hero %u", shown);
      UiHostWhenArtReady([] {
        Picture("inventory-hero", Equipment());
        s_heroPictured = true;
      });
      break;
    }
    case 94:
      Hold(s_heroPictured);
      break;
    case 95:
      UiHostPointerRestore();
      LogMsg(1, "uihost: inventory case done");
      return UIHOST_CASE_DONE;
    default: break;
  }
  return UIHOST_CASE_GOES_ON;
}
