// The book reader's rules against testdata/gen_book.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "ov/const/const.h"
#include "ov/ui/game/book/bookrules.h"

#include "book_cases.inc"

namespace {

// Checks the book rules against tables from book_cases.inc and against cases written out here.
// Turn scripts go through RunScript, which replays input events at 60 frames a second in the order
// input, step, sheet assignment, and compares each frame with its expected row. Geometry,
// contents, album and cipher tests feed table inputs to the layout functions and compare the
// results. The later tests build small book rows by hand to cover bad data, shrinking books and
// the decisions on opening, rows and drops.
void ExpectRect(const BookRect& r, const float* e, const char* what) {
  EXPECT_FLOAT_EQ(r.x, e[0]) << what;
  EXPECT_FLOAT_EQ(r.y, e[1]) << what;
  EXPECT_FLOAT_EQ(r.w, e[2]) << what;
  EXPECT_FLOAT_EQ(r.h, e[3]) << what;
}

// Runs a script; the sounds of every frame go to `sounds`.
void RunScript(const TurnScript& sc, BookTurnState* s, std::vector<uint32_t>* sounds, bool compare) {
  BookTurnInit(s);
  // The reset supplies the page count, without which presses and jumps would be refused, and gives
  // the start page a sheet before the first frame.
  BookResetToPage(s, sc.start, sc.count, true);
  for (int f = 0; f < sc.frames; ++f) {
    // Whole milliseconds, rounded down: frame 1 is 16 and frame 60 is 1000. Releases compare these
    // times with the one-second limit for the leaf sound.
    const uint32_t t     = (uint32_t)(f * 1000 / 60);
    uint32_t       sound = 0;
    // The whole list is scanned on each frame, so several events may share a frame and run in list
    // order. They come before the step, so a press already moves the fold on its own frame.
    for (int e = 0; e < sc.eventCount; ++e) {
      const TurnEvent& ev = sc.events[e];
      if (ev.frame != f)
        continue;
      switch (ev.kind) {
        case 0: BookTurnPress(s, ev.a, ev.b, t); break;
        case 1: BookTurnMove(s, ev.a); break;
        case 2: sound = BookTurnRelease(s, ev.a, ev.b, t); break;
        case 3: sound = BookJumpToPage(s, (int32_t)ev.a); break;
      }
    }
    const uint32_t stepped = BookTurnStep(s, 1.0f / 60.0f);
    // Must follow the step, which may have changed the front and back pages on this frame.
    BookTurnAssignSheets(s, true);
    // One sound is kept per frame, and one from a release or jump wins over one from the leaf
    // stepping.
    sounds->push_back(sound ? sound : stepped);
    // The two sheets never hold the same page.
    ASSERT_NE(s->m_sheets[0].front, s->m_sheets[1].front) << sc.name << " frame " << f;
    // A failed ASSERT leaves RunScript only; the calling test goes on with the next script.
    ASSERT_LT(s->m_pageFront, s->m_pageCount) << sc.name << " frame " << f;
    if (!compare)
      continue;
    const TurnRow& r = sc.rows[f];
    SCOPED_TRACE(testing::Message() << sc.name << ", frame " << f);
    // The spring adds up float rounding over many frames, so the position gets a tolerance while
    // pages, sheets and sounds must match exactly.
    EXPECT_NEAR(s->m_position, r.position, 2e-3);
    EXPECT_EQ(s->m_pageFront, r.front);
    EXPECT_EQ(s->m_pageBack, r.back);
    EXPECT_EQ(s->m_pageTarget, r.target);
    EXPECT_EQ(sound ? sound : stepped, r.sound);
    EXPECT_EQ(s->m_sheets[0].front, r.f0);
    EXPECT_EQ(s->m_sheets[0].page, r.p0);
    EXPECT_EQ(s->m_sheets[1].front, r.f1);
    EXPECT_EQ(s->m_sheets[1].page, r.p1);
  }
}

TEST(BookTurn, ScriptedDragsClicksAndJumps) {
  for (const TurnScript& sc : kTurnScripts) {
    BookTurnState         s;
    std::vector<uint32_t> sounds;
    RunScript(sc, &s, &sounds, true);
  }
}

uint32_t CountOf(const std::vector<uint32_t>& v, uint32_t x) {
  uint32_t n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (uint32_t e : v)
    n += e == x;
  return n;
}

const TurnScript& Script(const char* name) {
  for (const TurnScript& sc : kTurnScripts)
    if (!strcmp(sc.name, name))
      return sc;
  // Marks the test as failed, then hands back the first script so that the returned reference
  // stays valid.
  ADD_FAILURE() << name;
  return kTurnScripts[0];
}

TEST(BookTurn, JumpsShowAtMostThreeLeaves) {
  struct Case {
    const char* name;
    uint32_t    leafSounds, riffles, leaves;
    int32_t     end;
  };
  // A jump of 2 sounds twice, once from BookTurnToPage and once when the second leaf starts. Jumps
  // of 3 or more give one riffle and no leaf sounds, and longer ones still show three leaves
  // because the book snaps closer first.
  const Case cases[] = {
      {"jump of 10 forward", 0, 1, 3, 10},
      {"jump of 2 forward", 2, 0, 2, 2},
      {"jump of 3 forward", 0, 1, 3, 3},
      {"jump of 11 back", 0, 1, 3, 1},
  };
  for (const Case& c : cases) {
    BookTurnState         s;
    std::vector<uint32_t> sounds;
    // Comparison is off, since the scripted test above already checks each row; here the sounds
    // and the final pages matter.
    RunScript(Script(c.name), &s, &sounds, false);
    EXPECT_EQ(CountOf(sounds, BOOK_SOUND_LEAF), c.leafSounds) << c.name;
    EXPECT_EQ(CountOf(sounds, BOOK_SOUND_RIFFLE), c.riffles) << c.name;
    EXPECT_EQ(s.m_pageFront, c.end) << c.name;
    EXPECT_EQ(s.m_pageBack, -1) << c.name;
    // Leaves seen turning: the distinct back pages of the run.
    std::set<int32_t>     backs;
    const TurnScript&     sc = Script(c.name);
    // The back pages come from the script's expected rows, not from the run. A set counts each
    // page once however many frames it turns for, and -1 rows have no turning leaf.
    for (int f = 0; f < sc.frames; ++f)
      if (sc.rows[f].back >= 0)
        backs.insert(sc.rows[f].back);
    EXPECT_EQ(backs.size(), c.leaves) << c.name;
  }
}

TEST(BookTurn, DragsRefusedAtTheEndsAndWhileTurning) {
  BookTurnState s;
  BookTurnInit(&s);
  BookResetToPage(&s, 0, 5, true);
  EXPECT_FALSE(BookTurnPress(&s, 100, 200, 0));  // back on the first spread
  EXPECT_TRUE(BookTurnPress(&s, 400, 200, 0));
  // Released at 100, well before the forward limit of 332.8, and after 10 ms, so the leaf turns
  // with the quick sound.
  EXPECT_EQ(BookTurnRelease(&s, 100, 200, 10), BOOK_SOUND_LEAF);
  // No step has run since the release, so the target is page 1 while the front is still 0.
  EXPECT_FALSE(BookTurnPress(&s, 400, 200, 20));  // the leaf still turns
  // The reset also drops the pending turn, so the next refusal comes from the last page alone.
  BookResetToPage(&s, 4, 5, true);
  EXPECT_FALSE(BookTurnPress(&s, 400, 200, 0));  // forward on the last spread
  // Both points lie in corner 0. At x = 10 the back limit of 179.2 is not passed, so the corner
  // rule alone makes this turn.
  EXPECT_TRUE(BookTurnPress(&s, 10, 10, 0));
  EXPECT_EQ(BookTurnRelease(&s, 10, 10, 1500), BOOK_SOUND_SLOW);  // a slow corner click still turns
  EXPECT_EQ(s.m_pageTarget, 3);
  // The first release set the state to idle, so a second one finds no drag.
  EXPECT_EQ(BookTurnRelease(&s, 10, 10, 1500), 0u);  // no drag
}

TEST(BookTurn, ElementsAndTheirOrder) {
  struct Case {
    float    x, y;
    uint32_t element;
  };
  // Values sit on both sides of each border: 63.9 is still the corner while 64 falls to the left
  // half, and 450 and 512 are already outside. Corner points also lie inside a half, so they show
  // that corners win.
  const Case cases[] = {{0, 0, 0},      {63.9f, 63.9f, 0}, {64, 10, 4},   {448, 0, 1},   {511.9f, 63, 1},
                        {0, 386, 2},    {63, 449, 2},      {448, 449, 3}, {255, 200, 4}, {256, 200, 5},
                        {512, 200, 6},  {-1, 200, 6},      {100, 450, 6}, {NAN, 10, 6}};
  for (const Case& c : cases)
    EXPECT_EQ(BookTurnElementAt(c.x, c.y), c.element) << c.x << ", " << c.y;
}

TEST(BookSheet, GeometryAndShading) {
  for (const SheetCase& c : kSheetCases) {
    SCOPED_TRACE(testing::Message() << "fold " << c.p << " front " << c.f << " direction " << c.d);
    const BookSheetLayout l = BookSheetGetLayout(c.p, c.f, c.d);
    EXPECT_EQ(l.halvesShown, c.halves != 0);
    // A hidden sheet returns before its rectangles are filled, so there is nothing to compare. The
    // same holds for the strips of a resting sheet further down.
    if (!c.halves)
      continue;
    ExpectRect(l.left, c.left, "left");
    ExpectRect(l.right, c.right, "right");
    EXPECT_FLOAT_EQ(l.rightScroll, c.rscroll);
    EXPECT_EQ(l.stripsShown, c.strips != 0);
    if (!c.strips)
      continue;
    EXPECT_EQ(l.mirror, c.mirror);
    ExpectRect(l.strips[0], c.s2, "strip 2");
    ExpectRect(l.strips[1], c.s3, "strip 3");
    EXPECT_NEAR(l.opacity, c.opacity, 1e-6);
  }
  // The fold within 8 units of an edge shows nothing of the turning sheet.
  for (float p : {0.0f, 8.0f, 16.0f})
    EXPECT_FALSE(BookSheetGetLayout(p, 0, BOOK_DIR_BACK).halvesShown) << p;
  // At 496 the half width is (512 - 496) / 2 = 8, which is not greater than 8, so the limit itself
  // counts as hidden; going back, 16 gives the same width.
  for (float p : {512.0f, 504.0f, 496.0f})
    EXPECT_FALSE(BookSheetGetLayout(p, 0, BOOK_DIR_FORWARD).halvesShown) << p;
}

TEST(BookToc, RangesOfTheContentsSpread) {
  for (const TocCase& c : kTocCases) {
    BookPageRange l{}, r{};
    BookTocRanges(c.count, &l, &r);
    EXPECT_EQ(l.min, c.lmin) << c.count;
    EXPECT_EQ(l.max, c.lmax) << c.count;
    EXPECT_EQ(r.min, c.rmin) << c.count;
    EXPECT_EQ(r.max, c.rmax) << c.count;
    // Holds for small counts too, where a range shrinks to nothing but must not run backwards.
    EXPECT_LE(l.min, l.max);
    EXPECT_LE(r.min, r.max);
  }
  uint32_t first = 0, term = 0;
  EXPECT_FALSE(BookCipherTocPages(9, 9, 12, &first, &term));
  ASSERT_TRUE(BookCipherTocPages(1, 9, 12, &first, &term));
  EXPECT_EQ(first, 1u);
  // The end is max + 1, so range 1..9 of 12 pages runs up to 10. With 4 pages the count cuts it to
  // 4.
  EXPECT_EQ(term, 10u);
  ASSERT_TRUE(BookCipherTocPages(1, 9, 4, &first, &term));
  EXPECT_EQ(term, 4u);
  ASSERT_TRUE(BookCipherTocPages(1, 9, 1, &first, &term));
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(term, 1u);  // no pages: nothing listed
}

TEST(BookAlbum, RowsOfThreeFromTheTop) {
  for (const AlbumCase& c : kAlbumCases) {
    SCOPED_TRACE(c.count);
    float w = 0, h = 0;
    BookAlbumMeasure(c.count, c.w, c.h, &w, &h);
    EXPECT_FLOAT_EQ(w, c.mw);
    EXPECT_FLOAT_EQ(h, c.mh);
    for (int i = 0; i < c.n; ++i) {
      float x = 0, y = 0;
      // The measured height is passed on as the list height, so this also checks that both
      // functions agree on the number of rows.
      BookAlbumPlace((uint32_t)i, c.w, c.h, h, &x, &y);
      EXPECT_FLOAT_EQ(x, c.x[i]) << i;
      EXPECT_FLOAT_EQ(y, c.y[i]) << i;
    }
  }
}

TEST(BookCipher, FoldAndUnfold) {
  BookCipherAnim a;
  BookCipherInit(&a);
  int unfoldedAt = -1;
  for (int f = 0; f < (int)(sizeof(kCipherRows) / sizeof(kCipherRows[0])); ++f) {
    // Folding starts before the step of the same frame, so that frame already moves toward 0.
    if (f == kCipherFoldAt)
      BookCipherFold(&a);
    // The view counts as settled from kCipherSettleAt on, which lets the panel reach its folded
    // state first and wait there.
    const bool now = BookCipherStep(&a, 1.0f / 60.0f, f >= kCipherSettleAt);
    if (now)
      unfoldedAt = f;
    const CipherRow& r = kCipherRows[f];
    ASSERT_NEAR(a.current, r.current, 1e-5) << f;
    ASSERT_FLOAT_EQ(a.target, r.target) << f;
    ASSERT_EQ(a.unfolded, r.unfolded) << f;
    ASSERT_EQ(now, r.now != 0) << f;
  }
  // Folded long before, it unfolds only once the view is settled.
  EXPECT_EQ(unfoldedAt, kCipherSettleAt);
  for (const CipherLayoutCase& c : kCipherLayoutCases) {
    SCOPED_TRACE(c.c);
    const BookCipherLayout l = BookCipherGetLayout(c.c, c.w, c.h);
    EXPECT_EQ(l.stripShown, c.shown != 0);
    EXPECT_NEAR(l.stripW, c.sw, 1e-4);
    EXPECT_FLOAT_EQ(l.stripH, c.sh);
    EXPECT_NEAR(l.stripScroll, c.ss, 1e-4);
    EXPECT_NEAR(l.panelX, c.px, 1e-4);
    EXPECT_FLOAT_EQ(l.panelY, c.py);
    EXPECT_NEAR(l.panelW, c.pw, 1e-4);
    EXPECT_FLOAT_EQ(l.panelH, c.ph);
    EXPECT_NEAR(l.panelScroll, c.ps, 1e-4);
    EXPECT_NEAR(l.closeX, c.cx, 1e-4);
    EXPECT_FLOAT_EQ(l.closeY, c.cy);
  }
  struct Settle {
    uint32_t selected, mask;
    bool     settled;
  };
  // Mask 4 is bit 2, which stands for page 3, so selecting 3 is settled and 2 is not. With nothing
  // selected only an empty mask will do, and 40 lies beyond the 32 bits and must be refused before
  // the shift.
  const Settle settles[] = {{0, 0, true}, {0, 4, false}, {3, 4, true}, {3, 0, false}, {2, 4, false}, {40, 1, false}};
  for (const Settle& c : settles)
    EXPECT_EQ(BookCipherSettled(c.selected, c.mask), c.settled) << c.selected << " " << c.mask;
}

// Faults of the server's data, refused or mended instead of asserted.
TEST(BookFaults, ContextFromServerData) {
  const ConstItemBookPage pages[3] = {{100, 0, 0, 5001}, {101, 1, 4, 5002}, {-1, 2, 1, 0}};
  // The last two pointers are the first definition and one past the last, giving three pages here.
  const ConstItemBook     book     = {4, BOOK_TYPE_PAGES, 3, 100298, 0, pages, pages + 3};
  const ConstItemBook     empty    = {ITEM_BOOKS, 4, 0, 100298, 0, pages, pages};
  const ConstItemBook     badType  = {5, 7, 0, 100298, 0, pages, pages + 1};
  // Equal pointers mean no definitions. The row is still valid and yields a book with a contents
  // page only, so the mask 3 given below is cleared to 0.
  const ConstItemBook     noPages  = {6, BOOK_TYPE_CIPHER, 0, 100298, 0, pages, pages};
  BookContext             c        = BookContextEmpty();
  EXPECT_EQ(c.bookId, (uint32_t)BOOK_NONE);
  EXPECT_EQ(c.bookDef.bookType, (uint32_t)BOOK_TYPES);
  struct Case {
    uint32_t             id, mask;
    const ConstItemBook* def;
    bool                 ok;
    uint32_t             count, keptMask;
  };
  const Case cases[] = {
      {4, 0x5, &book, true, 4, 0x5},
      {4, 0xFFFFFFFF, &book, true, 4, 0x7},  // bits beyond the pages cleared
      {4, 0, &book, true, 4, 0},
      {ITEM_BOOKS, 1, nullptr, false, 0, 0},  // no book on the item
      {900, 1, nullptr, false, 0, 0},
      {9, 1, &empty, false, 0, 0},  // an empty row
      {5, 1, &badType, false, 0, 0},
      {6, 3, &noPages, true, 1, 0},
  };
  for (const Case& k : cases) {
    BookContext out = BookContextEmpty();
    // A marker that a refused call must leave in place; an accepted call replaces it with 12.
    out.item        = 77;
    EXPECT_EQ(BookContextMake(12, k.id, k.mask, k.def, &out), k.ok) << k.id;
    if (!k.ok) {
      EXPECT_EQ(out.item, 77u) << "refused: the context stays";
      continue;
    }
    EXPECT_EQ(out.item, 12u);
    EXPECT_EQ(out.bookDef.pageCount, k.count) << k.id;
    EXPECT_EQ(out.bookDef.pageMask, k.keptMask) << k.id;
    EXPECT_TRUE(BookPagePresent(out, PAGE_INDEX_TOC));
    // Runs past page 32 to show that the presence test does not shift by more than the mask holds.
    // In the expected value, p < k.count guards the shift in the same way.
    for (uint32_t p = 1; p < 40; ++p)
      EXPECT_EQ(BookPagePresent(out, p), p < k.count && ((k.keptMask >> (p - 1)) & 1)) << p;
  }
  // Page definitions: none for the contents, beyond the book or without a row.
  EXPECT_EQ(BookPageDef(&book, 0), nullptr);
  EXPECT_EQ(BookPageDef(&book, 1), &pages[0]);
  EXPECT_EQ(BookPageDef(&book, 3), &pages[2]);
  EXPECT_EQ(BookPageDef(&book, 4), nullptr);
  EXPECT_EQ(BookPageDef(&noPages, 1), nullptr);
  EXPECT_EQ(BookPageDef(nullptr, 1), nullptr);
  // The book table's own rows are accepted or refused as a whole.
  for (uint32_t id = 0; id < ITEM_BOOKS; ++id) {
    // The row is read without a null check, so ConstItemGetBook has to return one for each id
    // below ITEM_BOOKS.
    const ConstItemBook* def = ConstItemGetBook(id);
    BookContext          out = BookContextEmpty();
    EXPECT_EQ(BookContextMake(1, id, 0xFFFFFFFF, def, &out), def->id < ITEM_BOOKS && def->bookType < BOOK_TYPES)
        << id;
  }
}

TEST(BookFaults, ShrunkBookReturnsToTheContents) {
  BookTurnState s;
  BookTurnInit(&s);
  BookResetToPage(&s, 0, 13, true);
  // The jump snaps the front page to 7 with the target at 10, and one step does not finish a leaf,
  // so the counts below meet a turn in progress.
  BookJumpToPage(&s, 10);
  BookTurnStep(&s, 1.0f / 60.0f);
  BookTurnAssignSheets(&s, true);
  // The same count or a count that still holds the pages keeps them.
  BookTurnSetPageCount(&s, 13, true);
  EXPECT_EQ(s.m_pageTarget, 10);
  EXPECT_EQ(s.m_pageFront, 7);
  // The highest valid page is now 10, exactly the target, so nothing is reset.
  BookTurnSetPageCount(&s, 11, true);
  EXPECT_EQ(s.m_pageTarget, 10);
  // Fewer pages than the target: back to the contents at rest.
  BookTurnSetPageCount(&s, 9, true);
  EXPECT_EQ(s.m_pageCount, 9);
  EXPECT_EQ(s.m_pageFront, 0);
  EXPECT_EQ(s.m_pageTarget, 0);
  EXPECT_EQ(s.m_pageBack, -1);
  EXPECT_EQ(s.m_position, s.m_target);
  // Two seconds of frames show that no part of the abandoned turn is left to move the front page
  // again.
  for (int f = 0; f < 120; ++f) {
    BookTurnStep(&s, 1.0f / 60.0f);
    BookTurnAssignSheets(&s, true);
    ASSERT_LT(s.m_pageFront, s.m_pageCount);
  }
  EXPECT_EQ(s.m_pageFront, 0);
  // Pages outside the book are refused by turns and jumps.
  EXPECT_EQ(BookTurnToPage(&s, 9, false), 0u);
  EXPECT_EQ(BookJumpToPage(&s, -1), 0u);
  EXPECT_EQ(s.m_pageTarget, 0);
  // A reset past the end shows the contents.
  BookResetToPage(&s, 20, 3, true);
  // Page 20 of 3 falls back to page 0 rather than being refused as a turn would be.
  EXPECT_EQ(s.m_pageFront, 0);
}

TEST(BookFaults, SheetsNeverShareAPage) {
  // Both pages none (no page yet) and every pair of sheet pages.
  for (int32_t a = -1; a < 3; ++a)
    for (int32_t b = -1; b < 3; ++b)
      for (int32_t back = -1; back < 3; ++back)
        for (int32_t front = -1; front < 3; ++front) {
          // There are 4 values for each of four pages, so 256 starting states, each on a fresh
          // state to keep them independent.
          BookTurnState s;
          BookTurnInit(&s);
          s.m_sheets[0] = {1, a};
          s.m_sheets[1] = {0, b};
          s.m_pageBack  = back;
          s.m_pageFront = front;
          const uint32_t changed = BookTurnAssignSheets(&s, true);
          ASSERT_NE(s.m_sheets[0].front, s.m_sheets[1].front);
          // Finds the sheet that took the front role; the assertion above guarantees that the
          // other one has the back role.
          const int fs = s.m_sheets[0].front ? 0 : 1;
          EXPECT_EQ(s.m_sheets[fs].page, front);
          EXPECT_EQ(s.m_sheets[1 - fs].page, back);
          // A sheet keeps its page when it already shows it.
          if (a == front && a != back) {
            // Sheet 0 held the front page and the back page had no claim on it, so moving it would
            // reload a page already on view. When a equals both pages, the back page claims sheet
            // 0 first and this does not apply.
            EXPECT_EQ(fs, 0);
          }
          // Each bit is checked alone against the page its sheet held before the call.
          EXPECT_EQ(changed & 1u, s.m_sheets[0].page != a ? 1u : 0u);
          EXPECT_EQ(changed & 2u, s.m_sheets[1].page != b ? 2u : 0u);
        }
  // Without a book nothing is assigned.
  BookTurnState s;
  BookTurnInit(&s);
  // A page worth assigning, so that the unchanged -1 below proves the call did nothing.
  s.m_pageFront = 3;
  EXPECT_EQ(BookTurnAssignSheets(&s, false), 0u);
  EXPECT_EQ(s.m_sheets[0].page, -1);
}

TEST(BookReader, OpenDecisions) {
  struct Case {
    uint32_t       shown, item;
    bool           detailed, toggle;
    BookOpenAction action;
  };
  const Case cases[] = {
      {0, 5, true, true, BOOK_OPEN_SHOW},     {5, 5, true, true, BOOK_OPEN_CLOSE},  // the toggle closes the shown book
      {5, 5, true, false, BOOK_OPEN_SHOW},    // a changed record re-reads it
      {5, 6, true, true, BOOK_OPEN_SHOW},     // another book replaces it
      {5, 6, false, true, BOOK_OPEN_REFUSE},  // details not arrived yet
      {5, 5, false, true, BOOK_OPEN_REFUSE},  {0, 0, true, true, BOOK_OPEN_REFUSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BookOpenDecide(c.shown, c.item, c.detailed, c.toggle), c.action) << c.shown << " " << c.item;
  EXPECT_TRUE(BookKindReused(BOOK_TYPE_PAGES, BOOK_TYPE_PAGES));
  EXPECT_TRUE(BookKindReused(BOOK_TYPE_SHEET, BOOK_TYPE_SHEET));
  EXPECT_FALSE(BookKindReused(BOOK_TYPE_PAGES, BOOK_TYPE_CIPHER));
  // Equal values, yet nothing is running that could be kept.
  EXPECT_FALSE(BookKindReused(BOOK_TYPES, BOOK_TYPES));  // no frame yet
  EXPECT_FALSE(BookPageRequestValid(PAGE_INDEX_TOC, 5));
  EXPECT_TRUE(BookPageRequestValid(1, 5));
  EXPECT_TRUE(BookPageRequestValid(4, 5));
  EXPECT_FALSE(BookPageRequestValid(5, 5));
  // A book with one page has just its contents, so no page can be requested.
  EXPECT_FALSE(BookPageRequestValid(1, 1));
}

TEST(BookReader, PagesOfItemModels) {
  // Model 201 stands at positions 1 and 3; the search must return the first, as page 2.
  const ConstItemBookPage pages[4] = {{200, 0, 0, 1}, {201, 1, 4, 2}, {-1, 2, 1, 3}, {201, 3, 6, 4}};
  const ConstItemBook     book     = {2, BOOK_TYPE_ALBUM, 0, 100298, 0, pages, pages + 4};
  // Shares the array above but has equal pointers, so a match for model 200 would mean the search
  // ran past the row's own definitions.
  const ConstItemBook     none     = {3, BOOK_TYPE_CIPHER, 0, 100298, 0, pages, pages};
  struct Case {
    const ConstItemBook* def;
    int32_t              model, page;
  };
  const Case cases[] = {{&book, 200, 1}, {&book, 201, 2}, {&book, 202, -1}, {&book, -1, -1},
                        {&book, 0, -1},  {&none, 200, -1}, {nullptr, 200, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(BookFindPageOfModel(c.def, c.model), c.page) << c.model;
}

TEST(BookReader, RowsInsertButtonsAndDrops) {
  struct Row {
    bool         present, inInventory, cipher;
    BookRowStyle style;
    bool         insert;
  };
  // The second row is both present and in the inventory and must look like the first, without an
  // insert button. The cipher flag changes the style of insertable rows only, 2 instead of 4.
  const Row rows[] = {
      {true, false, false, {3, 0, false}, false},  {true, true, false, {3, 0, false}, false},
      {false, true, false, {4, 3, true}, true},    {false, true, true, {2, 3, true}, true},
      {false, false, false, {5, 3, false}, false}, {false, false, true, {5, 3, false}, false},
  };
  for (const Row& r : rows) {
    const BookPageState p{r.present, r.inInventory};
    const BookRowStyle  s = BookTocRowStyle(p, r.cipher);
    SCOPED_TRACE(testing::Message() << r.present << r.inInventory << r.cipher);
    EXPECT_EQ(s.style, r.style.style);
    EXPECT_EQ(s.state, r.style.state);
    EXPECT_EQ(s.enabled, r.style.enabled);
    EXPECT_EQ(BookInsertShown(p), r.insert);
  }
  struct Drop {
    uint32_t mask, item, slot;
    int32_t  page;
    bool     missing, cipher, album;
  };
  // The album looks at the page number and whether it is missing, while the cipher book also
  // checks the mask and the slot's item. The third and fourth rows therefore differ between the
  // two.
  const Drop drops[] = {
      {0, 10, 0, 2, true, true, true},     // a missing page of this book
      {0, 10, 0, -1, true, false, false},  // no page of this book
      {4, 10, 0, 2, true, false, true},    // the cipher book already holds a page
      {0, 10, 10, 2, true, false, true},   // already the slot's item
      {2, 10, 0, 2, false, false, false},  // the page is present
  };
  for (const Drop& d : drops) {
    EXPECT_EQ(BookCipherAcceptsDrop(d.mask, d.item, d.slot, d.page, d.missing), d.cipher) << d.page;
    EXPECT_EQ(BookAlbumAcceptsDrop(d.page, d.missing), d.album) << d.page;
  }
  EXPECT_TRUE(BookAlbumDragAllowed(true, BOOK_PAGE_REMOVABLE));
  // 7 contains the removable bit, 4, along with the two others; 3 has just those others and is
  // refused.
  EXPECT_TRUE(BookAlbumDragAllowed(true, 7));
  EXPECT_FALSE(BookAlbumDragAllowed(true, 3));
  EXPECT_FALSE(BookAlbumDragAllowed(false, 7));
}

}  // namespace
