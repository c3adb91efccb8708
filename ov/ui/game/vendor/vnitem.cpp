// The vendor item entry: an item's image and name (with its description in
// the detail form), a row of an item list or the detail beside it.
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/uiicon.h"
#include "ov/ui/game/vendor/vnwnd.h"

namespace {

// Shows one vendor item through child frames for image, name and selection, plus a description
// view in the detail form. Messages enter through VnItemDispatch, which handles the entry's own
// ids on the CVnItem behind the frame and hands the rest to the general instance procedure. A new
// id goes through SetItem, which stores it before the image, tooltip and texts are brought up to
// date from it. Later item broadcasts redraw only an entry whose stored id matches. Mouse presses
// go out as notifications, and selection is drawn when a select or deselect message comes back.
enum : uint32_t {
  NAME_FLAGS          = 77,
  NAME_FLAGS_QUANTITY = 79,
  TIP_NAME_FLAGS      = 255,
  IMAGE_EQUIPPED      = 66,
  IMAGE_PLAIN         = 2,
  TEXT_NO_DESC        = 1,
  TEXT_STYLE_DETAIL   = 7,
  NAME_TEXT_FLAGS     = 16,
  UNEQUIPPED          = 9,
};

}  // namespace

bool CVnItem::IsDetail() const { return FrameTestStyles(m_frame, VN_ITEM_STYLE_DETAIL) != 0; }

void CVnItem::OnCreate(FrameCreateRecord* create) {
  FrameRegisterMessage(m_frame, UI_MSG_ITEM_CHANGED);
  FrameRegisterMessage(m_frame, UI_MSG_ITEM_ICON_CHANGED);
  // Derived children are made around the base ones, and all of them exist before the form is
  // applied and SetItem first fills them.
  CreateBefore();
  const uint32_t image[4] = {2, 0, 0, 0};
  FrameCreate(m_frame, 0x300, VN_ITEM_CHILD_IMAGE, GmCtlItemImageProc, (uintptr_t)image, L"ImgItem");
  if (FrameId name = FrameCreate(m_frame, 0x300, VN_ITEM_CHILD_NAME, CtlTextMlProc, 0, L"TxtName")) {
    FrameSetMouseFlags(name, 0, ~0u);
    CtlSendValue(name, CTL_TEXTML_MSG_SET_EFFECTS, NAME_TEXT_FLAGS);
    if (IsDetail())
      FrameSetTextStyle(name, TEXT_STYLE_DETAIL);
  }
  if (FrameId sel = FrameCreate(m_frame, 0x300, VN_ITEM_CHILD_SELECTION, GmCtlSelectionProc, 0, L"Selection"))
    FrameSetLayer(sel, -1);
  if (IsDetail()) {
    // The description is a text page inside a view, so Refresh has to ask the view for its page
    // before it can set the text.
    const CtlViewChildParam page = {0x40000, CtlTextMlProc, 0};
    FrameCreate(m_frame, 0x20000, VN_ITEM_CHILD_DESC, UiCtlViewProc, (uintptr_t)&page, L"TxtDesc");
  }
  CreateAfter();
  // Derived entries always take their own form; the base one only when asked.
  if (const wchar_t* form = Form())
    FrameApplyForm(m_frame, form);
  else if (FrameTestStyles(m_frame, VN_ITEM_STYLE_OWN_FORM))
    FrameApplyForm(m_frame, IsDetail() ? L"VnItem-Detail" : L"VnItem");
  // The create parameter points to an item id. With no record, a null pointer or id 0 the entry
  // starts empty and waits for VN_ITEM_MSG_SET_ITEM.
  const uint32_t* param = create ? (const uint32_t*)create->createParam : nullptr;
  if (param && *param)
    SetItem(*param);
}

void CVnItem::OnDestroy() {
  FrameUnregisterMessage(m_frame, UI_MSG_ITEM_CHANGED);
  FrameUnregisterMessage(m_frame, UI_MSG_ITEM_ICON_CHANGED);
}

void CVnItem::OnMouseDown(FrameMouseMsg* mouse) {
  if (!mouse || mouse->button != 0)
    return;
  // The frame id is copied to a local because the first notification may destroy this object,
  // after which m_frame can't be read. A double click sends select first, then activate if the
  // frame is still valid.
  const FrameId frame    = m_frame;
  const bool    activate = mouse->doubleClick & 1;
  FrameNotify(frame, VN_ITEM_NOTIFY_SELECT, 0, nullptr);
  // The owner may destroy the entry while it hears.
  if (activate && FrameIsValid(frame))
    FrameNotify(frame, VN_ITEM_NOTIFY_ACTIVATE, 0, nullptr);
}

void CVnItem::OnMouseHover(uint32_t entered) {
  if (IsDetail())
    return;
  if (FrameId sel = FrameGetChild(m_frame, VN_ITEM_CHILD_SELECTION))
    FrameSendMessage(sel, GM_SELECTION_MSG_HOVER, (void*)(uintptr_t)entered, nullptr);
}

void CVnItem::OnPlaced(FrameMovedRecord*) {
  // The tooltip goes to one side of the entry: an entry in the upper half of
  // the root anchors it at its lower left (3, 12), one in the lower half at
  // its lower right (5, 10).
  MathRect   r;
  FramePoint screen = {0, 0};
  FrameGetRect(&r, m_frame);
  FrameGetScreenSize(&screen);
  // A larger y counts as higher. On a screen 600 high, an entry from 400 to 440 has its middle at
  // 420, above 300, and gets 3 and 12; one from 100 to 140 gets 5 and 10.
  const bool upper = (r.y0 + r.y1) / 2 > screen.y / 2;
  FrameSetTipParams(m_frame, upper ? 3u : 5u, upper ? 12u : 10u, FramePoint{0, 0});
}

void CVnItem::SetItem(uint32_t item) {
  // Stored first, since SetTooltip and Refresh both read m_item rather than take the id.
  m_item = item;
  if (FrameId image = FrameGetChild(m_frame, VN_ITEM_CHILD_IMAGE)) {
    const uint32_t show[3] = {0, item, 0};
    FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SHOW, (void*)show, nullptr);
  }
  if (!IsDetail())
    SetTooltip();
  Refresh(true);
}

void CVnItem::RefreshImage() {
  FrameId image = FrameGetChild(m_frame, VN_ITEM_CHILD_IMAGE);
  if (!image || !m_item || !ItemCliValidate(m_item))
    return;
  // Either condition is enough: an item whose slot is 9 but whose set mask is 2 is still marked.
  // Items outside the inventory are always plain.
  const bool worn = ItemCliIsInInventory(m_item) &&
                    (ItemCliGetEquippedSlot(m_item) != UNEQUIPPED || ItemCliGetEquipSetMask(m_item) != 0);
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_STYLE, (void*)(uintptr_t)(worn ? IMAGE_EQUIPPED : IMAGE_PLAIN), nullptr);
}

void CVnItem::Refresh(bool) {
  // An item the item client no longer knows keeps its last look.
  if (!m_item || !ItemCliValidate(m_item))
    return;
  RefreshImage();
  // A quantity of 0 selects 77 and a quantity of 5 selects 79. Derived entries may then alter the
  // copy in flags, while base stays as it was for the description below.
  const uint32_t base  = m_quantity ? NAME_FLAGS_QUANTITY : NAME_FLAGS;
  uint32_t       flags = base;
  AdjustNameFlags(&flags);
  const wchar_t* name = nullptr;
  const wchar_t* desc = nullptr;
  ItemCliGetNameEx(m_item, flags, m_quantity, 0, &name, &desc);
  if (FrameId text = FrameGetChild(m_frame, VN_ITEM_CHILD_NAME))
    CtlTextMlSetCodedText(text, name ? name : TextEncode(TEXT_NO_DESC));
  if (!IsDetail())
    return;
  // Adjusted flags are meant for the name alone, so the description is fetched again with the base
  // flags. The name has already been handed to its control by then.
  if (flags != base) {
    const wchar_t* unused = nullptr;
    ItemCliGetNameEx(m_item, base, m_quantity, 0, &unused, &desc);
  }
  FrameId view = FrameGetChild(m_frame, VN_ITEM_CHILD_DESC);
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  if (page)
    CtlTextMlSetCodedText(page, desc ? desc : TextEncode(TEXT_NO_DESC));
}

void CVnItem::SetTooltip() {
  const uint32_t tip[2] = {m_item, TIP_NAME_FLAGS};
  FrameSetTip(m_frame, 0, GmTipItemProc, tip, sizeof tip);
}

// The create function must build a CVnItem or a class derived from it, because the instance is
// cast without a check.
int VnItemDispatch(const FrameMsgHdr* hdr, void* data, void* result, CUiCtlInstance* (*create)()) {
  // Without an instance, or for ids below FRAME_MSG_EX, the message goes straight to
  // UiCtlInstanceProc.
  if (hdr->param && *hdr->param && hdr->msgId >= FRAME_MSG_EX) {
    CVnItem* entry = static_cast<CVnItem*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case VN_ITEM_MSG_DESELECT:
      case VN_ITEM_MSG_SELECT:
        if (FrameId sel = FrameGetChild(hdr->frameId, VN_ITEM_CHILD_SELECTION))
          CtlSendValue(sel, 71, hdr->msgId == VN_ITEM_MSG_SELECT ? 1 : 0);
        return 1;
      // Only the id is cleared; the picture and texts stay, and later item broadcasts no longer
      // match this entry.
      case VN_ITEM_MSG_FORGET: entry->m_item = 0; return 1;
      case VN_ITEM_MSG_GET_INFO:
      case VN_ITEM_MSG_GET_ID:
        if (!result) {
          LogMsg(2, "Vendor item: item id asked for without a place");
          return 0;
        }
        *static_cast<uint32_t*>(result) = entry->m_item;
        return 1;
      case VN_ITEM_MSG_SET_ITEM:
        if (data)
          entry->SetItem(*static_cast<const uint32_t*>(data));
        return 1;
      case VN_ITEM_MSG_SET_QUANTITY: {
        const uint32_t quantity = (uint32_t)(uintptr_t)data;
        // An unchanged quantity costs no redraw.
        if (quantity != entry->m_quantity) {
          entry->m_quantity = quantity;
          entry->Refresh(false);
        }
        return 1;
      }
      case UI_MSG_ITEM_CHANGED:
        if (data && *static_cast<const uint32_t*>(data) == entry->m_item && entry->m_item)
          entry->Refresh(false);
        return 1;
      case UI_MSG_ITEM_ICON_CHANGED:
        if (data && *static_cast<const uint32_t*>(data) == entry->m_item && entry->m_item)
          entry->RefreshImage();
        return 1;
      default:
        // Derived classes see only ids not listed above, so OnMessage can't replace the handling
        // of those. Returning false passes the message on to UiCtlInstanceProc.
        if (entry->OnMessage(hdr->msgId, data, result))
          return 1;
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, create);
}

int VnItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return VnItemDispatch(hdr, data, result, UiCtlInstanceNew<CVnItem>);
}

uint32_t VnItemGetItemId(FrameId entry) {
  // Starts at 0 so that a frame that writes no answer reads as having no item.
  uint32_t item = 0;
  FrameSendMessage(entry, VN_ITEM_MSG_GET_ID, nullptr, &item);
  return item;
}

uint32_t VnItemGetItemInfo(FrameId entry) {
  uint32_t item = 0;
  FrameSendMessage(entry, VN_ITEM_MSG_GET_INFO, nullptr, &item);
  return item;
}
