// The customizer pane and its entries: the player's items that can take a
// customization (those already customized greyed and tagged), the chosen
// one with the fee, and Customize.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vninvint.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vnpane.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/game/vendor/vnwnd.h"

namespace {

// Runs the pane where the player picks an item and pays to have it customized. The pane takes its
// fee from the service record, then builds a detail entry, a disabled Customize button and an
// inventory list narrowed by VnCustomizeFilter. A selection reaches OnSelection, which hands item
// and fee to the detail entry; that entry works out in Evaluate whether customizing is possible
// and notifies the pane, which sets the button. A click ends in Customize, which sends the
// transaction, and the outcome comes back through VendorCustomizeProc.
enum : int32_t {
  CHILD_EXIT = 0, CHILD_CUSTOMIZE = 1, CHILD_DETAIL = 2, CHILD_INVENTORY = 3, CHILD_HELP = 4, CHILD_ERROR = 5,
  ENTRY_CHILD_GOLD = 4, ENTRY_CHILD_CUSTOMIZED = 5,
};
enum : uint32_t {
  TEXT_HELP = 978, TEXT_CUSTOMIZE = 977, TEXT_EXIT = 967, TEXT_CUSTOMIZED = 979,
  SOUND_CUSTOMIZE = 144762,
  NOTIFY_CAN_CUSTOMIZE = 9,
  TEXT_STYLE_TAG = 2,
};

// Validation runs before the property query, so ItemCliIsSellable is reached only for a nonzero id
// that passed; anything else counts as not sellable. Customized keeps the same order.
bool Sellable(uint32_t item) { return item && ItemCliValidate(item) && ItemCliIsSellable(item); }
bool Customized(uint32_t item) { return item && ItemCliValidate(item) && ItemCliIsCustomized(item); }

// Serves both as an entry of the inventory list and as the pane's detail view, with IsDetail
// choosing. Only the detail view creates the gold child and only a list entry the tag, so later
// code tests whether the child it looks up exists.
class CVnCustomizeItem : public CVnItem {
 public:
  void CreateAfter() override {
    if (IsDetail()) {
      FrameCreate(m_frame, 0x20000, ENTRY_CHILD_GOLD, GmGoldProc, 0, L"Gold");
    } else if (FrameId tag = FrameCreate(m_frame, 0x28000, ENTRY_CHILD_CUSTOMIZED, CtlTextProc,
                                         (uintptr_t)TextEncode(TEXT_CUSTOMIZED), L"TxtCustomized")) {
      FrameSetTextStyle(tag, TEXT_STYLE_TAG);
      FrameShow(tag, false);
    }
    // Gold can change while an item stays selected, so the entry listens and evaluates again;
    // OnDestroy drops the registration.
    FrameRegisterMessage(m_frame, UI_MSG_GOLD_CHANGED);
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_GOLD_CHANGED);
    CVnItem::OnDestroy();
  }
  const wchar_t* Form() const override { return IsDetail() ? L"VnCustomize-Item-Detail" : L"VnCustomize-Item"; }

  void Refresh(bool first) override {
    CVnItem::Refresh(first);
    if (!m_item || !ItemCliValidate(m_item))
      return;
    const bool customized = Customized(m_item);
    if (FrameId name = FrameGetChild(m_frame, VN_ITEM_CHILD_NAME)) {
      const uint32_t colour = VnCustomizeNameColour(customized);
      FrameSendMessage(name, CTL_TEXTML_MSG_SET_TEXT_COLOR, (void*)&colour, nullptr);
    }
    if (FrameId tag = FrameGetChild(m_frame, ENTRY_CHILD_CUSTOMIZED))
      FrameShow(tag, customized);
    Evaluate(first);
  }

  bool OnMessage(uint32_t msgId, void* data, void*) override {
    if (msgId == VN_CUSTOMIZE_ITEM_MSG_SET_FEE) {
      m_fee = (uint32_t)(uintptr_t)data;
      if (FrameId gold = FrameGetChild(m_frame, ENTRY_CHILD_GOLD))
        FrameSendMessage(gold, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)m_fee, nullptr);
      Evaluate(false);
      return true;
    }
    if (msgId == UI_MSG_GOLD_CHANGED) {
      Evaluate(false);
      return true;
    }
    return false;
  }

 private:
  void Evaluate(bool first) {
    const bool can = VnCustomizeCan(m_item != 0, ItemCliGetGold(), m_fee, Sellable(m_item));
    // On a repeat run an unchanged answer sends nothing. A first run goes on regardless, because a
    // false answer equals the initial m_canCustomize and would otherwise not be reported.
    if (!first && can == m_canCustomize)
      return;
    m_canCustomize = can;
    if (IsDetail())
      FrameNotify(m_frame, NOTIFY_CAN_CUSTOMIZE, can ? 1 : 0, nullptr);
  }

  bool     m_canCustomize = false;
  uint32_t m_fee          = 0;
};

class CVendorCustomize : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VendorServiceDesc* desc = create ? (const VendorServiceDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->service == CHAR_TRANSACTION_CUSTOMIZE, "service.service == CHAR_TRANSACTION_CUSTOMIZE");
    m_fee = desc->value;
    VendorTransactionRegister(m_frame);
    FrameCreate(m_frame, 0x40000, CHILD_HELP, CtlTextProc, (uintptr_t)TextEncode(TEXT_HELP), L"TxtHelp");
    if (FrameId detail = FrameCreate(m_frame, 0x1001, CHILD_DETAIL, VnCustomizeItemProc, 0, L"ItemDetail"))
      FrameShow(detail, false);
    if (FrameId button = FrameCreate(m_frame, 0x20002, CHILD_CUSTOMIZE, UiCtlBtnProc,
                                     (uintptr_t)TextEncode(TEXT_CUSTOMIZE), L"BtnCustomize"))
      FrameEnable(button, false);
    FrameCreate(m_frame, 0x20000, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), L"BtnExit");
    const VnPlayerInventoryParam inventory = {0x1000, VnCustomizeFilter, 0, VnCustomizeItemProc};
    // Comes last of the children because the list can select an item while it is being made, and
    // OnSelection then needs m_fee, the detail entry and the button. With the detail entry created
    // later, that selection would set m_selected but show nothing. The parameter is a local, so
    // its address is good only until OnCreate returns.
    FrameCreate(m_frame, 0, CHILD_INVENTORY, VnPlayerInventoryProc, (uintptr_t)&inventory, L"PlayerInventory");
    FrameApplyForm(m_frame, L"VnCustomize");
  }

  void OnDestroy() override { VendorTransactionUnregister(m_frame); }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_INVENTORY:
        // Null data stands for no selection and becomes item 0. Activation counts only for the
        // item already selected, and it clicks the button rather than calling Customize, so both
        // routes meet in the same case below.
        if (n->notifyId == VN_INVENTORY_NOTIFY_SELECTION)
          OnSelection(n->data ? *static_cast<const uint32_t*>(n->data) : 0);
        else if (n->notifyId == VN_INVENTORY_NOTIFY_ACTIVATE && n->value && n->value == m_selected)
          if (FrameId button = FrameGetChild(m_frame, CHILD_CUSTOMIZE))
            FrameSendMessage(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        break;
      case CHILD_DETAIL:
        if (n->notifyId == NOTIFY_CAN_CUSTOMIZE)
          Enable(n->value != 0);
        break;
      case CHILD_CUSTOMIZE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Customize();
        break;
      case CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  VendorTransaction m_transaction = {CHAR_TRANSACTION_CUSTOMIZE, CHILD_ERROR, SOUND_CUSTOMIZE, false};

 private:
  // Children may be missing: the inventory pane selects while it is made.
  void Enable(bool enable) {
    if (FrameId button = FrameGetChild(m_frame, CHILD_CUSTOMIZE))
      FrameEnable(button, enable);
  }

  void OnSelection(uint32_t item) {
    FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL);
    if (!item) {
      if (detail) {
        FrameSendMessage(detail, VN_ITEM_MSG_FORGET, nullptr, nullptr);
        FrameShow(detail, false);
      }
      m_selected = 0;
      Enable(false);
      return;
    }
    m_selected = item;
    if (!detail)
      return;
    FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, &m_selected, nullptr);
    // Follows the item message because it makes the entry evaluate again, now with both the new
    // item and the fee known.
    FrameSendMessage(detail, VN_CUSTOMIZE_ITEM_MSG_SET_FEE, (void*)(uintptr_t)m_fee, nullptr);
    FrameShow(detail, true);
  }

  void Customize() {
    FrameId button = FrameGetChild(m_frame, CHILD_CUSTOMIZE);
    // Checks again at the click, since the item may have stopped being sellable after it was
    // selected. The enabled test also turns away a second request, as a sent one leaves the button
    // disabled.
    if (!m_selected || !button || !FrameIsEnabled(button) || !Sellable(m_selected)) {
      LogMsg(1, "Vendor customize: nothing to customize");
      return;
    }
    const uint32_t items[1] = {m_selected};
    CharCliTransact(CHAR_TRANSACTION_CUSTOMIZE, m_fee, 1, items, nullptr, 0, 0, nullptr, nullptr);
    FrameEnable(button, false);
    m_transaction.pending = true;
  }

  uint32_t m_fee      = 0;
  uint32_t m_selected = 0;
};

}  // namespace

// Returns 1 to leave an item out of the list and 0 to keep it. An id of 0, an invalid item or one
// without data is left out before its flags are read.
uint32_t VnCustomizeFilter(uint32_t item, uint32_t) {
  const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
  if (!data)
    return 1;
  return VnCustomizeShown(data->flags, Customized(item), Sellable(item)) ? 0 : 1;
}

int VnCustomizeItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return VnItemDispatch(hdr, data, result, UiCtlInstanceNew<CVnCustomizeItem>);
}

int VendorCustomizeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Taken only once an instance exists, because its m_transaction is needed; before that these
  // messages go on to UiCtlInstanceProc.
  if (hdr->param && *hdr->param && (hdr->msgId == VENDOR_UI_REFUSED || hdr->msgId == VENDOR_UI_DONE)) {
    CVendorCustomize* pane = static_cast<CVendorCustomize*>(UiCtlInstanceGet(hdr));
    VendorTransactionOnMessage(hdr->frameId, &pane->m_transaction, hdr->msgId, data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorCustomize>);
}
