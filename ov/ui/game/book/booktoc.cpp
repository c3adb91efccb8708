// The contents of the two-page book: a contents half lists the pages of its
// range in rows (or, with an empty range, shows the book's cover and
// title); a row shows a page's state icon, caption, leader and number.
#include <algorithm>
#include <new>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/book/bookctl.h"
#include "ov/ui/game/book/bookint.h"

namespace {

using namespace bookctl;

// Builds a book's contents from two nested frame procs. The half creates its children once; a
// range message then runs TocRefresh, which clamps the range, chooses between cover and list, and
// creates a row per page index. A row gets its page by message too, and RowRefresh reads that
// page's info and the book context afresh. Clicks travel the other way: the row turns a child's
// click into notify 6 or 7 carrying the page, the list wraps it, and the half repeats it to its
// own parent.
constexpr uint32_t kNoneTitle = 100298;
constexpr uint32_t kCaptionColor = 0xff054b50, kCaptionHover = 0xff09828b;

// Returns true only when the visibility really flipped, so TocRefresh can gather the results and
// skip the layout when nothing moved. A missing child counts as no change.
bool Show(FrameId parent, int32_t child, bool show) {
  const FrameId f = FrameGetChild(parent, child);
  if (!f || FrameIsShown(f) == show)
    return false;
  FrameShow(f, show);
  return true;
}
FrameId Text(FrameId parent, int32_t code, uint32_t style) {
  const FrameId t = FrameCreate(parent, CTLTEXT_STYLE_ONE_LINE, code, CtlTextProc, 0, nullptr);
  if (t) {
    FrameSetTextStyle(t, style);
    FrameSetMouseFlags(t, 0, ~0u);
  }
  return t;
}

// ---- a contents row
enum : int32_t { ROW_ICON = 0, ROW_CAPTION = 1, ROW_LEADER = 2, ROW_NUMBER = 3 };
struct Row {
  // Negative until the first page message; RowProc drops child notifications while it is.
  int32_t page = -1;
};

// Derives everything from the page index, so sending the page message again is enough to bring a
// row up to date.
void RowRefresh(FrameId frame, Row* r, uint32_t page) {
  r->page                 = (int32_t)page;
  const BookPageInfo info = BookGetPageInfo(page);
  const bool         cipher = BookGetContext() && BookGetContext()->bookDef.bookType == BOOK_TYPE_CIPHER;
  const BookRowStyle style  = BookTocRowStyle(BookPageState{info.present, info.item != 0}, cipher);
  if (FrameId icon = FrameGetChild(frame, ROW_ICON)) {
    FrameSendMessage(icon, BOOK_ICON_MSG_STYLE, Ptr(style.style), nullptr);
    FrameSendMessage(icon, BOOK_ICON_MSG_STATE, Ptr(style.state), nullptr);
    FrameEnable(icon, style.enabled);
    // Set both ways, since the same icon can go from enabled to disabled between two refreshes.
    if (style.enabled)
      FrameSetMouseFlags(icon, 17, 0);
    else
      FrameSetMouseFlags(icon, 0, ~0u);
  }
  Show(frame, ROW_NUMBER, !cipher);
  Show(frame, ROW_LEADER, !cipher);
  if (!cipher)
    if (FrameId n = FrameGetChild(frame, ROW_NUMBER))
      CtlTextSetCodedText(n, TextEncodeF(4, TEXT_PARAM_NUM1, page, 0));
  const wchar_t* caption = BookGetPageCaption(info);
  if (FrameId c = FrameGetChild(frame, ROW_CAPTION)) {
    // Without a caption the old text stays in the control but is hidden, and the arrange step then
    // counts its width as 0.
    if (caption)
      CtlTextBtnSetCodedText(c, caption);
    FrameShow(c, caption != nullptr);
  }
  // A new caption can change both the widths shared out in the arrange step and the height
  // reported by the measure step.
  FrameInvalidateLayout(frame);
  FrameInvalidateSize(frame);
}

int RowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  Row*          r     = Inst<Row>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // r was fetched before this call, so the create case must not use it.
      Make(hdr, Row{});
      FrameSetMouseFlags(frame, 0, FRAME_MOUSE_LEFT);
      FrameCreate(frame, 0, ROW_ICON, BookIconButtonProc, 0, nullptr);
      if (FrameId c = FrameCreate(frame, 0, ROW_CAPTION, CtlTextBtnProc, 0, nullptr)) {
        FrameSendMessage(c, CTL_TEXTBTN_MSG_SET_COLOR, Ptr(kCaptionColor), nullptr);
        FrameSendMessage(c, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, Ptr(kCaptionHover), nullptr);
        FrameSetTextStyle(c, 12);
      }
      if (FrameId l = Text(frame, ROW_LEADER, 12))
        CtlTextSetCodedText(l, TextEncodeF(8, TEXT_PARAM_STR1,
                                           L" . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .", 0));
      Text(frame, ROW_NUMBER, 12);
      break;
    }
    case FRAME_MSG_DESTROY: Free<Row>(hdr); break;
    case FRAME_MSG_GET_INSETS:
      if (auto* out = static_cast<MathRect*>(result)) {
        *out = MathRect{0, 4, 0, 4};
        return 1;
      }
      break;
    case BOOK_ROW_MSG_PAGE:
      if (r)
        RowRefresh(frame, r, Word(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!n || !r || r->page < 0)
        return 1;
      // The ids 6 (icon) and 7 (caption) are a contract with TocProc, which forwards just these
      // two.
      if (n->childCode == ROW_ICON && n->notifyId == CTL_BTN_NOTIFY_CLICK)
        FrameNotify(frame, 6, (uint32_t)r->page, nullptr);
      else if (n->childCode == ROW_CAPTION && n->notifyId == CTL_TEXTBTN_NOTIFY_CLICK)
        FrameNotify(frame, 7, (uint32_t)r->page, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (m && m->size) {
        const float c = MeasuredHeight(frame, ROW_CAPTION, m->availWidth);
        m->size[0]         = m->availWidth > 0 ? m->availWidth : 200;
        // 22 is the icon's side and 8 covers the two insets of 4. A caption 14 high gives a row of
        // 30, one 30 high gives 38.
        m->size[1]         = std::max(22.0f, c) + 8;
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!a)
        break;
      const float W = a->clientWidth, H = a->clientHeight;
      Place(frame, ROW_ICON, 0, (H - 22) / 2, 22, 22);
      FramePoint num{0, 0};
      if (FrameId n = FrameGetChild(frame, ROW_NUMBER))
        if (FrameIsShown(n))
          FrameMeasureUnbounded(&num, n);
      // Includes a gap of 4 before the number's share ends; a hidden number takes no width, so the
      // caption can use the full row.
      const float numW = num.x > 0 ? num.x + 4 : 0;
      Place(frame, ROW_NUMBER, W - numW, (H - num.y) / 2, numW, num.y);
      FramePoint cap{0, 0};
      if (FrameId c = FrameGetChild(frame, ROW_CAPTION))
        if (FrameIsShown(c))
          FrameMeasureUnbounded(&cap, c);
      // 26 is the icon plus a gap of 4. With W 300 and numW 20 there is room for 254: a caption of
      // 120 keeps its width and leaves 134 for the leader, while one of 400 is cut to 254 and
      // leaves 0.
      const float x = 26, capW = std::min(cap.x, std::max(W - numW - x, 0.0f));
      Place(frame, ROW_CAPTION, x, (H - cap.y) / 2, capW, cap.y);
      // The leader only when it has room: more than two font heights.
      const float left = W - numW - x - capW;
      const float fh   = cap.y > 0 ? cap.y : 14;
      if (FrameId l = FrameGetChild(frame, ROW_LEADER)) {
        // Tested again here because this FrameShow would otherwise bring back the leader that
        // RowRefresh hid for a cipher book.
        const bool cipher = BookGetContext() && BookGetContext()->bookDef.bookType == BOOK_TYPE_CIPHER;
        FrameShow(l, !cipher && left > 2 * fh);
      }
      Place(frame, ROW_LEADER, x + capW, (H - fh) / 2, std::max(left, 0.0f), fh);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- a contents half
enum : int32_t { TOC_SEP = 0, TOC_IMAGE = 1, TOC_LIST = 2, TOC_TITLE = 3, TOC_NAME = 4 };
// What the last range left behind. Only side 1 draws the corner, so the default of 2 draws none
// before a range arrives.
struct TocHalf {
  bool     empty = false;
  uint32_t side  = 2;
};

// Without a book context the half keeps what it shows.
void TocRefresh(FrameId frame, TocHalf* t, const BookTocRange& range) {
  const BookContext* c = BookGetContext();
  if (!c)
    return;
  const uint32_t count = c->bookDef.pageCount;
  // Server data can bring any range: an inverted one lists nothing.
  BookTocRange r = range;
  // The range is half open. With 10 pages, 8..14 becomes 8..10 and lists pages 8 and 9; 12..14
  // becomes 12..10, is logged with its original numbers and ends up empty at 10..10.
  if (r.max > count)
    r.max = count;
  if (r.min > r.max) {
    LogMsg(1, "Book: contents range %u..%u refused", range.min, range.max);
    r.min = r.max;
  }
  t->empty = r.min == r.max;
  t->side  = r.side;
  // Sent to the half's own frame: TocProc has no case for it, so it passes on to the next proc.
  FrameSendMessage(frame, BOOK_HALF_MSG_SIDE, Ptr(r.side), nullptr);
  bool changed = false;
  const bool cover = t->empty && c->bookDef.contentsArt != 0;
  if (cover)
    if (FrameId img = FrameGetChild(frame, TOC_IMAGE)) {
      const BookImageMsg msg{1, c->bookDef.contentsArt, 1, 0};
      FrameSendMessage(img, BOOK_IMAGE_MSG_SET, const_cast<BookImageMsg*>(&msg), nullptr);
    }
  changed |= Show(frame, TOC_IMAGE, cover);
  if (const FrameId list = BookViewPage(FrameGetChild(frame, TOC_LIST))) {
    // Rows are rebuilt from nothing on each range, so none survives from the previous one; an
    // empty range just leaves the list bare.
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    for (uint32_t p = r.min; p < r.max; ++p)
      if (FrameId row = CtlFrameListCreateItem(list, 0, (int32_t)p, BookTocRowProc, 0))
        FrameSendMessage(row, BOOK_ROW_MSG_PAGE, Ptr(p), nullptr);
  }
  changed |= Show(frame, TOC_LIST, !t->empty);
  // Cover and title are decided separately, so an empty range can show either, both or neither.
  // kNoneTitle is the id that means no title.
  const bool title = t->empty && c->bookDef.contentsTitle != kNoneTitle;
  if (title)
    if (FrameId tt = FrameGetChild(frame, TOC_TITLE))
      CtlTextSetCodedText(tt, TextEncode(c->bookDef.contentsTitle));
  changed |= Show(frame, TOC_TITLE, title);
  // A null name leaves the text already there, at first the one set on create.
  if (const wchar_t* name = BookGetItemName())
    if (FrameId n = FrameGetChild(frame, TOC_NAME))
      CtlTextSetCodedText(n, name);
  if (changed)
    FrameInvalidateLayout(frame);
}

int TocProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Has to come first: when it reports the message as handled, nothing below may run.
  if (SetBase(hdr, data, BookHalfPageProc))
    return 1;
  const FrameId frame = hdr->frameId;
  TocHalf*      t     = Inst<TocHalf>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      Make(hdr, TocHalf{});
      if (FrameId sep = FrameCreate(frame, 0, TOC_SEP, UiCtlSeparatorProc, 0, nullptr))
        FrameSetMouseFlags(sep, 0, ~0u);
      // Image, list and title start hidden, and Show compares against that state when the first
      // range comes in.
      if (FrameId img = FrameCreate(frame, 0, TOC_IMAGE, BookPageImageProc, 0, nullptr))
        FrameShow(img, false);
      const CtlViewChildParam page = {0, CtlFrameListProc, 0};
      if (FrameId v = FrameCreate(frame, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, TOC_LIST, BookViewProc, (uintptr_t)&page,
                                  nullptr)) {
        FrameShow(v, false);
        FrameSetMouseFlags(v, 0, FRAME_MOUSE_LEFT);
        if (const FrameId list = BookViewPage(v))
          FrameSetMouseFlags(list, 0, FRAME_MOUSE_LEFT);
      }
      if (FrameId tt = Text(frame, TOC_TITLE, 13))
        FrameShow(tt, false);
      if (FrameId n = Text(frame, TOC_NAME, 14))
        CtlTextSetCodedText(n, TextEncode(71972));
      break;
    }
    case FRAME_MSG_DESTROY: Free<TocHalf>(hdr); break;
    case BOOK_HALF_MSG_PAGE:
      if (t && data)
        TocRefresh(frame, t, *static_cast<const BookTocRange*>(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (n && n->childCode == TOC_LIST && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
        const auto* item = static_cast<const CtlFrameListNotify*>(n->data);
        // Other item notifications stop here and are not passed to the parent.
        if (item->notifyId == 6 || item->notifyId == 7)
          FrameNotify(frame, item->notifyId, item->value, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!a)
        break;
      const float W = a->clientWidth, H = a->clientHeight;
      // y is the top of the space still free, counted from the bottom edge: name and separator
      // take theirs first, then the title, and the list fills 0 to y.
      float y = PlaceTop(frame, TOC_NAME, TOC_SEP, W, H);
      const float th = MeasuredHeight(frame, TOC_TITLE, W);
      Place(frame, TOC_TITLE, 0, y - th, W, th);
      y -= th;
      FramePoint img{0, 0};
      if (FrameId i = FrameGetChild(frame, TOC_IMAGE))
        FrameMeasureUnbounded(&img, i);
      // Centred in the free space. With y 380, an image 200 high starts at 90; one taller than y
      // starts at 0 instead of below the edge.
      Place(frame, TOC_IMAGE, (W - img.x) / 2, std::max((y - img.y) / 2, 0.0f), img.x, img.y);
      Place(frame, TOC_LIST, 0, 0, W, y);
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      // The next proc builds first, so the corner is added after its content; its result is still
      // what gets returned.
      const int   res = FrameCallNextProc(hdr, data, result);
      const auto* b   = static_cast<const FrameBuildRecord*>(data);
      if (b && t && t->side == 1 && (b->layers & 2))
        BookArtDrawCorner(frame, 0, b->frameRect);
      return res;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

int BookTocHalfProc(const FrameMsgHdr* hdr, void* data, void* result) { return TocProc(hdr, data, result); }
// Gives RowProc a name outside the anonymous namespace; TocRefresh creates its rows with it.
int BookTocRowProc(const FrameMsgHdr* hdr, void* data, void* result) { return RowProc(hdr, data, result); }
