// The trade cart's frame: the summary line, the row of slots and the item
// split dialog, applying the slot rules of gmtradecartrules.cpp.
#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmtradecart.h"
#include "ov/ui/uiicon.h"

namespace {

// Slots never touch the cart directly: they raise these notifications, and OnSlotNotify answers or
// acts on them. The SLOT_DISPLAY bits are the look sent to the item image; SLOT_PRESSED and
// SLOT_DRAGGING are private to the slot's mouse handling.
enum : uint32_t {
  // The slots' notifications to the cart (through the frame list).
  SLOT_ASK_DISABLED = 6,  // data: uint32_t* answer
  SLOT_ASK_ABSENT   = 7,  // value: item; data: uint32_t* answer (1: not in the cart)
  SLOT_TAKE         = 8,  // value: an item to add, 0 to remove the slot's item

  SLOT_DISPLAY_START = 0x20,
  SLOT_DISPLAY_DROP  = 0x800,   // a drop would be taken
  SLOT_DISPLAY_AWAY  = 0x1000,  // the item is being dragged away
  SLOT_PRESSED       = 1,
  SLOT_DRAGGING      = 2,

  // The drag kinds DragAnswer takes, and the nonzero answer it gives for them.
  DRAG_INVENTORY_ITEM = 5,
  DRAG_BAG_ITEM       = 6,
  DRAG_ACCEPT         = 3,
  ITEM_DATA_NO_TRADE  = 0x100,
  TINT_LAYER          = 9,  // the top content layer

  // A dragged item's cursor: the drop cursor over a target that takes it,
  // else the normal cursor with the refusal overlay.
  ART_CURSOR_DROP    = 0x01002472,
  ART_CURSOR_REFUSED = 0x010160DB,
};
constexpr float kSlotWidth = 52, kSlotHeight = 64;
constexpr float kDragWidth = 39, kDragHeight = 48;
// Compared with a squared distance, which saves a square root: a move of (2, 2) gives 8 and is
// still a click, (3, 0) gives 9 and starts a drag.
constexpr float kDragStartSquared = 9;

// One per cart frame, allocated in OnCreate, kept in the frame's parameter word and deleted on
// FRAME_MSG_DESTROY. The slots member is the model; the slot frames only mirror it through Show.
struct Cart {
  FrameId          frame;
  GmTradeCartSlots slots;
};

Cart* CartOf(const FrameMsgHdr* hdr) { return reinterpret_cast<Cart*>(*hdr->param); }

// Gives 0 when the list is absent or leaves the request unanswered, so callers test the result
// before using it.
FrameId Slot(const Cart* cart, uint32_t i) {
  const FrameId list = FrameGetChild(cart->frame, TRADE_CART_CHILD_SLOTS);
  if (!list)
    return 0;
  FrameId item = 0;
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)i, &item);
  return item;
}

void Summarize(const Cart* cart) {
  const FrameId text = FrameGetChild(cart->frame, TRADE_CART_CHILD_SUMMARY);
  if (!text)
    return;
  CArray<wchar_t> coded;
  // Starting from text 1 gives an empty cart a coded string too; the same text replaces a name the
  // item client can't supply.
  TextEncodeTo(&coded, 1);
  for (uint32_t i = 0; i < cart->slots.used; ++i) {
    if (i)
      TextAppendToF(&coded, TRADE_CART_TEXT_SEPARATOR, TEXT_PARAM_STR1, L". ", 0);
    const wchar_t* name = nullptr;
    const wchar_t* desc = nullptr;
    ItemCliGetNameEx(cart->slots.item[i], 0, cart->slots.count[i], 0, &name, &desc);
    if (!name)
      name = TextEncode(1);
    // A single item is wrapped in its own text. Other counts use the name as it is, since it was
    // asked for with the count.
    if (cart->slots.count[i] == 1)
      TextAppendToF(&coded, TRADE_CART_TEXT_ONE, TEXT_PARAM_SEG1, name, 0);
    else
      TextAppendCodedTo(&coded, name);
  }
  CtlTextMlSetCodedText(text, coded.Ptr());
}

// The slots show the model: items in 0 to used - 1, the rest empty.
void Show(const Cart* cart) {
  for (uint32_t i = 0; i < TRADE_CART_SLOTS; ++i) {
    const FrameId slot = Slot(cart, i);
    if (!slot)
      continue;
    const bool     filled  = i < cart->slots.used;
    // The item goes in the middle word. Slots past the used ones get item 0 and count 0, which
    // wipes what they showed before a removal.
    const uint32_t show[3] = {0, filled ? cart->slots.item[i] : 0, 0};
    FrameSendMessage(slot, GM_ITEM_IMAGE_MSG_SHOW, (void*)show, nullptr);
    FrameSendMessage(slot, GM_ITEM_IMAGE_MSG_SET_COUNT, (void*)(uintptr_t)(filled ? cart->slots.count[i] : 0), nullptr);
  }
  Summarize(cart);
}

// The two words live on this stack, so a listener has to read them during the call. The parent may
// destroy the cart while it handles this, so callers must not touch the cart afterwards without
// checking.
void Notify(const Cart* cart, uint32_t notifyId, uint32_t item, uint32_t count) {
  const uint32_t words[2] = {item, count};
  FrameNotify(cart->frame, notifyId, 0, (void*)words);
}

// Returns false when the cart's frame went while its parent heard.
bool RemoveAt(Cart* cart, uint32_t i, bool notify) {
  uint32_t item = 0, count = 0;
  // Nothing removed also returns true, as the cart's frame is then certainly still there.
  if (!GmTradeCartRemove(&cart->slots, i, &item, &count))
    return true;
  // Copied first because the notification can end in FRAME_MSG_DESTROY, which deletes the cart;
  // the final check must not read through it. The slots are redrawn before the parent hears, so it
  // finds the item already gone.
  const FrameId frame = cart->frame;
  Show(cart);
  if (notify)
    Notify(cart, TRADE_CART_NOTIFY_REMOVED, item, count);
  return FrameIsValid(frame);
}

void OpenSplit(Cart* cart, uint32_t item) {
  // One split dialog at a time: a second request replaces the open one, which holds the same child
  // code.
  if (const FrameId open = FrameGetChild(cart->frame, TRADE_CART_CHILD_SPLIT))
    FrameDestroy(open);
  const GmItemSplitParam param = {item, TextEncode(TRADE_CART_TEXT_SPLIT_OK), TextEncode(TRADE_CART_TEXT_SPLIT_PROMPT)};
  FrameCreate(cart->frame, 0, TRADE_CART_CHILD_SPLIT, GmItemSplitProc, (uintptr_t)&param, nullptr);
}

// Shared by drops (count 0), the split dialog (the chosen count) and TRADE_CART_MSG_ADD (the
// sender's count). With byPlayer false no notification goes out, so a parent that fills the cart
// doesn't hear its own additions back.
void Add(Cart* cart, uint32_t item, uint32_t count, bool byPlayer) {
  // Counts come from the servers; the slot shows at most a full stack.
  if (count > ITEM_STACK_SIZE_MAX) {
    LogMsg(1, "Trade cart: item %u with count %u refused", item, count);
    return;
  }
  // The quantity is read only for an item that validates. An unknown item, or a quantity above the
  // stack limit, reaches the slot rules as 0.
  const uint32_t quantity = item && ItemCliValidate(item) ? ItemCliGetQuantity(item) : 0;
  switch (GmTradeCartAdd(&cart->slots, item, count, quantity > ITEM_STACK_SIZE_MAX ? 0 : quantity, byPlayer)) {
    // Nothing is shown or announced yet. The dialog's OK comes back through Add with the count
    // picked.
    case TRADE_CART_SPLIT:
      OpenSplit(cart, item);
      return;
    case TRADE_CART_REFUSED:
      return;
    case TRADE_CART_ADDED:
      break;
  }
  // A new item sits in the last used slot. Its count is read back from there, because the count
  // passed in may have been 0.
  const uint32_t at = cart->slots.used - 1;
  Show(cart);
  if (byPlayer)
    Notify(cart, TRADE_CART_NOTIFY_ADDED, cart->slots.item[at], cart->slots.count[at]);
}

// Places the slots left to right at their own measured sizes, with their upper edges on the list's
// upper edge, since y grows upward. Slots of 52 by 64 in a list 80 high land at (0, 16), (52, 16)
// and so on.
void ArrangeRow(const FrameId* items, uint32_t count, FrameArrangeRecord* a) {
  float x = 0;
  for (uint32_t i = 0; i < count; ++i) {
    FramePoint size = {};
    FrameMeasureUnbounded(&size, items[i]);
    FrameSetRectOrigin(items[i], FramePoint{x, a->clientHeight - size.y}, size);
    x += size.x;
  }
}

// Widths add up and the tallest slot sets the height, matching ArrangeRow. Both build on the size
// already in the record.
void MeasureRow(const FrameId* items, uint32_t count, FrameMeasureRecord* m) {
  for (uint32_t i = 0; i < count; ++i) {
    FramePoint size = {};
    FrameMeasureUnbounded(&size, items[i]);
    m->size[0] += size.x;
    if (size.y > m->size[1])
      m->size[1] = size.y;
  }
}

void OnCreate(const FrameMsgHdr* hdr) {
  // Stored in the frame's word before the children exist, because GmTradeCartProc passes messages
  // on unhandled while that word is 0.
  Cart* cart       = new Cart{hdr->frameId, {}};
  cart->slots.disabled = (hdr->styles & TRADE_CART_STYLE_DISABLED) != 0;
  *hdr->param      = reinterpret_cast<uintptr_t>(cart);
  const FrameId frame = hdr->frameId;
  if (FrameId text = FrameCreate(frame, 0x300, TRADE_CART_CHILD_SUMMARY, CtlTextMlProc, 0, nullptr)) {
    FrameSetLayer(text, 21);
    // Clears all the mouse flags, so the summary text takes no mouse input.
    FrameSetMouseFlags(text, 0, ~0u);
  }
  if (FrameId list = FrameCreate(frame, 0x300, TRADE_CART_CHILD_SLOTS, CtlFrameListProc, 0, nullptr)) {
    FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_ARRANGE_FUNC, reinterpret_cast<void*>(ArrangeRow), nullptr);
    FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_MEASURE_FUNC, reinterpret_cast<void*>(MeasureRow), nullptr);
    for (uint32_t i = 0; i < TRADE_CART_SLOTS; ++i) {
      // The starting style must equal the one SlotState begins with, or SetDisplay would compare
      // against a look the image doesn't have.
      const GmItemImageParam param = {{SLOT_DISPLAY_START, 0, 0, 0}};
      // The child code is the slot index; OnSlotNotify relies on this to know which item to
      // remove.
      CtlFrameListCreateItem(list, 0, (int32_t)i, GmTradeCartSlotProc, (uintptr_t)&param);
    }
  }
  // Each registration here is undone in the FRAME_MSG_DESTROY case; keep the two lists in step.
  FrameRegisterMessage(frame, UI_MSG_ITEM_REMOVED);
  FrameRegisterMessage(frame, UI_MSG_ITEM_CHANGED);
  FrameRegisterMessage(frame, UI_MSG_ITEM_ICON_CHANGED);
  Show(cart);
}

// An item's data changed: an item now flagged 0x4 leaves the cart.
void OnItemChanged(Cart* cart, uint32_t item) {
  const int32_t i = GmTradeCartFind(cart->slots, item);
  if (i < 0)
    return;
  // The removal notifies the parent, which may destroy the cart, so this path returns without
  // touching it again.
  if (ItemCliItemHasFlag4(item)) {
    RemoveAt(cart, (uint32_t)i, true);
    return;
  }
  // The item stays, but its picture and its name may differ now, so both the slot and the summary
  // are refreshed.
  if (const FrameId slot = Slot(cart, (uint32_t)i))
    FrameInvalidate(slot);
  Summarize(cart);
}

void OnSlotNotify(Cart* cart, const CtlFrameListNotify* n) {
  switch (n->notifyId) {
    case SLOT_ASK_DISABLED:
      if (n->data)
        *static_cast<uint32_t*>(n->data) = cart->slots.disabled ? 1 : 0;
      break;
    case SLOT_ASK_ABSENT:
      if (n->data)
        *static_cast<uint32_t*>(n->data) = GmTradeCartFind(cart->slots, n->value) < 0 ? 1 : 0;
      break;
    case SLOT_TAKE:
      // Checked here as well as in the slot, so a disabled cart neither gains nor loses items this
      // way.
      if (cart->slots.disabled)
        break;
      // A drop carries no count: 0 leaves it to the slot rules to take the item or ask for a
      // split. Value 0 means the sending slot wants its own item removed.
      if (n->value)
        Add(cart, n->value, 0, true);
      else if (n->childCode >= 0)
        RemoveAt(cart, (uint32_t)n->childCode, true);
      break;
    default:
      break;
  }
}

void Arrange(const Cart* cart, const FrameArrangeRecord* a) {
  // Half a font height is the margin at the edges and the gap between summary and slots. With
  // client height 200, font height 16 and a summary 20 high, the summary spans y 172 to 192 and
  // the slots get 8 to 164. Sizes are clamped at 0 for a frame smaller than its margins.
  const float half    = FrameGetFontHeight(cart->frame) * 0.5f;
  float       top     = a->clientHeight - half;
  const float left    = half, right = a->clientWidth - half;
  if (const FrameId text = FrameGetChild(cart->frame, TRADE_CART_CHILD_SUMMARY)) {
    FramePoint size = {};
    FrameMeasure(&size, text, FramePoint{right - left > 0 ? right - left : 0, top > 0 ? top : 0});
    FrameSetRectOrigin(text, FramePoint{left, top - size.y}, FramePoint{right - left > 0 ? right - left : 0, size.y});
    top -= size.y + half;
  }
  if (const FrameId list = FrameGetChild(cart->frame, TRADE_CART_CHILD_SLOTS)) {
    const float bottom = half;
    FrameSetRectOrigin(list, FramePoint{left, bottom},
                       FramePoint{right - left > 0 ? right - left : 0, top - bottom > 0 ? top - bottom : 0});
  }
}

void Measure(const Cart* cart, FrameMeasureRecord* m) {
  const float font = FrameGetFontHeight(cart->frame);
  FramePoint  summary = {}, list = {};
  if (const FrameId text = FrameGetChild(cart->frame, TRADE_CART_CHILD_SUMMARY))
    FrameMeasure(&summary, text, FramePoint{m->availWidth, m->availHeight});
  if (const FrameId slots = FrameGetChild(cart->frame, TRADE_CART_CHILD_SLOTS))
    FrameMeasureUnbounded(&list, slots);
  // The width follows the slots alone; the height holds three half-font gaps. Font 16, a summary
  // 20 high and a row of 364 by 64 give 380 by 108.
  m->size[0] = list.x + font;
  m->size[1] = summary.y + list.y + 1.5f * font;
}

void Draw(const Cart* cart, const FrameBuildRecord* build) {
  // The tint is added only when its layer is being built; TRADE_CART_MSG_DISABLE invalidates just
  // that layer.
  if (!cart->slots.disabled || !(build->layers & (1u << TINT_LAYER)))
    return;
  const FrameId list = FrameGetChild(cart->frame, TRADE_CART_CHILD_SLOTS);
  if (!list)
    return;
  // Half-transparent white over the slots, below the summary.
  MathRect rect = {};
  FrameGetRect(&rect, list);
  FrameAddRect(cart->frame, 1, TRADE_CART_DISABLED_TINT, rect, TINT_LAYER, nullptr);
}

// ---- slots

struct SlotState {
  FrameId  frame;
  float    pressX, pressY;
  // SLOT_PRESSED and SLOT_DRAGGING bits; both are cleared on mouse up and at the end of a drag.
  uint32_t state;
  // The style last sent to the item image, which lets SetDisplay skip messages that change
  // nothing.
  uint32_t display;
};

SlotState* SlotOf(const FrameMsgHdr* hdr) { return reinterpret_cast<SlotState*>(*hdr->param); }

void SetDisplay(SlotState* s, uint32_t set, uint32_t clear) {
  // A bit in both masks ends up cleared. Setting SLOT_DISPLAY_AWAY on the starting style turns
  // 0x20 into 0x1020, and clearing it restores 0x20.
  const uint32_t display = (s->display | set) & ~clear;
  if (display == s->display)
    return;
  s->display = display;
  FrameSendMessage(s->frame, GM_ITEM_IMAGE_MSG_SET_STYLE, (void*)(uintptr_t)display, nullptr);
}

// The answer stays 0 if nobody fills it in. That reads as "not disabled" for SLOT_ASK_DISABLED,
// but as "already in the cart" for SLOT_ASK_ABSENT, which refuses the drop.
uint32_t Ask(const SlotState* s, uint32_t notifyId, uint32_t value) {
  uint32_t answer = 0;
  FrameNotify(s->frame, notifyId, value, &answer);
  return answer;
}

// The slot keeps no copy of its item; the item image it is built on is the one holder.
uint32_t SlotItem(const SlotState* s) {
  uint32_t item = 0;
  FrameSendMessage(s->frame, GM_ITEM_IMAGE_MSG_GET_ITEM, nullptr, &item);
  return item;
}

void BeginDrag(SlotState* s, uint32_t button) {
  const uint32_t item = SlotItem(s);
  if (!item)
    return;
  uint32_t count = 0;
  FrameSendMessage(s->frame, GM_ITEM_IMAGE_MSG_GET_COUNT, nullptr, &count);
  const GmItemImageParam param = {{SLOT_DISPLAY_START, 0, item, 0}};
  // The first point is half the size, (19.5, 24), the middle of the image. If no image can be
  // made, the drag still goes ahead without one.
  if (const FrameId image = FrameDragCreate(0, GmCtlItemImageProc, (uintptr_t)&param,
                                            FramePoint{kDragWidth / 2, kDragHeight / 2},
                                            FramePoint{kDragWidth, kDragHeight})) {
    const float size[2] = {kDragWidth, kDragHeight};
    FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_SIZE, (void*)size, nullptr);
    FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_COUNT, (void*)(uintptr_t)count, nullptr);
  }
  SetDisplay(s, SLOT_DISPLAY_AWAY, 0);
  // Set before the drag begins, because feedback is ignored while SLOT_DRAGGING is off.
  s->state |= SLOT_DRAGGING;
  // The payload is the item's single word, the same form in which DragAnswer reads an incoming
  // drag.
  FrameDragBegin(s->frame, button, 0, TRADE_CART_DRAG_ITEM, &item, sizeof(item));
}

void DragFeedback(const SlotState* s, const FrameDragMsg* d) {
  wchar_t name[3];
  if (d->result) {
    FileIdToName(ART_CURSOR_DROP, name);
    FrameSetCursorArt(s->frame, name, FrameHotSpot{0, 0});
    return;
  }
  FrameClearCursor(s->frame);
  FileIdToName(ART_CURSOR_REFUSED, name);
  FrameSetCursorOverlay(s->frame, name);
}

// The answer to an inventory item dragged over the slot: 0 refused.
uint32_t DragAnswer(const SlotState* s, const FrameDragMsg* d) {
  if (d->userValue != DRAG_INVENTORY_ITEM && d->userValue != DRAG_BAG_ITEM)
    return 0;
  // The cart is asked on each call rather than remembered, since it can be disabled in the middle
  // of a drag.
  if (!d->data || Ask(s, SLOT_ASK_DISABLED, 0))
    return 0;
  const uint32_t item = *static_cast<const uint32_t*>(d->data);
  if (!item || !ItemCliValidate(item) || !ItemCliIsBasicBagSlot(ItemCliGetItemBagSlot(item)))
    return 0;
  const ItemCliData* data = ItemCliGetData(item);
  if (!data || (data->flags & ITEM_DATA_NO_TRADE))
    return 0;
  if (d->userValue == DRAG_BAG_ITEM) {
    // ITEM_BAG_SLOTS stands for "no bag" here: a dragged bag is taken only if the lookup leaves
    // that value. The second result is not used.
    uint32_t bag = ITEM_BAG_SLOTS, owned = 0;
    ItemCliGetOwnedBagInfo(item, &bag, &owned);
    if (bag != ITEM_BAG_SLOTS)
      return 0;
  }
  // Asked last, after the item itself has passed; an item already in the cart is refused, so it
  // can't be offered twice.
  return Ask(s, SLOT_ASK_ABSENT, item) ? (uint32_t)DRAG_ACCEPT : 0u;
}

}  // namespace

// Adds pressing, dragging and dropping to the item image. A slot can be either end of a drag:
// FRAME_MSG_DRAG_END and FRAME_MSG_DRAG_FEEDBACK reach it as the source, FRAME_MSG_DRAG_OVER,
// FRAME_MSG_DRAG_HOVER and FRAME_MSG_DROP as the target.
int GmTradeCartSlotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = GmCtlItemImageProc;
      return 1;
    case FRAME_MSG_CREATE: {
      SlotState* s = new SlotState{hdr->frameId, 0, 0, 0, SLOT_DISPLAY_START};
      *hdr->param  = reinterpret_cast<uintptr_t>(s);
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_DROP | FRAME_MOUSE_HOVER, 0);
      const float size[2] = {kSlotWidth, kSlotHeight};
      const int   rc      = FrameCallNextProc(hdr, data, result);
      // Sent after the base has handled the creation, so that the image exists to receive its
      // size.
      FrameSendMessage(hdr->frameId, GM_ITEM_IMAGE_MSG_SET_SIZE, (void*)size, nullptr);
      return rc;
    }
    case FRAME_MSG_DESTROY:
      // Breaks rather than returns, so the item image gets the message and can clean up too.
      delete SlotOf(hdr);
      *hdr->param = 0;
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      SlotState*           s = SlotOf(hdr);
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      if (!s || !m || m->button != 0)
        break;
      // Swallowed without setting SLOT_PRESSED, so no drag can grow out of a press on a disabled
      // cart.
      if (Ask(s, SLOT_ASK_DISABLED, 0))
        return 1;
      // A double click takes the item back out. The slot isn't used after the notification, which
      // may have destroyed it.
      if (m->doubleClick & 1) {
        FrameNotify(s->frame, SLOT_TAKE, 0, nullptr);
        return 1;
      }
      s->pressX = m->x, s->pressY = m->y;
      s->state |= SLOT_PRESSED;
      return 1;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      SlotState*           s = SlotOf(hdr);
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // Goes on only while pressed and not yet dragging, so one press starts at most one drag.
      if (!s || !m || (s->state & (SLOT_PRESSED | SLOT_DRAGGING)) != SLOT_PRESSED)
        break;
      const float dx = m->x - s->pressX, dy = m->y - s->pressY;
      if (dx * dx + dy * dy >= kDragStartSquared)
        BeginDrag(s, m->button);
      return 1;
    }
    case FRAME_MSG_MOUSE_UP:
      if (SlotState* s = SlotOf(hdr))
        s->state &= ~(uint32_t)(SLOT_PRESSED | SLOT_DRAGGING);
      break;
    case FRAME_MSG_DRAG_END: {
      SlotState*          s = SlotOf(hdr);
      const FrameDragMsg* d = static_cast<const FrameDragMsg*>(data);
      FrameDragDestroy();
      if (!s)
        return 1;
      FrameClearCursor(s->frame);
      s->state &= ~(uint32_t)(SLOT_PRESSED | SLOT_DRAGGING);
      SetDisplay(s, 0, SLOT_DISPLAY_AWAY);
      // The item leaves the cart only when the target reported it taken; after other outcomes it
      // just reappears in its slot. The notification comes last because it may end the slot.
      if (d && d->result == TRADE_CART_DROP_TAKEN)
        FrameNotify(s->frame, SLOT_TAKE, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_DRAG_FEEDBACK:
      if (const SlotState* s = SlotOf(hdr))
        if (data && (s->state & SLOT_DRAGGING))
          DragFeedback(s, static_cast<const FrameDragMsg*>(data));
      return 1;
    case FRAME_MSG_DRAG_OVER: {
      SlotState*          s = SlotOf(hdr);
      const FrameDragMsg* d = static_cast<const FrameDragMsg*>(data);
      if (!s || !d)
        return 1;
      const uint32_t answer = DragAnswer(s, d);
      // Here the result field carries the address to write the answer to, while in the feedback
      // and drag end messages it is the plain outcome.
      if (d->result)
        *reinterpret_cast<uint32_t*>(d->result) = answer;
      SetDisplay(s, answer ? (uint32_t)SLOT_DISPLAY_DROP : 0u, answer ? 0u : (uint32_t)SLOT_DISPLAY_DROP);
      return 1;
    }
    case FRAME_MSG_DRAG_HOVER:
      if (SlotState* s = SlotOf(hdr))
        if (!data)
          SetDisplay(s, 0, SLOT_DISPLAY_DROP);
      break;
    case FRAME_MSG_DROP: {
      SlotState*          s = SlotOf(hdr);
      const FrameDragMsg* d = static_cast<const FrameDragMsg*>(data);
      if (!s || !d)
        return 1;
      SetDisplay(s, 0, SLOT_DISPLAY_DROP);
      const uint32_t item = d->data ? *static_cast<const uint32_t*>(d->data) : 0;
      // The drop is judged afresh instead of trusting the last FRAME_MSG_DRAG_OVER. DragAnswer
      // also rejects item 0, which matters because SLOT_TAKE with 0 would remove this slot's item
      // instead.
      if (DragAnswer(s, d) && item != SlotItem(s))
        FrameNotify(s->frame, SLOT_TAKE, item, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmTradeCartProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr);
      return 0;
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_REMOVED);
      FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_CHANGED);
      FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_ICON_CHANGED);
      delete CartOf(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  // Creation and destruction are handled above; everything below needs the cart.
  Cart* cart = hdr->param ? CartOf(hdr) : nullptr;
  if (!cart)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_ARRANGE:
      Arrange(cart, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE:
      Measure(cart, static_cast<FrameMeasureRecord*>(data));
      return 1;
    case FRAME_MSG_BUILD_CONTENT:
      Draw(cart, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (n->childCode == (int32_t)TRADE_CART_CHILD_SLOTS && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data)
        OnSlotNotify(cart, static_cast<const CtlFrameListNotify*>(n->data));
      else if (n->childCode == (int32_t)TRADE_CART_CHILD_SPLIT && n->notifyId == ITEM_SPLIT_NOTIFY_OK && n->data) {
        // The dialog closes itself once this returns; a disabled cart or a
        // shrunk stack refuses the count.
        const GmItemSplitResult* r = static_cast<const GmItemSplitResult*>(n->data);
        Add(cart, r->item, r->count, true);
      }
      return 1;
    }
    case TRADE_CART_MSG_ADD:
      // Two words: the item, then its count.
      if (data) {
        const uint32_t* w = static_cast<const uint32_t*>(data);
        Add(cart, w[0], w[1], false);
      }
      return 1;
    case TRADE_CART_MSG_CLEAR_ADDED:
      if (cart->slots.used)
        cart->slots.playerAdded = false;
      return 1;
    case TRADE_CART_MSG_REMOVE_ALL:
      // Runs from the last slot down, so a removal never shifts an index still to come: with 3
      // items it takes 2, 1, 0. It stops as soon as a notification has destroyed the cart.
      for (uint32_t i = cart->slots.used; i-- > 0;)
        if (!RemoveAt(cart, i, true))
          return 1;
      return 1;
    case TRADE_CART_MSG_TAKE_LAST:
      // Silent, unlike the other removals: the parent asked for it and needs no
      // TRADE_CART_NOTIFY_REMOVED.
      if (cart->slots.used)
        RemoveAt(cart, cart->slots.used - 1, false);
      return 1;
    case TRADE_CART_MSG_DISABLE:
      // The data pointer serves as a flag: null enables the cart, anything else disables it.
      cart->slots.disabled = data != nullptr;
      FrameInvalidateLayers(cart->frame, 1u << TINT_LAYER);
      return 1;
    case TRADE_CART_MSG_FREEZE:
      cart->slots.frozen = data != nullptr;
      return 1;
    case UI_MSG_ITEM_REMOVED: {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      // The item is the second word of this message but the first of the two change messages
      // below. Null data gives -1, so the next test stops before reading through it.
      const int32_t   i = w ? GmTradeCartFind(cart->slots, w[1]) : -1;
      if (i >= 0 && w[1])
        RemoveAt(cart, (uint32_t)i, true);
      return 1;
    }
    case UI_MSG_ITEM_CHANGED:
    case UI_MSG_ITEM_ICON_CHANGED:
      if (const uint32_t* w = static_cast<const uint32_t*>(data))
        if (w[0])
          OnItemChanged(cart, w[0]);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
