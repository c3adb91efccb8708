// uihost_run's trade services case ("vendor-trade"), against the realm in
// the test's process with its outpost world: the test account logs in and
// plays Bram; in the outpost the chat line "!traders" brings the realm's dye
// trader (buy and sell pages), which the game view opens in its "Vendor"
// window. With the system's mouse: the first good chosen, Request Quote,
// Buy at the quote; the sell page, the player's dye chosen, Request Quote,
// Sell at the quote. "!crafter": the first item chosen, two of it (the
// quantity's up arrow), Craft. "!collector": its pane, the player's
// potions (five, and the one bought from the trader) its trophies, the
// sword chosen as the reward, Trade. Then "!customizer" and "!trainer" open their
// panes; the trainer's first skill is learned (Accept).
// The log gets:
//   vntrade pages N        the trader window's pages
//   vntrade buy B          whether Buy was enabled at the quote
//   vntrade sell S         whether Sell was enabled at the quote
//   vntrade shown KIND     the customizer's (4) and trainer's (10) panes
//   vntrade learn L        whether Accept was enabled
//   vntrade craft C quantity Q  Craft's state and the quantity before Craft
//   vntrade collect trade T     the collector's trade button's state once
//                               a reward is chosen
// Pictures of the window: "vntrade-buy", "vntrade-sell", "vntrade-craft",
// "vntrade-collect",
// "vntrade-customize", "vntrade-learn".
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/vendor/vninvint.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 280, PLAYER = 100, GOOD = 950, DYE = 6, CRAFTED = 960, REWARD = 951 };
enum : int32_t {
  VENDOR_DIALOG = 72,
  BUY_BUY = 1, BUY_REQUEST = 14, BUY_LIST = 18,
  SELL_REQUEST = 2, SELL_SELL = 3, SELL_INVENTORY = 6, LEARN_ACCEPT = 0, LEARN_LIST = 3,
  CRAFT_CRAFT = 0, CRAFT_LIST = 2, CRAFT_DETAIL = 4, CRAFT_QUANTITY = 6, COLLECT_TRADE = 6, COLLECT_LIST = 4,
};

unsigned s_inGameAt, s_openAt, s_phase, s_sentAt;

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
  if (!frame) {
    LogMsg(1, "uihost: vntrade nothing to click");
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

const wchar_t* const kLines[5] = {L"!traders", L"!crafter", L"!collector", L"!customizer", L"!trainer"};

// The steps of a phase, t ticks after its window opened; true when done.
bool Step(unsigned t) {
  switch (s_phase) {
    case 0:
      switch (t) {
        case 2: Click(Child(ListPage(Child(Pane(0), BUY_LIST)), (int32_t)GOOD)); break;
        case 4: Click(Child(Pane(0), BUY_REQUEST)); break;
        case 7:
          LogMsg(1, "uihost: vntrade buy %d", Enabled(Child(Pane(0), BUY_BUY)) ? 1 : 0);
          UiHostWhenArtReady([] { Picture("vntrade-buy"); });
          break;
        case 9: Click(Child(Pane(0), BUY_BUY)); break;
        case 12: Click(Child(Pages(), ~1)); break;
        case 14: {
          FrameId entry = 0;
          FrameSendMessage(Child(Pane(1), SELL_INVENTORY), VN_INVENTORY_MSG_GET_ENTRY, (void*)(uintptr_t)DYE, &entry);
          Click(entry);
          break;
        }
        case 16: Click(Child(Pane(1), SELL_REQUEST)); break;
        case 19:
          LogMsg(1, "uihost: vntrade sell %d", Enabled(Child(Pane(1), SELL_SELL)) ? 1 : 0);
          UiHostWhenArtReady([] { Picture("vntrade-sell"); });
          break;
        case 21: Click(Child(Pane(1), SELL_SELL)); break;
        case 24: return true;
        default: break;
      }
      return false;
    case 1:
      // The first craftable item, the quantity's up arrow (2), Craft.
      switch (t) {
        case 2: Click(Child(ListPage(Child(Pane(0), CRAFT_LIST)), (int32_t)CRAFTED)); break;
        case 4: {
          FrameId q = Child(Child(Pane(0), CRAFT_DETAIL), CRAFT_QUANTITY);
          FrameId spinner = Child(q, 1);
          if (!spinner) {
            LogMsg(1, "uihost: vntrade nothing to click");
            break;
          }
          const POINT p = UiHostScreenPoint(spinner, 0.5f, 0.8f);
          UiHostMouse(0, p);
          UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
          UiHostMouse(MOUSEEVENTF_LEFTUP, p);
          break;
        }
        case 6:
          LogMsg(1, "uihost: vntrade craft %d quantity %u", Enabled(Child(Pane(0), CRAFT_CRAFT)) ? 1 : 0,
                 VnQuantityGetValue(Child(Child(Pane(0), CRAFT_DETAIL), CRAFT_QUANTITY)));
          UiHostWhenArtReady([] { Picture("vntrade-craft"); });
          break;
        case 8: Click(Child(Pane(0), CRAFT_CRAFT)); break;
        case 11: return true;
        default: break;
      }
      return false;
    case 2:
      // The sword chosen from the rewards, then Trade.
      switch (t) {
        case 2: Click(Child(ListPage(Child(Pane(0), COLLECT_LIST)), (int32_t)REWARD)); break;
        case 3:
          // Off the row (its tip), to the pane's empty bottom left.
          if (Pane(0))
            UiHostMouse(0, UiHostScreenPoint(Pane(0), 0.1f, 0.05f));
          break;
        case 4:
          LogMsg(1, "uihost: vntrade collect trade %d", Enabled(Child(Pane(0), COLLECT_TRADE)) ? 1 : 0);
          UiHostWhenArtReady([] { Picture("vntrade-collect"); });
          break;
        case 6: Click(Child(Pane(0), COLLECT_TRADE)); break;
        case 9: return true;
        default: break;
      }
      return false;
    default:
      if (t == 3) {
        LogMsg(1, "uihost: vntrade shown %u", s_phase == 3 ? 4u : 10u);
        UiHostWhenArtReady([] { Picture(s_phase == 3 ? "vntrade-customize" : "vntrade-learn"); });
      }
      // The trainer's first skill chosen (its row near the list's top), then
      // Accept asks to learn it.
      if (s_phase == 4 && t == 5) {
        FrameId list = Child(Pane(0), LEARN_LIST);
        if (!list) {
          LogMsg(1, "uihost: vntrade nothing to click");
        } else {
          const POINT p = UiHostScreenPoint(list, 0.3f, 0.85f);
          UiHostMouse(0, p);
          UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
          UiHostMouse(MOUSEEVENTF_LEFTUP, p);
        }
      }
      if (s_phase == 4 && t == 7) {
        LogMsg(1, "uihost: vntrade learn %d", Enabled(Child(Pane(0), LEARN_ACCEPT)) ? 1 : 0);
        Click(Child(Pane(0), LEARN_ACCEPT));
      }
      return t == 10;
  }
}

}  // namespace

UiHostCaseStep UiHostVnTradeCase(const char* name, unsigned tick) {
  bool                 inPlay = false;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "vendor-trade", tick, TICKS_MAX, L"UiHostVnTrade", L"Bram", &inPlay);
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
      CommCliSendChat(kLines[s_phase], 0);
      s_sentAt = tick;
    }
    if (s_sentAt && Pane(0) && (s_phase || Pane(1))) {
      s_openAt = tick;
      if (s_phase == 0) {
        uint32_t pages = 0;
        while (Pane((int32_t)pages))
          ++pages;
        LogMsg(1, "uihost: vntrade pages %u", pages);
      }
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (UiHostArtWaitPending()) {
    ++s_openAt;
    return UIHOST_CASE_GOES_ON;
  }
  if (!Step(tick - s_openAt))
    return UIHOST_CASE_GOES_ON;
  s_openAt = s_sentAt = 0;
  if (++s_phase == 5) {
    UiHostPointerRestore();
    LogMsg(1, "uihost: vntrade case done");
    return UIHOST_CASE_DONE;
  }
  s_inGameAt = tick - 6;
  return UIHOST_CASE_GOES_ON;
}
