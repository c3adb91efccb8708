// The merchant's sell pane and its entries: an item picked from the
// player's inventory, how many of it, and the sale (asked about first for
// worn, weapon-set and customized items).
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vninvint.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vnpane.h"
#include "ov/ui/game/vendor/vnwnd.h"

namespace {

// Carries a sale from the picked item to the transaction. The inventory reports a selection,
// OnSelection keeps it in m_selected and hands it to the detail entry, and Press either sells at
// once or opens a confirmation whose Yes calls Sell. The count lives in the detail entry, not in
// the pane, so Sell asks for it by message. The same entry class serves the inventory list, with a
// plain text in place of the quantity box. Results come back through VendorSellProc and are
// handled with m_transaction.
enum : int32_t {
  CHILD_EXIT = 0, CHILD_SELL = 1, CHILD_DETAIL = 2, CHILD_INVENTORY = 3, CHILD_HELP = 4, CHILD_ERROR = 5,
  CHILD_CONFIRM = 6,
  ENTRY_CHILD_GOLD = 4, ENTRY_CHILD_QUANTITY_TEXT = 5, ENTRY_CHILD_QUANTITY = 6,
};
enum : uint32_t {
  TEXT_HELP = 1046, TEXT_SELL = 1045, TEXT_EXIT = 967, TEXT_QUANTITY = 1044, TEXT_CONFIRM = 36303,
  TEXT_YES = 25, TEXT_NO = 26,
  SOUND_SELL = 144761,
  CONFIRM_STYLES = 0x254000,
  CONFIRM_FLAGS = 0x10 | 0x20000,
  FULL_NAME_FLAGS = 255,
  UNEQUIPPED = 9,
};

class CVnSellItem : public CVnItem {
 public:
  void CreateAfter() override {
    FrameCreate(m_frame, 0, ENTRY_CHILD_GOLD, GmGoldProc, 0, L"Gold");
    // Only the detail entry gets the editable box. The other methods tell the two kinds apart by
    // looking up these children.
    if (IsDetail()) {
      FrameCreate(m_frame, 0, ENTRY_CHILD_QUANTITY, VnQuantityProc, 0, L"QuantityEdit");
    } else {
      FrameCreate(m_frame, 0x20000, ENTRY_CHILD_QUANTITY_TEXT, CtlTextProc, 0, L"TxtQuantity");
    }
  }
  const wchar_t* Form() const override { return IsDetail() ? L"VnSell-Item-Detail" : L"VnSell-Item"; }

  void Refresh(bool first) override {
    CVnItem::Refresh(first);
    if (!m_item)
      return;
    const uint32_t q = ItemCliGetQuantity(m_item);
    if (FrameId quantity = FrameGetChild(m_frame, ENTRY_CHILD_QUANTITY)) {
      // The maximum goes first because the box starts with a maximum of 1 and would clamp a value
      // of 40 down to 1.
      FrameSendMessage(quantity, VN_QUANTITY_MSG_SET_MAX, (void*)(uintptr_t)q, nullptr);
      // Later refreshes keep the player's number, and only the new maximum can lower it: 35 chosen
      // from a stack that shrinks to 30 becomes 30.
      if (first)
        FrameSendMessage(quantity, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)q, nullptr);
      // A single item hides the box, which still holds 1 and goes on answering Quantity.
      FrameShow(quantity, q > 1);
    }
    if (FrameId text = FrameGetChild(m_frame, ENTRY_CHILD_QUANTITY_TEXT)) {
      FrameShow(text, q > 1);
      if (q > 1)
        CtlTextSetCodedText(text, TextEncodeF(TEXT_QUANTITY, TEXT_PARAM_NUM1, q, 0));
    }
    // The box does not notify when its maximum or value is set by message, so the price has to be
    // redrawn here.
    ShowPrice();
  }

  bool OnMessage(uint32_t msgId, void*, void* result) override {
    if (msgId != VN_ITEM_MSG_GET_QUANTITY)
      return false;
    if (result)
      *static_cast<uint32_t*>(result) = Quantity();
    return true;
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == ENTRY_CHILD_QUANTITY && n->notifyId == VN_QUANTITY_NOTIFY_CHANGED)
      ShowPrice();
  }

 private:
  uint32_t Quantity() const {
    // An entry without a box stands for its whole stack.
    if (FrameId q = FrameGetChild(m_frame, ENTRY_CHILD_QUANTITY))
      return VnQuantityGetValue(q);
    return m_item ? ItemCliGetQuantity(m_item) : 0;
  }

  void ShowPrice() {
    FrameId gold = FrameGetChild(m_frame, ENTRY_CHILD_GOLD);
    if (!gold)
      return;
    const ItemCliData* data  = ItemCliGetData(m_item);
    uint32_t           price = 0;
    // An unknown price is not shown.
    const bool known = data && VendorUnitSellPrice(data->value, &price);
    FrameShow(gold, known);
    // The amount is the unit price times the count: 100 each for 25 pieces shows 2500.
    if (known)
      FrameSendMessage(gold, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)(uint32_t)((uint64_t)price * Quantity()), nullptr);
  }
};

class CVendorSell : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VendorServiceDesc* desc = create ? (const VendorServiceDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->service == CHAR_TRANSACTION_SELL, "service.service == CHAR_TRANSACTION_SELL");
    // Paired with the unregistering in OnDestroy.
    VendorTransactionRegister(m_frame);
    FrameCreate(m_frame, 0x40000, CHILD_HELP, CtlTextProc, (uintptr_t)TextEncode(TEXT_HELP), L"TxtHelp");
    if (FrameId detail = FrameCreate(m_frame, 0x1001, CHILD_DETAIL, VnSellItemProc, 0, L"ItemDetail"))
      FrameShow(detail, false);
    // Off until OnSelection finds an item with a price above 0.
    if (FrameId sell = FrameCreate(m_frame, 0x20002, CHILD_SELL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SELL),
                                   L"BtnSell"))
      FrameEnable(sell, false);
    FrameCreate(m_frame, 0x20000, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), L"BtnExit");
    // The list builds its entries with VnSellItemProc, so they show prices by the same rules as
    // the detail entry.
    const VnPlayerInventoryParam inventory = {0, nullptr, 0, VnSellItemProc};
    FrameCreate(m_frame, 0, CHILD_INVENTORY, VnPlayerInventoryProc, (uintptr_t)&inventory, L"PlayerInventory");
    FrameApplyForm(m_frame, L"VnSell");
  }

  void OnDestroy() override { VendorTransactionUnregister(m_frame); }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_INVENTORY:
        // A selection without data means that nothing is selected. An activation counts only for
        // the item already selected, because Press works on m_selected.
        if (n->notifyId == VN_INVENTORY_NOTIFY_SELECTION)
          OnSelection(n->data ? *static_cast<const uint32_t*>(n->data) : 0);
        else if (n->notifyId == VN_INVENTORY_NOTIFY_ACTIVATE && n->value && n->value == m_selected)
          Press();
        break;
      case CHILD_SELL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Press();
        break;
      case CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      case CHILD_CONFIRM:
        // Any other answer from the dialog sells nothing.
        if (n->notifyId == DLG_MSG_NOTIFY_YES)
          Sell();
        break;
      default: break;
    }
  }

  // Public because VendorSellProc passes it to VendorTransactionOnMessage.
  VendorTransaction m_transaction = {CHAR_TRANSACTION_SELL, CHILD_ERROR, SOUND_SELL, false};

 private:
  void OnSelection(uint32_t item) {
    // An open confirmation names the previous item, while Sell reads m_selected; left open, its
    // Yes would sell the newly picked item instead.
    if (FrameId confirm = FrameGetChild(m_frame, CHILD_CONFIRM))
      FrameDestroy(confirm);
    FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL);
    FrameId sell   = FrameGetChild(m_frame, CHILD_SELL);
    if (!item) {
      if (detail) {
        FrameSendMessage(detail, VN_ITEM_MSG_FORGET, nullptr, nullptr);
        FrameShow(detail, false);
      }
      m_selected = 0;
      FrameEnable(sell, false);
      return;
    }
    // Set before UnitPrice, which reads it, and before its address is sent to the detail entry.
    m_selected = item;
    uint32_t price = 0;
    // A price can be known and still be 0; such an item can be looked at but not sold.
    FrameEnable(sell, UnitPrice(&price) && price != 0);
    if (detail) {
      FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, &m_selected, nullptr);
      FrameShow(detail, true);
    }
  }

  bool UnitPrice(uint32_t* price) const {
    // The id is validated on each call, since the item may have gone after it was selected.
    const ItemCliData* data = m_selected && ItemCliValidate(m_selected) ? ItemCliGetData(m_selected) : nullptr;
    return data && VendorUnitSellPrice(data->value, price);
  }

  // Activating an item in the list arrives here without the button, so the button's enabled state
  // is tested here as well.
  void Press() {
    uint32_t price = 0;
    // Sell is off while nothing is chosen or the item fetches nothing.
    if (!UnitPrice(&price) || price == 0 || !FrameIsEnabled(FrameGetChild(m_frame, CHILD_SELL))) {
      LogMsg(1, "Vendor sell: nothing to sell");
      return;
    }
    // Not null here, because UnitPrice has just succeeded for the same item.
    const ItemCliData* data = ItemCliGetData(m_selected);
    // Any one of the four conditions is enough to ask. UNEQUIPPED is the slot value of an item
    // that is not worn.
    const bool ask = ItemCliIsCustomized(m_selected) || ItemCliGetEquippedSlot(m_selected) != UNEQUIPPED ||
                     ItemCliGetEquipSetMask(m_selected) != 0 || (data->flags & CONFIRM_FLAGS);
    if (!ask) {
      Sell();
      return;
    }
    // Pressing again replaces the question, so there is never a second child with this code.
    if (FrameId old = FrameGetChild(m_frame, CHILD_CONFIRM))
      FrameDestroy(old);
    FrameId dlg = FrameCreate(m_frame, CONFIRM_STYLES, CHILD_CONFIRM, UiCtlMsgDlgProc, 0, nullptr);
    if (!dlg)
      return;
    // Above the item lists, whose items would otherwise draw over it.
    FrameSetLayer(dlg, 1);
    FrameSubclass(dlg, UiCtlDlgProc, 0);
    // If no name can be composed, the question is set without its name parameter.
    const wchar_t* name = ItemCliComposeName(m_selected, FULL_NAME_FLAGS, 0);
    FrameSendMessage(dlg, DLG_MSG_MSG_SET_TEXT,
                     const_cast<wchar_t*>(name ? TextEncodeF(TEXT_CONFIRM, TEXT_PARAM_SEG1, name, 0)
                                               : TextEncode(TEXT_CONFIRM)),
                     nullptr);
    FrameSendMessage(dlg, DLG_MSG_MSG_SET_YES_TEXT, const_cast<wchar_t*>(TextEncode(TEXT_YES)), nullptr);
    FrameSendMessage(dlg, DLG_MSG_MSG_SET_NO_TEXT, const_cast<wchar_t*>(TextEncode(TEXT_NO)), nullptr);
  }

  // May run long after Press, when the player answers the dialog, so the item, price and count are
  // all read again rather than carried over.
  void Sell() {
    uint32_t price = 0;
    FrameId  detail = FrameGetChild(m_frame, CHILD_DETAIL);
    if (!detail || !UnitPrice(&price)) {
      LogMsg(1, "Vendor sell: the item is gone");
      return;
    }
    // Stays 0 if the detail entry does not answer, and 0 is refused below.
    uint32_t quantity = 0;
    FrameSendMessage(detail, VN_ITEM_MSG_GET_QUANTITY, nullptr, &quantity);
    // The count is sent as one byte, so 300 would arrive as 44. It is also compared with the
    // present stack, which may have shrunk.
    if (quantity == 0 || quantity > 255 || quantity > ItemCliGetQuantity(m_selected)) {
      LogMsg(2, "Vendor sell: a quantity of %u refused", quantity);
      return;
    }
    const uint8_t  quantities[1] = {(uint8_t)quantity};
    const uint32_t items[1]      = {m_selected};
    // The price argument is the total for the count, not the unit price.
    CharCliTransact(CHAR_TRANSACTION_SELL, 0, 1, items, quantities, price * quantity, 0, nullptr, nullptr);
    m_transaction.pending = true;
  }

  // 0 means that nothing is selected.
  uint32_t m_selected = 0;
};

}  // namespace

int VnSellItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return VnItemDispatch(hdr, data, result, UiCtlInstanceNew<CVnSellItem>);
}

int VendorSellProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Without an instance there is no transaction record to update, so both results then fall
  // through to UiCtlInstanceProc.
  if (hdr->param && *hdr->param && (hdr->msgId == VENDOR_UI_REFUSED || hdr->msgId == VENDOR_UI_DONE)) {
    CVendorSell* pane = static_cast<CVendorSell*>(UiCtlInstanceGet(hdr));
    VendorTransactionOnMessage(hdr->frameId, &pane->m_transaction, hdr->msgId, data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorSell>);
}
