// The merchant's buy pane and its entries: the goods in a list, the chosen
// one in a detail with a quantity and a total price, and the purchase.
#include <cstddef>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vnpane.h"
#include "ov/ui/game/vendor/vnwnd.h"

// The character client's record of a list service is read as the pane's.
static_assert(offsetof(VendorItemsDesc, factor) == offsetof(CharCliTransactRateMsg, rate), "factor");
// Together these keep the two layouts in step: a field moved in one record stops the build instead
// of making the pane read a wrong count or pointer.
static_assert(offsetof(VendorItemsDesc, count) == offsetof(CharCliTransactRateMsg, count), "count");
static_assert(offsetof(VendorItemsDesc, items) == offsetof(CharCliTransactRateMsg, values), "items");

namespace {

enum : int32_t {
  CHILD_BUY = 0, CHILD_EXIT = 1, CHILD_LIST = 2, CHILD_GOLD = 3, CHILD_DETAIL = 4, CHILD_HELP = 5,
  CHILD_GOLD_LABEL = 6, CHILD_ERROR = 7,
  ENTRY_CHILD_GOLD = 4, ENTRY_CHILD_QUANTITY = 5,
};
enum : uint32_t {
  NOTIFY_CAN_AFFORD = 9,
  // A question rather than an event: the sender passes the address of a float, and the pane writes
  // its price factor there.
  NOTIFY_FACTOR     = 10,
  STACKABLE         = 0x80000,
  TEXT_HELP = 965, TEXT_GOLD = 1043, TEXT_BUY = 964, TEXT_EXIT = 967,
  SOUND_BUY = 144759,
  GOLD_LABEL_COLOR = 0xFFFFEAB8,
};

// Serves both as a row of the list and as the detail, told apart by IsDetail. Both show a price,
// but the quantity, the affordability check and the reaction to gold changes belong to the detail.
// Refresh leads to Price, which finds the unit price and the quantity limit, and then to Show,
// which displays the total.
class CVnBuyItem : public CVnItem {
 public:
  void CreateAfter() override {
    FrameCreate(m_frame, 0x20000, ENTRY_CHILD_GOLD, GmGoldProc, 0, L"Gold");
    // Rows get no quantity child, which makes Quantity return 1 for them, so their total is the
    // unit price.
    if (IsDetail())
      FrameCreate(m_frame, 1, ENTRY_CHILD_QUANTITY, VnQuantityProc, 0, L"QuantityEdit");
    FrameRegisterMessage(m_frame, UI_MSG_GOLD_CHANGED);
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_GOLD_CHANGED);
    CVnItem::OnDestroy();
  }
  const wchar_t* Form() const override { return IsDetail() ? L"VnBuy-Item-Detail" : L"VnBuy-Item"; }

  void Refresh(bool first) override {
    CVnItem::Refresh(first);
    Price(first);
  }

  bool OnMessage(uint32_t msgId, void*, void* result) override {
    if (msgId == VN_ITEM_MSG_GET_QUANTITY) {
      if (result)
        *static_cast<uint32_t*>(result) = Quantity();
      return true;
    }
    if (msgId == UI_MSG_GOLD_CHANGED) {
      // A row's price does not depend on the player's gold. In the detail, the quantity limit and
      // the affordability do.
      if (IsDetail() && m_item)
        Price(false);
      return true;
    }
    return false;
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // A new quantity changes the total but not the unit price, so Price is not run again.
    if (n->childCode == ENTRY_CHILD_QUANTITY && n->notifyId == VN_QUANTITY_NOTIFY_CHANGED && m_item)
      Show(false);
  }

 private:
  uint32_t Quantity() const {
    FrameId q = FrameGetChild(m_frame, ENTRY_CHILD_QUANTITY);
    return q ? VnQuantityGetValue(q) : 1;
  }

  // The unit price at the pane's factor; false when it is unknown.
  bool UnitPrice(uint32_t* price) {
    // The id is validated before its data is read, as the item may no longer exist.
    const ItemCliData* data = ItemCliValidate(m_item) ? ItemCliGetData(m_item) : nullptr;
    if (!data)
      return false;
    // The factor stays at 1 if no one answers. The address goes up with the notification: the pane
    // gets it directly from the detail, and wrapped in a list notification from a row.
    float factor = 1.0f;
    FrameNotify(m_frame, NOTIFY_FACTOR, 0, &factor);
    return VendorUnitBuyPrice(data->value, factor, price);
  }

  void Price(bool first) {
    if (!m_item)
      return;
    m_known = UnitPrice(&m_price);
    if (FrameId q = FrameGetChild(m_frame, ENTRY_CHILD_QUANTITY)) {
      const ItemCliData* data = ItemCliGetData(m_item);
      // The limit is what the player's gold allows for this item. With an unknown price there is
      // nothing to divide by, so it is 1.
      const uint32_t most =
          m_known ? VendorLargestQuantity(ItemCliGetGold(), m_price, data && (data->flags & STACKABLE)) : 1;
      // The limit is set before the value. The value goes back to 1 for a newly shown item alone;
      // a change of gold keeps the quantity the player chose.
      FrameSendMessage(q, VN_QUANTITY_MSG_SET_MAX, (void*)(uintptr_t)most, nullptr);
      if (first)
        FrameSendMessage(q, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)1, nullptr);
      // With a limit of 1 there is no choice to make, so the field is hidden.
      FrameShow(q, most > 1);
    }
    Show(first);
  }

  void Show(bool first) {
    // Multiplied in 64 bits for the comparison with the gold below. A price of 20,000,000 times
    // 250 is 5,000,000,000; in 32 bits it would wrap to 705,032,704 and could look affordable.
    const uint64_t total = (uint64_t)m_price * Quantity();
    if (FrameId gold = FrameGetChild(m_frame, ENTRY_CHILD_GOLD)) {
      // An unknown price is not shown.
      FrameShow(gold, m_known);
      if (m_known)
        FrameSendMessage(gold, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)(uint32_t)total, nullptr);
    }
    if (!IsDetail())
      return;
    const bool afford = m_known && ItemCliGetGold() >= total;
    // The pane hears of changes alone, except that the first call for an item reports in any case:
    // m_canAfford then still describes the item shown before, and Buy must be set for the new one.
    if (first || afford != m_canAfford) {
      m_canAfford = afford;
      FrameNotify(m_frame, NOTIFY_CAN_AFFORD, afford ? 1 : 0, nullptr);
    }
  }

  // The unit price; meaningful only while m_known is true.
  uint32_t m_price     = 0;
  bool     m_known     = false;
  bool     m_canAfford = false;
};

// A chosen row's item is copied to the detail, which reports whether it can be paid for; that
// report switches the Buy button. Buy then reads item and quantity back from the detail and sends
// the purchase, whose result arrives through VendorBuyProc.
class CVendorBuy : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VendorItemsDesc* desc = create ? (const VendorItemsDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->desc.service == CHAR_TRANSACTION_BUY, "service.service == CHAR_TRANSACTION_BUY");
    // Must be set before the rows are created, since they ask for it to work out their prices.
    m_factor = desc->factor;
    VendorTransactionRegister(m_frame);
    FrameCreate(m_frame, 0x40000, CHILD_HELP, CtlTextProc, (uintptr_t)TextEncode(TEXT_HELP), L"TxtHelp");
    FrameCreate(m_frame, 0xC000, CHILD_GOLD, GmGoldProc, 0, L"GoldInv");
    if (FrameId label = FrameCreate(m_frame, 0x28000, CHILD_GOLD_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_GOLD),
                                    L"TxtGold")) {
      const uint32_t color = GOLD_LABEL_COLOR;
      CtlTextSetColor(label, &color);
    }
    const CtlViewChildParam page = {0x18000, CtlFrameListSelProc, 0};
    FrameId view = FrameCreate(m_frame, 0x20000, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, L"ListItems");
    // Hidden until a row is selected, as it has no item to show yet.
    if (FrameId detail = FrameCreate(m_frame, 0x1001, CHILD_DETAIL, VnBuyItemProc, 0, L"Detail"))
      FrameShow(detail, false);
    // Starts disabled; the detail's NOTIFY_CAN_AFFORD enables it.
    if (FrameId buy = FrameCreate(m_frame, 0x20002, CHILD_BUY, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_BUY), L"BtnBuy"))
      FrameEnable(buy, false);
    FrameCreate(m_frame, 0x20000, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), L"BtnExit");
    FillList(view, desc);
    // The form is applied after the children have been created, so that it finds them.
    FrameApplyForm(m_frame, L"VnBuy");
  }

  void OnDestroy() override { VendorTransactionUnregister(m_frame); }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_LIST: OnList(n); break;
      case CHILD_DETAIL:
        // Answers the detail's question by writing through the pointer it sent. The rows' same
        // question is answered in OnList.
        if (n->notifyId == NOTIFY_FACTOR && n->data)
          *static_cast<float*>(n->data) = m_factor;
        else if (n->notifyId == NOTIFY_CAN_AFFORD)
          FrameEnable(FrameGetChild(m_frame, CHILD_BUY), n->value != 0);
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

  // Public because VendorBuyProc passes it to the shared result handling.
  VendorTransaction m_transaction = {CHAR_TRANSACTION_BUY, CHILD_ERROR, SOUND_BUY, false};

 private:
  void FillList(FrameId view, const VendorItemsDesc* desc) {
    FrameId list = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    if (!list)
      return;
    // A count that comes without a list gives no rows; the pane still opens, and the case is
    // logged.
    const uint32_t count = desc->items ? VendorItemCount(desc->count) : 0;
    if (desc->count && !desc->items)
      LogMsg(2, "Vendor buy: %u items without their list", desc->count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t item = desc->items[i];
      // The item id is the row's child code: a server's 0, an id beyond the
      // codes or a repeated id gets no row.
      if (item == 0 || item > 0x7FFFFFFFu || FrameGetChild(list, (int32_t)item)) {
        LogMsg(2, "Vendor buy: item %u not listed", item);
        continue;
      }
      // The check above keeps the id within 1 to 0x7FFFFFFF, so the cast to a signed child code
      // cannot turn negative. OnList later finds the row by this same code.
      CtlFrameListCreateItem(list, 0, (int32_t)item, VnBuyItemProc, (uintptr_t)&desc->items[i]);
    }
  }

  void OnList(FrameNotifyRecord* n) {
    FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL);
    switch (n->notifyId) {
      case CTL_FRAMELIST_NOTIFY_CLEARED:
        if (detail) {
          // The detail drops its item as well as being hidden, so that Buy does not pick up an
          // item that is no longer selected.
          FrameSendMessage(detail, VN_ITEM_MSG_FORGET, nullptr, nullptr);
          FrameShow(detail, false);
        }
        FrameEnable(FrameGetChild(m_frame, CHILD_BUY), false);
        break;
      case CTL_FRAMELIST_NOTIFY_SELECTED: {
        FrameId list = 0;
        FrameSendMessage(n->childId, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
        // The notification's value is the row's child code, looked up in the view's page. If the
        // row or the detail is missing, the pane stays as it is.
        FrameId row = list ? FrameGetChild(list, (int32_t)n->value) : 0;
        if (!row || !detail)
          break;
        const uint32_t item = VnItemGetItemInfo(row);
        FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, (void*)&item, nullptr);
        FrameShow(detail, true);
        break;
      }
      // What a row sends arrives wrapped in the list's notification. Activating a row is turned
      // into a click on Buy and so passes the same checks as the button.
      case CTL_FRAMELIST_NOTIFY_ITEM: {
        const CtlFrameListNotify* nested = static_cast<const CtlFrameListNotify*>(n->data);
        if (!nested)
          break;
        if (nested->notifyId == NOTIFY_FACTOR && nested->data)
          *static_cast<float*>(nested->data) = m_factor;
        else if (nested->notifyId == VN_ITEM_NOTIFY_ACTIVATE)
          FrameSendMessage(FrameGetChild(m_frame, CHILD_BUY), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        break;
      }
      default: break;
    }
  }

  // Works the price out again from the item's data and the pane's factor, and takes just the item
  // and the quantity from the detail. Each failed check logs and leaves without sending.
  void Buy() {
    FrameId        detail = FrameGetChild(m_frame, CHILD_DETAIL);
    const uint32_t item   = detail ? VnItemGetItemId(detail) : 0;
    // Buy is off while nothing is chosen or the price is unknown; a press
    // that arrives anyway does nothing.
    const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
    uint32_t           price = 0;
    if (!data || !FrameIsEnabled(FrameGetChild(m_frame, CHILD_BUY)) ||
        !VendorUnitBuyPrice(data->value, m_factor, &price)) {
      LogMsg(1, "Vendor buy: nothing to buy");
      return;
    }
    uint32_t quantity = 1;
    FrameSendMessage(detail, VN_ITEM_MSG_GET_QUANTITY, nullptr, &quantity);
    // The quantity is sent as one byte: 256 would become 0 in the cast below, so anything outside
    // 1 to 255 is refused here.
    if (quantity == 0 || quantity > 255) {
      LogMsg(2, "Vendor buy: a quantity of %u refused", quantity);
      return;
    }
    const uint8_t  quantities[1] = {(uint8_t)quantity};
    const uint32_t items[1]      = {item};
    // Sends the total along with one item and its quantity: at a price of 100 and a quantity of 3,
    // the total is 300 and the arrays hold one element each.
    CharCliTransact(CHAR_TRANSACTION_BUY, price * quantity, 0, nullptr, nullptr, 0, 1, items, quantities);
    // Marks the purchase as waiting for its result, in the record that VendorBuyProc hands to
    // VendorTransactionOnMessage.
    m_transaction.pending = true;
  }

  float m_factor = 1.0f;
};

}  // namespace

// Used for the list's rows and for the detail alike.
int VnBuyItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return VnItemDispatch(hdr, data, result, UiCtlInstanceNew<CVnBuyItem>);
}

int VendorBuyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // A result needs the pane's transaction record, so it is handled here just while an instance
  // exists.
  if (hdr->param && *hdr->param && (hdr->msgId == VENDOR_UI_REFUSED || hdr->msgId == VENDOR_UI_DONE)) {
    CVendorBuy* pane = static_cast<CVendorBuy*>(UiCtlInstanceGet(hdr));
    VendorTransactionOnMessage(hdr->frameId, &pane->m_transaction, hdr->msgId, data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorBuy>);
}
