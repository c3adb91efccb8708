// The input-method candidate window: one page of up to ten numbered
// candidates, with page buttons and a page counter (horizontal list) or a
// scroll bar (vertical list). Clicks become input-method commands.
#include <initializer_list>

#include "base/os/ime.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctlint.h"
#include "engine/gr/gr.h"

namespace {

// Shows one page of an input method's candidate list and turns clicks back into input-method
// commands. CtlImeCandProc creates the state and children, then routes messages: Show takes in a
// page, Measure and Arrange lay out whichever children it left visible, and OnNotify handles
// buttons, items and the scroll bar. The paging fields are written by Show alone; a click or
// scroll only sends a command, and the window keeps its old page until the next Show. Proc types,
// gaps and widths come from Layout, which lets handlers of its message change the defaults.
constexpr uint32_t kPage = CTL_IMECAND_CHILD_TERM - CTL_IMECAND_CHILD_FIRST;

struct CtlImeCand {
  // Must stay the first field: the proc builds the struct as CtlImeCand{frameId}.
  FrameId  frame;
  // Index in the whole candidate list of the first item on the page.
  uint32_t pageStart = 0;
  // Place on the page, not in the list, of the item last sent a select; -1 when there is none.
  int32_t  highlighted = -1;
  bool     vertical = false;
  // Between 1 and kPage after Show's limits, so OnNotify can take its page step from it.
  uint32_t pageSize = 1;
};

CtlImeCand* Instance(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<CtlImeCand*>(*hdr->param) : nullptr;
}

// The candidate items draw their number right-aligned in its column.
int ItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    // Names the selectable text control as the base, so this proc changes only what it handles
    // itself.
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlTextSelectableProc;
      return 1;
    case CTL_TEXTSEL_MSG_DRAW_NUMBER:
      // Only the flag is added here; the message then goes on to the base proc with it set.
      static_cast<FrameTextMessage*>(data)->words[0] |= FRAME_TEXT_RIGHT;
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Asks afresh on each call, so an answer may change between a Show and the next measuring. The
// handler may also close the window, which is why Show checks the frame before going on.
CtlImeCandLayout Layout(FrameId frameId) {
  // Filled by position, so the values must follow the field order of CtlImeCandLayout.
  CtlImeCandLayout layout = {CtlBtnProc, CtlBtnProc, ItemProc, CtlScrollProc, CtlTextProc, 2, 0, 6, 16, 60, 24};
  FrameSendMessage(frameId, CTL_IMECAND_MSG_LAYOUT, nullptr, &layout);
  return layout;
}

void Create(CtlImeCand* cand) {
  FrameId          frameId = cand->frame;
  CtlImeCandLayout layout = Layout(frameId);
  FrameId next = FrameCreate(frameId, 0x20000, CTL_IMECAND_CHILD_NEXT, layout.nextProc, 0, nullptr);
  CtlBtnSetText(next, L">");
  FrameId prev = FrameCreate(frameId, 0x20000, CTL_IMECAND_CHILD_PREV, layout.prevProc, 0, nullptr);
  CtlBtnSetText(prev, L"<");
  // All ten items exist from the start. Show only shows, hides and fills them, and finds each by
  // its child code, which is the first code plus its place on the page.
  for (int32_t code = CTL_IMECAND_CHILD_FIRST; code < CTL_IMECAND_CHILD_TERM; ++code)
    FrameCreate(frameId, 0x4300, code, layout.itemProc, 0, nullptr);
  FrameCreate(frameId, 0, CTL_IMECAND_CHILD_SCROLL, layout.scrollProc, 0, nullptr);
  FrameCreate(frameId, 0x90000, CTL_IMECAND_CHILD_COUNTER, layout.counterProc, 0, nullptr);
}

// Fills the children from one record, moves the highlight, then stores the page for later clicks
// and layout. A selection of -1 means the list is not selectable: items, page buttons, scroll bar
// and counter all change their behaviour on it.
void Show(CtlImeCand* cand, const FrameImeCandidatesRecord* rec) {
  FrameId  frameId = cand->frame;
  bool     vertical = rec->header[0] != 0;
  uint32_t total = rec->header[1], label = rec->header[2], pageStart = rec->header[4];
  // The header is unsigned, so -1 arrives as 0xFFFFFFFF and the cast brings it back.
  int32_t  selection = (int32_t)rec->header[3];
  uint32_t pageSize = rec->header[5], onPage = rec->header[6];
  // The input method decides these: a page holds at most ten, and a page
  // size of 0 would divide by zero and wrap the scroll steps.
  if (pageSize > kPage || onPage > kPage) {
    LogMsg(2, "Edit: input-method page of %u (%u shown) cut to %u", pageSize, onPage, kPage);
    pageSize = pageSize > kPage ? kPage : pageSize;
    onPage = onPage > kPage ? kPage : onPage;
  }
  if (!pageSize)
    pageSize = 1;
  CArray<wchar_t> strings[kPage];
  // May return fewer than onPage when the data block ends early, hence the second bound where the
  // texts are set.
  uint32_t        count = CtlImeStrings(rec->data, rec->header[7], onPage, strings);
  CtlImeCandLayout layout = Layout(frameId);
  // If the layout message closed the window, cand was deleted with it and must not be touched.
  if (!FrameIsValid(frameId))
    return;
  float numberWidth = vertical ? layout.verticalNumberWidth : layout.numberWidth;
  // The label advances for a missing child too, so the remaining items keep their right numbers.
  for (uint32_t i = 0; i < kPage; ++i, ++label) {
    FrameId item = FrameGetChild(frameId, CTL_IMECAND_CHILD_FIRST + (int32_t)i);
    if (!item)
      continue;
    // A short last page keeps its full number of places. With a page size of 10 and 6 candidates,
    // items 0 to 9 are shown but 6 to 9 are disabled and get a null text.
    FrameShow(item, i < pageSize);
    FrameEnable(item, i < onPage);
    CtlSendValue(item, CTL_TEXTSEL_MSG_SET_SELECTABLE, selection != -1);
    // The tenth label is drawn as 0, so a page labelled from 1 reads 1 to 9, then 0.
    CtlTextSelectableSetNumber(item, label == 10 ? 0 : (int32_t)label, numberWidth);
    FrameSendMessage(item, CTL_TEXTSEL_MSG_SET_TEXT, i < onPage && i < count ? strings[i].Ptr() : nullptr, nullptr);
  }
  bool paged = selection != -1 && !vertical;
  for (int32_t code : {CTL_IMECAND_CHILD_NEXT, CTL_IMECAND_CHILD_PREV})
    if (FrameId button = FrameGetChild(frameId, code)) {
      FrameShow(button, paged);
      // With 25 candidates, a page starting at 18 and holding 7 reaches 25, so Next is disabled;
      // one starting at 9 and holding 9 reaches 18, so it is enabled.
      FrameEnable(button, code == CTL_IMECAND_CHILD_NEXT ? pageStart + onPage < total : pageStart != 0);
    }
  if (FrameId bar = FrameGetChild(frameId, CTL_IMECAND_CHILD_SCROLL)) {
    bool shown = selection != -1 && vertical;
    FrameShow(bar, shown);
    if (shown) {
      // The range is inclusive. An empty list gets 0 to 0, as total - 1 would give an end of -1.
      CtlScrollRange range = {0, total ? (int32_t)total - 1 : 0};
      // Range and page size go in before the position, because the bar keeps a position within
      // both.
      FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
      CtlSendValue(bar, CTL_SCROLL_MSG_SET_PAGE_SIZE, pageSize);
      CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, pageStart);
    }
  }
  if (FrameId counter = FrameGetChild(frameId, CTL_IMECAND_CHILD_COUNTER)) {
    FrameShow(counter, !vertical);
    if (!vertical) {
      wchar_t text[32];
      // With a selection the counter gives the candidate, counted from 1: selection 20 of 25 reads
      // 21/25. Without one it gives the page, rounding the page count up: start 18, size 9 and 25
      // candidates read 3/3.
      if (selection != -1)
        StrPrintf(text, 32, L"%u/%u", (uint32_t)selection + 1, total);
      else
        StrPrintf(text, 32, L"%u/%u", pageStart / pageSize + 1, (total + pageSize - 1) / pageSize);
      CtlTextSetText(counter, text);
    }
  }
  // Turns the list index into a place on the page: selection 12 on a page starting at 10 with 6
  // candidates gives 2. A selection outside the page gives -1.
  int32_t highlighted = selection >= 0 && (uint32_t)selection >= pageStart && (uint32_t)selection < pageStart + onPage
                            ? selection - (int32_t)pageStart
                            : -1;
  if (highlighted != cand->highlighted) {
    // With -1 the lookup asks for the code just below the first item; the test for >= 0 discards
    // whatever it finds.
    if (FrameId old = FrameGetChild(frameId, CTL_IMECAND_CHILD_FIRST + cand->highlighted); old && cand->highlighted >= 0)
      FrameSendMessage(old, CTL_TEXTSEL_MSG_DESELECT, nullptr, nullptr);
    if (FrameId now = FrameGetChild(frameId, CTL_IMECAND_CHILD_FIRST + highlighted); now && highlighted >= 0)
      FrameSendMessage(now, CTL_TEXTSEL_MSG_SELECT, nullptr, nullptr);
    cand->highlighted = highlighted;
  }
  cand->pageStart = pageStart;
  cand->pageSize = pageSize;
  cand->vertical = vertical;
  FrameInvalidateLayout(frameId);
}

void DeviceCommand(uint32_t command, uint32_t value) { GrDeviceCommand(nullptr, command, value, 0); }

// Relies on the page stored by the last Show to turn a child code into a list index or a scroll
// target.
void OnNotify(CtlImeCand* cand, const FrameNotifyRecord* note) {
  int32_t code = note->childCode;
  if (code == CTL_IMECAND_CHILD_NEXT || code == CTL_IMECAND_CHILD_PREV) {
    if (note->notifyId == CTL_BTN_NOTIFY_CLICK)
      code == CTL_IMECAND_CHILD_NEXT ? ImePageDown() : ImePageUp();
  } else if (code >= CTL_IMECAND_CHILD_FIRST && code < CTL_IMECAND_CHILD_TERM) {
    if (note->notifyId == CTL_TEXTSEL_NOTIFY_ACTIVATE) {
      // The command takes an index in the whole list: item 4 on a page starting at 18 selects
      // candidate 22. The list is closed only after the choice is sent.
      DeviceCommand(IME_CMD_SELECT_CANDIDATE, cand->pageStart + (uint32_t)(code - CTL_IMECAND_CHILD_FIRST));
      DeviceCommand(IME_CMD_CLOSE_CANDIDATES, 0);
    }
  } else if (code == CTL_IMECAND_CHILD_SCROLL) {
    // A page step keeps the last candidate of the page in view, but always
    // moves.
    int32_t step = cand->pageSize > 2 ? (int32_t)cand->pageSize - 1 : 1;
    // Starts from the stored page, not from the bar. With a start of 9 and a size of 9, a page
    // back goes 9 - 8 = 1.
    int32_t at = (int32_t)cand->pageStart;
    switch (note->notifyId) {
      case CTL_SCROLL_NOTIFY_LINE_FORWARD: at += 1; break;
      case CTL_SCROLL_NOTIFY_LINE_BACK: at -= 1; break;
      case CTL_SCROLL_NOTIFY_PAGE_FORWARD: at += step; break;
      case CTL_SCROLL_NOTIFY_PAGE_BACK: at -= step; break;
      case CTL_SCROLL_NOTIFY_POSITION: at = (int32_t)note->value; break;
      default: return;
    }
    FrameId bar = note->childId;
    // The bar limits the position, so it is set and then read back rather than sent as asked. For
    // 25 candidates and a page of 9, a request for 40 comes back as 16.
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, (uintptr_t)(intptr_t)at);
    int32_t position = 0;
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
    DeviceCommand(IME_CMD_SELECT_CANDIDATE_PAGE, (uint32_t)(position > 0 ? position : 0));
  }
}

// The shown children along the bottom edge, from the right, with the gaps
// after them.
struct Side {
  int32_t code;
  float   gap;
};
// Shared by Measure and Arrange so that both count the same children and gaps. The caller's array
// needs room for four entries; hidden or missing children take no space.
uint32_t Sides(FrameId frameId, const CtlImeCandLayout& layout, Side* out) {
  Side     all[] = {{CTL_IMECAND_CHILD_COUNTER, layout.counterGap},
                    {CTL_IMECAND_CHILD_NEXT, 0},
                    {CTL_IMECAND_CHILD_PREV, layout.prevGap},
                    {CTL_IMECAND_CHILD_SCROLL, layout.scrollGap}};
  uint32_t n = 0;
  for (const Side& side : all)
    if (FrameId child = FrameGetChild(frameId, side.code); child && FrameIsShown(child))
      out[n++] = side;
  return n;
}

FramePoint Size(FrameId child) {
  FramePoint size = {0, 0};
  FrameMeasureUnbounded(&size, child);
  return size;
}

// The size of the candidates together, and of the whole window.
FramePoint Items(FrameId frameId, bool vertical, float minWidth) {
  // A column is as wide as its widest item and as tall as their sum; a row is the reverse. The
  // minimum width applies to a column only, even one without items.
  FramePoint total = {0, 0};
  for (int32_t code = CTL_IMECAND_CHILD_FIRST; code < CTL_IMECAND_CHILD_TERM; ++code) {
    FrameId item = FrameGetChild(frameId, code);
    if (!item || !FrameIsShown(item))
      continue;
    FramePoint size = Size(item);
    if (vertical) {
      total.x = size.x > total.x ? size.x : total.x;
      total.y += size.y;
    } else {
      total.x += size.x;
      total.y = size.y > total.y ? size.y : total.y;
    }
  }
  if (vertical && total.x < minWidth)
    total.x = minWidth;
  return total;
}

// The side children always add to the width, since they stand beside the items in both directions,
// but raise the height only when taller.
void Measure(CtlImeCand* cand, FrameMeasureRecord* measure) {
  FrameId          frameId = cand->frame;
  CtlImeCandLayout layout = Layout(frameId);
  FramePoint       size = Items(frameId, cand->vertical, layout.verticalMinWidth);
  Side             sides[4];
  for (uint32_t i = 0, n = Sides(frameId, layout, sides); i < n; ++i) {
    FramePoint child = Size(FrameGetChild(frameId, sides[i].code));
    size.x += child.x + sides[i].gap;
    if (child.y > size.y)
      size.y = child.y;
  }
  measure->size[0] = size.x;
  measure->size[1] = size.y;
}

void Arrange(CtlImeCand* cand, const FrameArrangeRecord* arrange) {
  FrameId          frameId = cand->frame;
  CtlImeCandLayout layout = Layout(frameId);
  Side             sides[4];
  float            x = arrange->clientWidth;
  for (uint32_t i = 0, n = Sides(frameId, layout, sides); i < n; ++i) {
    FrameId    child = FrameGetChild(frameId, sides[i].code);
    FramePoint size = Size(child);
    // x is the free right edge. From a width of 200, a child 30 wide with a gap of 6 is placed at
    // 170 and leaves 164 for the next.
    x -= size.x;
    FrameSetRectOrigin(child, FramePoint{x, 0}, size);
    x -= sides[i].gap;
  }
  // y grows upwards, so a column starts at the client height and steps down to put the first
  // candidate on top.
  float at = cand->vertical ? arrange->clientHeight : 0;
  for (int32_t code = CTL_IMECAND_CHILD_FIRST; code < CTL_IMECAND_CHILD_TERM; ++code) {
    FrameId item = FrameGetChild(frameId, code);
    if (!item || !FrameIsShown(item))
      continue;
    FramePoint size = Size(item);
    if (cand->vertical) {
      at -= size.y;
      FrameSetRectOrigin(item, FramePoint{0, at}, size);
    } else {
      FrameSetRectOrigin(item, FramePoint{at, 0}, size);
      at += size.x;
    }
  }
}

}  // namespace

int CtlImeCandProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId     frameId = hdr->frameId;
  CtlImeCand* cand = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATED:
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      cand = new CtlImeCand{frameId};
      *hdr->param = reinterpret_cast<uintptr_t>(cand);
      // Runs after the pointer is stored, so messages that reach this window while its children
      // are created find the state.
      Create(cand);
      break;
    case FRAME_MSG_DESTROY:
      delete cand;
      *hdr->param = 0;
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (build->layers & 1)
        CtlAddSolid(frameId, build->clientRect, 0x80000000, 0, nullptr);
      break;
    }
    default:
      // Before creation and after destruction there is no state, and these messages just pass on.
      if (!cand)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_CHILD_NOTIFY:
          OnNotify(cand, static_cast<const FrameNotifyRecord*>(data));
          // A command sent by OnNotify may end with this window closed; the message must not
          // travel on for a dead frame.
          if (!FrameIsValid(frameId))
            return 1;
          break;
        case FRAME_MSG_ARRANGE:
          Arrange(cand, static_cast<const FrameArrangeRecord*>(data));
          break;
        case FRAME_MSG_MEASURE:
          Measure(cand, static_cast<FrameMeasureRecord*>(data));
          return 1;
        case CTL_IMECAND_MSG_SHOW:
          Show(cand, static_cast<const FrameImeCandidatesRecord*>(data));
          return 1;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}
