// uihost_run's merchant case ("vendor-merchant"), against the realm in the
// test's process with its outpost world: the test account logs in and
// character select plays Bram; in the outpost the chat line "!merchant"
// brings the realm's merchant's services (buy at 1.5, five goods; sell),
// which the game view opens in its "Vendor" window. Then, with the system's
// mouse and keyboard: the potion chosen in the buy list, 3 typed into the
// quantity, the up arrow (4), Buy, Buy again; the Sell tab, the stack of 40
// chosen, 15 typed, Sell; the equipped group shown, the sword chosen and
// Sell asking first (answered No); back on the Buy tab the third purchase
// refused. The log gets:
//   vendor pages N                 the window's pages once it opened
//   vendor quantity Q              the detail's quantity before Buy
//   vendor gold G                  the character's gold as it changes
//   vendor added ITEM              an item added to a bag of the player
//   vendor refused                 the buy pane's refusal text shown
//   vendor confirm C               whether the sale asked first
// Pictures of the window: "vendor-buy" (the buy pane with its detail),
// "vendor-sell" (the sell pane with its groups), "vendor-confirm"; of the
// whole frame at half size: "vendor-refused".
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/game/vendor/vninvint.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 160, POTION = 950, STACK = 955, SWORD = 1, PLAYER = 100 };
enum : int32_t { CODE_WATCH = 108, VENDOR_DIALOG = 72 };

unsigned s_inGameAt, s_openAt;

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uint32_t* w = static_cast<const uint32_t*>(data);
  if (hdr->msgId == UI_MSG_ITEM_GOLD && w)
    LogMsg(1, "uihost: vendor gold %u", w[1]);
  else if (hdr->msgId == UI_MSG_ITEM_ADDED && w && w[0] == ItemCliGetInventoryAgent())
    LogMsg(1, "uihost: vendor added %u", w[1]);
  return FrameCallNextProc(hdr, data, result);
}

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? FrameGetChild(View(), VENDOR_DIALOG) : 0; }
FrameId Pages() { return Window() ? FrameGetChild(Window(), 0) : 0; }
FrameId Pane(int32_t code) { return Pages() ? CtlPageGetPageFrame(Pages(), code) : 0; }
FrameId ListPage(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}
FrameId BuyRow(uint32_t item) { return FrameGetChild(ListPage(FrameGetChild(Pane(0), 2)), (int32_t)item); }
FrameId Quantity(FrameId pane, int32_t detail, int32_t code) {
  FrameId d = FrameGetChild(pane, detail);
  return d ? FrameGetChild(d, code) : 0;
}
FrameId Inventory() { return FrameGetChild(Pane(1), 3); }
FrameId SellEntry(int32_t group, uint32_t item) {
  FrameId sub = FrameGetChild(ListPage(FrameGetChild(Inventory(), 2)), group == 21 ? 7 : group + 8);
  return sub ? FrameGetChild(sub, (int32_t)item) : 0;
}

// A click in the middle of a frame (or at fractions across and up).
void Click(FrameId frame, float fx = 0.5f, float fy = 0.5f) {
  if (!frame) {
    LogMsg(1, "uihost: vendor nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, fx, fy);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

FrameId Edit(FrameId quantity) { return quantity ? FrameGetChild(quantity, 0) : 0; }
FrameId Spinner(FrameId quantity) { return quantity ? FrameGetChild(quantity, 1) : 0; }

// Typed into the focused edit box: its text cleared, then each digit as the
// keyboard gives it (the press, the character, the release).
void Type(const char* digits) {
  UiHostPressKey(VK_END);
  for (int i = 0; i < 4; ++i)
    UiHostPressKey(VK_BACK);
  HWND window = static_cast<HWND>(GrDeviceGetWindow(nullptr));
  for (const char* c = digits; *c; ++c) {
    const UINT   scan = MapVirtualKeyW((UINT)*c, MAPVK_VK_TO_VSC);
    const LPARAM down = (LPARAM)(1 | scan << 16);
    PostMessageW(window, WM_KEYDOWN, (WPARAM)*c, down);
    PostMessageW(window, WM_CHAR, (WPARAM)*c, down);
    PostMessageW(window, WM_KEYUP, (WPARAM)*c, down | (LPARAM)0xC0000000);
  }
}

void Picture(const char* name) {
  MathRect r;
  FrameGetRect(&r, Window());
  UiHostPicture(name, &r, 1);
}

}  // namespace

UiHostCaseStep UiHostVendorCase(const char* name, unsigned tick) {
  if (strcmp(name, "vendor-merchant"))
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, CODE_WATCH, WatchProc, 0, L"UiHostVendorWatch")) {
      FrameRegisterMessage(watch, UI_MSG_ITEM_GOLD);
      FrameRegisterMessage(watch, UI_MSG_ITEM_ADDED);
    }
    UiHostLogin(L"UiHostVendor");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!UiHostPlay(L"Bram", tick))
    return UIHOST_CASE_GOES_ON;
  if (!s_inGameAt) {
    // Requests wait for the controlled character (the outpost's agents on).
    if (View() && ItemCliGetInventoryAgent() && CharCliAgentGetControlled() == PLAYER && AgentIsValid(PLAYER))
      s_inGameAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_inGameAt + 6) {
    // The chat module as the chat window starts it, then the line.
    ChatStart();
    CommCliSendChat(L"!merchant", 0);
  }
  if (!s_openAt) {
    if (Pane(1)) {
      s_openAt = tick;
      uint32_t pages = 0;
      while (Pane((int32_t)pages))
        ++pages;
      LogMsg(1, "uihost: vendor pages %u", pages);
      UiHostPointerKeep();
    }
    return UIHOST_CASE_GOES_ON;
  }
  // A picture waiting for its art holds the steps after it back: it shows
  // the state its step set up.
  if (UiHostArtWaitPending()) {
    ++s_openAt;
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_openAt;
  switch (t) {
    case 2: Click(BuyRow(POTION)); break;
    case 3: Click(Edit(Quantity(Pane(0), 4, 5))); break;
    case 4: Type("3"); break;
    case 5: Click(Spinner(Quantity(Pane(0), 4, 5)), 0.5f, 0.8f); break;
    case 6: {
      uint32_t q = 0;
      FrameSendMessage(FrameGetChild(Pane(0), 4), 77, nullptr, &q);
      LogMsg(1, "uihost: vendor quantity %u", q);
      Click(FrameGetChild(Pane(0), 0));
      break;
    }
    case 9: UiHostWhenArtReady([] { Picture("vendor-buy"); }); break;
    case 12: Click(FrameGetChild(Pane(0), 0)); break;
    // The sale: the Sell tab, the stack of 40, 15 typed, Sell.
    case 15: Click(FrameGetChild(Pages(), ~1)); break;
    case 17: {
      FrameId entry = 0;
      FrameSendMessage(Inventory(), VN_INVENTORY_MSG_GET_ENTRY, (void*)(uintptr_t)STACK, &entry);
      Click(entry);
      break;
    }
    case 18: Click(Edit(Quantity(Pane(1), 2, 6))); break;
    case 19: Type("15"); break;
    case 20: Click(FrameGetChild(Pane(1), 1)); break;
    case 23: UiHostWhenArtReady([] { Picture("vendor-sell"); }); break;
    // The equipped group shown, the sword chosen: Sell asks first; No.
    case 26: Click(FrameGetChild(FrameGetChild(Inventory(), 0), 21)); break;
    case 28: Click(SellEntry(21, SWORD)); break;
    case 29: Click(FrameGetChild(Pane(1), 1)); break;
    case 31:
      LogMsg(1, "uihost: vendor confirm %d", FrameGetChild(Pane(1), 6) ? 1 : 0);
      UiHostWhenArtReady([] { Picture("vendor-confirm"); });
      break;
    case 34: Click(FrameGetChild(FrameGetChild(Pane(1), 6), 4)); break;
    // Back to Buy: the third purchase is refused.
    case 36: Click(FrameGetChild(Pages(), ~0)); break;
    case 38: Click(FrameGetChild(Pane(0), 0)); break;
    case 41:
      if (FrameGetChild(Pane(0), 7))
        LogMsg(1, "uihost: vendor refused");
      // The refusal's box is centred on the screen: the whole frame, halved.
      UiHostWhenArtReady([] { UiHostPicture("vendor-refused", nullptr, 2); });
      break;
    case 45:
      UiHostPointerRestore();
      LogMsg(1, "uihost: vendor case done");
      return UIHOST_CASE_DONE;
    default: break;
  }
  return UIHOST_CASE_GOES_ON;
}
