// The phone payment page (row "PhonePayment", state 6): the cart's direct
// product paid through the payment partner by telephone, in one of two
// methods. The method tiles, the price request, the methods' entry pages
// with the partner's instructions and links, and the help popup.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcstore.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storebrowse.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/ui.h"

namespace {

// Runs a page whose two method tiles and two entry pages glide on springs advanced by the render
// message. A tile click makes Choose request a price and disable the page behind a wait text; the
// reply arrives as an app record, and the page's PriceReply brings in the matching entry page and
// hands it the price. Submitting there sends the number up to the page, which issues the checkout.
// Message 70 sets the price on a tile but resets an entry page; entry pages take the reply as 71
// and the product's price as 72.
enum : int32_t {
  PHONE_TILE0  = 0,
  PHONE_TILE1  = 1,
  PHONE_ENTRY0 = 2,
  PHONE_ENTRY1 = 3,
  PHONE_WAIT   = 4,
  TILE_IMAGE   = 0,
  TILE_TEXT    = 1,
  TILE_PRICE   = 2,
  ENTRY_SUBMIT = 0,
  ENTRY_ICON1  = 1,
  ENTRY_ICON2  = 2,
  ENTRY_IMAGE3 = 3,
  ENTRY_IMAGE4 = 4,
  ENTRY_IMAGE5 = 5,
  ENTRY_NUMBER = 6,
  ENTRY_PRICE  = 7,
  ENTRY_NAME   = 8,
  ENTRY_STEPS  = 9,
  ENTRY_HELP   = 10,
  ENTRY_TEXT11 = 11,
  ENTRY_TEXT12 = 12,
  ENTRY_PRIVACY = 13,
  ENTRY_SUPPORT = 14,
  ENTRY_TERMS   = 15,
  ENTRY_POPUP   = 17,
  HELP_TEXT     = 7,
  HELP_CLOSE    = 14,
};
enum : uint32_t {
  // One past the two methods, 0 and 1, so "method > 1" reads as "nothing chosen".
  METHOD_NONE       = 2,
  TEXT_WAIT         = 41250,
  TEXT_SUBMIT       = 31,
  TEXT_STEPS_METHOD1 = 77599,
  TEXT_STEPS_METHOD0 = 63045,
  TEXT_HELP_STEPS   = 63377,
  TEXT_HELP_CLOSE   = 40,
  ART_ICON          = 200559,
  ART_HELP_CELLS    = 327195,
};
constexpr float FADE_SECONDS = 0.25f, ENTRY_WIDTH = 575, ENTRY_HEIGHT = 406, MARGIN = 25;

// A missing frame gives 0 x 0.
FramePoint Size(FrameId frame) {
  MathRect r = {0, 0, 0, 0};
  if (frame)
    FrameGetClientRect(&r, frame);
  return FramePoint{r.x1 - r.x0, r.y1 - r.y0};
}

// The width and height are the space offered; callers pass 1e6 where there should be no limit. A
// missing child measures 0 x 0, which lets the layout code below add up sizes without testing each
// child.
FramePoint Measure(FrameId frame, float width, float height) {
  FramePoint size = {0, 0};
  if (frame)
    FrameMeasure(&size, frame, FramePoint{width, height});
  return size;
}

// With a text id of 0 the control starts empty and is filled later by CTL_TEXTML_MSG_SET_CODED; a
// negative style leaves the control's own style alone.
FrameId MlText(FrameId parent, int32_t code, uint32_t textId, int32_t style) {
  FrameId text = FrameCreate(parent, 0x300, code, CtlTextMlProc, textId ? (uintptr_t)TextEncode(textId) : 0, nullptr);
  if (text && style >= 0)
    FrameSetTextStyle(text, (uint32_t)style);
  return text;
}

// ---------------------------------------------------------------------------
// Phone page.

struct Phone {
  // Children 0, 2, 1 and 3, in this order.
  MathSpring2 springs[4];
  // The server id of the cart's direct product, taken by SetUp. Submit buys this one and doesn't
  // ask the cart again.
  uint32_t    currentItem = 0;
  uint32_t    method      = METHOD_NONE;
};
// Entry i names the child that springs[i] moves. SpringOf and PhoneStep both rely on the two
// arrays having the same order.
const int32_t kSprung[4] = {PHONE_TILE0, PHONE_ENTRY0, PHONE_TILE1, PHONE_ENTRY1};

MathSpring2* SpringOf(Phone* p, int32_t code) {
  for (int i = 0; i < 4; ++i)
    if (kSprung[i] == code)
      return &p->springs[i];
  return nullptr;
}

// Sets position and target alike and leaves no motion, so the child is at its place from the next
// step on and stays there.
void Jump(Phone* p, int32_t code, float x, float y) {
  if (MathSpring2* s = SpringOf(p, code)) {
    *s = MathSpring2{FADE_SECONDS, {x, y}, {x, y}, {0, 0}};
  }
}
// Moves only the target. The child travels from wherever it is now during the following PhoneStep
// calls, so a Fly in mid-flight bends the path without a jump.
void Fly(Phone* p, int32_t code, float x, float y) {
  if (MathSpring2* s = SpringOf(p, code)) {
    s->target[0] = x;
    s->target[1] = y;
  }
}

FramePoint EntrySize() { return FramePoint{ENTRY_WIDTH, ENTRY_HEIGHT}; }
FramePoint TileSize(FrameId page, int32_t code) {
  FramePoint size = Measure(FrameGetChild(page, code), 1e6f, 1e6f);
  // A tile that is missing measures 0 wide; the stand-by size keeps the places computed from it
  // reasonable.
  return size.x > 0 ? size : FramePoint{128, 160};
}

// Everything out of sight, at once: the tiles below, the entry pages above
// (y grows upward).
void OffScreen(FrameId page, Phone* p) {
  const FramePoint W = Size(page), e = EntrySize();
  // An origin is a lower left corner. On a page 600 wide a tile 160 high goes to 198, -260, which
  // puts its upper edge 100 below the page.
  Jump(p, PHONE_TILE0, 0.33f * W.x, -100 - TileSize(page, PHONE_TILE0).y);
  Jump(p, PHONE_TILE1, 0.66f * W.x, -100 - TileSize(page, PHONE_TILE1).y);
  // The lower edge ends up one entry height, 406, above the top of the page.
  for (int32_t code : {PHONE_ENTRY0, PHONE_ENTRY1})
    Jump(p, code, (W.x - e.x) / 2, e.y + W.y);
}

// Sends the tiles to the middle of the page, centred at 33% and 66% of its width. On a 900 x 500
// page a 128 x 200 tile 0 goes to 233, 150 and tile 1 to 530, 150.
void ChoicePlaces(FrameId page, Phone* p) {
  const FramePoint W = Size(page);
  for (int32_t code : {PHONE_TILE0, PHONE_TILE1}) {
    const FramePoint t = TileSize(page, code);
    Fly(p, code, (code == PHONE_TILE0 ? 0.33f : 0.66f) * W.x - t.x / 2, W.y / 2 - t.y / 2);
  }
}

// Choosing the current method again does nothing, so a second click on the same tile sends no
// second request.
void Choose(FrameId page, Phone* p, uint32_t method) {
  if (method == p->method)
    return;
  p->method = method;
  if (method == METHOD_NONE) {
    OffScreen(page, p);
    ChoicePlaces(page, p);
    return;
  }
  StoreCart* cart = StoreGetCart();
  GcApiStorePhonePrice(cart ? StoreCartGetDirectServerId(cart) : 0, StorePhoneMethodFlag(method));
  // No other tile can be picked while the request is under way. PriceReply enables the page again,
  // whether the price is accepted or not.
  FrameEnable(page, false);
  // Any earlier wait frame goes first, so there is only one child with this code.
  if (FrameId old = FrameGetChild(page, PHONE_WAIT))
    FrameDestroy(old);
  if (FrameId wait = FrameCreate(page, 0x30, PHONE_WAIT, CtlTextProc, (uintptr_t)TextEncode(TEXT_WAIT), nullptr))
    FrameSubclass(wait, UiCtlDlgProc, 0);
}

// Puts the page at its starting point for the cart's direct product, at creation and again on each
// STORE_MSG_DIRECT_PURCHASE. Without a cart it changes nothing.
void SetUp(FrameId page, Phone* p) {
  StoreCart* cart = StoreGetCart();
  if (!cart)
    return;
  const uint32_t product = StoreCartGetDirectProduct(cart);
  // Set directly, before Choose below: if method 1 were still current from the last product,
  // Choose would return at once and no price would be requested.
  p->method              = METHOD_NONE;
  OffScreen(page, p);
  ChoicePlaces(page, p);
  // A listed product offers both tiles. For any other product the tiles are hidden and the page
  // goes straight to method 1, as if its tile had been clicked.
  const bool listed = StoreCartIsListed(product);
  StoreShowChild(page, PHONE_TILE0, listed);
  StoreShowChild(page, PHONE_TILE1, listed);
  if (!listed)
    Choose(page, p, 1);
  // The record behind p is freed with the page, so this test has to come before p is used again.
  if (!FrameIsValid(page))
    return;
  p->currentItem = StoreCartGetDirectServerId(cart);
  for (uint32_t method : {0u, 1u}) {
    StorePriceRecord price = {};
    // Method 0 shows the cart's B prices and method 1 its C prices. Tile and entry page get the
    // same record, in the cart's currency, even if the tiles are hidden.
    if (method == 0)
      StoreCartGetDirectPricesB(cart, price.prices);
    else
      StoreCartGetDirectPricesC(cart, price.prices);
    price.currency = cart->currency;
    if (FrameId tile = FrameGetChild(page, method == 0 ? PHONE_TILE0 : PHONE_TILE1))
      FrameSendMessage(tile, 70, &price, nullptr);
    if (FrameId entry = FrameGetChild(page, method == 0 ? PHONE_ENTRY0 : PHONE_ENTRY1))
      FrameSendMessage(entry, 72, &price, nullptr);
  }
}

void PriceReply(FrameId page, Phone* p, const FrameAppRecord* r) {
  StorePhonePrice price;
  const bool      ok = StorePhoneReadPrice(r->data, r->bytes, &price);
  // The page is released before the reply is judged, so a refused price does not leave it locked
  // behind the wait text.
  FrameEnable(page, true);
  if (FrameId wait = FrameGetChild(page, PHONE_WAIT))
    FrameDestroy(wait);
  // The method can be METHOD_NONE here: a new direct purchase during the wait runs SetUp, which
  // takes the choice back, and the old reply then finds no entry page to fill.
  if (!ok || p->method > 1) {
    LogMsg(1, "Store: phone price refused: result %u, currency %u, %u bytes, method %u", price.result, price.currency,
           r->bytes, p->method);
    // The untouched reply record goes to the parent, its length in the number argument.
    FrameNotify(page, 6, r->bytes, const_cast<void*>(r->data));
    return;
  }
  const FramePoint W = Size(page), e = EntrySize();
  for (int32_t code : {PHONE_TILE0, PHONE_TILE1}) {
    const FramePoint t = TileSize(page, code);
    // The tiles move to the left edge, one above the other. On a page 600 high tile 0 is centred
    // at 396 and tile 1 at 198; since y grows upward, tile 0 is the upper one.
    Fly(p, code, 10, (code == PHONE_TILE0 ? 0.66f : 0.33f) * W.y - t.y / 2);
  }
  const int32_t chosen = p->method == 0 ? PHONE_ENTRY0 : PHONE_ENTRY1;
  // The entry page not chosen returns to its place above the page, in case it was showing.
  Fly(p, chosen == PHONE_ENTRY0 ? PHONE_ENTRY1 : PHONE_ENTRY0, (W.x - e.x) / 2, e.y + W.y);
  // The chosen page is put far below and then rises to the centre. The order matters, because Jump
  // also sets the target and would cancel a Fly made before it.
  Jump(p, chosen, (W.x - e.x) / 2, -1500);
  Fly(p, chosen, (W.x - e.x) / 2, (W.y - e.y) / 2);
  if (FrameId entry = FrameGetChild(page, chosen)) {
    FrameShow(entry, true);
    // 70 clears the last number and unlocks the field, then 71 brings the new price. The entry
    // page is tested in between because handling the first message may end it.
    FrameSendMessage(entry, 70, nullptr, nullptr);
    if (FrameIsValid(entry))
      FrameSendMessage(entry, 71, &price, nullptr);
  }
}

void PhoneStep(FrameId page, Phone* p, float seconds) {
  for (int i = 0; i < 4; ++i) {
    MathSpringStep2(&p->springs[i], seconds);
    if (FrameId child = FrameGetChild(page, kSprung[i])) {
      // Codes from PHONE_ENTRY0 up are entry pages with a fixed size; tiles are measured on every
      // step, so a changed price text changes the tile's size too.
      const FramePoint size = kSprung[i] >= PHONE_ENTRY0 ? EntrySize() : TileSize(page, kSprung[i]);
      FrameSetRectOrigin(child, FramePoint{p->springs[i].value[0], p->springs[i].value[1]}, size);
    }
  }
}

// Sends the purchase for the item noted by SetUp. An id outside the catalog is logged and nothing
// is sent.
void Submit(FrameId page, Phone* p, int32_t entry, const wchar_t* number) {
  if (p->currentItem >= STORE_CATALOG_ITEMS) {
    LogMsg(1, "Store: phone purchase of server item %u refused", p->currentItem);
    return;
  }
  (void)page;
  // The second argument is 1 for method 0 and 0 for method 1, the reverse of the method's own
  // number. A null number is sent as an empty string.
  GcApiStorePhoneCheckout(p->currentItem, entry == PHONE_ENTRY0 ? 1 : 0, 1, number ? number : L"");
}

}  // namespace

// Creates the page's children and routes their notifications and the server's reply to the
// functions above.
int StorePhoneProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId page = hdr->frameId;
  Phone*        p    = StoreFrameData<Phone>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // Without a parameter slot nothing is created, and the later cases find no record and pass
      // their messages on.
      if (!hdr->param)
        break;
      p           = new Phone();
      *hdr->param = reinterpret_cast<uintptr_t>(p);
      // A tile's code is also its method number; entry pages get theirs by subtracting
      // PHONE_ENTRY0, which gives 0 and 1.
      for (int32_t code : {PHONE_TILE0, PHONE_TILE1})
        FrameCreate(page, 0x300, code, StorePhoneTileProc, (uintptr_t)code, nullptr);
      for (int32_t code : {PHONE_ENTRY0, PHONE_ENTRY1})
        FrameCreate(page, 0x300, code, StorePhoneEntryProc, (uintptr_t)(code - PHONE_ENTRY0), nullptr);
      FrameRegisterMessage(page, FRAME_MSG_RENDER);
      FrameRegisterMessage(page, FRAME_MSG_APP);
      FrameRegisterMessage(page, STORE_MSG_DIRECT_PURCHASE);
      // Comes last, since it measures the tiles and sends prices to all four children.
      SetUp(page, p);
      break;
    }
    case FRAME_MSG_DESTROY: StoreFreeFrameData<Phone>(hdr); break;
    case STORE_MSG_DIRECT_PURCHASE:
      if (p)
        SetUp(page, p);
      break;
    case FRAME_MSG_APP: {
      const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
      // Other app records are left for the next procedure.
      if (p && r && r->code == GC_RECORD_PHONE_PRICE) {
        PriceReply(page, p, r);
        return 1;
      }
      break;
    }
    case FRAME_MSG_RENDER:
      // A negative elapsed time is taken as zero, so the springs are not stepped backwards.
      if (p && data)
        PhoneStep(page, p, std::max(0.f, static_cast<const FrameRenderRecord*>(data)->elapsed));
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (!p || !n)
        break;
      if ((n->childCode == PHONE_TILE0 || n->childCode == PHONE_TILE1) && n->notifyId == 7) {
        // Works without a lookup because the tile codes 0 and 1 are the method numbers.
        Choose(page, p, (uint32_t)n->childCode);
        return 1;
      }
      // From a tile, notification 6 is a question: is this the chosen method? The answer, 1 or 0,
      // is written through the notification's data pointer.
      if ((n->childCode == PHONE_TILE0 || n->childCode == PHONE_TILE1) && n->notifyId == 6) {
        if (n->data)
          *static_cast<uint32_t*>(n->data) = p->method == (uint32_t)n->childCode ? 1 : 0;
        return 1;
      }
      if ((n->childCode == PHONE_ENTRY0 || n->childCode == PHONE_ENTRY1) && n->notifyId == 6) {
        Submit(page, p, n->childCode, static_cast<const wchar_t*>(n->data));
        return 1;
      }
      break;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Method tile.

int StorePhoneTileProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId tile = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // The creation parameter is the method; it selects the picture and the caption. Without
      // creation data the tile is method 0.
      const uint32_t method = data ? (uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam : 0;
      StoreImageSetArt(FrameCreate(tile, 0x300, TILE_IMAGE, CtlImgProc, 0, nullptr), method ? 329733 : 329731, 1, 1,
                       128, 128);
      FrameCreate(tile, 0x300, TILE_TEXT, CtlTextProc, (uintptr_t)TextEncode(method ? 71950 : 71949), nullptr);
      FrameCreate(tile, 0x300, TILE_PRICE, StorePriceTextProc, 0, nullptr);
      FrameSubclass(tile, StorePanelBorderProc, 0);
      FrameSubclass(tile, StoreHoverHighlightProc, 0);
      FrameSetMouseFlags(tile, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      break;
    }
    case 70:
      if (FrameId price = FrameGetChild(tile, TILE_PRICE))
        FrameSendMessage(price, STORE_PRICE_MSG_SET, data, nullptr);
      return 1;
    case FRAME_MSG_MOUSE_DOWN:
      if (data && static_cast<const FrameMouseMsg*>(data)->button == 0) {
        // 7 is the notification the page takes as a choice.
        FrameNotify(tile, 7, 0, nullptr);
        StorePlayClick();
        return 1;
      }
      break;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a   = static_cast<const FrameArrangeRecord*>(data);
      // Stacks picture, caption and price from the top down, each centred. With a height of 200
      // the picture's lower edge is at 72, and a caption 20 high then sits at 52.
      float                     top = a->clientHeight;
      for (int32_t code : {TILE_IMAGE, TILE_TEXT, TILE_PRICE}) {
        FrameId    child = FrameGetChild(tile, code);
        // The picture has a fixed size; the texts are measured with the height still left under
        // it.
        FramePoint size  = code == TILE_IMAGE ? FramePoint{128, 128} : Measure(child, a->clientWidth, top);
        top -= size.y;
        if (child)
          FrameSetRectOrigin(child, FramePoint{(a->clientWidth - size.x) / 2, top}, size);
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      // Starts from the picture and adds the texts below it. A caption of 180 x 20 and a price of
      // 90 x 16 make a tile of 180 x 164; narrower texts leave the width at 128.
      float               h = 128, w = 128;
      for (int32_t code : {TILE_TEXT, TILE_PRICE}) {
        const FramePoint s = Measure(FrameGetChild(tile, code), 256, 1e6f);
        h += s.y;
        w = std::max(w, s.x);
      }
      m->size[0] = w;
      m->size[1] = h;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Entry page.

namespace {

// An entry page's state between messages. Country and method pick the partner's links, so country
// has a value before any price reply. The text is kept because the help popup is opened later,
// when the reply itself is gone.
struct Entry {
  uint32_t           country = STORE_PHONE_GB;
  std::vector<wchar_t> text;  // the instructions of the last price reply
  uint32_t           method  = 0;
};

FrameId Edit(FrameId entry) {
  FrameId number = FrameGetChild(entry, ENTRY_NUMBER);
  return number;
}

bool NumberEmpty(FrameId entry) {
  // Zeroed first, so a missing edit control counts as empty.
  wchar_t number[STORE_PHONE_NUMBER_CHARS + 1] = {};
  if (FrameId edit = Edit(entry))
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, reinterpret_cast<void*>((uintptr_t)(STORE_PHONE_NUMBER_CHARS + 1)),
                     number);
  return number[0] == 0;
}

// Undoes the lock that a submit puts on the number field and clears the field for the next
// purchase.
void Reset(FrameId entry) {
  if (FrameId submit = FrameGetChild(entry, ENTRY_SUBMIT))
    FrameEnable(submit, false);
  if (FrameId edit = Edit(entry)) {
    FrameEnable(edit, true);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
  }
  // The button's state is taken from what the field really holds, by the same rule EntryNotify
  // applies after each change.
  if (FrameId submit = FrameGetChild(entry, ENTRY_SUBMIT))
    FrameEnable(submit, !NumberEmpty(entry));
}

// The partner's links of the direct product; a link without an address
// stays hidden (no address to open).
void ShowLinks(FrameId entry, const Entry* e) {
  StoreCart*     cart    = StoreGetCart();
  // The row depends on product, country and method, so the links are refreshed at creation, after
  // a price reply and after a new product's price.
  const int32_t  row     = StorePhoneLinkRow(cart ? StoreCartGetDirectProduct(cart) : STORE_CART_NONE, e->country,
                                             e->method);
  const struct {
    int32_t        code;
    StorePhoneLink link;
  } links[] = {{ENTRY_PRIVACY, STORE_PHONE_PRIVACY}, {ENTRY_SUPPORT, STORE_PHONE_SUPPORT}, {ENTRY_TERMS, STORE_PHONE_TERMS}};
  for (const auto& l : links) {
    wchar_t address[160];
    StoreShowChild(entry, l.code, StorePhoneLinkAddress(l.link, row, address, 160));
  }
}

// Finds the row again from the cart at the time of the click instead of storing it when the links
// were shown.
void OpenLink(const Entry* e, int32_t code) {
  StoreCart*           cart = StoreGetCart();
  const int32_t        row  = StorePhoneLinkRow(cart ? StoreCartGetDirectProduct(cart) : STORE_CART_NONE, e->country,
                                                e->method);
  // Every other code counts as the terms link; EntryNotify calls this for the three link codes
  // only.
  const StorePhoneLink link = code == ENTRY_PRIVACY ? STORE_PHONE_PRIVACY
                              : code == ENTRY_SUPPORT ? STORE_PHONE_SUPPORT
                                                      : STORE_PHONE_TERMS;
  wchar_t address[160];
  if (StorePhoneLinkAddress(link, row, address, 160))
    UiOpenUrlW(address);
  else
    LogMsg(1, "Store: no partner address for row %d", row);
  StorePlayClick();
}

// Takes over a price reply. The record is a local of the page's handler, so whatever is needed
// after this call is copied into the entry.
void PriceReply(FrameId entry, Entry* e, const StorePhonePrice* price) {
  if (!price)
    return;
  // The country comes first, because the picture and the links below depend on it.
  e->country          = StorePhoneCountry(price->country, e->country);
  const wchar_t* text = e->method == 1 ? price->text1 : price->text0;
  // The plus one copies the terminating zero as well, so data() can be passed on as an ordinary
  // string.
  e->text.assign(text, text + wcslen(text) + 1);
  if (FrameId steps = FrameGetChild(entry, ENTRY_STEPS))
    FrameSendMessage(steps, CTL_TEXTML_MSG_SET_CODED,
                     const_cast<wchar_t*>(TextEncodeF(e->method == 1 ? TEXT_STEPS_METHOD1 : TEXT_STEPS_METHOD0,
                                                      TEXT_PARAM_STR1, e->text.data(), 0)),
                     nullptr);
  // Only method 0 offers the help popup, and its extra picture appears for STORE_PHONE_GB alone.
  StoreShowChild(entry, ENTRY_HELP, e->method == 0);
  StoreShowChild(entry, ENTRY_IMAGE4, e->method == 0 && e->country == STORE_PHONE_GB);
  ShowLinks(entry, e);
}

void EntryCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  const FrameId entry = hdr->frameId;
  Entry*        e     = new Entry();
  *hdr->param         = reinterpret_cast<uintptr_t>(e);
  // Any nonzero creation parameter is taken as method 1.
  e->method           = c && c->createParam ? 1 : 0;
  if (FrameId submit = FrameCreate(entry, 0x20300, ENTRY_SUBMIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SUBMIT), nullptr))
    FrameEnable(submit, false);
  for (int32_t code : {ENTRY_ICON1, ENTRY_ICON2})
    StoreImageSetArt(FrameCreate(entry, 0x300, code, CtlImgProc, 0, nullptr), ART_ICON, 1, 1, 16, 16);
  StoreImageSetArt(FrameCreate(entry, 0x300, ENTRY_IMAGE3, CtlImgProc, 0, nullptr), 329739, 1, 1, 128, 128);
  StoreImageSetArt(FrameCreate(entry, 0x300, ENTRY_IMAGE4, CtlImgProc, 0, nullptr), 329737, 0.8671875f, 0.84375f, 222, 27);
  StoreImageSetArt(FrameCreate(entry, 0x300, ENTRY_IMAGE5, CtlImgProc, 0, nullptr), 329735, 1.0f, 0.6875f, 128, 44);
  // The limit equals the buffer size used wherever the number is read, STORE_PHONE_NUMBER_CHARS +
  // 1.
  if (FrameId edit = FrameCreate(entry, 0x800300, ENTRY_NUMBER, UiCtlEditProc, 0, nullptr))
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, reinterpret_cast<void*>((uintptr_t)(STORE_PHONE_NUMBER_CHARS + 1)),
                     nullptr);
  if (FrameId price = FrameCreate(entry, 0x300, ENTRY_PRICE, StorePriceTextProc, 0, nullptr))
    FrameSetTextStyle(price, 7);
  // Name and instructions start empty: message 72 brings the name, message 71 the instructions.
  MlText(entry, ENTRY_NAME, 0, 7);
  MlText(entry, ENTRY_STEPS, 0, 7);
  const struct {
    int32_t  code;
    uint32_t text;
  } texts[] = {{ENTRY_HELP, 63256}, {ENTRY_TEXT11, 78153}, {ENTRY_TEXT12, 63046},
               {ENTRY_PRIVACY, 63437}, {ENTRY_SUPPORT, 68152}, {ENTRY_TERMS, 63436}};
  for (const auto& t : texts)
    MlText(entry, t.code, t.text, -1);
  // Stays hidden until a price reply has settled the country.
  StoreShowChild(entry, ENTRY_IMAGE4, false);
  ShowLinks(entry, e);
  FrameSubclass(entry, StorePanelBorderProc, 0);
  // Without this the page would not hear that a purchase is done, and the number field would stay
  // locked after a submit.
  FrameRegisterMessage(entry, STORE_MSG_PURCHASE_DONE);
}

// Reacts to the entry page's children. The submit button acts on notification 6, the help and link
// texts on 7.
void EntryNotify(const FrameMsgHdr* hdr, Entry* e, const FrameNotifyRecord* n) {
  const FrameId entry = hdr->frameId;
  switch (n->childCode) {
    case ENTRY_NUMBER:
      if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
        if (FrameId submit = FrameGetChild(entry, ENTRY_SUBMIT))
          FrameEnable(submit, !NumberEmpty(entry));
      return;
    case ENTRY_SUBMIT: {
      if (n->notifyId != 6)
        return;
      FrameBroadcastMessage(STORE_MSG_PHONE_SUBMITTED, nullptr, nullptr);
      // The broadcast reaches other frames, and one of them may close the page; e and the children
      // would then be gone.
      if (!FrameIsValid(entry))
        return;
      // Button and field are disabled before the number goes out, so one number is not submitted
      // twice. Reset enables the field again.
      if (FrameId submit = FrameGetChild(entry, ENTRY_SUBMIT))
        FrameEnable(submit, false);
      wchar_t number[STORE_PHONE_NUMBER_CHARS + 1] = {};
      if (FrameId edit = Edit(entry)) {
        FrameEnable(edit, false);
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT,
                         reinterpret_cast<void*>((uintptr_t)(STORE_PHONE_NUMBER_CHARS + 1)), number);
      }
      // The number is a local buffer, so the page has to use it during this call; StorePhoneProc
      // does so by calling Submit at once.
      FrameNotify(entry, 6, 0, number);
      StorePlayClick();
      return;
    }
    case ENTRY_HELP:
      if (n->notifyId != 7)
        return;
      // A popup still open, or still fading out, keeps a second one from being made.
      if (!FrameGetChild(entry, ENTRY_POPUP)) {
        // The popup gets a pointer into e->text, which the next price reply may replace, so it may
        // read it only while it is being created.
        const wchar_t* text = e->text.empty() ? L"" : e->text.data();
        FrameCreate(entry, 0x30, ENTRY_POPUP, StorePhoneHelpProc, (uintptr_t)text, nullptr);
        FrameFadeOpacity(entry, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
      }
      StorePlayClick();
      return;
    case ENTRY_PRIVACY:
    case ENTRY_SUPPORT:
    case ENTRY_TERMS:
      if (n->notifyId == 7)
        OpenLink(e, n->childCode);
      return;
    default: return;
  }
}

// Inside a margin of 25, half a line height apart (y grows upward): the
// method's picture, the icons, price and name along the top; the picture and
// instructions; the submit button with the number below it, then the help
// and notice texts; the links and the last text along the bottom.
void EntryArrange(FrameId entry, const FrameArrangeRecord* a) {
  const float m = FrameGetFontHeight(entry) / 2, W = a->clientWidth - 2 * MARGIN;
  float       top = a->clientHeight - MARGIN;
  // Places a child if it exists. The gaps are added by the callers, so a missing child still
  // leaves its spacing.
  auto put = [&](int32_t code, float x, float y, FramePoint size) {
    if (FrameId child = FrameGetChild(entry, code))
      FrameSetRectOrigin(child, FramePoint{x, y}, size);
  };
  put(ENTRY_IMAGE5, MARGIN, top - 44, FramePoint{128, 44});
  put(ENTRY_ICON2, MARGIN + 128 + m, top - 16, FramePoint{16, 16});
  // With a client width of 575 and m at 8, W is 525, textX 185 and textW 365, which ends at 550,
  // exactly the right margin. The max keeps a very narrow page from giving a negative width.
  const float      textX = MARGIN + 128 + 2 * m + 16, textW = std::max(0.f, W - 128 - 2 * m - 16);
  const FramePoint price = Measure(FrameGetChild(entry, ENTRY_PRICE), textW, top);
  const FramePoint name  = Measure(FrameGetChild(entry, ENTRY_NAME), textW, top);
  put(ENTRY_PRICE, textX, top - price.y, FramePoint{textW, price.y});
  put(ENTRY_NAME, textX, top - price.y - name.y, FramePoint{textW, name.y});
  // The row is as high as its taller side: a price and a name of 20 each make 40, so the picture's
  // 44 counts.
  top -= std::max(44.f, price.y + name.y) + m;
  put(ENTRY_IMAGE3, MARGIN, top - 128, FramePoint{128, 128});
  const float      stepsX = MARGIN + 128 + m, stepsW = std::max(0.f, W - 128 - m);
  const FramePoint steps  = Measure(FrameGetChild(entry, ENTRY_STEPS), stepsW, top);
  put(ENTRY_STEPS, stepsX, top - steps.y, FramePoint{stepsW, steps.y});
  // From here y walks down the column to the right of the picture, each child placed by its lower
  // edge.
  float y = top - steps.y - m;
  const FramePoint submit = Measure(FrameGetChild(entry, ENTRY_SUBMIT), stepsW, top);
  put(ENTRY_SUBMIT, stepsX, y - submit.y, submit);
  y -= submit.y + m;
  const FramePoint number = Measure(FrameGetChild(entry, ENTRY_NUMBER), stepsW, top);
  // The number field is never wider than 200, even where the column has more room.
  put(ENTRY_NUMBER, stepsX, y - number.y, FramePoint{std::min(stepsW, 200.f), number.y});
  y -= number.y + m;
  for (int32_t code : {ENTRY_HELP, ENTRY_TEXT11}) {
    const FramePoint s = Measure(FrameGetChild(entry, code), stepsW, top);
    put(code, stepsX, y - s.y, FramePoint{stepsW, s.y});
    y -= s.y + m;
  }
  // The bottom block is stacked upward from the margin and does not depend on where the column
  // above ended.
  float            bottom = MARGIN;
  const FramePoint t12    = Measure(FrameGetChild(entry, ENTRY_TEXT12), W, top);
  put(ENTRY_TEXT12, MARGIN, bottom, FramePoint{W, t12.y});
  bottom += t12.y + m;
  float x = MARGIN, linksHigh = 0;
  // Each link has a fixed third of the width, 175 of 525, so a hidden link leaves its column empty
  // and the others stay where they are.
  for (int32_t code : {ENTRY_TERMS, ENTRY_PRIVACY, ENTRY_SUPPORT}) {
    const FramePoint s = Measure(FrameGetChild(entry, code), W / 3, top);
    put(code, x, bottom, FramePoint{W / 3, s.y});
    x += W / 3;
    linksHigh = std::max(linksHigh, s.y);
  }
  bottom += linksHigh + m;
  put(ENTRY_ICON1, MARGIN, bottom, FramePoint{16, 16});
  put(ENTRY_IMAGE4, MARGIN + 16 + m, bottom, FramePoint{222, 27});
  if (FrameId popup = FrameGetChild(entry, ENTRY_POPUP)) {
    // The popup is centred on the whole client area, margins included.
    const FramePoint s = Measure(popup, a->clientWidth, a->clientHeight);
    FrameSetRectOrigin(popup, FramePoint{(a->clientWidth - s.x) / 2, (a->clientHeight - s.y) / 2}, s);
  }
}

}  // namespace

// The entry page's procedure. The page sends 72 when a product is set up, and 70 followed by 71
// when a price reply brings the entry page in.
int StorePhoneEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId entry = hdr->frameId;
  Entry*        e     = StoreFrameData<Entry>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      if (hdr->param)
        EntryCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY: StoreFreeFrameData<Entry>(hdr); break;
    case 70:
    // Both reset the page, but only 70 ends here; the registered message goes on to the next
    // procedure.
    case STORE_MSG_PURCHASE_DONE: Reset(entry); if (hdr->msgId == 70) return 1; break;
    case 71:
      if (e)
        PriceReply(entry, e, static_cast<const StorePhonePrice*>(data));
      return 1;
    case 72: {
      if (FrameId price = FrameGetChild(entry, ENTRY_PRICE))
        FrameSendMessage(price, STORE_PRICE_MSG_SET, data, nullptr);
      StoreCart*               cart = StoreGetCart();
      // Without a cart or a product row the name is cleared, so the last product's name does not
      // stay beside a new price.
      const ConstStoreProduct* row  = cart ? ConstStoreFindProduct(StoreCartGetDirectProduct(cart)) : nullptr;
      if (FrameId name = FrameGetChild(entry, ENTRY_NAME))
        FrameSendMessage(name, CTL_TEXTML_MSG_SET_CODED, const_cast<wchar_t*>(row ? TextEncode(row->name) : L""), nullptr);
      if (e)
        ShowLinks(entry, e);
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      // Child notifications stop here, including those EntryNotify ignores.
      if (e && data) {
        EntryNotify(hdr, e, static_cast<const FrameNotifyRecord*>(data));
        return 1;
      }
      break;
    case FRAME_MSG_ARRANGE: EntryArrange(entry, static_cast<const FrameArrangeRecord*>(data)); return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      // EntrySize uses the same two constants to place the page, so both must keep the same size.
      m->size[0]            = ENTRY_WIDTH;
      m->size[1]            = ENTRY_HEIGHT;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Help popup: six cells of the partner's pictures with their texts, and a
// close button.

int StorePhoneHelpProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId popup = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // The creation parameter is the caller's instruction text. It is used only inside this case
      // and may be null.
      const wchar_t* steps = data ? reinterpret_cast<const wchar_t*>(static_cast<const FrameCreateRecord*>(data)->createParam)
                                  : nullptr;
      for (int32_t i = 0; i < 6; ++i)
        if (FrameId cell = FrameCreate(popup, 0x300, i, CtlImgProc, 0, nullptr)) {
          wchar_t name[3];
          // If the art has no name the cell stays without a picture, and its text is still shown.
          if (!StoreArtName(ART_HELP_CELLS, name))
            continue;
          if (HGrMaterial material = StoreCreateArtMaterial(name, false)) {
            // Each cell shows an 83 x 60 piece of a strip 512 wide. Cell 2 starts at 166 / 512,
            // and the six cells together use 498 of the 512.
            CtlImgDescription desc = {material, 83.0f / 512, 60.0f / 64, 83.0f * (float)i / 512, 0, 83, 60};
            CtlImgSetImage(cell, &desc);
            HandleRelease(material);
          }
        }
      if (FrameId text = MlText(popup, HELP_TEXT, 0, -1))
        FrameSendMessage(text, CTL_TEXTML_MSG_SET_CODED,
                         const_cast<wchar_t*>(TextEncodeF(TEXT_HELP_STEPS, TEXT_PARAM_STR1, steps ? steps : L"", 0)),
                         nullptr);
      const uint32_t texts[] = {63426, 63427, 63433, 63434, 63435};
      // These five take the codes 8 to 12 after HELP_TEXT, so cell i always has its text at
      // HELP_TEXT + i, the rule the layout below uses.
      for (int32_t i = 0; i < 5; ++i)
        MlText(popup, 8 + i, texts[i], -1);
      if (FrameId close = FrameCreate(popup, 0x26300, HELP_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_HELP_CLOSE), nullptr))
        FrameSetClassFlags(close, UiCtlBtnProc, 2, 0);
      FrameSubclass(popup, UiCtlDlgProc, 0);
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (n && n->childCode == HELP_CLOSE && n->notifyId == 6) {
        StorePlayClick();
        // The fade destroys the popup when it ends; after that the help text can open a new one.
        FrameFadeOpacity(popup, 1, 0, FADE_SECONDS, FRAME_FADE_DESTROY);
        return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // A column is 150 for the text plus one gap; the 83 wide picture stands at its left edge.
      const float               m = FrameGetFontHeight(popup) / 2, col = 150 + m;
      const FramePoint          close = Measure(FrameGetChild(popup, HELP_CLOSE), a->clientWidth, a->clientHeight);
      float                     top   = a->clientHeight - m;
      for (int32_t row = 0; row < 2; ++row) {
        float rowHigh = 0;
        for (int32_t c = 0; c < 3; ++c) {
          const int32_t i = row * 3 + c;
          const float   x = m + c * col;
          if (FrameId cell = FrameGetChild(popup, i))
            FrameSetRectOrigin(cell, FramePoint{x, top - 60}, FramePoint{83, 60});
          const FramePoint t = Measure(FrameGetChild(popup, HELP_TEXT + i), 150, top);
          if (FrameId text = FrameGetChild(popup, HELP_TEXT + i))
            FrameSetRectOrigin(text, FramePoint{x, top - 60 - t.y}, FramePoint{150, t.y});
          // The longest text sets the height of the row: texts of 30, 45 and 15 under the 60 high
          // pictures give 105.
          rowHigh = std::max(rowHigh, 60 + t.y);
        }
        top -= rowHigh + m;
      }
      if (FrameId btn = FrameGetChild(popup, HELP_CLOSE))
        FrameSetRectOrigin(btn, FramePoint{a->clientWidth - m - close.x, m}, close);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      // Follows the same steps as the arrange case, with texts again 150 wide, so a change to one
      // has to be made in the other.
      const float         h = FrameGetFontHeight(popup) / 2;
      float               high = h;
      for (int32_t row = 0; row < 2; ++row) {
        float rowHigh = 0;
        for (int32_t c = 0; c < 3; ++c)
          rowHigh = std::max(rowHigh, 60 + Measure(FrameGetChild(popup, HELP_TEXT + row * 3 + c), 150, 1e6f).y);
        high += rowHigh + h;
      }
      high += Measure(FrameGetChild(popup, HELP_CLOSE), 1e6f, 1e6f).y + h;
      // With h at 8 the width is 498. The last column's text ends at 8 + 2 x 158 + 150 = 474,
      // which leaves 24 free on the right.
      m->size[0] = 450 + 6 * h;
      m->size[1] = high;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
