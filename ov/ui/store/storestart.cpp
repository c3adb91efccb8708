// The store's start page (row "StartPage"): the offer banner chosen by the
// flags the store was opened with, the title, the notice panel and the two
// product list panes whose headers lead to the two categories.
#include <algorithm>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "base/rtl/err.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/uilang.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storebuy.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/store/storestart.h"

namespace {

// Each group holds child codes for one kind of parent, so a value is unique among siblings only:
// START_BANNER, BANNER_PICTURE, PANE_HEADER and HEADER_LINK are all 0. The notify handlers compare
// childCode with these values.
enum : int32_t {
  START_BANNER = 0,
  START_NOTICE = 1,
  START_LISTS  = 2,
  START_TITLE  = 4,
  BANNER_PICTURE = 0,
  BANNER_FILL_L  = 2,
  BANNER_FILL_R  = 3,
  BANNER_TITLE   = 4,
  BANNER_BODY    = 5,
  PANE_HEADER = 0,
  PANE_LIST   = 1,
  HEADER_LINK  = 0,
  HEADER_TITLE = 1,
};
// TEXT_HEADER_FIRST is a base: list 0 takes 73494 and list 1 the next text, 73495.
enum : uint32_t {
  TEXT_START_TITLE  = 73491,
  TEXT_NOTICE       = 73493,
  TEXT_HEADER_LINK  = 73492,
  TEXT_HEADER_FIRST = 73494,
  ART_FILLER        = 296965,
  BANNER_WIDTH      = 1024,
  BANNER_HEIGHT     = 256,
  WHITE             = 0xFFFFFFFFu,
};

// Without a cart the flags read as 0, so the banner, the offer product and the second list can
// still be chosen.
uint32_t OpenFlags() {
  const StoreCart* cart = StoreGetCart();
  return cart ? StoreCartTestOpenFlags(cart, 0xFFFFFFFFu) : 0;
}
uint32_t SecondAccessLow() { return (uint32_t)GcApiGetExtraAccessMask(0); }

// Gives every text white as its starting colour; a caller wanting another sets it afterwards, as
// the banner's body does. A textId of 0 creates the control without a text, and a failed creation
// returns 0, which callers test before using the frame.
FrameId Text(FrameId parent, uint32_t styles, int32_t code, uint32_t textId, int32_t textStyle) {
  FrameId text = FrameCreate(parent, styles, code, CtlTextProc, textId ? (uintptr_t)TextEncode(textId) : 0, nullptr);
  if (text) {
    FrameSetTextStyle(text, textStyle);
    const uint32_t white = WHITE;
    CtlTextSetColor(text, &white);
  }
  return text;
}

// A missing frame measures as 0 by 0, so the layouts below can add up children without testing
// each one first.
FramePoint Measure(FrameId frame, float width, float height) {
  FramePoint size = {0, 0};
  if (frame)
    FrameMeasure(&size, frame, FramePoint{width, height});
  return size;
}

// ---------------------------------------------------------------------------
// Offer banner.

void BannerCreate(FrameId banner, uint32_t index) {
  // The row may be null. The three images are made before that is checked, so a banner without a
  // row still has its fillers, and its picture gets art 0.
  const StoreOfferBanner* b = StoreOfferBannerGet(index);
  for (int32_t code : {BANNER_FILL_L, BANNER_FILL_R, BANNER_PICTURE})
    if (FrameId image = FrameCreate(banner, 0, code, CtlImgProc, 0, nullptr)) {
      // The images and texts give up their mouse flags so that a press anywhere on the banner goes
      // to the banner itself, which takes the left button at the end.
      FrameSetMouseFlags(image, 0, 0xFFFFFFFFu);
      StoreImageSetArt(image, code == BANNER_PICTURE ? (b ? b->artFile : 0) : ART_FILLER, 1, 1, BANNER_WIDTH,
                       BANNER_HEIGHT);
    }
  // Returning here also skips the banner's own mouse flag, which is set only once a row is known.
  if (!b) {
    LogMsg(1, "Store: offer banner %u has no row", index);
    return;
  }
  if (FrameId title = Text(banner, 0x4300, BANNER_TITLE, b->titleText, 9))
    FrameSetMouseFlags(title, 0, 0xFFFFFFFFu);
  // The body's style and colour come from the row; the colour has to be set after Text, which has
  // just made it white.
  if (FrameId body = Text(banner, 0x4300, BANNER_BODY, b->bodyText, (int32_t)b->bodyStyle)) {
    CtlTextSetColor(body, &b->bodyColour);
    FrameSetMouseFlags(body, 0, 0xFFFFFFFFu);
  }
  FrameSetMouseFlags(banner, FRAME_MOUSE_LEFT, 0);
}

// The picture centred at its size with the fillers either side; the texts
// in their column at the right of the picture (y grows upward).
void BannerArrange(FrameId banner, uint32_t index, const FrameArrangeRecord* a) {
  // The picture narrows with the page but keeps its height of 256. A width of 1424 gives w = 1024
  // and x0 = 200, with the right filler starting at 1224; a width of 800 gives w = 800 and x0 = 0,
  // so both fillers have no width.
  const float W = a->clientWidth, w = std::min<float>(BANNER_WIDTH, W), h = BANNER_HEIGHT;
  const float x0 = (W - w) / 2;
  if (FrameId p = FrameGetChild(banner, BANNER_PICTURE))
    FrameSetRectOrigin(p, FramePoint{x0, 0}, FramePoint{w, h});
  if (FrameId f = FrameGetChild(banner, BANNER_FILL_L))
    FrameSetRectOrigin(f, FramePoint{0, 0}, FramePoint{x0, h});
  if (FrameId f = FrameGetChild(banner, BANNER_FILL_R))
    FrameSetRectOrigin(f, FramePoint{x0 + w, 0}, FramePoint{x0, h});
  const StoreOfferBanner* b = StoreOfferBannerGet(index);
  if (!b)
    return;
  // The row's column width and gap are fractions of the picture's width, so the column follows a
  // narrowed picture. With w = 1024, a width of 0.25 and a gap of 0.0625, f is 256 and d is 64,
  // and the column starts 704 from the picture's left edge.
  const float f = b->columnWidth * w, d = b->rightGap * w, e = b->heightFactor;
  const float x = x0 + w - f - d;
  FrameId     body = FrameGetChild(banner, BANNER_BODY), title = FrameGetChild(banner, BANNER_TITLE);
  // The texts are measured at the column's width, since their height depends on how they wrap. e *
  // h is the body's top edge and y its bottom: a factor of 0.5 and a body 40 high give a top of
  // 128 and y = 88.
  const float g = Measure(body, f, h).y, t = Measure(title, f, h).y;
  const float y = e * h - g;
  if (body)
    FrameSetRectOrigin(body, FramePoint{x, y}, FramePoint{f, g});
  if (title)
    FrameSetRectOrigin(title, FramePoint{x, y - t - FrameGetFontHeight(banner) + 10}, FramePoint{f, t});
}

// ---------------------------------------------------------------------------
// List panes.

void HeaderCreate(FrameId header, uint32_t list) {
  Text(header, 0x300, HEADER_TITLE, TEXT_HEADER_FIRST + (list ? 1 : 0), 8);
  // The title gives up the mouse so that a press on it counts as a press on the header. The link
  // keeps its flags and reports through a notification instead; both ways end in ShowCategory.
  if (FrameId title = FrameGetChild(header, HEADER_TITLE))
    FrameSetMouseFlags(title, 0, 0xFFFFFFFFu);
  Text(header, 0x20300, HEADER_LINK, TEXT_HEADER_LINK, 1);
  FrameSetMouseFlags(header, FRAME_MOUSE_LEFT, 0);
}

// The message carries the address of the parameter, so a receiver has to copy the category before
// the broadcast returns.
void ShowCategory(uint32_t category) {
  FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, &category, nullptr);
  StorePlayClick();
}

// Destroys the old tiles first, so that filling a pane again does not double them. A tile is made
// only for a product that is known, sold in the player's region and listed by the cart.
void PaneFill(FrameId pane, uint32_t list) {
  FrameId items = FrameGetChild(pane, PANE_LIST);
  if (!items)
    return;
  FrameSendMessage(items, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  // The count has to match the length of the array chosen here: the featured list and the second
  // list each have their own constant. Only the second list depends on the open flags.
  const uint32_t* codes = list == 0 ? StoreFeaturedList() : StoreSecondList(OpenFlags());
  const uint32_t  count = list == 0 ? STORE_FEATURED_ITEMS : STORE_START_LIST_ITEMS;
  const uint32_t  region = ConstStoreGetRegion(GcApiGetHomeTerritory(), UiLanguageGet(0));
  for (uint32_t i = 0; i < count; ++i) {
    // STORE_CART_NONE marks an unused slot. It is skipped rather than ending the loop, so gaps
    // between products are allowed.
    const ConstStoreProduct* p = codes[i] == STORE_CART_NONE ? nullptr : ConstStoreFindProduct(codes[i]);
    // A product of region 0 passes for every region; any other must equal the region worked out
    // above.
    if (!p || (p->region != region && p->region != 0) || !StoreCartIsListed(codes[i]))
      continue;
    // The product code serves both as the tile's child code and as its create parameter.
    CtlFrameListCreateItem(items, list == 0 ? 0x6300 : 0x2300, (int32_t)codes[i], StoreProductTileProc, codes[i]);
  }
}

// The list frame must exist before PaneFill, which looks it up by its code and does nothing if it
// is missing.
void PaneCreate(FrameId pane, uint32_t list) {
  FrameCreate(pane, 0x300, PANE_HEADER, StoreListHeaderProc, list, nullptr);
  FrameCreate(pane, 0x300, PANE_LIST, CtlFrameListProc, 0, nullptr);
  PaneFill(pane, list);
}

// Top to bottom: the header, then the list (y grows upward).
void StackArrange(FrameId frame, const int32_t* codes, uint32_t count, const FrameArrangeRecord* a) {
  // top is the lower edge of what has been placed so far. In a pane 300 high, a header of 30 goes
  // to y = 270 and a list of 200 to y = 70, leaving the lowest 70 free.
  float top = a->clientHeight;
  for (uint32_t i = 0; i < count; ++i) {
    FrameId child = FrameGetChild(frame, codes[i]);
    if (!child)
      continue;
    const FramePoint size = Measure(child, a->clientWidth, top);
    top -= size.y;
    FrameSetRectOrigin(child, FramePoint{0, top}, FramePoint{a->clientWidth, size.y});
  }
}

// The height offered is so large that it does not limit the children, which gives the stack's
// natural height. It must be given the same codes as StackArrange, or the pane's size will not fit
// its layout.
FramePoint StackMeasure(FrameId frame, const int32_t* codes, uint32_t count, float width) {
  FramePoint all = {width, 0};
  for (uint32_t i = 0; i < count; ++i)
    all.y += Measure(FrameGetChild(frame, codes[i]), width, 1e6f).y;
  return all;
}

// The answer to a measure message goes into the message's own record, not through the result
// pointer; the 1 is what the procedures return for a message they have handled.
int Measured(void* data, const FramePoint& size) {
  FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
  m->size[0]            = size.x;
  m->size[1]            = size.y;
  return 1;
}

// ---------------------------------------------------------------------------
// Start page.

void StartCreate(FrameId page) {
  Text(page, 0x300, START_TITLE, TEXT_START_TITLE, 9);
  FrameCreate(page, 0x300, START_NOTICE, StoreNoticeProc, 0, nullptr);
  // The banner's index is settled here, once, from the open flags and the access mask; the banner
  // frame keeps it as its create parameter.
  FrameCreate(page, 0x300, START_BANNER, StoreOfferBannerProc, StoreOfferBannerFor(OpenFlags(), SecondAccessLow()),
              nullptr);
  if (FrameId view = FrameCreate(page, 0x20300, START_LISTS, UiCtlViewProc, 0, nullptr)) {
    CtlViewChildParam list = {0, CtlFrameListProc, 0};
    FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &list, nullptr);
    // The page is made by the first message and fetched by the second. items starts at 0 so that
    // the loop makes no panes if the view has no page to give.
    FrameId items = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &items);
    for (uint32_t i = 0; items && i < 2; ++i)
      CtlFrameListCreateItem(items, 0x300, (int32_t)i, StoreListPaneProc, i);
  }
}

// Works out the product from the same flags and mask that chose the banner, not from the index in
// the notification. With no product, or one without a row, the click changes nothing.
void OfferClick() {
  const uint32_t product = StoreOfferClickProduct(OpenFlags(), SecondAccessLow());
  const ConstStoreProduct* p = product == STORE_CART_NONE ? nullptr : ConstStoreFindProduct(product);
  if (!p)
    return;
  // The category goes out before the product, so the page is switched before an item in it is
  // selected. ShowCategory is not used because the banner has already called StorePlayClick.
  uint32_t category = p->category, code = product;
  FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, &category, nullptr);
  FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &code, nullptr);
}

void StartArrange(FrameId page, const FrameArrangeRecord* a) {
  // m, half the font height, is the margin at the left of the title and above the top band.
  const float m = FrameGetFontHeight(page) / 2, W = a->clientWidth;
  float       top = a->clientHeight - m;
  FrameId     title = FrameGetChild(page, START_TITLE), notice = FrameGetChild(page, START_NOTICE),
          banner = FrameGetChild(page, START_BANNER), lists = FrameGetChild(page, START_LISTS);
  const FramePoint t = Measure(title, W - m, top), n = Measure(notice, W, top), b = Measure(banner, W, top);
  if (title)
    FrameSetRectOrigin(title, FramePoint{m, top - t.y}, FramePoint{t.x, t.y});
  if (notice)
    FrameSetRectOrigin(notice, FramePoint{W - n.x, top - n.y}, n);
  if (banner)
    FrameSetRectOrigin(banner, FramePoint{0, top - std::max(n.y, t.y) - b.y}, FramePoint{W, b.y});
  // Title and notice share one band as high as the taller of them, and the lists take what is left
  // under the banner plus 3 units of overlap. With top = 790, a band of 30 and a banner of 256,
  // the banner's bottom is at 504 and the lists reach 507. The clamp below keeps their height from
  // going negative on a short page.
  top -= std::max(n.y, t.y) + b.y - 3;
  if (lists)
    FrameSetRectOrigin(lists, FramePoint{0, 0}, FramePoint{W, std::max(0.f, top)});
}

// A missing create record counts as parameter 0, that is the first banner or the featured list.
uint32_t CreateParam(void* data) {
  return data ? (uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam : 0;
}

}  // namespace

int StoreStartPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: StartCreate(hdr->frameId); break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // Notification 6 is what StoreOfferBannerProc sends on a press; anything else goes on to the
      // next procedure.
      if (n && n->childCode == START_BANNER && n->notifyId == 6) {
        OfferClick();
        return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE: StartArrange(hdr->frameId, static_cast<const FrameArrangeRecord*>(data)); return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StoreOfferBannerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      *hdr->param = CreateParam(data);
      // The index now lives in the frame's param, where the press and arrange messages read it
      // again.
      BannerCreate(hdr->frameId, (uint32_t)*hdr->param);
      break;
    case FRAME_MSG_MOUSE_DOWN:
      if (data && static_cast<const FrameMouseMsg*>(data)->button == 0) {
        const uint32_t index = (uint32_t)*hdr->param;
        StorePlayClick();
        FrameNotify(hdr->frameId, 6, index, nullptr);
        return 1;
      }
      break;
    case FRAME_MSG_ARRANGE:
      BannerArrange(hdr->frameId, (uint32_t)*hdr->param, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE: {
      // Takes all the width offered and a fixed height, so BannerArrange has room at the sides for
      // the fillers.
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      return Measured(data, FramePoint{m->availWidth, (float)BANNER_HEIGHT});
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StoreNoticeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // The text is created hidden, and the panel's size is fixed at 32 by 24 whatever the text
      // holds.
      if (FrameId text = Text(hdr->frameId, 0x300, 0, TEXT_NOTICE, 9))
        FrameShow(text, false);
      break;
    case FRAME_MSG_MEASURE: return Measured(data, FramePoint{32, 24});
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StoreListPaneProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The order is the layout's order from top to bottom, shared by arranging and measuring.
  static const int32_t kStack[] = {PANE_HEADER, PANE_LIST};
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const uint32_t list = CreateParam(data);
      // PaneFill and HeaderCreate take any value but 0 as the second list, so a wrong index would
      // not show itself later.
      ASSERTMSG(list < 2, "itemCurrent && itemTerm");
      *hdr->param = list;
      PaneCreate(hdr->frameId, list);
      break;
    }
    case FRAME_MSG_ARRANGE: StackArrange(hdr->frameId, kStack, 2, static_cast<const FrameArrangeRecord*>(data)); return 1;
    case FRAME_MSG_MEASURE:
      return Measured(data, StackMeasure(hdr->frameId, kStack, 2, static_cast<FrameMeasureRecord*>(data)->availWidth));
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StoreListHeaderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      *hdr->param = CreateParam(data);
      HeaderCreate(hdr->frameId, (uint32_t)*hdr->param);
      break;
    case FRAME_MSG_MOUSE_DOWN:
      if (data && static_cast<const FrameMouseMsg*>(data)->button == 0) {
        // The list's index is passed on as the category: the header of list 0 opens category 0,
        // that of list 1 category 1.
        ShowCategory((uint32_t)*hdr->param);
        return 1;
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (n && n->childCode == HEADER_LINK && n->notifyId == 7) {
        ShowCategory((uint32_t)*hdr->param);
        return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      const float m = FrameGetFontHeight(hdr->frameId) / 2;
      FrameId     title = FrameGetChild(hdr->frameId, HEADER_TITLE), link = FrameGetChild(hdr->frameId, HEADER_LINK);
      // Title and link are aligned by their tops, half a font height below the header's top, with
      // the link 50 to the right of the title. In a header 40 high with a font of 20, a title 100
      // by 20 lies at y = 10 and the link starts at x = 150.
      const FramePoint t = Measure(title, a->clientWidth, a->clientHeight), l = Measure(link, a->clientWidth, a->clientHeight);
      if (title)
        FrameSetRectOrigin(title, FramePoint{0, a->clientHeight - m - t.y}, t);
      if (link)
        FrameSetRectOrigin(link, FramePoint{t.x + 50, a->clientHeight - m - l.y}, l);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      // The margin is counted above and below, matching the arrangement: a font of 20 with texts
      // 20 and 16 high gives 40.
      const float m = FrameGetFontHeight(hdr->frameId) / 2;
      FrameMeasureRecord* rec = static_cast<FrameMeasureRecord*>(data);
      const FramePoint t = Measure(FrameGetChild(hdr->frameId, HEADER_TITLE), rec->availWidth, rec->availHeight),
                       l = Measure(FrameGetChild(hdr->frameId, HEADER_LINK), rec->availWidth, rec->availHeight);
      return Measured(data, FramePoint{rec->availWidth, 2 * m + std::max(t.y, l.y)});
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
