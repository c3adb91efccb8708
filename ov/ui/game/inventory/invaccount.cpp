// The account storage window: the account's storage panes as pages, one bag
// pane each, and the gold moved between the character and the storage.
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/uitip.h"

namespace {

// Runs the account storage window with three frame procedures: the window, its page control and
// the tabs. Create builds one page per storage pane and packs the tab state into the page
// control's user data, where the tabs read it, as they have no access to the window's Account.
// Gold goes from a button through OnButton and usually an amount dialog to Transfer, which reads
// the purses again before sending the request; the gold messages then refresh the buttons. An item
// dropped on a tab travels as a notification to the page control, which hands it to that page's
// bag pane.
enum : int32_t {
  CHILD_PAGES = 0,
  CHILD_GOLD = 1,
  CHILD_DEPOSIT = 2,
  CHILD_WITHDRAW = 3,
  CHILD_DEPOSIT_DIALOG = 4,
  CHILD_WITHDRAW_DIALOG = 5,
};
// PREF_PAGE stores the page code last selected. MATERIALS_PAGE follows the storage pages, whose
// codes are 0 to 13. TAB_NOTIFY_DROP passes only between the tab procedure and the pages procedure
// below. The styles sharing 0x1000 do not clash, since they go to different kinds of frames.
enum : uint32_t {
  PREF_PAGE = 20,
  FEATURE_STORAGE = 100,
  TEXT_SINGLE_PAGE = 18434,
  TEXT_DEPOSIT = 796,
  TEXT_DEPOSIT_TITLE = 797,
  TEXT_DEPOSIT_PROMPT = 798,
  TEXT_WITHDRAW = 799,
  TEXT_WITHDRAW_TITLE = 800,
  TEXT_WITHDRAW_PROMPT = 801,
  PAGE_STYLE_TABBED = 0x1000,
  DIALOG_DEPOSIT = 0x1000,
  DIALOG_WITHDRAW = 0x2000,
  ART_TAB_ICONS = 277149,
  TAB_NOTIFY_DROP = 9,
  TIMER_TAB_HOVER = 1,
  MATERIALS_PAGE = 14,
};
// The tab size is used both when a tab is measured and in the page control's metrics; the two have
// to agree for the row to fit.
constexpr float kButtonWidth = 120, kButtonHeight = 24, kTabWidth = 43, kTabHeight = 32;

// The window's state, allocated in Create, kept in the frame's parameter and deleted on
// FRAME_MSG_DESTROY.
struct Account {
  FrameId  frame = 0;
  bool     extraTab = false;
  bool     materials = false;  // the material storage page shown
  // How many storage pages, counted from page 0, may be used; existing pages from this index on
  // are added but disabled.
  uint32_t usable = 0;
};

// Null until Create has stored the state and again once destruction has cleared it, so callers
// have to check.
Account* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Account*>(*hdr->param) : nullptr; }

// Without an inventory both amounts read as 0 instead of asking the item client for purses that do
// not exist.
void Purses(uint32_t* gold, uint32_t* storage) {
  const bool own = ItemCliHasInventory() != 0;
  *gold = own ? ItemCliGetGold() : 0;
  *storage = own ? ItemCliGetStorageGold() : 0;
}

// Enables each button only while its direction can move at least one coin. Missing children are
// skipped, so the call works on a partly built window.
void UpdateButtons(const Account* a) {
  uint32_t gold, storage;
  Purses(&gold, &storage);
  if (FrameId b = FrameGetChild(a->frame, CHILD_DEPOSIT))
    FrameEnable(b, InvMaxDeposit(gold, storage) != 0);
  if (FrameId b = FrameGetChild(a->frame, CHILD_WITHDRAW))
    FrameEnable(b, InvMaxWithdraw(gold, storage) != 0);
}

// The request of a transfer at the purses read now (the dialog's amount was
// chosen against earlier ones): clamped to what can move now; 0 sends nothing.
void Transfer(bool deposit, uint32_t amount) {
  uint32_t gold, storage, newGold = 0, newStorage = 0;
  Purses(&gold, &storage);
  // The request carries the two resulting totals, not the amount moved. They are used only when
  // the calculation reports a possible transfer.
  if (InvGoldTransfer(deposit, amount, gold, storage, &newGold, &newStorage))
    ItemCliTransferGold(newGold, newStorage);
  else
    LogMsg(1, "Account storage: no gold can move now");
}

// Handles a press of either button, including the click that a coin drag sends to the withdraw
// button.
void OnButton(Account* a, bool deposit) {
  uint32_t gold, storage;
  Purses(&gold, &storage);
  const uint32_t most = deposit ? InvMaxDeposit(gold, storage) : InvMaxWithdraw(gold, storage);
  if (most == 0)
    return;  // the button is off then
  // With a single coin to move there is nothing to choose, so the dialog is skipped.
  if (most == 1) {
    Transfer(deposit, 1);
    return;
  }
  const int32_t code = deposit ? CHILD_DEPOSIT_DIALOG : CHILD_WITHDRAW_DIALOG;
  // A second press replaces the open dialog of the same direction, whose limits may be out of
  // date. The other direction has its own child code and is left alone.
  if (FrameId old = FrameGetChild(a->frame, code))
    FrameDestroy(old);
  // This record lives on the stack, so the dialog can read it only while FrameCreate runs and must
  // not keep its address.
  const GmGoldSplitParam param = {TextEncode(deposit ? TEXT_DEPOSIT_PROMPT : TEXT_WITHDRAW_PROMPT),
                                  TextEncode(deposit ? TEXT_DEPOSIT : TEXT_WITHDRAW)};
  if (FrameId dlg = FrameCreate(a->frame, deposit ? DIALOG_DEPOSIT : DIALOG_WITHDRAW, code, GmGoldSplitProc,
                                (uintptr_t)&param, nullptr))
    FrameSetTitle(dlg, TextEncode(deposit ? TEXT_DEPOSIT_TITLE : TEXT_WITHDRAW_TITLE));
}

// The optional record is read by position: rec[1] asks for the material page, rec[2] for the extra
// tab. A null record means neither.
void Create(const FrameMsgHdr* hdr, const uint32_t* rec) {
  Account* a = new Account;
  // The state is stored in the frame before children are created, because the page control can
  // notify this window while pages are added.
  a->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(a);
  a->extraTab = rec && rec[2] != 0;
  const bool materials = rec && rec[1] != 0;
  a->materials = materials;
  a->usable = InvStorageUsable(MissionCliGetChapterMask(), AccountCliGetFeatureCount(FEATURE_STORAGE), a->extraTab);
  // No inventory means no panes. The loop below then adds just placeholders, or nothing at all if
  // the window is not tabbed.
  const uint32_t panes = ItemCliHasInventory() ? InvStoragePanes(ItemCliGetStorageBagCount()) : 0;
  // A single pane without material storage needs no tabs: the control hides them and the page gets
  // the plain caption.
  const bool     tabbed = materials || panes > 1;
  const FrameId  pages = FrameCreate(a->frame, tabbed ? 0 : (uint32_t)CTL_PAGE_STYLE_AUTO_HIDE_TABS, CHILD_PAGES,
                                     InvAccountPagesProc, a->extraTab ? 1 : 0, nullptr);
  if (!pages)
    return;
  // The low 8 bits hold the usable count and bit 0x100 the extra tab, so 5 usable pages with the
  // extra tab give 0x105. It has to be set before pages are added, since the tabs read it while
  // they are created. The count must stay below 256.
  FrameSetUserData(pages, a->usable | (a->extraTab ? 0x100u : 0u));
  // Read once before pages exist: a selection notified while they are added is written to the same
  // preference and would replace the player's choice.
  const uint32_t selected = PrefGetValue(PREF_PAGE);
  for (uint32_t i = 0; i < INV_STORAGE_PANES; ++i) {
    // The pane count alone is not enough; the bag itself has to exist as well, or the position is
    // treated as a placeholder.
    const bool     exists = i < panes && InvBagExists(INV_BAG_STORAGE_FIRST + i);
    const wchar_t* caption = tabbed ? TextEncode(1) : TextEncode(TEXT_SINGLE_PAGE);
    if (exists) {
      // The page code equals the pane index, which ties together the stored preference, the usable
      // count and the bag number INV_BAG_STORAGE_FIRST + i.
      CtlPageAddPage(pages, caption, tabbed ? (uint32_t)PAGE_STYLE_TABBED : 0u, (int32_t)i, InvBagProc,
                     INV_BAG_STORAGE_FIRST + i);
      // A page beyond the usable count stays visible but disabled, and is not selected even if the
      // preference names it.
      if (i >= a->usable)
        FrameSendMessage(pages, CTL_PAGE_MSG_DISABLE_PAGE, (void*)(uintptr_t)i, nullptr);
      else if (i == selected)
        FrameSendMessage(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)i, nullptr);
    } else if (tabbed) {
      // Placeholders up to 14 pages.
      CtlPageAddPage(pages, caption, PAGE_STYLE_TABBED, (int32_t)i, nullptr, 0);
      // A placeholder has no procedure and no bag behind it, so it must not be selectable.
      FrameSendMessage(pages, CTL_PAGE_MSG_DISABLE_PAGE, (void*)(uintptr_t)i, nullptr);
    }
    if (!FrameIsValid(a->frame))
      return;
  }
  if (materials) {
    CtlPageAddPage(pages, TextEncode(1), PAGE_STYLE_TABBED, (int32_t)MATERIALS_PAGE, InvElementBagProc,
                   INV_BAG_MATERIALS);
    if (!FrameIsValid(a->frame))
      return;
    // Only a preference equal to the material page's code selects it. If no available page
    // matches, no selection is sent and the control keeps its own.
    if (selected == MATERIALS_PAGE)
      FrameSendMessage(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)MATERIALS_PAGE, nullptr);
  }
  // The storage's gold: its coins dragged onto the inventory window withdraw.
  FrameCreate(a->frame, GOLD_STYLE_STORAGE, CHILD_GOLD, GmGoldProc, 0, L"Gold");
  FrameCreate(a->frame, 0x20000, CHILD_DEPOSIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_DEPOSIT), L"Deposit");
  FrameCreate(a->frame, 0x20000, CHILD_WITHDRAW, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_WITHDRAW), L"Withdraw");
  // Both purses matter to both buttons: a change of either can alter what may be deposited or
  // withdrawn.
  FrameRegisterMessage(a->frame, UI_MSG_GOLD_CHANGED);
  FrameRegisterMessage(a->frame, UI_MSG_STORAGE_GOLD_CHANGED);
  // The messages report changes only, so the first state of the buttons is set here.
  UpdateButtons(a);
}

// Routes what the children report by child code; notifications not handled here are dropped, as
// the caller answers 1 for them all.
void OnNotify(Account* a, const FrameNotifyRecord* n) {
  switch (n->childCode) {
    case CHILD_PAGES:
      // Saved at once, so the next window opens on this page. The value is the page code that
      // Create compares with.
      if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED)
        PrefSetValue(PREF_PAGE, n->value);
      break;
    case CHILD_GOLD:
      // A coin drag the target accepted: the withdraw button is pressed.
      if (n->notifyId == GOLD_NOTIFY_DRAG_END && n->value)
        if (FrameId b = FrameGetChild(a->frame, CHILD_WITHDRAW))
          FrameSendMessage(b, CTL_BTN_MSG_CLICK, nullptr, nullptr);
      break;
    case CHILD_DEPOSIT:
    case CHILD_WITHDRAW:
      if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
        OnButton(a, n->childCode == CHILD_DEPOSIT);
      break;
    case CHILD_DEPOSIT_DIALOG:
    case CHILD_WITHDRAW_DIALOG:
      // The dialog's child code tells the direction and the value is the chosen amount, which
      // Transfer checks against the purses as they are now.
      if (n->notifyId == GOLD_SPLIT_NOTIFY_OK)
        Transfer(n->childCode == CHILD_DEPOSIT_DIALOG, n->value);
      break;
    default:
      break;
  }
}

// Along the bottom the gold and the two buttons; the pages above them (the
// frame system's y runs up).
void Arrange(const Account* a, float width, float height) {
  // The pages start at 4 + 24 + 8 = 36. In a window 610 wide the gold takes x 4 to 358, the
  // deposit button 362 to 482 and the withdraw button 486 to 606, which leaves 4 at each side.
  const float bottom = 4, pagesFrom = bottom + kButtonHeight + 8;
  if (FrameId g = FrameGetChild(a->frame, CHILD_GOLD))
    FrameSetRectOrigin(g, FramePoint{4, bottom}, FramePoint{width - 2 * kButtonWidth - 16, kButtonHeight});
  if (FrameId b = FrameGetChild(a->frame, CHILD_DEPOSIT))
    FrameSetRectOrigin(b, FramePoint{width - 2 * kButtonWidth - 8, bottom}, FramePoint{kButtonWidth, kButtonHeight});
  if (FrameId b = FrameGetChild(a->frame, CHILD_WITHDRAW))
    FrameSetRectOrigin(b, FramePoint{width - kButtonWidth - 4, bottom}, FramePoint{kButtonWidth, kButtonHeight});
  // A window lower than the bottom strip gives the pages height 0 instead of a negative one.
  if (FrameId p = FrameGetChild(a->frame, CHILD_PAGES))
    FrameSetRectOrigin(p, FramePoint{0, pagesFrom}, FramePoint{width, height > pagesFrom ? height - pagesFrom : 0});
}

// ---- the tabs ----

HFrameImageList s_icons;
// Counts the live tabs that share s_icons: the first tab loads the images and the last one
// releases them.
uint32_t        s_tabs;

// Unpacks the low 8 bits that Create stored in the page control's user data; Extra reads the flag
// above them.
uint32_t Usable(FrameId pages) { return FrameGetUserData(pages) & 0xFF; }
bool     Extra(FrameId pages) { return (FrameGetUserData(pages) & 0x100) != 0; }

// A tab's child code is a button code, not a page code, so the page control translates it. Without
// a parent the result is -1, which callers must test before converting it to unsigned.
int32_t TabPage(FrameId tab) {
  const FrameId pages = FrameGetParent(tab);
  return pages ? CtlPageBtnCodeToPageCode(pages, FrameGetChildCode(tab)) : -1;
}

}  // namespace

// Adds icon, tooltip, fading and drag handling to the standard tab. It works from the tab's parent
// and child code alone and keeps no state per tab.
int InvAccountTabProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlPageTabProc;
      return 1;
    case FRAME_MSG_CREATE: {
      // The page control subclasses its tab buttons with this procedure
      // once they exist: creation is all this procedure hears of them.
      if (!s_tabs++) {
        wchar_t name[3];
        FileIdToName(ART_TAB_ICONS, name);
        s_icons = FrameImageListCreateFromArt(2, 7, 0, GrDims{32, 32}, GrDims{256, 256}, name, 18);
      }
      // Asks for the drop and hover messages handled further down.
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_DROP | FRAME_MOUSE_HOVER, 0);
      const int32_t page = TabPage(hdr->frameId);
      const FrameId pages = FrameGetParent(hdr->frameId);
      // Uses the user data set before the page was added; a negative page is left alone because
      // the helpers take an unsigned index.
      if (page >= 0 && InvAccountTabFaded((uint32_t)page, Usable(pages), Extra(pages)))
        FrameSetOpacity(hdr->frameId, 0.5f);
      if (page >= 0) {
        const wchar_t* tip = TextEncode(InvAccountTabTip((uint32_t)page, Usable(pages), Extra(pages)));
        // The tip's size is given in bytes, hence the coded length times the character size.
        FrameSetTip(hdr->frameId, 0, UiTipTextProc, tip, (uint32_t)(TextCodedLength(tip) * sizeof(wchar_t)));
      }
      break;
    }
    case FRAME_MSG_DESTROY:
      FrameKillTimer(hdr->frameId, TIMER_TAB_HOVER);
      // The zero checks keep an unmatched destroy from wrapping the counter and a failed load from
      // being released. Clearing the pointer lets the next first tab load the images again.
      if (s_tabs && --s_tabs == 0 && s_icons) {
        HandleRelease(reinterpret_cast<HandleRec*>(s_icons));
        s_icons = nullptr;
      }
      break;
    case FRAME_MSG_MEASURE:
      if (data) {
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        m->size[0] = kTabWidth;
        m->size[1] = kTabHeight;
        return 1;
      }
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      // The base procedure builds the tab first and the icon is added after it; its result is what
      // the caller gets.
      const int rc = FrameCallNextProc(hdr, data, result);
      const auto*   b = static_cast<const FrameBuildRecord*>(data);
      const int32_t page = TabPage(hdr->frameId);
      const FrameId pages = FrameGetParent(hdr->frameId);
      if (b && s_icons && page >= 0 && (b->layers & 2)) {
        // The icon is a square with the shorter client side as its edge, so it is not stretched on
        // a wide tab.
        const float side = b->clientWidth < b->clientHeight ? b->clientWidth : b->clientHeight;
        FrameAddImageListImage(hdr->frameId, MathRect{10, 4, 10 + side, 4 + side}, s_icons,
                               InvAccountTabIcon((uint32_t)page, Usable(pages), Extra(pages)), 1, nullptr);
      }
      return rc;
    }
    case FRAME_MSG_DRAG_OVER:
      if (data) {
        const auto* d = static_cast<const FrameDragMsg*>(data);
        uint32_t    effect = d->userValue == INV_DRAG_ITEM ? (uint32_t)INV_DROP_ACCEPT : 0u;
        // The material page takes only items that are one of its elements. An element number of
        // INV_ELEMENTS or more means the item has no place there, and the drag shows no
        // acceptance.
        if (effect && TabPage(hdr->frameId) == (int32_t)MATERIALS_PAGE) {
          const uint32_t item = d->data ? *static_cast<const uint32_t*>(d->data) : 0;
          if (ItemCliGetElement(item) >= INV_ELEMENTS)
            effect = 0;
        }
        if (d->result)
          *reinterpret_cast<uint32_t*>(d->result) = effect;
      }
      return 1;
    case FRAME_MSG_DRAG_HOVER:
      // The old timer is always stopped first, so a new hover gets its full half second. Without
      // data no new timer starts.
      FrameKillTimer(hdr->frameId, TIMER_TAB_HOVER);
      if (data)
        FrameSetTimer(hdr->frameId, TIMER_TAB_HOVER, 0.5f);
      return 1;
    case FRAME_MSG_TIMER:
      if (data && static_cast<const FrameTimerMsg*>(data)->timerId == TIMER_TAB_HOVER) {
        const int32_t page = TabPage(hdr->frameId);
        // Lets a player who holds a drag over a tab reach that page's slots. Disabled pages,
        // placeholders among them, do not open this way.
        if (page >= 0 && CtlPageIsPageEnabled(FrameGetParent(hdr->frameId), page))
          FrameSendMessage(FrameGetParent(hdr->frameId), CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)page, nullptr);
      }
      return 1;
    case FRAME_MSG_DROP:
      if (data) {
        const auto*   d = static_cast<const FrameDragMsg*>(data);
        const int32_t page = TabPage(hdr->frameId);
        const bool    shift = (d->modifiers & 4) != 0;
        // Foreign drags, drags without an item and tabs without a page are swallowed without an
        // effect.
        if (d->userValue != INV_DRAG_ITEM || !d->data || page < 0)
          return 1;
        // With shift held the page is also brought to the front, provided it is enabled; the drop
        // itself is reported either way.
        if (shift && CtlPageIsPageEnabled(FrameGetParent(hdr->frameId), page))
          FrameSendMessage(FrameGetParent(hdr->frameId), CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)page, nullptr);
        // The pair is the item and the shift flag. It lives on the stack, so receivers may use it
        // only during the notification.
        uint32_t drop[2] = {*static_cast<const uint32_t*>(d->data), shift ? 1u : 0u};
        FrameNotify(hdr->frameId, TAB_NOTIFY_DROP, 0, drop);
      }
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Turns the standard page control into the storage's: its own tab procedure and sizes, and drops
// on tabs passed to the bag panes.
int InvAccountPagesProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlPageProc;
      return 1;
    case CTL_PAGE_MSG_GET_METRICS: {
      // The base fills in the metrics first, then three of them are replaced; in the other order
      // the base could overwrite them.
      const int rc = FrameCallNextProc(hdr, data, result);
      if (result) {
        auto* m = static_cast<CtlPageMetrics*>(result);
        m->tabProc = InvAccountTabProc;
        m->rowHeight = kTabHeight;
        m->minTabWidth = kTabWidth;
      }
      return rc;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      if (data) {
        const auto* n = static_cast<const FrameNotifyRecord*>(data);
        // Tab buttons are told apart from pages by their negative child codes.
        if (n->notifyId == TAB_NOTIFY_DROP && n->data && n->childCode < 0) {
          // A drop on a tab: its page takes the item into any free position.
          const int32_t page = CtlPageBtnCodeToPageCode(hdr->frameId, n->childCode);
          if (FrameId pane = page >= 0 ? CtlPageGetPageFrame(hdr->frameId, page) : 0)
            FrameSendMessage(pane, INV_BAG_MSG_DROP, n->data, nullptr);
          // The notification counts as handled even if the tab has no page frame to take the item.
          return 1;
        }
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The window's procedure. Creation is handled before the state exists; the messages in the inner
// switch need it and otherwise go to the next procedure.
int GmInvAccountProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Account* a = Get(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* rec = static_cast<const FrameCreateRecord*>(data);
      Create(hdr, rec ? reinterpret_cast<const uint32_t*>(rec->createParam) : nullptr);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      if (a) {
        // Undoes the two registrations made in Create, then deletes the state and clears the
        // parameter, so that later messages find null.
        FrameUnregisterMessage(hdr->frameId, UI_MSG_GOLD_CHANGED);
        FrameUnregisterMessage(hdr->frameId, UI_MSG_STORAGE_GOLD_CHANGED);
        delete a;
        *hdr->param = 0;
      }
      break;
    default:
      if (!a)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_CHILD_NOTIFY:
          if (data)
            OnNotify(a, static_cast<const FrameNotifyRecord*>(data));
          return 1;
        case FRAME_MSG_ARRANGE:
          if (data) {
            // The children are placed from the client size, and the message still goes on to the
            // next procedure.
            const auto* r = static_cast<const FrameArrangeRecord*>(data);
            Arrange(a, r->clientWidth, r->clientHeight);
          }
          break;
        case FRAME_MSG_MEASURE:
          if (data) {
            // Fourteen tabs of 43 plus 8 give a width of 610; the material page makes it 653.
            const auto* m = static_cast<const FrameMeasureRecord*>(data);
            // Wide enough for the tabs in one row (14, and the material storage's).
            m->size[0] = (float)(INV_STORAGE_PANES + (a->materials ? 1 : 0)) * kTabWidth + 8;
            // Eight rows of slots, the tab row and the buttons. Of the 24 added, Arrange uses 12:
            // 4 below the buttons and 8 above them.
            m->size[1] = 8 * INV_PITCH_Y + kTabHeight + kButtonHeight + 24;
            return 1;
          }
          break;
        case UI_MSG_GOLD_CHANGED:
        case UI_MSG_STORAGE_GOLD_CHANGED:
          // The buttons follow the purses the item client reports, not the request sent, so they
          // change only once the gold has moved.
          UpdateButtons(a);
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}
