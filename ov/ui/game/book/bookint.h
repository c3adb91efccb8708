#pragma once
// The book reader's parts: the reader window (`BookProc`, the game view's
// child "Book"), its book-kind frames, the art manager and the book
// utilities the kinds read.
#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/book/bookrules.h"

enum : uint32_t {
  // Messages of the reader to its book-kind frame (child 0).
  BOOK_MSG_OPEN    = 70,  // a book was opened: show it from the start
  BOOK_MSG_REFRESH = 71,  // the book's item changed: keep the position
  BOOK_MSG_BAGS    = 72,  // an item came into or left a bag
  // Notifications of the book-kind frames to the reader.
  BOOK_NOTIFY_CLOSE    = 6,
  BOOK_NOTIFY_USE      = 7,
  BOOK_NOTIFY_TAKE_OUT = 8,  // value: the page
  BOOK_NOTIFY_INSERT   = 9,  // value: the page
  BOOK_CHILD_KIND      = 0,
  BOOK_ART_FILES       = 11,
};

// The reader's UI messages.
enum : uint32_t {
  BOOK_UI_ITEM_ADDED   = 0x100000EC,
  BOOK_UI_ITEM_REMOVED = 0x100000EF,  // word 1: the item
  BOOK_UI_BOOK_CLOSED  = 0x100000F1,  // word 0: a sound file id
  BOOK_UI_ITEM_CHANGED = 0x10000104,  // word 0: the item
  BOOK_UI_PREF_FLAG    = 0x1000013F,  // word 0: the flag preference
};

// Control message 70 of the game view: the book item and a sound file id.
struct BookOpenRequest {
  uint32_t item;
  uint32_t sound;
};

// Messages of the shared book controls.
enum : uint32_t {
  BOOK_HALF_MSG_NO_IMAGE = 70,  // data: boolean; the half-page background
  BOOK_HALF_MSG_SIDE     = 71,  // data: 0 left, 1 right, 2 nothing drawn
  BOOK_HALF_MSG_PAGE     = 72,  // data: the page (content halves) or a BookTocRange (contents halves)
  BOOK_HALF_MSG_MISSING  = 70,  // right content half, data: boolean
  BOOK_IMAGE_MSG_SET     = 70,  // data: const BookImageMsg*
  BOOK_SHEET_MSG_LAYOUT  = 70,  // data: const BookSheetLayoutMsg*
  BOOK_SHEET_MSG_PAGE    = 71,  // data: the page as int32_t, -1 none
  BOOK_STRIP_MSG_MIRROR  = 70,  // data: boolean
  BOOK_ROW_MSG_PAGE      = 70,  // data: the page
  BOOK_ICON_MSG_STATE    = 81,  // data: 0..3 (3 automatic)
  BOOK_ICON_MSG_STYLE    = 82,  // data: 0..5
  BOOK_HOST_MSG_CREATE   = 0x7FFFFFFF,  // data: const BookHostChild*
  BOOK_CIPHER_MSG_ENABLE = 73,  // the cipher page's remove button, data: boolean
  BOOK_PAGES_MSG_GET_TURN = 79, // the two-page book's turn state, result: const BookTurnState*
  BOOK_STYLE_CLOSE       = 0x800000,  // the close button's look (else the contents button)
};

// A page picture (message 70 to a page image).
struct BookImageMsg {
  uint32_t fromFile;  // 1: an art file, 0: a UI texture of the composite module
  uint32_t id;
  uint32_t sizeKind;  // 0: 64 x 64, 1: 240 x 330 of 256 x 512, other: no size
  uint32_t grey;
};
struct BookTocRange {
  uint32_t min, max, side;
};
struct BookSheetLayoutMsg {
  float    position;
  uint32_t front;
  uint32_t direction;
};
struct BookHostChild {
  uint32_t  style;
  FrameProc proc;
  uintptr_t createParam;
};

// What every book kind reads of a page.
struct BookPageInfo {
  uint32_t                 page;
  uint32_t                 item;  // the first inventory item of the page; 0 none
  bool                     present;
  const wchar_t*           title;
  const wchar_t*           missingTitle;
  const wchar_t*           body;
  const wchar_t*           cipherText;
  const ConstItemBookPage* def;  // null for the contents
};

// The book kinds, by book type.
int BookPagesProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookCipherProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookAlbumProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookSheetOneProc(const FrameMsgHdr* hdr, void* data, void* result);

// The two-page book's parts and the controls the kinds share.
int BookSheetProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookStripProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookIconButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookHostProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookHalfPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookPageImageProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookScrollBarProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookViewProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookPageLeftProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookPageRightProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookTocHalfProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookTocRowProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookCipherTocProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookPageSlotProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookCipherPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookAlbumGridProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookAlbumSlotProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookLetterPageProc(const FrameMsgHdr* hdr, void* data, void* result);

// The page image's message of page n's picture (false: no definition or no file id).
bool BookPageImageOf(uint32_t page, bool grey, uint32_t sizeKind, BookImageMsg* out);
// A page body: a book view (child `code`) of marked-up text of style 12
// that takes no presses (a press on a page turns it).
FrameId BookBodyCreate(FrameId parent, int32_t code);
// The body's text when not null, the view shown only with one; scrolled
// back to the top with `toTop`.
void    BookBodySet(FrameId view, const wchar_t* body, bool toTop);
// A view's page (a book view's frame list or text); 0 without the view.
FrameId BookViewPage(FrameId view);
// Shows a coded text in a text frame, hiding it when null.
void BookSetText(FrameId text, const wchar_t* coded);
// The page corner along the rectangle's top edge: side 0 at the right
// end, side 1 mirrored at the left end.
void BookArtDrawCorner(FrameId frame, uint32_t side, const MathRect& rect);

// The sound of a file id played on the player's controlled agent.
void BookPlayAgentSound(uint32_t fileId);

// ---- the art manager: one material per art file of the book type
// Releases the materials and loads those of `bookType`.
void        BookArtLoad(uint32_t bookType);
void        BookArtFree();
// A duplicated handle of art `art`'s material (the caller releases it);
// null when not loaded for this book type or beyond the files (logged).
HGrMaterial BookArtGetMaterial(uint32_t art);
// The art file's size; false beyond the files.
bool        BookArtGetSize(uint32_t art, uint32_t* width, uint32_t* height);
uint32_t    BookArtGetFileId(uint32_t art);

// ---- the book utilities (the reader's context)
// The context of the reader; null without a reader.
const BookContext* BookGetContext();
// The row of the book shown; null without one.
const ConstItemBook* BookGetDef();
// Page n's information (texts from the item client, null when absent).
BookPageInfo BookGetPageInfo(uint32_t page);
// The book item's name (coded); null without a book.
const wchar_t* BookGetItemName();
// The caption of a page: text 71972 for the contents, a missing page's
// missing title when it has one, else its title.
const wchar_t* BookGetPageCaption(const BookPageInfo& info);
// The first inventory item for page n; 0 for the contents, pages beyond the
// book or none in the inventory.
uint32_t BookGetPageItem(uint32_t page);
uint32_t BookGetPageDefCount();
// Whether `item` is an inventory item of page n's item model.
bool     BookItemIsPage(uint32_t item, uint32_t page);
// The page of the book an item is (its model); -1 when none.
int32_t  BookFindPageOfItem(uint32_t item);
