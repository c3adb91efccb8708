// The cart list (beside the navigation bar, and compact on the checkout
// page): one row per cart entry with its quantity field, remove button,
// name and price, following the cart through the store broadcasts.
#include <cwchar>
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storecartlist.h"
#include "ov/ui/store/storectl.h"

namespace {

// Two separate sets of child codes: ROW_ codes are children of a row frame and LIST_ codes
// children of the list frame, so the equal numbers never meet under one parent.
enum : int32_t {
  ROW_REMOVE   = 0,
  ROW_QUANTITY = 1,
  ROW_NAME     = 2,
  ROW_PRICE    = 3,
  ROW_ICON     = 4,
  LIST_VIEW     = 0,
  LIST_CHECKOUT = 1,
  LIST_SECOND   = 2,
};
enum : uint32_t {
  TEXT_REMOVE   = 40824,
  TEXT_QUANTITY = 34888,
  TEXT_CHECKOUT = 38536,
  TEXT_SECOND   = 40,
  COLOUR_ZERO   = 0xFFFF0000u,
  COLOUR_NAME   = 0xFFF0F0F0u,
  // The field is given one more than this, 4. The buffer in CommitQuantity is sized for that, so
  // raise both together.
  QUANTITY_CHARS = 3,
};
constexpr float FADE_SECONDS = 0.25f;

bool Compact(const FrameMsgHdr* hdr) { return (hdr->styles & STORE_CART_STYLE_COMPACT) != 0; }

// ---------------------------------------------------------------------------
// Cart row.

struct CartRow {
  // The state of one row, allocated in RowCreate, kept in the frame's parameter word and freed on
  // destroy. The code is not fixed: a region change replaces it.
  uint32_t code;
  bool     showing;  // the field's text is being set: its change is no commit
};
CartRow* Row(const FrameMsgHdr* hdr) { return reinterpret_cast<CartRow*>(*hdr->param); }

// The labelled field wraps the real edit control as its child 0. Text messages go to the wrapper,
// but the digit filter has to be attached to this inner frame.
FrameId QuantityEdit(FrameId row) {
  FrameId field = FrameGetChild(row, ROW_QUANTITY);
  return field ? FrameGetChild(field, 0) : 0;
}

void SetNameColour(FrameId row, uint32_t quantity) {
  const uint32_t colour = quantity == 0 ? COLOUR_ZERO : COLOUR_NAME;
  if (FrameId name = FrameGetChild(row, ROW_NAME))
    CtlTextSetColor(name, &colour);
}

// The field shows the quantity (unless it already does, so typing keeps
// its caret) and the name turns red at 0.
void ShowQuantity(FrameId row, CartRow* r, uint32_t quantity) {
  if (FrameId field = FrameGetChild(row, ROW_QUANTITY)) {
    wchar_t text[16], now[16] = {};
    std::swprintf(text, 16, L"%u", quantity);
    FrameSendMessage(field, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)16, now);
    if (wcscmp(text, now) != 0) {
      // Setting the text makes the field report a change just as typing does. Without the flag
      // RowNotify would commit it, and the cart's broadcast would lead back here.
      r->showing = true;
      FrameSendMessage(field, CTL_EDIT_MSG_SET_TEXT, text, nullptr);
      r->showing = false;
    }
  }
  // Done even when the text already matched: a typed 0 needs no new text but must still turn the
  // name red.
  SetNameColour(row, quantity);
}

void SetPrice(FrameId row, uint32_t code) {
  const StoreCart* cart = StoreGetCart();
  FrameId          price = FrameGetChild(row, ROW_PRICE);
  if (!cart || !price)
    return;
  // Zeroed, so a product that is not on sale is sent with a wasPrice of 0.
  StorePriceRecord rec = {};
  rec.currency         = cart->currency;
  StoreGetListPrices(code, rec.prices);
  // The row passes true because its product is in the cart, where the sale can depend on the other
  // entries. That is why a row prices itself again whenever any product is added or removed.
  if (StoreCartIsOnSale(cart, code, true)) {
    // The cart's currency is used as an index here, so one outside the four known gives a list
    // price of 0 instead of a read past the array.
    const float list = rec.currency < STORE_CURRENCIES ? rec.prices[rec.currency] : 0;
    // For these codes the list price is the full one: it becomes wasPrice and all currencies are
    // halved, so 10.00 shows as 5.00. For other products on sale the list price is already reduced
    // and the former one is looked up, for example 4.99 in currency 1 gives 9.99.
    const bool halved = (code >= 7 && code <= 12) || code == 14 || code == 17 || (code >= 31 && code <= 36) || code == 63;
    if (halved) {
      rec.wasPrice = list;
      for (float& p : rec.prices)
        p /= 2;
    } else {
      rec.wasPrice = StoreCartGetRegularPrice(cart, list);
    }
  }
  FrameSendMessage(price, STORE_PRICE_MSG_SET, &rec, nullptr);
}

void SetName(FrameId row, uint32_t code) {
  const ConstStoreProduct* p    = ConstStoreFindProduct(code);
  FrameId                  name = FrameGetChild(row, ROW_NAME);
  // An unknown code leaves the name as it was.
  if (p && name)
    CtlTextSetCodedText(name, TextEncode(p->name));
}

void RowCreate(const FrameMsgHdr* hdr, uint32_t code) {
  const FrameId row = hdr->frameId;
  // The state is stored in the frame before the children are created, since the row procedure
  // ignores child notifications while it is null.
  CartRow*      r   = new CartRow{code, false};
  *hdr->param       = reinterpret_cast<uintptr_t>(r);
  FrameCreate(row, 0x20300, ROW_REMOVE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_REMOVE), nullptr);
  UiLabelledEditParam param = {0x800000, TextEncode(TEXT_QUANTITY)};
  if (FrameId field = FrameCreate(row, 0, ROW_QUANTITY, UiCtlLabelledEditProc, (uintptr_t)&param, nullptr)) {
    FrameSendMessage(field, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)(QUANTITY_CHARS + 1), nullptr);
    if (FrameId edit = QuantityEdit(row))
      FrameSubclass(edit, StoreQuantityFilterProc, 0);
  }
  FrameCreate(row, 0x300, ROW_NAME, CtlTextProc, 0, nullptr);
  FrameCreate(row, 0x8300, ROW_PRICE, StorePriceTextProc, 0, nullptr);
  FrameCreate(row, 0, ROW_ICON, CtlImgProc, 0, nullptr);
  SetName(row, code);
  SetPrice(row, code);
  const StoreCart* cart = StoreGetCart();
  // Comes after the name is created, because ShowQuantity also colours it and skips a name that
  // does not exist yet.
  ShowQuantity(row, r, cart ? StoreCartGetQuantity(cart, code) : 0);
  // Quantity changes are not registered here: the list receives them and forwards them to the
  // matching row.
  for (uint32_t msg : {STORE_MSG_ADDED, STORE_MSG_REMOVED, STORE_MSG_REGION_REPLACED})
    FrameRegisterMessage(row, msg);
}

// The field's text, at most four characters, as a base-10 number.
void CommitQuantity(FrameId row, CartRow* r) {
  // Four characters and the terminator. It starts zeroed, so a missing field reads as empty text
  // and counts as 0.
  wchar_t text[5] = {};
  if (FrameId field = FrameGetChild(row, ROW_QUANTITY))
    FrameSendMessage(field, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)5, text);
  uint32_t n = 0;
  // Stops at the first character that is no digit: "12a" gives 12 and an empty field gives 0. Four
  // digits reach at most 9999, so the number cannot overflow.
  for (const wchar_t* p = text; *p >= L'0' && *p <= L'9'; ++p)
    n = n * 10 + uint32_t(*p - L'0');
  // The cart keeps what may be bought; its broadcast shows that quantity,
  // and the name is red for the quantity kept.
  const uint32_t code = r->code;
  StoreCart*     cart = StoreGetCart();
  // A row can outlive its entry while it fades out; typing in it then must not reach the cart.
  if (!cart || StoreCartIndexOf(cart, code) == 0xFFFFFFFFu)
    return;
  // If 50 is typed and 5 may be bought, the cart keeps 5 and its broadcast makes the list put 5
  // back into the field.
  StoreCartSetQuantity(cart, code, n);
  if (FrameIsValid(row))
    SetNameColour(row, StoreCartGetQuantity(cart, code));
}

void RowNotify(const FrameMsgHdr* hdr, const FrameNotifyRecord* n) {
  const FrameId row = hdr->frameId;
  CartRow*      r   = Row(hdr);
  // Changes made by ShowQuantity itself are skipped, so only the user's typing is committed.
  if (n->childCode == ROW_QUANTITY && n->notifyId == CTL_EDIT_NOTIFY_CHANGED && !r->showing) {
    CommitQuantity(row, r);
  } else if (n->childCode == ROW_REMOVE && n->notifyId == 6) {
    // Both controls are switched off first, so the row cannot remove or change its product again
    // while it fades out.
    FrameEnable(FrameGetChild(row, ROW_REMOVE), false);
    FrameEnable(FrameGetChild(row, ROW_QUANTITY), false);
    // Taken before the removal, whose broadcast may end this row; neither the row nor its state is
    // touched afterwards.
    const uint32_t code = r->code;
    if (StoreCart* cart = StoreGetCart())
      StoreCartRemove(cart, code);
    StorePlayClick();
  }
}

// ---------------------------------------------------------------------------
// Cart list.

struct CartList {
  // The child code for the next row on the page. It only grows, so a new row never takes the code
  // of an earlier one, and it is the upper bound of the search in FindRow.
  int32_t nextRow;
};
CartList* List(const FrameMsgHdr* hdr) { return reinterpret_cast<CartList*>(*hdr->param); }

// Gives 0 when there is no view or the view does not answer. Callers then find and create no rows.
FrameId Page(FrameId list) {
  FrameId view = FrameGetChild(list, LIST_VIEW);
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// Checkout needs at least one entry and no entry at 0. Setting a quantity to 0 does not remove the
// entry, so a cart with quantities 2 and 0 is not ready.
bool CartReady(const StoreCart* cart) {
  if (!cart || !cart->count)
    return false;
  for (uint32_t i = 0; i < cart->count; ++i)
    if (!cart->entries[i].quantity)
      return false;
  return true;
}

void UpdateCheckout(FrameId list) {
  // The compact list has no such button, so for it this does nothing.
  if (FrameId btn = FrameGetChild(list, LIST_CHECKOUT))
    FrameEnable(btn, CartReady(StoreGetCart()));
}

void NotifyNotEmpty(FrameId list) {
  const StoreCart* cart = StoreGetCart();
  // Sent for the empty cart too: the value, 1 or 0, tells the parent which it is.
  FrameNotify(list, STORE_CART_NOTIFY_NOT_EMPTY, cart && cart->count ? 1 : 0, nullptr);
}

// The row of a product code, or 0.
FrameId FindRow(FrameId list, const CartList* l, uint32_t code) {
  const FrameId page = Page(list);
  for (int32_t i = 0; page && i < l->nextRow; ++i) {
    // Rows are asked for their code because the child index only gives the order of creation, and
    // a region change can give a row another product.
    FrameId  row  = FrameGetChild(page, i);
    // Reset for each row, so a row without state, which answers but writes nothing, is not taken
    // for the one before it.
    uint32_t have = STORE_CART_NONE;
    if (row && FrameSendMessage(row, STORE_CART_ROW_MSG_GET_CODE, nullptr, &have) && have == code)
      return row;
  }
  return 0;
}

void AddRow(const FrameMsgHdr* hdr, uint32_t code) {
  const FrameId list = hdr->frameId;
  CartList*     l    = List(hdr);
  // A row number is used up only when there is a page to create on. The product code travels as
  // the create parameter and reaches RowCreate.
  if (FrameId page = Page(list))
    if (FrameId row = CtlFrameListCreateItem(page, Compact(hdr) ? uint32_t(STORE_CART_STYLE_COMPACT) : 0u, l->nextRow++,
                                             StoreCartRowProc, code))
      FrameFadeOpacity(row, 0, 1, FADE_SECONDS, 4);
  // Creating the row and notifying the parent both run other handlers that may destroy the list,
  // so it is checked after each. The compact list reports nothing to its parent.
  if (!FrameIsValid(list) || Compact(hdr))
    return;
  NotifyNotEmpty(list);
  if (FrameIsValid(list))
    UpdateCheckout(list);
}

void ListCreate(const FrameMsgHdr* hdr) {
  const FrameId list = hdr->frameId;
  *hdr->param        = reinterpret_cast<uintptr_t>(new CartList{0});
  // The view and its page must exist before the first AddRow, which creates rows only on that
  // page.
  if (FrameId view = FrameCreate(list, Compact(hdr) ? 0x20300 : 0xA0300, LIST_VIEW, UiCtlViewProc, 0, nullptr)) {
    CtlViewChildParam page = {0, CtlFrameListProc, 0};
    FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &page, nullptr);
  }
  if (const StoreCart* cart = StoreGetCart()) {
    // Rows are made from a copy: a row's creation may not change the cart,
    // but the list must not depend on that.
    uint32_t codes[STORE_PRODUCTS], count = cart->count;
    for (uint32_t i = 0; i < count; ++i)
      codes[i] = cart->entries[i].product->id;
    // The list is checked before each row because AddRow notifies the parent, which may close the
    // list part way through.
    for (uint32_t i = 0; i < count && FrameIsValid(list); ++i)
      AddRow(hdr, codes[i]);
  }
  if (!FrameIsValid(list))
    return;
  if (!Compact(hdr)) {
    FrameCreate(list, 0x300, LIST_CHECKOUT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CHECKOUT), nullptr);
    FrameCreate(list, 0x300, LIST_SECOND, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SECOND), nullptr);
    // Needed although AddRow updates the button as well: the rows were made before the button
    // existed, so those calls changed nothing.
    UpdateCheckout(list);
  }
  // Registered only once the rows are built, so broadcasts reach a complete list.
  for (uint32_t msg : {STORE_MSG_ADDED, STORE_MSG_REMOVED, STORE_MSG_QUANTITY})
    FrameRegisterMessage(list, msg);
  FrameSubclass(list, StorePanelBorderProc, 0);
}

void ListArrange(FrameId list, bool compact, const FrameArrangeRecord* a) {
  const float W = a->clientWidth, H = a->clientHeight;
  if (W <= 0 || H <= 0)
    return;
  FrameId view = FrameGetChild(list, LIST_VIEW);
  if (compact) {
    if (view)
      FrameSetRectOrigin(view, FramePoint{10, 10}, FramePoint{W - 10, H - 10});
    return;
  }
  // A button that is missing keeps the size 0, and the sums below still hold.
  FramePoint btn = {0, 0}, second = {0, 0};
  FrameId    checkout = FrameGetChild(list, LIST_CHECKOUT), other = FrameGetChild(list, LIST_SECOND);
  if (checkout)
    FrameMeasureUnbounded(&btn, checkout);
  if (other)
    FrameMeasureUnbounded(&second, other);
  // The buttons are placed from the right edge. With W 300 and widths of 80 and 60, checkout
  // starts at 300 - 80 - 10 = 210 and the other at 300 - 80 - 10 - 10 - 60 = 140.
  if (checkout)
    FrameSetRectOrigin(checkout, FramePoint{W - btn.x - 10, 10}, btn);
  if (other)
    FrameSetRectOrigin(other, FramePoint{W - btn.x - 10 - 10 - second.x, 10}, second);
  if (view) {
    // The view takes what the button row leaves: with H 400 and buttons 24 high it starts at 44
    // and is 346 high, which ends 10 short of the edge. In a very low frame the height stops at 1
    // and never turns negative.
    const float h = H - 20 - btn.y - 10;
    FrameSetRectOrigin(view, FramePoint{10, 10 + btn.y + 10}, FramePoint{W - 20, h < 1 ? 1 : h});
  }
}

}  // namespace

int StoreCartRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId row = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // Without create data the row gets STORE_CART_NONE, a code no product has.
      RowCreate(hdr, data ? (uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam : STORE_CART_NONE);
      break;
    case FRAME_MSG_DESTROY: StoreFreeFrameData<CartRow>(hdr); break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data && Row(hdr))
        RowNotify(hdr, static_cast<const FrameNotifyRecord*>(data));
      break;
    case STORE_CART_ROW_MSG_GET_CODE:
      if (result && Row(hdr))
        *static_cast<uint32_t*>(result) = Row(hdr)->code;
      // The non-zero answer is what FindRow tests to tell that the frame replied.
      return 1;
    case STORE_CART_ROW_MSG_SHOW_QUANTITY:
      if (Row(hdr))
        ShowQuantity(row, Row(hdr), (uint32_t)(uintptr_t)data);
      return 1;
    case STORE_MSG_ADDED:
    case STORE_MSG_REMOVED:
      if (Row(hdr))
        SetPrice(row, Row(hdr)->code);
      break;
    case STORE_MSG_REGION_REPLACED:
      // Each row hears of each replacement; only the one that shows the old code takes the new
      // one, with its name and price.
      if (data && Row(hdr) && static_cast<const StoreCartReplacedMsg*>(data)->oldCode == Row(hdr)->code) {
        Row(hdr)->code = static_cast<const StoreCartReplacedMsg*>(data)->newCode;
        SetName(row, Row(hdr)->code);
        SetPrice(row, Row(hdr)->code);
      }
      break;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StoreCartListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId list = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: ListCreate(hdr); break;
    case FRAME_MSG_DESTROY: StoreFreeFrameData<CartList>(hdr); break;
    case STORE_MSG_ADDED:
      if (data && List(hdr))
        AddRow(hdr, *static_cast<const uint32_t*>(data));
      break;
    case STORE_MSG_REMOVED:
      if (data && List(hdr)) {
        // When the cart is cleared each product is announced first and fades its own row. The
        // closing -1 matches no row and only refreshes the notification and the button.
        if (FrameId row = FindRow(list, List(hdr), *static_cast<const uint32_t*>(data)))
          FrameFadeOpacity(row, 1, 0, FADE_SECONDS, 1);
        NotifyNotEmpty(list);
        if (FrameIsValid(list) && !Compact(hdr))
          UpdateCheckout(list);
      }
      break;
    case STORE_MSG_QUANTITY:
      if (data && List(hdr)) {
        const StoreCartQuantityMsg* q = static_cast<const StoreCartQuantityMsg*>(data);
        if (FrameId row = FindRow(list, List(hdr), q->code))
          FrameSendMessage(row, STORE_CART_ROW_MSG_SHOW_QUANTITY, (void*)(uintptr_t)q->quantity, nullptr);
        // The button depends on quantities too: the first entry set to 0 disables it, and raising
        // the last such entry enables it again.
        if (FrameIsValid(list))
          UpdateCheckout(list);
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // Other notifications leave the switch and go on to the next procedure.
      if (!n || n->notifyId != 6 || (n->childCode != LIST_CHECKOUT && n->childCode != LIST_SECOND))
        break;
      StorePlayClick();
      // The parent may close the list in answer to this, so the procedure returns at once without
      // using the frame again.
      FrameNotify(list, n->childCode == LIST_CHECKOUT ? STORE_CART_NOTIFY_CHECKOUT : STORE_CART_NOTIFY_SECOND, 0,
                  nullptr);
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      ListArrange(list, Compact(hdr), static_cast<const FrameArrangeRecord*>(data));
      return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
