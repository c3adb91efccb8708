// The trader sell pane and its entries: the player's items this trader
// accepts with the prices the trader last named, a quote asked for the
// chosen item, the sale at the quote.
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vninvint.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

namespace {

// The pane and its entries number their children separately, so one value can mean two things: 4
// is CHILD_ERROR under the pane but ENTRY_CHILD_GOLD under an entry. Look a code up only in the
// frame it belongs to.
enum : int32_t {
  CHILD_EXIT = 1, CHILD_REQUEST = 2, CHILD_SELL = 3, CHILD_ERROR = 4, CHILD_DETAIL = 5, CHILD_INVENTORY = 6,
  CHILD_HELP = 7, CHILD_HELP_QUOTE = 8,
  ENTRY_CHILD_GOLD = 4, ENTRY_CHILD_GOLD_LABEL = 5, ENTRY_CHILD_GOLD_UNKNOWN = 6, ENTRY_CHILD_QUANTITY = 7,
};
enum : uint32_t {
  TEXT_EXIT = 967, TEXT_REQUEST = 1057, TEXT_SELL = 1045, TEXT_HELP = 1058, TEXT_HELP_QUOTE = 1059,
  TEXT_ENTRY_GOLD = 1062, TEXT_ENTRY_UNKNOWN = 1063, TEXT_QUANTITY = 1044,
  SOUND_DONE = 144759,
  ENTRY_LABEL_COLOUR = 0xFFA0A0A0,
  STACKABLE = 0x80000,
  TIP_NAME_FLAGS = 255,
};

// One class serves both the inventory entries and the pane's detail; IsDetail() tells them apart.
// The units per trade and the price arrive by message after creation, so each handler works on
// whichever children exist.
class CVnTradeSellItem : public CVnItem {
 public:
  void CreateAfter() override {
    // Both forms get the gold child. The detail stops after it and so has no label, unknown text
    // or quantity line, which is why later lookups of those children must accept 0.
    FrameId gold = FrameCreate(m_frame, 0, ENTRY_CHILD_GOLD, GmGoldProc, 0, L"Gold");
    if (IsDetail() || !gold)
      return;
    FrameShow(gold, false);
    if (FrameId label = FrameCreate(m_frame, 0, ENTRY_CHILD_GOLD_LABEL, CtlTextProc,
                                    (uintptr_t)TextEncode(TEXT_ENTRY_GOLD), L"TxtGoldLabel")) {
      const uint32_t colour = ENTRY_LABEL_COLOUR;
      CtlTextSetColor(label, &colour);
    }
    FrameCreate(m_frame, 0, ENTRY_CHILD_GOLD_UNKNOWN, CtlTextProc, (uintptr_t)TextEncode(TEXT_ENTRY_UNKNOWN),
                L"TxtGoldUnknown");
    FrameCreate(m_frame, 0x20000, ENTRY_CHILD_QUANTITY, CtlTextProc, 0, L"TxtQuantity");
  }

  // After the base refresh, an entry without a valid item is left as it is. The form is picked
  // only on the first refresh; later ones redo just the quantity line. Null item data falls
  // through to the non-stackable form.
  void Refresh(bool first) override {
    CVnItem::Refresh(first);
    if (!m_item || !ItemCliValidate(m_item))
      return;
    if (first) {
      const ItemCliData* data = ItemCliGetData(m_item);
      FrameApplyForm(m_frame, IsDetail()                             ? L"VnTradeSell-Item-Detail"
                              : data && (data->flags & STACKABLE) ? L"VnTradeSell-Item"
                                                                   : L"VnTradeSell-Item-NonStackable");
    }
    FrameId text = FrameGetChild(m_frame, ENTRY_CHILD_QUANTITY);
    if (!text)
      return;
    // The line counts trades, not items: a stack of 25 at 10 units reads 2, and a stack of 7 reads
    // 0 in another colour.
    const VnTradeQuantityLine line = VnTradeSellQuantity(ItemCliGetQuantity(m_item), m_units);
    FrameShow(text, line.shown);
    CtlTextSetCodedText(text, TextEncodeF(TEXT_QUANTITY, TEXT_PARAM_NUM1, line.trades, 0));
    CtlTextSetColor(text, &line.colour);
  }

  // At one unit per trade the base tooltip is enough. From two up the tip is given the item, the
  // units and the name flags as three words.
  void SetTooltip() override {
    if (m_units < 2) {
      CVnItem::SetTooltip();
      return;
    }
    const uint32_t tip[3] = {m_item, m_units, TIP_NAME_FLAGS};
    FrameSetTip(m_frame, 0, GmTipItemStackProc, tip, sizeof tip);
  }

  // Both messages carry their value in the data pointer itself, not behind it. True means handled;
  // any other message returns false.
  bool OnMessage(uint32_t msgId, void* data, void*) override {
    if (msgId == VN_TRADE_ITEM_MSG_SET_UNITS) {
      m_units = VnTradeUnits((uint32_t)(uintptr_t)data);
      if (m_item) {
        // The tooltip and the quantity line both depend on m_units, so both are redone. Without an
        // item there is nothing to redo, and the stored units serve the next refresh.
        SetTooltip();
        Refresh(false);
      }
      return true;
    }
    if (msgId != VN_TRADE_ITEM_MSG_SET_PRICE)
      return false;
    const uint32_t price = (uint32_t)(uintptr_t)data;
    FrameId        gold  = FrameGetChild(m_frame, ENTRY_CHILD_GOLD);
    if (gold)
      FrameSendMessage(gold, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)price, nullptr);
    FrameId unknown = FrameGetChild(m_frame, ENTRY_CHILD_GOLD_UNKNOWN);
    // A price of 0 means unknown. In the list, 55 shows the gold and hides the unknown text, and 0
    // does the reverse; the detail leaves its gold's visibility alone.
    if (!IsDetail() && gold && unknown) {
      FrameShow(gold, price != 0);
      FrameShow(unknown, price == 0);
    }
    return true;
  }

  uint32_t m_units = 1;
};

// Events go through the VnQuote functions, which update m_quote and return action bits that Apply
// carries out on the child frames. m_selected follows the inventory while m_quote.item is the item
// being quoted or sold, and the two may differ during a sale. List prices take another path:
// OnAdded queues items in m_checks, SendPriceChecks asks for them in batches, and PriceList hands
// the answers to the entries.
class CVendorTradeSell : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const CharCliTransactWordsMsg* record = create ? (const CharCliTransactWordsMsg*)create->createParam : nullptr;
    ASSERTMSG(record && record->head.kind == CHAR_TRANSACTION_TRADE_SELL,
              "service.service == CHAR_TRANSACTION_TRADE_SELL");
    // The trader type, units and m_creating are set before any child is made, because the
    // inventory pane calls back into OnAdded during its own creation and these are read there.
    m_traderType = record->words[0];
    m_units      = VnTradeUnits(record->words[1]);
    m_quote.kind = CHAR_TRANSACTION_TRADE_SELL;
    m_creating   = true;
    FrameCreate(m_frame, 0x20000, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), L"BtnExit");
    FrameCreate(m_frame, 0x20000, CHILD_REQUEST, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_REQUEST),
                L"BtnRequestQuote");
    FrameCreate(m_frame, 0x20000, CHILD_SELL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SELL), L"BtnSell");
    // The detail and the buttons come before the inventory, since a selection made while the
    // inventory is built already runs Apply on them.
    FrameCreate(m_frame, 0x1000, CHILD_DETAIL, VnTradeSellItemProc, 0, L"ItemDetail");
    // The filter receives the trader type as its second argument. The parameter record is a local,
    // so its address is good only until OnCreate returns.
    const VnPlayerInventoryParam inventory = {0, VnTradeSellFilter, m_traderType, VnTradeSellItemProc};
    FrameCreate(m_frame, 0, CHILD_INVENTORY, VnPlayerInventoryProc, (uintptr_t)&inventory, L"PlayerInventory");
    FrameCreate(m_frame, 0, CHILD_HELP, CtlTextProc, (uintptr_t)TextEncode(TEXT_HELP), L"TxtHelp");
    FrameCreate(m_frame, 0, CHILD_HELP_QUOTE, CtlTextProc, (uintptr_t)TextEncode(TEXT_HELP_QUOTE), L"TxtHelpQuote");
    for (uint32_t msg : kMessages)
      FrameRegisterMessage(m_frame, msg);
    FrameApplyForm(m_frame, L"VnTradeSell");
    // Clearing the flag first lets later additions send at once. The queued checks then go out
    // together, and the reset comes last, when the children it shows, hides and enables exist.
    m_creating = false;
    SendPriceChecks();
    Apply(VnQuoteReset(&m_quote));
  }

  // Only the cancel bit is acted on, as the frames that the other actions would touch are going
  // away.
  void OnDestroy() override {
    if (VnQuoteDestroyed(&m_quote) & VN_QUOTE_CANCEL)
      CharCliTransactCancel(CHAR_TRANSACTION_TRADE_SELL);
    for (uint32_t msg : kMessages)
      FrameUnregisterMessage(m_frame, msg);
  }

  // An item selection arrives as a pointer to the id; null counts as nothing chosen, item 0.
  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_INVENTORY:
        // The inventory pane tells of its items while it is being made,
        // before the pane can find it among its children.
        if (n->notifyId == VN_INVENTORY_NOTIFY_ADDED)
          OnAdded(n->childId, n->value);
        else if (n->notifyId == VN_INVENTORY_NOTIFY_SELECTION)
          OnSelection(n->data ? *static_cast<const uint32_t*>(n->data) : 0);
        break;
      case CHILD_REQUEST:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          RequestQuote();
        break;
      case CHILD_SELL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Sell();
        break;
      case CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  // A message handled here must also be listed in VendorTradeSellProc, and in kMessages if it is
  // broadcast. The tab switch is absent from kMessages.
  void OnMessage(uint32_t msgId, const void* data) {
    const uint32_t* w = static_cast<const uint32_t*>(data);
    switch (msgId) {
      case VENDOR_MSG_TAB_SWITCH: Apply(VnQuoteTabSwitch(&m_quote)); break;
      case VN_UI_PRICE_LIST: PriceList(static_cast<const CharCliAccumPairsMsg*>(data)); break;
      case VN_UI_QUOTE:
        if (w)
          Apply(VnQuoteReceived(&m_quote, w[0], w[1]));
        break;
      case UI_MSG_ITEM_REMOVED:
        if (w) {
          // The item leaves the queue first, so that no price is asked for something the player no
          // longer has.
          m_checks.Remove(w[1]);
          Apply(VnQuoteItemRemoved(&m_quote, w[1]));
        }
        break;
      case UI_MSG_ITEM_CHANGED:
        if (!w)
          break;
        // When idle, only the chosen item's count matters, and only to the request button.
        // Otherwise the quote decides: with 10 units a trade, a sale that leaves 5 of 25 ends the
        // deal.
        if (m_quote.state == VnQuoteState::Idle) {
          if (w[0] == m_selected)
            EnableChild(CHILD_REQUEST, CanRequest());
        } else {
          Apply(VnQuoteItemChanged(&m_quote, w[0], ItemCliGetQuantity(w[0]), m_units));
        }
        break;
      case VENDOR_UI_DONE:
        if (w && w[0] == CHAR_TRANSACTION_TRADE_SELL)
          Apply(VnQuoteDone(&m_quote));
        break;
      case VENDOR_UI_REFUSED:
        if (w && w[0] == CHAR_TRANSACTION_TRADE_SELL) {
          // Stored before Apply, whose error branch turns m_reason into the text.
          m_reason = w[1];
          Apply(VnQuoteRefused(&m_quote, w[1]));
        }
        break;
      default: break;
    }
  }

  static constexpr uint32_t kMessages[] = {VN_UI_PRICE_LIST, VN_UI_QUOTE, UI_MSG_ITEM_REMOVED, UI_MSG_ITEM_CHANGED,
                                           VENDOR_UI_DONE, VENDOR_UI_REFUSED};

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

  // Returns 0 for item 0, for no inventory, or when the inventory gives no entry. OnAdded passes
  // the frame in because a lookup by code would fail during creation.
  FrameId Entry(uint32_t item, FrameId inventory = 0) const {
    if (!inventory)
      inventory = FrameGetChild(m_frame, CHILD_INVENTORY);
    FrameId entry = 0;
    if (inventory && item)
      FrameSendMessage(inventory, VN_INVENTORY_MSG_GET_ENTRY, (void*)(uintptr_t)item, &entry);
    return entry;
  }

  // An item that is no longer valid counts as quantity 0. With 10 units a trade, 7 held is not
  // enough and 25 is.
  bool CanRequest() const {
    const uint32_t quantity = m_selected && ItemCliValidate(m_selected) ? ItemCliGetQuantity(m_selected) : 0;
    return VnTradeSellCanRequest(m_quote.state == VnQuoteState::Idle, m_selected, quantity, m_units);
  }

  void OnAdded(FrameId inventory, uint32_t item) {
    FrameId entry = Entry(item, inventory);
    if (!entry)
      return;
    // The quantity sent is the units per trade, not the stack size. Filtered items get it too, as
    // the shown test comes later.
    FrameSendMessage(entry, VN_ITEM_MSG_SET_QUANTITY, (void*)(uintptr_t)m_units, nullptr);
    FrameSendMessage(entry, VN_TRADE_ITEM_MSG_SET_UNITS, (void*)(uintptr_t)m_units, nullptr);
    uint32_t shown = 0;
    FrameSendMessage(inventory, VN_INVENTORY_MSG_IS_SHOWN, (void*)(uintptr_t)item, &shown);
    if (!shown)
      return;
    // Only shown items are price-checked. During creation they pile up, so that they go out in
    // full batches instead of one request each.
    m_checks.Add(item);
    if (!m_creating)
      SendPriceChecks();
  }

  // Take fills the batch and returns its count until 0 ends the loop; 40 items make requests of
  // 16, 16 and 8. The flag 1 sets a price check apart from the single quote in RequestQuote, which
  // passes 0.
  void SendPriceChecks() {
    uint32_t batch[VN_PRICE_CHECK_BATCH];
    while (const uint32_t n = m_checks.Take(batch))
      CharCliTransactRequestQuote(CHAR_TRANSACTION_TRADE_SELL, 1, 0, n, batch, 0, 0, nullptr);
  }

  void OnSelection(uint32_t item) {
    // The selection is kept even while a sale is out, so that the reset
    // after it looks at the item now chosen.
    m_selected = item;
    Apply(VnQuoteSelectionChanged(&m_quote));
  }

  // Bits may be combined and are tested independently, in this order. m_quote has already moved on
  // when this runs, so the steps read its new state.
  void Apply(uint32_t actions) {
    if (actions & VN_QUOTE_CANCEL)
      CharCliTransactCancel(CHAR_TRANSACTION_TRADE_SELL);
    FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL);
    if (actions & VN_QUOTE_SHOW) {
      const uint32_t item = m_quote.item;
      if (detail) {
        // The item goes first, because the units message redoes the tooltip and text only for an
        // entry that has one. This message takes a pointer to the id; the three after it take the
        // value itself.
        FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, (void*)&item, nullptr);
        FrameSendMessage(detail, VN_ITEM_MSG_SET_QUANTITY, (void*)(uintptr_t)m_units, nullptr);
        FrameSendMessage(detail, VN_TRADE_ITEM_MSG_SET_UNITS, (void*)(uintptr_t)m_units, nullptr);
        FrameSendMessage(detail, VN_TRADE_ITEM_MSG_SET_PRICE, (void*)(uintptr_t)m_quote.price, nullptr);
        FrameShow(detail, true);
      }
      ShowChild(CHILD_REQUEST, false);
      ShowChild(CHILD_HELP_QUOTE, false);
      EnableChild(CHILD_SELL, true);
    }
    if (actions & VN_QUOTE_ERROR) {
      // An earlier error is removed first, so that one child at most holds CHILD_ERROR.
      if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
        FrameDestroy(old);
      UiErrorCreateText(m_frame, CHILD_ERROR,
                        TextEncode(VendorTransactErrorText(CHAR_TRANSACTION_TRADE_SELL, m_reason)), false, false);
    }
    if (actions & VN_QUOTE_ENTRY_PRICE) {
      if (FrameId entry = Entry(m_quote.lastItem))
        FrameSendMessage(entry, VN_TRADE_ITEM_MSG_SET_PRICE, (void*)(uintptr_t)m_quote.lastPrice, nullptr);
    }
    if (actions & VN_QUOTE_RESET) {
      // CanRequest needs the idle state and looks at m_selected, so the button suits the item
      // chosen now, not the one just dealt with.
      EnableChild(CHILD_REQUEST, CanRequest());
      EnableChild(CHILD_SELL, false);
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

  // CanRequest is tested first, so a click that cannot be honoured does not move the quote's
  // state.
  void RequestQuote() {
    const uint32_t item = m_selected;
    if (!CanRequest() || !(VnQuoteRequest(&m_quote, item) & VN_QUOTE_SEND))
      return;
    CharCliTransactRequestQuote(CHAR_TRANSACTION_TRADE_SELL, 0, 0, 1, &item, 0, 0, nullptr);
    EnableChild(CHILD_REQUEST, false);
  }

  // The sale goes out at the quoted price. Sell is turned off here, and the pane resets only when
  // a later message brings the reset action.
  void Sell() {
    if (!(VnQuoteDeal(&m_quote) & VN_QUOTE_SEND))
      return;
    const uint32_t item = m_quote.item;
    CharCliTransact(CHAR_TRANSACTION_TRADE_SELL, 0, 1, &item, nullptr, m_quote.price, 0, nullptr, nullptr);
    EnableChild(CHILD_SELL, false);
  }

  // Lists of another transaction kind are ignored, as are ids without an entry. A listed price of
  // 0 is passed on and shows as unknown.
  void PriceList(const CharCliAccumPairsMsg* msg) {
    if (!msg || msg->v != CHAR_TRANSACTION_TRADE_SELL || !msg->values0 || !msg->values1)
      return;
    const uint32_t count = VnPriceListCount(msg->count);
    for (uint32_t i = 0; i < count; ++i)
      if (FrameId entry = Entry(msg->values0[i]))
        FrameSendMessage(entry, VN_TRADE_ITEM_MSG_SET_PRICE, (void*)(uintptr_t)msg->values1[i], nullptr);
  }

  VnQuote       m_quote;
  VnPriceChecks m_checks;
  uint32_t      m_traderType = 0;
  uint32_t      m_units      = 1;
  uint32_t      m_selected   = 0;
  uint32_t      m_reason     = 0;
  bool          m_creating   = false;
};

}  // namespace

// Nonzero hides, so an item of 0 or one without valid data is hidden. The dye colour and component
// kind are looked up only for types 10 and 8; other types keep the initial values.
uint32_t VnTradeSellFilter(uint32_t item, uint32_t traderType) {
  const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
  if (!data)
    return 1;
  uint32_t    colours = 0;
  VnTradeItem facts   = {data->type, data->flags, 14, 0};
  if (data->type == 10)
    facts.dyeColor = ItemCliGetDyeColor(item, &colours);
  if (data->type == 8)
    facts.componentKind = ItemCliGetComponentKind(item);
  return VnTradeSellAccepts(traderType, facts) ? 0 : 1;
}

int VnTradeSellItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return VnItemDispatch(hdr, data, result, UiCtlInstanceNew<CVnTradeSellItem>);
}

// The pane's own messages go to OnMessage only once an instance exists; before that, and for all
// other messages, the general instance procedure runs.
int VendorTradeSellProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const bool own = hdr->msgId == VENDOR_MSG_TAB_SWITCH || hdr->msgId == VN_UI_PRICE_LIST ||
                   hdr->msgId == VN_UI_QUOTE || hdr->msgId == UI_MSG_ITEM_REMOVED ||
                   hdr->msgId == UI_MSG_ITEM_CHANGED || hdr->msgId == VENDOR_UI_DONE ||
                   hdr->msgId == VENDOR_UI_REFUSED;
  if (own && hdr->param && *hdr->param) {
    static_cast<CVendorTradeSell*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorTradeSell>);
}
