// uihost_run's guild and account vendor case ("vendor-guild"), against the
// realm in the test's process with its outpost world and no guild of the
// player's: the test account logs in and plays Bram; in the outpost the chat
// line "!factionvendor" brings the realm's faction record, which the game
// view opens in a window of its own (pictured, then left), and
// "!guildvendor" the guild vendor (guild services, registration, tabard and
// account name) in its "Vendor" window. With the system's mouse and keyboard:
//   1. a guild service chosen and bought (it is then marked owned); on the
//      registration page "Test Guild" and "TG" typed and Register pressed:
//      the window closes and the guild arrives;
//   2. the vendor again: on the tabard page the pattern's colour, the
//      pattern's variation and an emblem chosen with the pickers, Accept:
//      the window closes;
//   3. the vendor again: on the account name page the playing character's
//      name chosen, Set, the name typed exactly, confirmed: the window
//      closes.
// The log gets:
//   vnguild pages N            the window's pages once it first opened
//   vnguild owned O            whether the service bought is marked owned
//   vnguild register R         whether Register was enabled when pressed
//   vnguild guild G            the player's guild once the window closed
//   vnguild accept A B         Accept before and after the design changed
//   vnguild emblem E           the emblem chosen
//   vnguild named NAME         the name set
//   vnguild closed N           the window closed after the N-th request
//   vnguild faction closed     the faction window left
// Pictures of the windows: "vnguild-faction", "vnguild-services",
// "vnguild-register", "vnguild-tabard", "vnguild-account"; of the doll:
// "vnguild-doll".
#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/vendor/vnguildwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"
#include "net/gamelib/gamelib.h"
#include "ov/ui/uinamecreator.h"

namespace {

enum : uint32_t { TICKS_MAX = 220, PLAYER = 100, SERVICE = 3 };
enum : int32_t {
  VENDOR_DIALOG = 72,
  FACTION_DIALOG = 73, FACTION_LEAVE = 3,
  PAGE_SERVICES = 0, PAGE_REGISTER = 1, PAGE_TABARD = 2, PAGE_ACCOUNT = 3,
  SERVICE_BUY = 1, SERVICE_LIST = 3, ENTRY_OWNED = 1,
  REGISTER_BUTTON = 0, REGISTER_VIEW = 2,
  TABARD_DOLL = 1, TABARD_COLOR = 2, TABARD_EMBLEM = 3, TABARD_PATTERN = 4, TABARD_ACCEPT = 6,
  ACCOUNT_LIST = 1, ACCOUNT_SET = 3, ACCOUNT_CONFIRM = 4, CONFIRM_EDIT = 1, CONFIRM_BUTTON = 2,
  SWATCH = 9,
};

unsigned s_inGameAt, s_openAt, s_phase, s_emblem;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? FrameGetChild(View(), VENDOR_DIALOG) : 0; }
// The faction record's window of its own, and its pane.
FrameId FactionWindow() { return View() ? FrameGetChild(View(), FACTION_DIALOG) : 0; }
FrameId FactionPane() {
  FrameId pages = FactionWindow() ? FrameGetChild(FactionWindow(), 0) : 0;
  return pages ? CtlPageGetPageFrame(pages, 0) : 0;
}
FrameId Pages() { return Window() ? FrameGetChild(Window(), 0) : 0; }
FrameId Pane(int32_t code) { return Pages() ? CtlPageGetPageFrame(Pages(), code) : 0; }
FrameId ListPage(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}
FrameId Child(FrameId parent, int32_t code) { return parent ? FrameGetChild(parent, code) : 0; }

void Click(FrameId frame, float fx = 0.5f, float fy = 0.5f) {
  if (!frame) {
    LogMsg(1, "uihost: vnguild nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, fx, fy);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}
void Tab(int32_t page) { Click(Child(Pages(), ~page)); }

// Typed into the focused edit box, key by key as the keyboard gives it.
void Type(const char* text) {
  HWND window = static_cast<HWND>(GrDeviceGetWindow(nullptr));
  for (const char* c = text; *c; ++c) {
    const UINT   vk   = (UINT)toupper((unsigned char)*c);
    const UINT   scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    const LPARAM down = (LPARAM)(1 | scan << 16);
    PostMessageW(window, WM_KEYDOWN, (WPARAM)vk, down);
    PostMessageW(window, WM_CHAR, (WPARAM)*c, down);
    PostMessageW(window, WM_KEYUP, (WPARAM)vk, down | (LPARAM)0xC0000000);
  }
}

void Picture(const char* name) {
  MathRect r;
  FrameGetRect(&r, Window());
  UiHostPicture(name, &r, 1);
}

FrameId RegisterEdit(int32_t which) {
  return Child(Child(ListPage(Child(Pane(PAGE_REGISTER), REGISTER_VIEW)), which), NAME_CREATOR_CHILD_EDIT);
}

// An emblem item wholly inside the emblem view, other than the selection.
FrameId VisibleEmblem() {
  FrameId  picker = Child(Pane(PAGE_TABARD), TABARD_EMBLEM);
  FrameId  view = Child(picker, VN_EMBLEM_CHILD_VIEW), list = ListPage(view);
  MathRect shown;
  FrameGetRect(&shown, view);
  ConstTabard now{};
  FrameSendMessage(picker, VN_TABARD_MSG_WRITE, &now, nullptr);
  for (uint32_t i = 0; i < 172; ++i) {
    FrameId item = 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)i, &item);
    MathRect r;
    if (!item || i == now.emblem)
      continue;
    FrameGetRect(&r, item);
    if (r.x0 >= shown.x0 && r.x1 <= shown.x1 - 16 && r.y0 >= shown.y0 + 16 && r.y1 <= shown.y1) {
      s_emblem = i;
      return item;
    }
  }
  return 0;
}

// The account name list's entry of the name.
FrameId AccountEntry(const wchar_t* name) {
  FrameId list = ListPage(Child(Pane(PAGE_ACCOUNT), ACCOUNT_LIST));
  for (FrameId e = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; e;
       e = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, e)) {
    wchar_t got[32] = {};
    FrameSendMessage(e, 72, nullptr, got);
    if (!wcscmp(got, name))
      return e;
  }
  return 0;
}

bool Enabled(FrameId f) { return f && FrameIsEnabled(f); }

// The steps of a phase, t ticks after its window opened; true when the
// phase's last request went out.
bool Step(unsigned t) {
  switch (s_phase) {
    case 0:
      switch (t) {
        case 2: Click(Child(ListPage(Child(Pane(PAGE_SERVICES), SERVICE_LIST)), SERVICE)); break;
        case 4: UiHostWhenArtReady([] { Picture("vnguild-services"); }); break;
        case 6: Click(Child(Pane(PAGE_SERVICES), SERVICE_BUY)); break;
        case 9: {
          FrameId owned = Child(Child(ListPage(Child(Pane(PAGE_SERVICES), SERVICE_LIST)), SERVICE), ENTRY_OWNED);
          LogMsg(1, "uihost: vnguild owned %d", owned && FrameIsShown(owned) ? 1 : 0);
          break;
        }
        case 13: Tab(PAGE_REGISTER); break;
        case 15: {
          // The realm's account lives in a territory whose first name mode
          // is not the Latin one: the name creator's Latin mode chosen.
          FrameId list = Child(Child(ListPage(Child(Pane(PAGE_REGISTER), REGISTER_VIEW)), 0), NAME_CREATOR_CHILD_MODES);
          uint32_t count = 0;
          FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
          for (uint32_t i = 0; i < count; ++i) {
            CtlDropListData item = {i, 0};
            FrameSendMessage(list, CTL_DROPLIST_MSG_GET_DATA, &item, nullptr);
            if (item.data == NAME_MODE_LATIN) {
              // As the list tells its owner of a choice.
              FrameSendMessage(list, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)i, nullptr);
              FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, i, nullptr);
              LogMsg(1, "uihost: vnguild name mode Latin (entry %u of %u)", i, count);
            }
          }
          Click(RegisterEdit(0));
          break;
        }
        case 16: Type("Test Guild"); break;
        case 18: Click(RegisterEdit(1)); break;
        case 19: Type("TG"); break;
        case 21: UiHostWhenArtReady([] { Picture("vnguild-register"); }); break;
        case 23: {
          FrameId button = Child(Pane(PAGE_REGISTER), REGISTER_BUTTON);
          LogMsg(1, "uihost: vnguild register %d", Enabled(button) ? 1 : 0);
          Click(button);
          return true;
        }
        default: break;
      }
      return false;
    case 1:
      switch (t) {
        case 2: Tab(PAGE_TABARD); break;
        case 4: LogMsg(1, "uihost: vnguild accept before %d", Enabled(Child(Pane(PAGE_TABARD), TABARD_ACCEPT))); break;
        // The pattern's colour: its part, then swatch 9.
        case 5: Click(Child(Child(Pane(PAGE_TABARD), TABARD_COLOR), VN_COLOR_CHILD_PATTERN)); break;
        case 6: Click(Child(Child(Child(Pane(PAGE_TABARD), TABARD_COLOR), VN_COLOR_CHILD_SWATCHES), SWATCH)); break;
        case 7: Click(Child(Child(Pane(PAGE_TABARD), TABARD_PATTERN), VN_PATTERN_CHILD_RIGHT)); break;
        case 8: {
          FrameId emblem = VisibleEmblem();
          LogMsg(1, "uihost: vnguild emblem %u", emblem ? s_emblem : 999u);
          Click(emblem);
          break;
        }
        case 10:
          LogMsg(1, "uihost: vnguild accept after %d", Enabled(Child(Pane(PAGE_TABARD), TABARD_ACCEPT)));
          UiHostWhenArtReady([] {
            Picture("vnguild-tabard");
            MathRect r;
            FrameGetRect(&r, Child(Pane(PAGE_TABARD), TABARD_DOLL));
            UiHostPicture("vnguild-doll", &r, 1);
          });
          break;
        case 13: Click(Child(Pane(PAGE_TABARD), TABARD_ACCEPT)); return true;
        default: break;
      }
      return false;
    default:
      switch (t) {
        case 2: Tab(PAGE_ACCOUNT); break;
        case 4: Click(AccountEntry(L"Bram")); break;
        case 6: Click(Child(Pane(PAGE_ACCOUNT), ACCOUNT_SET)); break;
        case 8: Click(Child(Child(Pane(PAGE_ACCOUNT), ACCOUNT_CONFIRM), CONFIRM_EDIT)); break;
        case 9: Type("Bram"); break;
        case 11: UiHostWhenArtReady([] { Picture("vnguild-account"); }); break;
        case 13:
          LogMsg(1, "uihost: vnguild named Bram");
          Click(Child(Child(Pane(PAGE_ACCOUNT), ACCOUNT_CONFIRM), CONFIRM_BUTTON));
          return true;
        default: break;
      }
      return false;
  }
}

unsigned s_sentAt, s_requestAt, s_factionAt;
bool     s_factionDone;

}  // namespace

UiHostCaseStep UiHostVnGuildCase(const char* name, unsigned tick) {
  bool                 inPlay = false;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "vendor-guild", tick, TICKS_MAX, L"UiHostVnGuild", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_inGameAt) {
    if (View() && ItemCliGetInventoryAgent() && CharCliAgentGetControlled() == PLAYER && AgentIsValid(PLAYER)) {
      s_inGameAt = tick;
      ChatStart();
    }
    return UIHOST_CASE_GOES_ON;
  }
  // First the faction vendor's window: its picture, then Leave.
  if (s_phase == 0 && !s_factionDone) {
    if (!s_factionAt) {
      if (tick == s_inGameAt + 4)
        CommCliSendChat(L"!factionvendor", 0);
      if (FactionPane())
        s_factionAt = tick;
      return UIHOST_CASE_GOES_ON;
    }
    if (UiHostArtWaitPending()) {
      ++s_factionAt;
      return UIHOST_CASE_GOES_ON;
    }
    const unsigned t = tick - s_factionAt;
    if (t == 3) {
      UiHostPointerKeep();
      UiHostWhenArtReady([] {
        MathRect r;
        FrameGetRect(&r, FactionWindow());
        UiHostPicture("vnguild-faction", &r, 1);
      });
    } else if (t == 6) {
      Click(Child(FactionPane(), FACTION_LEAVE));
    } else if (t > 6 && !FactionWindow()) {
      LogMsg(1, "uihost: vnguild faction closed");
      s_factionDone = true;
      s_inGameAt = tick - 6;
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_openAt) {
    if (!s_sentAt && tick >= s_inGameAt + 6) {
      CommCliSendChat(L"!guildvendor", 0);
      s_sentAt = tick;
    }
    if (Pane(PAGE_ACCOUNT)) {
      s_openAt = tick;
      if (s_phase == 0) {
        uint32_t pages = 0;
        while (Pane((int32_t)pages))
          ++pages;
        LogMsg(1, "uihost: vnguild pages %u", pages);
      }
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (s_requestAt) {
    // The request's answer closes the window.
    if (Window())
      return UIHOST_CASE_GOES_ON;
    LogMsg(1, "uihost: vnguild closed %u", s_phase + 1);
    if (s_phase == 0)
      LogMsg(1, "uihost: vnguild guild %u", GuildCliGetOwnGuildIndex());
    s_requestAt = s_openAt = s_sentAt = 0;
    if (++s_phase == 3) {
      UiHostPointerRestore();
      LogMsg(1, "uihost: vnguild case done");
      return UIHOST_CASE_DONE;
    }
    s_inGameAt = tick - 6;  // the vendor again at once
    return UIHOST_CASE_GOES_ON;
  }
  if (UiHostArtWaitPending()) {
    ++s_openAt;
    return UIHOST_CASE_GOES_ON;
  }
  if (Step(tick - s_openAt))
    s_requestAt = tick;
  return UIHOST_CASE_GOES_ON;
}
