// The scrolling view: one page shown through a clipping container, with
// scroll bars that appear when the page does not fit. Control messages the
// view does not know go on to the page.
#include <cmath>

#include "base/rtl/err.h"
#include "engine/controls/controls.h"

namespace {

// Shows one page inside a container that clips it, and adds, removes and feeds the scroll bars as
// the page's size demands. Arrange does the layout: it measures the page, settles the bars, gives
// them their ranges and places the page. The bars hold the scroll positions; the view reads them
// back in ApplyScroll and turns them into the container's offset. Bar requests come in as child
// notifications and go through BarNotify, the page's own notifications climb through the container
// to the view's parent, and unknown control messages go down to the page.
enum : int32_t { CODE_CONTAINER = 0, CODE_HEADER = 1, CODE_HBAR = 2, CODE_VBAR = 3 };

struct CtlView {
  // Distance of a line or wheel step, and also the overlap kept when scrolling by a page.
  int32_t lineStep = 32;
  FrameId frameId = 0;
  // False hides the bars but leaves them alive, so their positions still count.
  bool    barsShown = true;
  // The page named by the create parameter, made once the view is linked in.
  CtlViewChildParam page = {0, nullptr, 0};
  // Set when a create parameter was given. The copy keeps createParam as a bare value, so whatever
  // it refers to has to last until FRAME_MSG_CREATED.
  bool              hasPage = false;
};

CtlView* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlView*>(*hdr->param); }

FrameId Container(FrameId view) { return FrameGetChild(view, CODE_CONTAINER); }

// Zero before the container exists and while it has no page.
FrameId Page(FrameId view) {
  FrameId container = Container(view);
  return container ? FrameGetChild(container, 0) : 0;
}

CtlScrollData ScrollData(FrameId bar) {
  CtlScrollData data = {0, 0, 0, 0};
  if (!bar)
    return data;
  CtlScrollRange range = {0, 0};
  FrameSendMessage(bar, CTL_SCROLL_MSG_GET_PAGE_SIZE, nullptr, &data.pageSize);
  FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
  FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &data.position);
  data.min = range.min;
  data.max = range.max;
  return data;
}

int32_t Position(FrameId bar) {
  int32_t position = 0;
  if (bar)
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
  return position;
}

// Offsets are kept in 16 bits by the frame system.
float Offset16(int32_t value) { return (float)(value < -32768 ? -32768 : value > 32767 ? 32767 : value); }

// Scrolling right moves the page left and scrolling down moves it up, and y grows upward here, so
// horizontal and vertical positions of 30 and 50 become an offset of -30, 50. A missing bar counts
// as 0.
void ApplyScroll(FrameId view) {
  FrameId container = Container(view);
  if (!container)
    return;
  FramePoint offset = {Offset16(-Position(FrameGetChild(view, CODE_HBAR))),
                       Offset16(Position(FrameGetChild(view, CODE_VBAR)))};
  FrameSetScrollOffset(container, offset);
}

FramePoint PageSize(FrameId page) {
  FramePlacement p;
  FrameGetPlacement(page, &p);
  return {p.x1 - p.x0, p.y1 - p.y0};
}

// Creates, shows or destroys one bar and places it; true when it exists.
bool PlaceBar(FrameId view, const CtlView* ctl, int32_t code, bool needed, FrameProc subclass, uint32_t flags,
              MathRect* room) {
  FrameId bar = FrameGetChild(view, code);
  // The position is lost with the bar, and a bar made later starts afresh.
  if (!needed) {
    if (bar)
      FrameDestroy(bar);
    return false;
  }
  if (!bar) {
    uint32_t styles = FRAME_STYLE_REMEASURE_PARENT | (code == CODE_HBAR ? (uint32_t)CTL_SCROLL_STYLE_HORIZONTAL : 0u);
    bar = FrameCreate(view, styles, code, CtlScrollProc, 0, nullptr);
    if (subclass)
      FrameSubclass(bar, subclass, 0);
  }
  FrameShow(bar, ctl->barsShown);
  FrameMarginsPlace(bar, flags, room, nullptr);
  FrameMarginsInset(4, flags & EDGE_FLAGS, room);
  return true;
}

// Bars are judged against the room left by the header but not by each other, then the real
// placement starts again from the full rectangle. The view can be destroyed inside, at the bar
// procedure query or the final notification, so callers check it afterwards.
void Arrange(FrameId view, CtlView* ctl, float w, float h) {
  FrameId page = Page(view);
  if (!page)
    return;
  uint32_t styles = FrameTestStyles(view, 0xFFFFFFFF);
  bool     vertical = (styles & (CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_RIGHT)) != 0;
  bool     horizontal = (styles & (CTL_VIEW_STYLE_SCROLL_ON_BOTTOM | CTL_VIEW_STYLE_SCROLL_ON_TOP)) != 0;
  MathRect R = {0, 0, w > 0 ? w : 0, h > 0 ? h : 0};
  FrameId  header = FrameGetChild(view, CODE_HEADER);
  bool     headerShown = header && FrameIsShown(header);
  if (headerShown) {
    FramePoint occupied = {0, 0};
    FrameMarginsMeasure(header, TOP | FILL_H | MARGINS_CONSUME_V, &R, &occupied, nullptr);
  }
  const float fitW = R.x1 - R.x0, fitH = R.y1 - R.y0;
  FramePoint  P;
  // A direction that can scroll is given 0 instead of the room, and the answer is then compared
  // with the room to see whether a bar is needed.
  FrameMeasure(&P, page, FramePoint{horizontal ? 0 : fitW, vertical ? 0 : fitH});
  // Taken before bars are created, destroyed or given new ranges, because the resize notification
  // reports the old state.
  CtlScrollData oldH = ScrollData(FrameGetChild(view, CODE_HBAR));
  CtlScrollData oldV = ScrollData(FrameGetChild(view, CODE_VBAR));
  FramePoint    oldSize = PageSize(page);
  FrameProc     subclass = nullptr;
  // Asks by message so that a procedure layered over the view can supply one; the view's own
  // answer leaves null, meaning plain bars.
  FrameSendMessage(view, CTL_VIEW_MSG_GET_BAR_PROC, nullptr, &subclass);
  if (!FrameIsValid(view))
    return;
  R = {0, 0, w > 0 ? w : 0, h > 0 ? h : 0};
  bool always = (styles & CTL_VIEW_STYLE_ALWAYS_SCROLL) != 0;
  // The 0.1 gives some slack: in a room 200 high, a page of 200.05 gets no bar and one of 200.2
  // does.
  bool hasV = PlaceBar(view, ctl, CODE_VBAR, vertical && (always || P.y > fitH + 0.1f), subclass,
                       ((styles & CTL_VIEW_STYLE_SCROLL_ON_LEFT) ? LEFT : RIGHT) | FILL_V | MARGINS_CONSUME_H, &R);
  bool hasH = PlaceBar(view, ctl, CODE_HBAR, horizontal && (always || P.x > fitW + 0.1f), subclass,
                       ((styles & CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) ? BOTTOM : TOP) | FILL_H | MARGINS_CONSUME_V,
                       &R);
  // Placed after the bars, so the header spans the width they leave.
  if (headerShown)
    FrameMarginsPlace(header, TOP | FILL_H | MARGINS_CONSUME_V, &R, nullptr);
  float rw = R.x1 - R.x0, rh = R.y1 - R.y0;
  // A bar has taken room, so the page is measured again: with a vertical bar alone, its width is
  // now held to rw and it may grow taller.
  if (rw != fitW || rh != fitH)
    FrameMeasure(&P, page, FramePoint{hasH ? 0 : rw, hasV ? 0 : rh});
  if (FrameId bar = FrameGetChild(view, CODE_VBAR)) {
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_PAGE_SIZE, (uintptr_t)std::lround(rh));
    // Rounding up keeps the last partial unit in reach: a page 300.4 high gives a range of 0 to
    // 301.
    CtlScrollRange range = {0, (int32_t)std::ceil(P.y)};
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
  }
  if (FrameId bar = FrameGetChild(view, CODE_HBAR)) {
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_PAGE_SIZE, (uintptr_t)std::lround(rw));
    CtlScrollRange range = {0, (int32_t)std::ceil(P.x)};
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
  }
  MathRect inner = R;
  FrameMarginsPlace(Container(view), FILL_H | FILL_V, &inner, nullptr);
  float x = ((styles & CTL_VIEW_STYLE_ALIGN_RIGHT) && rw > P.x) ? rw - P.x : 0;
  // With y growing upward, the page's top meets the container's top: 100 of room and a page of 300
  // give y = -200. A shorter page aligned to the bottom sits at 0 instead.
  float y = ((styles & CTL_VIEW_STYLE_ALIGN_BOTTOM) && P.y < rh) ? 0 : rh - P.y;
  FrameSetRectOrigin(page, FramePoint{x, y}, P);
  // Read after the bars have their new page sizes and ranges, so the offset matches their present
  // positions.
  ApplyScroll(view);
  bool shown = ctl->barsShown && (hasV || hasH);
  FrameSetMouseFlags(view, shown ? 32 : 0, shown ? 0 : 32);
  // Sent last because the parent may destroy the view in answer.
  if (P.x != oldSize.x || P.y != oldSize.y) {
    CtlViewResize resize = {oldSize.x, oldSize.y, oldH, oldV, P.x, P.y,
                            ScrollData(FrameGetChild(view, CODE_HBAR)), ScrollData(FrameGetChild(view, CODE_VBAR))};
    FrameNotify(view, CTL_VIEW_NOTIFY_RESIZE, 0, &resize);
  }
}

void CreateChild(FrameId parent, int32_t code, const CtlViewChildParam* param) {
  FrameCreate(parent, param->style | FRAME_STYLE_REMEASURE_PARENT | FRAME_STYLE_RELAYOUT_PARENT, code, param->proc,
              param->createParam, nullptr);
}

// A bar's scrolling request.
void BarNotify(FrameId view, const CtlView* ctl, FrameId bar, uint32_t notification, uint32_t value) {
  uint32_t page = 1;
  switch (notification) {
    case CTL_SCROLL_NOTIFY_LINE_FORWARD:
      // The bar is asked to scroll; the page's offset changes at the position notification below.
      CtlSendValue(bar, CTL_SCROLL_MSG_SMOOTH_SCROLL, (uintptr_t)(intptr_t)ctl->lineStep);
      break;
    case CTL_SCROLL_NOTIFY_LINE_BACK:
      CtlSendValue(bar, CTL_SCROLL_MSG_SMOOTH_SCROLL, (uintptr_t)(intptr_t)-ctl->lineStep);
      break;
    case CTL_SCROLL_NOTIFY_PAGE_FORWARD:
      FrameSendMessage(bar, CTL_SCROLL_MSG_GET_PAGE_SIZE, nullptr, &page);
      // One line less than a page: a page size of 200 and a step of 32 scroll by 168, so 32 stay
      // in view.
      CtlSendValue(bar, CTL_SCROLL_MSG_SMOOTH_SCROLL, (uintptr_t)(intptr_t)((int32_t)page - ctl->lineStep));
      break;
    case CTL_SCROLL_NOTIFY_PAGE_BACK:
      FrameSendMessage(bar, CTL_SCROLL_MSG_GET_PAGE_SIZE, nullptr, &page);
      CtlSendValue(bar, CTL_SCROLL_MSG_SMOOTH_SCROLL, (uintptr_t)(intptr_t)(ctl->lineStep - (int32_t)page));
      break;
    case CTL_SCROLL_NOTIFY_POSITION:
      CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, (uintptr_t)(intptr_t)(int32_t)value);
      if (FrameIsValid(view))
        ApplyScroll(view);
      break;
    default:
      break;
  }
}

void SetPosition(FrameId view, int32_t code, int32_t position) {
  FrameId bar = FrameGetChild(view, code);
  if (!bar || Position(bar) == position)
    return;
  CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, (uintptr_t)(intptr_t)position);
  ApplyScroll(view);
}

}  // namespace

// Repeats the page's notifications from FRAME_NOTIFY_EX up as its own, since the view hears from
// its direct children. The view then passes them to its parent in the same way.
int CtlViewContainerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
    case FRAME_MSG_DESTROY:
    case FRAME_MSG_QUERY_BASE:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note->notifyId >= FRAME_NOTIFY_EX) {
        FrameNotify(hdr->frameId, note->notifyId, note->value, note->data);
        return 1;
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int CtlViewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!(FrameTestStyles(frameId, CTL_VIEW_STYLE_SCROLL_ON_LEFT) &&
                  FrameTestStyles(frameId, CTL_VIEW_STYLE_SCROLL_ON_RIGHT)),
                "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_LEFT) && FrameTestStyles(m_frame, "
                "CTL_VIEW_STYLE_SCROLL_ON_RIGHT))");
      ASSERTMSG(!(FrameTestStyles(frameId, CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) &&
                  FrameTestStyles(frameId, CTL_VIEW_STYLE_SCROLL_ON_TOP)),
                "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && FrameTestStyles(m_frame, "
                "CTL_VIEW_STYLE_SCROLL_ON_TOP))");
      CtlView* ctl = new CtlView;
      ctl->frameId = frameId;
      if (const CtlViewChildParam* page =
              reinterpret_cast<const CtlViewChildParam*>(static_cast<FrameCreateRecord*>(data)->createParam)) {
        ctl->page = *page;
        ctl->hasPage = true;
      }
      *hdr->param = reinterpret_cast<uintptr_t>(ctl);
      return 0;
    }
    case FRAME_MSG_CREATED: {
      FrameId container = FrameCreate(frameId, FRAME_STYLE_REMEASURE_PARENT | FRAME_STYLE_RELAYOUT_PARENT,
                                      CODE_CONTAINER, CtlViewContainerProc, 0, nullptr);
      FrameSetScrollOffset(container, FramePoint{0, 0});
      FrameSetMouseFlags(container, 0, 0xFFFFFFFF);
      CtlView* ctl = Instance(hdr);
      // The page goes in after the container exists, as its child with code 0, which is where Page
      // looks for it.
      if (ctl->hasPage)
        CreateChild(container, 0, &ctl->page);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  CtlView* ctl = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_MOUSE_WHEEL: {
      int32_t amount = (int32_t)static_cast<const FrameMouseMsg*>(data)->button;  // the wheel delta
      FrameId bar = FrameGetChild(frameId, CODE_VBAR);
      if (!bar)
        bar = FrameGetChild(frameId, CODE_HBAR);
      // The sign of the delta picks the direction and its size is ignored: 120 goes back by one
      // step and -120 forward. A horizontal bar gets the wheel when there is no vertical one.
      if (bar)
        CtlSendValue(bar, CTL_SCROLL_MSG_SMOOTH_SCROLL,
                     (uintptr_t)(intptr_t)(amount < 1 ? ctl->lineStep : -ctl->lineStep));
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note->childCode == CODE_HBAR || note->childCode == CODE_VBAR) {
        BarNotify(frameId, ctl, note->childId, note->notifyId, note->value);
        if (!FrameIsValid(frameId))
          return 1;
      } else if (note->childCode == CODE_CONTAINER && note->notifyId >= FRAME_NOTIFY_EX) {
        FrameNotify(frameId, note->notifyId, note->value, note->data);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      Arrange(frameId, ctl, arrange->clientWidth, arrange->clientHeight);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      if (FrameId page = Page(frameId)) {
        FramePoint size;
        FrameMeasure(&size, page, FramePoint{measure->availWidth, measure->availHeight});
        // The page's wish is capped at the space on offer; without a page the record is left as it
        // came.
        measure->size[0] = size.x < measure->availWidth ? size.x : measure->availWidth;
        measure->size[1] = size.y < measure->availHeight ? size.y : measure->availHeight;
      }
      return 1;
    }
    case CTL_VIEW_MSG_GET_HEADER:
      ASSERTMSG(result, "headerId");
      *static_cast<FrameId*>(result) = FrameGetChild(frameId, CODE_HEADER);
      return 1;
    case CTL_VIEW_MSG_GET_HSCROLL_DATA:
      ASSERTMSG(result, "scrollData");
      *static_cast<CtlScrollData*>(result) = ScrollData(FrameGetChild(frameId, CODE_HBAR));
      return 1;
    // Leaves result untouched, so Arrange keeps its null procedure. The case also keeps the
    // message from being sent on to the page.
    case CTL_VIEW_MSG_GET_BAR_PROC:
      return 0;
    case CTL_VIEW_MSG_GET_PAGE:
      ASSERTMSG(result, "pageId");
      *static_cast<FrameId*>(result) = Page(frameId);
      return 1;
    case CTL_VIEW_MSG_GET_VSCROLL_DATA:
      ASSERTMSG(result, "scrollData");
      *static_cast<CtlScrollData*>(result) = ScrollData(FrameGetChild(frameId, CODE_VBAR));
      return 1;
    case CTL_VIEW_MSG_SET_BARS_SHOWN:
      ctl->barsShown = reinterpret_cast<uintptr_t>(data) != 0;
      FrameInvalidateSize(frameId);
      FrameInvalidateLayout(frameId);
      return 1;
    case CTL_VIEW_MSG_ENSURE_VISIBLE: {
      const MathRect* rect = static_cast<const MathRect*>(data);
      ASSERTMSG(rect && MathRectIsValid(*rect), "MathRectIsValid(data)");
      if (FrameId bar = FrameGetChild(frameId, CODE_HBAR)) {
        CtlScrollRange shown = {(int32_t)std::floor(rect->x0), (int32_t)std::ceil(rect->x1)};
        FrameSendMessage(bar, CTL_SCROLL_MSG_MAKE_VISIBLE, &shown, nullptr);
        if (!FrameIsValid(frameId))
          return 1;
      }
      if (FrameId bar = FrameGetChild(frameId, CODE_VBAR)) {
        CtlScrollRange range = {0, 0};
        FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
        // Page coordinates grow upward and bar positions downward, so the span is flipped: with a
        // maximum of 300, y from 250 to 280 becomes 20 to 50.
        CtlScrollRange shown = {range.max - (int32_t)std::ceil(rect->y1), range.max - (int32_t)std::floor(rect->y0)};
        FrameSendMessage(bar, CTL_SCROLL_MSG_MAKE_VISIBLE, &shown, nullptr);
      }
      return 1;
    }
    case CTL_VIEW_MSG_CREATE_HEADER:
      // The old header goes first, so that one child at most answers to CODE_HEADER.
      if (FrameId old = FrameGetChild(frameId, CODE_HEADER))
        FrameDestroy(old);
      CreateChild(frameId, CODE_HEADER, static_cast<const CtlViewChildParam*>(data));
      return 1;
    case CTL_VIEW_MSG_SET_HSCROLL_POS:
      SetPosition(frameId, CODE_HBAR, (int32_t)(intptr_t)data);
      return 1;
    case CTL_VIEW_MSG_SET_LINE_STEP:
      ctl->lineStep = (int32_t)(intptr_t)data;
      return 1;
    case CTL_VIEW_MSG_CREATE_PAGE: {
      FrameId container = Container(frameId);
      FrameDestroyChildren(container);
      CreateChild(container, 0, static_cast<const CtlViewChildParam*>(data));
      return 1;
    }
    case CTL_VIEW_MSG_SET_VSCROLL_POS:
      SetPosition(frameId, CODE_VBAR, (int32_t)(intptr_t)data);
      return 1;
    case CTL_VIEW_MSG_SHOW_HEADER: {
      FrameId header = FrameGetChild(frameId, CODE_HEADER);
      ASSERTMSG(header, "headerId");
      FrameShow(header, reinterpret_cast<uintptr_t>(data) != 0);
      FrameInvalidateSize(frameId);
      FrameInvalidateLayout(frameId);
      return 1;
    }
    default:
      if (hdr->msgId >= FRAME_MSG_EX) {
        FrameId page = Page(frameId);
        if (!page)
          return 0;
        // The page is asked first, and the next procedure runs even when it answered; the page's
        // result wins unless it is 0. If the page's handler destroyed the view, the next procedure
        // is skipped.
        int ret = FrameSendMessage(page, hdr->msgId, data, result);
        if (!FrameIsValid(frameId))
          return ret;
        int next = FrameCallNextProc(hdr, data, result);
        return ret ? ret : next;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
