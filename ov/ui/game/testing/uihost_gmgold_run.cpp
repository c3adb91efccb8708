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
//
// The realm's case ("gmgold-realm"): the test account plays Bram into the
// realm's outpost (1,250 gold carried, 5,000 stored, a stack of 5 potions,
// item 5, in the backpack's first cell). An owner frame of the case's own
// holds, one after the other: the gold amount dialog on the character's
// purse, whose gold box is clicked and typed into with the system's mouse
// and keyboard, then Max and OK clicked; a second one asking for at least
// 1 gold, closed by itself once the realm took the whole purse
// ("!pay 1250"); a trade cart onto
// whose first slot the potions are dragged from the inventory window, the
// split dialog's count typed as 2 and confirmed; the player's and an
// active hero's dolls (hero 1 added: agent 201) with the storage's gold
// display, whose coin is dragged onto each. The log gets:
//   gmgold-realm typed V / max V  the entry's value after typing, after Max
//   gmgold-realm ok A             the owner told the amount by OK
//   gmgold-realm open N           whether a dialog is still open (after OK,
//                                 after the purse shrank)
//   gmgold-realm split N          whether the drop asked how many
//   gmgold-realm cart added I C   the cart's notification of the player's item
//   gmgold-realm slot I C         what the first slot shows
//   gmgold-realm drop A           a storage-gold drag's answer (player, hero)
// Pictures: "gmgold-amount" (the second dialog, its Max showing the
// purse), "gmgold-cart" (the cart with the potions), "gmgold-doll" (the two
// dolls and the storage's gold).
//
// The realm's trade ("gmgold-trade-realm"): in the outpost, "!trade" makes
// the realm's player 2 ask for a trade and the game view opens the trade
// window as a prompt; with the system's mouse and keyboard: View, the dye
// (item 6) dragged from the backpack onto the player's cart, 100 typed into
// the player's gold box, Modify (the offer submitted); the partner offers
// 75 gold and item 900, flagged to ask first: Accept opens the
// confirmation box, whose Yes accepts and the partner completes the trade.
// Then the game view opens the friends window on the account's friends,
// and "!npc" brings the realm's NPC page, whose first answer is clicked.
// The log gets:
//   gmgold-trade trading N        0 while prompting, 1 once viewed
//   gmgold-trade offer I C G      the player's cart's first item, count, gold
//   gmgold-trade partner G I      the partner's gold and first item
//   gmgold-trade shown I          the item the partner's cart shows first
//   gmgold-trade confirm N        whether the confirmation box opened
//   gmgold-trade open N           whether the trade window is still open
//   gmgold-trade friends N        whether the friends window opened
//   gmgold-trade npc N B          whether the NPC window opened, with its button
// Pictures: "gmgold-trade-prompt", "gmgold-trade-edit" (the trade window),
// "gmgold-trade-confirm" (its confirmation box), "gmgold-friends",
// "gmgold-npc-realm".
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charrequest.h"
#include "ov/comm/commcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmtrade.h"
#include "ov/ui/game/gmtradecart.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/uigame.h"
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

// ---- the realm's case

namespace {

enum : uint32_t { REALM_TICKS_MAX = 240, PLAYER = 100, HERO = 1, HERO_AGENT = 201, POTIONS = 5, PURSE = 1250 };
enum : int32_t {
  CODE_OWNER = 210,
  OWNER_BACK = 0, OWNER_DIALOG = 1, OWNER_CART = 2, OWNER_PLAYER_DOLL = 3, OWNER_HERO_DOLL = 4, OWNER_STORAGE = 5,
  ENTRY = 1, ENTRY_GOLD_BOX = 0, DIALOG_MAX = 2, DIALOG_OK = 3, SPLIT_EDIT = 1, SPLIT_OK = 3,
};
constexpr float kOwnerX = 560, kOwnerY = 120, kOwnerW = 440, kOwnerH = 300;

FrameId  s_owner, s_inventory;
unsigned s_inGameAt;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Child(int32_t code) { return FrameIsValid(s_owner) ? FrameGetChild(s_owner, code) : 0; }
FrameId Entry() { return Child(OWNER_DIALOG) ? FrameGetChild(Child(OWNER_DIALOG), ENTRY) : 0; }
FrameId CartSlot(uint32_t i) {
  const FrameId list = Child(OWNER_CART) ? FrameGetChild(Child(OWNER_CART), TRADE_CART_CHILD_SLOTS) : 0;
  FrameId       slot = 0;
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)i, &slot);
  return slot;
}
FrameId Split() { return Child(OWNER_CART) ? FrameGetChild(Child(OWNER_CART), TRADE_CART_CHILD_SPLIT) : 0; }
FrameId BackpackCell(uint32_t position) {
  const FrameId pane = FrameIsValid(s_inventory) ? FrameGetChild(s_inventory, 0) : 0;
  return pane ? FrameGetChild(pane, (int32_t)position + 2) : 0;
}

// Frame rectangles from the owner's top left.
void PlaceIn(FrameId f, float x, float y, float w, float h) {
  if (f)
    FrameSetRectOrigin(f, FramePoint{x, kOwnerH - y - h}, FramePoint{w, h});
}

int OwnerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && data) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    const uint32_t*          w = static_cast<const uint32_t*>(n->data);
    if (n->childCode == OWNER_DIALOG && n->notifyId == GOLD_SPLIT_NOTIFY_OK)
      LogMsg(1, "uihost: gmgold-realm ok %u", n->value);
    else if (n->childCode == OWNER_CART && n->notifyId == TRADE_CART_NOTIFY_ADDED && w)
      LogMsg(1, "uihost: gmgold-realm cart added %u %u", w[0], w[1]);
    else if (n->childCode == OWNER_STORAGE && n->notifyId == GOLD_NOTIFY_DRAG_END)
      LogMsg(1, "uihost: gmgold-realm drop %u", n->value);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

void OpenDialog() {
  if (const FrameId old = Child(OWNER_DIALOG))
    FrameDestroy(old);
  GmGoldSplitParam amount = {TextEncode(809), TextEncode(808)};
  const FrameId    dialog = FrameCreate(s_owner, 0, OWNER_DIALOG, GmGoldSplitProc, (uintptr_t)&amount, nullptr);
  PlaceIn(dialog, 100, 20, 240, 110);
  FrameLayoutPass();
}

void Click(FrameId frame) {
  if (!frame) {
    LogMsg(1, "uihost: gmgold-realm nothing to point at");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

// Keys as the system's keyboard sends them: the caret to the end, the box
// emptied, then the characters.
void Retype(const wchar_t* text) {
  auto key = [](WORD vk, wchar_t ch) {
    INPUT in[2] = {};
    for (int k = 0; k < 2; ++k) {
      in[k].type       = INPUT_KEYBOARD;
      in[k].ki.wVk     = vk;
      in[k].ki.wScan   = ch ? ch : (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
      in[k].ki.dwFlags = (ch ? KEYEVENTF_UNICODE : 0) | (vk == VK_END ? KEYEVENTF_EXTENDEDKEY : 0) |
                         (k ? KEYEVENTF_KEYUP : 0);
    }
    if (SendInput(2, in, sizeof(INPUT)) != 2)
      LogMsg(2, "uihost: key input refused (%lu)", GetLastError());
  };
  key(VK_END, 0);
  for (int i = 0; i < 8; ++i)
    key(VK_BACK, 0);
  for (const wchar_t* c = text; *c; ++c)
    key(0, *c);
}

POINT s_from;
// A drag in four ticks: pressed on the source, moved 8 pixels, moved onto
// the target, released.
void DragStep(unsigned step, FrameId source, FrameId target) {
  POINT p;
  if ((step == 0 && !source) || (step >= 2 && !target)) {
    LogMsg(1, "uihost: gmgold-realm nothing to point at");
    return;
  }
  switch (step) {
    case 0:
      s_from = UiHostScreenPoint(source, 0.5f, 0.5f);
      UiHostMouse(0, s_from);
      UiHostMouse(MOUSEEVENTF_LEFTDOWN, s_from);
      break;
    case 1: UiHostMouse(0, POINT{s_from.x + 8, s_from.y}); break;
    case 2: UiHostMouse(0, UiHostScreenPoint(target, 0.5f, 0.5f)); break;
    case 3:
      p = UiHostScreenPoint(target, 0.5f, 0.5f);
      UiHostMouse(MOUSEEVENTF_LEFTUP, p);
      break;
    default: break;
  }
}

void LogValue(const char* what) {
  uint32_t value = 0;
  if (Entry())
    FrameSendMessage(Entry(), GOLD_EDIT_MSG_GET_VALUE, nullptr, &value);
  LogMsg(1, "uihost: gmgold-realm %s %u", what, value);
}

void PictureOf(const char* name, FrameId frame) {
  MathRect r;
  FrameGetRect(&r, frame);
  UiHostPicture(name, &r, 1);
}

void MakeDolls() {
  const struct {
    int32_t  code;
    uint32_t agent;
    float    x;
  } dolls[] = {{OWNER_PLAYER_DOLL, PLAYER, 40}, {OWNER_HERO_DOLL, HERO_AGENT, 240}};
  for (const auto& d : dolls) {
    const FrameId doll = FrameCreate(s_owner, 0, d.code, GmAgentDollProc, 0, nullptr);
    PlaceIn(doll, d.x, 20, 160, 200);
    FrameSendMessage(doll, AGENT_DOLL_MSG_AGENT, (void*)(uintptr_t)d.agent, nullptr);
  }
  // The player's doll hovered, the hero's selected: both highlights show.
  FrameSendMessage(Child(OWNER_PLAYER_DOLL), AGENT_DOLL_MSG_HOVER, (void*)(uintptr_t)1, nullptr);
  FrameSendMessage(Child(OWNER_HERO_DOLL), AGENT_DOLL_MSG_SELECTED, (void*)(uintptr_t)1, nullptr);
  PlaceIn(FrameCreate(s_owner, GOLD_STYLE_STORAGE, OWNER_STORAGE, GmGoldProc, 0, nullptr), 40, 240, 200, 28);
  FrameLayoutPass();
}

// The realm cases' start: the login and Play, then the outpost entered
// (the inventory, the player's agent and the potions known). True with the
// case's own step `*t`, counted from then and standing still while a
// picture is pending; false while waiting, *step being what to return.
bool RealmStep(const char* name, const char* mine, const wchar_t* watch, unsigned tick, unsigned* t,
               UiHostCaseStep* step) {
  static unsigned held;
  bool            inPlay;
  *step = UiHostPlayCaseStart(name, mine, tick, REALM_TICKS_MAX, watch, L"Bram", &inPlay);
  if (!inPlay)
    return false;
  if (!s_inGameAt) {
    if (!View() || !ItemCliGetInventoryAgent() || CharCliAgentGetControlled() != PLAYER || !AgentIsValid(PLAYER) ||
        !ItemCliValidate(POTIONS))
      return false;
    s_inGameAt = tick;
    UiHostPointerKeep();
  }
  if (UiHostArtWaitPending()) {
    ++held;
    return false;
  }
  *t = tick - s_inGameAt - held;
  return true;
}

UiHostCaseStep RealmCase(const char* name, unsigned tick) {
  unsigned       t;
  UiHostCaseStep step;
  if (!RealmStep(name, "gmgold-realm", L"UiHostGmGoldRealm", tick, &t, &step))
    return step;
  switch (t) {
    case 0:
      CharCliAddHero(HERO);
      s_owner = FrameCreate(FrameGetChild(0, 0), 0, CODE_OWNER, OwnerProc, 0, L"UiHostGmGoldRealm");
      FrameSetRectOrigin(s_owner, FramePoint{kOwnerX, kOwnerY}, FramePoint{kOwnerW, kOwnerH});
      PlaceIn(FrameCreate(s_owner, 0, OWNER_BACK, UiCtlPanelProc, 0, nullptr), 0, 0, kOwnerW, kOwnerH);
      break;
    // Typed into the gold box, then Max and OK.
    case 2: OpenDialog(); break;
    case 3: Click(Entry() ? FrameGetChild(Entry(), ENTRY_GOLD_BOX) : 0); break;
    case 4: Retype(L"75"); break;
    case 6:
      LogValue("typed");
      Click(Child(OWNER_DIALOG) ? FrameGetChild(Child(OWNER_DIALOG), DIALOG_MAX) : 0);
      break;
    case 7:
      LogValue("max");
      Click(Child(OWNER_DIALOG) ? FrameGetChild(Child(OWNER_DIALOG), DIALOG_OK) : 0);
      break;
    case 8: LogMsg(1, "uihost: gmgold-realm open %d", Child(OWNER_DIALOG) ? 1 : 0); break;
    // Another, closed by itself once the purse is empty.
    case 9:
      // The owner wants at least 1 gold: an empty purse is below it.
      OpenDialog();
      if (Entry())
        FrameSendMessage(Entry(), GOLD_EDIT_MSG_SET_MINIMUM, (void*)(uintptr_t)1, nullptr);
      UiHostWhenArtReady([] {
        if (Child(OWNER_DIALOG))
          PictureOf("gmgold-amount", Child(OWNER_DIALOG));
      });
      break;
    case 10:
      LogMsg(1, "uihost: gmgold-realm open %d", Child(OWNER_DIALOG) ? 1 : 0);
      CommCliSendChat(L"!pay 1250", 0);
      break;
    case 14:
      LogMsg(1, "uihost: gmgold-realm open %d", Child(OWNER_DIALOG) ? 1 : 0);
      if (const FrameId left = Child(OWNER_DIALOG))
        FrameDestroy(left);
      break;
    // The potions dragged from the backpack onto the cart: 2 of them.
    case 15: {
      s_inventory = GmViewOpenDialog(View(), DLG_INVENTORY, true, 0);
      if (s_inventory)
        FrameSendMessage(s_inventory, INV_WND_MSG_OPEN, (void*)0, nullptr);
      PlaceIn(FrameCreate(s_owner, 0, OWNER_CART, GmTradeCartProc, 0, nullptr), 20, 20, 400, 120);
      FrameLayoutPass();
      break;
    }
    case 17: case 18: case 19: case 20: DragStep(t - 17, BackpackCell(0), CartSlot(0)); break;
    case 22:
      LogMsg(1, "uihost: gmgold-realm split %d", Split() ? 1 : 0);
      Click(Split() ? FrameGetChild(Split(), SPLIT_EDIT) : 0);
      break;
    case 23: Retype(L"2"); break;
    case 25: Click(Split() ? FrameGetChild(Split(), SPLIT_OK) : 0); break;
    case 27: {
      uint32_t item = 0, count = 0;
      if (CartSlot(0)) {
        FrameSendMessage(CartSlot(0), GM_ITEM_IMAGE_MSG_GET_ITEM, nullptr, &item);
        FrameSendMessage(CartSlot(0), GM_ITEM_IMAGE_MSG_GET_COUNT, nullptr, &count);
      }
      LogMsg(1, "uihost: gmgold-realm slot %u %u", item, count);
      GmViewOpenDialog(View(), DLG_INVENTORY, false, 0);
      UiHostWhenArtReady([] { PictureOf("gmgold-cart", Child(OWNER_CART)); });
      break;
    }
    // Storage gold onto the player's doll, then onto the hero's.
    case 29:
      if (const FrameId cart = Child(OWNER_CART))
        FrameDestroy(cart);
      MakeDolls();
      break;
    case 31: UiHostWhenArtReady([] { PictureOf("gmgold-doll", s_owner); }); break;
    case 33: case 34: case 35: case 36:
      DragStep(t - 33, Child(OWNER_STORAGE) ? FrameGetChild(Child(OWNER_STORAGE), 0) : 0, Child(OWNER_PLAYER_DOLL));
      break;
    case 38: case 39: case 40: case 41:
      DragStep(t - 38, Child(OWNER_STORAGE) ? FrameGetChild(Child(OWNER_STORAGE), 0) : 0, Child(OWNER_HERO_DOLL));
      break;
    case 43:
      UiHostPointerRestore();
      LogMsg(1, "uihost: gmgold-realm done");
      return UIHOST_CASE_DONE;
    default: break;
  }
  return UIHOST_CASE_GOES_ON;
}

// ---- the realm's trade and the friends window

enum : int32_t { DYE_CELL = 1, CONFIRM_YES = 6 };

FrameId s_friends;

// The first answer on the NPC window's page.
FrameId NpcAnswer() {
  const FrameId npc  = View() ? GmViewGetDialog(View(), DLG_NPC_INTERACT) : 0;
  const FrameId view = npc ? FrameGetChild(npc, NPC_CHILD_VIEW) : 0;
  FrameId       page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page ? FrameGetChild(page, NPC_PAGE_CHILD_ANSWER) : 0;
}

FrameId Trade() { return View() ? GmViewGetDialog(View(), DLG_TRADE) : 0; }
FrameId TradeChild(int32_t code) { return Trade() ? FrameGetChild(Trade(), code) : 0; }
FrameId PlayerCartSlot() {
  const FrameId cart = TradeChild(TRADE_CHILD_CART_PLAYER);
  const FrameId list = cart ? FrameGetChild(cart, TRADE_CART_CHILD_SLOTS) : 0;
  FrameId       slot = 0;
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)0, &slot);
  return slot;
}

void TradePicture(const char* name) {
  if (Trade())
    PictureOf(name, Trade());
}

UiHostCaseStep TradeCase(const char* name, unsigned tick) {
  unsigned       t;
  UiHostCaseStep step;
  if (!RealmStep(name, "gmgold-trade-realm", L"UiHostGmTradeRealm", tick, &t, &step))
    return step;
  uint32_t trading = 0;
  switch (t) {
    case 2: CommCliSendChat(L"!trade", 0); break;
    case 5:
      if (Trade())
        FrameSendMessage(Trade(), TRADE_MSG_IS_TRADING, &trading, nullptr);
      LogMsg(1, "uihost: gmgold-trade trading %u", trading);
      UiHostWhenArtReady([] { TradePicture("gmgold-trade-prompt"); });
      break;
    case 6: Click(TradeChild(TRADE_CHILD_VIEW)); break;
    case 8:
      if (Trade())
        FrameSendMessage(Trade(), TRADE_MSG_IS_TRADING, &trading, nullptr);
      LogMsg(1, "uihost: gmgold-trade trading %u", trading);
      s_inventory = GmViewOpenDialog(View(), DLG_INVENTORY, true, 0);
      if (s_inventory) {
        FrameSendMessage(s_inventory, INV_WND_MSG_OPEN, (void*)0, nullptr);
        // Clear of the trade window's cart, at the screen's right edge.
        MathRect   r;
        FramePoint screen = {0, 0};
        FrameGetRect(&r, s_inventory);
        FrameGetScreenSize(&screen);
        FrameSetRectOrigin(s_inventory, FramePoint{screen.x - (r.x1 - r.x0) - 10, r.y0},
                           FramePoint{r.x1 - r.x0, r.y1 - r.y0});
        FrameLayoutPass();
      }
      UiHostLogRect("gmgold-trade window", Trade());
      UiHostLogRect("gmgold-trade inventory", s_inventory);
      break;
    case 10: case 11: case 12: case 13: DragStep(t - 10, BackpackCell(DYE_CELL), PlayerCartSlot()); break;
    case 14: GmViewOpenDialog(View(), DLG_INVENTORY, false, 0); break;
    case 15: {
      const FrameId gold = TradeChild(TRADE_CHILD_GOLD_PLAYER);
      Click(gold ? FrameGetChild(gold, ENTRY_GOLD_BOX) : 0);
      break;
    }
    case 16: Retype(L"100"); break;
    case 18: {
      uint32_t item = 0, count = 0, gold = 0;
      if (PlayerCartSlot()) {
        FrameSendMessage(PlayerCartSlot(), GM_ITEM_IMAGE_MSG_GET_ITEM, nullptr, &item);
        FrameSendMessage(PlayerCartSlot(), GM_ITEM_IMAGE_MSG_GET_COUNT, nullptr, &count);
      }
      if (const FrameId entry = TradeChild(TRADE_CHILD_GOLD_PLAYER))
        FrameSendMessage(entry, GOLD_EDIT_MSG_GET_VALUE, nullptr, &gold);
      LogMsg(1, "uihost: gmgold-trade offer %u %u %u", item, count, gold);
      break;
    }
    case 19: UiHostWhenArtReady([] { TradePicture("gmgold-trade-edit"); }); break;
    case 20: Click(TradeChild(TRADE_CHILD_MODIFY)); break;
    case 23: {
      uint32_t         gold = 0, count = 0;
      const TradeItem* items = nullptr;
      TradeCliGetPartnerOffer(&gold, &count, &items);
      LogMsg(1, "uihost: gmgold-trade partner %u %u", gold, items && count ? items[0].itemId : 0u);
      {
        const FrameId cart = TradeChild(TRADE_CHILD_CART_PARTNER);
        const FrameId list = cart ? FrameGetChild(cart, TRADE_CART_CHILD_SLOTS) : 0;
        FrameId       slot = 0;
        uint32_t      shown = 0;
        if (list)
          FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)0, &slot);
        if (slot)
          FrameSendMessage(slot, GM_ITEM_IMAGE_MSG_GET_ITEM, nullptr, &shown);
        LogMsg(1, "uihost: gmgold-trade shown %u", shown);
      }
      Click(TradeChild(TRADE_CHILD_ACCEPT));
      break;
    }
    case 25:
      LogMsg(1, "uihost: gmgold-trade confirm %d", TradeChild(TRADE_CHILD_CONFIRM) ? 1 : 0);
      UiHostLogRect("gmgold-trade box", TradeChild(TRADE_CHILD_CONFIRM));
      UiHostWhenArtReady([] {
        if (const FrameId box = TradeChild(TRADE_CHILD_CONFIRM))
          PictureOf("gmgold-trade-confirm", box);
      });
      break;
    case 26: {
      const FrameId box = TradeChild(TRADE_CHILD_CONFIRM);
      Click(box ? FrameGetChild(box, CONFIRM_YES) : 0);
      break;
    }
    case 29:
      LogMsg(1, "uihost: gmgold-trade open %d", Trade() ? 1 : 0);
      s_friends = GmViewOpenDialog(View(), DLG_FRIENDS, true, 0);
      // The floating window has no place of its own here: one in the middle.
      if (s_friends) {
        FrameSetRectOrigin(s_friends, FramePoint{400, 150}, FramePoint{320, 420});
        FrameLayoutPass();
      }
      break;
    case 31:
      LogMsg(1, "uihost: gmgold-trade friends %d", FrameIsValid(s_friends) ? 1 : 0);
      if (FrameIsValid(s_friends))
        UiHostWhenArtReady([] { PictureOf("gmgold-friends", s_friends); });
      break;
    // The NPC's page from the realm ("!npc"), its first answer clicked.
    case 33:
      if (FrameIsValid(s_friends))
        GmViewOpenDialog(View(), DLG_FRIENDS, false, 0);
      CommCliSendChat(L"!npc", 0);
      break;
    case 36: {
      const FrameId npc = View() ? GmViewGetDialog(View(), DLG_NPC_INTERACT) : 0;
      LogMsg(1, "uihost: gmgold-trade npc %d %d", npc ? 1 : 0, npc && FrameGetChild(npc, NPC_CHILD_BUTTON) ? 1 : 0);
      if (npc)
        UiHostWhenArtReady([] {
          if (const FrameId open = GmViewGetDialog(View(), DLG_NPC_INTERACT))
            PictureOf("gmgold-npc-realm", open);
        });
      break;
    }
    case 37: Click(NpcAnswer()); break;
    case 39:
      UiHostPointerRestore();
      LogMsg(1, "uihost: gmgold-trade done");
      return UIHOST_CASE_DONE;
    default: break;
  }
  return UIHOST_CASE_GOES_ON;
}

}  // namespace

UiHostCaseStep UiHostGmGoldCase(const char* name, unsigned tick) {
  if (!strcmp(name, "gmgold-realm"))
    return RealmCase(name, tick);
  if (!strcmp(name, "gmgold-trade-realm"))
    return TradeCase(name, tick);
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
