// The trader buy pane and its entries: the trader's stock with indicative
// prices, a quote asked for the chosen item, the purchase at the quote.
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/chartrade.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

namespace {

// The eleven profession buttons fill codes 3 to 13 without a gap. OnChildNotify and PriceList
// range over them, and VnTradeBuyButtonProfession uses the same bounds as plain numbers, so a
// change here must be made there too. The ENTRY_ codes are children of an item frame, not of the
// pane, so their 4 to 6 do not clash with the buttons.
enum : int32_t {
  CHILD_BUY = 1, CHILD_EXIT = 2, CHILD_PROF_FIRST = 3, CHILD_PROF_LAST = 13, CHILD_REQUEST = 14, CHILD_ERROR = 15,
  CHILD_GOLD = 16, CHILD_DETAIL = 17, CHILD_LIST = 18, CHILD_GOLD_LABEL = 19, CHILD_HELP = 20,
  CHILD_HELP_QUOTE = 21,
  ENTRY_CHILD_GOLD = 4, ENTRY_CHILD_GOLD_LABEL = 5, ENTRY_CHILD_GOLD_UNKNOWN = 6,
};
enum : uint32_t {
  TEXT_BUY = 964, TEXT_EXIT = 967, TEXT_REQUEST = 1050, TEXT_GOLD = 1043, TEXT_HELP_QUOTE = 1052,
  TEXT_ENTRY_GOLD = 1053, TEXT_ENTRY_UNKNOWN = 1054,
  SOUND_DONE = 144759,
  LABEL_COLOUR = 0xFFFFEAB8, ENTRY_LABEL_COLOUR = 0xFFA0A0A0,
};

FrameId Text(FrameId parent, uint32_t styles, int32_t code, uint32_t textId, const wchar_t* name,
             const uint32_t* colour) {
  // A null colour leaves the control's own colour in place. The result can be 0, and the colour is
  // set only when the frame was made.
  FrameId text = FrameCreate(parent, styles, code, CtlTextProc, (uintptr_t)TextEncode(textId), name);
  if (text && colour)
    CtlTextSetColor(text, colour);
  return text;
}

// One class serves both the rows of the list and the single detail entry; IsDetail() tells them
// apart. A price of 0 stands for "not known": a row then shows its text for an unknown price in
// place of the gold amount.
class CVnTradeBuyItem : public CVnItem {
 public:
  void CreateAfter() override {
    FrameId gold = FrameCreate(m_frame, IsDetail() ? 0x20000 : 0, ENTRY_CHILD_GOLD, GmGoldProc, 0, L"Gold");
    // The detail entry needs only the amount, because the pane shows it just while a quote is
    // held. A row goes on to make the label and the text for an unknown price.
    if (IsDetail() || !gold)
      return;
    // A new row has no price yet, so it starts with the unknown text visible and the amount
    // hidden, until the price message arrives.
    FrameShow(gold, false);
    const uint32_t colour = ENTRY_LABEL_COLOUR;
    Text(m_frame, 0x8000, ENTRY_CHILD_GOLD_LABEL, TEXT_ENTRY_GOLD, L"TxtGoldLabel", &colour);
    Text(m_frame, 0x8000, ENTRY_CHILD_GOLD_UNKNOWN, TEXT_ENTRY_UNKNOWN, L"TxtGoldUnknown", nullptr);
  }
  const wchar_t* Form() const override { return IsDetail() ? L"VnTradeBuy-Item-Detail" : L"VnTradeBuy-Item"; }

  bool OnMessage(uint32_t msgId, void* data, void*) override {
    if (msgId != VN_TRADE_ITEM_MSG_SET_PRICE)
      return false;
    // The price is packed into the data pointer itself and must not be dereferenced.
    const uint32_t price = (uint32_t)(uintptr_t)data;
    FrameId        gold  = FrameGetChild(m_frame, ENTRY_CHILD_GOLD);
    if (gold)
      FrameSendMessage(gold, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)price, nullptr);
    FrameId unknown = FrameGetChild(m_frame, ENTRY_CHILD_GOLD_UNKNOWN);
    // Exactly one of the two stays visible in a row: a price of 120 shows the amount, 0 shows the
    // text. The detail entry has no unknown text and is left out.
    if (!IsDetail() && gold && unknown) {
      FrameShow(gold, price != 0);
      FrameShow(unknown, price == 0);
    }
    return true;
  }
};

// The pane owns one VnQuote and leaves each decision about it to the VnQuote functions. These
// change the state and return a set of action bits, which Apply turns into frame changes and a
// cancel to the server. A purchase runs from selection to RequestQuote, to a VN_UI_QUOTE answer,
// to Buy, and ends with a done or refused message that brings the quote back to idle.
class CVendorTradeBuy : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const CharCliTransactWordsMsg* record = create ? (const CharCliTransactWordsMsg*)create->createParam : nullptr;
    // The record is needed from here on: its first word is the trader type, its second the
    // quantity shown on every entry.
    ASSERTMSG(record && record->head.kind == CHAR_TRANSACTION_TRADE_BUY,
              "service.service == CHAR_TRANSACTION_TRADE_BUY");
    m_traderType = record->words[0];
    m_quantity   = record->words[1];
    m_quote.kind = CHAR_TRANSACTION_TRADE_BUY;
    FrameCreate(m_frame, 0x20000, CHILD_BUY, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_BUY), L"BtnBuy");
    FrameCreate(m_frame, 0x20000, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), L"BtnExit");
    if (m_traderType == VN_TRADER_COMPONENTS) {
      m_filterOn = true;
      // Made from code 13 down to 3 and named profBtn10 to profBtn0. The last code alone carries
      // the extra style bit 0x80000. Each button is then told its profession, which OnChildNotify
      // later reads back from it.
      for (int32_t code = CHILD_PROF_LAST; code >= CHILD_PROF_FIRST; --code) {
        wchar_t name[16];
        swprintf(name, 16, L"profBtn%d", code - CHILD_PROF_FIRST);
        FrameId button = FrameCreate(m_frame, code == CHILD_PROF_LAST ? 0xC0100 : 0x40100, code,
                                     VnProfessionButtonProc, 0, name);
        if (button)
          FrameSendMessage(button, VN_PROFESSION_MSG_SET,
                           (void*)(uintptr_t)VnTradeBuyButtonProfession((uint32_t)code), nullptr);
      }
    }
    FrameCreate(m_frame, 0x20000, CHILD_REQUEST, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_REQUEST),
                L"BtnRequestQuote");
    FrameCreate(m_frame, 0xC000, CHILD_GOLD, GmGoldProc, 0, L"GoldInv");
    FrameCreate(m_frame, 0x1000, CHILD_DETAIL, VnTradeBuyItemProc, 0, L"ItemDetail");
    const CtlViewChildParam page = {0x18000, CtlFrameListSelProc, 0};
    FrameCreate(m_frame, 0x20000, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, L"ListItems");
    const uint32_t colour = LABEL_COLOUR;
    Text(m_frame, 0x28000, CHILD_GOLD_LABEL, TEXT_GOLD, L"TxtGoldLabel", &colour);
    Text(m_frame, 0, CHILD_HELP, VnTradeBuyHelpText(m_traderType), L"TxtHelp", nullptr);
    Text(m_frame, 0, CHILD_HELP_QUOTE, TEXT_HELP_QUOTE, L"TxtHelpQuote", nullptr);
    // The list is shared with OnDestroy, so that what is registered here is also unregistered
    // there.
    for (uint32_t msg : kMessages)
      FrameRegisterMessage(m_frame, msg);
    FrameApplyForm(m_frame, L"VnTradeBuy");
    // The starting look comes from the same reset path as later ones: buy disabled, detail hidden,
    // request button and quote help visible.
    Apply(VnQuoteReset(&m_quote));
  }

  void OnDestroy() override {
    // Only the cancel is acted on, and Apply is not used, since the children need no update now.
    // The quote is left in its final state, in which later calls return no actions.
    if (VnQuoteDestroyed(&m_quote) & VN_QUOTE_CANCEL)
      CharCliTransactCancel(CHAR_TRANSACTION_TRADE_BUY);
    for (uint32_t msg : kMessages)
      FrameUnregisterMessage(m_frame, msg);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode >= CHILD_PROF_FIRST && n->childCode <= CHILD_PROF_LAST) {
      if (n->notifyId == CTL_BTN_NOTIFY_CHECKED) {
        // The value 11 stands if the button does not answer; it is also what
        // VnTradeBuyButtonProfession returns for a code outside the buttons.
        uint32_t profession = 11;
        FrameSendMessage(n->childId, VN_PROFESSION_MSG_GET, nullptr, &profession);
        Filter(profession);
      }
      return;
    }
    switch (n->childCode) {
      case CHILD_LIST:
        // Losing the selection drops a pending or held quote, but not a purchase already sent,
        // which VnQuoteSelectionChanged leaves alone.
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_CLEARED)
          Apply(VnQuoteSelectionChanged(&m_quote));
        else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
          EnableChild(CHILD_REQUEST, true);
        break;
      case CHILD_REQUEST:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          RequestQuote();
        break;
      case CHILD_BUY:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Buy();
        break;
      case CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  // Called directly by VendorTradeBuyProc, not through the base class. The data may be null, and
  // each case checks for that before reading it.
  void OnMessage(uint32_t msgId, const void* data) {
    const uint32_t* w = static_cast<const uint32_t*>(data);
    switch (msgId) {
      case VENDOR_MSG_TAB_SWITCH: Apply(VnQuoteTabSwitch(&m_quote)); break;
      case VN_UI_PRICE_LIST: PriceList(static_cast<const CharCliAccumPairsMsg*>(data)); break;
      case VN_UI_QUOTE:
        // The words are the item and its price. VnQuoteReceived drops an answer for another item
        // than the one asked for.
        if (w)
          Apply(VnQuoteReceived(&m_quote, w[0], w[1]));
        break;
      case UI_MSG_GOLD_CHANGED:
        // Gold matters only while a quote is held. Once Buy has sent the deal the state is
        // different, so a change of gold cannot enable the button again in the middle of a
        // purchase.
        if (m_quote.state == VnQuoteState::HaveQuote)
          EnableChild(CHILD_BUY, ItemCliGetGold() >= m_quote.price);
        break;
      case VENDOR_UI_DONE:
        if (w && w[0] == CHAR_TRANSACTION_TRADE_BUY)
          Apply(VnQuoteDone(&m_quote));
        break;
      case VENDOR_UI_REFUSED:
        if (w && w[0] == CHAR_TRANSACTION_TRADE_BUY) {
          // Stored before Apply, which reads it to choose the error text.
          m_reason = w[1];
          Apply(VnQuoteRefused(&m_quote, w[1]));
        }
        break;
      default: break;
    }
  }

  // VendorTradeBuyProc must name each of these as well, or the message would go to the general
  // handler instead of OnMessage. The tab switch is handled there too but is not registered here.
  static constexpr uint32_t kMessages[] = {VN_UI_PRICE_LIST, VN_UI_QUOTE, UI_MSG_GOLD_CHANGED, VENDOR_UI_DONE,
                                           VENDOR_UI_REFUSED};

 private:
  // Children may be missing: the inventory pane selects while it is made,
  // before the later children are.
  void ShowChild(int32_t code, bool show) {
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameShow(child, show);
  }
  void EnableChild(int32_t code, bool enable) {
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameEnable(child, enable);
  }

  FrameId List() const {
    // The list is the page inside the view, so it has to be asked for. The result is 0 when the
    // view is missing or gives no page.
    FrameId view = FrameGetChild(m_frame, CHILD_LIST);
    FrameId list = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }

  uint32_t Selected() const {
    FrameId list = List();
    int32_t code = 0;
    // Row codes are item ids, so a positive code is the selected item. 0 means no selection, which
    // VnQuoteRequest refuses.
    return list && CtlFrameListGetSelection(list, &code) && code > 0 ? (uint32_t)code : 0;
  }

  // The quote has already moved on when this runs. After a reset its item and price are 0, so the
  // steps for rows use lastItem and lastPrice, while the show step can read the live values. Apply
  // the actions before the next quote call, which may overwrite the last pair.
  void Apply(uint32_t actions) {
    if (actions & VN_QUOTE_CANCEL)
      CharCliTransactCancel(CHAR_TRANSACTION_TRADE_BUY);
    FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL);
    if (actions & VN_QUOTE_SHOW) {
      const uint32_t item = m_quote.item;
      if (detail) {
        FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, (void*)&item, nullptr);
        FrameSendMessage(detail, VN_ITEM_MSG_SET_QUANTITY, (void*)(uintptr_t)m_quantity, nullptr);
        FrameSendMessage(detail, VN_TRADE_ITEM_MSG_SET_PRICE, (void*)(uintptr_t)m_quote.price, nullptr);
        FrameShow(detail, true);
      }
      ShowChild(CHILD_REQUEST, false);
      ShowChild(CHILD_HELP_QUOTE, false);
      // Gold equal to the price is enough: with a price of 120, 120 gold enables the button and
      // 119 does not.
      EnableChild(CHILD_BUY, ItemCliGetGold() >= m_quote.price);
    }
    if (actions & VN_QUOTE_ERROR) {
      // The old message is removed first, so that its child code is free for the new one.
      if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
        FrameDestroy(old);
      UiErrorCreateText(m_frame, CHILD_ERROR,
                        TextEncode(VendorTransactErrorText(CHAR_TRANSACTION_TRADE_BUY, m_reason)), false, false);
    }
    FrameId list = List();
    // Child codes are signed, so an id above 0x7FFFFFFF can have no row and must not be cast to a
    // code.
    if ((actions & VN_QUOTE_REMOVE_ROW) && list && m_quote.lastItem <= 0x7FFFFFFFu)
      FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, (void*)(intptr_t)m_quote.lastItem, nullptr);
    // After a purchase the row takes over the price paid. A row listed at 100 and bought at a
    // quote of 110 shows 110 from then on.
    if ((actions & VN_QUOTE_ENTRY_PRICE) && list && m_quote.lastItem <= 0x7FFFFFFFu) {
      if (FrameId row = FrameGetChild(list, (int32_t)m_quote.lastItem))
        FrameSendMessage(row, VN_TRADE_ITEM_MSG_SET_PRICE, (void*)(uintptr_t)m_quote.lastPrice, nullptr);
    }
    if (actions & VN_QUOTE_RESET) {
      EnableChild(CHILD_BUY, false);
      // The selection is read afresh, after any row removal above, so the button follows what the
      // list reports now.
      EnableChild(CHILD_REQUEST, Selected() != 0);
      ShowChild(CHILD_REQUEST, true);
      if (detail) {
        FrameSendMessage(detail, VN_ITEM_MSG_FORGET, nullptr, nullptr);
        FrameShow(detail, false);
      }
      ShowChild(CHILD_HELP_QUOTE, true);
    }
    if (actions & VN_QUOTE_SUCCESS) {
      wchar_t sound[3];
      FileIdToName(SOUND_DONE, sound);
      UiPlaySound(sound, false);
    }
  }

  void RequestQuote() {
    const uint32_t item = Selected();
    // The quote accepts a request only from idle and with an item chosen, so nothing is sent for
    // an empty selection or while another request is open.
    if (!(VnQuoteRequest(&m_quote, item) & VN_QUOTE_SEND))
      return;
    CharCliTransactRequestQuote(CHAR_TRANSACTION_TRADE_BUY, 0, 0, 0, nullptr, 0, 1, &item);
    EnableChild(CHILD_REQUEST, false);
  }

  void Buy() {
    // The deal goes out only from a held quote and changes the state at once, so a second click
    // sends nothing.
    if (!(VnQuoteDeal(&m_quote) & VN_QUOTE_SEND))
      return;
    // Item and price both come from the quote and not from the list, so the purchase matches what
    // the detail entry shows.
    const uint32_t item = m_quote.item;
    CharCliTransact(CHAR_TRANSACTION_TRADE_BUY, m_quote.price, 0, nullptr, nullptr, 0, 1, &item, nullptr);
    EnableChild(CHILD_BUY, false);
  }

  void PriceList(const CharCliAccumPairsMsg* msg) {
    if (!msg || msg->v != CHAR_TRANSACTION_TRADE_BUY)
      return;
    // The rows are about to be replaced, so a quote on one of them is given up first. This happens
    // even when the list frame is missing.
    Apply(VnQuoteReset(&m_quote));
    FrameId list = List();
    if (!list)
      return;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    // Both arrays are read at the same index, so if either is missing the list stays empty.
    const uint32_t count = msg->values0 && msg->values1 ? VnPriceListCount(msg->count) : 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t item = msg->values0[i];
      // The item id is the row's child code: a server's 0, an id beyond the
      // codes or a repeated id gets no row.
      if (item == 0 || item > 0x7FFFFFFFu || FrameGetChild(list, (int32_t)item)) {
        LogMsg(2, "Vendor trade buy: item %u not listed", item);
        continue;
      }
      FrameId row = CtlFrameListCreateItem(list, 0, (int32_t)item, VnTradeBuyItemProc, (uintptr_t)&msg->values0[i]);
      if (!row)
        continue;
      FrameSendMessage(row, VN_ITEM_MSG_SET_QUANTITY, (void*)(uintptr_t)m_quantity, nullptr);
      FrameSendMessage(row, VN_TRADE_ITEM_MSG_SET_PRICE, (void*)(uintptr_t)msg->values1[i], nullptr);
    }
    if (!m_filterOn)
      return;
    // A new list starts on the character's primary profession. Its button is found by comparing
    // the professions of codes 3 to 13: primary 9, for example, belongs to code 12. If no button
    // matches, the rows stay unfiltered.
    const uint32_t primary = CharCliGetPrimaryProfession(CharCliAgentGetControlled());
    for (int32_t code = CHILD_PROF_FIRST; code <= CHILD_PROF_LAST; ++code) {
      if (VnTradeBuyButtonProfession((uint32_t)code) != primary)
        continue;
      CtlSendValue(FrameGetChild(m_frame, code), CTL_BTN_MSG_SET_CHECKED, 1);
      // The rows are filtered here directly, without relying on a notification from the button.
      Filter(primary);
      break;
    }
  }

  // Walks the rows through the list's own "first" and "after" queries and shows or hides each one;
  // no row is destroyed, so another filter can bring it back.
  void Filter(uint32_t profession) {
    FrameId list = List();
    if (!list)
      return;
    FrameId              row = 0;
    int32_t              code = 0;
    CtlFrameListRelative first = {CTL_FRAMELIST_FIRST, 0, &row, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &first, nullptr);
    while (row) {
      const uint32_t         item = VnItemGetItemId(row);
      const CtlFrameListShow show = {code, VnTradeBuyProfessionShown(profession, ItemCliGetProfession(item)) ? 1u : 0u};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SHOW_ITEM, (void*)&show, nullptr);
      // Cleared before the query, so that a query which finds no further row leaves 0 and ends the
      // loop.
      row = 0;
      // The query starts from the copy in show.childCode, because code is also where the answer is
      // written.
      CtlFrameListRelative next = {CTL_FRAMELIST_AFTER, show.childCode, &row, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &next, nullptr);
    }
  }

  VnQuote  m_quote;
  uint32_t m_traderType = 0;
  uint32_t m_quantity   = 1;
  uint32_t m_reason     = 0;
  // Set only for the components trader, the one that has profession buttons. Without it PriceList
  // leaves all rows as they are.
  bool     m_filterOn   = false;
};

}  // namespace

int VnTradeBuyItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Used for the rows and for the detail entry alike; the class itself tells which one it is.
  return VnItemDispatch(hdr, data, result, UiCtlInstanceNew<CVnTradeBuyItem>);
}

int VendorTradeBuyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const bool own = hdr->msgId == VENDOR_MSG_TAB_SWITCH || hdr->msgId == VN_UI_PRICE_LIST ||
                   hdr->msgId == VN_UI_QUOTE || hdr->msgId == UI_MSG_GOLD_CHANGED || hdr->msgId == VENDOR_UI_DONE ||
                   hdr->msgId == VENDOR_UI_REFUSED;
  // These messages need a live instance. Before it exists they fall through to the general
  // handler, which also gets every other message.
  if (own && hdr->param && *hdr->param) {
    static_cast<CVendorTradeBuy*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorTradeBuy>);
}
