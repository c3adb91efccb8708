// The shop's category tabs (row "Categories") and the navigation bar (row
// "NavBar"): the cart button with the cart list sliding open under the
// bar, the checkout button and the third button that leaves the store.
#include <algorithm>
#include <initializer_list>

#include "engine/text/text.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storecartlist.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/uispring.h"

namespace {

// ---------------------------------------------------------------------------
// Category tabs.

struct Tab {
  // The caption is a text id, and category is the value broadcast when the tab is clicked.
  uint32_t caption, styles, category;
};
// The index is the tab's child code, not its category: child 0 shows category 1 and child 1 shows
// category 0.
const Tab kTabs[2] = {{32944, 0x10300, 1}, {32943, 0x1300, 0}};
constexpr float    TAB_GAP  = 50;
constexpr uint32_t ART_TABS = 200548;

// Works from the right edge leftward, so child 0 is the rightmost tab. At width 400 with tabs 80
// wide, child 0 starts at 400 - 50 - 80 = 270 and child 1 at 140. A tab that would start left of
// the pane is held at 0.
void TabsArrange(FrameId tabs, const FrameArrangeRecord* a) {
  float right = a->clientWidth;
  for (int32_t i = 0; i < 2; ++i) {
    FrameId tab = FrameGetChild(tabs, i);
    if (!tab)
      continue;
    FramePoint size = {0, 0};
    FrameMeasure(&size, tab, FramePoint{a->clientWidth, a->clientHeight});
    right -= TAB_GAP;
    FrameSetRectOrigin(tab, FramePoint{std::max(0.f, right - size.x), 0}, FramePoint{size.x, std::min(size.y, a->clientHeight)});
    right -= size.x;
  }
}

// ---------------------------------------------------------------------------
// Navigation bar.

enum : int32_t {
  // These child codes also arrive as childCode in NavNotify, so creation, layout and notifications
  // must agree on them.
  NAV_CART     = 0,
  NAV_CHECKOUT = 1,
  NAV_THIRD    = 2,
  NAV_LIST     = 3,
};
// LIST_RIGHT runs from the bar's right edge to the list's left edge, so a list 375 wide ends 10
// short of the bar's right edge.
constexpr float LIST_WIDTH = 375, LIST_HEIGHT = 370, LIST_RIGHT = 385, LIST_BELOW = 61, BUTTON_HEIGHT = 32;
constexpr float FADE_AT = 0.15f, FADE_SECONDS = 0.125f;

// One per bar, allocated in NavCreate and freed on the destroy message. The spring's target is the
// wanted state, 0 closed and 1 open, and its value is how far the list has slid.
struct NavBar {
  MathSpring1 spring;
  bool        listShown;  // faded in (or fading in)
};

NavBar* Bar(const FrameMsgHdr* hdr) { return StoreFrameData<NavBar>(hdr); }

// The flag travels inside the pointer argument itself, so there is nothing to keep alive.
void Glow(FrameId bar, bool on) {
  if (FrameId cart = FrameGetChild(bar, NAV_CART))
    FrameSendMessage(cart, STORE_BUTTON_MSG_GLOW, (void*)(uintptr_t)(on ? 1 : 0), nullptr);
}

void NavCreate(const FrameMsgHdr* hdr) {
  const FrameId bar = hdr->frameId;
  NavBar*       b   = new NavBar{{0.25f, 0, 0, 0}, false};
  *hdr->param       = reinterpret_cast<uintptr_t>(b);
  FrameCreate(bar, 0x4300, NAV_CART, StoreButtonProc, (uintptr_t)TextEncode(32947), nullptr);
  // Checkout starts disabled and is enabled once the cart list reports a non-zero value to
  // NavNotify.
  if (FrameId checkout = FrameCreate(bar, 0x8300, NAV_CHECKOUT, StoreButtonProc, (uintptr_t)TextEncode(38536), nullptr))
    FrameEnable(checkout, false);
  FrameCreate(bar, 0x2300, NAV_THIRD, StoreButtonProc, (uintptr_t)TextEncode(38551), nullptr);
  // The list starts transparent to match listShown being false; otherwise the first fade in would
  // start from a visible list.
  if (FrameId list = FrameCreate(bar, 0, NAV_LIST, StoreCartListProc, 0, nullptr)) {
    FrameSetOpacity(list, 0);
    FrameSetLayer(list, 2);
  }
  FrameSetMouseFlags(bar, 0, 0xFFFFFFFF);
  // The spring is stepped only in NavRender, so the sliding depends on this message arriving.
  FrameRegisterMessage(bar, FRAME_MSG_RENDER);
  FrameRegisterMessage(bar, STORE_MSG_CLOSE_CART);
}

// The spring moves the list; it fades in past 0.15 on the way open and
// out below it on the way closed.
void NavRender(FrameId bar, NavBar* b, float elapsed) {
  // A negative elapsed time is treated as no time passed.
  MathSpringStep1(&b->spring, std::max(0.f, elapsed));
  FrameId list = FrameGetChild(bar, NAV_LIST);
  if (!list)
    return;
  // The spring may overshoot, so the clamp keeps the list's height between 0 and 370.
  const float p = std::clamp(b->spring.value, 0.f, 1.f);
  MathRect    r;
  FrameGetRect(&r, bar);
  // The origin drops as fast as the height grows, so the top edge stays 61 below the bar's origin.
  // At p = 0.5 the origin is -246 and the height 185, which puts the top at -61.
  FrameSetRectOrigin(list, FramePoint{(r.x1 - r.x0) - LIST_RIGHT, -LIST_BELOW - LIST_HEIGHT * p},
                     FramePoint{LIST_WIDTH, LIST_HEIGHT * p});
  // listShown lets each fade start once per crossing instead of on every render. If the list is
  // reopened before it has closed past 0.15, the flag is still set and no fade runs. The exact
  // comparisons work because the target is only ever set to 0 or 1.
  if (b->spring.target == 0 && p < FADE_AT && b->listShown) {
    b->listShown = false;
    FrameFadeOpacity(list, 1, 0, FADE_SECONDS, 0);
  } else if (b->spring.target == 1 && p > FADE_AT && !b->listShown) {
    b->listShown = true;
    FrameFadeOpacity(list, 0, 1, FADE_SECONDS, 0);
  }
}

// From the right edge: third button, cart button, checkout button, half a
// font height apart, 32 high.
void NavArrange(FrameId bar, const FrameArrangeRecord* a) {
  const float m     = FrameGetFontHeight(bar) / 2;
  float       right = a->clientWidth;
  // The order here is the visual one from the right, not that of the child codes. The cart list is
  // left out because NavRender places it.
  for (int32_t code : {NAV_THIRD, NAV_CART, NAV_CHECKOUT}) {
    FrameId button = FrameGetChild(bar, code);
    if (!button)
      continue;
    FramePoint size = {0, 0};
    FrameMeasure(&size, button, FramePoint{a->clientWidth, BUTTON_HEIGHT});
    FrameSetRectOrigin(button, FramePoint{right - size.x, 0}, FramePoint{size.x, BUTTON_HEIGHT});
    right -= size.x + m;
  }
}

// Must stay in step with NavArrange. Buttons 100, 80 and 90 wide at font height 16 need 270 + 16 =
// 286; in a bar 400 wide NavArrange then puts the leftmost button at 114, which is 400 - 286.
void NavMeasure(FrameId bar, FrameMeasureRecord* measure) {
  float w = FrameGetFontHeight(bar);  // two half font heights
  for (int32_t code : {NAV_THIRD, NAV_CART, NAV_CHECKOUT})
    if (FrameId button = FrameGetChild(bar, code)) {
      FramePoint size = {0, 0};
      FrameMeasure(&size, button, FramePoint{measure->availWidth, BUTTON_HEIGHT});
      w += size.x;
    }
  measure->size[0] = w;
  measure->size[1] = BUTTON_HEIGHT;
}

// The bar handles the cart list itself but only passes on the rest: its parent gets notification
// 70 for checkout and 71 for the third button.
void NavNotify(FrameId bar, NavBar* b, const FrameNotifyRecord* n) {
  switch (n->childCode) {
    case NAV_CART:
      // The toggle looks at the target rather than the position, so a click while the list is
      // still moving reverses it.
      if (n->notifyId == 6 && FrameGetChild(bar, NAV_LIST))
        b->spring.target = b->spring.target == 0 ? 1.f : 0.f;
      break;
    case NAV_CHECKOUT:
      if (n->notifyId == 6)
        FrameNotify(bar, 70, 0, nullptr);
      break;
    case NAV_THIRD:
      if (n->notifyId == 6)
        FrameNotify(bar, 71, 0, nullptr);
      break;
    case NAV_LIST:
      if (n->notifyId == STORE_CART_NOTIFY_CHECKOUT) {
        // The list's own checkout request leaves the bar as the same notification as the checkout
        // button's.
        FrameNotify(bar, 70, 0, nullptr);
      } else if (n->notifyId == STORE_CART_NOTIFY_SECOND) {
        b->spring.target = 0;
        if (FrameId cart = FrameGetChild(bar, NAV_CART))
          FrameInvalidate(cart);
      } else if (n->notifyId == STORE_CART_NOTIFY_NOT_EMPTY) {
        // A non-zero value lights the cart button, enables checkout and slides the list open; zero
        // undoes all three.
        const bool any = n->value != 0;
        Glow(bar, any);
        if (FrameIsValid(bar))
          if (FrameId checkout = FrameGetChild(bar, NAV_CHECKOUT))
            FrameEnable(checkout, any);
        b->spring.target = any ? 1.f : 0.f;
      }
      break;
    default: break;
  }
}

}  // namespace

// Keeps no state of its own: which tab is active lives in the buttons' checked flags. Handled
// notifications and arranging end here, while the other messages go on to the next procedure.
int StoreCategoriesProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId tabs = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      for (int32_t i = 0; i < 2; ++i)
        FrameCreate(tabs, kTabs[i].styles, i, StoreButtonProc, (uintptr_t)TextEncode(kTabs[i].caption), nullptr);
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // The range check also guards the kTabs lookup below, which uses the child code as its
      // index.
      if (!n || n->notifyId != 6 || n->childCode < 0 || n->childCode > 1)
        break;
      // Both tabs are set on each click, so exactly the clicked one ends up checked.
      for (int32_t i = 0; i < 2; ++i)
        if (FrameId tab = FrameGetChild(tabs, i))
          FrameSendMessage(tab, STORE_BUTTON_MSG_SET_CHECKED, (void*)(uintptr_t)(i == n->childCode ? 1 : 0), nullptr);
      uint32_t category = kTabs[n->childCode].category;
      // The category is passed by the address of a local, so receivers must read it during the
      // broadcast and not keep the pointer.
      FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, &category, nullptr);
      return 1;
    }
    case FRAME_MSG_ARRANGE: TabsArrange(tabs, static_cast<const FrameArrangeRecord*>(data)); return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      // The tabs' background: a 256 x 64 art cut 256 x 66 from its origin,
      // stretched over the pane on content layer 1.
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      wchar_t                 name[3];
      if ((build->layers & 2) && StoreArtName(ART_TABS, name))
        FrameAddArt(tabs, MathRect{0, 0, build->clientWidth, build->clientHeight}, name, FramePoint{256, 64},
                    FramePoint{0, 0}, FramePoint{256, 66}, 4, 18, 1, nullptr);
      break;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StoreNavBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId bar = hdr->frameId;
  // Read before the switch, so on the create message it predates the state NavCreate stores. The
  // cases that use it test it for null first.
  NavBar*       b   = Bar(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: NavCreate(hdr); break;
    case FRAME_MSG_DESTROY: StoreFreeFrameData<NavBar>(hdr); break;
    case FRAME_MSG_RENDER:
      if (b && data)
        NavRender(bar, b, static_cast<const FrameRenderRecord*>(data)->elapsed);
      break;
    case STORE_MSG_CLOSE_CART:
      // Closes the list and puts out the glow but leaves the checkout button's enabled state as it
      // was.
      if (b) {
        b->spring.target = 0;
        Glow(bar, false);
      }
      break;
    // Answers with the cart button's rectangle; without that button the result is left untouched.
    // This message is separate from the notification 71 that NavNotify sends to the parent.
    case 71:
      if (result)
        if (FrameId cart = FrameGetChild(bar, NAV_CART))
          FrameGetRect(static_cast<MathRect*>(result), cart);
      return 1;
    // Passes a click to the third button instead of notifying the parent directly.
    case 72:
      if (FrameId third = FrameGetChild(bar, NAV_THIRD))
        FrameSendMessage(third, STORE_BUTTON_MSG_CLICK, nullptr, nullptr);
      return 1;
    // Only whether data is null matters here; it is not read through.
    case 73: Glow(bar, data != nullptr); return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (b && data) {
        NavNotify(bar, b, static_cast<const FrameNotifyRecord*>(data));
        return 1;
      }
      break;
    case FRAME_MSG_ARRANGE: NavArrange(bar, static_cast<const FrameArrangeRecord*>(data)); return 1;
    case FRAME_MSG_MEASURE: NavMeasure(bar, static_cast<FrameMeasureRecord*>(data)); return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
