// The cipher book: a model view, a strip and one panel that folds and
// unfolds: the contents (a page slot the player drops a page item on, the
// item's cipher text and the rows of the pages it can be) or the page view
// (the page's decoded text and its remove button).
#include <algorithm>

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
#include "ov/ui/game/game.h"

namespace {

using namespace bookctl;

// Child codes, numbered afresh for each parent: CIPHER_ for the window, CTOC_ for the contents,
// CPAGE_ for the page view and SLOT_ for the page slot. A code identifies a child only together
// with its parent.
enum : int32_t {
  CIPHER_CLOSE = 0, CIPHER_MODEL = 1, CIPHER_TOC = 2, CIPHER_PAGE = 3, CIPHER_STRIP = 4,
  CTOC_TEXT = 0, CTOC_SEP = 1, CTOC_SLOT = 2, CTOC_LIST = 3, CTOC_NAME = 4, CTOC_HINT = 5,
  CPAGE_REMOVE = 0, CPAGE_SEP = 1, CPAGE_BODY = 2, CPAGE_CAPTION = 4,
  SLOT_IMAGE = 0,
};
// SLOT_EMPTY is kept apart from 0 because the contents treat them differently: 0 lists every page
// of the range, SLOT_EMPTY lists none.
enum : uint32_t {
  CIPHER_MODEL_FILE = 329762, CIPHER_SEQUENCE = 0x30502BC2, CIPHER_SEQUENCE_VALUE = 4,
  DRAG_ITEM = 5, DRAG_ACCEPT = 3, SLOT_EMPTY = 0xFFFFFFFFu,
  ART_ACCEPT = 8957, ART_REFUSE = 89820, ART_REFUSE_OVERLAY = 9075,
  // Notifications inside the cipher book.
  CTOC_NOTIFY_INSERT = 6, CTOC_NOTIFY_SELECT = 7, CTOC_NOTIFY_ASK_SLOT = 9, CTOC_NOTIFY_SLOT_EMPTIED = 10,
  // These values overlap the CTOC_ ones (6 is both an insert and a drag out), so a receiver must
  // check childCode before notifyId.
  SLOT_NOTIFY_DRAGGED_OUT = 6, SLOT_NOTIFY_ASK = 7, CPAGE_NOTIFY_REMOVE = 9,
};
// The drag distance is squared to spare a root: a move of (2, 2) gives 8 and is still a click, (3,
// 0) gives 9 and starts a drag.
constexpr float kWidth = 512, kHeight = 490, kFadeSeconds = 0.5f, kDragDistanceSq = 9;
constexpr BookTocRange kCipherRange = {1, 9, 1};

// Asks the parent for the slot item through notification `id` with an
// answer word; 0 when nobody answers.
uint32_t AskSlot(FrameId frame, uint32_t id) {
  // The answer is read as soon as FrameNotify returns, so a handler must write it during the
  // notification and not keep the pointer.
  uint32_t answer = 0;
  FrameNotify(frame, id, 0, &answer);
  return answer;
}

void SetCursorFeedback(FrameId frame, bool accepted) {
  wchar_t name[3];
  FileIdToName(accepted ? ART_ACCEPT : ART_REFUSE, name);
  FrameSetCursorArt(frame, name, FrameHotSpot{0, 0});
  if (!accepted) {
    FileIdToName(ART_REFUSE_OVERLAY, name);
    FrameSetCursorOverlay(frame, name);
  }
}

// ---- the page slot: the picture of a page, the item in it dragged out
struct Slot {
  // Where the left button went down; meaningful while pressed is set, which needs an item in the
  // slot.
  float pressX = 0, pressY = 0;
  bool  pressed = false;
};

void SlotShow(FrameId frame, uint32_t page) {
  const FrameId image = FrameGetChild(frame, SLOT_IMAGE);
  if (!image)
    return;
  // The question climbs from the slot to the contents and on to the window, whose Cipher::slot is
  // the one stored copy of the item.
  const uint32_t slot    = AskSlot(frame, SLOT_NOTIFY_ASK);
  const BookContext* c   = BookGetContext();
  const bool missing     = !c || !BookPagePresent(*c, page);
  // Grey means the page is not in the book and no item stands in for it. For a missing page 3 the
  // picture has opacity 0.5 with an empty slot and 1 once an item lies there.
  const bool grey        = missing && (slot == SLOT_EMPTY || slot == 0);
  BookImageMsg msg{};
  // A page without a picture (or no page at all: a book without page
  // definitions) shows the empty slot.
  const bool has = BookPageImageOf(page, grey, 0, &msg);
  if (has)
    FrameSendMessage(image, BOOK_IMAGE_MSG_SET, &msg, nullptr);
  FrameShow(image, has);
  FrameSetOpacity(image, grey ? 0.5f : 1.0f);
}

int SlotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  // Null when the instance could not be allocated, so the mouse cases test it before use.
  Slot*         s     = Inst<Slot>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Make(hdr, Slot{});
      if (FrameId i = FrameCreate(frame, 0, SLOT_IMAGE, BookPageImageProc, 0, nullptr))
        FrameSetMouseFlags(i, 0, ~0u);
      // The picture child gives up its mouse flags above and the slot takes the left button and
      // hover itself, because the drag is tracked here.
      FrameSetMouseFlags(frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      break;
    case FRAME_MSG_DESTROY: Free<Slot>(hdr); break;
    case FRAME_MSG_MEASURE: MeasureFixed(data, 64, 64); return 1;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (a)
        Place(frame, SLOT_IMAGE, 0, 0, a->clientWidth, a->clientHeight);
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      // The next procedure builds its content first; the slot's frame art is added after it.
      const int   r = FrameCallNextProc(hdr, data, result);
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      if (b && (b->layers & 2))
        if (HGrMaterial m = BookArtGetMaterial(2)) {
          FrameAddMaterial(frame, b->clientRect, m, FramePoint{1, 1}, FramePoint{0, 0}, 1, nullptr);
          // BookArtGetMaterial hands out a duplicate on each build, which would leak without this
          // release.
          HandleRelease(m);
        }
      return r;
    }
    case BOOK_ROW_MSG_PAGE: SlotShow(frame, Word(data)); return 1;
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (s && m && m->button == 0) {
        const uint32_t item = AskSlot(frame, SLOT_NOTIFY_ASK);
        // A press on an empty slot is not recorded, so moving the mouse afterwards cannot start a
        // drag.
        s->pressed          = item != SLOT_EMPTY && item != 0;
        s->pressX           = m->x;
        s->pressY           = m->y;
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (!s || !m || !s->pressed)
        return 1;
      const float dx = m->x - s->pressX, dy = m->y - s->pressY;
      if (dx * dx + dy * dy < kDragDistanceSq)
        return 1;
      // Cleared before the drag begins, so further moves of the same press do not start a second
      // one.
      s->pressed          = false;
      // Asked again because the item may have left the slot since the press, for example through
      // BOOK_UI_ITEM_REMOVED.
      const uint32_t item = AskSlot(frame, SLOT_NOTIFY_ASK);
      if (item == SLOT_EMPTY || item == 0)
        return 1;
      const GmItemImageParam image = {{10, 0, item, 0}};
      // The first point is half of the second (39 / 2 = 19.5, 48 / 2 = 24), which centres the item
      // picture on the cursor.
      FrameDragCreate(0, GmCtlItemImageProc, (uintptr_t)&image, FramePoint{19.5f, 24}, FramePoint{39, 48});
      // The payload is the item id itself, tagged DRAG_ITEM; DropPage checks that tag before it
      // reads the data as an id.
      FrameDragBegin(frame, 0, 0, DRAG_ITEM, &item, sizeof item);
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
      // Here result is the target's answer as a value, while in FRAME_MSG_DRAG_OVER the same field
      // holds the address the answer is written to.
      if (d && d->userValue == DRAG_ITEM)
        SetCursorFeedback(frame, d->result != 0);
      return 1;
    }
    case FRAME_MSG_DRAG_END: {
      const auto* d = static_cast<const FrameDragMsg*>(data);
      // Read before the drag is destroyed. A drag that no target took leaves the item in the slot,
      // as the parent is then not notified.
      const bool  dropped = d && d->result;
      FrameDragDestroy();
      FrameClearCursor(frame);
      if (dropped)
        FrameNotify(frame, SLOT_NOTIFY_DRAGGED_OUT, 0, nullptr);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the cipher contents
void CipherTocRefresh(FrameId frame, const BookTocRange& range) {
  // Without a book context the contents keep what they last showed.
  const BookContext* c = BookGetContext();
  if (!c)
    return;
  // The range's flag is the half's side (the background and insets).
  FrameSendMessage(frame, BOOK_HALF_MSG_SIDE, Ptr(range.side), nullptr);
  // The rows live in the page inside the scroll view. If it is missing the rows are skipped, but
  // the slot, text and hint are still updated.
  const FrameId list = BookViewPage(FrameGetChild(frame, CTOC_LIST));
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  const uint32_t slot  = AskSlot(frame, CTOC_NOTIFY_ASK_SLOT);
  const bool     empty = slot == SLOT_EMPTY;
  uint32_t       first = 0, term = 0;
  // The pages run from first up to but not including term. On refusal both become 0, so the loop
  // adds no row and page 0 is used below.
  if (!BookCipherTocPages(range.min, range.max, c->bookDef.pageCount, &first, &term)) {
    LogMsg(1, "Book: cipher contents range %u..%u refused", range.min, range.max);
    first = term = 0;
  }
  uint32_t last = first;
  for (uint32_t p = first; p < term; ++p) {
    // A slot answer of 0 lets every page through, an empty slot none, and an item just the pages
    // it can be. With first 1 and term 10, an item fitting pages 3 and 7 makes two rows and leaves
    // last at 7; an empty slot leaves last at 1.
    if (!(slot == 0 || (!empty && BookItemIsPage(slot, p))))
      continue;
    if (list)
      if (FrameId row = CtlFrameListCreateItem(list, 0, (int32_t)p, BookTocRowProc, 0))
        FrameSendMessage(row, BOOK_ROW_MSG_PAGE, Ptr(p), nullptr);
    last = p;
  }
  // The picture follows the last page listed, or the first of the range when no row was made.
  if (FrameId s = FrameGetChild(frame, CTOC_SLOT))
    FrameSendMessage(s, BOOK_ROW_MSG_PAGE, Ptr(last), nullptr);
  const BookPageInfo info = BookGetPageInfo(last);
  if (FrameId t = FrameGetChild(frame, CTOC_TEXT)) {
    // An empty slot shows the fixed prompt, otherwise the cipher text of that same last page. A
    // page without cipher text hides the control, which then measures 0 in the layout.
    const wchar_t* text = empty ? TextEncode(72194) : info.cipherText;
    if (text)
      CtlTextMlSetCodedText(t, text);
    FrameShow(t, text != nullptr);
  }
  if (FrameId h = FrameGetChild(frame, CTOC_HINT))
    FrameShow(h, !empty);
  if (const wchar_t* name = BookGetItemName())
    if (FrameId n = FrameGetChild(frame, CTOC_NAME))
      CtlTextSetCodedText(n, name);
  // The text, hint and name may have changed height or visibility, and the positions below them
  // depend on that.
  FrameInvalidateLayout(frame);
}

FrameId MarkedUp(FrameId parent, int32_t code, uint32_t textId) {
  const FrameId t = FrameCreate(parent, 0, code, CtlTextMlProc, 0, nullptr);
  if (t) {
    FrameSetTextStyle(t, 12);
    FrameSetMouseFlags(t, 0, ~0u);
    CtlTextMlSetCodedText(t, TextEncode(textId));
  }
  return t;
}

int CipherTocProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Names BookHalfPageProc as the base class, so messages not handled here reach it through
  // FrameCallNextProc.
  if (SetBase(hdr, data, BookHalfPageProc))
    return 1;
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      if (FrameId n = FrameCreate(frame, CTLTEXT_STYLE_ONE_LINE, CTOC_NAME, CtlTextProc, 0, nullptr)) {
        FrameSetTextStyle(n, 14);
        // A placeholder that stays until a refresh finds an item name.
        CtlTextSetCodedText(n, TextEncode(71972));
      }
      FrameCreate(frame, 0, CTOC_SEP, UiCtlSeparatorProc, 0, nullptr);
      // Hidden at first because the slot starts empty; CipherTocRefresh shows it once an item is
      // in.
      if (FrameId h = MarkedUp(frame, CTOC_HINT, 77603))
        FrameShow(h, false);
      MarkedUp(frame, CTOC_TEXT, 72194);
      FrameCreate(frame, 0, CTOC_SLOT, BookPageSlotProc, 0, nullptr);
      const CtlViewChildParam page = {0, CtlFrameListProc, 0};
      FrameCreate(frame, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, CTOC_LIST, BookViewProc, (uintptr_t)&page, nullptr);
      break;
    }
    // The data here points to a BookTocRange, whereas CipherPageProc takes a page number packed
    // into the pointer under the same message. Sending one form to the other panel would misread
    // it.
    case BOOK_HALF_MSG_PAGE:
      if (data)
        CipherTocRefresh(frame, *static_cast<const BookTocRange*>(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!n)
        return 1;
      // The list wraps its rows' notifications: the outer record says that a row spoke, the inner
      // one what it said and for which page.
      if (n->childCode == CTOC_LIST && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
        const auto* item = static_cast<const CtlFrameListNotify*>(n->data);
        // 6 and 7 go up unchanged and are read by the window as CTOC_NOTIFY_INSERT and
        // CTOC_NOTIFY_SELECT, so the two sets of values must stay equal.
        if (item->notifyId == 6 || item->notifyId == 7)
          FrameNotify(frame, item->notifyId, item->value, nullptr);
      } else if (n->childCode == CTOC_SLOT) {
        // The slot's own ids are translated here into the contents' ids, which do not collide with
        // the forwarded 6 and 7.
        if (n->notifyId == SLOT_NOTIFY_DRAGGED_OUT)
          FrameNotify(frame, CTOC_NOTIFY_SLOT_EMPTIED, 0, nullptr);
        else if (n->notifyId == SLOT_NOTIFY_ASK && n->data)
          *static_cast<uint32_t*>(n->data) = AskSlot(frame, CTOC_NOTIFY_ASK_SLOT);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!a)
        break;
      const float W = a->clientWidth, H = a->clientHeight;
      // Half the name's height, but at least 7, so the spacing survives a hidden or missing name.
      const float gap = std::max(MeasuredHeight(frame, CTOC_NAME, W), 14.0f) / 2;
      // y runs upward from the bottom edge. With H 490 and a name 20 high, PlaceTop gives 462,
      // adding 4 returns to the separator's lower edge at 466, and the gap of 10 and the 64 of the
      // slot put its bottom at 392.
      float       y   = PlaceTop(frame, CTOC_NAME, CTOC_SEP, W, H) + 4 - gap - 64;
      Place(frame, CTOC_SLOT, (W - 64) / 2, y, 64, 64);
      // Below the slot, inset 32 from the bottom, 20 from the left, 10 from the right.
      const float x0 = 20, w = std::max(W - 30, 0.0f);
      y -= gap;
      const float th = MeasuredHeight(frame, CTOC_TEXT, w);
      Place(frame, CTOC_TEXT, x0, y - th, w, th);
      y -= th + gap;
      const float hh = MeasuredHeight(frame, CTOC_HINT, w);
      Place(frame, CTOC_HINT, x0, y - hh, w, hh);
      // A hidden hint measures 0 and takes no gap either, which leaves its room to the list.
      if (hh > 0)
        y -= hh + gap;
      // The list takes what remains. Continuing the example, a text 40 high and no hint leave y at
      // 332 and the list 300 high; Place turns a negative height into 0.
      Place(frame, CTOC_LIST, x0, 32, w, y - 32);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the cipher page view
struct CipherPage {
  uint32_t page = 0;
};

int CipherPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (SetBase(hdr, data, BookHalfPageProc))
    return 1;
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // The side is set once here, while the contents receive theirs with each refresh.
      FrameSendMessage(frame, BOOK_HALF_MSG_SIDE, Ptr(1), nullptr);
      FrameCreate(frame, 0, CPAGE_REMOVE, UiCtlBtnProc, (uintptr_t)TextEncode(69950), nullptr);
      FrameCreate(frame, 0, CPAGE_SEP, UiCtlSeparatorProc, 0, nullptr);
      BookBodyCreate(frame, CPAGE_BODY);
      if (FrameId t = FrameCreate(frame, CTLTEXT_STYLE_ONE_LINE, CPAGE_CAPTION, CtlTextProc, 0, nullptr)) {
        FrameSetTextStyle(t, 13);
        FrameSetMouseFlags(t, 0, ~0u);
      }
      break;
    }
    case BOOK_HALF_MSG_PAGE: {
      // The page number travels in the pointer value itself; data is not an address in this
      // message.
      const BookPageInfo info = BookGetPageInfo(Word(data));
      BookBodySet(FrameGetChild(frame, CPAGE_BODY), info.body, false);
      BookSetText(FrameGetChild(frame, CPAGE_CAPTION), BookGetPageCaption(info));
      FrameInvalidateLayout(frame);
      return 1;
    }
    // Sent with 0 by Fold and with 1 by OnTick, so the page cannot be removed again while the
    // panel is folding.
    case BOOK_CIPHER_MSG_ENABLE:
      if (FrameId b = FrameGetChild(frame, CPAGE_REMOVE))
        FrameEnable(b, Word(data) != 0);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (n && n->childCode == CPAGE_REMOVE && n->notifyId == CTL_BTN_NOTIFY_CLICK)
        FrameNotify(frame, CPAGE_NOTIFY_REMOVE, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!a)
        break;
      const float W = a->clientWidth, H = a->clientHeight;
      // With H 490 and a caption 20 high y is 462, so the body spans 32 to 462. The 28 high button
      // sits under it at the bottom edge, leaving 4 between them.
      const float y = PlaceTop(frame, CPAGE_CAPTION, CPAGE_SEP, W, H);
      Place(frame, CPAGE_REMOVE, (W - 100) / 2, 0, 100, 28);
      Place(frame, CPAGE_BODY, 0, 32, W, y - 32);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the cipher book window
struct Cipher {
  // The dropped item's id. It lives in this window alone and is lost when the window closes;
  // dropping an item does not yet insert the page.
  uint32_t       slot     = SLOT_EMPTY;
  // The page the window believes is in the book, 0 for none. It can differ from the book's page
  // mask until the change asked for has arrived.
  uint32_t       selected = 0;
  // The folding state: Fold starts it, OnTick advances it and Layout turns its current value into
  // positions.
  BookCipherAnim anim{};
};

uint32_t Mask() {
  const BookContext* c = BookGetContext();
  // No context counts as a book without pages. Elsewhere a nonzero mask means that the book holds
  // a page.
  return c ? c->bookDef.pageMask : 0;
}
// This and PageView return the host frames made by Host, not the panels created inside them, and
// are null if the creation failed.
FrameId Toc(FrameId frame) { return FrameGetChild(frame, CIPHER_TOC); }
FrameId PageView(FrameId frame) { return FrameGetChild(frame, CIPHER_PAGE); }

void TocRefresh(FrameId frame) {
  if (const FrameId toc = Toc(frame))
    FrameSendMessage(toc, BOOK_HALF_MSG_PAGE, const_cast<BookTocRange*>(&kCipherRange), nullptr);
}

// Fills a panel without showing it. The visible panel changes in ShowPanel, so new content can be
// prepared while the old panel is still folding.
void Select(FrameId frame, Cipher* c, uint32_t page) {
  c->selected = page;
  if (page) {
    if (const FrameId v = PageView(frame))
      FrameSendMessage(v, BOOK_HALF_MSG_PAGE, Ptr(page), nullptr);
  } else {
    TocRefresh(frame);
  }
}

void Refresh(FrameId frame, Cipher* c) {
  if (Mask()) {
    Select(frame, c, c->selected);
  } else {
    // The book holds no page, so a remembered selection is out of date and must not survive into
    // the page view.
    c->selected = 0;
    TocRefresh(frame);
  }
}

// Starts the model's sequence and the panel's fold together and locks both panels, so a second
// click cannot start another change. OnTick unlocks them.
void Fold(FrameId frame, Cipher* c) {
  if (const FrameId model = FrameGetChild(frame, CIPHER_MODEL))
    Ctl3dModelAction(model, CIPHER_SEQUENCE, CIPHER_SEQUENCE_VALUE);
  BookCipherFold(&c->anim);
  if (const FrameId v = PageView(frame))
    FrameSendMessage(v, BOOK_CIPHER_MSG_ENABLE, Ptr(0), nullptr);
  if (const FrameId toc = Toc(frame))
    FrameEnable(toc, false);
}

void ShowPanel(FrameId frame, bool pageView) {
  if (const FrameId toc = Toc(frame))
    FrameShow(toc, !pageView);
  if (const FrameId v = PageView(frame))
    FrameShow(v, pageView);
}

void Layout(FrameId frame, const Cipher* c) {
  // Every position comes from the animation's current value, so the same call serves both a layout
  // pass and a tick.
  const BookCipherLayout l = BookCipherGetLayout(c->anim.current, kWidth, kHeight);
  if (const FrameId strip = FrameGetChild(frame, CIPHER_STRIP)) {
    FrameShow(strip, l.stripShown);
    FrameSetRectOrigin(strip, FramePoint{0.25f * kWidth, 20}, FramePoint{l.stripW, l.stripH});
    FrameSetScrollOffset(strip, FramePoint{l.stripScroll, 0});
  }
  // Both panels get the same rectangle, hidden one included, so swapping them causes no jump.
  for (const FrameId panel : {Toc(frame), PageView(frame)}) {
    if (!panel)
      continue;
    FrameSetRectOrigin(panel, FramePoint{l.panelX, l.panelY}, FramePoint{std::max(l.panelW, 0.0f), l.panelH});
    FrameSetScrollOffset(panel, FramePoint{l.panelScroll, 0});
  }
  if (const FrameId close = FrameGetChild(frame, CIPHER_CLOSE))
    FrameSetRectOrigin(close, FramePoint{l.closeX, l.closeY}, FramePoint{64, 36});
}

void OnTick(FrameId frame, Cipher* c, float dt) {
  // The step is told whether the selection and the page mask agree. When it returns true the
  // panels are swapped and unlocked.
  if (BookCipherStep(&c->anim, dt, BookCipherSettled(c->selected, Mask()))) {
    // The choice follows the mask and not the selection, so the panel shows what the book really
    // holds even if a requested change did not happen.
    ShowPanel(frame, Mask() != 0);
    if (const FrameId v = PageView(frame))
      FrameSendMessage(v, BOOK_CIPHER_MSG_ENABLE, Ptr(1), nullptr);
    if (const FrameId toc = Toc(frame))
      FrameEnable(toc, true);
  }
  Layout(frame, c);
}

FrameId Host(FrameId frame, int32_t code, FrameProc proc) {
  const FrameId host = FrameCreate(frame, 0, code, BookHostProc, 0, nullptr);
  if (host) {
    const BookHostChild child{0, proc, 0};
    FrameSendMessage(host, BOOK_HOST_MSG_CREATE, const_cast<BookHostChild*>(&child), nullptr);
    // Hidden until ShowPanel picks one of the two, on opening or during a tick.
    FrameShow(host, false);
    FrameSetLayer(host, 0);
  }
  return host;
}

// The page of a dragged item that the book takes; -1 when refused.
int32_t DropPage(const Cipher* c, const FrameDragMsg* d) {
  // Drags of another kind or without data are refused before the payload is read as an item id.
  if (!d || d->userValue != DRAG_ITEM || !d->data)
    return -1;
  const uint32_t     item = *static_cast<const uint32_t*>(d->data);
  const int32_t      page = BookFindPageOfItem(item);
  const BookContext* ctx  = BookGetContext();
  // Missing needs a real page number and a context; an item that is no page, or a book without
  // context, does not count as missing. Callers test the result for > 0, so page 0 is refused like
  // -1.
  const bool missing      = page > 0 && ctx && !BookPagePresent(*ctx, (uint32_t)page);
  return BookCipherAcceptsDrop(Mask(), item, c->slot, page, missing) ? page : -1;
}

void OnChild(FrameId frame, Cipher* c, const FrameNotifyRecord& n) {
  switch (n.childCode) {
    case CIPHER_CLOSE:
      if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
        FrameNotify(frame, BOOK_NOTIFY_CLOSE, 0, nullptr);
      return;
    case CIPHER_TOC:
      // Inserting from a row and selecting a row lead to the same request.
      if (n.notifyId == CTOC_NOTIFY_INSERT || n.notifyId == CTOC_NOTIFY_SELECT) {
        const BookContext* ctx = BookGetContext();
        // Page 0 means none and pageCount is an exclusive end: with a count of 10, pages 1 to 9
        // pass.
        if (!ctx || !n.value || n.value >= ctx->bookDef.pageCount)
          return;
        Fold(frame, c);
        FrameNotify(frame, BOOK_NOTIFY_INSERT, n.value, nullptr);
        // The parent may close the book while handling the notification, which frees c along with
        // the frame, so neither may be touched before this check.
        if (FrameIsValid(frame))
          Select(frame, c, n.value);
      } else if (n.notifyId == CTOC_NOTIFY_ASK_SLOT && n.data) {
        *static_cast<uint32_t*>(n.data) = c->slot;
      } else if (n.notifyId == CTOC_NOTIFY_SLOT_EMPTIED) {
        c->slot = SLOT_EMPTY;
        TocRefresh(frame);
      }
      return;
    case CIPHER_PAGE:
      if (n.notifyId == CPAGE_NOTIFY_REMOVE && c->selected) {
        Fold(frame, c);
        // Copied first because the selection is cleared before the parent is told which page to
        // take out.
        const uint32_t page = c->selected;
        c->slot             = SLOT_EMPTY;
        c->selected         = 0;
        FrameNotify(frame, BOOK_NOTIFY_TAKE_OUT, page, nullptr);
        // The state was already reset above, so nothing has to be written to c after a
        // notification that may have destroyed it.
        if (FrameIsValid(frame))
          TocRefresh(frame);
      }
      return;
  }
}

// The window's cycle: a drop fills the slot, the contents list the fitting pages, and a chosen row
// folds the panel and asks the parent to insert the page. Ticks then run the animation and swap
// the panels. Removing the page goes the same way back.
int CipherProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  Cipher*       c     = Inst<Cipher>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      Cipher init{};
      // Must come before Make, which stores a copy of init.
      BookCipherInit(&init.anim);
      Make(hdr, init);
      // Loaded before the children because the strip below fetches art 1 at once and the page slot
      // draws art 2. It also releases the materials of any other book type.
      BookArtLoad(BOOK_TYPE_CIPHER);
      if (FrameId model = FrameCreate(frame, 0x140, CIPHER_MODEL, Ctl3dModelProc, 0, nullptr)) {
        // The layers here run from the model at 3 through the close button at 2 and the strip at 1
        // down to the panels at 0.
        FrameSetLayer(model, 3);
        Ctl3dModelSetEye(model, GrPoint3{0, 39.5f, 0});
        Ctl3dModelLight light{};
        for (uint32_t i = 0; i < 3; ++i)
          light.color[i] = light.color2[i] = 0xFF;
        light.intensity  = 0.75f;
        light.intensity2 = 0.1f;
        light.direction  = GrPoint3{1, -1, -1};
        Ctl3dModelSetLight(model, light);
        wchar_t name[3];
        FileIdToName(CIPHER_MODEL_FILE, name);
        Ctl3dModelSetModel(model, name);
      }
      if (FrameId strip = FrameCreate(frame, 0, CIPHER_STRIP, CtlImgProc, 0, nullptr)) {
        CtlImgDescription d{};
        d.material = BookArtGetMaterial(1);
        // Art 1 is 512 high and the strip shows 450 of it, so the texture height is cut to 450 /
        // 512, about 0.88, to keep the picture unscaled.
        d.uvWidth = 1, d.uvHeight = 450.0f / 512, d.width = 128, d.height = 450;
        if (d.material) {
          CtlImgSetImage(strip, &d);
          HandleRelease(d.material);
        }
        FrameSetLayer(strip, 1);
        FrameSetMouseFlags(strip, 0, ~0u);
      }
      if (FrameId close = FrameCreate(frame, BOOK_STYLE_CLOSE, CIPHER_CLOSE, BookButtonProc, 0, nullptr))
        FrameSetLayer(close, 2);
      Host(frame, CIPHER_TOC, BookCipherTocProc);
      Host(frame, CIPHER_PAGE, BookCipherPageProc);
      // The tick drives the folding. Both registrations are undone in FRAME_MSG_DESTROY before the
      // instance is freed.
      FrameRegisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
      FrameRegisterMessage(frame, BOOK_UI_ITEM_REMOVED);
      FrameSetMouseFlags(frame, 8, 0);
      FrameFadeOpacity(frame, 0, 1, kFadeSeconds, 0);
      break;
    }
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
      FrameUnregisterMessage(frame, BOOK_UI_ITEM_REMOVED);
      Free<Cipher>(hdr);
      break;
    case FRAME_MSG_MEASURE: MeasureFixed(data, kWidth, kHeight); return 1;
    case FRAME_MSG_ARRANGE:
      // The model view over the left half; the rest follows the unfolding.
      Place(frame, CIPHER_MODEL, 0, 0, kWidth / 2, kHeight);
      if (c)
        Layout(frame, c);
      return 1;
    case FRAME_MSG_TIME_ELAPSED:
      if (c && data)
        OnTick(frame, c, static_cast<const FrameElapsedRecord*>(data)->elapsed);
      // The tick is passed on to the next procedure, unlike the messages that return 1.
      break;
    case BOOK_MSG_OPEN:
      if (c) {
        const uint32_t mask = Mask();
        if (mask) {
          // Picks the highest page in the mask, where bit n stands for page n + 1: mask 4 has 29
          // leading zeros and gives page 3. The test above is needed because __builtin_clz is
          // undefined for 0.
          c->selected = 32 - (uint32_t)__builtin_clz(mask);
          ShowPanel(frame, true);
        } else {
          ShowPanel(frame, false);
        }
        // Fills the panel just chosen; with an empty mask it also resets the selection.
        Refresh(frame, c);
      }
      return 1;
    case BOOK_MSG_REFRESH:
      if (c)
        Refresh(frame, c);
      return 1;
    // A bag change can affect the contents' rows but not the page in the book, so the selection
    // and the folding stay as they are.
    case BOOK_MSG_BAGS: TocRefresh(frame); return 1;
    case BOOK_UI_ITEM_REMOVED: {
      const auto* w = static_cast<const uint32_t*>(data);
      // The second word is compared as the item id; removals of other items leave the slot alone.
      if (c && w && w[1] == c->slot) {
        c->slot = SLOT_EMPTY;
        TocRefresh(frame);
      }
      return 1;
    }
    case FRAME_MSG_DRAG_OVER: {
      const auto* d = static_cast<const FrameDragMsg*>(data);
      // The answer goes to the address held in result: 3 to accept, 0 to refuse.
      if (c && d && d->result)
        *reinterpret_cast<uint32_t*>(d->result) = DropPage(c, d) > 0 ? (uint32_t)DRAG_ACCEPT : 0u;
      return 1;
    }
    case FRAME_MSG_DROP: {
      // The drop meets the same rule as the drag over it: a page of this
      // book, missing, and no page in the book yet.
      const auto* d = static_cast<const FrameDragMsg*>(data);
      if (c && DropPage(c, d) > 0) {
        // A positive DropPage has already proved that d and its data are present and carry an item
        // id, so no further check is needed here.
        c->slot = *static_cast<const uint32_t*>(d->data);
        TocRefresh(frame);
      }
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      if (c && data)
        OnChild(frame, c, *static_cast<const FrameNotifyRecord*>(data));
      return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

// These wrappers give the procedures above external names; Host and the slot's creation already
// refer to the panels and the slot by them.
int BookCipherProc(const FrameMsgHdr* hdr, void* data, void* result) { return CipherProc(hdr, data, result); }
int BookCipherTocProc(const FrameMsgHdr* hdr, void* data, void* result) { return CipherTocProc(hdr, data, result); }
int BookPageSlotProc(const FrameMsgHdr* hdr, void* data, void* result) { return SlotProc(hdr, data, result); }
int BookCipherPageProc(const FrameMsgHdr* hdr, void* data, void* result) { return CipherPageProc(hdr, data, result); }
