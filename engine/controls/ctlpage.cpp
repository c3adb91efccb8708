// Tabbed pages: pages stacked in one frame, one shown at a time, each with a
// tab button along the top. Tabs that do not fit shrink from the widest
// down, or wrap into further rows.
#include <cmath>

#include "base/rtl/err.h"
#include "engine/controls/controls.h"

namespace {

constexpr uint32_t TAB_STYLES = (uint32_t)CTL_BTN_STYLE_CLICK_ON_PRESS | (uint32_t)FRAME_STYLE_REMEASURE_PARENT;

// A page is the child with its own code, zero or more, and its tab is the child with the
// complement: page 0 has tab -1, page 3 has tab -4. The two ranges cannot collide, and either code
// gives the other. The record is allocated on create and freed on destroy.
struct CtlPage {
  FrameId         frame = 0;
  // -1 means no page yet; page codes are never negative, so it cannot be mistaken for one.
  int32_t         current = -1;
  CArray<int32_t> codes{8};  // page codes in the order added: the order of the tabs
  int32_t         rows = 0;  // tab rows at the last arrangement
};

CtlPage* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlPage*>(*hdr->param); }

bool IsBtnCode(int32_t code) { return code < 0; }

// The number travels in the pointer itself. Going through intptr_t keeps the sign, which tab codes
// need.
int32_t Value(const void* data) { return (int32_t)reinterpret_cast<intptr_t>(data); }

bool TabsHidden(FrameId frameId, const CtlPage* ctl) {
  return FrameTestStyles(frameId, CTL_PAGE_STYLE_AUTO_HIDE_TABS) && ctl->codes.Count() < 2;
}

// The frame asks itself by message, so a class layered over this one can answer before the default
// in CtlPageProc. The starting values equal that default and stand if nobody writes to them.
CtlPageMetrics Metrics(FrameId frameId, bool hidden) {
  CtlPageMetrics metrics = {nullptr, nullptr, 0, 1, 0, 20, 0};
  FrameSendMessage(frameId, CTL_PAGE_MSG_GET_METRICS, reinterpret_cast<void*>((uintptr_t)hidden), &metrics);
  return metrics;
}

// The subclass entry of a page or a tab is kept in its user data.
void Subclass(FrameId frameId, FrameProc proc) { FrameSetUserData(frameId, FrameSubclass(frameId, proc, 0)); }

// Swaps the shown page and the checked tab. A click on a tab asks for a notification; the select
// message and the first added page do not. Choosing the current page again does nothing and
// reports nothing.
void Select(FrameId frameId, CtlPage* ctl, int32_t code, bool notify) {
  ASSERTMSG(!IsBtnCode(code), "!IsBtnCode(code)");
  if (code == ctl->current)
    return;
  FrameId page = FrameGetChild(frameId, code);
  FrameId tab = FrameGetChild(frameId, ~code);
  // Checked before anything changes, so an unknown code does not leave the old page hidden with no
  // new one shown.
  ASSERTMSG(page && tab, "itemFrame");
  if (ctl->current >= 0) {
    FrameShow(FrameGetChild(frameId, ctl->current), false);
    FrameId old = FrameGetChild(frameId, ~ctl->current);
    CtlSendValue(old, CTL_BTN_MSG_SET_CHECKED, 0);
    FrameSetLayer(old, -1);
  }
  FrameShow(page, true);
  CtlSendValue(tab, CTL_BTN_MSG_SET_CHECKED, 1);
  FrameSetLayer(tab, 1);
  FrameInvalidate(frameId);
  FrameInvalidateSize(frameId);
  // Only with these styles does Measure depend on which page is current, so only then can a switch
  // change the wanted size.
  if (FrameTestStyles(frameId, CTL_PAGE_STYLE_FIT_PAGE_HEIGHT | CTL_PAGE_STYLE_FIT_PAGE_WIDTH))
    FrameInvalidateLayout(frameId);
  // Set before the notification, so a handler that asks for the current page gets the new one. The
  // handler may destroy this frame and with it ctl, so nothing here may touch ctl after notifying.
  ctl->current = code;
  FrameBringToFront(page);
  if (notify)
    FrameNotify(frameId, CTL_PAGE_NOTIFY_SELECTED, (uint32_t)code, nullptr);
}

// The code must be new and not negative. Page and tab are both created before Select runs, since
// Select looks them up as children.
FrameId AddPage(FrameId frameId, CtlPage* ctl, const CtlPageItem* item) {
  ASSERTMSG(item, "item");
  ASSERTMSG(!IsBtnCode(item->code), "!IsBtnCode(item.code)");
  ASSERTMSG(!FrameGetChild(frameId, item->code), "!FrameGetChild(frameId, item.code)");
  FrameId page = FrameCreate(frameId, item->style | FRAME_STYLE_RELAYOUT_PARENT, item->code, item->proc,
                             item->createParam, nullptr);
  FrameShow(page, false);
  FrameId tab = FrameCreate(frameId, TAB_STYLES, ~item->code, CtlBtnProc, (uintptr_t)item->caption, nullptr);
  FrameSetLayer(tab, -1);
  // Recorded before the tabs are judged hidden or not, so the count includes this page: with
  // auto-hide the first page gives hidden and the second gives shown.
  ctl->codes.Add(item->code);
  bool           hidden = TabsHidden(frameId, ctl);
  CtlPageMetrics metrics = Metrics(frameId, hidden);
  Subclass(tab, metrics.tabProc);
  Subclass(page, metrics.pageProc);
  if (ctl->codes.Count() == 1) {
    Select(frameId, ctl, item->code, false);
    if (hidden)
      FrameShow(tab, false);
  } else if (FrameTestStyles(frameId, CTL_PAGE_STYLE_AUTO_HIDE_TABS)) {
    // The tabs appear: every page and tab takes the procs for shown tabs.
    for (uint32_t i = 0; i + 1 < ctl->codes.Count(); ++i) {
      // The loop stops short of the new page, which has just been given these procs by Subclass.
      // When the second page arrives, that leaves only the first one to change.
      FrameId earlierTab = FrameGetChild(frameId, ~ctl->codes[i]);
      FrameId earlierPage = FrameGetChild(frameId, ctl->codes[i]);
      // The user data holds the entry from the earlier Subclass call, so its proc is replaced in
      // place instead of a second one being stacked on top.
      FrameSetClassProc(earlierTab, FrameGetUserData(earlierTab), metrics.tabProc, 0);
      FrameSetClassProc(earlierPage, FrameGetUserData(earlierPage), metrics.pageProc, 0);
      FrameShow(earlierTab, true);
    }
  }
  FrameInvalidate(frameId);
  FrameInvalidateSize(frameId);
  return page;
}

// The width every tab is cut to so that the row fits: the widest tabs
// shrink to the width of the next narrower ones until all fit or all share
// the room evenly. Without room the cap stops once it no longer falls.
float TabCap(const float* widths, uint32_t count, float available, float gap) {
  // Widths 100, 60 and 40 with no gap in 160: the cap falls to 100, then 60, where 60 + 60 + 40
  // fits. In 90 it goes on to 40, still 120 in all, and the even share of 30 is returned.
  float cap = INFINITY;
  for (;;) {
    float sum = 0, below = 0;
    for (uint32_t i = 0; i < count; ++i) {
      float w = widths[i] < cap ? widths[i] : cap;
      sum += w + gap;
      if (w < cap && w > below)
        below = w;
    }
    if (sum <= available)
      return cap;
    // The next narrower tab is below an even share, so lowering the cap to it would cut more than
    // needed. The share itself is the answer.
    if (count && below < available / count)
      return available / count;
    // With no room and a positive gap the sum never fits. The cap reaches 0, nothing is narrower
    // than that, and the loop ends here.
    if (!(below < cap))
      return cap;
    cap = below;
  }
}

// Places the tabs from the top edge down and gives each page, shown or not, the room below them.
// Heights count upward, so the first row sits at H - rowHeight and further rows have smaller y.
void Arrange(FrameId frameId, CtlPage* ctl, const FrameArrangeRecord* arrange) {
  float W = arrange->clientWidth, H = arrange->clientHeight;
  bool  hidden = TabsHidden(frameId, ctl);
  float pageHeight = H;
  if (!hidden) {
    CtlPageMetrics  m = Metrics(frameId, false);
    bool            multi = FrameTestStyles(frameId, CTL_PAGE_STYLE_MULTI_ROW) != 0;
    CArray<FrameId> tabs;
    CArray<float>   widths;
    for (int32_t code : ctl->codes) {
      FrameId tab = FrameGetChild(frameId, ~code);
      if (!tab || !FrameIsShown(tab))
        continue;
      FramePoint size;
      FrameMeasureUnbounded(&size, tab);
      tabs.Add(tab);
      widths.Add(size.x);
    }
    // Wrapping tabs keep their measured width. In a single row the room is held at 0 or more when
    // the frame is narrower than the row's start.
    float cap = multi ? INFINITY : TabCap(widths.Ptr(), widths.Count(), W - m.rowStart > 0 ? W - m.rowStart : 0, m.gap);
    float x = m.rowStart, y = H - m.rowHeight;
    int32_t rows = 1;
    for (uint32_t i = 0; i < tabs.Count(); ++i) {
      float w = widths[i] < cap ? widths[i] : cap;
      // The minimum is applied after the cap and wins over it.
      if (w < m.minTabWidth)
        w = m.minTabWidth;
      // The first tab of a row never wraps, so one wider than the frame still gets a place and no
      // row stays empty. With W = 100 and no start or gap, tabs of 60 and 50 end at 110, so the
      // second starts a new row.
      if (multi && x != m.rowStart && x + w + m.gap > W) {
        x = m.rowStart;
        y -= m.rowHeight;
        ++rows;
      }
      FrameSetRectOrigin(tabs[i], FramePoint{x, y}, FramePoint{w, m.rowHeight});
      // Placing a tab can run code that destroys this frame. ctl is freed by then, so the loop
      // over its pages below must not be reached.
      if (!FrameIsValid(frameId))
        return;
      x += w + m.gap;
    }
    // y is now the bottom of the lowest tab row, so the page loses all rows plus the gap, but
    // never gets a negative height.
    pageHeight = y - m.gapBelow > 0 ? y - m.gapBelow : 0;
    // A change in the number of rows changes the measured height.
    if (multi && rows != ctl->rows) {
      // Stored before asking for a new layout, so the next arrangement with the same number of
      // rows does not ask again and the cycle ends.
      ctl->rows = rows;
      FrameInvalidateLayout(frameId);
    }
  }
  for (int32_t code : ctl->codes)
    if (FrameId page = FrameGetChild(frameId, code))
      FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{W, pageHeight});
}

void Measure(FrameId frameId, const CtlPage* ctl, FrameMeasureRecord* measure) {
  uint32_t styles = FrameTestStyles(frameId, 0xFFFFFFFF);
  float    w = 0, h = 0;
  for (int32_t code : ctl->codes) {
    FramePoint size;
    FrameMeasure(&size, FrameGetChild(frameId, code), FramePoint{measure->availWidth, measure->availHeight});
    bool current = code == ctl->current;
    // With the fit style only the current page counts, otherwise the widest one does: pages of 100
    // and 300 with the first current give 100 or 300. Height follows the same rule separately.
    if ((styles & CTL_PAGE_STYLE_FIT_PAGE_WIDTH) ? current : size.x > w)
      w = size.x;
    if ((styles & CTL_PAGE_STYLE_FIT_PAGE_HEIGHT) ? current : size.y > h)
      h = size.y;
  }
  bool hidden = TabsHidden(frameId, ctl);
  if (!hidden) {
    CtlPageMetrics m = Metrics(frameId, false);
    if (styles & CTL_PAGE_STYLE_MULTI_ROW) {
      // The number of rows is read from where the tabs were last placed, which is why Arrange asks
      // for a new layout when it changes. Bottom edges at 80 and 60 with tabs 20 high mean one
      // further row; the first row is added below in either mode.
      float top = -INFINITY, bottom = INFINITY, tallest = 0;
      for (int32_t code : ctl->codes) {
        FrameId tab = FrameGetChild(frameId, ~code);
        if (!tab || !FrameIsShown(tab))
          continue;
        MathRect r;
        FrameGetRect(&r, tab);
        top = r.y0 > top ? r.y0 : top;
        bottom = r.y0 < bottom ? r.y0 : bottom;
        tallest = r.y1 - r.y0 > tallest ? r.y1 - r.y0 : tallest;
      }
      // Without tabs, or only flat ones, there are no further rows.
      float rows = tallest > 0 ? std::floor((top - bottom) / tallest) : 0;
      if (rows > 0)
        h += rows * m.rowHeight;
    }
    h += m.rowHeight;
  }
  measure->size[0] = w;
  measure->size[1] = h;
}

}  // namespace

// Lifetime messages are handled in a first switch, because there is no instance before create or
// after destroy. The second switch may rely on ctl. Cases that break there, and unknown messages,
// go on to the next proc.
int CtlPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      CtlPage* ctl = new CtlPage;
      ctl->frame = frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(ctl);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  CtlPage* ctl = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // Notifications below this bound are not the child's own kind and pass on untouched.
      if (note->notifyId < FRAME_NOTIFY_EX)
        break;
      if (!IsBtnCode(note->childCode)) {
        // A page's notification is passed up with its code and id in an envelope, so the parent
        // can tell pages apart. The envelope is on the stack and holds only during the call.
        CtlPageNotify envelope = {note->childCode, note->notifyId, note->data};
        FrameNotify(frameId, CTL_PAGE_NOTIFY_PAGE, note->value, &envelope);
      } else if (note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        Select(frameId, ctl, ~note->childCode, true);
      }
      // A handler may have destroyed the frame, so neither ctl nor the next proc may be used any
      // more.
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_ARRANGE:
      Arrange(frameId, ctl, static_cast<const FrameArrangeRecord*>(data));
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_MEASURE:
      Measure(frameId, ctl, static_cast<FrameMeasureRecord*>(data));
      return 1;
    case CTL_PAGE_MSG_ADD_PAGE: {
      FrameId page = AddPage(frameId, ctl, static_cast<const CtlPageItem*>(data));
      if (result)
        *static_cast<FrameId*>(result) = page;
      return 1;
    }
    case CTL_PAGE_MSG_DISABLE_PAGE:
    case CTL_PAGE_MSG_ENABLE_PAGE: {
      // Both messages act on the tab alone: the page frame is not touched, and a current page
      // stays current. A code without a tab is ignored here, while asking whether it is enabled
      // asserts.
      int32_t code = Value(data);
      ASSERTMSG(!IsBtnCode(code), "!IsBtnCode(pageCode)");
      if (FrameId tab = FrameGetChild(frameId, ~code))
        FrameEnable(tab, hdr->msgId == CTL_PAGE_MSG_ENABLE_PAGE);
      return 1;
    }
    case CTL_PAGE_MSG_GET_CURRENT:
      ASSERTMSG(result, "code");
      *static_cast<int32_t*>(result) = ctl->current;
      return 1;
    case CTL_PAGE_MSG_GET_PAGE_FRAME: {
      int32_t code = Value(data);
      ASSERTMSG(result, "itemFrame");
      ASSERTMSG(!IsBtnCode(code), "!IsBtnCode(pageCode)");
      *static_cast<FrameId*>(result) = FrameGetChild(frameId, code);
      return 1;
    }
    case CTL_PAGE_MSG_BTN_TO_PAGE_CODE: {
      int32_t code = Value(data);
      ASSERTMSG(result, "pageCode");
      // Pure arithmetic, so -1 gives page 0 whether or not such a page exists.
      ASSERTMSG(IsBtnCode(code), "IsBtnCode(btnCode)");
      *static_cast<int32_t*>(result) = ~code;
      return 1;
    }
    case CTL_PAGE_MSG_IS_PAGE_ENABLED: {
      int32_t code = Value(data);
      ASSERTMSG(result, "isEnabled");
      ASSERTMSG(!IsBtnCode(code), "!IsBtnCode(pageCode)");
      FrameId tab = FrameGetChild(frameId, ~code);
      ASSERTMSG(tab, "btnFrame");
      *static_cast<uint32_t*>(result) = FrameIsEnabled(tab) ? 1 : 0;
      return 1;
    }
    case CTL_PAGE_MSG_SELECT:
      Select(frameId, ctl, Value(data), false);
      return 1;
    case CTL_PAGE_MSG_GET_METRICS:
      ASSERTMSG(result, "metrics");
      *static_cast<CtlPageMetrics*>(result) = {nullptr, nullptr, 0, 1, 0, 20, 0};
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId CtlPageAddPage(FrameId frameId, const wchar_t* caption, uint32_t style, int32_t code, FrameProc proc,
                       uintptr_t createParam) {
  CtlPageItem item = {caption, style, code, proc, createParam};
  FrameId     page = 0;
  FrameSendMessage(frameId, CTL_PAGE_MSG_ADD_PAGE, &item, &page);
  return page;
}

FrameId CtlPageGetPageFrame(FrameId frameId, int32_t pageCode) {
  FrameId page = 0;
  FrameSendMessage(frameId, CTL_PAGE_MSG_GET_PAGE_FRAME, reinterpret_cast<void*>((intptr_t)pageCode), &page);
  return page;
}

int32_t CtlPageBtnCodeToPageCode(FrameId frameId, int32_t btnCode) {
  int32_t code = 0;
  FrameSendMessage(frameId, CTL_PAGE_MSG_BTN_TO_PAGE_CODE, reinterpret_cast<void*>((intptr_t)btnCode), &code);
  return code;
}

bool CtlPageIsPageEnabled(FrameId frameId, int32_t pageCode) {
  uint32_t enabled = 0;
  FrameSendMessage(frameId, CTL_PAGE_MSG_IS_PAGE_ENABLED, reinterpret_cast<void*>((intptr_t)pageCode), &enabled);
  return enabled != 0;
}

bool CtlPageTabsHidden(FrameId frameId) {
  // Only the control knows its pages: the first tab tells whether any are.
  if (!FrameTestStyles(frameId, CTL_PAGE_STYLE_AUTO_HIDE_TABS))
    return false;
  // The instance is out of reach here, so tabs are counted among the children. Both the negative
  // code and the button class are required, which leaves out other kinds of children. Fewer than
  // two means hidden, the same limit as in TabsHidden.
  uint32_t tabs = 0;
  for (FrameId child = FrameGetRelative(frameId, FRAME_REL_CHILD_FIRST, 0); child;
       child = FrameGetRelative(frameId, FRAME_REL_CHILD_NEXT, child))
    if (IsBtnCode(FrameGetChildCode(child)) && FrameHasClass(child, CtlBtnProc))
      ++tabs;
  return tabs < 2;
}
