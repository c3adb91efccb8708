// The product details page and the category grid of the shop page: one
// product's description, price, refusal and buttons (with the skill list
// of skill-unlock packs), and the sliding grid of the category's tiles.
#include <algorithm>
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storeart.h"
#include "ov/ui/store/storebrowse.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/ui.h"
#include "ov/ui/uilang.h"

namespace {

// Three frames share this enum: the details page, the grid and the grid's header. Child codes
// count per parent, so the zeros don't clash.
enum : int32_t {
  DETAILS_ADD         = 0,
  DETAILS_DIRECT      = 1,
  DETAILS_PICTURE     = 2,
  DETAILS_REFUSAL     = 3,
  DETAILS_PRICE       = 4,
  DETAILS_BADGE0      = 5,
  DETAILS_BADGE1      = 6,
  DETAILS_DESCRIPTION = 7,
  DETAILS_SKILLS_BTN  = 8,
  DETAILS_SKILLS      = 9,
  GRID_VIEW           = 0,
  HEADER_TEXT         = 0,
  HEADER_ICON         = 1,
};
enum : uint32_t {
  TEXT_ADD        = 32948,
  TEXT_DIRECT     = 71948,
  TEXT_REFUSAL    = 54242,
  TEXT_SKILLS     = 54218,
  REFUSAL_COLOUR  = 0xFFFC423Bu,
  ART_ICON        = 200559,
};
// FADE_GRID sets both the grid's slide spring and the fade of the header title, so changing it
// changes the two together.
constexpr float FADE_GRID = 0.125f, PICTURE_SIZE = 128;

// An absent or hidden child measures 0 x 0, so the measuring code can add up children without
// first asking which are shown.
FramePoint Measure(FrameId parent, int32_t code, float width, float height) {
  FramePoint size = {0, 0};
  FrameId    child = FrameGetChild(parent, code);
  if (child && FrameIsShown(child))
    FrameMeasure(&size, child, FramePoint{width, height});
  return size;
}

bool Shown(FrameId parent, int32_t code) {
  FrameId child = FrameGetChild(parent, code);
  return child && FrameIsShown(child);
}

// ---------------------------------------------------------------------------
// Details page.

struct Details {
  // The code shown last. Handlers that act on it compare it with STORE_PRODUCTS first, because it
  // starts as a value that stands for no product.
  uint32_t product = STORE_SHOP_PRODUCT_NONE;
  bool     artReady[4] = {};
};

// A code without a table row gives kind 0, which takes the general layout path in DetailsArrange.
uint32_t Kind(uint32_t product) {
  const ConstStoreProduct* row = ConstStoreFindProduct(product);
  return row ? row->kind : 0;
}

// Applies the cart's verdict on the product to the buttons, the price and the refusal text.
// Without a cart, or with a code out of range, the children stay as they were. ShowProduct calls
// it, and so does the add button once the cart has changed.
void UpdateButtons(FrameId page, uint32_t product) {
  StoreCart* cart = StoreGetCart();
  if (!cart || product >= STORE_PRODUCTS)
    return;
  const uint32_t            refusal = StoreCartGetRefusal(cart, product);
  const bool                inCart  = StoreCartIndexOf(cart, product) != 0xFFFFFFFFu;
  // StoreDetailsRefusalFor turns the refusal code, the product and its presence in the cart into
  // one record, so the children below can't disagree about the product's state.
  const StoreDetailsRefusal r       = StoreDetailsRefusalFor(refusal, product, inCart);
  if (FrameId add = FrameGetChild(page, DETAILS_ADD))
    FrameEnable(add, r.addEnabled);
  if (FrameId direct = FrameGetChild(page, DETAILS_DIRECT)) {
    // The direct button is enabled under the same condition as the add button, but it disappears
    // entirely for a product that is not listed.
    FrameEnable(direct, r.addEnabled);
    FrameShow(direct, StoreCartIsListed(product));
  }
  StoreShowChild(page, DETAILS_PRICE, r.priceShown);
  if (FrameId text = FrameGetChild(page, DETAILS_REFUSAL)) {
    FrameShow(text, r.textShown);
    // When the refusal names a chapter, that chapter's coded text is nested as segment 1 of the
    // refusal text; otherwise the text is encoded without parameters.
    if (r.textShown)
      CtlTextSetCodedText(text, r.chapterText ? TextEncodeF(r.text, TEXT_PARAM_SEG1, TextEncode(r.chapterText), 0)
                                              : TextEncode(r.text));
  }
}

// Fills the page for one product and remembers its code. Message 70, cart broadcasts and region
// changes all arrive here, so it must be repeatable for the product already shown. An unknown code
// leaves the page unchanged and is logged, except for the value that means no product.
void ShowProduct(const FrameMsgHdr* hdr, uint32_t product) {
  Details* d    = StoreFrameData<Details>(hdr);
  FrameId  page = hdr->frameId;
  const ConstStoreProduct* row = ConstStoreFindProduct(product);
  if (!d || !row) {
    if (product != STORE_SHOP_PRODUCT_NONE)
      LogMsg(1, "Store: details of product %u refused", product);
    return;
  }
  // Stored before any child is touched, so a message that arrives while the page is being filled
  // already finds the new code.
  d->product = product;
  UpdateButtons(page, product);
  if (!FrameIsValid(page))
    return;

  StoreCart*       cart = StoreGetCart();
  StorePriceRecord price = {};
  StoreGetListPrices(product, price.prices);
  price.currency = cart ? cart->currency : 0;
  // The currency is checked against the table size here because both branches below use it as an
  // index into prices.
  if (cart && StoreCartIsOnSale(cart, product, false) && price.currency < STORE_CURRENCIES) {
    // Product 63 has a second sale test. When that holds, the list price becomes the was price and
    // the amounts are halved: a list price of 20 shows as 10 with a was price of 20. The was price
    // must be read before the loop halves the array. For other sales the list price stays as the
    // amount shown and the regular price is worked out from it.
    if (product == 63 && StoreCartIsOnSale(cart, 63, true)) {
      price.wasPrice = price.prices[price.currency];
      for (float& p : price.prices)
        p *= 0.5f;
    } else {
      price.wasPrice = StoreCartGetRegularPrice(cart, price.prices[price.currency]);
    }
  }
  StoreShowChild(page, DETAILS_BADGE0, false);
  StoreShowChild(page, DETAILS_BADGE1, false);
  if (FrameId text = FrameGetChild(page, DETAILS_PRICE))
    FrameSendMessage(text, STORE_PRICE_MSG_SET, &price, nullptr);

  // Index 0 is the product's main image and 1 to 3 are its further art. The description text
  // refers to the first three by number parameter.
  const uint32_t art[4] = {row->image, row->art[0], row->art[1], row->art[2]};
  for (int i = 0; i < 4; ++i)
    d->artReady[i] = art[i] && StoreArtIsReady(art[i]);

  const wchar_t* shortName = TextEncode(row->shortName);
  const wchar_t* text      = nullptr;
  // Kind 3 is the skill pack: its description also needs the skill counts, and it has the skills
  // button and the picture that the other kinds hide.
  if (row->kind == 3) {
    // The skill list takes the product through message 70 and writes its two counts here; they
    // stay 0 when the list does not exist.
    uint32_t counts[2] = {0, 0};
    if (FrameId skills = FrameGetChild(page, DETAILS_SKILLS))
      FrameSendMessage(skills, 70, reinterpret_cast<void*>((uintptr_t)product), counts);
    // Sending the message ran another frame's code. If the page went away meanwhile, its Details
    // were deleted with it, so nothing of either may be used.
    if (!FrameIsValid(page))
      return;
    // The number parameters differ from those of other kinds: the third is the total of skills,
    // followed by the two counts, and the third art id moves to the sixth place. Counts of 3 and 2
    // are passed as 5, 3, 2. The closing 0 ends the parameter list.
    text = TextEncodeF(row->description, TEXT_PARAM_NUM1, art[0], TEXT_PARAM_NUM1 + 1, art[1], TEXT_PARAM_NUM1 + 2,
                       counts[0] + counts[1], TEXT_PARAM_NUM1 + 3, counts[0], TEXT_PARAM_NUM1 + 4, counts[1],
                       TEXT_PARAM_NUM1 + 5, art[2], TEXT_PARAM_SEG1, shortName, 0);
    if (FrameId btn = FrameGetChild(page, DETAILS_SKILLS_BTN)) {
      FrameShow(btn, true);
      // The list is hidden further down without a press of this button, so the button is told.
      // StoreDetailsProc sends the same message when it hides the list.
      CtlSendValue(btn, 71, 0);
    }
    if (FrameId picture = FrameGetChild(page, DETAILS_PICTURE)) {
      FrameShow(picture, true);
      StoreImageSetArt(picture, art[3], 1, 1, PICTURE_SIZE, PICTURE_SIZE);
    }
  } else {
    // Here the third art id is the third number parameter, so a description written for kind 3
    // can't be used with this call, nor the reverse.
    text = TextEncodeF(row->description, TEXT_PARAM_NUM1, art[0], TEXT_PARAM_NUM1 + 1, art[1], TEXT_PARAM_NUM1 + 2,
                       art[2], TEXT_PARAM_SEG1, shortName, 0);
    StoreShowChild(page, DETAILS_SKILLS_BTN, false);
    StoreShowChild(page, DETAILS_PICTURE, false);
  }
  if (FrameId description = FrameGetChild(page, DETAILS_DESCRIPTION))
    FrameSendMessage(description, CTL_TEXTML_MSG_SET_CODED, const_cast<wchar_t*>(text), nullptr);
  // The skill list closes on each pass through here, including the refresh that follows a cart
  // message for the same product.
  StoreShowChild(page, DETAILS_SKILLS, false);
  FrameInvalidate(page);
  // Texts and visible children may have changed, and the page's height is computed from them.
  FrameInvalidateSize(page);
}

// Makes the page's data and children. No product is chosen yet, so the texts are placeholders
// until ShowProduct fills them.
void DetailsCreate(const FrameMsgHdr* hdr) {
  const FrameId page = hdr->frameId;
  if (hdr->param)
    *hdr->param = reinterpret_cast<uintptr_t>(new Details());
  FrameCreate(page, 0x20302, DETAILS_ADD, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_ADD), nullptr);
  FrameCreate(page, 0x20302, DETAILS_DIRECT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_DIRECT), nullptr);
  FrameCreate(page, 0x300, DETAILS_PICTURE, CtlImgProc, 0, nullptr);
  if (FrameId refusal = FrameCreate(page, 0x301, DETAILS_REFUSAL, CtlTextProc, (uintptr_t)TextEncode(TEXT_REFUSAL), nullptr)) {
    FrameSetTextStyle(refusal, 7);
    const uint32_t colour = REFUSAL_COLOUR;
    CtlTextSetColor(refusal, &colour);
  }
  StoreCart*       cart  = StoreGetCart();
  // Zero prices in the cart's currency, or in currency 0 without a cart, serve until the first
  // product sends a real record.
  StorePriceRecord first = {};
  first.currency         = cart ? cart->currency : 0;
  if (FrameId price = FrameCreate(page, 0x300, DETAILS_PRICE, StorePriceTextProc, (uintptr_t)&first, nullptr))
    FrameSetTextStyle(price, 7);
  // The index doubles as the create parameter that picks the badge's text. Both badges start
  // hidden.
  for (int32_t i = 0; i < 2; ++i)
    if (FrameId badge = FrameCreate(page, 0x300, DETAILS_BADGE0 + i, StoreBadgeProc, (uintptr_t)i, nullptr))
      FrameShow(badge, false);
  FrameCreate(page, 0x300, DETAILS_DESCRIPTION, CtlTextMlProc, 0, nullptr);
  FrameCreate(page, 0x8301, DETAILS_SKILLS_BTN, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SKILLS), nullptr);
  // The skill list gets the dialog procedure as a subclass and its own layer, because
  // DetailsArrange lays it across the other children rather than among them.
  if (FrameId skills = FrameCreate(page, 0x300, DETAILS_SKILLS, StoreSkillListProc, 0, nullptr)) {
    FrameSubclass(skills, UiCtlDlgProc, 1);
    FrameSetLayer(skills, 1);
    FrameShow(skills, false);
  }
  // The page must register for these broadcasts to receive them; a new case for one in
  // StoreDetailsProc needs its entry here as well.
  for (uint32_t msg : {STORE_MSG_ADDED, STORE_MSG_REMOVED, STORE_MSG_QUANTITY, STORE_MSG_REGION_REPLACED,
                       STORE_MSG_REGION_APPLIED})
    FrameRegisterMessage(page, msg);
}

// The description's links: by number and product.
void DetailsLink(uint32_t product, uint32_t n) {
  // The target may depend on the player's home territory. A result of 0 means the link leads
  // nowhere and nothing is opened.
  const uint32_t link = StoreDetailsLink(product, n, GcApiGetHomeTerritory());
  if (link)
    UiOpenUrlById(link);
}

// Handles the children's notifications: 6 from the three buttons and 7 from the description, where
// the value is the number of the link. Other combinations are ignored.
void DetailsNotify(const FrameMsgHdr* hdr, const FrameNotifyRecord* n) {
  Details* d    = StoreFrameData<Details>(hdr);
  FrameId  page = hdr->frameId;
  if (!d)
    return;
  switch (n->childCode) {
    case DETAILS_ADD: {
      if (n->notifyId != 6 || d->product >= STORE_PRODUCTS)
        return;
      const ConstStoreProduct* row = ConstStoreFindProduct(d->product);
      // Only the start of the flight is known on this page; the end place and size stay 0 in the
      // record handed to the parent.
      StoreFlight flight           = {};
      flight.fileId                = row ? row->image : 0;
      // The description's place in the page's client (rectangles are the
      // screen's).
      if (FrameId description = FrameGetChild(page, DETAILS_DESCRIPTION)) {
        MathRect r = {}, client = {};
        FrameGetRect(&r, description);
        FrameGetClientRect(&client, page);
        // Subtracting the client's corner makes the place relative to the page: a description at
        // screen x 420 in a client starting at 400 gives 20.
        flight.startX      = r.x0 - client.x0;
        flight.startY      = r.y0 - client.y0;
        flight.startWidth  = r.x1 - r.x0;
        flight.startHeight = r.y1 - r.y0;
      }
      // The record lives on the stack, so its pointer is good only during this call. The
      // description's place is taken before the cart changes, since the resulting refresh may lay
      // the page out again.
      FrameNotify(page, 6, 0, &flight);
      if (!FrameIsValid(page))
        return;
      if (StoreCart* cart = StoreGetCart())
        StoreCartAdd(cart, d->product);
      if (!FrameIsValid(page))
        return;
      // The cart has changed, so the add button and the refusal are worked out again with the
      // product's new state.
      UpdateButtons(page, d->product);
      StorePlayClick();
      return;
    }
    case DETAILS_DIRECT:
      if (n->notifyId == 6 && d->product < STORE_PRODUCTS) {
        if (StoreCart* cart = StoreGetCart())
          StoreCartSetDirectProduct(cart, d->product);
        StorePlayClick();
      }
      return;
    case DETAILS_SKILLS_BTN:
      if (n->notifyId == 6) {
        // The button toggles the list: a second press hides it again.
        if (FrameId skills = FrameGetChild(page, DETAILS_SKILLS))
          FrameShow(skills, !FrameIsShown(skills));
        FrameInvalidateSize(page);
        StorePlayClick();
      }
      return;
    case DETAILS_DESCRIPTION:
      if (n->notifyId == 7)
        DetailsLink(d->product, n->value);
      return;
    default: return;
  }
}

// The region's variant of the product shown.
void DetailsRegion(const FrameMsgHdr* hdr, uint32_t msgId, const void* data) {
  // A replacement message names an old and a new code and matters only if the old one is on show.
  // An applied region instead compares the product's own region with the current one.
  Details* d = StoreFrameData<Details>(hdr);
  if (!d || d->product >= STORE_PRODUCTS)
    return;
  if (msgId == STORE_MSG_REGION_REPLACED) {
    const StoreCartReplacedMsg* m = static_cast<const StoreCartReplacedMsg*>(data);
    if (m && m->oldCode == d->product)
      ShowProduct(hdr, m->newCode);
    return;
  }
  const uint32_t           region = ConstStoreGetRegion(GcApiGetHomeTerritory(), UiLanguageGet(0));
  const ConstStoreProduct* row    = ConstStoreFindProduct(d->product);
  // Region 0 marks a product that needs no variant, so it stays. A product of region 2 while
  // region 1 is current is exchanged for its variant.
  if (row && row->region != region && row->region != 0)
    ShowProduct(hdr, StoreDetailsRegionVariant(d->product, region));
}

// Top to bottom by the product's kind (y grows upward): the description,
// the picture, then the buttons, the refusal and the price.
void DetailsArrange(const FrameMsgHdr* hdr, const FrameArrangeRecord* a) {
  const Details* d    = StoreFrameData<Details>(hdr);
  const FrameId  page = hdr->frameId;
  const float    m    = FrameGetFontHeight(page) / 2, W = a->clientWidth;
  const uint32_t kind = d ? Kind(d->product) : 0;
  // Tracks the lower edge of what has been placed so far; each child placed moves it down.
  float          top  = a->clientHeight - m;
  // Lowers top by the child's height and puts the child's bottom edge there: with top at 400 and a
  // height of 128 it covers 272 to 400. A hidden child moves nothing and returns 0. The returned
  // width is the measured one even when fill stretches the child, so columns can be sized from it.
  auto place = [&](int32_t code, float x, float width, bool fill) {
    FrameId child = FrameGetChild(page, code);
    if (!child || !FrameIsShown(child))
      return 0.f;
    FramePoint size = Measure(page, code, width, top);
    // The picture's slot is fixed, whatever the image control measures.
    if (code == DETAILS_PICTURE)
      size = {PICTURE_SIZE, PICTURE_SIZE};
    top -= size.y;
    FrameSetRectOrigin(child, FramePoint{x, top}, FramePoint{fill ? width : size.x, size.y});
    return size.x;
  };
  // Kind 1 lets the description start at the page's edge; the others keep the margin.
  const float left = kind == 1 ? 0 : m;
  place(DETAILS_DESCRIPTION, left, std::max(0.f, W - left - 30), true);
  if (kind == 3) {
    top -= 25;
    // Kind 3 uses three columns side by side. Each one starts again from this height, so top is
    // reset to it before the second and third.
    const float columnTop = top;
    const float b         = place(DETAILS_SKILLS_BTN, m, W, false);
    top -= m;
    place(DETAILS_PICTURE, m, PICTURE_SIZE, false);
    // The second column starts past the wider of the skills button and the picture: with a margin
    // of 8 and a button 100 wide, at 8 + 128 + 8 = 144.
    float x = m + std::max(b, (float)PICTURE_SIZE) + m;
    top     = columnTop;
    float widest = place(DETAILS_ADD, x, W - x - m, false);
    // The margin is taken only for shown children, so hidden ones leave no gap. The widest child
    // decides where the refusal's column begins.
    for (int32_t code : {DETAILS_DIRECT, DETAILS_PRICE, DETAILS_BADGE0, DETAILS_BADGE1}) {
      if (!Shown(page, code))
        continue;
      top -= m;
      widest = std::max(widest, place(code, x, W - x - m, false));
    }
    top = columnTop;
    const float rx = x + widest + m;
    place(DETAILS_REFUSAL, rx, std::max(0.f, W - rx - m), true);
    // The open skill list covers the middle 80 percent of the page in both directions and takes no
    // part in the columns: at a width of 500 it runs from 50 to 450.
    if (FrameId skills = FrameGetChild(page, DETAILS_SKILLS))
      if (FrameIsShown(skills))
        FrameSetRectOrigin(skills, FramePoint{0.1f * W, 0.1f * a->clientHeight},
                           FramePoint{0.8f * W, 0.8f * a->clientHeight});
    return;
  }
  if (kind == 1)
    place(DETAILS_PICTURE, (W - PICTURE_SIZE) / 2, PICTURE_SIZE, false);
  top -= m;
  place(DETAILS_ADD, m, W - 2 * m, false);
  // Other kinds use one column. Only the refusal is stretched to the full width between the
  // margins.
  for (int32_t code : {DETAILS_DIRECT, DETAILS_REFUSAL, DETAILS_PRICE, DETAILS_BADGE0, DETAILS_BADGE1}) {
    if (!Shown(page, code))
      continue;
    top -= m;
    place(code, m, W - 2 * m, code == DETAILS_REFUSAL);
  }
}

// Gathers the children's sizes for StoreDetailsMeasure, which turns them into a height by kind.
// Spacing and order have to agree with DetailsArrange; a change to one layout needs the same
// change in the other.
void DetailsMeasure(const FrameMsgHdr* hdr, FrameMeasureRecord* measure) {
  const Details* d    = StoreFrameData<Details>(hdr);
  const FrameId  page = hdr->frameId;
  const float    W    = measure->availWidth;
  StoreDetailsSizes s = {};
  s.m                 = FrameGetFontHeight(page) / 2;
  const uint32_t kind = d ? Kind(d->product) : 0;
  s.description       = Measure(page, DETAILS_DESCRIPTION, std::max(0.f, W - 30), measure->availHeight).y;
  s.picture           = kind == 1 && Shown(page, DETAILS_PICTURE) ? (float)PICTURE_SIZE : 0;
  s.add               = Measure(page, DETAILS_ADD, W, measure->availHeight).y;
  const float b       = Measure(page, DETAILS_SKILLS_BTN, W, measure->availHeight).x;
  // Only kind 3 sets the refusal beside other children, so it is measured separately at a narrower
  // width there; in the single column it counts among the extras.
  s.refusal = kind == 3 ? Measure(page, DETAILS_REFUSAL, std::max(0.f, W - std::max(b, (float)PICTURE_SIZE) - 2 * s.m - 30),
                                  measure->availHeight)
                              .y
                        : 0;
  // The order in which DetailsArrange stacks them. Visibility is recorded apart from height
  // because a shown child costs a margin even if it measures 0.
  const int32_t codes[5] = {DETAILS_DIRECT, DETAILS_REFUSAL, DETAILS_PRICE, DETAILS_BADGE0, DETAILS_BADGE1};
  for (int i = 0; i < 5; ++i) {
    s.extraShown[i] = Shown(page, codes[i]);
    s.extra[i]      = Measure(page, codes[i], W, measure->availHeight).y;
  }
  measure->size[0] = W;
  measure->size[1] = StoreDetailsMeasure(kind, s);
}

}  // namespace

// Routes the page's messages. Message 70 carries the product code in the data pointer itself, not
// behind it. Cases that break also reach the next procedure, which therefore sees creation and
// destruction too.
int StoreDetailsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId page = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: DetailsCreate(hdr); break;
    case FRAME_MSG_DESTROY: StoreFreeFrameData<Details>(hdr); break;
    case 70: ShowProduct(hdr, (uint32_t)reinterpret_cast<uintptr_t>(data)); return 1;
    // A cart change can alter the refusal, the price and the sale state, so the whole product is
    // shown again.
    case STORE_MSG_ADDED:
    case STORE_MSG_REMOVED:
    case STORE_MSG_QUANTITY:
      if (Details* d = StoreFrameData<Details>(hdr))
        if (d->product < STORE_PRODUCTS)
          ShowProduct(hdr, d->product);
      break;
    case STORE_MSG_REGION_REPLACED:
    case STORE_MSG_REGION_APPLIED: DetailsRegion(hdr, hdr->msgId, data); break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (!n)
        break;
      // Notification 1 from the skill list is answered with 1 and the page hides the list itself,
      // so the list survives to be opened again.
      if (n->childCode == DETAILS_SKILLS && n->notifyId == 1) {
        StoreShowChild(page, DETAILS_SKILLS, false);
        if (FrameId btn = FrameGetChild(page, DETAILS_SKILLS_BTN))
          CtlSendValue(btn, 71, 0);
        if (result)
          *static_cast<uint32_t*>(result) = 1;
        return 1;
      }
      DetailsNotify(hdr, n);
      return 1;
    }
    case FRAME_MSG_ARRANGE: DetailsArrange(hdr, static_cast<const FrameArrangeRecord*>(data)); return 1;
    case FRAME_MSG_MEASURE: DetailsMeasure(hdr, static_cast<FrameMeasureRecord*>(data)); return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Category grid.

namespace {

struct Grid {
  // The share of the grid's height that is slid in: at 0 the view lies just below the client, at 1
  // it fills it. GridStep moves it towards the target, and a target of 0 means a refill is due.
  MathSpring1 slide{FADE_GRID, 0, 0, 0};
  // The category wanted, which may run ahead of the tiles on show while the old ones still slide
  // out.
  uint32_t    category = STORE_SHOP_CATEGORY_NONE;
  uint32_t    selected = STORE_SHOP_PRODUCT_NONE;
};

// The tiles are not direct children of the grid but sit in the page of its scroll view. The answer
// is 0 until that page exists.
FrameId GridTiles(FrameId grid) {
  FrameId tiles = 0;
  if (FrameId view = FrameGetChild(grid, GRID_VIEW))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &tiles);
  return tiles;
}
FrameId GridHeader(FrameId grid) {
  FrameId header = 0;
  if (FrameId view = FrameGetChild(grid, GRID_VIEW))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_HEADER, nullptr, &header);
  return header;
}

// The sort function of the tile list. It sees frames, not products, so it asks both tiles for
// their codes and lets StoreGridCompare decide.
bool TileAfter(FrameId a, FrameId b) {
  uint32_t p = 0, q = 0;
  FrameSendMessage(a, STORE_TILE_MSG_GET_CODE, nullptr, &p);
  FrameSendMessage(b, STORE_TILE_MSG_GET_CODE, nullptr, &q);
  return StoreGridCompare(p, q);
}

// Rebuilds the tiles of the current category from scratch. Products that are not listed get no
// tile, which is why cart and region changes come here too. Without a category the grid is left
// alone.
void GridRefill(const FrameMsgHdr* hdr, bool keepScroll) {
  Grid*   g     = StoreFrameData<Grid>(hdr);
  FrameId tiles = GridTiles(hdr->frameId);
  if (!g || g->category == STORE_SHOP_CATEGORY_NONE || !tiles)
    return;
  // The old tiles go first because the new ones take product codes as child codes, and many would
  // be the same.
  FrameSendMessage(tiles, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  if (!keepScroll)
    if (FrameId view = FrameGetChild(hdr->frameId, GRID_VIEW))
      CtlSendValue(view, CTL_VIEW_MSG_SET_VSCROLL_POS, 0);
  uint32_t        count = 0;
  const uint32_t* list  = StoreShopCategoryProducts(g->category, &count);
  // The product code is both the tile's child code and its create parameter; GridStep relies on
  // the first to find tiles by product. Their order comes from TileAfter, not from this loop.
  for (uint32_t i = 0; i < count; ++i)
    if (StoreCartIsListed(list[i]))
      CtlFrameListCreateItem(tiles, 0, (int32_t)list[i], StoreProductTileProc, list[i]);
  // Brings the title back after it was faded out for the slide.
  if (FrameId header = GridHeader(hdr->frameId))
    FrameSendMessage(header, 70, reinterpret_cast<void*>((uintptr_t)g->category), nullptr);
}

// Runs on each render message: advances the slide, swaps the tiles while the view is out of sight,
// and moves the view.
void GridStep(const FrameMsgHdr* hdr, float seconds) {
  Grid* g = StoreFrameData<Grid>(hdr);
  if (!g)
    return;
  MathSpringStep1(&g->slide, seconds);
  // A spring only nears its target, so anything under 0.01 counts as arrived. With a height of 600
  // the view then lies at least 594 below its resting place. Setting the target to 1 sends it back
  // up and stops this block from running again next time.
  if (g->slide.target == 0 && g->slide.value < 0.01f) {
    g->slide.target = 1;
    GridRefill(hdr, false);
    if (!FrameIsValid(hdr->frameId))
      return;
    // The tiles were just created, so they are told the selected product. Codes without a tile in
    // this category are skipped.
    if (FrameId tiles = GridTiles(hdr->frameId))
      for (int32_t code = 0; code < (int32_t)STORE_PRODUCTS; ++code)
        if (FrameId tile = FrameGetChild(tiles, code))
          FrameSendMessage(tile, STORE_TILE_MSG_SELECT, reinterpret_cast<void*>((uintptr_t)g->selected), nullptr);
  }
  if (FrameId view = FrameGetChild(hdr->frameId, GRID_VIEW)) {
    MathRect r = {};
    FrameGetClientRect(&r, hdr->frameId);
    const float H = r.y1 - r.y0;
    // With a height of 600 and a value of 0.25 the view's bottom lies at -450, so its top quarter
    // shows. Ten units stay free at the left.
    FrameSetRectOrigin(view, FramePoint{10, H * g->slide.value - H}, FramePoint{std::max(0.f, r.x1 - r.x0 - 10), H});
  }
}

}  // namespace

int StoreGridProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId grid = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      if (hdr->param)
        *hdr->param = reinterpret_cast<uintptr_t>(new Grid());
      if (FrameId view = FrameCreate(grid, 0x20300, GRID_VIEW, UiCtlViewProc, 0, nullptr)) {
        CtlViewChildParam header = {0, StoreGridHeaderProc, 0};
        FrameSendMessage(view, CTL_VIEW_MSG_CREATE_HEADER, &header, nullptr);
        CtlViewChildParam list = {0, CtlFrameListProc, 0};
        FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &list, nullptr);
        // Set while the list is still empty, so the first tiles are already sorted.
        if (FrameId tiles = GridTiles(grid)) {
          CtlFrameListSortFunc sort = TileAfter;
          FrameSendMessage(tiles, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(sort), nullptr);
        }
      }
      // Without the render message the slide would not advance, and since tiles are first made in
      // GridStep, the grid would stay empty.
      FrameRegisterMessage(grid, FRAME_MSG_RENDER);
      for (uint32_t msg : std::initializer_list<uint32_t>{STORE_MSG_ADDED, STORE_MSG_CATEGORY_SHOWN, STORE_MSG_SELECT_PRODUCT, STORE_MSG_REMOVED,
                           STORE_MSG_QUANTITY, STORE_MSG_REGION_APPLIED, 0x10000006u})
        FrameRegisterMessage(grid, msg);
      break;
    }
    case FRAME_MSG_DESTROY: StoreFreeFrameData<Grid>(hdr); break;
    case STORE_MSG_CATEGORY_SHOWN:
      if (Grid* g = StoreFrameData<Grid>(hdr)) {
        const uint32_t c = data ? *static_cast<const uint32_t*>(data) : STORE_SHOP_CATEGORY_NONE;
        if (c != g->category) {
          g->category = c;
          // If the view is already sliding out, storing the new category is enough: the refill at
          // the bottom uses the latest one, so quick changes cost a single slide.
          if (g->slide.target != 0) {
            g->slide.target = 0;
            if (FrameId header = GridHeader(grid))
              FrameSendMessage(header, 70, reinterpret_cast<void*>((uintptr_t)STORE_SHOP_CATEGORY_NONE), nullptr);
          }
        }
      }
      break;
    case STORE_MSG_SELECT_PRODUCT:
      if (Grid* g = StoreFrameData<Grid>(hdr))
        if (data)
          g->selected = *static_cast<const uint32_t*>(data);
      break;
    // A region change may bring a different set of products, so the view scrolls back to the top.
    // The cart messages below keep the position.
    case STORE_MSG_REGION_APPLIED: GridRefill(hdr, false); break;
    case STORE_MSG_ADDED:
    case STORE_MSG_REMOVED:
    case STORE_MSG_QUANTITY:
    case 0x10000006u: GridRefill(hdr, true); break;
    case FRAME_MSG_RENDER:
      // A negative elapsed time is taken as 0 so that the spring can't be stepped backwards.
      GridStep(hdr, data ? std::max(0.f, static_cast<const FrameRenderRecord*>(data)->elapsed) : 0);
      break;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StoreGridHeaderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId header = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // The title starts transparent and appears with the first category that has one.
      if (FrameId text = FrameCreate(header, 0x300, HEADER_TEXT, CtlTextProc, 0, nullptr)) {
        FrameSetTextStyle(text, 8);
        FrameSetOpacity(text, 0);
      }
      StoreImageSetArt(FrameCreate(header, 0x300, HEADER_ICON, CtlImgProc, 0, nullptr), ART_ICON, 1, 1, 16, 16);
      break;
    case 70: {
      const uint32_t c    = (uint32_t)reinterpret_cast<uintptr_t>(data);
      FrameId        text = FrameGetChild(header, HEADER_TEXT);
      if (!text)
        return 1;
      // Only categories 0 and 1 have titles. Any higher value, including the one the grid sends
      // when a slide begins, fades the title out and leaves its text in place during the fade.
      if (c > 1) {
        FrameFadeOpacity(text, 1, 0, FADE_GRID, 0);
      } else {
        FrameFadeOpacity(text, 0, 1, FADE_GRID, 0);
        CtlTextSetCodedText(text, TextEncode(c == 0 ? 32943 : 32944));
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      const float               m = FrameGetFontHeight(header) / 2;
      // The icon keeps one margin from the right edge: with a width of 300 and a margin of 8 it
      // covers 276 to 292. The title gives up three margins and the icon's 16, so it runs from 8
      // to 268.
      if (FrameId icon = FrameGetChild(header, HEADER_ICON))
        FrameSetRectOrigin(icon, FramePoint{a->clientWidth - m - 16, (a->clientHeight - 16) / 2}, FramePoint{16, 16});
      if (FrameId text = FrameGetChild(header, HEADER_TEXT))
        FrameSetRectOrigin(text, FramePoint{m, 0}, FramePoint{std::max(0.f, a->clientWidth - 3 * m - 16), a->clientHeight});
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = m->availWidth;
      // The header stays tall enough for the icon even when the title is empty or hidden.
      m->size[1] = std::max(16.f, Measure(header, HEADER_TEXT, m->availWidth, m->availHeight).y);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
