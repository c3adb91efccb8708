// The page album (a dialog with a grid of page slots, three per row: page
// items dropped on it go in, present pages are dragged out of it) and the
// single sheet (page 1 on a letter with a close button).
#include <algorithm>
#include <cmath>
#include <new>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/book/bookctl.h"
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uitip.h"

namespace {

using namespace bookctl;

// Runs two kinds of book window as frame message handlers: an album that takes dropped page items
// into a grid of slots, and a single letter sheet that shows page 1. Both read the open book
// through the shared book context and send requests up as notifications, so inserting and closing
// are left to the owner. In the album, an open, refresh or bag message reaches the grid, which
// destroys its slots, creates one per page and sends each its page number. A press and a far
// enough move on a slot start a drag. The grid must store its page count before its list is
// measured.
enum : uint32_t {
  DRAG_PAGE = 1, DRAG_ITEM = 5, DRAG_ACCEPT = 3,
  ART_ALBUM = 332773, ART_SLOT = 332775, ART_ACCEPT = 8957, ART_REFUSE = 89820, ART_REFUSE_OVERLAY = 9075,
  ALBUM_DLG_PARAM = 65, ALBUM_CLASS_FLAG = 0x20,
};
// Child codes are local to their parent frame, which is why the same values recur for different
// parents.
enum : int32_t { ALBUM_IMAGE = 0, ALBUM_GRID = 1, GRID_LIST = 0, SLOT_BACK = 0, SLOT_IMAGE = 3 };
enum : int32_t { ONE_CLOSE = 0, ONE_PAGE = 1, LETTER_BODY = 1 };
// Squared, so the move test needs no square root: 9 stands for 3 units. A move of (1, 1) gives 2
// and is ignored, a move of (3, 0) gives 9 and starts the drag.
constexpr float kDragDistanceSq = 9;


// An image child showing a material over its client rectangle.
struct Picture {
  HGrMaterial material = nullptr;
  FramePoint  uv{1, 1};
};
int PictureProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Picture* p = Inst<Picture>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* c    = static_cast<const FrameCreateRecord*>(data);
      Picture     init{};
      const uint32_t fileId = c ? (uint32_t)c->createParam : 0;
      init.material = fileId ? UiArtLoadMaterial(fileId, 48, 7, 402, 992) : nullptr;
      if (fileId == ART_ALBUM)
        init.uv = FramePoint{1, 0.5f};  // the top half of the texture
      Make(hdr, init);
      // The picture takes no mouse input of its own, which leaves presses and drops to the frame
      // that holds it.
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      break;
    }
    case FRAME_MSG_DESTROY:
      if (p && p->material)
        HandleRelease(p->material);
      Free<Picture>(hdr);
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      if (p && p->material && b && (b->layers & 1))
        FrameAddMaterial(hdr->frameId, b->clientRect, p->material, p->uv, FramePoint{0, 0}, 0, nullptr);
      break;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The drag cursor over targets: accepted or refused.
void DragFeedback(FrameId frame, const FrameDragMsg* d) {
  wchar_t name[3];
  if (d->result) {
    FileIdToName(ART_ACCEPT, name);
    FrameSetCursorArt(frame, name, FrameHotSpot{0, 0});
  } else {
    FileIdToName(ART_REFUSE, name);
    FrameSetCursorArt(frame, name, FrameHotSpot{0, 0});
    FileIdToName(ART_REFUSE_OVERLAY, name);
    FrameSetCursorOverlay(frame, name);
  }
}

// ---- an album slot
struct Slot {
  float   pressX = 0, pressY = 0;
  bool    pressed = false;
  int32_t page    = -1;
};

// Shows a present page at full opacity and a missing one at half. The image is hidden when
// BookPageImageOf has nothing for the page, so a picture from an earlier page does not linger.
void SlotRefresh(FrameId frame, Slot* s, uint32_t page) {
  s->page                 = (int32_t)page;
  const BookPageInfo info = BookGetPageInfo(page);
  BookImageMsg       img{};
  if (FrameId i = FrameGetChild(frame, SLOT_IMAGE)) {
    const bool has = BookPageImageOf(page, !info.present, 0, &img);
    if (has)
      FrameSendMessage(i, BOOK_IMAGE_MSG_SET, &img, nullptr);
    FrameShow(i, has);
    FrameSetOpacity(i, info.present ? 1.0f : 0.5f);
  }
  // The old tip goes first because a page may get no new one: a present page without a title, or a
  // missing page without an item, ends up with none.
  FrameClearTip(frame);
  if (info.present && info.title) {
    // The size is in bytes and includes the terminator: a coded title of length 5 passes 6 wide
    // characters.
    FrameSetTip(frame, 0, UiTipTextProc, info.title, (uint32_t)((TextCodedLength(info.title) + 1) * sizeof(wchar_t)));
  } else if (!info.present && info.item) {
    const uint32_t tip[2] = {info.item, 255};
    FrameSetTip(frame, 0, GmTipItemProc, tip, sizeof tip);
  }
}

// The unset page -1 is clamped to 0 so the lookup never gets a huge unsigned number; the page > 0
// test then refuses it. A page without a definition counts as kind 0. For example, a present page
// of kind 6 can be dragged, while a present page of kind 0 or a missing page cannot.
bool SlotDraggable(const Slot* s) {
  const BookPageInfo info = BookGetPageInfo((uint32_t)std::max(s->page, 0));
  return s->page > 0 && BookAlbumDragAllowed(info.present, info.def ? info.def->kind : 0);
}

void SlotStartDrag(FrameId frame, Slot* s) {
  // Cleared before anything else, so later moves of the same press cannot begin a second drag.
  s->pressed = false;
  const BookContext* c = BookGetContext();
  if (!c || !c->item || s->page <= 0)
    return;
  BookImageMsg img{};
  // The drag picture is optional: if its frame or the page image is not available, the drag still
  // begins below.
  if (const FrameId drag =
          FrameDragCreate(0, BookPageImageProc, 0, FramePoint{32, 32}, FramePoint{64, 64}))
    if (BookPageImageOf((uint32_t)s->page, false, 0, &img))
      FrameSendMessage(drag, BOOK_IMAGE_MSG_SET, &img, nullptr);
  // The receiver gets the book's item and a page number counted from 0, while slots count from 1:
  // page 1 of item 30 is sent as {30, 0}.
  const uint32_t payload[2] = {c->item, (uint32_t)s->page - 1};
  FrameDragBegin(frame, 0, 0, DRAG_PAGE, payload, sizeof payload);
}

int SlotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  Slot*         s     = Inst<Slot>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Make(hdr, Slot{});
      if (FrameId b = FrameCreate(frame, 0, SLOT_BACK, PictureProc, ART_SLOT, nullptr))
        FrameSetLayer(b, 0);
      if (FrameId i = FrameCreate(frame, 0, SLOT_IMAGE, BookPageImageProc, 0, nullptr)) {
        FrameSetLayer(i, 1);
        FrameSetMouseFlags(i, 0, ~0u);
      }
      FrameSetMouseFlags(frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      break;
    case FRAME_MSG_DESTROY: Free<Slot>(hdr); break;
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (m && m->size)
        m->size[0] = m->size[1] = 64;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (a)
        for (int32_t c : {SLOT_BACK, SLOT_IMAGE})
          if (FrameId f = FrameGetChild(frame, c))
            FrameSetRectOrigin(f, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    case BOOK_ROW_MSG_PAGE:
      if (s)
        SlotRefresh(frame, s, Word(data));
      return 1;
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      // Whether the page may be dragged is decided at the press; the move handler measures only
      // the distance from this point.
      if (s && m && m->button == 0 && SlotDraggable(s)) {
        s->pressed = true;
        s->pressX  = m->x;
        s->pressY  = m->y;
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (s && m && s->pressed) {
        const float dx = m->x - s->pressX, dy = m->y - s->pressY;
        if (dx * dx + dy * dy >= kDragDistanceSq)
          SlotStartDrag(frame, s);
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_UP: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (s && m && m->button == 0)
        s->pressed = false;
      return 1;
    }
    case FRAME_MSG_DRAG_FEEDBACK: {
      const auto* d = static_cast<const FrameDragMsg*>(data);
      // Feedback for other kinds of drag is consumed without touching the cursor.
      if (d && d->userValue == DRAG_PAGE)
        DragFeedback(frame, d);
      return 1;
    }
    case FRAME_MSG_DRAG_END:
      // Ends what the drag set up: the drag picture made in SlotStartDrag and the cursor set by
      // DragFeedback.
      FrameDragDestroy();
      FrameClearCursor(frame);
      return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the grid: a frame list of the slots, rows of three from the top
int32_t s_gridPages;  // the page count the measure reads (one album at a time)

// Measures only the first slot and takes its size for all, which holds because each slot reports
// 64 by 64. With no slots the caller's size is left as it was.
void GridMeasure(const FrameId* items, uint32_t count, FrameMeasureRecord* m) {
  if (!count || !m->size)
    return;
  FramePoint one{0, 0};
  FrameMeasureUnbounded(&one, items[0]);
  float w = 0, h = 0;
  BookAlbumMeasure((uint32_t)std::max(s_gridPages, 0), one.x, one.y, &w, &h);
  m->size[0] = w;
  m->size[1] = h;
}

void GridArrange(const FrameId* items, uint32_t count, FrameArrangeRecord* a) {
  if (!count)
    return;
  FramePoint one{0, 0};
  FrameMeasureUnbounded(&one, items[0]);
  for (uint32_t i = 0; i < count; ++i) {
    float x = 0, y = 0;
    // The index counts from 0, so page 4 has index 3 and starts the second row under page 1. The
    // client height is needed because y grows upwards while the rows are filled from the top.
    BookAlbumPlace(i, one.x, one.y, a->clientHeight, &x, &y);
    FrameSetRectOrigin(items[i], FramePoint{x, y}, one);
  }
}

int GridProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      if (FrameId list = FrameCreate(frame, 0, GRID_LIST, CtlFrameListProc, 0, nullptr)) {
        FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_ARRANGE_FUNC, (void*)GridArrange, nullptr);
        FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_MEASURE_FUNC, (void*)GridMeasure, nullptr);
      }
      break;
    // Rebuilds all slots, so a slot's frame id must not be kept across a refresh. Without a list
    // or a book context the old slots stay.
    case BOOK_MSG_OPEN: {
      const FrameId list = FrameGetChild(frame, GRID_LIST);
      const BookContext* c = BookGetContext();
      if (!list || !c)
        return 1;
      s_gridPages = (int32_t)c->bookDef.pageCount;
      // The old slots must go before new ones are made, since the new ones reuse the same child
      // codes.
      FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
      // Page 0 is the contents and gets no slot. The child code of a slot equals its page number,
      // so an album with a page count of 5 has children 1 to 4.
      for (uint32_t p = 1; p < c->bookDef.pageCount; ++p)
        if (FrameId slot = CtlFrameListCreateItem(list, 0x300, (int32_t)p, BookAlbumSlotProc, 0))
          FrameSendMessage(slot, BOOK_ROW_MSG_PAGE, Ptr(p), nullptr);
      // The number of slots may have changed, and with it the size of the list that the arrange
      // step centres.
      FrameInvalidateLayout(frame);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (const FrameId list = FrameGetChild(frame, GRID_LIST); list && a) {
        FramePoint size{0, 0};
        FrameMeasureUnbounded(&size, list);
        // Half of the spare room goes on each side: a list 200 wide in a client 256 wide starts at
        // x 28.
        FrameSetRectOrigin(list, FramePoint{(a->clientWidth - size.x) / 2, (a->clientHeight - size.y) / 2}, size);
      }
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the album window
int32_t DropPage(const FrameDragMsg* d) {
  if (!d || d->userValue != DRAG_ITEM || !d->data)
    return -1;
  const uint32_t item = *static_cast<const uint32_t*>(d->data);
  const int32_t  page = BookFindPageOfItem(item);
  const BookContext* c = BookGetContext();
  const bool missing   = page > 0 && c && !BookPagePresent(*c, (uint32_t)page);
  return BookAlbumAcceptsDrop(page, missing) ? page : -1;
}

void AlbumRefresh(FrameId frame) {
  if (FrameId grid = FrameGetChild(frame, ALBUM_GRID)) {
    FrameEnable(grid, true);
    FrameSendMessage(grid, BOOK_MSG_OPEN, nullptr, nullptr);
  }
}

int AlbumProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      BookArtLoad(BOOK_TYPE_ALBUM);
      FrameCreate(frame, 0x300, ALBUM_IMAGE, PictureProc, ART_ALBUM, nullptr);
      FrameCreate(frame, 0x300, ALBUM_GRID, BookAlbumGridProc, 0, nullptr);
      FrameSubclass(frame, UiCtlDlgProc, ALBUM_DLG_PARAM);
      FrameSetMouseFlags(frame, 8, 0);
      break;
    case FRAME_MSG_QUERY_BASE:
      // The flag is added to the bits already there, so other handlers' base flags survive.
      if (const auto* q = static_cast<const FrameBaseQuery*>(data); q && q->baseFlags)
        *q->baseFlags |= ALBUM_CLASS_FLAG;
      break;
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (m && m->size)
        m->size[0] = m->size[1] = 256;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (a)
        for (int32_t c : {ALBUM_IMAGE, ALBUM_GRID})
          if (FrameId f = FrameGetChild(frame, c))
            FrameSetRectOrigin(f, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    case BOOK_MSG_OPEN:
      if (const wchar_t* name = BookGetItemName())
        FrameSetTitle(frame, name);
      AlbumRefresh(frame);
      return 1;
    case BOOK_MSG_REFRESH:
    case BOOK_MSG_BAGS: AlbumRefresh(frame); return 1;
    case FRAME_MSG_QUERY_CLOSE:
      // The veto keeps the window from closing itself; the owner is notified instead and does the
      // closing.
      if (auto* veto = static_cast<uint32_t*>(result))
        *veto = 1;
      FrameNotify(frame, BOOK_NOTIFY_CLOSE, 0, nullptr);
      return 1;
    case FRAME_MSG_DRAG_OVER: {
      const auto* d = static_cast<const FrameDragMsg*>(data);
      // The result field carries an address as an integer. Zero is written on refusal, so an
      // earlier acceptance does not remain.
      if (d && d->result)
        *reinterpret_cast<uint32_t*>(d->result) = DropPage(d) > 0 ? (uint32_t)DRAG_ACCEPT : 0u;
      return 1;
    }
    case FRAME_MSG_DROP: {
      const int32_t page = DropPage(static_cast<const FrameDragMsg*>(data));
      // Only asks the owner to insert the page. The slot keeps its missing look until a refresh or
      // bag message rebuilds the grid.
      if (page > 0)
        FrameNotify(frame, BOOK_NOTIFY_INSERT, (uint32_t)page, nullptr);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the single sheet
int LetterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // The body starts hidden because a page may have no text; then only the letter art and the
      // close button show. BookBodySet reveals it when a page message brings text.
      if (const FrameId v = BookBodyCreate(frame, LETTER_BODY))
        FrameShow(v, false);
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      if (b && (b->layers & 1)) {
        HGrMaterial m = BookArtGetMaterial(7);
        if (m)
          FrameAddMaterial(frame, b->clientRect, m, FramePoint{400.0f / 512, 500.0f / 512}, FramePoint{0, 0}, 0,
                           nullptr);
        // Gives back the handle got for this build, after the frame has been handed the material;
        // otherwise every rebuild would hold one more reference.
        HandleRelease(m);
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (const FrameId v = FrameGetChild(frame, LETTER_BODY); v && a)
        FrameSetRectOrigin(v, FramePoint{30, 80}, FramePoint{std::max(a->clientWidth - 60, 0.0f),
                                                             std::max(a->clientHeight - 160, 0.0f)});
      return 1;
    }
    case BOOK_HALF_MSG_PAGE: {
      BookBodySet(FrameGetChild(frame, LETTER_BODY), BookGetPageInfo(Word(data)).body, false);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int SheetOneProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      BookArtLoad(BOOK_TYPE_SHEET);
      if (FrameId c = FrameCreate(frame, BOOK_STYLE_CLOSE, ONE_CLOSE, BookButtonProc, 0, nullptr))
        FrameSetLayer(c, 0);
      if (FrameId p = FrameCreate(frame, 0, ONE_PAGE, BookLetterPageProc, 0, nullptr))
        FrameSetLayer(p, 1);
      break;
    case FRAME_MSG_MEASURE: MeasureFixed(data, 400, 500); return 1;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!a)
        break;
      if (FrameId p = FrameGetChild(frame, ONE_PAGE))
        FrameSetRectOrigin(p, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      if (FrameId c = FrameGetChild(frame, ONE_CLOSE))
        FrameSetRectOrigin(c, FramePoint{391, 450}, FramePoint{64, 36});
      return 1;
    }
    case BOOK_MSG_OPEN:
    // Opening and refreshing are the same step: page 1 is sent again and the letter reads its text
    // afresh.
    case BOOK_MSG_REFRESH:
      if (FrameId p = FrameGetChild(frame, ONE_PAGE))
        FrameSendMessage(p, BOOK_HALF_MSG_PAGE, Ptr(1), nullptr);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (n && n->childCode == ONE_CLOSE && n->notifyId == CTL_BTN_NOTIFY_CLICK)
        FrameNotify(frame, BOOK_NOTIFY_CLOSE, 0, nullptr);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

// Frames are created with these outer functions, also inside this file, so that a class check
// against BookAlbumProc matches. Creating a frame with the inner function directly would give it a
// different class.
int BookAlbumProc(const FrameMsgHdr* hdr, void* data, void* result) { return AlbumProc(hdr, data, result); }
int BookAlbumGridProc(const FrameMsgHdr* hdr, void* data, void* result) { return GridProc(hdr, data, result); }
int BookAlbumSlotProc(const FrameMsgHdr* hdr, void* data, void* result) { return SlotProc(hdr, data, result); }
int BookSheetOneProc(const FrameMsgHdr* hdr, void* data, void* result) { return SheetOneProc(hdr, data, result); }
int BookLetterPageProc(const FrameMsgHdr* hdr, void* data, void* result) { return LetterProc(hdr, data, result); }
