// The checkout page (row "Checkout"): the cart in its compact form, the
// payment card and billing address panels, the totals pane and a line of
// text. It keeps the subtotal current, tells the store window when
// everything needed for the purchase is present (notification 6, flags 15)
// and fills the checkout record for the purchase.
#include <algorithm>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcstore.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storebuy.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storecartlist.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/uierror.h"

namespace {

// These codes serve both to look up the page's children and to tell who sent a child notification.
// Create makes the first five; CHECKOUT_ERROR appears when OnSubtotal puts up an error box.
enum : int32_t {
  CHECKOUT_CART    = 0,
  CHECKOUT_PAYMENT = 1,
  CHECKOUT_ADDRESS = 2,
  CHECKOUT_TOTALS  = 3,
  CHECKOUT_TEXT    = 4,
  CHECKOUT_ERROR   = 6,
};
// The timer ids tell the two timers apart in the page's timer message. The inactivity limit of 600
// seconds is ten minutes.
enum : uint32_t {
  TEXT_CHECKOUT       = 37711,
  TIMER_SUBTOTAL      = 0,
  TIMER_INACTIVITY    = 1,
  INACTIVITY_SECONDS  = 600,
};

struct Checkout {
  // STORE_CHECKOUT_* bits, changed through SetFlag so that the window hears of a change.
  uint32_t flags;
  uint32_t notReady;  // answers of 34 in a row
};

Checkout* Page(const FrameMsgHdr* hdr) { return StoreFrameData<Checkout>(hdr); }

// Notifies the window whenever the flags change; false when the page went
// away meanwhile.
bool SetFlag(FrameId page, Checkout* c, uint32_t bit, bool on) {
  // The value sent is 1 when the flags equal STORE_CHECKOUT_COMPLETE exactly and 0 otherwise, so
  // losing one bit withdraws an earlier 1. The receiver may destroy the page while handling this,
  // and c goes with it: after a false return callers must not touch c.
  if (StoreCheckoutSetFlag(&c->flags, bit, on))
    FrameNotify(page, 6, c->flags == STORE_CHECKOUT_COMPLETE ? 1 : 0, nullptr);
  return FrameIsValid(page);
}

// Killing the timer first moves the deadline instead of leaving an older one to fire early.
void Restart(FrameId page, uint32_t timer, float seconds) {
  FrameKillTimer(page, timer);
  FrameSetTimer(page, timer, seconds);
}

// Reached from the subtotal timer and from the confirmed error box. It turns the cart into id and
// quantity arrays, updates the quantity flag and sends the request; the answer comes back later as
// an application message and goes to OnSubtotal.
void RequestSubtotal(FrameId page, Checkout* c) {
  StoreCart* cart = StoreGetCart();
  if (!cart || !FrameIsValid(page))
    return;
  uint32_t ids[STORE_PRODUCTS], quantities[STORE_PRODUCTS];
  bool     zero  = false;
  uint32_t count = StoreSubtotalRequest(cart, ids, quantities, &zero);
  // A zero quantity in the cart clears the quantity flag, which keeps the page incomplete until a
  // later request finds none.
  if (!SetFlag(page, c, STORE_CHECKOUT_QUANTITY, !zero))
    return;
  if (count) {
    GcApiStoreSubtotal(std::min<uint32_t>(count, GC_STORE_ITEMS_MAX), ids, quantities);
    return;
  }
  // Nothing to ask for: zeros in the cart's currency.
  StorePurchaseReply zeros = {};
  // The currency has to be filled in: left at 0 it would make StoreFormatPrice show two amounts
  // joined together. This branch leaves STORE_CHECKOUT_SUBTOTAL alone, so zeros on display do not
  // count as a received subtotal.
  zeros.currency           = cart->currency;
  if (FrameId totals = FrameGetChild(page, CHECKOUT_TOTALS))
    FrameSendMessage(totals, STORE_TOTALS_MSG_SET, &zeros, nullptr);
}

void OnSubtotal(FrameId page, Checkout* c, const FrameAppRecord* r) {
  StoreSubtotal s;
  StoreSubtotalRead(r->data, r->bytes, &s);  // a malformed record reads as a failed one
  // The count of "not ready" answers is passed by address because the decision between asking
  // again and giving up depends on how many came in a row.
  switch (StoreSubtotalActionFor(s.result, &c->notReady)) {
    case STORE_SUBTOTAL_SHOW: {
      if (!SetFlag(page, c, STORE_CHECKOUT_SUBTOTAL, true))
        return;
      StorePurchaseReply reply;
      StoreSubtotalToReply(&s, &reply);
      if (FrameId totals = FrameGetChild(page, CHECKOUT_TOTALS))
        FrameSendMessage(totals, STORE_TOTALS_MSG_SET, &reply, nullptr);
      // Sending to the totals pane runs other code, so the page is tested again before its payment
      // panel is looked up.
      if (FrameIsValid(page))
        if (FrameId payment = FrameGetChild(page, CHECKOUT_PAYMENT))
          FrameSendMessage(payment, 72, &s, nullptr);
      return;
    }
    // The server has no answer yet: the flag is withdrawn and the timer sends the same request a
    // second later.
    case STORE_SUBTOTAL_ASK_AGAIN:
      if (SetFlag(page, c, STORE_CHECKOUT_SUBTOTAL, false))
        Restart(page, TIMER_SUBTOTAL, 1);
      return;
    case STORE_SUBTOTAL_ERROR:
      // A request still waiting on the timer would otherwise go out while the error box is open.
      // The next one is sent when the box is confirmed.
      FrameKillTimer(page, TIMER_SUBTOTAL);
      if (SetFlag(page, c, STORE_CHECKOUT_SUBTOTAL, false))
        UiErrorCreateBox(page, CHECKOUT_ERROR, GC_RECORD_SUBTOTAL, r->data, r->bytes);
      return;
  }
}

// Collects the purchase from three sources into the caller's record: items from the cart, then
// what the payment panel (message 71) and the address panel (message 70) write into it.
void Fill(FrameId page, StoreCheckoutRecord* rec) {
  if (StoreCart* cart = StoreGetCart())
    StoreCheckoutFillItems(cart, rec);
  if (FrameId payment = FrameGetChild(page, CHECKOUT_PAYMENT))
    FrameSendMessage(payment, 71, nullptr, rec);
  if (FrameId address = FrameGetChild(page, CHECKOUT_ADDRESS))
    FrameSendMessage(address, 70, nullptr, rec);
  if (!FrameIsValid(page))
    return;
  // The cart is locked so that its quantities stay as they were written into the record;
  // STORE_MSG_PURCHASE_DONE unlocks it, whether the purchase succeeded or not.
  if (FrameId cart = FrameGetChild(page, CHECKOUT_CART))
    FrameEnable(cart, false);
  Restart(page, TIMER_INACTIVITY, INACTIVITY_SECONDS);
}

void Create(const FrameMsgHdr* hdr) {
  const FrameId page = hdr->frameId;
  Checkout*     c    = new Checkout{0, 0};
  *hdr->param        = reinterpret_cast<uintptr_t>(c);
  FrameCreate(page, 0, CHECKOUT_PAYMENT, StoreCheckoutPaymentProc, 0, nullptr);
  // 0x1300 contains STORE_CART_STYLE_COMPACT (0x1000), which selects the list's checkout form.
  FrameCreate(page, 0x1300, CHECKOUT_CART, StoreCartListProc, 0, nullptr);
  FrameCreate(page, 0, CHECKOUT_TOTALS, StoreTotalsProc, 0, nullptr);
  FrameCreate(page, 0, CHECKOUT_ADDRESS, StoreCheckoutAddressProc, 0, nullptr);
  FrameCreate(page, 0x300, CHECKOUT_TEXT, CtlTextProc, (uintptr_t)TextEncode(TEXT_CHECKOUT), nullptr);
  FrameRegisterMessage(page, FRAME_MSG_APP);
  FrameRegisterMessage(page, STORE_MSG_PURCHASE_DONE);
  if (!SetFlag(page, c, STORE_CHECKOUT_SUBTOTAL, false))
    return;
  // With a delay of 0 the first request goes out from the timer message, after the page's creation
  // has finished.
  Restart(page, TIMER_SUBTOTAL, 0);
}

// A missing or hidden child measures as zero, so Arrange gives it no height.
FramePoint Measure(FrameId page, int32_t code, const FramePoint& avail) {
  FramePoint size = {0, 0};
  if (FrameId child = FrameGetChild(page, code))
    if (FrameIsVisible(child))
      FrameMeasure(&size, child, avail);
  return size;
}

void Place(FrameId page, int32_t code, float x0, float y0, float x1, float y1) {
  if (FrameId child = FrameGetChild(page, code))
    FrameSetRectOrigin(child, FramePoint{x0, y0}, FramePoint{std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)});
}

// The two panels side by side at the top, as tall as the taller; the text
// and the totals below them a line apart; the cart list fills the rest (y
// grows upward).
void Arrange(FrameId page, const FrameArrangeRecord* a) {
  const float      m     = FrameGetFontHeight(page);
  // Example: 820 x 600 with a font height of 20 gives panels 400 wide, the right one from x 420.
  // If the taller is 200 high, both span y 400 to 600 and top becomes 380. A text 30 high ends at
  // 350, totals 100 high span 230 to 330, and the cart gets y 0 to 210.
  const float      w     = std::max(0.f, (a->clientWidth - m) / 2);
  const FramePoint half  = {w, a->clientHeight};
  const float      tall  = std::max(Measure(page, CHECKOUT_PAYMENT, half).y, Measure(page, CHECKOUT_ADDRESS, half).y);
  float            top   = a->clientHeight;
  Place(page, CHECKOUT_PAYMENT, 0, top - tall, w, top);
  Place(page, CHECKOUT_ADDRESS, a->clientWidth - w, top - tall, a->clientWidth, top);
  top -= tall + m;
  const FramePoint avail = {a->clientWidth, std::max(0.f, top)};
  const FramePoint text  = Measure(page, CHECKOUT_TEXT, avail);
  Place(page, CHECKOUT_TEXT, 0, top - text.y, a->clientWidth, top);
  top -= text.y + m;
  const FramePoint totals = Measure(page, CHECKOUT_TOTALS, avail);
  Place(page, CHECKOUT_TOTALS, a->clientWidth - totals.x, top - totals.y, a->clientWidth, top);
  top -= totals.y + m;
  Place(page, CHECKOUT_CART, 0, 0, a->clientWidth, std::max(0.f, top));
}

}  // namespace

int StoreCheckoutProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The engine's dialog procedure is the page's base (tab order, default keys).
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefDlgProc;
    return 1;
  }
  const FrameId page = hdr->frameId;
  Checkout*     c    = Page(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Create(hdr);
      break;
    case FRAME_MSG_DESTROY: StoreFreeFrameData<Checkout>(hdr); break;
    case 70:
      if (c && result)
        Fill(page, static_cast<StoreCheckoutRecord*>(result));
      return 1;
    case 71:
      // The subtotal on display no longer counts, and a new one is asked for after a second. A
      // further message 71 within that second restarts the timer, so a burst of changes leads to
      // one request.
      if (c && SetFlag(page, c, STORE_CHECKOUT_SUBTOTAL, false)) {
        c->notReady = 0;
        Restart(page, TIMER_SUBTOTAL, 1);
      }
      return 1;
    case STORE_MSG_PURCHASE_DONE: {
      if (!c)
        break;
      // Missing data counts as a failed purchase.
      const bool success = data && *static_cast<const uint32_t*>(data) == 1;
      if (FrameId cart = FrameGetChild(page, CHECKOUT_CART))
        FrameEnable(cart, true);
      if (!success)
        break;
      if (FrameId payment = FrameGetChild(page, CHECKOUT_PAYMENT))
        FrameSendMessage(payment, 70, nullptr, nullptr);
      // After a success the payment and quantity bits are withdrawn, which makes the page
      // incomplete again; the address bit is kept.
      if (FrameIsValid(page) && SetFlag(page, c, STORE_CHECKOUT_PAYMENT, false))
        SetFlag(page, c, STORE_CHECKOUT_QUANTITY, false);
      break;
    }
    case FRAME_MSG_APP: {
      const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
      if (c && r && r->code == GC_RECORD_SUBTOTAL)
        OnSubtotal(page, c, r);
      break;
    }
    case FRAME_MSG_TIMER: {
      const FrameTimerMsg* t = static_cast<const FrameTimerMsg*>(data);
      if (!c || !t)
        break;
      if (t->timerId == TIMER_SUBTOTAL)
        RequestSubtotal(page, c);
      else if (t->timerId == TIMER_INACTIVITY)
        FrameNotify(page, 7, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (!c || !n)
        break;
      if (n->notifyId == 6 && (n->childCode == CHECKOUT_PAYMENT || n->childCode == CHECKOUT_ADDRESS)) {
        const uint32_t bit = n->childCode == CHECKOUT_PAYMENT ? STORE_CHECKOUT_PAYMENT : STORE_CHECKOUT_ADDRESS;
        // A notification from either panel also counts as activity and starts the ten minutes
        // anew.
        if (SetFlag(page, c, bit, n->value != 0))
          Restart(page, TIMER_INACTIVITY, INACTIVITY_SECONDS);
        return 1;
      }
      if (n->childCode == CHECKOUT_ERROR && n->notifyId == UI_ERROR_NOTIFY_CONFIRM) {
        // The count starts over, so the new request gets the full number of retries, and it is
        // sent at once instead of through the timer.
        c->notReady = 0;
        RequestSubtotal(page, c);
        return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE: Arrange(page, static_cast<const FrameArrangeRecord*>(data)); return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
