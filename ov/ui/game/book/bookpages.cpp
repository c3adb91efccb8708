// The two-page book: the book frame (the turn state machine driven by the
// mouse and the clock, the close and contents buttons), its two sheets
// each showing one spread, and the sheets' shading strips.
#include <new>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "ov/ui/game/book/bookctl.h"
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/ui.h"

namespace {

using namespace bookctl;

// Runs the two-page book on three levels: the book frame owns the turn state, two sheets each show
// one spread, and each sheet holds a pair of halves and two shading strips. Mouse and clock
// messages change the turn state, BookTurnAssignSheets reports which sheets got another page, and
// UpdateSheets passes that down, page before layout, because the layout places the halves that the
// page message creates. Notifications climb from half to sheet to book frame, which handles jumps
// itself and hands the rest to its parent.
enum : int32_t {
  SHEET_LEFT = 0, SHEET_RIGHT = 1, SHEET_STRIP_A = 2, SHEET_STRIP_B = 3, SHEET_TOC_LEFT = 4, SHEET_TOC_RIGHT = 5,
  PAGES_SHEET0 = 0, PAGES_SHEET1 = 1, PAGES_CLOSE = 2, PAGES_CONTENTS = 3,
};
// Notifications of a sheet to the book frame.
enum : uint32_t {
  // A sheet renumbers what its halves send: 6 from a page half leaves as 9, but 6 from a contents
  // half leaves as 12, so the book frame can tell the two apart.
  SHEET_NOTIFY_USE = 6, SHEET_NOTIFY_INSERT = 9, SHEET_NOTIFY_TAKE_OUT = 10, SHEET_NOTIFY_TOC_INSERT = 12,
  SHEET_NOTIFY_JUMP = 13,
};
// Art index for each strip kind, 0 for strip A and 1 for strip B.
constexpr uint32_t kStripArt[2] = {8, 9};


// The turn functions' results are passed straight in, so file 0 has to mean that there is nothing
// to play.
void PlaySoundFile(uint32_t file) {
  if (!file)
    return;
  wchar_t name[3];
  FileIdToName(file, name);
  UiPlaySound(name, false);
}

// ---- the shading strips: one mirror flag per strip kind, shared by both sheets
uint32_t s_stripMirror[2];

int StripProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The strip kind lives in the frame's parameter. Create stores only 0 or 1 there, which keeps it
  // inside the two-entry arrays it indexes.
  const uint32_t kind = hdr->param ? (uint32_t)*hdr->param : 0;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      if (hdr->param)
        *hdr->param = c && c->createParam ? 1 : 0;
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      break;
    }
    case BOOK_STRIP_MSG_MIRROR: {
      const uint32_t m = Word(data) ? 1 : 0;
      // The flag is shared by the same strip of both sheets, so only the first strip to hear of a
      // change invalidates itself here; SheetLayout invalidates each strip as well, so the other
      // one is redrawn too.
      if (s_stripMirror[kind] != m) {
        s_stripMirror[kind] = m;
        FrameInvalidate(hdr->frameId);
      }
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      if (!b || !(b->layers & 1))
        break;
      HGrMaterial m = BookArtGetMaterial(kStripArt[kind]);
      if (!m)
        break;
      // A horizontal factor of -1 with offset 1 flips the art: 0 maps to 1 and 1 to 0. Vertically
      // 450/512, about 0.88 of the texture, is used in both cases.
      if (s_stripMirror[kind])
        FrameAddMaterial(hdr->frameId, b->clientRect, m, FramePoint{-1, 450.0f / 512}, FramePoint{1, 0}, 0, nullptr);
      else
        FrameAddMaterial(hdr->frameId, b->clientRect, m, FramePoint{1, 450.0f / 512}, FramePoint{0, 0}, 0, nullptr);
      // The material is held only while it is added to the frame, so each successful get is paired
      // with this release.
      HandleRelease(m);
      break;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- a sheet: one spread (two content halves or two contents halves)
struct Sheet {
  // The page of the spread on show, -1 for none; take-out notifications report it.
  int32_t page = -1;
};

// Returns the half's host, creating it with its half on first use. Later calls keep the existing
// one, so a change of page only needs a message; 0 means the host could not be made.
FrameId HostOf(FrameId sheet, int32_t code, FrameProc halfProc) {
  FrameId host = FrameGetChild(sheet, code);
  if (!host) {
    host = FrameCreate(sheet, 0, code, BookHostProc, 0, nullptr);
    if (!host)
      return 0;
    const BookHostChild child{0, halfProc, 0};
    FrameSendMessage(host, BOOK_HOST_MSG_CREATE, const_cast<BookHostChild*>(&child), nullptr);
    FrameSetRectOrigin(host, FramePoint{code == SHEET_LEFT || code == SHEET_TOC_LEFT ? 0.0f : kBookHalfWidth, 0},
                       FramePoint{kBookHalfWidth, kBookHeight});
  }
  return host;
}

void DestroyChild(FrameId frame, int32_t code) {
  if (FrameId f = FrameGetChild(frame, code))
    FrameDestroy(f);
}

// Keeps at most one pair of halves alive: none for a negative page, the contents pair for the
// contents, the page pair otherwise.
void SheetSetPage(FrameId frame, Sheet* s, int32_t page) {
  s->page = page;
  if (page < 0) {
    for (int32_t c : {SHEET_LEFT, SHEET_RIGHT, SHEET_TOC_LEFT, SHEET_TOC_RIGHT})
      DestroyChild(frame, c);
    return;
  }
  if (page == PAGE_INDEX_TOC) {
    // The page pair has to go, since SheetLayout looks for it first and would place it instead of
    // the contents.
    DestroyChild(frame, SHEET_LEFT);
    DestroyChild(frame, SHEET_RIGHT);
    const BookContext* c = BookGetContext();
    BookPageRange      l{}, r{};
    // Without a context the ranges are worked out for a book of 0 pages.
    BookTocRanges(c ? c->bookDef.pageCount : 0, &l, &r);
    BookTocRange left{l.min, l.max, 0}, right{r.min, r.max, 1};
    if (FrameId h = HostOf(frame, SHEET_TOC_LEFT, BookTocHalfProc))
      FrameSendMessage(h, BOOK_HALF_MSG_PAGE, &left, nullptr);
    if (FrameId h = HostOf(frame, SHEET_TOC_RIGHT, BookTocHalfProc))
      FrameSendMessage(h, BOOK_HALF_MSG_PAGE, &right, nullptr);
    return;
  }
  DestroyChild(frame, SHEET_TOC_LEFT);
  DestroyChild(frame, SHEET_TOC_RIGHT);
  // Both halves get the same number, that of the spread; the left and right procedures work from
  // it.
  if (FrameId h = HostOf(frame, SHEET_LEFT, BookPageLeftProc))
    FrameSendMessage(h, BOOK_HALF_MSG_PAGE, Ptr((uint32_t)page), nullptr);
  if (FrameId h = HostOf(frame, SHEET_RIGHT, BookPageRightProc))
    FrameSendMessage(h, BOOK_HALF_MSG_PAGE, Ptr((uint32_t)page), nullptr);
}

void PlaceRect(FrameId f, const BookRect& r) { FrameSetRectOrigin(f, FramePoint{r.x, r.y}, FramePoint{r.w, r.h}); }

void SheetLayout(FrameId frame, const BookSheetLayoutMsg& msg) {
  FrameId left  = FrameGetChild(frame, SHEET_LEFT);
  FrameId right = FrameGetChild(frame, SHEET_RIGHT);
  // If either page half is absent, the contents pair is tried. A sheet without a page has neither
  // pair, and then only the strips are handled.
  if (!left || !right) {
    left  = FrameGetChild(frame, SHEET_TOC_LEFT);
    right = FrameGetChild(frame, SHEET_TOC_RIGHT);
  }
  const FrameId strips[2] = {FrameGetChild(frame, SHEET_STRIP_A), FrameGetChild(frame, SHEET_STRIP_B)};
  const BookSheetLayout l = BookSheetGetLayout(msg.position, msg.front, msg.direction);
  if (left && right) {
    FrameShow(left, l.halvesShown);
    FrameShow(right, l.halvesShown);
    if (l.halvesShown) {
      PlaceRect(left, l.left);
      // Both scroll offsets are written whenever the halves are shown, so that one set at an
      // earlier point of the turn does not linger.
      FrameSetScrollOffset(left, FramePoint{0, 0});
      PlaceRect(right, l.right);
      FrameSetScrollOffset(right, FramePoint{l.rightScroll, 0});
    }
  }
  for (uint32_t i = 0; i < 2; ++i) {
    if (!strips[i])
      continue;
    // The strips shade the halves, so they stay hidden on a sheet that has none, even if the
    // layout asks for them.
    FrameShow(strips[i], l.stripsShown && left && right);
    if (!l.stripsShown)
      continue;
    FrameSendMessage(strips[i], BOOK_STRIP_MSG_MIRROR, Ptr(l.mirror), nullptr);
    PlaceRect(strips[i], l.strips[i]);
    // Needed although the mirror message can invalidate too: that one does so only for the strip
    // that changes the shared flag.
    FrameInvalidate(strips[i]);
    FrameSetOpacity(strips[i], l.opacity);
  }
}

int SheetProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  Sheet*        s     = Inst<Sheet>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Make(hdr, Sheet{});
      FrameSetMouseFlags(frame, 0, ~0u);
      // Strips live as long as the sheet, unlike the halves, and stay hidden until a layout
      // message shows them.
      for (int32_t c : {SHEET_STRIP_A, SHEET_STRIP_B})
        if (FrameId strip = FrameCreate(frame, 0, c, BookStripProc, c == SHEET_STRIP_B ? 1 : 0, nullptr)) {
          FrameShow(strip, false);
          FrameSetLayer(strip, 1);
        }
      break;
    case FRAME_MSG_DESTROY: Free<Sheet>(hdr); break;
    case FRAME_MSG_MEASURE: MeasureFixed(data, kBookWidth, kBookHeight); return 1;
    case FRAME_MSG_ARRANGE: return 1;  // the layout message places the halves
    case BOOK_SHEET_MSG_LAYOUT:
      if (data)
        SheetLayout(frame, *static_cast<const BookSheetLayoutMsg*>(data));
      return 1;
    case BOOK_SHEET_MSG_PAGE:
      if (s)
        SheetSetPage(frame, s, (int32_t)Word(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!n || !s)
        return 1;
      // The same id means different things by sender, so the child code is tested first: 7 from a
      // page half asks to use the book, 7 from a contents half asks to jump to a page.
      if (n->childCode == SHEET_LEFT || n->childCode == SHEET_RIGHT) {
        if (n->notifyId == 6)
          FrameNotify(frame, SHEET_NOTIFY_INSERT, n->value, nullptr);
        else if (n->notifyId == 7)
          FrameNotify(frame, SHEET_NOTIFY_USE, 0, nullptr);
        else if (n->notifyId == 8)
          FrameNotify(frame, SHEET_NOTIFY_TAKE_OUT, (uint32_t)s->page, nullptr);
      } else if (n->childCode == SHEET_TOC_LEFT || n->childCode == SHEET_TOC_RIGHT) {
        if (n->notifyId == 6)
          FrameNotify(frame, SHEET_NOTIFY_TOC_INSERT, n->value, nullptr);
        else if (n->notifyId == 7)
          FrameNotify(frame, SHEET_NOTIFY_JUMP, n->value, nullptr);
      }
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the book frame
struct Pages {
  BookTurnState turn;
};

// A reader that has no book yet still has a context, so the book id is tested as well.
bool BookShown() {
  const BookContext* c = BookGetContext();
  return c && c->bookId != BOOK_NONE;
}

// Works because the sheets' child codes, 0 and 1, equal their indices in the turn state.
FrameId SheetOf(FrameId frame, uint32_t i) { return FrameGetChild(frame, (int32_t)i); }

// The sheets whose page changed get it; then both get the fold.
void UpdateSheets(FrameId frame, Pages* p, uint32_t changed, bool all) {
  for (uint32_t i = 0; i < BOOK_SHEETS; ++i) {
    const FrameId sheet = SheetOf(frame, i);
    if (!sheet)
      continue;
    const BookSheetSlot& slot = p->turn.m_sheets[i];
    // Bit i stands for sheet i, so a value of 2 resends only the second sheet's page. The layout
    // below goes out on each call, as the fold can move without any page changing.
    if (all || (changed >> i & 1u))
      FrameSendMessage(sheet, BOOK_SHEET_MSG_PAGE, Ptr((uint32_t)slot.page), nullptr);
    // The sheets trade layers as their front flags swap during a turn.
    FrameSetLayer(sheet, slot.front ? -1 : 0);
    BookSheetLayoutMsg msg{p->turn.m_position, (uint32_t)slot.front, p->turn.m_direction};
    FrameSendMessage(sheet, BOOK_SHEET_MSG_LAYOUT, &msg, nullptr);
  }
}

int32_t PageCount() {
  const BookContext* c = BookGetContext();
  return c ? (int32_t)c->bookDef.pageCount : 0;
}

// Resends both pages without looking at the change bits, because a new book can show the same page
// number with other content.
void Reset(FrameId frame, Pages* p, int32_t page) {
  BookResetToPage(&p->turn, page, PageCount(), BookShown());
  UpdateSheets(frame, p, 0, true);
}

// Changes only the turn state; the sheets follow on the next tick.
void Jump(Pages* p, int32_t page) {
  PlaySoundFile(BookJumpToPage(&p->turn, page));
}

void OnTick(FrameId frame, Pages* p, float dt) {
  // Step first, then assign, then update: the sheets must be assigned from the new position, and
  // the layout reads both.
  PlaySoundFile(BookTurnStep(&p->turn, dt));
  const uint32_t changed = BookTurnAssignSheets(&p->turn, BookShown());
  UpdateSheets(frame, p, changed, false);
}

void OnChild(FrameId frame, Pages* p, const FrameNotifyRecord& n) {
  const FrameId self = frame;
  switch (n.childCode) {
    case PAGES_CLOSE:
      if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
        FrameNotify(self, BOOK_NOTIFY_CLOSE, 0, nullptr);
      return;
    case PAGES_CONTENTS:
      if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
        Jump(p, PAGE_INDEX_TOC);
      return;
    case PAGES_SHEET0:
    case PAGES_SHEET1:
      switch (n.notifyId) {
        case SHEET_NOTIFY_USE: FrameNotify(self, BOOK_NOTIFY_USE, 0, nullptr); break;
        case SHEET_NOTIFY_INSERT:
        // Both kinds of insert carry a page number, so above this level they are one request.
        case SHEET_NOTIFY_TOC_INSERT: FrameNotify(self, BOOK_NOTIFY_INSERT, n.value, nullptr); break;
        case SHEET_NOTIFY_TAKE_OUT: FrameNotify(self, BOOK_NOTIFY_TAKE_OUT, n.value, nullptr); break;
        // A jump is settled here and does not reach the reader window.
        case SHEET_NOTIFY_JUMP: Jump(p, (int32_t)n.value); break;
      }
      return;
  }
}

int PagesProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  Pages*        p     = Inst<Pages>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // The state is initialised before it is stored, so a message arriving while the children are
      // being made finds it valid.
      Pages init{};
      BookTurnInit(&init.turn);
      Make(hdr, init);
      // Loaded before the sheets are created, as their strips fetch their materials from this art.
      BookArtLoad(BOOK_TYPE_PAGES);
      FrameCreate(frame, 0, PAGES_SHEET0, BookSheetProc, 0, nullptr);
      if (FrameId s1 = FrameCreate(frame, 0, PAGES_SHEET1, BookSheetProc, 0, nullptr))
        FrameSetLayer(s1, -1);
      if (FrameId c = FrameCreate(frame, BOOK_STYLE_CLOSE, PAGES_CLOSE, BookButtonProc, 0, nullptr))
        FrameSetLayer(c, 1);
      if (FrameId c = FrameCreate(frame, 0x1000000, PAGES_CONTENTS, BookButtonProc, 0, nullptr))
        FrameSetLayer(c, 1);
      // The turn advances only on this message; destroy unregisters it before freeing the state
      // that the tick uses.
      FrameRegisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
      wchar_t cursor[3];
      FileIdToName(134684, cursor);
      FrameSetCursorArt(frame, cursor, FrameHotSpot{7, 14});
      break;
    }
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
      Free<Pages>(hdr);
      break;
    case FRAME_MSG_MEASURE: MeasureFixed(data, kBookWidth, kBookHeight); return 1;
    case FRAME_MSG_ARRANGE:
      // Both sheets cover the whole book and overlap; the fold comes from how each one lays out
      // its halves.
      for (int32_t s : {PAGES_SHEET0, PAGES_SHEET1})
        if (FrameId f = FrameGetChild(frame, s))
          FrameSetRectOrigin(f, FramePoint{0, 0}, FramePoint{kBookWidth, kBookHeight});
      if (FrameId c = FrameGetChild(frame, PAGES_CLOSE))
        FrameSetRectOrigin(c, FramePoint{506, 380}, FramePoint{64, 36});
      // This button runs from x -58 to 6, so most of it hangs outside the book's left edge.
      if (FrameId c = FrameGetChild(frame, PAGES_CONTENTS))
        FrameSetRectOrigin(c, FramePoint{-58, 380}, FramePoint{64, 36});
      return 1;
    case FRAME_MSG_TIME_ELAPSED:
      if (p && data)
        OnTick(frame, p, static_cast<const FrameElapsedRecord*>(data)->elapsed);
      break;
    case BOOK_MSG_OPEN:
      // An open starts again at the contents even if the same kind frame was reused from another
      // book.
      if (p)
        Reset(frame, p, PAGE_INDEX_TOC);
      return 1;
    case BOOK_MSG_REFRESH:
      if (p) {
        // The turn state learns the new count before the sheets are resent, as their pages are
        // taken from it.
        BookTurnSetPageCount(&p->turn, PageCount(), BookShown());
        UpdateSheets(frame, p, 0, true);
      }
      return 1;
    case BOOK_MSG_BAGS:
      // Only the sheets are resent; the turn state and its page count stay as they are.
      if (p)
        UpdateSheets(frame, p, 0, true);
      return 1;
    case BOOK_PAGES_MSG_GET_TURN:
      // Lends out the live state, not a copy, so the pointer is good only until this frame is
      // destroyed; null if there is no state.
      if (result)
        *static_cast<const BookTurnState**>(result) = p ? &p->turn : nullptr;
      return 1;
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      // When the press is taken up, the sheets are assigned at once, without waiting for the next
      // tick.
      if (p && m && m->button == 0 && BookTurnPress(&p->turn, m->x, m->y, TimeGetMs())) {
        const uint32_t changed = BookTurnAssignSheets(&p->turn, BookShown());
        UpdateSheets(frame, p, changed, false);
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      // The button is checked too, so that a move arriving after it was let go elsewhere does not
      // drag the page. The new position is shown on the next tick.
      if (p && m && p->turn.m_state != BOOK_STATE_IDLE && FrameIsMouseButtonDown(0))
        BookTurnMove(&p->turn, m->x);
      return 1;
    }
    case FRAME_MSG_MOUSE_UP: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (p && m && m->button == 0 && p->turn.m_state != BOOK_STATE_IDLE)
        PlaySoundFile(BookTurnRelease(&p->turn, m->x, m->y, TimeGetMs()));
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      if (p && data)
        OnChild(frame, p, *static_cast<const FrameNotifyRecord*>(data));
      return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

// These wrappers are the procedures that frames are created with, so a class test such as
// RunningType's has to name them and not the local functions behind them.
int BookPagesProc(const FrameMsgHdr* hdr, void* data, void* result) { return PagesProc(hdr, data, result); }
int BookSheetProc(const FrameMsgHdr* hdr, void* data, void* result) { return SheetProc(hdr, data, result); }
int BookStripProc(const FrameMsgHdr* hdr, void* data, void* result) { return StripProc(hdr, data, result); }
