#pragma once
// The book reader's rules without frames: the reader's context taken from a
// book item (book id and page mask from the server, checked against the
// book table), the two-page book's turn state machine (the fold's spring,
// leaf stepping, sheet assignment, drags, jumps and resets), a sheet's
// geometry and shading during a turn, the contents spread's page ranges,
// the album's grid and the cipher book's unfolding.

#include <cstdint>

struct ConstItemBook;
struct ConstItemBookPage;

enum : uint32_t {
  BOOK_TYPE_PAGES  = 0,  // two-page book
  BOOK_TYPE_CIPHER = 1,
  BOOK_TYPE_ALBUM  = 2,
  BOOK_TYPE_SHEET  = 3,
  BOOK_TYPES       = 4,
  BOOK_NONE        = 33,  // book id of no book (ITEM_BOOKS)
  PAGE_INDEX_TOC   = 0,   // the contents
  BOOK_SHEETS      = 2,
  PAGE_ELEMENTS    = 6,   // corners and halves a drag starts on; 6: none
};

// Page definition kind bits.
enum : uint32_t {
  BOOK_PAGE_UI_TEXTURE = 1u << 0,  // the file id names a UI texture (else an art file)
  BOOK_PAGE_SMALL      = 1u << 1,  // 64 x 64 (else 240 x 330)
  BOOK_PAGE_REMOVABLE  = 1u << 2,  // a present page may be taken out
};

// Sounds of the book (file ids of the data archive).
enum : uint32_t {
  BOOK_SOUND_LEAF   = 332789,
  BOOK_SOUND_RIFFLE = 332791,
  BOOK_SOUND_SLOW   = 332785,  // a drag released slowly or cancelled
};

constexpr float kBookWidth       = 512.0f;  // the spread
constexpr float kBookHeight      = 450.0f;
constexpr float kBookHalfWidth   = 256.0f;
constexpr float kBookBackLimit   = 179.2f;  // a back drag released beyond it turns
constexpr float kBookForwardLimit = 332.8f;  // a forward drag released before it turns

// ---------------------------------------------------------------------------
// The reader's context.

struct BookDefInfo {
  uint32_t flags;          // bit 1: content pages show the use button
  uint32_t contentsArt;    // 0: none
  uint32_t contentsTitle;  // 100298: none
  uint32_t bookType;       // BOOK_TYPES: none
  uint32_t pageCount;      // page definitions + 1 (page 0 is the contents)
  uint32_t pageMask;       // bit n - 1: page n is in the book
};

struct BookContext {
  uint32_t    item;    // 0: none
  uint32_t    bookId;  // BOOK_NONE: none
  BookDefInfo bookDef;
};

// The context of no book.
BookContext BookContextEmpty();
// The context of book item `item` whose modifiers name book `bookId` and
// pages `mask`, from the book table's row `def` (null: the id is outside
// the table). Refused (false, logged, `out` untouched) for an id outside
// the table, an empty row or a book type beyond the four kinds; mask bits
// beyond the book's pages are cleared (logged).
bool BookContextMake(uint32_t item, uint32_t bookId, uint32_t mask, const ConstItemBook* def, BookContext* out);
// Whether page n is present: the contents whenever the book has pages at
// all, otherwise bit n - 1 of the mask; false beyond the page count.
bool BookPagePresent(const BookContext& context, uint32_t page);
// The definition of page n (1 .. pageCount - 1) of the row; null for the
// contents, for pages beyond the row and for a null row.
const ConstItemBookPage* BookPageDef(const ConstItemBook* def, uint32_t page);

// ---------------------------------------------------------------------------
// Turning the two-page book.

struct BookSheetSlot {
  int32_t front;  // 1: the resting spread (layer -1), 0: the turning sheet
  int32_t page;   // -1: none
};

struct BookTurnState {
  float    m_smoothTime;
  float    m_position;  // the fold's x in 0..512
  float    m_target;
  float    m_velocity;
  uint32_t m_turnFlags;  // bit 0: a leaf sound at each further leaf
  uint32_t m_direction;  // 0 back, 1 forward, 2 none
  uint32_t m_state;      // 6 idle, else the element the drag started on
  float    m_pressX, m_pressY;
  uint32_t m_pressTime;  // milliseconds
  int32_t  m_pageBack;
  int32_t  m_pageCount;
  int32_t  m_pageFront;
  int32_t  m_pageTarget;
  BookSheetSlot m_sheets[BOOK_SHEETS];
};

enum : uint32_t {
  BOOK_DIR_BACK    = 0,
  BOOK_DIR_FORWARD = 1,
  BOOK_DIR_NONE    = 2,
  BOOK_STATE_IDLE  = 6,
};

void BookTurnInit(BookTurnState* s);
// The element under (x, y) in spread units: corners 0..3, halves 4, 5, none 6.
uint32_t BookTurnElementAt(float x, float y);
// The spring moves the fold toward its target (snapping within one unit),
// then the leaf stepping walks the front page one leaf toward the target
// page. Returns the sound to play (0: none).
uint32_t BookTurnStep(BookTurnState* s, float dt);
// Gives the back and front pages their sheets; the front page never shares
// the back page's sheet. Nothing without a book (`bookShown` false).
// Returns a mask of the sheets whose page changed (bit i: sheet i).
uint32_t BookTurnAssignSheets(BookTurnState* s, bool bookShown);
// Turns to page n (code, not a drag); immediate shows it at once. Refused
// (0, nothing changes) for a page outside the book. Returns the sound.
uint32_t BookTurnToPage(BookTurnState* s, int32_t n, bool immediate);
// A jump (from the contents): more than three leaves away the book snaps
// to three leaves before n, then turns. Returns the sound.
uint32_t BookJumpToPage(BookTurnState* s, int32_t n);
// Shows page n of a book of `pageCount` pages from rest (-1 keeps the
// page and only takes the count); the sheets are assigned afresh.
void     BookResetToPage(BookTurnState* s, int32_t n, int32_t pageCount, bool bookShown);
// The same book re-read with `pageCount` pages: pages kept when they still
// fit, else the book returns to the contents.
void     BookTurnSetPageCount(BookTurnState* s, int32_t pageCount, bool bookShown);
// A press with the left button; true when a drag started.
bool     BookTurnPress(BookTurnState* s, float x, float y, uint32_t timeMs);
// A move with the left button held.
void     BookTurnMove(BookTurnState* s, float x);
// A release of the left button; returns the sound (0: no drag).
uint32_t BookTurnRelease(BookTurnState* s, float x, float y, uint32_t timeMs);

// ---------------------------------------------------------------------------
// A sheet's halves and shading strips for a fold at p.

struct BookRect {
  float x, y, w, h;
};

struct BookSheetLayout {
  bool     halvesShown;
  BookRect left, right;   // left and right half rectangles
  float    rightScroll;   // the right half's scroll offset in x
  bool     stripsShown;
  uint32_t mirror;        // the strips' mirror flag
  uint32_t firstStrip;    // child code (2 or 3) of the strip left of the right half's edge
  BookRect strips[2];     // [0] child 2, [1] child 3
  float    opacity;
};

BookSheetLayout BookSheetGetLayout(float position, uint32_t front, uint32_t direction);

// ---------------------------------------------------------------------------
// The contents spread: page ranges [min, max) of its left and right halves.

struct BookPageRange {
  uint32_t min, max;
};

void BookTocRanges(uint32_t pageCount, BookPageRange* left, BookPageRange* right);
// The cipher contents' pages for range {min, max}: from min(min, count) up
// to min(max + 1, count). Refused (false) for min >= max.
bool BookCipherTocPages(uint32_t min, uint32_t max, uint32_t pageCount, uint32_t* first, uint32_t* term);

// ---------------------------------------------------------------------------
// The album's grid: slots of w x h in rows of three from the top.

void BookAlbumMeasure(uint32_t pageCount, float w, float h, float* outW, float* outH);
// The place of slot index i (0-based) in a list `listH` high, relative to
// the list's x0/y0 corner (y grows upward).
void BookAlbumPlace(uint32_t i, float w, float h, float listH, float* x, float* y);

// ---------------------------------------------------------------------------
// The cipher book's unfolding.

struct BookCipherAnim {
  uint32_t unfolded;  // starts 1
  float    smoothTime, current, target, velocity;
};

struct BookCipherLayout {
  bool     stripShown;
  float    stripW, stripH, stripScroll;
  float    panelX, panelY, panelW, panelH, panelScroll;
  float    closeX, closeY;
};

void BookCipherInit(BookCipherAnim* a);
// Starts folding (the panel closes).
void BookCipherFold(BookCipherAnim* a);
// Whether the view to show is settled: a selected page that is present, or
// no selected page and no page in the book.
bool BookCipherSettled(uint32_t selected, uint32_t pageMask);
// One frame: the spring, then unfolding again once folded below 0.1 with a
// settled view. True when it unfolded on this frame.
bool BookCipherStep(BookCipherAnim* a, float dt, bool settled);
BookCipherLayout BookCipherGetLayout(float current, float w, float h);

// ---------------------------------------------------------------------------
// The reader's decisions on item data.

enum BookOpenAction : uint32_t {
  BOOK_OPEN_REFUSE,  // no item details yet, or no book: the window stays as it is
  BOOK_OPEN_CLOSE,   // the toggle on the book already shown
  BOOK_OPEN_SHOW,    // show the book (message 70 with the toggle, 71 without)
};
// Opening book item `item` (its details arrived: `detailed`) while `shown`
// is the book item shown (0: none).
BookOpenAction BookOpenDecide(uint32_t shown, uint32_t item, bool detailed, bool toggle);
// Whether the book-kind frame running `runningType` (BOOK_TYPES: none) is
// kept for a book of `bookType`.
bool BookKindReused(uint32_t runningType, uint32_t bookType);
// A page request of the book-kind frames (take out, insert): page n of a
// book of `pageCount` pages; the contents and pages beyond are refused.
bool BookPageRequestValid(uint32_t page, uint32_t pageCount);

// The first page (position + 1) whose definition names item model `model`;
// -1 for no model (0 or -1) or no such page.
int32_t BookFindPageOfModel(const ConstItemBook* def, int32_t model);

// A page's state for its row, insert button and slots.
struct BookPageState {
  bool present;
  bool inInventory;  // an inventory item for the page exists
};

// The contents row's icon: style (message 82), state (message 81) and
// whether it takes clicks.
struct BookRowStyle {
  uint32_t style, state;
  bool     enabled;
};
BookRowStyle BookTocRowStyle(const BookPageState& page, bool cipher);
// The right content half of a missing page shows the insert button only
// when the page's item is in the inventory.
bool BookInsertShown(const BookPageState& page);

// The cipher book accepts an item dragged over it (kind 5): no page in the
// book, not the slot item, a page of this book and that page missing.
bool BookCipherAcceptsDrop(uint32_t pageMask, uint32_t item, uint32_t slotItem, int32_t page, bool pageMissing);
// The album accepts an item for page `page` (-1: none) when that page is missing.
bool BookAlbumAcceptsDrop(int32_t page, bool pageMissing);
// A present album page may be dragged out (kind 1) when its definition
// allows taking it out.
bool BookAlbumDragAllowed(bool present, uint32_t kind);
