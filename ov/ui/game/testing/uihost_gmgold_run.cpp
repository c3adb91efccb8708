// uihost_run's money case ("gmgold"), started once the root exists: over the
// login screen, a panel holds three gold displays (1,234,567 with platinum,
// 999 with platinum shown at 0, 3,000 as gold with its label), a gold entry
// at 5,234 of at most 100,000, the item split dialog of an item the client
// does not hold (nothing to confirm) and the gold amount dialog on the
// character's purse, empty before a login. The log gets:
//   gmgold entry V max M      the entry's value and maximum
//   gmgold split open O       whether the split dialog stayed open
// Beside it, an outgoing trade window with nobody's offer yet (the trade
// client idle, no partner known), then an NPC interaction window whose page
// gets three answers as the character client would report them. Pictures
// at full size: "gmgold" (the panel), "gmgold-trade" (the trade window)
// and "gmgold-npc" (the NPC window) once the art is in.
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmtrade.h"
#include "ov/ui/game/gmnpc.h"
#include "ov/char/cli/charchat.h"
#include "ov/trade/tradecli.h"
#include "ov/ui/testing/uihost_cases.h"

namespace {

constexpr float kPanelX = 20, kPanelY = 120, kPanelW = 490, kPanelH = 280;

constexpr float kTradeX = 530, kTradeY = 120, kTradeW = 420, kTradeH = 300;

constexpr float kNpcX = 20, kNpcY = 420, kNpcW = 300, kNpcH = 260;

FrameId s_panel, s_entry, s_split, s_trade, s_npc;
bool    s_started, s_done;

// Frame codes from 200 up keep clear of the root's own children.
enum : int32_t { CODE_PANEL = 207, CODE_TRADE = 208, CODE_NPC = 209 };

void Place(FrameId f, float x, float y, float w, float h) {
  // y counted from the panel's top.
  if (f)
    FrameSetRectOrigin(f, FramePoint{x, kPanelH - y - h}, FramePoint{w, h});
}

void MakePanel() {
  s_panel = FrameCreate(FrameGetChild(0, 0), 0, CODE_PANEL, UiCtlPanelProc, 0, L"UiHostGmGold");
  FrameSetRectOrigin(s_panel, FramePoint{kPanelX, kPanelY}, FramePoint{kPanelW, kPanelH});
  const struct {
    uint32_t style, amount;
  } displays[] = {{0, 1234567}, {GOLD_STYLE_PLATINUM, 999}, {GOLD_STYLE_GOLD_ONLY | GOLD_STYLE_LEFT, 3000}};
  for (uint32_t i = 0; i < 3; ++i) {
    FrameId d = FrameCreate(s_panel, displays[i].style, (int32_t)i, GmGoldProc, 0, nullptr);
    FrameSendMessage(d, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)displays[i].amount, nullptr);
    Place(d, 10, 10 + 30.0f * (float)i, 220, 24);
  }
  s_entry = FrameCreate(s_panel, 0, 3, GmGoldEditProc, 0, nullptr);
  FrameSendMessage(s_entry, GOLD_EDIT_MSG_SET_MAXIMUM, (void*)(uintptr_t)100000u, nullptr);
  FrameSendMessage(s_entry, GOLD_EDIT_MSG_SET_VALUE, (void*)(uintptr_t)5234u, nullptr);
  Place(s_entry, 10, 110, 220, 24);
  uint32_t value = 0, maximum = 0;
  FrameSendMessage(s_entry, GOLD_EDIT_MSG_GET_VALUE, nullptr, &value);
  FrameSendMessage(s_entry, GOLD_EDIT_MSG_GET_MAXIMUM, nullptr, &maximum);
  LogMsg(1, "uihost: gmgold entry %u max %u", value, maximum);

  GmItemSplitParam split = {12345, TextEncode(1097), TextEncode(1098)};
  s_split = FrameCreate(s_panel, 0, 4, GmItemSplitProc, (uintptr_t)&split, nullptr);
  Place(s_split, 240, 10, 240, 100);
  GmGoldSplitParam amount = {TextEncode(809), TextEncode(808)};
  Place(FrameCreate(s_panel, 0, 5, GmGoldSplitProc, (uintptr_t)&amount, nullptr), 240, 150, 240, 100);
  FrameLayoutPass();
  LogMsg(1, "uihost: gmgold split open %d", FrameIsValid(s_split) ? 1 : 0);
}

void MakeTrade() {
  const TradeMsgOpened opened = {0, 0};
  s_trade = FrameCreate(FrameGetChild(0, 0), 0x20, CODE_TRADE, GmTradeProc, (uintptr_t)&opened, L"UiHostGmTrade");
  if (!s_trade)
    return;
  FrameSubclass(s_trade, UiCtlDlgProc, UI_DLG_TITLE | UI_DLG_CLOSE_BOX);
  FrameSetRectOrigin(s_trade, FramePoint{kTradeX, kTradeY}, FramePoint{kTradeW, kTradeH});
  FrameLayoutPass();
  uint32_t trading = 0;
  FrameSendMessage(s_trade, TRADE_MSG_IS_TRADING, &trading, nullptr);
  LogMsg(1, "uihost: gmgold trade editing %u", trading);
}

void MakeNpc() {
  const wchar_t*             text = TextEncodeF(8, TEXT_PARAM_STR1, L"Welcome, traveller. What brings you here?", 0);
  const CharCliDialogTextMsg msg  = {NPC_KIND_GADGET, 0, text};
  s_npc = FrameCreate(FrameGetChild(0, 0), 0x20, CODE_NPC, GmNpcInteractProc, (uintptr_t)&msg, L"UiHostGmNpc");
  if (!s_npc)
    return;
  FrameSubclass(s_npc, UiCtlDlgProc, UI_DLG_TITLE | UI_DLG_CLOSE_BOX);
  FrameSetRectOrigin(s_npc, FramePoint{kNpcX, kNpcY}, FramePoint{kNpcW, kNpcH});
  const struct {
    uint32_t       type;
    const wchar_t* text;
    uint32_t       id;
  } answers[] = {{1, L"Tell me about this place.", 1}, {4, L"I seek work.", 2}, {12, L"Farewell", 128}};
  for (const auto& a : answers) {
    const CharCliDialogOfferRec offer = {a.type, TextEncodeF(8, TEXT_PARAM_STR1, a.text, 0), a.id, 0};
    FrameBroadcastMessage(CHAR_UI_DIALOG_OFFER, (void*)&offer, nullptr);
  }
  FrameLayoutPass();
  LogMsg(1, "uihost: gmgold npc button %d", FrameGetChild(s_npc, NPC_CHILD_BUTTON) ? 1 : 0);
}

}  // namespace

UiHostCaseStep UiHostGmGoldCase(const char* name, unsigned tick) {
  if (strcmp(name, "gmgold"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (!s_started) {
    s_started = true;
    MakePanel();
    MakeTrade();
    MakeNpc();
    UiHostWhenArtReady([] {
      MathRect panel;
      FrameGetRect(&panel, s_panel);
      UiHostPicture("gmgold", &panel, 1);
      UiHostAfter(0.5f, [] {
        if (s_trade) {
          MathRect trade;
          FrameGetRect(&trade, s_trade);
          UiHostPicture("gmgold-trade", &trade, 1);
        }
        UiHostAfter(0.5f, [] {
          if (s_npc) {
            MathRect npc;
            FrameGetRect(&npc, s_npc);
            UiHostPicture("gmgold-npc", &npc, 1);
          }
          UiHostAfter(0.5f, [] { s_done = true; });
        });
      });
    });
  }
  if (tick > 60) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
