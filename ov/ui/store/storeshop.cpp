// The shop page (row "Store", states 9 and 10): the category grid and the
// two details pages that take turns, with the flying picture into the
// cart; and the promotion page (row "Promo", state 7).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storebrowse.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storectl.h"

namespace {

// These are child codes under two different parents, so the shop's and the promotion page's values
// may overlap. PROMO_LINK equals PROMO_TEXT on purpose of lookup: the link is the first of the
// twelve text frames, not a frame of its own.
enum : int32_t {
  SHOP_GRID    = 0,
  SHOP_PAGE1   = 1,
  SHOP_PAGE2   = 2,
  SHOP_FLIGHT  = 3,
  PROMO_IMAGE  = 0,
  PROMO_BULLET = 1,  // 1 to 4
  PROMO_TEXT   = 5,  // 5 to 16
  PROMO_LINK   = 5,
};
enum : uint32_t {
  ART_PROMO_IMAGE  = 327193,
  ART_PROMO_BULLET = 327191,
  ART_PROMO_TOP    = 341300,
  ART_PROMO_SEP    = 296979,
  ART_PROMO_REST   = 327189,
  ART_PROMO_STRIP  = 200548,
  TEXTURE_OP       = 7,
  TEXTURE_FLAGS    = 18,
  WHITE            = 0xFFFFFFFFu,
};
// Time of a whole fade between 0 and 1; Fade takes a share of it for a shorter way.
constexpr float FADE_SECONDS = 0.25f;

// ---------------------------------------------------------------------------
// Shop page.

FrameId Other(FrameId shop, uint32_t page) { return FrameGetChild(shop, page == 1 ? SHOP_PAGE2 : SHOP_PAGE1); }

// The time is scaled by the opacity still to cover, so a fade turned round halfway keeps its
// speed: from 0.6 to 0 it takes 0.25 * 0.6 = 0.15 seconds. A frame already at its target gets a
// time of 0.
void Fade(FrameId frame, float to) {
  if (!frame)
    return;
  const float from = FrameGetOpacity(frame);
  FrameFadeOpacity(frame, from, to, FADE_SECONDS * std::fabs(to - from), 0);
}

// StoreShopShowProduct decides whether anything changes and which of the two pages takes the
// product; that page fades in while the other fades out. The closing broadcast also comes back to
// this shop, which registered for STORE_MSG_SELECT_PRODUCT, and the early return on false is what
// can end that round.
void ShowProduct(const FrameMsgHdr* hdr, uint32_t product) {
  StoreShopSlide* s = StoreFrameData<StoreShopSlide>(hdr);
  uint32_t        page = 0;
  if (!s || !StoreShopShowProduct(s, product, &page))
    return;
  const FrameId shop = hdr->frameId;
  FrameId       now  = FrameGetChild(shop, (int32_t)page);
  Fade(Other(shop, page), 0);
  Fade(now, 1);
  // With no product the fades are still started, but no page is filled and no selection is
  // announced.
  if (product == STORE_SHOP_PRODUCT_NONE)
    return;
  // The product number itself travels in the data pointer; it is not an address.
  if (now)
    FrameSendMessage(now, 70, reinterpret_cast<void*>((uintptr_t)product), nullptr);
  // The message ran the page's code, which may have led to the shop being destroyed, so the frame
  // is checked before going on.
  if (!FrameIsValid(shop))
    return;
  // Listeners get a pointer to this local, which holds only for the length of the broadcast.
  uint32_t selected = product;
  FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &selected, nullptr);
}

// The slide's state takes the category and may name a product to show with it, using
// StoreCartIsListed as its test. If it names none, the details pages are left as they are.
void SelectCategory(const FrameMsgHdr* hdr, uint32_t category) {
  StoreShopSlide* s    = StoreFrameData<StoreShopSlide>(hdr);
  uint32_t        show = STORE_SHOP_PRODUCT_NONE;
  if (!s || !StoreShopSelectCategory(s, category, StoreCartIsListed, &show))
    return;
  if (show != STORE_SHOP_PRODUCT_NONE)
    ShowProduct(hdr, show);
}

// The slide data is stored first, because SelectCategory at the end looks it up through
// StoreFrameData and does nothing without it. The child frames must also exist by then, since
// showing a product fades a page and sends it a message.
void ShopCreate(const FrameMsgHdr* hdr) {
  const FrameId shop = hdr->frameId;
  if (hdr->param)
    *hdr->param = reinterpret_cast<uintptr_t>(new StoreShopSlide());
  if (FrameId grid = FrameCreate(shop, 0x300, SHOP_GRID, StoreGridProc, 0, nullptr))
    FrameSubclass(grid, StorePanelBorderProc, 0);
  for (int32_t code : {SHOP_PAGE1, SHOP_PAGE2})
    if (FrameId page = FrameCreate(shop, 0x300, code, StoreDetailsProc, 0, nullptr)) {
      FrameSubclass(page, StorePanelBorderProc, 0);
      // Both pages start invisible; ShowProduct fades in the one it fills.
      FrameSetOpacity(page, 0);
    }
  // A listener may write the current category through this pointer. If none answers, it stays
  // STORE_SHOP_CATEGORY_NONE and that value is what gets selected.
  uint32_t category = STORE_SHOP_CATEGORY_NONE;
  FrameBroadcastMessage(STORE_MSG_GET_SHOP_PAGE, &category, nullptr);
  FrameRegisterMessage(shop, FRAME_MSG_RENDER);
  FrameRegisterMessage(shop, STORE_MSG_SELECT_PRODUCT);
  FrameRegisterMessage(shop, STORE_MSG_CATEGORY_SHOWN);
  SelectCategory(hdr, category);
}

// Runs on each render message: the springs advance first, then the grid and both pages are placed
// from the new values, so positions never lag a frame behind.
void ShopStep(const FrameMsgHdr* hdr, float seconds) {
  StoreShopSlide* s = StoreFrameData<StoreShopSlide>(hdr);
  if (!s)
    return;
  StoreShopStep(s, seconds);
  MathRect r = {};
  FrameGetClientRect(&r, hdr->frameId);
  const float W = r.x1 - r.x0, H = r.y1 - r.y0;
  float       place[4];
  if (FrameId grid = FrameGetChild(hdr->frameId, SHOP_GRID)) {
    StoreShopPlaceGrid(*s, W, H, place);
    // In a very small window the computed height can fall below zero, so it is held at 0.
    FrameSetRectOrigin(grid, FramePoint{place[0], place[1]}, FramePoint{place[2], std::max(0.f, place[3])});
  }
  float w = 0, h = 0;
  StoreShopDetailsBounds(W, H, &w, &h);
  for (int32_t code : {SHOP_PAGE1, SHOP_PAGE2}) {
    FrameId page = FrameGetChild(hdr->frameId, code);
    if (!page)
      continue;
    // Each page is measured within the largest bounds allowed and then gets the smaller of its own
    // height and that bound: with a bound of 500, content of 300 gives 300 and content of 700
    // gives 500.
    FramePoint size = {0, 0};
    FrameMeasure(&size, page, FramePoint{std::max(0.f, w), std::max(0.f, h)});
    StoreShopPlaceDetails(code == SHOP_PAGE1 ? s->a.value : s->b.value, W, H, std::max(0.f, w),
                          std::min(size.y, std::max(0.f, h)), place);
    FrameSetRectOrigin(page, FramePoint{place[0], place[1]}, FramePoint{place[2], place[3]});
  }
}

// A product went into the cart on a details page: its picture flies from
// the page to the navigation bar's cart slot.
void ShopFlight(const FrameMsgHdr* hdr, const FrameNotifyRecord* n) {
  const FrameId shop = hdr->frameId;
  if (!n->data)
    return;
  StoreFlight flight;
  // A copy is taken because the start and end are rewritten below, while the notification's record
  // stays as the page sent it.
  memcpy(&flight, n->data, sizeof(flight));
  FramePoint start = {0, 0};
  // The page gave the start in its own coordinates; the picture is a child of the shop and needs
  // it in the shop's.
  FrameMapPoint(&start, n->childId, FramePoint{flight.startX, flight.startY}, shop);
  flight.startX = start.x;
  flight.startY = start.y;
  // Whoever handles notification 6 fills in the cart slot's rectangle. It starts zeroed so that
  // without an answer the end point is the origin and not stray memory.
  MathRect slot = {0, 0, 0, 0};
  FrameNotify(shop, 6, 0, &slot);
  // The notification ran other code, so the shop may be gone by now.
  if (!FrameIsValid(shop))
    return;
  // The picture ends at the middle of the slot's width and at its y0 edge: a slot from (100, 10)
  // to (140, 42) gives endX 120, endY 10 and endSize 32.
  flight.endX    = slot.x1 - (slot.x1 - slot.x0) / 2;
  flight.endY    = slot.y0;
  // The width is held at 0 before the cast, since converting a negative float to an unsigned
  // integer is undefined.
  flight.unused  = (uint32_t)std::max(0.f, slot.x1 - slot.x0);
  flight.endSize = slot.y1 - slot.y0;
  // One picture flies at a time. The old one goes first, which also frees its child code for the
  // new one.
  if (FrameId old = FrameGetChild(shop, SHOP_FLIGHT))
    FrameDestroy(old);
  // The create parameter is the address of this function's local, so the picture has to take what
  // it needs while it is being created.
  if (FrameId picture = FrameCreate(shop, 0x20, SHOP_FLIGHT, StoreFlyingPictureProc, (uintptr_t)&flight, nullptr))
    FrameSetLayer(picture, 3);
}

}  // namespace

// Most messages are passed on to the next procedure after the shop's own work; message 70 and a
// handled picture notification end here with 1.
int StoreShopProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: ShopCreate(hdr); break;
    case FRAME_MSG_DESTROY: StoreFreeFrameData<StoreShopSlide>(hdr); break;
    // Returns the shop to no category. The reset is skipped when none was chosen, but the request
    // to close the cart is broadcast either way.
    case 70:
      if (StoreShopSlide* s = StoreFrameData<StoreShopSlide>(hdr)) {
        if (s->category != STORE_SHOP_CATEGORY_NONE) {
          s->c.target = 0;
          s->category = STORE_SHOP_CATEGORY_NONE;
        }
        FrameBroadcastMessage(STORE_MSG_CLOSE_CART, nullptr, nullptr);
      }
      return 1;
    case STORE_MSG_CATEGORY_SHOWN:
      if (data)
        SelectCategory(hdr, *static_cast<const uint32_t*>(data));
      break;
    case STORE_MSG_SELECT_PRODUCT:
      if (data)
        ShowProduct(hdr, *static_cast<const uint32_t*>(data));
      break;
    case FRAME_MSG_RENDER:
      // A missing record or a negative elapsed time counts as 0, so the springs are never stepped
      // backwards.
      ShopStep(hdr, data ? std::max(0.f, static_cast<const FrameRenderRecord*>(data)->elapsed) : 0);
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // Only the two details pages may start a flight; notification 6 from another child goes on
      // to the next procedure.
      if (n && n->notifyId == 6 && (n->childCode == SHOP_PAGE1 || n->childCode == SHOP_PAGE2)) {
        ShopFlight(hdr, n);
        return 1;
      }
      break;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Promotion page.

namespace {

// w and h are the texture's size and uvw and uvh the part of it shown, counted from its corner in
// the same units, as in the 32 x 24 part of a 32 x 32 texture.
void Art(FrameId frame, const MathRect& rect, uint32_t id, float w, float h, float uvw, float uvh, uint32_t layer) {
  wchar_t name[3];
  FileIdToName(id, name);
  FrameAddArt(frame, rect, name, FramePoint{w, h}, FramePoint{0, 0}, FramePoint{uvw, uvh}, TEXTURE_OP, TEXTURE_FLAGS,
              layer, nullptr);
}

// Creates all children under fixed codes and gives them no positions; PromoLayout finds them by
// code and places them when the page is arranged.
void PromoCreate(FrameId page) {
  StoreImageSetArt(FrameCreate(page, 0x300, PROMO_IMAGE, CtlImgProc, 0, nullptr), ART_PROMO_IMAGE, 1, 1, 256, 256);
  for (int32_t i = 0; i < 4; ++i)
    StoreImageSetArt(FrameCreate(page, 0x300, PROMO_BULLET + i, CtlImgProc, 0, nullptr), ART_PROMO_BULLET, 1, 1, 32, 32);
  // Without a cart the texts are chosen for currency 0.
  const StoreCart* cart     = StoreGetCart();
  const uint32_t   currency = cart ? cart->currency : 0;
  // Index i becomes child code 5 + i, so the twelve texts take codes 5 to 16, the numbers
  // PromoLayout uses.
  for (uint32_t i = 0; i < 12; ++i) {
    uint32_t       style = 0, textStyle = 0;
    const uint32_t id   = StorePromoText(i, currency, &style, &textStyle);
    FrameId        text = FrameCreate(page, style | 0x300, PROMO_TEXT + (int32_t)i, CtlTextProc,
                                      (uintptr_t)TextEncode(id), nullptr);
    if (!text)
      continue;
    FrameSetTextStyle(text, textStyle);
    const uint32_t white = WHITE;
    CtlTextSetColor(text, &white);
    CtlSendValue(text, CTLTEXT_MSG_SET_EFFECTS, 16);
  }
  // The link reacts to hovering only. Presses are taken by the page itself, which compares them
  // with the link's rectangle in its mouse handler.
  if (FrameId link = FrameGetChild(page, PROMO_LINK)) {
    FrameSubclass(link, StoreHoverHighlightProc, 0);
    FrameSetMouseFlags(link, FRAME_MOUSE_HOVER, ~(uint32_t)FRAME_MOUSE_HOVER);
  }
  for (int32_t code : {16, 14})
    if (FrameId text = FrameGetChild(page, code))
      FrameSubclass(text, StorePromoBulletProc, 0);
  FrameSubclass(page, StorePanelBorderProc, 0);
  FrameSetMouseFlags(page, FRAME_MOUSE_LEFT, 0);
}

// The height offered is practically unlimited, so the result is the full height of the text
// wrapped at this width. A missing child measures 0 and takes up no room.
FramePoint Measure(FrameId page, int32_t code, float width) {
  FramePoint size = {0, 0};
  if (FrameId child = FrameGetChild(page, code))
    FrameMeasure(&size, child, FramePoint{width, 1e6f});
  return size;
}

// A 1024-unit design scaled to the page's width (y grows upward: "below the
// top" counts down from the page's height).
float PromoLayout(FrameId page, float w, float H, bool place) {
  // k scales the design's units to the page, so a page 512 wide has k = 0.5. m is half a line
  // height, used as the spacing and not scaled by k.
  const float k = w / 1024, m = FrameGetFontHeight(page) / 2;
  // With place false nothing is moved but the same sums are run, so the height reported when
  // measuring matches the later arrangement. A top of 150 and height of 40 on a page 1000 high
  // gives y = 810.
  auto set      = [&](int32_t code, float x, float top, float width, float height) {
    if (!place)
      return;
    if (FrameId child = FrameGetChild(page, code))
      FrameSetRectOrigin(child, FramePoint{x, H - top - height}, FramePoint{std::max(0.f, width), height});
  };
  const FramePoint t6 = Measure(page, 6, 600 * k), t7 = Measure(page, 7, 330 * k);
  set(6, 28 * k, 150 * k, 600 * k, t6.y);
  set(7, 675 * k, 40 * k, 330 * k, t7.y);
  set(PROMO_LINK, 720 * k, 179 * k, 220 * k, 34 * k);
  // The content starts below the 256-unit picture and 24-unit separator plus one line height: at
  // width 1024 and m = 8 that is 280 + 16 = 296.
  float       top   = (256 + 24) * k + 2 * m;
  const float inner = w - 3 * m;
  const FramePoint t12 = Measure(page, 12, inner);
  set(12, 2 * m, top, inner, t12.y);
  top += t12.y + m;
  // The image stays 256 wide at any page width and the text takes what is left: at width 1024 and
  // m = 8, inner is 1000 and the text gets 736, starting at x = 280.
  const FramePoint t16 = Measure(page, 16, inner - 256 - m);
  set(PROMO_IMAGE, 2 * m, top, 256, 256);
  set(16, 2 * m + 256 + m, top, inner - 256 - m, t16.y);
  float rowTop = top + t16.y + m;
  // Bullet i, with child code i, stands beside text 7 + i, so the texts are 8 to 11. A row is as
  // high as the taller of the 32-unit bullet and its text.
  for (int32_t i = 1; i <= 4; ++i) {
    const FramePoint t = Measure(page, 7 + i, inner - 256 - 2 * m - 32);
    set(PROMO_BULLET + i - 1, 2 * m + 256 + m, rowTop, 32, 32);
    set(7 + i, 2 * m + 256 + 2 * m + 32, rowTop, inner - 256 - 2 * m - 32, t.y);
    rowTop += std::max(32.f, t.y) + m;
  }
  // The closing text goes below whichever column reaches further down, the image or the bullet
  // rows.
  top = std::max(top + 256 + m, rowTop);
  const FramePoint t15 = Measure(page, 15, inner);
  set(15, 2 * m, top, inner, t15.y);
  return top + t15.y + m;
}

}  // namespace

int StorePromoProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId page = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: PromoCreate(page); break;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* b = static_cast<const FrameBuildRecord*>(data);
      // Bit 0 of the mask stands for layer 0, the layer all three pieces are added to; other
      // builds add nothing here.
      if (!(b->layers & 1))
        break;
      // The art's heights follow its width to keep the proportions: a width of 512 gives a top
      // picture 128 high and a separator of 12. The last piece fills the rest, held at no height
      // when the page is too low.
      const float x0 = 5, x1 = b->clientWidth, y0 = 5, y1 = b->clientHeight - 10, w = x1 - x0;
      const float top = w * 256 / 1024, sep = w * 24 / 1024;
      Art(page, MathRect{x0, y1 - top, x1, y1}, ART_PROMO_TOP, 1024, 256, 1024, 256, 0);
      Art(page, MathRect{x0, y1 - top - sep, x1, y1 - top}, ART_PROMO_SEP, 32, 32, 32, 24, 0);  // 32 x 24 of a 32 x 32 texture
      Art(page, MathRect{x0, y0, x1, std::max(y0, y1 - top - sep)}, ART_PROMO_REST, 256, 256, 256, 256, 0);
      break;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // Other buttons go on to the next procedure. A left press ends here with 1 whether or not it
      // hit the link, but only a hit notifies the parent.
      if (!m || m->button != 0)
        break;
      StorePlayClick();
      // Frame rectangles are the screen's; the press is in the page's client.
      if (FrameId link = FrameGetChild(page, PROMO_LINK)) {
        MathRect r = {}, client = {};
        FrameGetRect(&r, link);
        FrameGetClientRect(&client, page);
        const float x = m->x + client.x0, y = m->y + client.y0;
        // The low edges count as inside and the high edges as outside.
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)
          FrameNotify(page, 6, 0, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      PromoLayout(page, a->clientWidth, a->clientHeight, true);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      // The page takes all the width offered. Its height comes from a layout run that places
      // nothing, so the page height of 0 passed there has no effect.
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = m->availWidth;
      m->size[1]            = PromoLayout(page, m->availWidth, 0, false);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Texts 14 and 16: the strip of art 200548 behind the text, a quarter of a
// line height beyond it above and below.
int StorePromoBulletProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
    const FrameBuildRecord* b = static_cast<const FrameBuildRecord*>(data);
    // Bit 5 matches the layer 5 that Art is given below; the strip must be added in that layer's
    // build.
    if (b->layers & (1u << 5)) {
      const float q = FrameGetFontHeight(hdr->frameId) / 4;
      Art(hdr->frameId, MathRect{0, -q, b->clientWidth, b->clientHeight + q}, ART_PROMO_STRIP, 256, 64, 256, 29, 5);
    }
  }
  return FrameCallNextProc(hdr, data, result);
}
