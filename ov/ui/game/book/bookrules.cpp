// The book reader's rules without frames.
#include "ov/ui/game/book/bookrules.h"

#include <cmath>

#include "base/rtl/log.h"
#include "ov/const/const.h"

namespace {

// Works out what a book window should show and do, with all lasting state in structs that the
// caller owns. Turning runs on one BookTurnState: presses, drags and page requests set where the
// fold and the front page should go, BookTurnStep moves them there frame by frame, and
// BookTurnAssignSheets then maps the two visible pages to sheets. BookTurnInit comes first and a
// page count next, since page requests are refused while the count is zero. The cipher book has
// its own small animation state, driven by BookCipherStep. The remaining functions compute results
// from their arguments alone, apart from logging refusals.
constexpr uint32_t kTitleNone = 100298;

struct ElementRect {
  float x0, y0, x1, y1;
};
// Order matters twice: the corners come before the halves they overlap, so the first match picks
// the corner, and even entries lie on the left, odd ones on the right, which ElementSide relies
// on.
constexpr ElementRect kElements[PAGE_ELEMENTS] = {
    {0, 0, 64, 64},     {448, 0, 512, 64},     {0, 386, 64, 450},
    {448, 386, 512, 450}, {0, 0, 256, 450}, {256, 0, 512, 450},
};

uint32_t ElementSide(uint32_t element) { return element & 1 ? BOOK_DIR_FORWARD : BOOK_DIR_BACK; }

// A NaN fails both comparisons and passes through unchanged, unlike in ClampX.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Clamps x to the spread; a value that is no number counts as the left edge.
float ClampX(float x) { return x >= 0.0f ? (x <= kBookWidth ? x : kBookWidth) : 0.0f; }

// Critically damped spring toward the target (omega = 2 / smooth time).
void SpringStep(float smoothTime, float dt, float* position, float target, float* velocity) {
  // smoothTime is a divisor and must not be zero. At 0.1 and a frame of 1/60 s, omega is 20 and x
  // is 0.333.
  const float omega  = 2.0f / smoothTime;
  const float x      = omega * dt;
  // The cubic approximates exp(x), so e is close to exp(-x): x = 0.333 gives 1 / 1.395 = 0.717. It
  // stays between 0 and 1 for long frames, which keeps the spring from blowing up.
  const float e      = 1.0f / (1.0f + x + 0.5f * x * x + 0.16666667f * x * x * x);
  const float change = *position - target;
  // Taken from the old velocity before that is overwritten, because both updates below need it.
  // From 512 toward 0 at rest, temp is 170.7 and the first step lands at (512 + 170.7) * 0.717,
  // about 489.
  const float temp   = (*velocity + omega * change) * dt;
  *velocity          = (*velocity - omega * temp) * e;
  *position          = target + (change + temp) * e;
}

// Halves round up, also below zero: 2.5 gives 3 and -2.5 gives -2.
float Nearest(float v) { return std::floor(v + 0.5f); }

}  // namespace

// ---------------------------------------------------------------------------
// Context.

BookContext BookContextEmpty() {
  // Zeroes alone would read as book 0 of type BOOK_TYPE_PAGES, so the id and the type need their
  // own "none" values below. The page count of 0 makes even the contents count as absent.
  BookContext c{};
  c.item             = 0;
  c.bookId           = BOOK_NONE;
  c.bookDef.bookType = BOOK_TYPES;
  return c;
}

bool BookContextMake(uint32_t item, uint32_t bookId, uint32_t mask, const ConstItemBook* def, BookContext* out) {
  // This has to come first, as the next check reads through def.
  if (bookId >= ITEM_BOOKS || !def) {
    LogMsg(1, "Book: item %u names book %u, outside the book table; not opened", item, bookId);
    return false;
  }
  if (def->id >= ITEM_BOOKS || def->bookType >= BOOK_TYPES) {
    LogMsg(1, "Book: item %u names book %u, an empty row (type %u); not opened", item, bookId, def->bookType);
    return false;
  }
  const uint32_t defs = ConstItemBookGetPageCount(*def);
  // Shifting a 32-bit value by 32 is undefined, hence the separate case. Three pages give (1 << 3)
  // - 1 = 0x7.
  const uint32_t keep = defs >= 32 ? 0xFFFFFFFFu : (1u << defs) - 1u;
  if (mask & ~keep)
    LogMsg(1, "Book: item %u has pages 0x%08x beyond the %u pages of book %u; cleared", item, mask & ~keep, defs,
           bookId);
  out->item                  = item;
  out->bookId                = bookId;
  out->bookDef.flags         = def->value;
  out->bookDef.contentsArt   = def->fileId;
  out->bookDef.contentsTitle = def->text;
  out->bookDef.bookType      = def->bookType;
  // The contents take number 0, so three definitions make four pages and a row without definitions
  // still has one.
  out->bookDef.pageCount     = defs + 1;
  out->bookDef.pageMask      = mask & keep;
  return true;
}

bool BookPagePresent(const BookContext& context, uint32_t page) {
  const uint32_t count = context.bookDef.pageCount;
  if (page == PAGE_INDEX_TOC)
    return count != 0;
  // The second test keeps the shift below within 32 bits when a book has more pages than the mask
  // has bits.
  if (page >= count || page > 32)
    return false;
  return (context.bookDef.pageMask >> (page - 1)) & 1u;
}

const ConstItemBookPage* BookPageDef(const ConstItemBook* def, uint32_t page) {
  // Page numbers start at 1 here, so a page equal to the definition count is still valid: page 3
  // of 3 is pageStart[2].
  if (!def || page == PAGE_INDEX_TOC || page > ConstItemBookGetPageCount(*def))
    return nullptr;
  return def->pageStart + (page - 1);
}

// ---------------------------------------------------------------------------
// Turning.

void BookTurnInit(BookTurnState* s) {
  *s              = BookTurnState{};
  s->m_smoothTime = 0.15f;
  s->m_direction  = BOOK_DIR_NONE;
  // Idle must be set explicitly, because zero would mean a drag started on corner 0.
  s->m_state      = BOOK_STATE_IDLE;
  // Equal front and target pages keep BookTurnStep at rest, and a negative front page makes
  // BookTurnPress refuse.
  s->m_pageBack   = -1;
  s->m_pageFront  = -1;
  s->m_pageTarget = -1;
  s->m_sheets[0]  = {1, -1};
  s->m_sheets[1]  = {0, -1};
}

uint32_t BookTurnElementAt(float x, float y) {
  for (uint32_t i = 0; i < PAGE_ELEMENTS; ++i) {
    const ElementRect& r = kElements[i];
    // Right and lower edges are exclusive, so x = 256 belongs to the right half only. A NaN fails
    // the comparisons and ends as no element.
    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)
      return i;
  }
  return PAGE_ELEMENTS;
}

uint32_t BookTurnStep(BookTurnState* s, float dt) {
  if (s->m_position != s->m_target) {
    SpringStep(s->m_smoothTime, dt, &s->m_position, s->m_target, &s->m_velocity);
    // Written as a negation so that a NaN distance also snaps to the target instead of keeping the
    // fold moving forever.
    if (!(std::fabs(s->m_position - s->m_target) >= 1.0f))
      s->m_position = s->m_target;
  }
  // A held drag blocks stepping even when the fold has caught up with the pointer; the page may
  // change only after the release.
  if (s->m_position != s->m_target || s->m_state != BOOK_STATE_IDLE || s->m_pageFront == s->m_pageTarget)
    return 0;
  uint32_t sound = 0;
  if (s->m_pageFront < s->m_pageTarget) {
    // The leaf that just landed becomes the front page before the next one starts. Going from 7 to
    // 10, the front becomes 8 with 9 turning, then 9 with 10 turning, then 10 with no back page.
    s->m_pageFront += 1;
    if (s->m_pageFront == s->m_pageTarget) {
      s->m_pageBack = -1;
    } else {
      s->m_position = kBookWidth;
      s->m_target   = 0;
      s->m_pageBack = s->m_pageFront + 1;
      // BookTurnToPage sets this bit for turns of fewer than three leaves. The first leaf's sound
      // was returned there, so this covers the later ones.
      if (s->m_turnFlags & 1)
        sound = BOOK_SOUND_LEAF;
    }
  } else {
    s->m_pageFront -= 1;
    if (s->m_pageFront == s->m_pageTarget) {
      s->m_pageBack = -1;
    } else {
      s->m_position = 0;
      s->m_target   = kBookWidth;
      s->m_pageBack = s->m_pageFront - 1;
      if (s->m_turnFlags & 1)
        sound = BOOK_SOUND_LEAF;
    }
  }
  return sound;
}

uint32_t BookTurnAssignSheets(BookTurnState* s, bool bookShown) {
  if (!bookShown)
    return 0;
  // Sheets that already show a wanted page are claimed first, and leftovers are handed out
  // afterwards. With sheets on pages 7 and 8, front 8 and back 9, sheet 1 keeps page 8, sheet 0
  // takes page 9 and the result is 1.
  int back = -1, front = -1;
  for (int i = 0; i < (int)BOOK_SHEETS; ++i)
    if (back < 0 && s->m_sheets[i].page == s->m_pageBack)
      back = i;
  // The front page keeps its sheet unless the back page holds it (both -1).
  for (int i = 0; i < (int)BOOK_SHEETS; ++i)
    if (front < 0 && i != back && s->m_sheets[i].page == s->m_pageFront)
      front = i;
  if (back < 0)
    back = front == 0 ? 1 : 0;
  if (front < 0)
    front = back == 0 ? 1 : 0;
  // The comparison must run before the slots are overwritten below.
  uint32_t changed = 0;
  if (s->m_sheets[back].page != s->m_pageBack)
    changed |= 1u << back;
  if (s->m_sheets[front].page != s->m_pageFront)
    changed |= 1u << front;
  s->m_sheets[back]  = {0, s->m_pageBack};
  s->m_sheets[front] = {1, s->m_pageFront};
  return changed;
}

uint32_t BookTurnToPage(BookTurnState* s, int32_t n, bool immediate) {
  if (n < 0 || n >= s->m_pageCount) {
    LogMsg(1, "Book: page %d of %d refused", n, s->m_pageCount);
    return 0;
  }
  s->m_pageTarget = n;
  // Ends a drag in progress: later moves are ignored and its release returns 0.
  s->m_state      = BOOK_STATE_IDLE;
  if (immediate) {
    s->m_position = s->m_target = 0;
    s->m_pageFront = n;
    s->m_pageBack  = -1;
    s->m_direction = BOOK_DIR_NONE;
  } else {
    // A fold already under way keeps its position and only changes its goal, so it does not leap
    // to an edge.
    const bool moving = s->m_position != s->m_target;
    if (s->m_pageFront < n) {
      s->m_target = 0;
      if (!moving)
        s->m_position = kBookWidth;
      s->m_direction = BOOK_DIR_FORWARD;
      s->m_pageBack  = s->m_pageFront + 1;
    } else if (s->m_pageFront > n) {
      s->m_target = kBookWidth;
      if (!moving)
        s->m_position = 0;
      s->m_direction = BOOK_DIR_BACK;
      s->m_pageBack  = s->m_pageFront - 1;
    }
  }
  // Cleared first so that a short turn's leaf sounds do not carry over into a riffle.
  s->m_turnFlags &= ~1u;
  uint32_t sound = 0;
  if (!immediate) {
    // Two leaves play the leaf sound and set the bit; three or more play one riffle and stay
    // silent after it.
    const int32_t leaves = n > s->m_pageFront ? n - s->m_pageFront : s->m_pageFront - n;
    if (leaves < 3) {
      s->m_turnFlags |= 1u;
      sound = BOOK_SOUND_LEAF;
    } else {
      sound = BOOK_SOUND_RIFFLE;
    }
  }
  s->m_smoothTime = 0.1f;
  return sound;
}

uint32_t BookJumpToPage(BookTurnState* s, int32_t n) {
  if (n < 0 || n >= s->m_pageCount) {
    LogMsg(1, "Book: jump to page %d of %d refused", n, s->m_pageCount);
    return 0;
  }
  // From page 0 to 10 the distance is 10, so the book snaps to 7 and three leaves turn; from 12 to
  // 1 it snaps to 4. A distance of three or less turns from where the book is.
  int32_t snap = -1;
  if (s->m_pageFront < n && n - s->m_pageFront >= 4)
    snap = n - 3;
  else if (s->m_pageFront > n && s->m_pageFront - n >= 4)
    snap = n + 3;
  if (snap >= 0) {
    s->m_turnFlags &= ~1u;
    // Bringing the fold to rest makes BookTurnToPage start the new leaf from an outer edge.
    s->m_position = s->m_target = 0;
    s->m_smoothTime = 0.1f;
    s->m_direction  = BOOK_DIR_NONE;
    s->m_pageBack   = -1;
    s->m_pageFront = s->m_pageTarget = snap;
    s->m_state                       = BOOK_STATE_IDLE;
  }
  return BookTurnToPage(s, n, false);
}

void BookResetToPage(BookTurnState* s, int32_t n, int32_t pageCount, bool bookShown) {
  s->m_pageCount = pageCount > 0 ? pageCount : 0;
  if (n != -1) {
    // A page outside the book becomes the contents, or -1 when the book has no pages: page 20 of 3
    // gives 0.
    if (n < 0 || n >= s->m_pageCount)
      n = s->m_pageCount ? 0 : -1;
    s->m_turnFlags &= ~1u;
    s->m_position = s->m_target = 0;
    s->m_smoothTime             = 0.1f;
    s->m_pageTarget = s->m_pageFront = n;
    s->m_state                       = BOOK_STATE_IDLE;
    s->m_pageBack                    = -1;
    s->m_direction                   = BOOK_DIR_NONE;
    BookTurnAssignSheets(s, bookShown);
  }
}

void BookTurnSetPageCount(BookTurnState* s, int32_t pageCount, bool bookShown) {
  const int32_t count = pageCount > 0 ? pageCount : 0;
  // The target and back pages count as well as the front. With front 7 and target 10, a count of
  // 11 keeps the turn and 9 resets it; a page of -1 fits any count.
  if (s->m_pageFront < count && s->m_pageTarget < count && s->m_pageBack < count) {
    s->m_pageCount = count;
    return;
  }
  LogMsg(1, "Book: %d pages now, page %d no longer fits; back to the contents", count, s->m_pageFront);
  BookResetToPage(s, 0, count, bookShown);
}

bool BookTurnPress(BookTurnState* s, float x, float y, uint32_t timeMs) {
  // Unequal pages mean a turn is still pending, and a new drag would overwrite its back page.
  if (s->m_pageFront != s->m_pageTarget || s->m_pageFront < 0)
    return false;
  const uint32_t element = BookTurnElementAt(x, y);
  if (element >= PAGE_ELEMENTS)
    return false;
  const uint32_t side = ElementSide(element);
  if (side == BOOK_DIR_FORWARD) {
    if (s->m_pageFront >= s->m_pageCount - 1)
      return false;
    // The fold starts at the outer edge and springs toward the pointer rather than appearing under
    // it.
    s->m_position = kBookWidth;
    s->m_pageBack = s->m_pageFront + 1;
  } else {
    if (s->m_pageFront <= 0)
      return false;
    s->m_position = 0;
    s->m_pageBack = s->m_pageFront - 1;
  }
  s->m_smoothTime = 0.15f;
  s->m_target     = ClampX(x);
  s->m_direction  = side;
  // Kept for the release, which compares corners to recognise a click.
  s->m_state      = element;
  s->m_pressX     = x;
  s->m_pressY     = y;
  s->m_pressTime  = timeMs;
  return true;
}

void BookTurnMove(BookTurnState* s, float x) {
  if (s->m_state != BOOK_STATE_IDLE)
    s->m_target = ClampX(x);
}

uint32_t BookTurnRelease(BookTurnState* s, float x, float y, uint32_t timeMs) {
  if (s->m_state == BOOK_STATE_IDLE)
    return 0;
  uint32_t element = BookTurnElementAt(x, y);
  // A release off the spread is mapped to a half, so it cannot count as a corner click.
  if (element >= PAGE_ELEMENTS)
    element = x < kBookHalfWidth ? 4 : 5;
  const bool     back   = s->m_direction == BOOK_DIR_BACK;
  const bool     corner = s->m_state < 4 && element == s->m_state;
  // A click on one corner turns however little the pointer moved. Otherwise distance decides: a
  // back drag turns at x = 200 (past 179.2), a forward drag at x = 330 (before 332.8).
  const bool     done   = corner || (back && x > kBookBackLimit) || (!back && x < kBookForwardLimit);
  if (done) {
    s->m_target     = back ? kBookWidth : 0.0f;
    s->m_pageTarget = back ? s->m_pageFront - 1 : s->m_pageFront + 1;
  } else {
    s->m_pageTarget = s->m_pageFront;
    // A cancelled leaf springs back to the edge it came from.
    s->m_target     = back ? 0.0f : kBookWidth;
  }
  // The press checked the neighbouring page exists; a count re-read since
  // then may have shrunk the book.
  if (s->m_pageTarget < 0 || s->m_pageTarget >= s->m_pageCount)
    s->m_pageTarget = s->m_pageFront;
  s->m_state = BOOK_STATE_IDLE;
  // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps. A
  // cancelled drag gets the slow sound however quick it was.
  return done && timeMs - s->m_pressTime < 1000 ? BOOK_SOUND_LEAF : BOOK_SOUND_SLOW;
}

// ---------------------------------------------------------------------------
// Sheet geometry.

BookSheetLayout BookSheetGetLayout(float p, uint32_t front, uint32_t direction) {
  BookSheetLayout l{};
  float           w = 0, leftX = 0, rightX = 0;
  if (front) {
    w      = kBookHalfWidth;
    rightX = kBookHalfWidth;
  } else if (direction == BOOK_DIR_FORWARD) {
    leftX       = p;
    // The turning sheet spans from the fold to an outer edge, split into two equal halves. At p =
    // 300 going forward w is 106, with the halves at 300 and 406; going back w is 150, with the
    // halves at 0 and 150.
    w           = (kBookWidth - p) / 2;
    rightX      = p + w;
    l.mirror    = 1;
    l.firstStrip = 2;
  } else if (direction == BOOK_DIR_BACK) {
    w           = p / 2;
    rightX      = w;
    l.mirror    = 0;
    l.firstStrip = 3;
  } else {
    return l;
  }
  l.rightScroll = front ? 0.0f : -(kBookHalfWidth - w);
  l.halvesShown = front || w > 8.0f;
  if (!l.halvesShown)
    return l;
  l.left  = {Nearest(leftX) + 0.5f, 0, Nearest(w), kBookHeight};
  l.right = {Nearest(rightX), 0, Nearest(w), kBookHeight};
  if (front)
    return l;
  l.stripsShown = true;
  float a       = 1.0f;
  // Shading fades out over 64 units near both edges: p = 460 gives (512 - 480) / 64 = 0.5, and so
  // does p = 52. The clamp below handles folds closer than 20 units to an edge.
  if (p + 20 > 448)
    a = (kBookWidth - (p + 20)) / 64;
  else if (p - 20 < 64)
    a = (p - 20) / 64;
  l.opacity              = Clamp(a, 0.0f, 1.0f);
  const float    s       = w < 128 ? w : 128;
  const BookRect first   = {rightX - s + 0.5f, 0, s, kBookHeight};
  const BookRect second  = {rightX - 0.5f, 0, s, kBookHeight};
  // One strip ends at the right half's edge and the other begins there; firstStrip 2 puts the
  // former in slot 0, 3 puts it in slot 1.
  l.strips[l.firstStrip - 2] = first;
  l.strips[3 - l.firstStrip] = second;
  return l;
}

// ---------------------------------------------------------------------------
// Contents.

void BookTocRanges(uint32_t pageCount, BookPageRange* left, BookPageRange* right) {
  // With 12 pages the left half lists 1 to 9 and the right 10 and 11. With 4 pages the right range
  // is 4..4, which is empty; pages from 19 on are not listed.
  const uint32_t mid = pageCount < 10 ? pageCount : 10;
  const uint32_t end = pageCount < 19 ? pageCount : 19;
  left->min          = pageCount < 2 ? pageCount : 1;
  left->max          = mid;
  right->min         = mid;
  right->max         = end;
}

bool BookCipherTocPages(uint32_t min, uint32_t max, uint32_t pageCount, uint32_t* first, uint32_t* term) {
  if (min >= max) {
    LogMsg(1, "Book: contents range %u..%u refused", min, max);
    return false;
  }
  *first = min < pageCount ? min : pageCount;
  *term  = max + 1 < pageCount ? max + 1 : pageCount;
  return true;
}

// ---------------------------------------------------------------------------
// Album.

void BookAlbumMeasure(uint32_t pageCount, float w, float h, float* outW, float* outH) {
  // The contents take no slot, and zero pages must not wrap. Rows round up: 5 pages are 4 slots,
  // so (4 + 2) / 3 = 2 rows.
  const uint32_t slots = pageCount ? pageCount - 1 : 0;
  *outW                = 3 * w;
  *outH                = (float)((slots + 2) / 3) * h;
}

// y is the slot's lower edge. Slot 4 in a list two rows high sits in column 1 at y = listH - 2h =
// 0.
void BookAlbumPlace(uint32_t i, float w, float h, float listH, float* x, float* y) {
  *x = (float)(i % 3) * w;
  *y = listH - (float)(i / 3 + 1) * h;
}

// ---------------------------------------------------------------------------
// Cipher book.

void BookCipherInit(BookCipherAnim* a) { *a = BookCipherAnim{1, 1.0f, 1.0f, 1.0f, 0.0f}; }

void BookCipherFold(BookCipherAnim* a) {
  a->target   = 0;
  // Arms BookCipherStep to unfold again.
  a->unfolded = 0;
}

bool BookCipherSettled(uint32_t selected, uint32_t pageMask) {
  if (!selected)
    return pageMask == 0;
  return selected <= 32 && ((pageMask >> (selected - 1)) & 1u);
}

bool BookCipherStep(BookCipherAnim* a, float dt, bool settled) {
  SpringStep(a->smoothTime, dt, &a->current, a->target, &a->velocity);
  // Folding may finish long before the view is settled; the panel then stays folded and this test
  // repeats each frame.
  if (a->unfolded || !(a->current < 0.1f) || !settled)
    return false;
  a->target   = 1;
  // Raised to 0.1 so that unfolding starts from the same place however far the panel had sunk.
  a->current  = 0.1f;
  a->unfolded = 1;
  return true;
}

BookCipherLayout BookCipherGetLayout(float c, float w, float h) {
  BookCipherLayout l{};
  // The strip opens during the last quarter only: c = 0.9 gives 0.6 and a width of 0.15w.
  const float      strip = (c - 0.75f) * 4;
  const float      s     = strip > 0 ? strip : 0;
  l.stripW               = 0.25f * w * s;
  l.stripH               = h - 40;
  l.stripScroll          = -0.25f * w * (1 - c);
  l.stripShown           = s >= 0.1f;
  // The panel uses the first three quarters: c = 0.375 gives u = 0.5, and from 0.75 on it has full
  // width and is merely pushed right by the strip.
  const float u          = c > 0.75f ? 1.0f : c * 1.3333334f;
  l.panelX               = 0.25f * w + l.stripW - 0.5f;
  l.panelY               = 20;
  l.panelW               = 0.75f * w * u;
  l.panelH               = h - 40;
  l.panelScroll          = -(1 - u) * 0.75f * w;
  l.closeX               = l.panelX + l.panelW - 139;
  l.closeY               = 400;
  return l;
}

// ---------------------------------------------------------------------------
// The reader's decisions.

BookOpenAction BookOpenDecide(uint32_t shown, uint32_t item, bool detailed, bool toggle) {
  // Refusal comes before the toggle, so a shown book whose details are lacking is not closed.
  if (!item || !detailed) {
    LogMsg(1, "Book: item %u has no details yet; not opened", item);
    return BOOK_OPEN_REFUSE;
  }
  if (toggle && item == shown)
    return BOOK_OPEN_CLOSE;
  return BOOK_OPEN_SHOW;
}

// The range test keeps two "none" types from matching each other.
bool BookKindReused(uint32_t runningType, uint32_t bookType) { return runningType < BOOK_TYPES && runningType == bookType; }

bool BookPageRequestValid(uint32_t page, uint32_t pageCount) {
  if (page != PAGE_INDEX_TOC && page < pageCount)
    return true;
  LogMsg(1, "Book: request for page %u of %u refused", page, pageCount);
  return false;
}

int32_t BookFindPageOfModel(const ConstItemBook* def, int32_t model) {
  // Definitions can carry -1 as their model, so without this test a search for no model would find
  // such a page.
  if (!def || model == 0 || model == -1)
    return -1;
  const uint32_t count = ConstItemBookGetPageCount(*def);
  for (uint32_t i = 0; i < count; ++i)
    if (def->pageStart[i].model == model && def->pageStart[i].position < 0x7FFFFFFFu)
      return (int32_t)def->pageStart[i].position + 1;
  return -1;
}

BookRowStyle BookTocRowStyle(const BookPageState& page, bool cipher) {
  // Presence is tested first, so a page both in the book and in the inventory shows as present.
  if (page.present)
    return {3, 0, false};
  if (page.inInventory)
    return {cipher ? 2u : 4u, 3, true};
  return {5, 3, false};
}

bool BookInsertShown(const BookPageState& page) { return !page.present && page.inInventory; }

bool BookCipherAcceptsDrop(uint32_t pageMask, uint32_t item, uint32_t slotItem, int32_t page, bool pageMissing) {
  // A non-empty mask refuses the drop, so this book takes a page only while it holds none.
  return pageMask == 0 && item != slotItem && page > 0 && pageMissing;
}

bool BookAlbumAcceptsDrop(int32_t page, bool pageMissing) { return page > 0 && pageMissing; }

bool BookAlbumDragAllowed(bool present, uint32_t kind) { return present && (kind & BOOK_PAGE_REMOVABLE); }
